#include "catalog/record_io.h"

#include "catalog/ole_date.h"
#include "platform/path_style.h"
#include "platform/text_codec.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace tamso {

void ReadRecordText(ByteCursor &in, QString &out)
{
    const uint16_t length = in.U16();
    if (length == 0)
        return;
    const std::string_view bytes = in.Bytes(length);
    if (in.ok())
        out = DecodeRecordText(bytes);
}

QByteArray ReadRecordBytes(ByteCursor &in)
{
    const uint16_t length = in.U16();
    const std::string_view bytes = in.Bytes(length);
    if (!in.ok())
        return QByteArray();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void WriteRecordText(ByteWriter &out, const QString &text)
{
    const qsizetype n = text.size();
    if (n == 0) {
        out.U16(0);
        return;
    }
    // Most names are ASCII: copy them straight in, without a temporary.
    if (n <= static_cast<qsizetype>(kMaxRecordTextBytes)) {
        const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
        qsizetype i = 0;
        while (i < n && chars[i] < 0x80)
            ++i;
        if (i == n) {
            out.U16(static_cast<uint16_t>(n));
            QByteArray &buffer = out.Target();
            const qsizetype at = buffer.size();
            buffer.resize(at + n);
            char *dst = buffer.data() + at;
            for (qsizetype k = 0; k < n; ++k)
                dst[k] = static_cast<char>(chars[k]);
            return;
        }
    }
    const QByteArray bytes = EncodeRecordText(text);
    out.U16(static_cast<uint16_t>(bytes.size()));
    out.Bytes(bytes);
}

bool ReadArrayHead(ByteCursor &in, std::size_t minElementBytes, uint32_t &count)
{
    count = 0;
    const uint16_t dims = in.U16();
    if (dims == 0)
        return in.ok();
    if (dims != 1) {
        in.Fail();
        return false;
    }
    count = in.U32();
    const int32_t lowerBound = in.I32();
    if (!in.ok() || lowerBound != 0 || !in.FitsCount(count, minElementBytes)) {
        count = 0;
        in.Fail();
        return false;
    }
    return true;
}

void WriteArrayHead(ByteWriter &out, std::size_t count)
{
    if (count == 0) {
        out.U16(0);
        return;
    }
    out.U16(1);
    out.U32(static_cast<uint32_t>(count));
    out.I32(0);
}

bool ReadFormatTag(ByteCursor &in, QByteArray &magic, int16_t &version)
{
    const uint16_t length = in.U16();
    const std::string_view bytes = in.Bytes(length);
    version = in.I16();
    if (!in.ok())
        return false;
    magic = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
}

void WriteFormatTag(ByteWriter &out, const char *magic, int16_t version)
{
    const std::string_view m(magic);
    out.U16(static_cast<uint16_t>(m.size()));
    out.Bytes(m);
    out.I16(version);
}

bool MagicIs(const QByteArray &magic, const char *expected)
{
    return magic.compare(QByteArray(expected), Qt::CaseInsensitive) == 0;
}

bool IsWholeNumber(double v)
{
    return std::isfinite(v) && v == std::floor(v);
}

double ReadOleDate(ByteCursor &in)
{
    const double date = in.F64();
    if (!IsValidOleDate(date))
        in.Fail();
    return date;
}

int64_t CurrencyToBytes(int64_t raw)
{
    int64_t whole = raw / 10000;
    int64_t rest = raw % 10000;
    if (rest < 0) {
        rest += 10000;
        --whole;
    }
    if (rest > 5000 || (rest == 5000 && (whole & 1)))
        ++whole;
    return whole;
}

int64_t BytesToCurrency(int64_t bytes)
{
    constexpr int64_t most = std::numeric_limits<int64_t>::max() / 10000;
    if (bytes > most)
        bytes = most;
    if (bytes < -most)
        bytes = -most;
    return bytes * 10000;
}

namespace {

QString FolderKey(const QString &path, PathStyle style)
{
    return style == PathStyle::Windows ? path.toCaseFolded() : path;
}

} // namespace

bool FoldersFormTree(const std::vector<FolderEntry> &folders)
{
    if (folders.empty())
        return false;
    const PathStyle style = DetectPathStyle(folders[0].path);
    const QChar separator = Separator(style);
    QSet<QString> seen;
    seen.reserve(static_cast<qsizetype>(folders.size()));
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const QString &path = folders[i].path;
        if (path.isEmpty() || !path.endsWith(separator))
            return false;
        if (i > 0) {
            const qsizetype cut = path.lastIndexOf(separator, path.size() - 2);
            if (cut < 0 || !seen.contains(FolderKey(path.left(cut + 1), style)))
                return false;
        }
        const QString key = FolderKey(path, style);
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

} // namespace tamso
