// OLE automation dates: days since 1899-12-30 as a double, the fraction
// being the time of day, in local time.  Before the epoch the whole part is
// negative and the fraction still counts forward from midnight (-1.25 is
// 1899-12-29 06:00).  0 means "no date" in a catalog.
//
// Local time is taken with the offset in force at that date, so a summer
// file keeps its summer clock time whatever the season when it is shown.
#pragma once

#include <QDateTime>

#include <cstdint>

namespace tamso {

// Range of dates an OLE date can express (years 100 to 9999).
inline constexpr double kMinOleDate = -657434.0;
inline constexpr double kMaxOleDate = 2958466.0; // exclusive

// NaN and the infinities fail the comparisons.
inline bool IsValidOleDate(double date)
{
    return date >= kMinOleDate && date < kMaxOleDate;
}

// The calendar day and the clock time an OLE date holds, as they stand:
// no time zone is consulted.  False when the value is not a valid OLE date.
bool OleDateParts(double date, QDate &day, QTime &time);

// Local date and time of an OLE date; invalid QDateTime when the value is
// not a valid OLE date.
QDateTime DateTimeFromOleDate(double date);

// OLE date of a moment, in local time at that moment.
double OleDateFromDateTime(const QDateTime &moment);

// OLE date of a Unix time in milliseconds (a file's last-write time).
double OleDateFromUnixMs(int64_t msecsSinceEpoch);

} // namespace tamso
