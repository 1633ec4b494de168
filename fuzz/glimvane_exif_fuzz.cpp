// Feeds arbitrary bytes as a picture to the photo rename's checked EXIF
// load, then asks for the three date tags as a run does.
#include "rename/glimvane/exif_dates.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    glimvane::cGlimvaneExifReader reader;
    if (reader.LoadPicChecked(buffer)) {
        for (const int tag : {306, 36868, 36867})
            glimvane::ParseExifDate(reader.Tag(tag).toString());
    }
    return 0;
}
