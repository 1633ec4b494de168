/*
 * Writes a 7-Zip file of 40 bytes byte by byte: signature and version, a checksum, the start block
 * and then the header. Both checksums are computed from the real bytes, so they match.
 */
#include "tests/archives/hostile_archives.h"

#include <zlib.h>

#include <cstdint>

namespace tamso::testing {

namespace {

uint32_t Crc(const QByteArray &bytes)
{
    return static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), static_cast<uInt>(bytes.size())));
}

} // namespace

// The header: a files-info property whose count is a 4-byte number.
QByteArray BuildHostileSevenZip()
{
    const int files = 99'999'999;
    QByteArray header;
    header.append(char(0x01)).append(char(0x05)); // header, files info
    // Three leading one bits announce three more bytes, low byte first, and the rest of this byte
    // holds the top bits. 99,999,999 is 0x05F5E0FF, written as E5 FF E0 F5.
    header.append(char(0xE0 | (files >> 24)));
    header.append(char(files & 0xFF)).append(char((files >> 8) & 0xFF)).append(char((files >> 16) & 0xFF));
    header.append(char(0x00)).append(char(0x00));
    QByteArray start;
    auto le = [&](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            start.append(char((v >> (8 * i)) & 0xFF));
    };
    // The start block holds the header's offset, size and checksum. Offset 0 means that the header
    // follows at once.
    le(0, 8);
    le(uint64_t(header.size()), 8);
    le(Crc(header), 4);
    QByteArray out("7z\xbc\xaf\x27\x1c\x00\x04", 8);
    const uint32_t startCrc = Crc(start);
    for (int i = 0; i < 4; ++i)
        out.append(char((startCrc >> (8 * i)) & 0xFF));
    return out + start + header;
}

} // namespace tamso::testing
