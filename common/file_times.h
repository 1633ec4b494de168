// A file's three time stamps as one text, read before a file is rewritten
// and put back afterwards so that it keeps its dates.
//
// The text is three time records joined by ";" (creation, last access, last
// write); each record is eight whole numbers joined by ",": year, month, day
// of the week (0 = Sunday), day, hour, minute, second, millisecond, all in
// UTC.  "1601,1,1,1,0,0,0,0" is the zero time: it stands for a time that
// could not be read, and writing it back leaves that time alone.
//
// The creation time is read where the file system keeps one; it can never be
// set on Linux, so writing leaves it alone.  Times are kept to the
// millisecond.
#pragma once

#include <QString>

#include <cstdint>

namespace tamso {

inline constexpr char kZeroTimeText[] = "1601,1,1,1,0,0,0,0";

// The latest year a time record may hold.
inline constexpr int kMaxTimeYear = 30827;

// The three times of path as text; a time that cannot be read (no file, or no
// creation time kept) is the zero time.
QString GetFileTimes(const QString &path);

// Sets the access and write times of path from a file-times text.  Each
// field is read from its leading number (0 when there is none), limited to
// its range (year 1601..30827, month 0..12, day 0..31, hour 0..23, minute and
// second 0..59, millisecond 0..999) and rounded to a whole number, halves to
// even.  A record that is no real date and time (month 0, 31 February, an
// empty text), and the zero time, leave that time unchanged.  Silent: a file
// that cannot be changed stays as it was.
void SetFileTimes(const QString &path, const QString &fileTimes);

template <typename T>
constexpr T ClampValue(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

// A 16-bit pattern (0..65535) read as a signed 16-bit number.
constexpr int UnsignedToInteger(int value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

} // namespace tamso
