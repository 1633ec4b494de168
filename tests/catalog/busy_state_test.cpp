#include "catalog/busy_state.h"

#include "tests/catalog/catalog_fakes.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

namespace tamso {
namespace {

using testing::FakeMainWindow;
using testing::FakePrompts;

// Counts the input that reaches it.
class CountingWindow : public QWindow {
public:
    int inputEvents = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)
            ++inputEvents;
        return QWindow::event(e);
    }
};

class BusyStateTest : public ::testing::Test {
protected:
    FakeMainWindow main;
    FakePrompts prompts;
    CountingWindow window;
    BusyState busy;

    void SetUp() override
    {
        busy.Attach(&main, &prompts);
        busy.AddBusyWindow(&window);
        busy.SetSizeFormatter([](int64_t bytes) { return QStringLiteral("%1 bytes").arg(bytes); });
        window.show();
    }

    void PressEscape() { QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {})); }

    // A long operation: yields between items until asked to stop.
    int RunLoop(int limitMs = 5000)
    {
        int items = 0;
        QElapsedTimer clock;
        clock.start();
        while (!busy.IdleFlag() && clock.elapsed() < limitMs) {
            ++items;
            busy.PumpMessages();
        }
        return items;
    }
};

TEST_F(BusyStateTest, EscapeStopsARunningLoopOnYes)
{
    busy.SetBusy(true);
    ASSERT_FALSE(busy.IdleFlag());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_FALSE(main.discTimer);

    prompts.answers = {Answer::No, Answer::Yes};
    PressEscape(); // No: the operation goes on
    QCoreApplication::processEvents();
    EXPECT_FALSE(busy.IdleFlag());
    PressEscape(); // Yes: the loop sees the stop after its next yield
    RunLoop();
    EXPECT_TRUE(busy.IdleFlag());
    EXPECT_EQ(prompts.log, QStringList({"yesno question: Are you sure you want to stop the current process?",
                                        "yesno question: Are you sure you want to stop the current process?"}));
    EXPECT_EQ(window.inputEvents, 0); // the key itself was swallowed

    busy.SetBusy(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(main.discTimer);
}

TEST_F(BusyStateTest, InputAndCloseRefusedWhileBusyOnly)
{
    busy.SetBusy(true);
    busy.SetBusy(true); // does not nest: one cursor, one SetBusy(false) ends it
    QKeyEvent swallowed(QEvent::KeyPress, Qt::Key_A, {});
    QCoreApplication::sendEvent(&window, &swallowed);
    EXPECT_EQ(window.inputEvents, 0);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());

    busy.SetBusy(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, {});
    QCoreApplication::sendEvent(&window, &key);
    EXPECT_EQ(window.inputEvents, 1);
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(prompts.log.isEmpty());
}

TEST_F(BusyStateTest, IdleStatusText)
{
    struct Case {
        int treeNodes, listItems;
        int64_t total;
        const char *text;
    } cases[] = {
        {0, 0, 0, "Ready"},
        {3, 0, 0, "0 objects (Size: 0 bytes)"},
        {3, 12, 1536, "12 objects (Size: 1536 bytes)"},
    };
    for (const Case &c : cases) {
        main.treeNodes = c.treeNodes;
        main.listItems = c.listItems;
        busy.TotalSize = c.total;
        busy.SetBusy(true);
        busy.SetBusy(false);
        EXPECT_EQ(main.status[1], c.text);
    }
    // Without a formatter of its own the size reads as the rest of the
    // program writes sizes.
    BusyState plain;
    plain.Attach(&main, &prompts);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    main.treeNodes = 1;
    main.listItems = 12;
    plain.TotalSize = 1536;
    plain.SetBusy(true);
    plain.SetBusy(false);
    EXPECT_EQ(main.status[1], "12 objects (Size: 1.50 KB)");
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
