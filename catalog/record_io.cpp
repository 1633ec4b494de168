#include "catalog/record_io.h"

#include "platform/text_codec.h"

namespace tamso {

void ReadRecordText(ByteCursor &in, QString &out)
{
    const uint16_t length = in.U16();
    const std::string_view bytes = in.Bytes(length);
    if (in.ok())
        out = DecodeRecordText(bytes);
}

void WriteRecordText(ByteWriter &out, const QString &text)
{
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
    const uint32_t n = in.U32();
    const int32_t lowerBound = in.I32();
    if (!in.ok() || lowerBound != 0 || !in.FitsCount(n, minElementBytes)) {
        in.Fail();
        return false;
    }
    count = n;
    return true;
}

void WriteArrayHead(ByteWriter &out, uint32_t count)
{
    if (count == 0) {
        out.U16(0);
        return;
    }
    out.U16(1);
    out.U32(count);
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

} // namespace tamso
