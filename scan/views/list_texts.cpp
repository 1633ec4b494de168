/*
 * Turns OLE dates and file names into the strings a list row shows. ListDateTexts splits a date
 * into its day and its second of the day, looks up a text for each and joins the two with a space.
 * Text and Utf8 fill separate stores and separate result buffers, all held in the one Cache. Since
 * each call writes to that Cache, one object must not be used by two threads at once.
 */
#include "scan/views/list_texts.h"
#include "common/date_time_text.h"

#include "catalog/ole_date.h"
#include "common/disk_helpers.h"

#include <QHash>

#include <cstring>
#include <string>
#include <vector>

namespace tamso {

QString ReadingStatusText(qsizetype fileCount)
{
    return QString::fromLatin1(fileCount >= kReadingStopThreshold ? kReadingStopStatus : kReadingStatus);
}

QString FormatListDate(double oleDate, bool general, const QLocale &locale)
{
    // The stored date is already the local clock time: no time zone is
    // looked up (that costs a system call per date).
    QDate day;
    QTime time;
    // As an OLE date 0 would be 30 December 1899; here it means no date and is turned away before
    // the conversion.
    if (oleDate == 0 || !OleDateParts(oleDate, day, time))
        return {};
    QString text = locale.toString(day, QLocale::ShortFormat);
    if (general && time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return text;
    return text + QLatin1Char(' ') + locale.toString(time, LongTimeFormatWithoutZone(locale));
}

struct ListDateTexts::Cache {
    QLocale locale;
    QString timeFormat;
    bool general = true;
    QHash<qint64, QString> days;
    // Slot 3605 holds the text of 01:00:05; an empty slot has not been made yet.
    std::vector<QString> times; // by second of the day, made when first asked
    QString text;
    // The same as UTF-8 bytes, for Utf8().
    std::unique_ptr<DateTimeBytes> bytes;
    std::string text8;
};

ListDateTexts::ListDateTexts(const QLocale &locale, bool general) : cache_(std::make_unique<Cache>())
{
    cache_->locale = locale;
    cache_->timeFormat = LongTimeFormatWithoutZone(locale);
    cache_->general = general;
}

ListDateTexts::~ListDateTexts() = default;

const QString &ListDateTexts::Text(double oleDate)
{
    Cache &c = *cache_;
    c.text.clear();
    QDate day;
    QTime time;
    if (oleDate == 0 || !OleDateParts(oleDate, day, time))
        return c.text;
    // The bound is checked before the look-up, because clearing the table later would leave found
    // pointing at a removed entry.
    if (c.days.size() > 100000)
        c.days.clear();
    auto found = c.days.constFind(day.toJulianDay());
    if (found == c.days.constEnd())
        found = c.days.insert(day.toJulianDay(), c.locale.toString(day, QLocale::ShortFormat));
    c.text += *found;
    // Fractions of a second are cut off, so half a second past midnight is second 0 and counts as
    // midnight, as in FormatListDate.
    const int second = time.msecsSinceStartOfDay() / 1000;
    if (c.general && second == 0)
        return c.text;
    if (c.times.empty())
        c.times.resize(86400);
    QString &clock = c.times[std::size_t(second)];
    if (clock.isEmpty())
        clock = c.locale.toString(QTime::fromMSecsSinceStartOfDay(second * 1000), c.timeFormat);
    c.text += QLatin1Char(' ');
    c.text += clock;
    return c.text;
}

std::string_view ListDateTexts::Utf8(double oleDate)
{
    Cache &c = *cache_;
    QDate day;
    QTime time;
    if (oleDate == 0 || !OleDateParts(oleDate, day, time))
        return {};
    if (!c.bytes)
        c.bytes = std::make_unique<DateTimeBytes>(c.locale);
    const std::string_view dayText = c.bytes->Day(day);
    const int second = time.msecsSinceStartOfDay() / 1000;
    if (c.general && second == 0)
        return dayText;
    // dayText is still in use here, so DateTimeBytes has to leave a day's bytes in place while it
    // makes a clock text.
    const std::string_view clock = c.bytes->Clock(second);
    const std::size_t length = dayText.size() + 1 + clock.size();
    // The buffer only grows. After a text of 19 bytes, one of 16 leaves three old bytes behind it,
    // so the view returned carries its own length.
    if (c.text8.size() < length)
        c.text8.resize(length);
    char *out = c.text8.data();
    std::memcpy(out, dayText.data(), dayText.size());
    out[dayText.size()] = ' ';
    std::memcpy(out + dayText.size() + 1, clock.data(), clock.size());
    return std::string_view(out, length);
}

QString FileTypeText(const QString &fileName)
{
    int dot = fileName.lastIndexOf(u'.');
    // Only the part after the last dot counts, in lower case: "A.B.ZIP" gives "zip" and then "ZIP
    // Archive". A name without a dot gives an empty extension.
    QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (ext == u"zip" || ext == u"rar" || ext == u"cab" || ext == u"7z" || ext == u"ace")
        return ext.toUpper() + QStringLiteral(" Archive");
    if (ext == u"nfo")
        return QStringLiteral("VAV Ovovar File");
    return GetTypeNameByExtension(fileName);
}

} // namespace tamso
