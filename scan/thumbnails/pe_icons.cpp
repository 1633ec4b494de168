#include "scan/thumbnails/pe_icons.h"

#include "common/byte_cursor.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace tamso {

namespace {

// PE notes.  The DOS header holds at 0x3C the offset of "PE\0\0", followed
// by the 20-byte COFF header (number of sections at +2, size of the
// optional header at +16) and the optional header, whose magic tells PE32
// (0x10B, data directories at +96) from PE32+ (0x20B, at +112).  Directory
// 2 is the resource tree, given as an RVA; sections (40 bytes each, after
// the optional header) map RVAs to file offsets.  The tree has three
// levels (type, name, language) of directories of 8-byte entries; a set
// high bit in an entry's second word points to a lower directory, and
// offsets inside the tree are relative to its start.  Leaves give the
// resource's RVA and size.
constexpr uint32_t kPeSignature = 0x00004550; // "PE\0\0"
constexpr uint16_t kPe32 = 0x10B;
constexpr uint16_t kPe32Plus = 0x20B;
constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kTypeIcon = 3;
constexpr uint32_t kTypeGroupIcon = 14;
constexpr uint32_t kHighBit = 0x80000000u;
constexpr std::size_t kSectionBytes = 40;
constexpr std::size_t kDirectoryBytes = 16;
constexpr std::size_t kEntryBytes = 8;
constexpr std::size_t kGroupEntryBytes = 14;
// An icon image is at most 256 x 256 x 32 bits plus its mask, or a PNG.
constexpr uint32_t kLargestIconBytes = 4 * 1024 * 1024;
constexpr qint64 kLargestUnmappedRead = 64 * 1024 * 1024;

struct Section {
    uint32_t address = 0;
    uint32_t span = 0;
    uint32_t rawOffset = 0;
    uint32_t rawSize = 0;
};

struct Blob {
    std::size_t offset = 0;
    std::size_t size = 0;
};

class PeResources {
public:
    PeResources(const char *data, std::size_t size) : m_data(data), m_size(size) {}

    bool Open();
    // The first leaf under a directory entry of type and (when given) id.
    std::optional<Blob> Find(uint32_t type, std::optional<uint32_t> id) const;
    ByteCursor At(const Blob &blob) const { return ByteCursor(m_data + blob.offset, blob.size); }

private:
    std::optional<std::size_t> FileOffset(uint32_t rva, uint32_t size) const;
    // The subdirectory or leaf that the entry with this id points to (the
    // first entry when id is empty); 0 when none.
    std::optional<uint32_t> Entry(uint32_t directory, std::optional<uint32_t> id, bool wantDirectory) const;

    const char *m_data;
    std::size_t m_size;
    std::vector<Section> m_sections;
    std::size_t m_tree = 0;     // file offset of the resource tree
    std::size_t m_treeSize = 0; // bytes of it inside the file
};

bool PeResources::Open()
{
    ByteCursor in(m_data, m_size);
    if (in.Bytes(2) != "MZ" || !in.Seek(0x3C))
        return false;
    const uint32_t peAt = in.U32();
    if (!in.Seek(peAt) || in.U32() != kPeSignature)
        return false;
    in.Skip(2);
    const uint16_t sectionCount = in.U16();
    in.Skip(12);
    const uint16_t optionalSize = in.U16();
    in.Skip(2);
    const std::size_t optionalAt = in.position();
    const uint16_t magic = in.U16();
    const std::size_t countAt = magic == kPe32 ? 92 : magic == kPe32Plus ? 108 : 0;
    if (!in.ok() || countAt == 0 || optionalSize < countAt + 4 + 8 * (kResourceDirectory + 1))
        return false;
    in.Seek(optionalAt + countAt);
    if (in.U32() <= kResourceDirectory)
        return false;
    in.Skip(8 * kResourceDirectory);
    const uint32_t treeRva = in.U32();
    const uint32_t treeSize = in.U32();
    if (!in.Seek(optionalAt + optionalSize) || !in.FitsCount(sectionCount, kSectionBytes))
        return false;
    m_sections.reserve(sectionCount);
    for (uint16_t i = 0; i < sectionCount; ++i) {
        Section s;
        in.Skip(8);
        const uint32_t virtualSize = in.U32();
        s.address = in.U32();
        s.rawSize = in.U32();
        s.rawOffset = in.U32();
        s.span = std::max(virtualSize, s.rawSize);
        in.Skip(16);
        m_sections.push_back(s);
    }
    if (!in.ok() || treeRva == 0 || treeSize < kDirectoryBytes)
        return false;
    // The tree's stated size may run past its section; what counts is the
    // part the file holds.
    for (const Section &s : m_sections) {
        if (treeRva >= s.address && treeRva - s.address < s.span) {
            const uint64_t delta = treeRva - s.address;
            if (delta >= s.rawSize || s.rawOffset + delta >= m_size)
                return false;
            m_tree = static_cast<std::size_t>(s.rawOffset + delta);
            const uint64_t inSection = std::min<uint64_t>(s.rawSize - delta, treeSize);
            m_treeSize = static_cast<std::size_t>(std::min<uint64_t>(inSection, m_size - m_tree));
            return m_treeSize >= kDirectoryBytes;
        }
    }
    return false;
}

std::optional<std::size_t> PeResources::FileOffset(uint32_t rva, uint32_t size) const
{
    for (const Section &s : m_sections) {
        if (rva < s.address || rva - s.address >= s.span)
            continue;
        const uint64_t delta = rva - s.address;
        const uint64_t at = s.rawOffset + delta;
        if (delta + size > s.rawSize || at + size > m_size)
            return std::nullopt;
        return static_cast<std::size_t>(at);
    }
    return std::nullopt;
}

std::optional<uint32_t> PeResources::Entry(uint32_t directory, std::optional<uint32_t> id, bool wantDirectory) const
{
    ByteCursor in(m_data + m_tree, m_treeSize);
    if (!in.Seek(directory) || !in.Skip(12))
        return std::nullopt;
    const uint32_t count = uint32_t{in.U16()} + in.U16();
    if (!in.FitsCount(count, kEntryBytes))
        return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t name = in.U32();
        const uint32_t target = in.U32();
        if (id && ((name & kHighBit) || name != *id))
            continue;
        if (((target & kHighBit) != 0) != wantDirectory)
            continue;
        return target & ~kHighBit;
    }
    return std::nullopt;
}

std::optional<Blob> PeResources::Find(uint32_t type, std::optional<uint32_t> id) const
{
    const std::optional<uint32_t> names = Entry(0, type, true);
    const std::optional<uint32_t> languages = names ? Entry(*names, id, true) : std::nullopt;
    const std::optional<uint32_t> leaf = languages ? Entry(*languages, std::nullopt, false) : std::nullopt;
    if (!leaf)
        return std::nullopt;
    ByteCursor in(m_data + m_tree, m_treeSize);
    in.Seek(*leaf);
    const uint32_t rva = in.U32();
    const uint32_t size = in.U32();
    if (!in.ok() || size == 0 || size > kLargestIconBytes)
        return std::nullopt;
    const std::optional<std::size_t> at = FileOffset(rva, size);
    if (!at)
        return std::nullopt;
    return Blob{*at, size};
}

} // namespace

QByteArray PeIconToIco(const char *data, std::size_t size, int wantedSize)
{
    PeResources pe(data, size);
    if (!pe.Open())
        return {};
    const std::optional<Blob> group = pe.Find(kTypeGroupIcon, std::nullopt);
    if (!group)
        return {};
    ByteCursor in = pe.At(*group);
    in.Skip(2);
    const uint16_t kind = in.U16();
    const uint16_t count = in.U16();
    if (!in.ok() || kind != 1 || count == 0 || !in.FitsCount(count, kGroupEntryBytes))
        return {};

    // The entry nearest the wanted size, the deeper one of two as near.
    std::string_view best;
    int bestDistance = 0;
    int bestDepth = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const std::string_view entry = in.Bytes(kGroupEntryBytes);
        const int width = static_cast<uint8_t>(entry[0]) == 0 ? 256 : static_cast<uint8_t>(entry[0]);
        const int depth = static_cast<uint8_t>(entry[6]) | static_cast<uint8_t>(entry[7]) << 8;
        const int distance = std::abs(width - wantedSize);
        if (best.empty() || distance < bestDistance || (distance == bestDistance && depth > bestDepth)) {
            best = entry;
            bestDistance = distance;
            bestDepth = depth;
        }
    }
    ByteCursor fields(best);
    fields.Skip(12);
    const uint16_t iconId = fields.U16();
    const std::optional<Blob> image = pe.Find(kTypeIcon, iconId);
    if (!image)
        return {};

    // A one-image .ico: header, directory entry (the group entry with the
    // image's real size and its offset in place of the resource id), image.
    constexpr uint32_t kImageAt = 6 + 16;
    QByteArray ico;
    ico.reserve(static_cast<qsizetype>(kImageAt + image->size));
    ByteWriter out(ico);
    out.U16(0);
    out.U16(1);
    out.U16(1);
    ico.append(best.data(), 8);
    out.U32(static_cast<uint32_t>(image->size));
    out.U32(kImageAt);
    ico.append(data + image->offset, static_cast<qsizetype>(image->size));
    return ico;
}

QImage ReadProgramIcon(const QString &path, int wantedSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return {};
    QByteArray ico;
    if (const uchar *map = file.map(0, file.size())) {
        ico = PeIconToIco(reinterpret_cast<const char *>(map), static_cast<std::size_t>(file.size()), wantedSize);
        file.unmap(const_cast<uchar *>(map));
    } else if (file.size() <= kLargestUnmappedRead) {
        const QByteArray bytes = file.readAll();
        ico = PeIconToIco(bytes.constData(), static_cast<std::size_t>(bytes.size()), wantedSize);
    }
    if (ico.isEmpty())
        return {};
    QBuffer buffer(&ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage icon = reader.read();
    if (icon.isNull())
        return {};
    if (icon.width() != wantedSize || icon.height() != wantedSize)
        icon = icon.scaled(wantedSize, wantedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return icon;
}

} // namespace tamso
