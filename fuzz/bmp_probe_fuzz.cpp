// Feeds arbitrary bytes as a bitmap file to the header probe the scanner
// uses for every .bmp it meets, and to the decoder behind
// cDib::CreateFromBitmapFile.
#include "controls/dib.h"

#include <QBuffer>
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

    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    const QImage picture = tamso::DecodeBitmapFile(buffer);
    // Only what the probe accepted is decoded, and at the size it read.
    if (!picture.isNull() && (!probe.ok || picture.width() != probe.width || picture.height() != probe.height))
        __builtin_trap();
    return 0;
}
