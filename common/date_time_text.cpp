/*
 * Builds date and time texts from a QLocale, whole in DateTimeText or in parts through
 * DateTimeBytes. Day and Clock answer from filled slots; on a miss MakeDay and MakeClock format
 * the text, store it if it fits and return a view of it. Both routes take their time format from
 * LongTimeFormatWithoutZone.
 */
#include "common/date_time_text.h"

namespace tamso {

QString LongTimeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    out.reserve(format.size());
    bool quoted = false;
    for (const QChar c : format) {
        // Quoted letters are literal, so a t there stays; a doubled quote flips the flag twice.
        // "h:mm:ss AP t" ends as "h:mm:ss AP".
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.trimmed();
}

QString DateTimeText(const QDate &date, const QTime &time, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat) + u' ' + locale.toString(time, LongTimeFormatWithoutZone(locale));
}

DateTimeBytes::DateTimeBytes(const QLocale &locale)
    : m_locale(locale), m_timeFormat(LongTimeFormatWithoutZone(locale)), m_days(kDaySlots), m_minutes(24 * 60)
{
}

std::string_view DateTimeBytes::MakeDay(const QDate &day)
{
    m_long = m_locale.toString(day, QLocale::ShortFormat).toStdString();
    // The mask acts as a modulo because kDaySlots is a power of two.
    DaySlot &slot = m_days[static_cast<std::size_t>(day.toJulianDay()) & (kDaySlots - 1)];
    if (m_long.size() > sizeof slot.text)
        return m_long; // made again each time: no locale writes days this long
    slot.day = day.toJulianDay();
    slot.size = static_cast<uint8_t>(m_long.size());
    m_long.copy(slot.text, m_long.size());
    return std::string_view(slot.text, slot.size);
}

std::string_view DateTimeBytes::MakeClock(int second)
{
    auto text = [this](int at) {
        return m_locale.toString(QTime::fromMSecsSinceStartOfDay(at * 1000), m_timeFormat).toStdString();
    };
    MinuteSlot &minute = m_minutes[static_cast<std::size_t>(second / 60)];
    if (minute.size == kUnmade) {
        // The minute's texts differ only in two digits for the seconds,
        // or they are kept one by one.
        const std::string first = text(second / 60 * 60);
        const std::string last = text(second / 60 * 60 + 59);
        std::size_t at = 0;
        while (at < first.size() && at < last.size() && first[at] == last[at])
            ++at;
        // 9:05:00 and 9:05:59 first differ at index 5, so second 32,707 gets "07" there. Texts
        // without seconds or with other digits fail the test. The at + 2 bound comes first because
        // compare throws on a position past the end.
        const bool digits = first.size() == last.size() && first.size() <= sizeof minute.text && at + 2 <= first.size()
                            && first.compare(at, 2, "00") == 0 && last.compare(at, 2, "59") == 0
                            && first.compare(at + 2, std::string::npos, last, at + 2, std::string::npos) == 0;
        if (digits) {
            minute.size = static_cast<uint8_t>(first.size());
            minute.secondsAt = static_cast<uint8_t>(at);
            first.copy(minute.text, first.size());
            // The slot is filled now, so Clock answers from it and does not return here.
            return Clock(second);
        }
        // Still above any text size, so Clock keeps coming here, but the minute is not tested
        // again.
        minute.size = kBySecond;
    }
    if (m_clocks.empty())
        m_clocks.resize(86400);
    ClockSlot &slot = m_clocks[static_cast<std::size_t>(second)];
    if (slot.size <= sizeof slot.text)
        return std::string_view(slot.text, slot.size);
    m_long = text(second);
    if (m_long.size() > sizeof slot.text)
        return m_long;
    slot.size = static_cast<uint8_t>(m_long.size());
    m_long.copy(slot.text, m_long.size());
    return std::string_view(slot.text, slot.size);
}

} // namespace tamso
