/*
 * Loads a picture's EXIF entries under strict damage checks and hands three of its tags to the
 * photo rename as text. The path overload opens the file and passes it to the device overload,
 * which finds the TIFF data and lets WalkChecked follow the IFDs. Entries gather in the inherited
 * reader, and TagText queries them after a successful load.
 */
#include "rename/glimvane/exif_dates.h"

#include <QFile>

#include <memory>
#include <unordered_set>

namespace glimvane {

namespace {

constexpr uint16_t kRational = 5;
constexpr uint16_t kSignedRational = 10;

QString TagText(const tamso::cExifReader &reader, int number)
{
    // The stored ASCII value ends at its NUL.
    return reader.Tag(number).toString().section(QChar(0), 0, 0);
}

} // namespace

bool cGlimvaneExifReader::LoadPicChecked(const QString &path)
{
    Clear();
    // Set before the open, so that it also holds after a failed one; the device overload picks the
    // path up from here.
    m_path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadPicChecked(file);
}

bool cGlimvaneExifReader::LoadPicChecked(QIODevice &file)
{
    const QString path = m_path;
    Clear();
    m_path = path;
    if (!ReadExifSegment(file) || !FindExifSegment())
        return true; // no EXIF data: not an error
    m_intel = IsIntelByteOrder();
    uint32_t ifd0 = 0;
    // A TIFF header holds the byte order mark and a magic number in its first four bytes, then the
    // offset of IFD0, counted from m_tiffBase.
    if (!Read32(m_tiffBase + 4, ifd0)) {
        m_bytes.clear();
        return false;
    }
    m_loaded = true;
    if (WalkChecked(m_tiffBase + ifd0))
        return true;
    m_loaded = false;
    m_entries.clear();
    return false;
}

bool cGlimvaneExifReader::WalkChecked(uint64_t position)
{
    std::unordered_set<uint64_t> walked;
    bool exifQueued = false;
    for (;;) {
        // A chain that comes back to an IFD already read would never end.
        if (!walked.insert(position).second)
            return true;
        uint16_t n = 0;
        if (!Read16(position, n))
            return false;
        bool rationalSeen = false;
        bool cut = false;
        // An IFD is a 2-byte count, 12-byte entries and a 4-byte next offset. With three entries
        // at position 20, they start at 22, 34 and 46, and the next offset is at 58.
        for (uint64_t i = 0; i < n; ++i) {
            if (!ReadEntry(position + 2 + 12 * i, false)) {
                if (!rationalSeen)
                    return false;
                cut = true; // the rest of this IFD is past the data
                break;
            }
            const uint16_t type = static_cast<uint16_t>(m_entries.back().type);
            if (type == kRational || type == kSignedRational)
                rationalSeen = true;
        }
        uint32_t next = 0;
        if (!exifQueued && !cut && !Read32(position + 2 + 12 * uint64_t(n), next)) {
            if (!rationalSeen)
                return false;
            next = 0;
        }
        // The Exif IFD is visited once, after the main chain ends or is cut. Its own next offset
        // is not followed, so the walk ends there.
        if (next == 0 && !exifQueued) {
            next = m_exifIfdOffset;
            exifQueued = true;
        }
        if (next == 0)
            return true;
        position = m_tiffBase + next;
    }
}

ExifDateReader MakeExifDateReader()
{
    // Copies of the returned callable share this reader, and each call replaces the entries of the
    // one before.
    auto reader = std::make_shared<cGlimvaneExifReader>();
    return [reader](const QString &path, ExifDateTags &tags) {
        if (!reader->LoadPicChecked(path))
            return false;
        tags.dateTime = TagText(*reader, 306);
        tags.digitized = TagText(*reader, 36868);
        tags.original = TagText(*reader, 36867);
        return true;
    };
}

} // namespace glimvane
