// Feeds arbitrary bytes as an MP3 file to the timing and both tag readers.
#include "scan/readers/mp3_reader.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    tamso::Mp3Info info;
    tamso::GetMP3Info(buffer, info);
    tamso::Id3Tag tag;
    tamso::ReadID3v1(buffer, tag);
    tamso::ReadID3v2(buffer, tag);
    tamso::ReadMp3Details(buffer);
    return 0;
}
