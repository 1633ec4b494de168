/*
 * Converts known dates between QDateTime and OLE dates, which count days from 30 December 1899
 * with the time of day as a fraction, after the fixture has pinned the process to one zone, since
 * the expected hours are local.
 */
#include "catalog/ole_date.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tamso {
namespace {

class OleDateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A zone with summer time, so the offset at the date matters.
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
};

TEST_F(OleDateTest, LocalTimeUsesTheOffsetOfThatDate)
{
    struct Case {
        const char *name;
        QDateTime utc;
        QDateTime local; // expected wall-clock time
    } cases[] = {
        {"winter, one hour ahead", QDateTime(QDate(2021, 1, 15), QTime(12, 0), Qt::UTC),
         QDateTime(QDate(2021, 1, 15), QTime(13, 0), Qt::LocalTime)},
        {"summer, two hours ahead", QDateTime(QDate(2021, 7, 15), QTime(12, 0), Qt::UTC),
         QDateTime(QDate(2021, 7, 15), QTime(14, 0), Qt::LocalTime)},
    };
    for (const Case &c : cases) {
        const double ole = OleDateFromUnixMs(c.utc.toMSecsSinceEpoch());
        const QDateTime back = DateTimeFromOleDate(ole);
        EXPECT_EQ(back.date(), c.local.date()) << c.name;
        EXPECT_EQ(back.time(), c.local.time()) << c.name;
        // A result with the right wall-clock time but marked as UTC would pass the two checks
        // above and fail here.
        EXPECT_EQ(back.toMSecsSinceEpoch(), c.utc.toMSecsSinceEpoch()) << c.name;
    }
}

TEST_F(OleDateTest, KnownValues)
{
    // -1.25 is day -1, 29 December, plus a quarter of a day, 06:00; read as a plain sum it would
    // give 28 December 18:00.
    struct Case {
        double ole;
        QDate date;
        QTime time;
    } cases[] = {
        {0, QDate(1899, 12, 30), QTime(0, 0)},
        {1.5, QDate(1899, 12, 31), QTime(12, 0)},
        {-1.25, QDate(1899, 12, 29), QTime(6, 0)}, // before the epoch the fraction still counts forward
        {36526.75, QDate(2000, 1, 1), QTime(18, 0)},
    };
    for (const Case &c : cases) {
        const QDateTime dt = DateTimeFromOleDate(c.ole);
        EXPECT_EQ(dt.date(), c.date) << c.ole;
        EXPECT_EQ(dt.time(), c.time) << c.ole;
        EXPECT_DOUBLE_EQ(OleDateFromDateTime(dt), c.ole) << c.ole;
    }
    // Input that is no number or lies far outside the calendar must give an invalid QDateTime.
    for (double bad : {std::nan(""), 1e300, -1e7})
        EXPECT_FALSE(DateTimeFromOleDate(bad).isValid()) << bad;
}

} // namespace
} // namespace tamso
