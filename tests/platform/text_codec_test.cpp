/*
 * Checks the text conversions for catalog records. Decoding takes the bytes as UTF-8 when the
 * whole run is valid and otherwise reads each byte as Windows-1252; encoding writes UTF-8, cut to
 * a byte limit at a character boundary.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

using namespace tamso;

namespace {

std::string_view View(const char *bytes, std::size_t n) { return {bytes, n}; }

} // namespace

TEST(TextCodec, DecodeRecordTextPicksUtf8OrWindows1252)
{
    // One bad sequence turns the whole text over to Windows-1252: ED A0 80, a surrogate, becomes
    // three characters, the last being the euro sign for 80.
    struct Row {
        const char *name;
        std::string_view bytes;
        QString expected;
    } rows[] = {
        {"empty", View("", 0), QString()},
        {"ascii", View("Music/", 6), QStringLiteral("Music/")},
        {"utf8 umlaut", View("M\xC3\xBC" "ller", 7), QString::fromUtf8("M\xC3\xBCller")},
        {"utf8 cyrillic", View("\xD0\x9C\xD0\xB8\xD1\x80", 6), QString::fromUtf8("\xD0\x9C\xD0\xB8\xD1\x80")},
        {"utf8 japanese", View("\xE6\x97\xA5\xE6\x9C\xAC", 6), QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC")},
        {"utf8 astral", View("\xF0\x9F\x8E\xB5", 4), QString::fromUtf8("\xF0\x9F\x8E\xB5")},
        // Windows-made catalogs: single bytes that are not UTF-8.
        {"1252 umlaut", View("M\xFCller", 6), QString::fromUtf8("M\xC3\xBCller")},
        {"1252 euro and quotes", View("\x80 \x93x\x94", 5), QString::fromUtf8("\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D")},
        {"1252 undefined byte keeps its value", View("\x81", 1), QString(QChar(0x81))},
        {"truncated utf8 sequence", View("a\xC3", 2), QString::fromUtf8("a\xC3\x83")},
        {"overlong utf8 is not utf8", View("\xC0\xAF", 2), QString::fromUtf8("\xC3\x80\xC2\xAF")},
        {"leading U+FEFF is a character", View("\xEF\xBB\xBF" "a", 4), QString(QChar(0xFEFF)) + u'a'},
        {"utf8 surrogate is not utf8", View("\xED\xA0\x80", 3), QString::fromUtf8("\xC3\xAD\xC2\xA0\xE2\x82\xAC")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeRecordText(row.bytes), row.expected);
    }
}

TEST(TextCodec, Windows1252RoundTripsItsWholeTable)
{
    std::string all;
    // Counts in an int, since an 8-bit counter would wrap before reaching 256.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString decoded = DecodeWindows1252(all);
    ASSERT_EQ(decoded.size(), 256);
    EXPECT_EQ(decoded[0x80], QChar(0x20AC));
    EXPECT_EQ(decoded[0x9F], QChar(0x0178));
    EXPECT_EQ(decoded[0xE9], QChar(0xE9));
    EXPECT_EQ(EncodeWindows1252(decoded), QByteArray(all.data(), 256));
    // A character outside the table is encoded as a question mark.
    EXPECT_EQ(EncodeWindows1252(QString::fromUtf8("\xE6\x97\xA5")), QByteArray("?"));
}

TEST(TextCodec, EncodeRecordTextNeverSplitsACharacter)
{
    // 'a' then three-byte characters: a cut inside one must step back to it.
    const QString text = QStringLiteral("a") + QString(30000, QChar(0x65E5));
    // The full text takes 90001 bytes. After the 'a', 65534 bytes are left: room for 21844
    // characters of three bytes, with two bytes unused.
    const QByteArray encoded = EncodeRecordText(text);
    EXPECT_LE(encoded.size(), 65535);
    EXPECT_EQ(encoded.size(), 1 + 3 * 21844); // 65533: the last whole character
    EXPECT_TRUE(IsValidUtf8(std::string_view(encoded.constData(), encoded.size())));

    const QString exact(65535, QChar(u'x'));
    EXPECT_EQ(EncodeRecordText(exact).size(), 65535);
    EXPECT_EQ(EncodeRecordText(exact + u'y').size(), 65535);
    // Two characters of two bytes each against a limit of 3: the second would end at byte 4 and is
    // dropped whole.
    EXPECT_EQ(EncodeRecordText(QString::fromUtf8("\xC3\xA9\xC3\xA9"), 3), QByteArray("\xC3\xA9"));
}
