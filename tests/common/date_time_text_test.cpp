#include "common/date_time_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace tamso;

TEST(DateTimeText, ShortDateLongTimeWithoutZoneName)
{
    // A summer date in a zone with summer time: a zone name would be wrong
    // half of the year (and is never wanted).
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    struct Case {
        QLocale locale;
        const char *text;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "7/5/24 2:07:09 PM"},
        {QLocale(QLocale::German, QLocale::Germany), "05.07.24 14:07:09"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "05/07/2024 14:07:09"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateTimeText(QDate(2024, 7, 5), QTime(14, 7, 9), c.locale), QString::fromUtf8(c.text));
        EXPECT_FALSE(LongTimeFormatWithoutZone(c.locale).contains(u't'));
    }
}

// The kept UTF-8 texts are the locale's own, in locales whose clock has two
// ASCII digits for the seconds (put in by the minute) and in those whose
// digits are not ASCII (kept by the second); days that share a slot push
// each other out.
TEST(DateTimeText, KeptBytesAreTheLocalesTexts)
{
    const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::Japanese, QLocale::Japan),       QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Finnish, QLocale::Finland),      QLocale(QLocale::Persian, QLocale::Iran),
    };
    const QDate days[] = {QDate(2024, 7, 5), QDate(2024, 7, 5).addDays(16384), QDate(1899, 12, 30),
                          QDate(2024, 7, 5), QDate(2000, 2, 29)};
    const int minutes[] = {0, 1, 59, 719, 720, 1439};
    for (const QLocale &locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        const QString timeFormat = LongTimeFormatWithoutZone(locale);
        DateTimeBytes bytes(locale);
        for (int round = 0; round < 2; ++round) { // made, then kept
            for (const QDate &day : days)
                EXPECT_EQ(bytes.Day(day), locale.toString(day, QLocale::ShortFormat).toStdString());
            for (const int minute : minutes) {
                for (int second = minute * 60; second < minute * 60 + 60; ++second) {
                    const QTime time = QTime::fromMSecsSinceStartOfDay(second * 1000);
                    ASSERT_EQ(bytes.Clock(second), locale.toString(time, timeFormat).toStdString()) << second;
                }
            }
        }
    }
}
