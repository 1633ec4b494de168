/*
 * Builds small RAR 4, RAR 5, ACE, ZIP and CAB archives in memory from a list of BuildEntry, so
 * that tests can choose each name, time and flag. The data is stored without compression. For RAR
 * and ACE, the fields of a header are collected in a buffer first and then wrapped by a block
 * function, because the checksum and size in front depend on the finished content; the entry's
 * data follows its header. In all but CAB, claimedSize replaces the stated original size while the
 * stored data stays small, which gives huge entries at no cost.
 */
#include "archive_builders.h"

#include "common/byte_cursor.h"

#include <zlib.h>

#include <QFile>


namespace tamso::testing {

namespace {

// Runs the CRC from a given register value and returns the raw register, without the final
// complement. Crc32 adds that complement and AceCrc leaves it out, so for empty input they give 0
// and 0xFFFFFFFF.
uint32_t CrcRegister(const QByteArray &bytes, uint32_t crc)
{
    // zlib complements the register on the way in and out.
    return ~static_cast<uint32_t>(
        crc32_z(~crc & 0xFFFFFFFFu, reinterpret_cast<const Bytef *>(bytes.constData()), static_cast<size_t>(bytes.size())));
}

// Writes seven bits to a byte, lowest first, with the top bit set while more follow. 300 becomes
// AC 02: the low seven bits are 0x2C, plus 0x80, and 2 is left. The loop tests at its end so that
// 0 still yields one byte.
void Vint(QByteArray &out, uint64_t value)
{
    do {
        unsigned char byte = value & 0x7F;
        value >>= 7;
        if (value)
            byte |= 0x80;
        out.append(static_cast<char>(byte));
    } while (value);
}

// A RAR 4 block: CRC16 over everything from the type on.
QByteArray Rar4Block(uint8_t type, uint16_t flags, const QByteArray &body)
{
    QByteArray rest;
    ByteWriter w(rest);
    w.U8(type);
    w.U16(flags);
    // The size counts the whole header: 2 bytes of CRC, 1 of type, 2 of flags, 2 for the size
    // itself, then the body. Data appended after the block is not part of it.
    w.U16(static_cast<uint16_t>(7 + body.size()));
    w.Bytes(body);
    QByteArray block;
    ByteWriter b(block);
    b.U16(static_cast<uint16_t>(Crc32(rest) & 0xFFFF));
    b.Bytes(rest);
    return block;
}

// A RAR 5 header: CRC32 over the size field and the header.
QByteArray Rar5Block(const QByteArray &header)
{
    QByteArray sized;
    // The size covers the header only, neither itself nor the CRC, yet the CRC covers the size
    // too.
    Vint(sized, static_cast<uint64_t>(header.size()));
    sized += header;
    QByteArray block;
    ByteWriter b(block);
    b.U32(Crc32(sized));
    b.Bytes(sized);
    return block;
}

QByteArray AceBlock(uint8_t type, uint16_t flags, const QByteArray &body)
{
    QByteArray rest;
    ByteWriter w(rest);
    w.U8(type);
    w.U16(flags);
    w.Bytes(body);
    QByteArray block;
    ByteWriter b(block);
    b.U16(static_cast<uint16_t>(AceCrc(rest) & 0xFFFF));
    // Unlike in RAR 4, the size leaves out the CRC and the size field: it is 3 bytes for type and
    // flags plus the body. The CRC is the low half of the register without the final complement.
    b.U16(static_cast<uint16_t>(rest.size()));
    b.Bytes(rest);
    return block;
}

} // namespace

uint32_t Crc32(const QByteArray &bytes)
{
    return CrcRegister(bytes, 0xFFFFFFFFu) ^ 0xFFFFFFFFu;
}

uint32_t AceCrc(const QByteArray &bytes)
{
    return CrcRegister(bytes, 0xFFFFFFFFu);
}

// Packs the time with the date in the upper half: 2003-04-05 06:07:08 gives date 0x2E85 and time
// 0x30E4, so 0x2E8530E4. Seconds are kept in steps of two, so an odd second loses one, and the
// seven year bits reach from 1980 to 2107.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second)
{
    const uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
    const uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
    return (date << 16) | time;
}

QByteArray BuildRar4(const Rar4Volume &volume)
{
    // The length is given because the signature ends in a zero byte, which would be lost if the
    // literal were read as a C string.
    QByteArray out("Rar!\x1A\x07\x00", 7);
    uint16_t mainFlags = 0;
    if (volume.volume >= 0) {
        mainFlags |= 0x0001 | 0x0010; // volume, new numbering
        if (volume.volume == 0)
            mainFlags |= 0x0100;      // first volume
    }
    out += Rar4Block(0x73, mainFlags, QByteArray(6, '\0'));
    for (size_t i = 0; i < volume.entries.size(); ++i) {
        BuildEntry e = volume.entries[i];
        const bool link = !e.linkTarget.isEmpty();
        if (link)
            e.data = e.linkTarget; // a Unix link stores its target as its data
        // Only the last entry can run on into the next volume and only the first can come from the
        // previous one; a single entry may do both, as the middle part of a long file.
        const bool split = volume.lastContinues && i + 1 == volume.entries.size();
        const bool continued = volume.firstContinued && i == 0;
        uint64_t size = e.claimedSize ? e.claimedSize : static_cast<uint64_t>(e.data.size());
        if ((split || continued) && volume.fullSizeOfSplit)
            size = volume.fullSizeOfSplit; // every part names the whole file's size
        uint16_t flags = 0x8000;
        if (continued)
            flags |= 0x0001;
        if (split)
            flags |= 0x0002;
        if (e.encrypted)
            flags |= 0x0004;
        if (e.directory)
            flags |= 0x00E0;
        const bool large = size > 0xFFFFFFFFull;
        if (large)
            flags |= 0x0100;
        QByteArray body;
        ByteWriter w(body);
        // The packed size is always the real length of the data that follows, even under a claimed
        // size, since a reader skips by it to the next header.
        w.U32(static_cast<uint32_t>(e.data.size()));
        w.U32(static_cast<uint32_t>(size & 0xFFFFFFFF));
        w.U8(link ? 3 : 2); // Unix for links, else Windows
        // A part that runs on carries the CRC of its own bytes; the final part carries the CRC of
        // the whole file, which the caller has to supply because this volume holds only the end of
        // it.
        w.U32(split ? Crc32(e.data) : (continued ? volume.fullCrcOfSplit : Crc32(e.data)));
        w.U32(e.dosDateTime);
        w.U8(29);   // RAR 3.x and later, which always end with an end block
        w.U8(0x30); // stored
        w.U16(static_cast<uint16_t>(e.name.size()));
        w.U32(link ? 0120777u : e.directory ? 0x10 : 0x20);
        // The upper halves stand between the attributes and the name, packed size first. For
        // 6,000,000,000 the low field is 0x65A0BC00 and the high one 1. Flag 0x0100 announces
        // them; without it they would be read as the start of the name.
        if (large) {
            w.U32(0);
            w.U32(static_cast<uint32_t>(size >> 32));
        }
        w.Bytes(e.name);
        out += Rar4Block(0x74, flags, body);
        out += e.data;
    }
    out += Rar4Block(0x7B, volume.lastContinues ? 0x0001 : 0x0000, QByteArray());
    return out;
}

QByteArray BuildRar4(const std::vector<BuildEntry> &entries)
{
    Rar4Volume v;
    v.entries = entries;
    return BuildRar4(v);
}

QByteArray BuildRar5(const std::vector<BuildEntry> &entries)
{
    QByteArray out("Rar!\x1A\x07\x01\x00", 8);
    {
        QByteArray main;
        Vint(main, 1); // main header
        Vint(main, 0); // header flags
        Vint(main, 0); // archive flags
        out += Rar5Block(main);
    }
    for (const BuildEntry &e : entries) {
        // A link is a file header with a redirection record in its extra
        // area: type, flags, target name.
        QByteArray extra;
        const bool hard = !e.hardLinkTarget.isEmpty();
        if (hard || !e.linkTarget.isEmpty()) {
            const QByteArray &target = hard ? e.hardLinkTarget : e.linkTarget;
            QByteArray record;
            Vint(record, 5);               // redirection
            Vint(record, hard ? 4 : 1);    // hard link / Unix symbolic link
            Vint(record, 0);
            Vint(record, static_cast<uint64_t>(target.size()));
            record += target;
            // The record's size stands in front and does not count itself: a target of 4
            // characters makes a record of 8 bytes and an extra area of 9.
            Vint(extra, static_cast<uint64_t>(record.size()));
            extra += record;
        }
        QByteArray h;
        Vint(h, 2);                        // file header
        // The header flags decide which size fields follow, so the extra size is written only when
        // its bit is set, and always ahead of the data size.
        Vint(h, extra.isEmpty() ? 0x0002 : 0x0003); // data area (and extra area) present
        if (!extra.isEmpty())
            Vint(h, static_cast<uint64_t>(extra.size()));
        Vint(h, static_cast<uint64_t>(e.data.size()));
        Vint(h, (e.directory ? 0x0001 : 0) | 0x0002 | 0x0004); // dir, mtime, crc
        Vint(h, e.claimedSize ? e.claimedSize : static_cast<uint64_t>(e.data.size()));
        Vint(h, e.directory ? 0x10 : 0x20);
        // Unix time from the DOS fields, read as UTC so tests stay fixed.
        const uint32_t d = e.dosDateTime;
        struct tm t {};
        // struct tm counts years from 1900 and months from 0, so 2003 is stored as 23 in the DOS
        // field and becomes 103, and April becomes 3. A DOS value of 0 has month and day 0, which
        // timegm normalizes to 30 November 1979.
        t.tm_year = static_cast<int>((d >> 25) + 80);
        t.tm_mon = static_cast<int>(((d >> 21) & 0x0F) - 1);
        t.tm_mday = static_cast<int>((d >> 16) & 0x1F);
        t.tm_hour = static_cast<int>((d >> 11) & 0x1F);
        t.tm_min = static_cast<int>((d >> 5) & 0x3F);
        t.tm_sec = static_cast<int>((d & 0x1F) * 2);
        ByteWriter w(h);
        w.U32(static_cast<uint32_t>(timegm(&t)));
        w.U32(Crc32(e.data));
        Vint(h, 0);                        // stored, version 0
        Vint(h, 0);                        // Windows
        Vint(h, static_cast<uint64_t>(e.name.size()));
        h += e.name;
        // The extra area has to be the last thing in the header, after the name.
        h += extra;
        out += Rar5Block(h);
        out += e.data;
    }
    QByteArray end;
    Vint(end, 5);
    Vint(end, 0);
    Vint(end, 0);
    out += Rar5Block(end);
    return out;
}

// ACE has no closing block, so the archive simply ends after the last entry's data. In the narrow
// form 35 bytes precede an entry's name, and the ACE tests count back by that number; a changed
// field here changes it.
QByteArray BuildAce(const std::vector<BuildEntry> &entries, bool multiVolume)
{
    QByteArray main;
    {
        ByteWriter w(main);
        w.Bytes(std::string_view("**ACE**"));
        w.U8(10);  // version needed
        w.U8(10);  // version made by
        w.U8(2);   // Windows
        w.U8(0);   // volume
        w.U32(DosDateTime(2001, 2, 3, 4, 5, 6));
        w.Bytes(QByteArray(8, '\0'));
    }
    QByteArray out = AceBlock(0, multiVolume ? 0x0800 : 0, main);
    for (const BuildEntry &e : entries) {
        const uint64_t size = e.claimedSize ? e.claimedSize : static_cast<uint64_t>(e.data.size());
        const bool wide = size > 0xFFFFFFFFull;
        QByteArray body;
        ByteWriter w(body);
        // Both sizes widen together, even when just the original size needs it. The block type and
        // flag 0x0004 below must agree with this choice, or the fields after the sizes would be
        // read at the wrong place.
        if (wide) {
            w.U64(static_cast<uint64_t>(e.data.size()));
            w.U64(size);
        } else {
            w.U32(static_cast<uint32_t>(e.data.size()));
            w.U32(static_cast<uint32_t>(size));
        }
        w.U32(e.dosDateTime);
        w.U32(e.directory ? 0x10 : 0x20);
        w.U32(AceCrc(e.data));
        w.U8(0);  // stored
        w.U8(0);
        w.U16(0);
        w.U16(0);
        w.U16(static_cast<uint16_t>(e.name.size()));
        w.Bytes(e.name);
        uint16_t flags = 0x0001;
        if (wide)
            flags |= 0x0004;
        if (e.encrypted)
            flags |= 0x4000;
        out += AceBlock(wide ? 3 : 1, flags, body);
        out += e.data;
    }
    return out;
}

QByteArray BuildZip(const std::vector<BuildEntry> &entries)
{
    QByteArray out, central;
    for (const BuildEntry &e : entries) {
        const QByteArray data = e.linkTarget.isEmpty() ? e.data : e.linkTarget;
        const uint64_t size = e.claimedSize ? e.claimedSize : static_cast<uint64_t>(data.size());
        const bool wide = size > 0xFFFFFFFFull;
        // Taken before the local header is appended, since the central record must point to the
        // start of that header.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        QByteArray extra;
        // The ZIP64 record holds two 8-byte values, hence 16, with the original size ahead of the
        // stored one. The 32-bit fields are then filled with 0xFFFFFFFF, which sends the reader to
        // this record.
        if (wide) {
            ByteWriter x(extra);
            x.U16(0x0001);
            x.U16(16);
            x.U64(size);
            x.U64(static_cast<uint64_t>(data.size()));
        }
        const uint32_t crc = e.claimedSize ? 0 : Crc32(data);
        // These fields are the same in the local header and the central record; sharing them keeps
        // the two copies from drifting apart.
        auto common = [&](ByteWriter &w) {
            w.U16(wide ? 45 : 20);            // version needed
            w.U16(e.nativeName ? 0 : 0x0800); // UTF-8 names unless the archiver's code page
            w.U16(0);                         // stored
            w.U16(static_cast<uint16_t>(e.dosDateTime & 0xFFFF));
            w.U16(static_cast<uint16_t>(e.dosDateTime >> 16));
            w.U32(crc);
            w.U32(wide ? 0xFFFFFFFFu : static_cast<uint32_t>(data.size()));
            w.U32(wide ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
            w.U16(static_cast<uint16_t>(e.name.size()));
            w.U16(static_cast<uint16_t>(extra.size()));
        };
        ByteWriter local(out);
        local.U32(0x04034b50);
        common(local);
        local.Bytes(e.name);
        local.Bytes(extra);
        out += data;
        ByteWriter c(central);
        c.U32(0x02014b50);
        c.U16(e.nativeName ? 20 : 0x0300 | 45); // made on DOS or on Unix
        common(c);
        c.U16(0);                             // comment
        c.U16(0);                             // disk
        c.U16(0);                             // internal attributes
        uint32_t mode = e.directory ? 0040755u : 0100644u;
        if (!e.linkTarget.isEmpty())
            mode = 0120777u;
        // The Unix mode sits in the upper 16 bits and the DOS attributes in the lower. For a
        // symbolic link the mode is the only mark; its data is just the target's text.
        c.U32((mode << 16) | (e.directory ? 0x10u : 0u));
        c.U32(offset);
        c.Bytes(e.name);
        c.Bytes(extra);
    }
    // Must be measured before the central directory is appended, as the end record names the place
    // where it starts.
    const uint32_t centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    ByteWriter end(out);
    end.U32(0x06054b50);
    end.U16(0);
    end.U16(0);
    end.U16(static_cast<uint16_t>(entries.size()));
    end.U16(static_cast<uint16_t>(entries.size()));
    end.U32(static_cast<uint32_t>(central.size()));
    end.U32(centralOffset);
    end.U16(0);
    return out;
}

QByteArray BuildCab(const std::vector<BuildEntry> &entries)
{
    QByteArray files, data;
    for (const BuildEntry &e : entries) {
        ByteWriter w(files);
        w.U32(static_cast<uint32_t>(e.data.size()));
        // The offset counts within the joined data of all files, so files of 4 and 3 bytes get
        // offsets 0 and 4. It has to be read before the file's own data is added.
        w.U32(static_cast<uint32_t>(data.size()));
        w.U16(0);
        w.U16(static_cast<uint16_t>(e.dosDateTime >> 16));
        w.U16(static_cast<uint16_t>(e.dosDateTime & 0xFFFF));
        w.U16(e.nativeName ? 0x20 : 0x20 | 0x80); // archive, name is UTF-8
        w.Bytes(e.name);
        w.U8(0);
        data += e.data;
    }
    const uint32_t headerSize = 36, folderSize = 8;
    const uint32_t filesOffset = headerSize + folderSize;
    const uint32_t dataOffset = filesOffset + static_cast<uint32_t>(files.size());
    // The 8 is the header of the single data block. One file "a.txt" of 3 bytes takes 22 bytes of
    // file record (16 fixed, 5 for the name, 1 zero), so the data starts at 36 + 8 + 22 = 66 and
    // the total is 77.
    const uint32_t total = dataOffset + 8 + static_cast<uint32_t>(data.size());
    QByteArray out;
    ByteWriter w(out);
    w.Bytes(std::string_view("MSCF"));
    w.U32(0);
    w.U32(total);
    w.U32(0);
    w.U32(filesOffset);
    w.U32(0);
    w.U8(3);
    w.U8(1);
    w.U16(1);
    w.U16(static_cast<uint16_t>(entries.size()));
    w.U16(0);
    w.U16(0x1234);
    w.U16(0);
    w.U32(dataOffset);
    w.U16(1);
    w.U16(0); // no compression
    w.Bytes(files);
    // A checksum of 0 means that none was supplied. The two sizes after it are equal because
    // nothing is compressed, and being 16 bits wide they require the data of all entries together
    // to stay small.
    w.U32(0);
    w.U16(static_cast<uint16_t>(data.size()));
    w.U16(static_cast<uint16_t>(data.size()));
    w.Bytes(data);
    return out;
}

// Truncates first, so a test can write a shorter archive over an earlier one at the same path
// without leaving its tail.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give an empty array, so tests compare with
// known content.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tamso::testing
