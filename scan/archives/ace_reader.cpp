/*
 * Walks the chain of headers in an ACE archive without unpacking anything. FindMainHeader leaves
 * the device just behind the main header, and ReadAceHeaders goes on from there, reading a header
 * and seeking over its data in turn. ReadHeader handles the framing and the CRC, so the later
 * steps see only bodies that passed it. The first error ends the walk, with the entries found so
 * far kept and complete left false.
 */
#include "scan/archives/ace_reader.h"

#include "common/byte_cursor.h"
#include "platform/text_codec.h"

#include <QByteArray>
#include <QIODevice>

#include <zlib.h>


namespace tamso {

namespace {

constexpr uint8_t kTypeMain = 0;
constexpr uint8_t kTypeFile32 = 1;
constexpr uint8_t kTypeFile64 = 3;
constexpr uint16_t kFlagAddSize = 0x0001;
constexpr uint16_t kFlag64Bit = 0x0004;
constexpr std::string_view kMagic = "**ACE**";
// How far into a file a self-extractor stub may push the main header.
constexpr qint64 kSearchLimit = 1024 * 1024;

struct RawHeader {
    uint8_t type = 0;
    uint16_t flags = 0;
    QByteArray body; // the fields after the flags
};

enum class HeaderRead { Ok, Truncated, BadCrc };

HeaderRead ReadHeader(QIODevice &in, RawHeader &header)
{
    const QByteArray start = in.read(4);
    if (start.size() < 4)
        return HeaderRead::Truncated;
    ByteCursor c(start);
    const uint16_t crc = c.U16();
    const uint16_t size = c.U16();
    // Type and flags alone take 3 bytes, so a smaller size cannot be a header. This also
    // guarantees the 3 bytes that are read and cut off below.
    if (size < 3)
        return HeaderRead::BadCrc;
    // The size is a 16-bit value, so at most 65535 bytes are read here.
    const QByteArray rest = in.read(size);
    if (rest.size() < size)
        return HeaderRead::Truncated;
    if ((AceCrc32(rest.constData(), static_cast<std::size_t>(rest.size())) & 0xFFFF) != crc)
        return HeaderRead::BadCrc;
    ByteCursor r(rest);
    header.type = r.U8();
    header.flags = r.U16();
    header.body = rest.mid(3);
    return HeaderRead::Ok;
}

bool ParseMain(const RawHeader &h, AceListing &out)
{
    if (h.type != kTypeMain)
        return false;
    ByteCursor c(h.body);
    if (c.Bytes(kMagic.size()) != kMagic)
        return false;
    out.versionNeeded = c.U8();
    // Unused fields are still read, to move the cursor on to the next one.
    c.U8(); // version made by
    c.U8(); // host
    out.volume = c.U8();
    c.U32(); // creation date
    c.Skip(8);
    // One check after the last read covers all the fields above.
    if (!c.ok())
        return false;
    out.mainFlags = h.flags;
    return true;
}

bool FindMainHeader(QIODevice &in, AceListing &out)
{
    RawHeader h;
    // Tries the start of the file first, which spares a plain archive the search.
    if (in.seek(0) && ReadHeader(in, h) == HeaderRead::Ok && ParseMain(h, out))
        return true;
    if (!in.seek(0))
        return false;
    const QByteArray head = in.read(kSearchLimit);
    // The magic stands 7 bytes into its header (CRC 2, size 2, type 1, flags 2). Starting at 7
    // keeps at - 7 from going negative; a match at 519 means a header at 512.
    qsizetype from = 7;
    for (;;) {
        const qsizetype at = head.indexOf(QByteArray::fromRawData(kMagic.data(), kMagic.size()), from);
        if (at < 0)
            return false;
        // Moved on before the attempt, so a chance match, such as the same text inside a stub,
        // leads to the next candidate instead of ending the search.
        from = at + 1;
        if (!in.seek(at - 7))
            return false;
        if (ReadHeader(in, h) == HeaderRead::Ok && ParseMain(h, out))
            return true;
    }
}

} // namespace

// To checksum data in pieces, pass the result for one piece as crc for the next; the default
// starts a new checksum.
uint32_t AceCrc32(const void *data, std::size_t size, uint32_t crc)
{
    // ACE keeps the CRC-32 register without zlib's final complement; zlib
    // complements on the way in and out, so undo both.
    return ~static_cast<uint32_t>(crc32_z(~crc & 0xFFFFFFFFu, static_cast<const Bytef *>(data), size));
}

AceListing ReadAceHeaders(QIODevice &in)
{
    AceListing out;
    if (!FindMainHeader(in, out))
        return out;
    out.isAce = true;
    const qint64 end = in.size();
    RawHeader h;
    // Success means arriving exactly at the end. Bytes left over after the last block are read as
    // another header and normally end in an error.
    while (in.pos() < end) {
        const HeaderRead read = ReadHeader(in, h);
        if (read != HeaderRead::Ok) {
            out.error = read == HeaderRead::Truncated ? QStringLiteral("the archive is cut short")
                                                      : QStringLiteral("a header is damaged (CRC error)");
            return out;
        }
        ByteCursor c(h.body);
        uint64_t skip = 0;
        if (h.type == kTypeFile32 || h.type == kTypeFile64) {
            AceEntry e;
            e.flags = h.flags;
            const bool wide = h.flags & kFlag64Bit;
            // A file header must announce its data, and its 64-bit flag must agree with its type;
            // otherwise the width of the size fields would be in doubt.
            if (!(h.flags & kFlagAddSize) || wide != (h.type == kTypeFile64)) {
                out.error = QStringLiteral("a file header is malformed");
                return out;
            }
            e.packedSize = wide ? c.U64() : c.U32();
            e.originalSize = wide ? c.U64() : c.U32();
            e.dosDateTime = c.U32();
            e.attributes = c.U32();
            c.U32(); // CRC-32 of the data
            e.method = c.U8();
            c.U8();  // quality
            c.U16(); // parameters
            c.U16(); // reserved
            const uint16_t nameLength = c.U16();
            const std::string_view name = c.Bytes(nameLength);
            if (!c.ok()) {
                out.error = QStringLiteral("a file header is malformed");
                return out;
            }
            e.name = DecodeRecordText(name);
            skip = e.packedSize;
            // Added before the data is known to be all there, so a file cut short at the end of
            // the archive is still listed.
            out.entries.push_back(std::move(e));
        } else if (h.type == kTypeMain) {
            out.error = QStringLiteral("a second main header was found");
            return out;
        } else if (h.flags & kFlagAddSize) {
            // Headers of other types are passed over; only the size of their data is needed.
            skip = (h.flags & kFlag64Bit) ? c.U64() : c.U32();
            if (!c.ok()) {
                out.error = QStringLiteral("a header is malformed");
                return out;
            }
        }
        const qint64 here = in.pos();
        // Compared before the seek, since a file device may accept a position past its end. With
        // end 1000 and here 900, a skip of 200 exceeds the remaining 100.
        if (skip > static_cast<uint64_t>(end - here)) {
            out.error = QStringLiteral("the archive is cut short");
            return out;
        }
        if (!in.seek(here + static_cast<qint64>(skip))) {
            out.error = QStringLiteral("the archive cannot be read");
            return out;
        }
    }
    out.complete = true;
    return out;
}

} // namespace tamso
