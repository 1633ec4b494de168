#include "catalog/compression.h"

#include "common/byte_cursor.h"

#include <QFile>
#include <QSaveFile>

#include <zlib.h>

#include <limits>
#include <new>

namespace tamso {

int CompressBytes(QByteArray &bytes, int level)
{
    const uLong sourceLength = static_cast<uLong>(bytes.size());
    uLongf capacity = compressBound(sourceLength);
    QByteArray out;
    try {
        out.resize(static_cast<qsizetype>(capacity));
    } catch (const std::bad_alloc &) {
        return Z_MEM_ERROR;
    }
    const int code = compress2(reinterpret_cast<Bytef *>(out.data()), &capacity,
                               reinterpret_cast<const Bytef *>(bytes.constData()), sourceLength, level);
    if (code != Z_OK)
        return code;
    out.resize(static_cast<qsizetype>(capacity));
    bytes = std::move(out);
    return Z_OK;
}

bool LooksLikeZlibHeader(const QByteArray &data)
{
    if (data.size() < 2)
        return false;
    const unsigned cmf = static_cast<unsigned char>(data[0]);
    const unsigned flg = static_cast<unsigned char>(data[1]);
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

int UncompressBytes(QByteArray &bytes, int64_t expectedLength)
{
    // Bound the length by what the stream can hold before allocating for it:
    // a few damaged bytes must not ask for gigabytes.
    const int64_t most = static_cast<int64_t>(bytes.size()) * kMaxInflateRatio + 64;
    if (expectedLength < 0 || expectedLength > most || !LooksLikeZlibHeader(bytes)
        || static_cast<uint64_t>(expectedLength) > std::numeric_limits<uLong>::max()) {
        bytes.clear();
        return Z_DATA_ERROR;
    }
    QByteArray out;
    try {
        // One byte of slack tells a stream that runs past the length apart
        // from one that ends exactly on it.
        out.resize(static_cast<qsizetype>(expectedLength + 1));
    } catch (const std::bad_alloc &) {
        bytes.clear();
        return Z_MEM_ERROR;
    }
    uLongf produced = static_cast<uLongf>(expectedLength + 1);
    int code = uncompress(reinterpret_cast<Bytef *>(out.data()), &produced,
                          reinterpret_cast<const Bytef *>(bytes.constData()), static_cast<uLong>(bytes.size()));
    if (code == Z_OK && produced != static_cast<uLongf>(expectedLength))
        code = produced > static_cast<uLongf>(expectedLength) ? Z_BUF_ERROR : Z_DATA_ERROR;
    if (code != Z_OK) {
        bytes.clear();
        return code;
    }
    out.resize(static_cast<qsizetype>(expectedLength));
    bytes = std::move(out);
    return Z_OK;
}

namespace {

bool ReadWholeFile(const QString &path, QByteArray &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool WriteWholeFile(const QString &path, const QByteArray &head, const QByteArray &body)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(head) != head.size() || file.write(body) != body.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

int CompressFile(const QString &source, const QString &target, int level)
{
    QByteArray bytes;
    if (!ReadWholeFile(source, bytes))
        return Z_ERRNO;
    const qsizetype length = bytes.size();
    if (length > std::numeric_limits<int32_t>::max())
        return Z_BUF_ERROR;
    const int code = CompressBytes(bytes, level);
    if (code != Z_OK)
        return code;
    QByteArray head;
    ByteWriter(head).I32(static_cast<int32_t>(length));
    return WriteWholeFile(target, head, bytes) ? Z_OK : Z_ERRNO;
}

int UncompressFile(const QString &source, const QString &target)
{
    QByteArray bytes;
    if (!ReadWholeFile(source, bytes))
        return Z_ERRNO;
    ByteCursor cursor(bytes);
    const int32_t length = cursor.I32();
    if (!cursor.ok())
        return Z_DATA_ERROR;
    bytes.remove(0, 4);
    const int code = UncompressBytes(bytes, length);
    if (code != Z_OK)
        return code;
    return WriteWholeFile(target, QByteArray(), bytes) ? Z_OK : Z_ERRNO;
}

QString CompressionErrorText(int code)
{
    switch (code) {
    case Z_OK:
        return QStringLiteral("no error");
    case Z_ERRNO:
        return QStringLiteral("file error");
    case Z_DATA_ERROR:
        return QStringLiteral("compressed data damaged or of the wrong length");
    case Z_MEM_ERROR:
        return QStringLiteral("out of memory");
    case Z_BUF_ERROR:
        return QStringLiteral("expanded data longer than its stored length");
    case Z_STREAM_ERROR:
        return QStringLiteral("bad compression level");
    default:
        return QStringLiteral("zlib error %1").arg(code);
    }
}

} // namespace tamso
