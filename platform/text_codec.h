// Text as it is stored in record files and read from files made elsewhere.
//
// Files written here hold UTF-8.  Files written by the Windows program hold
// Windows-1252 (the code page its users had), so a text read from a record
// is taken as UTF-8 when it is valid UTF-8 and as Windows-1252 otherwise.
// Plain ASCII is the same in both and takes the fast path.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamso {

// The longest text a record can hold: its length is an unsigned 16-bit field.
inline constexpr std::size_t kMaxRecordTextBytes = 65535;

// Unicode code point of a Windows-1252 byte.  The five bytes the code page
// leaves undefined map to the C1 control of the same value, as Windows does.
char16_t Windows1252ToUnicode(unsigned char byte);

// Decodes Windows-1252 bytes.
QString DecodeWindows1252(std::string_view bytes);

// Encodes to Windows-1252; characters the code page lacks become '?'.
QByteArray EncodeWindows1252(const QString &text);

// True when bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing
// above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The record-text rule for one text on its own: UTF-8 when valid, else
// Windows-1252.
QString DecodeRecordText(std::string_view bytes);
// The same, saying whether the bytes were UTF-8 (ASCII included).
QString DecodeRecordText(std::string_view bytes, bool &wasUtf8);

// A text of a file whose encoding is already decided: Windows-1252 when
// windows1252 is set, else UTF-8 (a text that is not valid UTF-8 still
// reads as Windows-1252 rather than as replacement characters).
QString DecodeRecordTextAs(std::string_view bytes, bool windows1252);

// The record-text rule for writing: UTF-8, cut at a character boundary so
// that it fits maxBytes (a length field must never lie about its text).
QByteArray EncodeRecordText(const QString &text, std::size_t maxBytes = kMaxRecordTextBytes);

// Cuts UTF-8 bytes to at most maxBytes without splitting a character.
std::size_t Utf8BoundaryAtOrBelow(std::string_view utf8, std::size_t maxBytes);

} // namespace tamso
