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
