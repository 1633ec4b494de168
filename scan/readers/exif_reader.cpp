#include "scan/readers/exif_reader.h"

#include "platform/text_codec.h"

#include <QFile>

#include <unordered_set>

// Format notes.
//
// The EXIF block is a JPEG APP1 segment: FF E1, a big-endian length, "Exif"
// and two NULs, then a TIFF header ("II" little-endian or "MM" big-endian,
// 42, offset of IFD0).  Every offset inside the block counts from the TIFF
// header.  An IFD is a 16-bit entry count, 12-byte entries (tag, type, count,
// value or offset of the value) and the offset of the next IFD.  Tag 34665
// holds the offset of the Exif IFD (the camera's tags).
//
// Segments are walked rather than searched for a byte pair: FF E1 occurs
// inside other segments (ICC profiles, JFIF thumbnails), and a first APP1 may
// hold XMP rather than EXIF.

namespace tamso {

namespace {

constexpr uint16_t kExifIfdTag = 34665;

} // namespace

void cExifReader::Clear()
{
    m_bytes.clear();
    m_loaded = false;
    m_app1Position = 0;
    m_tiffBase = 0;
    m_app1Length = 0;
    m_intel = false;
    m_exifIfdOffset = 0;
    m_entries.clear();
}

void cExifReader::LoadPic(const QString &path)
{
    Clear();
    m_path = path;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        LoadPic(file);
}

void cExifReader::LoadPic(QIODevice &file)
{
    Clear();
    if (!ReadExifSegment(file) || !FindExifSegment())
        return;
    m_intel = IsIntelByteOrder();
    uint32_t ifd0 = 0;
    if (!Read32(m_tiffBase + 4, ifd0)) {
        m_bytes.clear();
        return;
    }
    m_loaded = true;
    WalkExifIfds(m_tiffBase + ifd0);
}

bool cExifReader::ReadExifSegment(QIODevice &file)
{
    unsigned char soi[2];
    if (!file.seek(0) || file.read(reinterpret_cast<char *>(soi), 2) != 2 || soi[0] != 0xFF || soi[1] != 0xD8)
        return false;
    for (;;) {
        const qint64 markerPosition = file.pos();
        unsigned char marker[2];
        if (file.read(reinterpret_cast<char *>(marker), 2) != 2 || marker[0] != 0xFF)
            return false;
        // Fill bytes: any number of FF may precede a marker.
        while (marker[1] == 0xFF) {
            if (file.read(reinterpret_cast<char *>(marker + 1), 1) != 1)
                return false;
        }
        const unsigned char m = marker[1];
        if (m == 0xD9 || m == 0xDA)
            return false; // end of image or start of the compressed data
        if ((m >= 0xD0 && m <= 0xD7) || m == 0x01 || m == 0x00)
            continue; // markers without a length
        unsigned char len[2];
        if (file.read(reinterpret_cast<char *>(len), 2) != 2)
            return false;
        const uint16_t length = static_cast<uint16_t>((len[0] << 8) | len[1]);
        if (length < 2)
            return false;
        if (m == 0xE1) {
            const QByteArray payload = file.read(length - 2);
            if (payload.size() != length - 2)
                return false;
            if (payload.startsWith("Exif")) {
                m_bytes.reserve(length + 2);
                m_bytes.append(static_cast<char>(0xFF));
                m_bytes.append(static_cast<char>(0xE1));
                m_bytes.append(reinterpret_cast<const char *>(len), 2);
                m_bytes.append(payload);
                m_app1Position = static_cast<uint64_t>(markerPosition);
                m_app1Length = length;
                m_tiffBase = 10;
                return true;
            }
            continue;
        }
        const qint64 next = file.pos() + length - 2;
        if (next > file.size() || !file.seek(next))
            return false;
    }
}

bool cExifReader::FindExifSegment() const
{
    return m_bytes.size() >= 10 && m_bytes.mid(4, 4) == "Exif";
}

bool cExifReader::IsIntelByteOrder() const
{
    return m_tiffBase < uint64_t(m_bytes.size()) && static_cast<unsigned char>(m_bytes.at(static_cast<qsizetype>(m_tiffBase))) == 0x49;
}

bool cExifReader::Read16(uint64_t position, uint16_t &value) const
{
    if (position > uint64_t(m_bytes.size()) || uint64_t(m_bytes.size()) - position < 2)
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(m_bytes.constData()) + position;
    value = m_intel ? static_cast<uint16_t>(b[0] | (b[1] << 8)) : static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool cExifReader::Read32(uint64_t position, uint32_t &value) const
{
    if (position > uint64_t(m_bytes.size()) || uint64_t(m_bytes.size()) - position < 4)
        return false;
    const auto *b = reinterpret_cast<const unsigned char *>(m_bytes.constData()) + position;
    value = m_intel ? (uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24))
                    : ((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]));
    return true;
}

QString cExifReader::PadLeftText(const QString &text, int width, QChar fill)
{
    return text.rightJustified(width, fill);
}

QVariant cExifReader::DecodeValue(uint16_t type, uint32_t count, uint64_t valueField, uint32_t &offset) const
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(m_bytes.constData());
    const uint64_t size = uint64_t(m_bytes.size());
    // Out-of-line data: the value field is its offset from the TIFF header.
    auto outOfLine = [&](uint64_t length, uint64_t &start) {
        uint32_t raw = 0;
        Read32(valueField, raw);
        offset = raw;
        start = m_tiffBase + raw;
        return start <= size && size - start >= length;
    };

    switch (type) {
    case 1:
    case 6: {
        if (count <= 4) {
            QString hex;
            for (int i = 0; i < 4; ++i)
                hex += PadLeftText(QString::number(bytes[valueField + i], 16).toUpper(), 2, QLatin1Char('0'));
            return PadLeftText(hex, 8, QLatin1Char('0'));
        }
        uint64_t start = 0;
        if (!outOfLine(count, start))
            return {};
        QString text;
        for (uint64_t i = 0; i < count; ++i)
            text += QString::number(bytes[start + i]);
        return text;
    }
    case 2:
    case 7: {
        if (count <= 4)
            return DecodeWindows1252(std::string_view(m_bytes.constData() + valueField, 4));
        uint64_t start = 0;
        if (!outOfLine(count, start))
            return {};
        // The last byte is an ASCII value's terminator.
        return DecodeWindows1252(std::string_view(m_bytes.constData() + start, count - 1));
    }
    case 3:
    case 8: {
        if (count > 2)
            return {};
        uint16_t low = 0, high = 0;
        Read16(valueField, low);
        Read16(valueField + 2, high);
        if (type == 8)
            return int(int16_t(low)) + int(int16_t(high));
        return int(low) + int(high);
    }
    case 4:
    case 9: {
        if (count > 1)
            return {};
        uint32_t raw = 0;
        Read32(valueField, raw);
        return int(int32_t(raw));
    }
    case 5:
    case 10: {
        uint64_t start = 0;
        if (!outOfLine(8, start))
            return {};
        uint32_t numerator = 0, denominator = 0;
        Read32(start, numerator);
        Read32(start + 4, denominator);
        if (type == 10)
            return QString::number(int32_t(numerator)) + QLatin1Char('/') + QString::number(int32_t(denominator));
        return QString::number(numerator) + QLatin1Char('/') + QString::number(denominator);
    }
    default:
        return {};
    }
}

bool cExifReader::ReadEntry(uint64_t position, bool makerNote)
{
    if (position > uint64_t(m_bytes.size()) || uint64_t(m_bytes.size()) - position < 12)
        return false;
    uint16_t tag = 0, type = 0;
    uint32_t count = 0;
    Read16(position, tag);
    Read16(position + 2, type);
    Read32(position + 4, count);
    Entry entry;
    entry.tag = tag;
    entry.makerNote = makerNote;
    entry.type = type;
    entry.count = count;
    entry.value = DecodeValue(type, count, position + 8, entry.offset);
    if (!makerNote && tag == kExifIfdTag)
        Read32(position + 8, m_exifIfdOffset);
    m_entries.push_back(std::move(entry));
    return true;
}

void cExifReader::WalkExifIfds(uint64_t position)
{
    std::unordered_set<uint64_t> walked;
    // IFD0 and the IFDs chained behind it (IFD1 holds the thumbnail).  A
    // damaged link ends this chain only: the Exif IFD, reached through a tag
    // of IFD0, is read all the same.
    for (;;) {
        // A chain that comes back to an IFD already read would never end.
        if (!walked.insert(position).second)
            break;
        uint16_t n = 0;
        if (!Read16(position, n))
            break;
        bool complete = true;
        for (uint64_t i = 0; i < n && complete; ++i)
            complete = ReadEntry(position + 2 + 12 * i, false);
        uint32_t next = 0;
        if (!complete || !Read32(position + 2 + 12 * uint64_t(n), next) || next == 0)
            break;
        position = m_tiffBase + next;
    }
    // The Exif IFD, once; its own next pointer is not followed.
    if (m_exifIfdOffset == 0)
        return;
    position = m_tiffBase + m_exifIfdOffset;
    if (!walked.insert(position).second)
        return;
    uint16_t n = 0;
    if (!Read16(position, n))
        return;
    for (uint64_t i = 0; i < n; ++i)
        if (!ReadEntry(position + 2 + 12 * i, false))
            return;
}

void cExifReader::WalkMakerNoteIfd(uint64_t position)
{
    uint16_t n = 0;
    if (!Read16(position, n))
        return;
    for (uint64_t i = 0; i < n; ++i)
        if (!ReadEntry(position + 2 + 12 * i, true))
            return;
}

QVariant cExifReader::Tag(int number) const
{
    if (!m_loaded)
        return {};
    if (number == 0)
        return m_entries.empty() ? QVariant() : QVariant(int(m_entries.size()));
    for (const Entry &entry : m_entries)
        if (entry.tag == number)
            return entry.value;
    return {};
}

QVariant cExifReader::MakerNoteTag(int number) const
{
    if (!m_loaded)
        return {};
    for (const Entry &entry : m_entries)
        if (entry.makerNote && entry.tag == number)
            return entry.value;
    return {};
}

} // namespace tamso
