/*
 * Checks a cipher that adds the upper-cased key, repeated along the text, to each byte modulo 256,
 * and the password comparison that goes with it. Known pairs fix the exact bytes in both
 * directions, and a round trip covers every byte value. Matching is tried against passwords stored
 * in UTF-8 and in Windows-1252, since either must be accepted.
 */
#include "catalog/password_cipher.h"

#include "platform/text_codec.h"

#include <gtest/gtest.h>

namespace tamso {
namespace {

// Codes above 127 do not fit a signed char, so they come in as int and are cast one by one.
QByteArray Bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int c : codes)
        out.append(static_cast<char>(c));
    return out;
}

// Key "larkspine" upper-cased: L 76, A 65, R 82, K 75, S 83, P 80, I 73,
// N 78, E 69.  Text position 1 uses key position 2.
TEST(PasswordCipher, KnownAnswers)
{
    // With nine key letters, character 9 uses position 9 mod 9 = 0, the L: 97 + 76 = 173.
    // Character 10 is back at the A: 97 + 65 = 162.
    struct Case {
        const char *name;
        QByteArray plain;
        QByteArray key;
        QByteArray enciphered;
    } cases[] = {
        {"empty text", QByteArray(), "larkspine", QByteArray()},
        {"empty key leaves text", "abc", QByteArray(), "abc"},
        {"one character uses the second key letter", "a", "larkspine", Bytes({97 + 65})},
        {"nine characters end on the first key letter", "aaaaaaaaa", "larkspine",
         Bytes({162, 179, 172, 180, 177, 170, 175, 166, 173})},
        {"tenth character starts over", "aaaaaaaaaa", "larkspine",
         Bytes({162, 179, 172, 180, 177, 170, 175, 166, 173, 162})},
        {"upper-case key gives the same", "a", "LARKSPINE", Bytes({162})},
        {"high codes wrap", Bytes({255, 200}), "larkspine", Bytes({(255 + 65) % 256, (200 + 82) % 256})},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EncipherText(c.plain, c.key), c.enciphered) << c.name;
        EXPECT_EQ(DecipherText(c.enciphered, c.key), c.plain) << c.name;
    }
}

TEST(PasswordCipher, EveryByteRoundTrips)
{
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    EXPECT_EQ(DecipherText(EncipherText(all, kDefaultCipherKey), kDefaultCipherKey), all);
}

TEST(PasswordCipher, TypedPasswordMatching)
{
    const QByteArray key(kDefaultCipherKey);
    const QByteArray madeHere = EncipherPassword(QStringLiteral("Пароль日本"), key);
    // The é is one byte here and two in UTF-8, so one typed text can have two stored forms.
    const QByteArray madeOnWindows = EncipherText(EncodeWindows1252(QStringLiteral("Café")), key);
    // An encoder that puts ? for a character it lacks would turn the typed Ж into this password.
    const QByteArray questionMark = EncipherText("?", key);
    struct Case {
        const char *name;
        QByteArray stored;
        QString typed;
        bool matches;
    } cases[] = {
        {"same text", EncipherPassword("Secret", key), "Secret", true},
        {"letter case differs", EncipherPassword("Secret", key), "secret", false},
        {"empty typed", EncipherPassword("Secret", key), "", false},
        {"utf-8 made here", madeHere, QStringLiteral("Пароль日本"), true},
        {"windows-1252 made on windows", madeOnWindows, QStringLiteral("Café"), true},
        {"unencodable character is not a question mark", questionMark, QStringLiteral("Ж"), false},
        {"other key", EncipherPassword("Secret", "otherword"), "Secret", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PasswordMatches(c.typed, c.stored, key), c.matches) << c.name;
}

} // namespace
} // namespace tamso
