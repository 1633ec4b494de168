// Feeds arbitrary bytes as a Windows program to the icon reader, and the
// icon file it rebuilds to Qt's icon decoder, as the thumbnail maker does.
#include "scan/thumbnails/pe_icons.h"

#include <QBuffer>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray ico = tamso::PeIconToIco(reinterpret_cast<const char *>(data), size, 32);
    if (ico.isEmpty())
        return 0;
    QBuffer buffer(&ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    reader.setAllocationLimit(16);
    reader.read();
    return 0;
}
