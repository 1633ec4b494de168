// Feeds arbitrary bytes as a bitmap file to the header probe the scanner
// uses for every .bmp it meets.
#include "controls/dib.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const tamso::BitmapProbe probe = tamso::ProbeBitmapHeader(bytes, static_cast<int64_t>(size));
    if (probe.ok && (probe.width <= 0 || probe.height <= 0))
        __builtin_trap();
    return 0;
}
