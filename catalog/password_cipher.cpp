/*
 * Enciphers and deciphers catalog passwords by adding or subtracting key bytes, and checks a typed
 * password by deciphering the stored bytes and comparing.
 */
#include "catalog/password_cipher.h"

#include "platform/text_codec.h"

namespace tamso {

namespace {

QByteArray UpperKey(const QByteArray &key)
{
    QByteArray upper = key;
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Arithmetic wraps at 256, so direction -1 exactly undoes +1: byte 200 with key byte 66 gives 266
// - 256 = 10, and 10 - 66 wraps back to 200. With key "ab", upper-cased to "AB", the first text
// byte uses 'B' and the second 'A'.
QByteArray Shift(const QByteArray &text, const QByteArray &key, int direction)
{
    const QByteArray k = UpperKey(key);
    const qsizetype n = k.size();
    if (n == 0)
        return text;
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Text position i + 1 uses key position ((i + 1) mod n) + 1.
        const auto kc = static_cast<unsigned char>(k[(i + 1) % n]);
        const auto c = static_cast<unsigned char>(text[i]);
        out[i] = static_cast<char>(static_cast<unsigned char>(c + direction * kc));
    }
    return out;
}

} // namespace

QByteArray EncipherText(const QByteArray &text, const QByteArray &key)
{
    return Shift(text, key, +1);
}

QByteArray DecipherText(const QByteArray &text, const QByteArray &key)
{
    return Shift(text, key, -1);
}

QByteArray EncipherPassword(const QString &password, const QByteArray &key)
{
    return EncipherText(password.toUtf8(), key);
}

bool PasswordMatches(const QString &typed, const QByteArray &stored, const QByteArray &key)
{
    if (typed.isEmpty())
        return false;
    const QByteArray plain = DecipherText(stored, key);
    if (typed.toUtf8() == plain)
        return true;
    // Only a password the code page can hold: characters it lacks would
    // all become '?' and match each other.
    const QByteArray ansi = EncodeWindows1252(typed);
    // Decoding the bytes again must return the typed text, which rules out passwords with replaced
    // characters.
    return ansi == plain && DecodeWindows1252(std::string_view(ansi.constData(), ansi.size())) == typed;
}

} // namespace tamso
