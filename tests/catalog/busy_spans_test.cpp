// Busy spans nest: an inner span (a list refresh inside a scan) never ends
// the outer operation, and the stop request stays one flag, asked once.
#include "catalog/busy_state.h"

#include "tests/catalog/catalog_fakes.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace tamso {
namespace {

using testing::FakeMainWindow;
using testing::FakePrompts;

class BusySpans : public ::testing::Test {
protected:
    FakeMainWindow main;
    FakePrompts prompts;
    QWindow window;
    BusyState busy;

    void SetUp() override
    {
        busy.Attach(&main, &prompts);
        busy.AddBusyWindow(&window);
        window.show();
    }

    void PressEscape()
    {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, {});
        QCoreApplication::sendEvent(&window, &key);
    }

    bool Locked()
    {
        return busy.IsBusy() && QGuiApplication::overrideCursor()
            && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor && !main.discTimer;
    }
};

TEST_F(BusySpans, InnerEndLeavesTheOuterBusy)
{
    // An operation's own state around a span, and spans inside spans.
    busy.SetBusy(true);
    {
        BusySpan refresh(&busy);
        BusySpan inner(&busy);
    }
    EXPECT_TRUE(Locked());
    EXPECT_FALSE(busy.IdleFlag());
    busy.SetBusy(false);
    EXPECT_FALSE(busy.IsBusy());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(main.discTimer);
    EXPECT_EQ(main.status[1], "Ready");

    {
        BusySpan outer(&busy);
        {
            BusySpan inner(&busy);
        }
        EXPECT_TRUE(Locked());
        busy.SetBusy(true); // an operation inside the span
        busy.SetBusy(false);
        EXPECT_TRUE(Locked());
    }
    EXPECT_FALSE(busy.IsBusy());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    BusySpan none(nullptr); // no busy state: nothing happens
    EXPECT_FALSE(busy.IsBusy());
}

TEST_F(BusySpans, EscapeDuringEitherAsksOnceAndTheStopReachesTheOuterLoop)
{
    struct Case {
        bool duringInner;
        Answer answer;
    } cases[] = {{true, Answer::Yes}, {true, Answer::No}, {false, Answer::Yes}, {false, Answer::No}};
    for (const Case &c : cases) {
        prompts.log.clear();
        prompts.answers = {c.answer};
        busy.SetBusy(true);
        {
            BusySpan inner(&busy);
            if (c.duringInner)
                PressEscape();
        }
        if (!c.duringInner)
            PressEscape();
        // The outer operation goes on to another phase: a stop asked for
        // is kept.
        busy.SetBusy(true);
        EXPECT_EQ(prompts.log, QStringList{"yesno question: Are you sure you want to stop the current process?"});
        EXPECT_EQ(busy.IdleFlag(), c.answer == Answer::Yes) << c.duringInner;
        EXPECT_TRUE(busy.IsBusy());
        busy.SetBusy(false);
        EXPECT_TRUE(busy.IdleFlag());
    }
    // A new operation starts without the old stop.
    busy.SetBusy(true);
    EXPECT_FALSE(busy.IdleFlag());
    busy.SetBusy(false);
}

} // namespace
} // namespace tamso

// The application must outlive every window and be gone before exit.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
