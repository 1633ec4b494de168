/*
 * Converts stored bytes to text and back, choosing between UTF-8 and Windows-1252.
 * DecodeRecordText tries the cheapest test first: ASCII, then valid UTF-8, and last Windows-1252,
 * which accepts any byte and so cannot fail. DecodeRecordTextAs lets a caller that knows the
 * encoding skip that guess. Writing goes through EncodeRecordText, which produces UTF-8 and
 * shortens it at a character boundary when it is too long.
 */
#include "platform/text_codec.h"

#include <QStringDecoder>

#include <array>

namespace tamso {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

bool IsAscii(std::string_view bytes)
{
    for (unsigned char c : bytes)
        if (c & 0x80)
            return false;
    return true;
}

} // namespace

char16_t Windows1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

QString DecodeWindows1252(std::string_view bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the final size is known and the loop fills
    // every place of the uninitialized string.
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *dst = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(Windows1252ToUnicode(static_cast<unsigned char>(bytes[i])));
    return out;
}

QByteArray EncodeWindows1252(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // U+0080 to U+009F are left to the table search below, as those byte values mostly stand
        // for other characters.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (std::size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] == u) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.append(mapped);
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        uint32_t cp;
        // The lead byte gives the number of continuation bytes and the top bits of the code point.
        // E2 82 AC starts with cp = 0x02, which grows to 0x82 and then to 0x20AC.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false; // continuation byte, overlong lead (C0/C1) or beyond F4
        }
        // p[extra] must still lie inside the text. E2 82 at the very end has 2 bytes left and
        // extra = 2, so it is rejected as cut off.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // The lead byte test cannot catch these: E0 80 80 has a valid lead but decodes to 0.
        // Two-byte forms need no check, because leads below C2 are already refused.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000))
            return false; // overlong
        // ED A0 80 decodes to the surrogate 0xD800 and F4 90 80 80 to 0x110000; both pass the byte
        // pattern tests and are stopped here.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

QString DecodeRecordText(std::string_view bytes)
{
    bool wasUtf8 = true;
    return DecodeRecordText(bytes, wasUtf8);
}

QString DecodeRecordText(std::string_view bytes, bool &wasUtf8)
{
    wasUtf8 = true;
    if (bytes.empty())
        return QString();
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (IsValidUtf8(bytes)) {
        // QString::fromUtf8 drops a leading U+FEFF as a byte-order mark; in a
        // stored text it is a character like any other and must read back.
        if (bytes.starts_with("\xEF\xBB\xBF")) {
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            return decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        }
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    wasUtf8 = false;
    return DecodeWindows1252(bytes);
}

QString DecodeRecordTextAs(std::string_view bytes, bool windows1252)
{
    // With the flag set, bytes that happen to be valid UTF-8 are still read as Windows-1252: C3 A9
    // gives two characters, not one.
    if (windows1252 && !IsAscii(bytes))
        return DecodeWindows1252(bytes);
    return DecodeRecordText(bytes);
}

std::size_t Utf8BoundaryAtOrBelow(std::string_view utf8, std::size_t maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8.size();
    // utf8[cut] is a valid index, since the text is longer than maxBytes. For 61 E2 82 AC and a
    // limit of 3, cut steps from 3 to 1, so the whole three-byte character is dropped.
    std::size_t cut = maxBytes;
    // Step back over continuation bytes so the cut falls before a lead byte.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

QByteArray EncodeRecordText(const QString &text, std::size_t maxBytes)
{
    QByteArray utf8 = text.toUtf8();
    const std::size_t keep = Utf8BoundaryAtOrBelow(std::string_view(utf8.constData(), utf8.size()), maxBytes);
    if (keep < static_cast<std::size_t>(utf8.size()))
        utf8.truncate(static_cast<qsizetype>(keep));
    return utf8;
}

} // namespace tamso
