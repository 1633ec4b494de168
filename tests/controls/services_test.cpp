/*
 * Exercises four services through their public calls: the registry that lets handlers in on a
 * widget's events, a host that lays out tool bars and controls, a popup window, and the image
 * lists. The subclassing tests share one log string that handlers and widget append to, so the
 * order of its words is the order of the calls. The popup tests put their user actions on timers
 * before calling Show, because Show returns only when the popup has closed. The image tests draw
 * small pictures in memory and then compare single pixels. Widgets need an application object, so
 * App() has to run before the first of them is made.
 */
#include "controls/chevron.h"
#include "controls/image_list.h"
#include "controls/subclass.h"
#include "controls/toolbar.h"
#include "controls/toolbar_host.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace tamso {
namespace {

// Builds the application on the first call and hands the same one back afterwards, so a test can
// call it whatever ran before.
QApplication &App()
{
    // QApplication keeps referring to argc and argv for as long as it lives, so these are static
    // and not locals of the first call.
    static int argc = 1;
    static char name[] = "services_test";
    static char *argv[] = {name, nullptr};
    // Never destroyed: the test pointer devices outlive a static one.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// --- Subclassing service ------------------------------------------------------

const int kEvent = QEvent::User + 7;

// A widget whose own handling of kEvent writes "original" and answers "no".
class Window : public QWidget {
public:
    // Has to be set before kEvent arrives, as event() writes through it without a test. Dispatch
    // does this in its constructor.
    std::string *log = nullptr;
    bool event(QEvent *e) override
    {
        if (e->type() == kEvent) {
            *log += "original ";
            // Returning true reports the event as handled, while ignore() clears the accepted
            // flag. Send() reads that flag, which makes the widget's answer visible apart from the
            // log.
            e->ignore();
            return true;
        }
        return QWidget::event(e);
    }
};

// A handler that leaves traces: it notes the message being dispatched, logs its name with a
// trailing space, and then runs an optional action.
struct Handler : ISubclass {
    std::string name;
    EMsgResponse mode;
    std::string *log;
    // Runs inside the dispatch, after the name is logged. This lets a test change the registry
    // while it is still working through its handlers.
    std::function<void()> also;
    int seenMessage = 0;
    Handler(std::string n, EMsgResponse m, std::string *l) : name(std::move(n)), mode(m), log(l) {}
    EMsgResponse MsgResponse() override { return mode; }
    void WindowProc(QObject *, QEvent *) override
    {
        // Asked here because the current message belongs to the running dispatch. The field stays
        // 0 if the handler is never reached.
        seenMessage = MSubclass::CurrentMessage();
        *log += name + " ";
        if (also)
            also();
    }
};

// One window with its log, ready to receive kEvent. Members are built in the order of declaration,
// so app must stay ahead of window: the widget can't be constructed before the application exists.
struct Dispatch {
    QApplication &app = App();
    std::string log;
    Window window;
    Dispatch() { window.log = &log; }
    // Sends one fresh kEvent and returns what was logged. The log is cleared first, so each result
    // covers a single dispatch, and sendEvent is synchronous, so it is complete on return. The
    // flag starts as accepted, so a false can come only from somebody who ignored the event.
    std::string Send(bool *accepted = nullptr)
    {
        log.clear();
        QEvent e{QEvent::Type(kEvent)};
        e.accept();
        QCoreApplication::sendEvent(&window, &e);
        if (accepted)
            *accepted = e.isAccepted();
        return log;
    }
};

TEST(Subclass, HandlersRunLastFirstAndTheFirstOnesModePlacesTheOriginal)
{
    using R = ISubclass;
    // A is attached first and B second, so B runs first and A last, and A's mode places the
    // original. With CallOriginalBefore the dispatch logs B, then the widget, then A, which reads
    // "B original A ".
    struct Case {
        const char *what;
        R::EMsgResponse first;
        const char *log;
    } cases[] = {
        {"original before the first-attached", R::CallOriginalBefore, "B original A "},
        {"consumed", R::Consume, "B A "},
        {"original after all of them", R::CallOriginalAfter, "B A original "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Dispatch d;
        Handler a("A", c.first, &d.log), b("B", R::Consume, &d.log); // B's own mode is never asked
        ASSERT_EQ(MSubclass::Instance().AttachMessage(&a, &d.window, kEvent), 0);
        ASSERT_EQ(MSubclass::Instance().AttachMessage(&b, &d.window, kEvent), 0);
        EXPECT_EQ(d.Send(), c.log);
        EXPECT_EQ(a.seenMessage, kEvent);
        // Once the last handler is gone the window itself must leave the registry, and the same
        // event then reaches the widget's own handling alone.
        MSubclass::Instance().DetachMessage(&a, &d.window, kEvent);
        MSubclass::Instance().DetachMessage(&b, &d.window, kEvent);
        EXPECT_FALSE(MSubclass::Instance().IsSubclassed(&d.window));
        EXPECT_EQ(d.Send(), "original ");
    }
}

TEST(Subclass, TheOriginalsAnswerIsKept)
{
    Dispatch d;
    Handler a("A", ISubclass::CallOriginalBefore, &d.log);
    MSubclass::Instance().AttachMessage(&a, &d.window, kEvent);
    // Starts as true, so the check fails unless Send() really brings back the widget's refusal.
    // The widget answers before A runs, and A leaves the flag alone.
    bool accepted = true;
    d.Send(&accepted);
    EXPECT_FALSE(accepted) << "the widget's own \"no\" is not lost to the handler";
    MSubclass::Instance().DetachMessage(&a, &d.window, kEvent);
}

TEST(Subclass, AttachErrorsAndDetachingInTheMiddle)
{
    Dispatch d;
    Handler a("A", ISubclass::CallOriginalBefore, &d.log), b("B", ISubclass::Consume, &d.log),
        c("C", ISubclass::Consume, &d.log);
    MSubclass &s = MSubclass::Instance();
    // A null window is refused with an error code of its own; 0 means that the handler was
    // attached.
    EXPECT_EQ(s.AttachMessage(&a, nullptr, kEvent), kSubclassInvalidWindow);
    for (Handler *h : {&a, &b, &c})
        ASSERT_EQ(s.AttachMessage(h, &d.window, kEvent), 0);
    // The same handler can't be attached twice for one window and message. The refusal leaves the
    // list as it was, hence the count of 3 below.
    EXPECT_EQ(s.AttachMessage(&b, &d.window, kEvent), kSubclassAlreadyHandled);
    EXPECT_EQ(SubclassErrorText(kSubclassAlreadyHandled), QStringLiteral("Message already handled by another class"));
    EXPECT_EQ(s.HandlerCount(&d.window, kEvent), 3);

    s.DetachMessage(&b, &d.window, kEvent);
    // Taking B out of the middle keeps the others in order of attachment. They still run from the
    // end: C first, then the original in front of A, as A's mode asks.
    EXPECT_EQ(s.Handlers(&d.window, kEvent), (QList<ISubclass *>{&a, &c}));
    EXPECT_EQ(d.Send(), "C original A ");
    s.DetachMessage(&b, &d.window, kEvent); // not attached: nothing
    s.DetachMessage(&b, nullptr, kEvent);

    // A handler detached by another during the dispatch is not called.
    s.AttachMessage(&b, &d.window, kEvent); // now A, C, B: B runs first
    // The list is A, C, B when the dispatch starts. B logs itself and detaches C, so C is passed
    // over and the original and A follow. On the second send B detaches C again, which changes
    // nothing.
    b.also = [&] { s.DetachMessage(&c, &d.window, kEvent); };
    EXPECT_EQ(d.Send(), "B original A ");
    EXPECT_EQ(d.Send(), "B original A ") << "A and B once each";

    for (Handler *h : {&a, &b})
        s.DetachMessage(h, &d.window, kEvent);
    EXPECT_FALSE(s.IsSubclassed(&d.window));
    // With the last handler gone there is no original procedure to pass the event on to, and the
    // call says so by returning false.
    QEvent e{QEvent::Type(kEvent)};
    EXPECT_FALSE(s.CallOldWindowProc(&d.window, &e)) << "not subclassed";
}

TEST(Subclass, AWidgetThatGoesAwayLeavesTheRegistry)
{
    App();
    std::string log;
    Handler a("A", ISubclass::Consume, &log);
    auto *w = new QWidget;
    MSubclass::Instance().AttachMessage(&a, w, kEvent);
    EXPECT_TRUE(MSubclass::Instance().IsSubclassed(w));
    // Keeps the address only as a key to look up. The object is deleted by the time it is used, so
    // it must not be dereferenced here.
    const QObject *gone = w;
    delete w;
    EXPECT_FALSE(MSubclass::Instance().IsSubclassed(const_cast<QObject *>(gone)));
}

// --- Tool bar host ------------------------------------------------------------

TEST(ToolbarHost, RowsFromTheLeftCentredOnTheirTallestItem)
{
    // Items start 2 from the left with 2 between them: after a control 50 wide the next begins at
    // 2 + 50 + 2 = 54. In a row 30 high a control of 20 is lowered by (30 - 20) / 2 = 5. Two of
    // 150 would end at 304, beyond 300, so the second wraps to 1 + 20 + 3 = 24. Tool bars start at
    // 0 instead of 1 and wrap without the gap of 3, which puts the second at 22.
    struct Case {
        const char *what;
        std::vector<HostItem> items;
        int width;
        std::vector<QRect> places;
        int required;
    } cases[] = {
        {"nothing", {}, 300, {}, 0},
        {"one tool bar at (2, top)", {{true, false, QSize(120, 22)}}, 300, {QRect(2, 0, 120, 22)}, 22 + 2},
        {"controls of 20 and 30 on one row: the short one 5 down",
         {{false, false, QSize(50, 20)}, {false, false, QSize(60, 30)}},
         300,
         {QRect(2, 1 + 5, 50, 20), QRect(54, 1, 60, 30)},
         31 + 2},
        {"a control that does not fit: next row 3 further down",
         {{false, false, QSize(150, 20)}, {false, false, QSize(150, 30)}},
         300,
         {QRect(2, 1, 150, 20), QRect(2, 1 + 20 + 3, 150, 30)},
         54 + 2},
        {"two tool bars that do not fit side by side",
         {{true, false, QSize(200, 22)}, {true, false, QSize(200, 26)}},
         300,
         {QRect(2, 0, 200, 22), QRect(2, 22, 200, 26)},
         48 + 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const HostLayout layout = LayoutHostItems(c.items, c.width, 0, 1);
        EXPECT_EQ(layout.places, c.places);
        EXPECT_EQ(layout.requiredHeight, c.required);
    }
}

TEST(ToolbarHost, HoldsAToolBarAndGivesItBack)
{
    App();
    QWidget form;
    form.resize(500, 200);
    cToolbarHost host(&form);
    // An empty host asks for no height at all, not even for its border.
    EXPECT_EQ(host.RequiredHeight(), 0);
    host.resize(400, 60);
    cToolbar bar(&form, QStringLiteral("tbrFind"));
    bar.CreateToolbar(16, true, true);
    bar.AddButton(QStringLiteral("Find"), -1, {}, 0, QStringLiteral("Find"), 0, QStringLiteral("find"));
    bar.AddButton(QStringLiteral("Next"), -1, {}, 0, QStringLiteral("Next"), 0, QStringLiteral("next"));
    QWidget *window = bar.hWnd();
    // Remembered before the capture, because Capture makes the host the parent and ReleaseCaptures
    // has to restore this one.
    QWidget *before = window->parentWidget();
    host.Capture(&bar);
    host.Capture(&bar); // once only
    EXPECT_EQ(host.CapturedCount(), 1);
    EXPECT_EQ(window->parentWidget(), &host);
    EXPECT_EQ(window->pos(), QPoint(2 + 1, 1)) << "(2, top) inside the border";
    EXPECT_EQ(window->size(), QSize(bar.ToolbarWidth(), bar.ToolbarHeight()));
    // The extra 2 is the border, one pixel above and one below.
    EXPECT_EQ(host.RequiredHeight(), bar.ToolbarHeight() + 2);

    // Dropping the border lays the contents out again at once: the bar moves from (3, 1) to (2, 0)
    // and the height asked for shrinks by 2.
    host.setBorderStyle(0);
    EXPECT_EQ(window->pos(), QPoint(2, 0));
    EXPECT_EQ(host.RequiredHeight(), bar.ToolbarHeight());

    host.ReleaseCaptures();
    EXPECT_EQ(window->parentWidget(), before);
}

TEST(ToolbarHost, ControlsKeepTheirSizeAndFollowItsChanges)
{
    App();
    QWidget form;
    cToolbarHost host(&form);
    host.setBorderStyle(0);
    host.resize(400, 60);
    QWidget first(&form), second(&form);
    first.resize(100, 20);
    second.resize(80, 30);
    host.Capture(&first);
    host.Capture(&second);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The row is as high as its tallest item, 30, so the control of 20 sits (30 - 20) / 2 = 5
    // below the row's top at 1. The second starts at 2 + 100 + 2 = 104.
    EXPECT_EQ(first.geometry(), QRect(2, 1 + 5, 100, 20));
    EXPECT_EQ(second.geometry(), QRect(104, 1, 80, 30));
    // Its owner makes the first one wider and taller: the host moves the
    // rest along and centres the row again, sizes untouched.
    first.resize(150, 40);
    // Lets pending events through before the places are read, so the check holds even if the host
    // puts off its new layout.
    QApplication::processEvents();
    EXPECT_EQ(first.geometry(), QRect(2, 1, 150, 40));
    // The roles have changed: the row is now 40 high, so the control of 30 moves down by 5, and
    // its left edge goes to 2 + 150 + 2 = 154.
    EXPECT_EQ(second.geometry(), QRect(154, 1 + 5, 80, 30));
    EXPECT_EQ(host.RequiredHeight(), 1 + 5 + 30);
}

// --- Chevron popup --------------------------------------------------------------

TEST(ChevronPopup, ClosesOnAClickOutsideAndTakesItsWindowAlong)
{
    App();
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    cChevronWindow chevron;
    // Without a window to show there is no waiting, so this call needs no timer to end it.
    EXPECT_FALSE(chevron.Show(&owner, nullptr, 10, 10, 50, 50)) << "nothing to show: back at once";
    EXPECT_FALSE(chevron.IsShown());

    auto *copy = new QToolBar;
    copy->addAction(QStringLiteral("Password"));
    // A QPointer turns null when its object is deleted, which tells whether the popup destroyed
    // the tool bar without touching freed memory.
    QPointer<QToolBar> watch = copy;
    bool wasShown = false;
    // Queued before Show and run by the event loop inside it, the only moment at which the popup
    // can be seen open. The state is saved in wasShown before the click, since the click closes
    // the popup.
    QTimer::singleShot(0, [&] {
        wasShown = chevron.IsShown() && chevron.hWnd()->isVisible() && copy->parentWidget() == chevron.hWnd();
        // Through the window system, as a real click comes (a click sent
        // straight to the widget passes the popup by).
        QTest::mouseClick(owner.windowHandle(), Qt::LeftButton, {}, QPoint(250, 180)); // outside the popup
    });
    bool timedOut = false;
    // The chevron is the timer's context, so the timer dies with it. That matters because the
    // lambda refers to locals of this test, which are gone by the time three seconds have passed
    // in the normal case.
    QTimer::singleShot(3000, &chevron, [&] {
        timedOut = true;
        chevron.Destroy(); // never hang the test
    });
    // The position is in screen coordinates, hence mapToGlobal. Placed at the owner's top-left
    // corner with 80 by 30, the popup stays clear of the click at (250, 180).
    EXPECT_TRUE(chevron.Show(&owner, copy, owner.mapToGlobal(QPoint(0, 0)).x(), owner.mapToGlobal(QPoint(0, 0)).y(),
                             80, 30));
    EXPECT_TRUE(wasShown);
    EXPECT_FALSE(timedOut) << "the click closed it";
    EXPECT_FALSE(chevron.IsShown());
    // Objects given to deleteLater are deleted when their event is delivered. No event loop is
    // running here any more, so the delivery is forced before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()) << "the popup consumes the window it took in";
}

TEST(ChevronPopup, EscClosesIt)
{
    App();
    QWidget owner;
    owner.show();
    cChevronWindow chevron;
    // The popup's window is looked up only when the timer fires, as the chevron has nothing on
    // show before Show is entered.
    QTimer::singleShot(0, [&] { QTest::keyClick(chevron.hWnd(), Qt::Key_Escape); });
    QTimer::singleShot(3000, &chevron, &cChevronWindow::Destroy);
    EXPECT_TRUE(chevron.Show(&owner, new QWidget, 0, 0, 40, 40));
    EXPECT_FALSE(chevron.IsShown());
}

TEST(ChevronPopup, ASecondShowClosesTheFirst)
{
    App();
    QWidget owner;
    owner.show();
    cChevronWindow chevron;
    QPointer<QWidget> first = new QWidget;
    QPointer<QWidget> firstPopup;
    bool secondOnly = false;
    // Two waits are nested here. The first Show runs this lambda, which notes the first popup,
    // queues the inner one and calls Show again. The second Show's loop runs the inner lambda,
    // which compares the popups and presses Esc. The second Show then returns, and after it the
    // first.
    QTimer::singleShot(0, &owner, [&] {
        firstPopup = chevron.hWnd();
        QTimer::singleShot(0, &owner, [&] {
            // Holds only if a different popup is up and the first is either deleted already or
            // hidden. firstPopup is a QPointer, so the deleted case can be tested as well.
            secondOnly = chevron.IsShown() && chevron.hWnd() != firstPopup
                         && (firstPopup.isNull() || !firstPopup->isVisible());
            QTest::keyClick(chevron.hWnd(), Qt::Key_Escape);
        });
        // This call sits on top of the first Show on the stack, so the first can't return before
        // it does.
        EXPECT_TRUE(chevron.Show(&owner, new QWidget, 10, 10, 40, 40));
    });
    QTimer::singleShot(3000, &chevron, &cChevronWindow::Destroy);
    EXPECT_TRUE(chevron.Show(&owner, first, 0, 0, 40, 40)) << "back once the second has closed";
    EXPECT_TRUE(secondOnly);
    EXPECT_FALSE(chevron.IsShown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the first popup went with its window";
}

TEST(ChevronPopup, ClosesWhenAnotherApplicationTakesOver)
{
    App();
    QWidget owner;
    owner.show();
    cChevronWindow chevron;
    // The offscreen platform never changes the application's state: the
    // change is announced as the platform would.
    QTimer::singleShot(0, [] { emit qApp->applicationStateChanged(Qt::ApplicationInactive); });
    // Tells the two ways of closing apart: it becomes true only if the three-second timer had to
    // end the wait, not the change of state.
    bool timedOut = false;
    QTimer::singleShot(3000, &chevron, [&] {
        timedOut = true;
        chevron.Destroy(); // never hang the test
    });
    EXPECT_TRUE(chevron.Show(&owner, new QWidget, 0, 0, 40, 40));
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(chevron.IsShown());
}

TEST(ChevronPopup, ClosesWhenItsOwnerIsHidden)
{
    App();
    QWidget owner;
    owner.show();
    cChevronWindow chevron;
    // The owner is hidden from within Show's loop, while the popup is open over it.
    QTimer::singleShot(0, [&] { owner.hide(); });
    QTimer::singleShot(3000, &chevron, &cChevronWindow::Destroy);
    EXPECT_TRUE(chevron.Show(&owner, new QWidget, 0, 0, 40, 40));
    EXPECT_FALSE(chevron.IsShown());
    // No handler may be left on the owner once the popup is gone, or the owner would stay in the
    // registry.
    EXPECT_FALSE(MSubclass::Instance().IsSubclassed(&owner));
}

// --- Image lists ------------------------------------------------------------------

QImage Strip(int images, QRgb back = qRgb(255, 0, 255))
{
    // Cells of 16 by 16 on the back colour, each with an 8 by 8 square starting at (4, 4). A
    // cell's corner therefore shows the back colour and its pixel (8, 8) the square.
    QImage strip(16 * images, 16, QImage::Format_RGB32);
    strip.fill(back);
    QPainter painter(&strip);
    // The hue goes up by 60 degrees per cell, giving red, yellow and green for the first three, so
    // neighbouring images can be told apart.
    for (int i = 0; i < images; ++i)
        painter.fillRect(i * 16 + 4, 4, 8, 8, QColor::fromHsv(i * 60, 255, 255));
    return strip;
}

TEST(ImageLists, KeysPositionsAndTheirErrors)
{
    App();
    cImageList list;
    EXPECT_FALSE(list.AddFromHandle(Strip(1), cImageList::Bitmap, QStringLiteral("x"))) << "no list yet";
    // An image can be added only after Create; the call above fails for want of a list.
    ASSERT_TRUE(list.Create());
    ASSERT_TRUE(list.AddFromHandle(Strip(1), cImageList::Bitmap, QStringLiteral("open")));
    EXPECT_EQ(list.ImageCount(), 1) << "a one-image strip is one image";
    // 48 pixels cut at 16 give three images, so the count goes from 1 to 4. The key belongs to the
    // first of the three, at index 1, and the other two have none.
    ASSERT_TRUE(list.AddFromHandle(Strip(3), cImageList::Bitmap, QStringLiteral("first of three")));
    EXPECT_EQ(list.ImageCount(), 4) << "a strip is cut at the icon width";
    EXPECT_EQ(list.Image(0).pixel(0, 0), 0u) << "the top-left colour is transparent";
    EXPECT_EQ(qAlpha(list.Image(0).pixel(8, 8)), 255);

    // Numeric keys count from 1 while the index returned counts from 0, so with four images 1
    // gives 0 and 4 gives 3. Numbers outside 1 to 4 and unknown names give -1 and set the error.
    struct Case {
        QVariant key;
        int index;
        int error;
    } cases[] = {
        {1, 0, 0}, {4, 3, 0}, {QStringLiteral("open"), 0, 0}, {QStringLiteral("first of three"), 1, 0},
        {0, -1, kImageListBadKey}, {5, -1, kImageListBadKey}, {QStringLiteral("closed"), -1, kImageListBadKey},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(list.ItemIndex(c.key), c.index) << c.key.toString().toStdString();
        EXPECT_EQ(list.LastError(), c.error);
    }
    // A key already in use rejects the whole addition, so the count stays at 4.
    EXPECT_FALSE(list.AddFromHandle(Strip(1), cImageList::Bitmap, QStringLiteral("open")));
    EXPECT_EQ(list.LastError(), kImageListKeyInUse);
    EXPECT_EQ(list.ImageCount(), 4);
    // Blanks around a key don't count, so " open " collides with "open". The position is counted
    // from 1, and the refused image remains without a key.
    EXPECT_FALSE(list.SetItemKey(3, QStringLiteral(" open ")));
    EXPECT_EQ(list.LastError(), kImageListKeyInUse);
    EXPECT_EQ(list.ItemKey(3), QString());
    EXPECT_TRUE(list.SetItemKey(3, QStringLiteral("third")));
    EXPECT_EQ(list.ItemKey(5), QString());
    EXPECT_EQ(list.LastError(), kImageListBadKey);

    // Added after a key: the new image takes that image's place.
    ASSERT_TRUE(list.AddFromHandle(Strip(1, qRgb(0, 0, 0)), cImageList::Bitmap, QStringLiteral("new"), std::nullopt,
                                   QStringLiteral("first of three")));
    // The order is now open, new, first of three, third, and one image without a key. The images
    // from the insertion place on have moved up by one, so "third" went from 2 to 3.
    EXPECT_EQ(list.ItemIndex(QStringLiteral("new")), 1);
    EXPECT_EQ(list.ItemIndex(QStringLiteral("first of three")), 2);
    EXPECT_EQ(list.ItemIndex(QStringLiteral("third")), 3);

    // Removal closes the gap again, and keys travel with their images: "third" is back at index 2.
    // The exchange that follows puts "open" there.
    ASSERT_TRUE(list.RemoveImage(QStringLiteral("new")));
    EXPECT_EQ(list.ItemIndex(QStringLiteral("third")), 2);
    EXPECT_TRUE(list.SwapOrCopyImage(QStringLiteral("open"), QStringLiteral("third"), 1));
    EXPECT_EQ(list.ItemIndex(QStringLiteral("open")), 2);

    // The range counts from 1 and includes both ends, so 2 to 2 is a single image. The strip is
    // still as wide as all four images, and a start beyond the end gives a null image.
    const QImage one = list.ImagePictureStrip(2, 2);
    EXPECT_EQ(one.size(), QSize(4 * 16, 16)) << "a strip of one image";
    EXPECT_TRUE(list.ImagePictureStrip(3, 2).isNull());
    EXPECT_FALSE(list.ItemPicture(QStringLiteral("open")).isNull());
    list.Destroy();
    EXPECT_EQ(list.ImageCount(), 0);
}

TEST(ImageLists, APictureBoxGivesTheIconSizeCutAtAPlaceOnItsBackColour)
{
    App();
    // White with a blue square in its bottom-right quarter.
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The block ends the painter before setPixel changes the picture directly.
        QPainter painter(&picture);
        painter.fillRect(10, 10, 10, 10, Qt::blue);
    }
    // With the cut starting at (8, 8), this pixel arrives at (1, 0) of the image, which pins down
    // the exact offset.
    picture.setPixel(9, 8, qRgb(0, 0, 0)); // black is never the back colour here
    cImageList list;
    EXPECT_FALSE(list.AddFromPictureBox(picture, QStringLiteral("x"), 0, 0)) << "no list yet";
    ASSERT_TRUE(list.Create());
    struct Case {
        const char *what;
        // No value and an invalid colour are two different requests: the first takes the picture's
        // corner colour as transparent, the second falls back to a fixed colour.
        std::optional<QColor> back;
        bool whiteShows; // the two white columns left of the square
    } cases[] = {
        {"the top-left pixel's colour is transparent", std::nullopt, false},
        {"a back colour of its own", QColor(Qt::red), true},
        {"a colour that is none: light grey", QColor(), true},
    };
    // The cases add to the same list, so each uses its own text as the key to find its image
    // again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString key = QString::fromLatin1(c.what);
        // From (8, 8): 12 x 12 of the picture, the rest on the back colour.
        ASSERT_TRUE(list.AddFromPictureBox(picture, key, 8, 8, c.back));
        const QImage image = list.Image(list.ItemIndex(key));
        EXPECT_EQ(image.size(), QSize(16, 16));
        // The blue square starts at 10 in the picture and so at 2 in the image, and the picture
        // ends at 20, which is 12. Hence (5, 5) and (11, 11) are blue, (0, 5) is white from the
        // picture, and 13 lies beyond it on the transparent fill.
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::blue));
        EXPECT_EQ(image.pixelColor(11, 11), QColor(Qt::blue));
        EXPECT_EQ(qAlpha(image.pixel(0, 5)), c.whiteShows ? 255 : 0);
        EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::black));
        EXPECT_EQ(qAlpha(image.pixel(13, 13)), 0) << "past the picture's edge";
    }
}

TEST(ImageLists, AOneImageStripHasThatImageInItsPlace)
{
    App();
    cImageList list;
    ASSERT_TRUE(list.Create());
    ASSERT_TRUE(list.AddFromHandle(Strip(3), cImageList::Bitmap));
    // The ends count from 1 while drawn is indexed from 0, so 2 to 2 fills only the middle cell.
    const struct {
        int start, end;
        bool drawn[3];
    } cases[] = {{2, 2, {false, true, false}}, {1, 3, {true, true, true}}, {3, 3, {false, false, true}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        const QImage strip = list.ImagePictureStrip(c.start, c.end, Qt::white);
        ASSERT_EQ(strip.size(), QSize(48, 16)) << "as wide as the whole list";
        for (int i = 0; i < 3; ++i) {
            // The point (8, 8) of a cell lies in its coloured square, so any colour but white
            // means the image was drawn. The point (1, 1) lies on the key colour and must be white
            // either way.
            EXPECT_EQ(strip.pixel(i * 16 + 8, 8) != qRgb(255, 255, 255), c.drawn[i]) << i;
            EXPECT_EQ(strip.pixel(i * 16 + 1, 1), qRgb(255, 255, 255)) << "the key colour shows the back colour";
        }
    }
    EXPECT_TRUE(list.ImagePictureStrip(3, 1).isNull());
}

TEST(ImageLists, ColourDepthDecidesWhatAnImageKeeps)
{
    App();
    // A ramp of 256 reds, and a half-transparent icon.
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x)
        ramp.setPixel(x, 0, qRgb(x, 0, 0));
    QImage half(1, 1, QImage::Format_ARGB32);
    half.setPixel(0, 0, qRgba(200, 100, 50, 128));
    // 16 bits leave five for red, which makes 32 levels. Partial transparency survives at 32 bits
    // alone; at the lower depths the half-transparent pixel comes out opaque, 128 becoming 255.
    const struct {
        int depth;
        int reds;      // levels of red the ramp keeps
        int halfAlpha; // the half-transparent pixel's alpha
    } cases[] = {{32, 256, 128}, {24, 256, 255}, {16, 32, 255}, {8, 256, 255}, {4, 3, 255}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.depth);
        cImageList list;
        list.setColourDepth(c.depth);
        // One image of 256 by 1 keeps the ramp whole; at the usual icon width it would be cut into
        // pieces.
        list.setIconSizeX(256);
        list.setIconSizeY(1);
        EXPECT_EQ(list.ImageCount(), 0);
        ASSERT_TRUE(list.Create());
        // Green doesn't occur in the ramp. Without a colour given, the corner's black would turn
        // transparent.
        ASSERT_TRUE(list.AddFromHandle(ramp, cImageList::Bitmap, {}, QColor(Qt::green)));
        QSet<int> reds;
        for (int x = 0; x < 256; ++x)
            reds.insert(qRed(list.Image(0).pixel(x, 0)));
        EXPECT_EQ(reds.size(), c.reds);
        // A new size needs a new Create. That also empties the list, so the icon added next is
        // image 0.
        list.setIconSizeX(1);
        ASSERT_TRUE(list.Create());
        ASSERT_TRUE(list.AddFromHandle(half, cImageList::Icon));
        EXPECT_EQ(qAlpha(list.Image(0).pixel(0, 0)), c.halfAlpha);
    }
    cImageList list;
    EXPECT_EQ(list.ColourDepth(), 0) << "the desktop's depth until set";
    EXPECT_GE(cImageList::SystemColourDepth(), 24);
}

TEST(ImageLists, PicturesFromResourcesAndFiles)
{
    App();
    cImageList list;
    ASSERT_TRUE(list.Create());
    EXPECT_TRUE(list.AddFromResourceID(QStringLiteral(":/toolbar/standard/00_new.png"), cImageList::Bitmap,
                                       QStringLiteral("new")));
    EXPECT_EQ(list.ItemIndex(QStringLiteral("new")), 0);
    EXPECT_FALSE(list.AddFromResourceID(QStringLiteral(":/toolbar/standard/none.png"), cImageList::Bitmap));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("greys.bmp"));
    EXPECT_FALSE(list.AddFromResourceID(file, cImageList::Bitmap)) << "only pictures built into the program";

    // Icons are read at the list's size.
    cImageList large;
    // The size is set ahead of Create, because the list is made with the size it has at that
    // moment.
    large.setIconSizeX(32);
    large.setIconSizeY(32);
    ASSERT_TRUE(large.Create());
    ASSERT_TRUE(large.AddFromResourceID(QStringLiteral(":/toolbar/standard/01_open.png"), cImageList::Icon));
    EXPECT_EQ(large.Image(0).size(), QSize(32, 32));

    // The greys of a classic bitmap take the desktop's colours on request.
    QImage greys(16, 16, QImage::Format_RGB32);
    greys.fill(Qt::magenta); // the key colour
    // Three greys that are mapped, to the palette's Dark, Button and Midlight in this order, and a
    // fourth of 100 that must come through unchanged.
    greys.setPixel(1, 0, qRgb(128, 128, 128));
    greys.setPixel(2, 0, qRgb(192, 192, 192));
    greys.setPixel(3, 0, qRgb(223, 223, 223));
    greys.setPixel(4, 0, qRgb(100, 100, 100));
    ASSERT_TRUE(greys.save(file, "BMP"));
    QPalette palette = QGuiApplication::palette();
    // The palette belongs to the whole application, so it is kept here and put back right after
    // loading, before other tests read colours from it.
    const QPalette saved = palette;
    palette.setColor(QPalette::Dark, QColor(10, 20, 30));
    palette.setColor(QPalette::Button, QColor(40, 50, 60));
    palette.setColor(QPalette::Midlight, QColor(70, 80, 90));
    QGuiApplication::setPalette(palette);
    // The last argument asks for the mapping. It happens while loading: the palette is restored
    // before the pixels are read, yet they show the colours set above.
    ASSERT_TRUE(list.AddFromFile(file, cImageList::Bitmap, QStringLiteral("mapped"), true));
    ASSERT_TRUE(list.AddFromFile(file, cImageList::Bitmap, QStringLiteral("plain"), false));
    QGuiApplication::setPalette(saved);
    const QImage mapped = list.ItemCopyOfIcon(QStringLiteral("mapped"));
    const QImage plain = list.ItemCopyOfIcon(QStringLiteral("plain"));
    EXPECT_EQ(mapped.pixel(1, 0), qRgb(10, 20, 30));
    EXPECT_EQ(mapped.pixel(2, 0), qRgb(40, 50, 60));
    EXPECT_EQ(mapped.pixel(3, 0), qRgb(70, 80, 90));
    EXPECT_EQ(mapped.pixel(4, 0), qRgb(100, 100, 100));
    EXPECT_EQ(mapped.pixel(0, 0), 0u) << "the key colour stays transparent";
    EXPECT_EQ(plain.pixel(2, 0), qRgb(192, 192, 192));
    EXPECT_FALSE(list.AddFromFile(dir.filePath(QStringLiteral("missing.bmp")), cImageList::Bitmap));
}

TEST(ImageLists, PictureObjectsAndColours)
{
    App();
    EXPECT_TRUE(cImageList::IconToPicture(QImage()).isNull());
    EXPECT_TRUE(cSysImageList::BitmapToPicture(QImage()).isNull());
    // The first square of a strip has hue 0, which is red too, so this image is red throughout and
    // its corner must stay visible in both conversions.
    const QImage red = Strip(1, qRgb(255, 0, 0));
    EXPECT_EQ(cImageList::IconToPicture(red).pixmap(16).toImage().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(cSysImageList::BitmapToPicture(red).size(), QSize(16, 16));

    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    const struct {
        // Red is in the low byte and blue in the third, so the palette's (1, 2, 3) reads 0x030201.
        // The high bit marks a system colour, and -1 reports a value that can't be translated.
        OleColor colour;
        int32_t rgb;
    } cases[] = {
        {0x000000FF, 0x0000FF},   // red, low byte first
        {0x00123456, 0x123456},
        {kOleButtonFace, 0x030201}, // a system colour, from the palette
        {0x800000FF, -1},         // no such system colour
        {0x01000005, -1},         // a palette index
    };
    for (const auto &c : cases)
        EXPECT_EQ(cImageList::TranslateColor(c.colour, palette), c.rgb) << std::hex << c.colour;
}

TEST(ImageLists, SystemListKnowsTypesByExtension)
{
    App();
    cSysImageList sys;
    ASSERT_TRUE(sys.Create());
    const int text = sys.ItemIndex(QStringLiteral(".txt"));
    // Only the extension decides, in upper or lower case, so a full file name finds the same image
    // as ".txt".
    EXPECT_EQ(sys.ItemIndex(QStringLiteral("notes.TXT")), text);
    EXPECT_NE(sys.ItemIndex(QStringLiteral("song.mp3")), text);
    // Unlike the keys of cImageList, which count from 1, a number passes through unchanged.
    EXPECT_EQ(sys.ItemIndex(7), 7) << "a number is an index";
    EXPECT_EQ(sys.ItemIndex(QString()), 0);
    EXPECT_EQ(sys.ImagePictureStrip({QStringLiteral(".txt"), QStringLiteral(".mp3")}).width(), 32);
    EXPECT_TRUE(sys.ImagePictureStrip({}).isNull());

    // Below 32 pixels across the desktop's small icons, from 32 its large
    // ones; the height asked for changes nothing.  Taken at Create.
    const int small = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    const int large = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
    // With equal sizes the table below could not tell which of the two was chosen.
    ASSERT_NE(small, large);
    struct Case {
        int x, y, size;
    } cases[] = {{20, 20, small}, {31, 48, small}, {32, 16, large}, {48, 48, large}};
    for (const Case &c : cases) {
        // The list is used again for every case, so the size to be kept until Create is the one
        // left by the case before.
        const int before = sys.ListIconSize();
        sys.setIconSizeX(c.x);
        sys.setIconSizeY(c.y);
        EXPECT_EQ(sys.ListIconSize(), before) << "not before Create";
        ASSERT_TRUE(sys.Create());
        EXPECT_EQ(sys.ListIconSize(), c.size) << c.x;
        const QImage strip = sys.ImagePictureStrip({QStringLiteral(".txt"), QStringLiteral(".mp3")});
        EXPECT_EQ(strip.size(), QSize(2 * c.size, c.size)) << c.x;
        EXPECT_EQ(sys.ItemPicture(QStringLiteral(".txt")).availableSizes().value(0), QSize(c.size, c.size)) << c.x;
    }
}

TEST(ImageLists, DrawnPlainSelectedCutOrDisabled)
{
    App();
    cImageList list;
    ASSERT_TRUE(list.Create());
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    // This single pixel picks green as the transparent colour. In a plain red image the corner
    // would make everything transparent.
    red.setPixel(0, 0, qRgb(0, 255, 0)); // the corner is the transparent colour
    ASSERT_TRUE(list.AddFromHandle(red, cImageList::Bitmap, QStringLiteral("red")));
    const QColor highlight = QApplication::palette().highlight().color();
    const QColor window = QApplication::palette().base().color();
    // The mean of each channel in whole numbers: red and blue give (127, 0, 127).
    auto half = [](const QColor &a, const QColor &b) {
        return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
    };
    // Allows one step per channel, as blending may round the other way from the integer division
    // above.
    auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
               std::abs(a.blue() - b.blue()) <= 1;
    };
    struct Case {
        const char *what;
        QVariant key;
        // Cut wins when selected is set too, which the fifth case shows: the result is blended
        // with the cut colour, not with the highlight.
        bool selected, cut, disabled;
        QColor cutColour;
        QColor centre; // invalid: greyed
    } cases[] = {
        {"plain", QStringLiteral("red"), false, false, false, {}, Qt::red},
        {"selected: half the highlight", 1, true, false, false, {}, half(Qt::red, highlight)},
        {"cut: half the cut colour", 1, false, true, false, Qt::blue, half(Qt::red, Qt::blue)},
        {"cut without a colour: half the window colour", 1, false, true, false, {}, half(Qt::red, window)},
        {"cut before selected", 1, true, true, false, Qt::blue, half(Qt::red, Qt::blue)},
        {"disabled: greyed", 1, false, false, true, {}, {}},
        {"an unknown key draws nothing", QStringLiteral("blue"), false, false, false, {}, Qt::white},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage canvas(40, 40, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            // The painter has to be finished before the canvas is read, so it lives in a block of
            // its own.
            QPainter painter(&canvas);
            list.DrawImage(c.key, painter, 10, 12, c.selected, c.cut, c.disabled, c.cutColour);
        }
        // The image is drawn at (10, 12), so this is its pixel (8, 8). With an unknown key the
        // canvas keeps its white here.
        const QColor centre = canvas.pixelColor(18, 20);
        if (c.centre.isValid()) {
            EXPECT_TRUE(near(centre, c.centre)) << centre.name().toStdString() << " " << c.centre.name().toStdString();
        } else {
            // The exact grey is left open. Pure red has a saturation of 255, so less than 60 shows
            // that the colour is mostly gone.
            EXPECT_LT(centre.hsvSaturation(), 60) << centre.name().toStdString();
        }
        EXPECT_EQ(canvas.pixelColor(10, 12), QColor(Qt::white)) << "the transparent corner";
        EXPECT_EQ(canvas.pixelColor(9, 20), QColor(Qt::white)) << "nothing left of the place";
    }
}

} // namespace
} // namespace tamso
