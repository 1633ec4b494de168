/*
 * Checks the numeric keys by which date, currency and percentage texts are sorted. Tables pair a
 * text with its expected key under an explicit locale, so the machine's own settings play no part.
 * Empty text gives 0, while unreadable text gets a fixed key of its own.
 */
#include "controls/list_sort_keys.h"

#include <QDate>

#include <gtest/gtest.h>

namespace tamso {
namespace {

const QLocale kEnglish(QStringLiteral("en_US"));
const QLocale kGerman(QStringLiteral("de_DE"));

// Counts days from 30 December 1899, so 1 January 1900 is 2. A time of day is added as a fraction:
// 6 PM is 0.75.
double Day(int y, int m, int d) { return double(QDate(y, m, d).toJulianDay() - QDate(1899, 12, 30).toJulianDay()); }

TEST(ListSortKeys, DatesAsTheLocaleWritesThemAndTheTwoFixedKeys)
{
    EXPECT_EQ(UnreadableDateKey(), Day(4501, 1, 1));
    struct Case {
        const char *what;
        QLocale locale;
        const char16_t *text;
        double key;
    } cases[] = {
        {"empty", kEnglish, u"", 0},
        {"blank", kEnglish, u"   ", 0},
        {"short date", kEnglish, u"3/1/24", Day(2024, 3, 1)},
        {"two-digit year before 30", kEnglish, u"12/31/29", Day(2029, 12, 31)},
        {"two-digit year from 30", kEnglish, u"1/1/30", Day(1930, 1, 1)},
        {"short date and long time", kEnglish, u"3/1/24 6:00:00\u202fPM", Day(2024, 3, 1) + 0.75},
        {"short date and short time", kEnglish, u"3/1/24 6:00 PM", Day(2024, 3, 1) + 0.75},
        {"German date", kGerman, u"01.03.24", Day(2024, 3, 1)},
        {"German date and time", kGerman, u"01.03.24 06:00:00", Day(2024, 3, 1) + 0.25},
        {"ISO", kEnglish, u"2024-03-01", Day(2024, 3, 1)},
        {"ISO with a time", kEnglish, u"2024-03-01T12:00:00", Day(2024, 3, 1) + 0.5},
        {"no date", kEnglish, u"yesterday", Day(4501, 1, 1)},
        {"a date with a broken time", kEnglish, u"3/1/24 noonish", Day(4501, 1, 1)},
        {"an impossible date", kEnglish, u"2/30/24", Day(4501, 1, 1)},
    };
    // The tolerance of 1e-9 days is less than a tenth of a millisecond, so a wrong second cannot
    // pass.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(DateSortKey(QString::fromUtf16(c.text), c.locale), c.key, 1e-9);
    }
}

// A sign of the other kind makes a text unreadable: "$" for percentages, "%" for currency. Halves
// go to the even neighbour, 2.5 to 2 and 3.5 to 4, and parentheses make a negative, ($12.60) to
// -13.
TEST(ListSortKeys, MoneyAndPercentagesRoundHalvesToEven)
{
    struct Case {
        const char16_t *text;
        double currency;
        double percent;
    } cases[] = {
        {u"", 0, 0},
        {u"2.5", 2, 2},
        {u"3.5", 4, 4},
        {u"$1,234.50", 1234, kUnreadableNumberKey},
        {u"($12.60)", -13, kUnreadableNumberKey},
        {u"45%", kUnreadableNumberKey, 45},
        {u"12.5 %", kUnreadableNumberKey, 12},
        {u"n/a", kUnreadableNumberKey, kUnreadableNumberKey},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(CurrencySortKey(text, kEnglish), c.currency);
        EXPECT_EQ(PercentSortKey(text, kEnglish), c.percent);
    }
}

} // namespace
} // namespace tamso
