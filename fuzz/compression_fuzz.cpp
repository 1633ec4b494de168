// Expands arbitrary bytes as the compressed-file form: an i32 expanded
// length, then a zlib stream.  Success must give exactly that many bytes,
// which must compress and expand back to themselves.  The same stream read
// through a small window must give the same bytes, and be refused only
// where the whole expansion takes a malformed code that zlib refuses.
#include "catalog/compression.h"

#include <zlib.h>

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
    const QByteArray stream = bytes;
    QByteArray windowed;
    tamso::ZlibExpander expander(64);
    bool windowedTaken = expander.Start(stream.constData(), static_cast<std::size_t>(stream.size()), length);
    while (windowedTaken) {
        windowed.append(reinterpret_cast<const char *>(expander.begin()), expander.end() - expander.begin());
        if (expander.left() == 0) {
            windowedTaken = expander.Finish();
            break;
        }
        windowedTaken = expander.More(expander.end());
    }
    if (tamso::UncompressBytes(bytes, length) != tamso::kZOk) {
        if (windowedTaken)
            std::abort(); // the window took a stream the whole expansion refuses
        if (!bytes.isEmpty())
            std::abort(); // a failure must never hand back partial data
        return 0;
    }
    if (bytes.size() != length || (windowedTaken && windowed != bytes))
        std::abort();
    if (!windowedTaken) {
        QByteArray strict(length + 1, '\0');
        uLongf strictLength = static_cast<uLongf>(strict.size());
        if (uncompress(reinterpret_cast<Bytef *>(strict.data()), &strictLength,
                       reinterpret_cast<const Bytef *>(stream.constData()), static_cast<uLong>(stream.size()))
            == Z_OK)
            std::abort(); // refused through the window, yet a well-formed stream
    }
    const QByteArray plain = bytes;
    if (tamso::CompressBytes(bytes, -1) != tamso::kZOk || tamso::UncompressBytes(bytes, length) != tamso::kZOk
        || bytes != plain)
        std::abort();
    return 0;
}
