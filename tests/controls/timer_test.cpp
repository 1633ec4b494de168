#include "controls/timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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

void RunFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(Timer, IntervalRules)
{
    App();
    CTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &CTimer::ThatTime, [&] { ++ticks; });
    EXPECT_EQ(timer.setInterval(0), 0) << "stopping a stopped timer does nothing";
    EXPECT_EQ(timer.setInterval(-5), 0);
    EXPECT_EQ(timer.TimerId(), 0);

    ASSERT_EQ(timer.setInterval(10), 0);
    const int id = timer.TimerId();
    EXPECT_NE(id, 0);
    EXPECT_EQ(timer.setInterval(10), 0);
    EXPECT_EQ(timer.TimerId(), id) << "the same interval again neither restarts nor stops it";
    RunFor(80);
    EXPECT_GT(ticks, 0);

    ASSERT_EQ(timer.setInterval(20), 0);
    EXPECT_EQ(timer.Interval(), 20);
    timer.setInterval(0);
    EXPECT_EQ(timer.TimerId(), 0);
    const int before = ticks;
    RunFor(50);
    EXPECT_EQ(ticks, before);
}

TEST(Timer, ARefusedTimerNeverTicksAndSaysHowManyFit)
{
    App();
    const int running = MTimer::RunningCount();
    std::vector<std::unique_ptr<CTimer>> timers;
    for (int i = running; i < kTimerSlots; ++i) {
        timers.push_back(std::make_unique<CTimer>());
        ASSERT_EQ(timers.back()->setInterval(1000), 0);
    }
    EXPECT_EQ(MTimer::RunningCount(), kTimerSlots);
    CTimer refused;
    int ticks = 0;
    QObject::connect(&refused, &CTimer::ThatTime, [&] { ++ticks; });
    EXPECT_EQ(refused.setInterval(5), kTimerNoSlot);
    EXPECT_EQ(TimerErrorText(kTimerNoSlot), QStringLiteral("No more than 100 timers allowed per class"));
    EXPECT_EQ(refused.Interval(), 0);
    EXPECT_EQ(refused.TimerId(), 0);
    RunFor(40);
    EXPECT_EQ(ticks, 0);

    timers.pop_back(); // a slot comes free
    EXPECT_EQ(refused.setInterval(5), 0);
    RunFor(40);
    EXPECT_GT(ticks, 0);
}

} // namespace
} // namespace tamso
