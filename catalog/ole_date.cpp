/*
 * Converts between OLE date numbers and Qt dates and times. Reading splits the number into a day
 * count and milliseconds within the day; writing joins them again, and Unix times take the same
 * route through a local QDateTime.
 */
#include "catalog/ole_date.h"

#include <cmath>

namespace tamso {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

} // namespace


bool OleDateParts(double date, QDate &day, QTime &time)
{
    if (!IsValidOleDate(date))
        return false;
    const double whole = std::trunc(date);
    const double fraction = std::fabs(date - whole);
    qint64 ms = std::llround(fraction * kMsPerDay);
    qint64 days = static_cast<qint64>(whole);
    if (ms >= static_cast<qint64>(kMsPerDay)) { // rounding reached midnight
        ms -= static_cast<qint64>(kMsPerDay);
        days += whole < 0 ? -1 : 1;
    }
    day = kEpoch.addDays(days);
    time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    return true;
}

QDateTime DateTimeFromOleDate(double date)
{
    QDate day;
    QTime time;
    if (!OleDateParts(date, day, time))
        return QDateTime();
    return QDateTime(day, time, Qt::LocalTime);
}

double OleDateFromDateTime(const QDateTime &moment)
{
    // An invalid moment becomes 0, the value catalogs use for "no date".
    if (!moment.isValid())
        return 0;
    const QDateTime local = moment.toLocalTime();
    const qint64 days = kEpoch.daysTo(local.date());
    const double fraction = local.time().msecsSinceStartOfDay() / kMsPerDay;
    // The fraction must point away from zero: 06:00 on day -1 is -1 - 0.25 = -1.25. Adding it
    // would give -0.75, which reads back as 18:00 on day 0.
    return days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
}

double OleDateFromUnixMs(int64_t msecsSinceEpoch)
{
    return OleDateFromDateTime(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime));
}

} // namespace tamso
