// The one date-and-time text of the suite: the locale's short date and its
// long time, without a time-zone name.  Qt's long time form ends with the
// zone's name, which would be wrong for half of the year's dates (a summer
// date shown with the winter zone's name) and is never shown.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tamso {

// The locale's long time format without its time-zone part.
QString LongTimeFormatWithoutZone(const QLocale &locale);

// Short date + " " + long time without zone name.
QString DateTimeText(const QDate &date, const QTime &time, const QLocale &locale);

// The parts of that text as UTF-8, for writing many dates in a row: each
// day's and each second's text is made once and kept in a slot of its own,
// so a text costs a look-up (days in slots by their number: a day only
// pushes out one 16,384 days apart).  A text is valid until the next call.
class DateTimeBytes
{
public:
    explicit DateTimeBytes(const QLocale &locale);

    // The locale's short date of day.
    std::string_view Day(const QDate &day)
    {
        const int64_t number = day.toJulianDay();
        const DaySlot &slot = m_days[static_cast<std::size_t>(number) & (kDaySlots - 1)];
        if (slot.day == number && slot.size <= sizeof slot.text)
            return std::string_view(slot.text, slot.size);
        return MakeDay(day);
    }
    // The long time without zone of second (0 to 86,399) of a day.  Kept
    // by the minute, where the seconds are two digits of their own in the
    // text: the digits are put in.
    std::string_view Clock(int second)
    {
        const MinuteSlot &slot = m_minutes[static_cast<std::size_t>(second / 60)];
        if (slot.size <= sizeof slot.text) {
            std::memcpy(m_clock, slot.text, sizeof slot.text);
            const int seconds = second % 60;
            m_clock[slot.secondsAt] = static_cast<char>('0' + seconds / 10);
            m_clock[slot.secondsAt + 1] = static_cast<char>('0' + seconds % 10);
            return std::string_view(m_clock, slot.size);
        }
        return MakeClock(second);
    }

private:
    static constexpr std::size_t kDaySlots = 16384;
    static constexpr uint8_t kUnmade = 0xFF;
    struct DaySlot {
        int64_t day = INT64_MIN;
        uint8_t size = kUnmade;
        char text[23];
    };
    static constexpr uint8_t kBySecond = 0xFE; // a minute whose texts are kept by the second
    struct MinuteSlot {
        uint8_t size = kUnmade;
        uint8_t secondsAt = 0;
        char text[30];
    };
    struct ClockSlot {
        uint8_t size = kUnmade;
        char text[15];
    };

    std::string_view MakeDay(const QDate &day);
    std::string_view MakeClock(int second);

    QLocale m_locale;
    QString m_timeFormat;
    std::vector<DaySlot> m_days;
    std::vector<MinuteSlot> m_minutes;
    std::vector<ClockSlot> m_clocks; // by second, for the minutes kept so
    char m_clock[30];
    std::string m_long; // a text too long for its slot
};

} // namespace tamso
