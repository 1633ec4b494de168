/*
 * Turns the text of a list cell into a number that sorts in the order of the value it shows. A
 * date is tried as ISO text, then as a locale date, then as a date and a time cut at a space, and
 * the first reading that works becomes days and a day fraction. Amounts and percentages lose their
 * signs, are read by the locale and are rounded. Nothing is kept between calls, so a key depends
 * only on the text and the locale.
 */
#include "controls/list_sort_keys.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cmath>

namespace tamso {

namespace {

const qint64 kOleEpochDay = QDate(1899, 12, 30).toJulianDay();

// Noon on 2024-01-01 gives 45292.5. An invalid time counts as midnight, which is how a bare date
// is passed in.
double OleDate(const QDate &date, const QTime &time)
{
    const double day = double(date.toJulianDay() - kOleEpochDay);
    // For 06:00 on 1899-12-29 the day is -1 and the fraction 0.25, so the key is -1.25.
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / 86'400'000.0 : 0.0;
    // Before the epoch the fraction still counts forward from midnight.
    return day >= 0 ? day + fraction : day - fraction;
}

// Years written with two digits mean 1930 to 2029.
QDate WindowedYear(QDate date, const QString &format)
{
    // Qt reads a two-digit year as 19xx: 29 arrives as 1929 and becomes 2029, while 30 stays 1930.
    // With "yyyy" in the format, 1929 was written in full and must stay.
    if (date.isValid() && !format.contains(QStringLiteral("yyyy")) && date.year() < 1930)
        date = date.addYears(100);
    return date;
}

QDate ReadDate(const QString &text, const QLocale &locale)
{
    for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QString format = locale.dateFormat(type);
        const QDate date = locale.toDate(text, format);
        if (date.isValid())
            return WindowedYear(date, format);
    }
    return QDate::fromString(text, Qt::ISODate);
}

QTime ReadTime(const QString &text, const QLocale &locale)
{
    for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
        // The long format ends in a time-zone name that lists leave out.
        QString format = locale.timeFormat(type);
        format.remove(QLatin1Char('t'));
        // Taking out the zone leaves the space before it, which the cell's text does not have.
        format = format.trimmed();
        const QTime time = locale.toTime(text, format);
        if (time.isValid())
            return time;
    }
    return QTime::fromString(text, Qt::ISODate);
}

// Follows the current floating-point rounding mode, by default to nearest even: 2.5 gives 2 and
// 3.5 gives 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }

} // namespace

double UnreadableDateKey() { return OleDate(QDate(4501, 1, 1), QTime()); }

double DateSortKey(QStringView text, const QLocale &locale)
{
    QString cell = text.trimmed().toString();
    if (cell.isEmpty())
        return kEmptyDateKey;
    // Newer locale data puts narrow or non-breaking spaces before "PM".
    cell.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    const QDateTime iso = QDateTime::fromString(cell, Qt::ISODate);
    if (iso.isValid())
        return OleDate(iso.date(), iso.time());
    // The whole cell goes first because a long date has spaces of its own.
    if (const QDate date = ReadDate(cell, locale); date.isValid())
        return OleDate(date, QTime());
    // A date and a time: the date is what comes before one of the spaces.
    for (qsizetype space = cell.indexOf(QLatin1Char(' ')); space > 0;
         space = cell.indexOf(QLatin1Char(' '), space + 1)) {
        // In "Tuesday, March 5, 2024 1:30 PM" the first three cuts give no date; the fourth leaves
        // a full long date and "1:30 PM".
        const QDate date = ReadDate(cell.left(space), locale);
        if (!date.isValid())
            continue;
        const QTime time = ReadTime(cell.mid(space + 1).trimmed(), locale);
        if (time.isValid())
            return OleDate(date, time);
    }
    return UnreadableDateKey();
}

double CurrencySortKey(QStringView text, const QLocale &locale)
{
    QString cell = text.trimmed().toString();
    if (cell.isEmpty())
        return 0.0;
    cell.remove(locale.currencySymbol(QLocale::CurrencySymbol));
    cell.remove(locale.currencySymbol(QLocale::CurrencyIsoCode));
    bool negative = false;
    // Removing a sign can leave a space at the end, as in "(5) €", which would hide the closing
    // bracket from the next test.
    cell = cell.trimmed();
    if (cell.startsWith(QLatin1Char('(')) && cell.endsWith(QLatin1Char(')'))) {
        negative = true; // accounting style
        cell = cell.mid(1, cell.size() - 2).trimmed();
    }
    bool ok = false;
    // In a US locale "($1,234.50)" arrives here as "1,234.50" and ends as -1234. A cell holding
    // only a currency sign is empty by now and counts as unreadable, not as 0.
    const double value = locale.toDouble(cell, &ok);
    if (!ok)
        return kUnreadableNumberKey;
    return RoundHalfEven(negative ? -value : value);
}

double PercentSortKey(QStringView text, const QLocale &locale)
{
    QStringView cell = text.trimmed();
    if (cell.isEmpty())
        return 0.0;
    if (cell.endsWith(locale.percent()) || cell.endsWith(QLatin1Char('%')))
        cell.chop(1);
    bool ok = false;
    // The second trim allows for "12 %". "12.5%" gives 12 and "13.5%" gives 14.
    const float value = locale.toFloat(cell.trimmed(), &ok);
    if (!ok)
        return kUnreadableNumberKey;
    return RoundHalfEven(double(value));
}

} // namespace tamso
