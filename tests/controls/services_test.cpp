#include "controls/chevron.h"
#include "controls/image_list.h"
#include "controls/subclass.h"
#include "controls/toolbar.h"
#include "controls/toolbar_host.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tamso {
namespace {

QApplication &App()
{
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
    std::string *log = nullptr;
    bool event(QEvent *e) override
    {
        if (e->type() == kEvent) {
            *log += "original ";
            e->ignore();
            return true;
        }
        return QWidget::event(e);
    }
};

struct Handler : ISubclass {
    std::string name;
    EMsgResponse mode;
    std::string *log;
    std::function<void()> also;
    int seenMessage = 0;
    Handler(std::string n, EMsgResponse m, std::string *l) : name(std::move(n)), mode(m), log(l) {}
    EMsgResponse MsgResponse() override { return mode; }
    void WindowProc(QObject *, QEvent *) override
    {
        seenMessage = MSubclass::CurrentMessage();
        *log += name + " ";
        if (also)
            also();
    }
};

struct Dispatch {
    QApplication &app = App();
    std::string log;
    Window window;
    Dispatch() { window.log = &log; }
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
    EXPECT_EQ(s.AttachMessage(&a, nullptr, kEvent), kSubclassInvalidWindow);
    for (Handler *h : {&a, &b, &c})
        ASSERT_EQ(s.AttachMessage(h, &d.window, kEvent), 0);
    EXPECT_EQ(s.AttachMessage(&b, &d.window, kEvent), kSubclassAlreadyHandled);
    EXPECT_EQ(SubclassErrorText(kSubclassAlreadyHandled), QStringLiteral("Message already handled by another class"));
    EXPECT_EQ(s.HandlerCount(&d.window, kEvent), 3);

    s.DetachMessage(&b, &d.window, kEvent);
    EXPECT_EQ(s.Handlers(&d.window, kEvent), (QList<ISubclass *>{&a, &c}));
    EXPECT_EQ(d.Send(), "C original A ");
    s.DetachMessage(&b, &d.window, kEvent); // not attached: nothing
    s.DetachMessage(&b, nullptr, kEvent);

    // A handler detached by another during the dispatch is not called.
    s.AttachMessage(&b, &d.window, kEvent); // now A, C, B: B runs first
    b.also = [&] { s.DetachMessage(&c, &d.window, kEvent); };
    EXPECT_EQ(d.Send(), "B original A ");
    EXPECT_EQ(d.Send(), "B original A ") << "A and B once each";

    for (Handler *h : {&a, &b})
        s.DetachMessage(h, &d.window, kEvent);
    EXPECT_FALSE(s.IsSubclassed(&d.window));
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
    const QObject *gone = w;
    delete w;
    EXPECT_FALSE(MSubclass::Instance().IsSubclassed(const_cast<QObject *>(gone)));
}

// --- Tool bar host ------------------------------------------------------------

TEST(ToolbarHost, RowsFromTheLeftCentredOnTheirTallestItem)
{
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
    EXPECT_EQ(host.RequiredHeight(), 0);
    host.resize(400, 60);
    cToolbar bar(&form, QStringLiteral("tbrFind"));
    bar.CreateToolbar(16, true, true);
    bar.AddButton(QStringLiteral("Find"), -1, {}, 0, QStringLiteral("Find"), 0, QStringLiteral("find"));
    bar.AddButton(QStringLiteral("Next"), -1, {}, 0, QStringLiteral("Next"), 0, QStringLiteral("next"));
    QWidget *window = bar.hWnd();
    QWidget *before = window->parentWidget();
    host.Capture(&bar);
    host.Capture(&bar); // once only
    EXPECT_EQ(host.CapturedCount(), 1);
    EXPECT_EQ(window->parentWidget(), &host);
    EXPECT_EQ(window->pos(), QPoint(2 + 1, 1)) << "(2, top) inside the border";
    EXPECT_EQ(window->size(), QSize(bar.ToolbarWidth(), bar.ToolbarHeight()));
    EXPECT_EQ(host.RequiredHeight(), bar.ToolbarHeight() + 2);

    host.setBorderStyle(0);
    EXPECT_EQ(window->pos(), QPoint(2, 0));
    EXPECT_EQ(host.RequiredHeight(), bar.ToolbarHeight());

    host.ReleaseCaptures();
    EXPECT_EQ(window->parentWidget(), before);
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
    EXPECT_FALSE(chevron.Show(&owner, nullptr, 10, 10, 50, 50)) << "nothing to show: back at once";
    EXPECT_FALSE(chevron.IsShown());

    auto *copy = new QToolBar;
    copy->addAction(QStringLiteral("Password"));
    QPointer<QToolBar> watch = copy;
    bool wasShown = false;
    QTimer::singleShot(0, [&] {
        wasShown = chevron.IsShown() && chevron.hWnd()->isVisible() && copy->parentWidget() == chevron.hWnd();
        QTest::mouseClick(&owner, Qt::LeftButton, {}, QPoint(250, 180)); // outside the popup
    });
    QTimer::singleShot(3000, &chevron, &cChevronWindow::Destroy); // never hang the test
    EXPECT_TRUE(chevron.Show(&owner, copy, owner.mapToGlobal(QPoint(0, 0)).x(), owner.mapToGlobal(QPoint(0, 0)).y(),
                             80, 30));
    EXPECT_TRUE(wasShown);
    EXPECT_FALSE(chevron.IsShown());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()) << "the popup consumes the window it took in";
}

TEST(ChevronPopup, EscClosesIt)
{
    App();
    QWidget owner;
    owner.show();
    cChevronWindow chevron;
    QTimer::singleShot(0, [&] { QTest::keyClick(chevron.hWnd(), Qt::Key_Escape); });
    QTimer::singleShot(3000, &chevron, &cChevronWindow::Destroy);
    EXPECT_TRUE(chevron.Show(&owner, new QWidget, 0, 0, 40, 40));
    EXPECT_FALSE(chevron.IsShown());
}

TEST(ChevronPopup, ClosesWhenItsOwnerIsHidden)
{
    App();
    QWidget owner;
    owner.show();
    cChevronWindow chevron;
    QTimer::singleShot(0, [&] { owner.hide(); });
    QTimer::singleShot(3000, &chevron, &cChevronWindow::Destroy);
    EXPECT_TRUE(chevron.Show(&owner, new QWidget, 0, 0, 40, 40));
    EXPECT_FALSE(chevron.IsShown());
    EXPECT_FALSE(MSubclass::Instance().IsSubclassed(&owner));
}

// --- Image lists ------------------------------------------------------------------

QImage Strip(int images, QRgb back = qRgb(255, 0, 255))
{
    QImage strip(16 * images, 16, QImage::Format_RGB32);
    strip.fill(back);
    QPainter painter(&strip);
    for (int i = 0; i < images; ++i)
        painter.fillRect(i * 16 + 4, 4, 8, 8, QColor::fromHsv(i * 60, 255, 255));
    return strip;
}

TEST(ImageLists, KeysPositionsAndTheirErrors)
{
    App();
    cImageList list;
    EXPECT_FALSE(list.AddFromHandle(Strip(1), cImageList::Bitmap, QStringLiteral("x"))) << "no list yet";
    ASSERT_TRUE(list.Create());
    ASSERT_TRUE(list.AddFromHandle(Strip(1), cImageList::Bitmap, QStringLiteral("open")));
    EXPECT_EQ(list.ImageCount(), 1) << "a one-image strip is one image";
    ASSERT_TRUE(list.AddFromHandle(Strip(3), cImageList::Bitmap, QStringLiteral("first of three")));
    EXPECT_EQ(list.ImageCount(), 4) << "a strip is cut at the icon width";
    EXPECT_EQ(list.Image(0).pixel(0, 0), 0u) << "the top-left colour is transparent";
    EXPECT_EQ(qAlpha(list.Image(0).pixel(8, 8)), 255);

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
    EXPECT_FALSE(list.AddFromHandle(Strip(1), cImageList::Bitmap, QStringLiteral("open")));
    EXPECT_EQ(list.LastError(), kImageListKeyInUse);
    EXPECT_EQ(list.ImageCount(), 4);
    EXPECT_FALSE(list.SetItemKey(3, QStringLiteral(" open ")));
    EXPECT_EQ(list.LastError(), kImageListKeyInUse);
    EXPECT_EQ(list.ItemKey(3), QString());
    EXPECT_TRUE(list.SetItemKey(3, QStringLiteral("third")));
    EXPECT_EQ(list.ItemKey(5), QString());
    EXPECT_EQ(list.LastError(), kImageListBadKey);

    // Added after a key: the new image takes that image's place.
    ASSERT_TRUE(list.AddFromHandle(Strip(1, qRgb(0, 0, 0)), cImageList::Bitmap, QStringLiteral("new"), std::nullopt,
                                   QStringLiteral("first of three")));
    EXPECT_EQ(list.ItemIndex(QStringLiteral("new")), 1);
    EXPECT_EQ(list.ItemIndex(QStringLiteral("first of three")), 2);
    EXPECT_EQ(list.ItemIndex(QStringLiteral("third")), 3);

    ASSERT_TRUE(list.RemoveImage(QStringLiteral("new")));
    EXPECT_EQ(list.ItemIndex(QStringLiteral("third")), 2);
    EXPECT_TRUE(list.SwapOrCopyImage(QStringLiteral("open"), QStringLiteral("third"), 1));
    EXPECT_EQ(list.ItemIndex(QStringLiteral("open")), 2);

    const QImage one = list.ImagePictureStrip(2, 2);
    EXPECT_EQ(one.size(), QSize(4 * 16, 16)) << "a strip of one image";
    EXPECT_TRUE(list.ImagePictureStrip(3, 2).isNull());
    EXPECT_FALSE(list.ItemPicture(QStringLiteral("open")).isNull());
    list.Destroy();
    EXPECT_EQ(list.ImageCount(), 0);
}

TEST(ImageLists, SystemListKnowsTypesByExtension)
{
    App();
    cSysImageList sys;
    ASSERT_TRUE(sys.Create());
    const int text = sys.ItemIndex(QStringLiteral(".txt"));
    EXPECT_EQ(sys.ItemIndex(QStringLiteral("notes.TXT")), text);
    EXPECT_NE(sys.ItemIndex(QStringLiteral("song.mp3")), text);
    EXPECT_EQ(sys.ItemIndex(7), 7) << "a number is an index";
    EXPECT_EQ(sys.ItemIndex(QString()), 0);
    EXPECT_EQ(sys.ImagePictureStrip({QStringLiteral(".txt"), QStringLiteral(".mp3")}).width(), 32);
    EXPECT_TRUE(sys.ImagePictureStrip({}).isNull());
}

} // namespace
} // namespace tamso
