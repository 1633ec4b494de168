// Our own reader of ACE archive headers: the main header and one header per
// file, each checked against its CRC.  No ACE library exists here, so the
// listing rests on this reader and extraction on the outside unace program.
//
// Format notes (little-endian):
// - Every header: CRC16 (2), size (2) of what follows the size field, type
//   (1), flags (2), then its own fields.  The CRC16 is the low half of the
//   ACE CRC-32 (the usual polynomial without the final inversion) over the
//   size bytes that follow the size field.
// - The main header (type 0) holds "**ACE**" right after the flags.  It is
//   at the start of the file, or further in behind a self-extractor stub.
// - File headers are type 1 (32-bit sizes) or type 3 (64-bit sizes, flag
//   0x0004).  After the sizes: DOS date-time, attributes, CRC-32 of the
//   data, method, quality, parameters, reserved, name length and name.  The
//   packed data follows the header; a flag 0x0001 says it is there.
// - File flags: 0x1000 continued from the previous volume, 0x2000
//   continued in the next, 0x4000 encrypted.  Methods: 0 stored, 1 LZ77
//   (ACE 1.0), 2 blocked (ACE 2.0).
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

namespace tamso {

uint32_t AceCrc32(const void *data, std::size_t size, uint32_t crc = 0xFFFFFFFFu);

struct AceEntry {
    QString name;            // as stored, "\" between folders
    uint64_t packedSize = 0;
    uint64_t originalSize = 0;
    uint32_t dosDateTime = 0;
    uint32_t attributes = 0;
    uint8_t method = 0;
    uint16_t flags = 0;
    bool IsDirectory() const { return attributes & 0x10; }
    bool IsEncrypted() const { return flags & 0x4000; }
    bool ContinuedFromPrevious() const { return flags & 0x1000; }
    bool ContinuesInNext() const { return flags & 0x2000; }
};

struct AceListing {
    bool isAce = false;      // a valid main header was found
    bool complete = false;   // read to the end without damage
    QString error;           // why the headers stopped early
    uint16_t mainFlags = 0;
    uint8_t versionNeeded = 0;
    uint8_t volume = 0;
    std::vector<AceEntry> entries;
    bool IsMultiVolume() const { return mainFlags & 0x0800; }
};

// Reads all headers of an archive from a seekable device.  Never reads
// more than a header's declared size at a time; data is skipped by seeking.
AceListing ReadAceHeaders(QIODevice &in);

} // namespace tamso
