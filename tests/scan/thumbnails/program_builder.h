// A small Windows program file built from the PE layout, holding one icon
// group with the given pictures (resource ids 1, 2, ...), for the tests of
// the icon reader.  Built by hand, not by our reader's logic, so a reader
// bug cannot hide behind a matching builder bug.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <vector>

namespace tamso::test {

inline void Put16(QByteArray &b, qsizetype at, uint32_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

inline void Put32(QByteArray &b, qsizetype at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

inline uint32_t Get32(const QByteArray &b, qsizetype at)
{
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// The .ico file Qt writes for one picture.
inline QByteArray IcoOf(const QImage &picture)
{
    QByteArray ico;
    QBuffer buffer(&ico);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    writer.write(picture);
    return ico;
}

struct ProgramLayout {
    QByteArray bytes;
    qsizetype sectionAt = 0x200;  // file offset of the resource section
    qsizetype groupAt = 0;         // file offset of the group data
};

inline ProgramLayout BuildProgram(const std::vector<QImage> &icons)
{
    constexpr uint32_t kRva = 0x1000;
    const auto n = static_cast<uint32_t>(icons.size());
    // Tree: root (2 entries), icon type (n), n languages (1 each), group
    // type (1), group language (1); then n + 1 data entries; then data.
    const uint32_t root = 0, iconType = 32, firstLang = iconType + 16 + 8 * n;
    const uint32_t groupType = firstLang + 24 * n, groupLang = groupType + 24;
    const uint32_t entries = groupLang + 24, blobs = entries + 16 * (n + 1);
    QByteArray tree(blobs, '\0');
    auto dir = [&](uint32_t at, uint32_t count) { Put16(tree, at + 14, count); };
    auto entry = [&](uint32_t dirAt, uint32_t i, uint32_t id, uint32_t target) {
        Put32(tree, dirAt + 16 + 8 * i, id);
        Put32(tree, dirAt + 16 + 8 * i + 4, target);
    };
    dir(root, 2);
    entry(root, 0, 3, 0x80000000 | iconType);
    entry(root, 1, 14, 0x80000000 | groupType);
    dir(iconType, n);
    dir(groupType, 1);
    entry(groupType, 0, 1, 0x80000000 | groupLang);
    dir(groupLang, 1);
    entry(groupLang, 0, 0x409, entries + 16 * n);

    QByteArray group(6, '\0');
    Put16(group, 2, 1);
    Put16(group, 4, n);
    QByteArray data;
    std::vector<std::pair<uint32_t, uint32_t>> images; // offset in data, size
    for (uint32_t i = 0; i < n; ++i) {
        const QByteArray ico = IcoOf(icons[i]);
        const uint32_t size = Get32(ico, 6 + 8), offset = Get32(ico, 6 + 12);
        QByteArray line = ico.mid(6, 12);
        line.append(QByteArray(2, '\0'));
        Put16(line, 12, i + 1);
        group.append(line);
        images.emplace_back(uint32_t(data.size()), size);
        data.append(ico.mid(offset, size));
        dir(firstLang + 24 * i, 1);
        entry(firstLang + 24 * i, 0, 0x409, entries + 16 * i);
        entry(iconType, i, i + 1, 0x80000000 | (firstLang + 24 * i));
    }
    const uint32_t groupBlob = blobs, imageBlobs = blobs + uint32_t(group.size());
    for (uint32_t i = 0; i < n; ++i) {
        Put32(tree, entries + 16 * i, kRva + imageBlobs + images[i].first);
        Put32(tree, entries + 16 * i + 4, images[i].second);
    }
    Put32(tree, entries + 16 * n, kRva + groupBlob);
    Put32(tree, entries + 16 * n + 4, uint32_t(group.size()));
    const QByteArray section = tree + group + data;

    ProgramLayout out;
    QByteArray &b = out.bytes;
    b = QByteArray(0x200, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    b.replace(0x40, 4, QByteArray("PE\0\0", 4));
    Put16(b, 0x44, 0x14C);                       // machine
    Put16(b, 0x46, 1);                           // one section
    Put16(b, 0x54, 0xE0);                        // optional header size
    const qsizetype opt = 0x58;
    Put16(b, opt, 0x10B);                        // PE32
    Put32(b, opt + 92, 16);                      // data directories
    Put32(b, opt + 96 + 16, kRva);               // resources
    Put32(b, opt + 96 + 20, uint32_t(section.size()));
    const qsizetype sec = opt + 0xE0;
    b.replace(sec, 5, QByteArray(".rsrc"));
    Put32(b, sec + 8, uint32_t(section.size()));
    Put32(b, sec + 12, kRva);
    Put32(b, sec + 16, uint32_t(section.size()));
    Put32(b, sec + 20, 0x200);
    b.append(section);
    out.groupAt = 0x200 + groupBlob;
    return out;
}

inline QImage Solid(int size, QRgb colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace tamso::test
