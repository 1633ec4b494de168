/*
 * Checks timers against two separate counts: the slots MTimer reports as taken and the system
 * timers the event dispatcher has registered. The slots are shared by the whole process, so the
 * tests measure from the count they find at their start. Each test calls App first, because the
 * dispatcher and the waits on signals need an application object. Where the number of ticks
 * matters, intervals are a minute long and TimerProc is called directly.
 */
#include "controls/timer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tamso {
namespace {

QCoreApplication &App()
{
    static int argc = 1;
    static char name[] = "timer_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// System timers that are really running.
qsizetype SystemTimers()
{
    // Asks Qt, not the slot table, so a system timer that outlived its slot would show up here.
    return QAbstractEventDispatcher::instance()->registeredTimers(MTimer::Clock()).size();
}

TEST(Timer, IntervalStartsRestartsAndStops)
{
    App();
    CTimer timer;
    QSignalSpy ticks(&timer, &CTimer::ThatTime);
    const int running = MTimer::RunningCount();
    EXPECT_EQ(timer.setInterval(0), 0) << "stopping a stopped timer does nothing";
    EXPECT_EQ(timer.setInterval(-5), 0);
    EXPECT_EQ(timer.TimerId(), 0);
    EXPECT_EQ(MTimer::RunningCount(), running);

    ASSERT_EQ(timer.setInterval(10), 0);
    const int id = timer.TimerId();
    EXPECT_NE(id, 0);
    EXPECT_EQ(MTimer::RunningCount(), running + 1);
    EXPECT_EQ(timer.setInterval(10), 0);
    EXPECT_EQ(timer.TimerId(), id) << "the same interval again neither restarts nor stops it";
    EXPECT_TRUE(ticks.wait(5000)) << "the system timer ticks through the shared callback";

    ASSERT_EQ(timer.setInterval(20), 0);
    EXPECT_EQ(timer.Interval(), 20);
    EXPECT_EQ(MTimer::RunningCount(), running + 1) << "a restart leaves one slot taken";
    // Had the restart left the 10 ms system timer alive beside the new one, this would be running
    // + 2.
    EXPECT_EQ(SystemTimers(), running + 1);

    EXPECT_EQ(timer.setInterval(-1), 0);
    EXPECT_EQ(timer.Interval(), 0);
    EXPECT_EQ(MTimer::RunningCount(), running);
    EXPECT_EQ(SystemTimers(), running) << "its system timer is killed";
}

TEST(Timer, TheCallbackPulsesOnlyTheTimerWithThatId)
{
    App();
    CTimer first, second;
    QSignalSpy firstTicks(&first, &CTimer::ThatTime);
    QSignalSpy secondTicks(&second, &CTimer::ThatTime);
    ASSERT_EQ(first.setInterval(60000), 0);
    ASSERT_EQ(second.setInterval(60000), 0);

    MTimer::TimerProc(second.TimerId());
    EXPECT_EQ(firstTicks.count(), 0);
    EXPECT_EQ(secondTicks.count(), 1);

    // The sum is larger than either id, so it can match neither timer.
    MTimer::TimerProc(first.TimerId() + second.TimerId() + 1000); // in no slot
    EXPECT_EQ(firstTicks.count() + secondTicks.count(), 1);

    // The id is what the table goes by: a timer given another id answers to it.
    const int old = first.TimerId();
    first.setTimerId(777777);
    MTimer::TimerProc(777777);
    EXPECT_EQ(firstTicks.count(), 1);
    MTimer::TimerProc(old);
    EXPECT_EQ(firstTicks.count(), 1);
    // Puts the real id back before first is destroyed, since its system timer was started under
    // that id.
    first.setTimerId(old);
}

TEST(Timer, TheHundredAndFirstIsRefusedAndNeverTicks)
{
    App();
    const int running = MTimer::RunningCount();
    std::vector<std::unique_ptr<CTimer>> timers;
    // Counts from running, so the table ends up exactly full even if some slots were already
    // taken.
    for (int i = running; i < kTimerSlots; ++i) {
        timers.push_back(std::make_unique<CTimer>());
        ASSERT_EQ(timers.back()->setInterval(60000), 0);
    }
    EXPECT_EQ(MTimer::RunningCount(), kTimerSlots);
    EXPECT_EQ(MTimer::HighestSlot(), kTimerSlots);

    CTimer refused;
    EXPECT_EQ(refused.setInterval(5), kTimerNoSlot);
    EXPECT_EQ(TimerErrorText(kTimerNoSlot), QStringLiteral("No more than 10 timers allowed per class"));
    EXPECT_EQ(TimerErrorText(kTimerCannotStart), QStringLiteral("Can't create system timer"));
    EXPECT_EQ(refused.Interval(), 0);
    EXPECT_EQ(refused.TimerId(), 0);
    EXPECT_EQ(SystemTimers(), kTimerSlots) << "the refused timer's system timer was killed";

    // Putting a timer straight into the table finds no room either, until
    // a slot comes free; the highest slot used stays where it was.
    {
        CTimer inserted;
        EXPECT_FALSE(MTimer::InsertTimer(&inserted));
        // Frees a slot that is not the last one filled. That is why the highest slot can stay at
        // kTimerSlots while the new timer moves into the gap.
        timers.erase(timers.begin() + 1);
        EXPECT_TRUE(MTimer::InsertTimer(&inserted));
        EXPECT_EQ(MTimer::RunningCount(), kTimerSlots);
        EXPECT_EQ(MTimer::HighestSlot(), kTimerSlots);
    } // gone, and out of its slot with it

    // The slot that inserted gave up on destruction is free now, so the timer refused earlier
    // starts and really ticks.
    EXPECT_EQ(refused.setInterval(5), 0);
    EXPECT_EQ(MTimer::RunningCount(), kTimerSlots);
    QSignalSpy ticks(&refused, &CTimer::ThatTime);
    EXPECT_TRUE(ticks.wait(5000));
}

} // namespace
} // namespace tamso
