// Feeds bytes to the ACE header reader, the same entry the listing uses.
#include "scan/archives/ace_reader.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    buffer.open(QIODevice::ReadOnly);
    const tamso::AceListing listing = tamso::ReadAceHeaders(buffer);
    // Every entry the reader keeps came from a header inside the input.
    if (listing.entries.size() > size / 4 + 1)
        __builtin_trap();
    return 0;
}
