// Feeds arbitrary bytes as a picture file to the EXIF reader.
#include "scan/readers/exif_reader.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    tamso::cExifReader reader;
    reader.LoadPic(buffer);
    reader.Tag(0);
    reader.Tag(306);
    reader.Tag(40962);
    reader.MakerNoteTag(1);
    return 0;
}
