// Helpers for tests that lay out file bytes by hand or compare files whole.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <initializer_list>

namespace tamso::test {

// Bytes from a list of values 0 to 255.
inline QByteArray B(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

inline QByteArray LE16(uint32_t v) { return B({int(v) & 0xFF, int(v >> 8) & 0xFF}); }
inline QByteArray LE32(uint32_t v) { return LE16(v & 0xFFFF) + LE16(v >> 16); }
inline QByteArray BE32(uint32_t v) { return B({int(v >> 24) & 0xFF, int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF}); }
// ID3v2's sizes: seven bits a byte, most significant first.
inline QByteArray Syncsafe(uint32_t v) { return B({int(v >> 21) & 0x7F, int(v >> 14) & 0x7F, int(v >> 7) & 0x7F, int(v) & 0x7F}); }

// A file's whole content; missing (by default nothing) when it cannot be read.
inline QByteArray ReadAll(const QString &path, const QByteArray &missing = QByteArray())
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : missing;
}

} // namespace tamso::test
