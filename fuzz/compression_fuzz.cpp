// Expands arbitrary bytes as the compressed-file form: an i32 expanded
// length, then a zlib stream.  Success must give exactly that many bytes,
// which must compress and expand back to themselves.
#include "catalog/compression.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    int32_t length;
    std::memcpy(&length, data, 4);
    QByteArray bytes(reinterpret_cast<const char *>(data + 4), static_cast<qsizetype>(size - 4));
    if (tamso::UncompressBytes(bytes, length) != tamso::kZOk) {
        if (!bytes.isEmpty())
            std::abort(); // a failure must never hand back partial data
        return 0;
    }
    if (bytes.size() != length)
        std::abort();
    const QByteArray plain = bytes;
    if (tamso::CompressBytes(bytes, -1) != tamso::kZOk || tamso::UncompressBytes(bytes, length) != tamso::kZOk
        || bytes != plain)
        std::abort();
    return 0;
}
