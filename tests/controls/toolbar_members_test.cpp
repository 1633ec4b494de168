// The tool bar's customisation dialog, bars made from menus, the standard
// pictures, the draw styles, wrapping rows and shortened captions.
#include "controls/bar_helpers.h"
#include "controls/toolbar.h"
#include "controls/toolbar_customise.h"
#include "controls/toolbar_painter.h"
#include "controls/toolbar_standard_pictures.h"
#include "controls/toolbar_wrap.h"

#include <QActionGroup>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace tamso {
namespace {

// The application is made on the first call and not deleted. Style and font are set before the
// tests build their widgets, because pixel colours, text widths and row breaks below all depend on
// them.
QApplication &App()
{
    static int argc = 1;
    static char name[] = "toolbar_members_test";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        auto *made = new QApplication(argc, argv);
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        return made;
    }();
    return *app;
}

// A window with one tool bar of text buttons in a layout.
struct BarWindow {
    // First member, so that the application exists before window is constructed. The layout and
    // the bar are then given window, which therefore has to come before them.
    QApplication &app = App();
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    cToolbar *bar = new cToolbar(&window, QStringLiteral("cToolbar2"));

    // Draw style and picture source are set before CreateToolbar, so the bar is made with them
    // already stored. The stretch below the bar takes the spare height, which leaves the bar only
    // what its rows need.
    explicit BarWindow(bool wrappable = false, int drawStyle = 0)
    {
        layout->setContentsMargins(0, 0, 0, 0);
        bar->SetDrawStyle(drawStyle);
        bar->SetImageSource(cToolbar::ImageStandard);
        bar->CreateToolbar(16, true, true, wrappable);
        layout->addWidget(bar->hWnd());
        layout->addStretch();
    }
    // Each key becomes the tip "Tip key", the caption "&key" and the key itself. The picture index
    // runs from 0 to 14 and starts over, because standard set 0 has 15 pictures; a sixteenth
    // button would get picture 0 again.
    void Add(const QStringList &keys)
    {
        for (const QString &key : keys)
            bar->AddButton(QStringLiteral("Tip ") + key, static_cast<int>(bar->ButtonCount() % 15), {}, 0,
                           QStringLiteral("&") + key, cToolbar::BTNS_AUTOSIZE, key);
    }
    void Show(int width)
    {
        // Away from the pointer, which would make a button hot.
        QCursor::setPos(0, 0);
        window.move(300, 300);
        window.resize(width, 200);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
    }
    // Separators come out as "|", so one expected list can state both their places and the order
    // of the buttons.
    QStringList Keys() const
    {
        QStringList keys;
        for (int i = 0; i < bar->ButtonCount(); ++i)
            keys << (bar->ButtonStyle(i) & cToolbar::BTNS_SEP ? QStringLiteral("|") : bar->ButtonKey(i));
        return keys;
    }
};

// --- Customisation ----------------------------------------------------------------

// Drives the dialog inside Customise, as a user would, through its buttons.
struct Customising {
    BarWindow w;
    QStringList refuseInsertAt; // places (as text) the owner refuses
    QStringList refuseDelete;
    QStringList asked;
    int begins = 0;
    Customising()
    {
        // The buttons get the indexes 0 to 3; index 4 is the end of the bar, where an insert is
        // possible but there is nothing to delete.
        w.Add({"new", "open", "save", "print"});
        QObject::connect(w.bar, &cToolbar::CustomiseBegin, [this] { ++begins; });
        // The answer travels back through ok, which is only ever turned to false here, so leaving
        // it alone means consent. The question is noted before it is answered, and refused ones
        // therefore appear in asked too.
        QObject::connect(w.bar, &cToolbar::CustomiseCanInsertBefore, [this](int i, bool &ok) {
            asked << QStringLiteral("insert %1").arg(i);
            if (refuseInsertAt.contains(QString::number(i)))
                ok = false;
        });
        QObject::connect(w.bar, &cToolbar::CustomiseCanDelete, [this](int i, bool &ok) {
            asked << QStringLiteral("delete %1").arg(i);
            if (refuseDelete.contains(QString::number(i)))
                ok = false;
        });
    }
    // The runner takes the place of showing the dialog: the script runs inside Customise, and
    // customising is over when Run returns. The runner holds only a reference to script, which may
    // end with the statement that called Run, so Customise must not be called again without
    // setting a new runner.
    void Run(const std::function<void(cToolbarCustomise &)> &script)
    {
        w.bar->SetCustomiseRunner([&](cToolbarCustomise &dialog) {
            script(dialog);
            return int(QDialog::Accepted);
        });
        w.bar->Customise();
    }
};

TEST(Customise, TheDialogAndItsControlsHaveTheirNames)
{
    Customising c;
    // The checks sit inside the script and would pass unnoticed if it were not run, so the runs
    // are counted and compared afterwards.
    int runs = 0;
    c.Run([&](cToolbarCustomise &d) {
        ++runs;
        EXPECT_EQ(d.objectName(), QStringLiteral("frmCustomiseToolbar"));
        EXPECT_EQ(d.parentWidget(), &c.w.window);
        for (const char *name : {"lstAvailable", "lstCurrent", "cmdAdd", "cmdRemove", "cmdMoveUp", "cmdMoveDown",
                                 "cmdReset", "cmdHelp", "cmdClose"})
            EXPECT_NE(d.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
        // The bar's buttons and the end; a separator to add.
        EXPECT_EQ(d.lstCurrent->count(), 5);
        EXPECT_EQ(d.lstCurrent->item(1)->text(), QStringLiteral("open"));
        EXPECT_EQ(d.lstAvailable->count(), 1);
        EXPECT_EQ(d.lstAvailable->item(0)->text(), QStringLiteral("Separator"));
    });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(c.begins, 1);
}

TEST(Customise, TheOwnerDecidesEveryInsertAndDelete)
{
    struct Case {
        const char *what;
        // Index texts handed to the refuse lists of Customising: "1" makes the owner say no to an
        // insert before place 1.
        QStringList refuseInsert;
        QStringList refuseDelete;
        std::function<void(cToolbarCustomise &)> act;
        QStringList keys; // the bar afterwards
        QStringList asked;
        int result; // ToolbarNotifyResult
    };
    // Chooses a row in both lists. Row 0 of the available list is the separator, so a script that
    // gives no second row adds a separator.
    const auto at = [](cToolbarCustomise &d, int current, int available = 0) {
        d.lstCurrent->setCurrentRow(current);
        d.lstAvailable->setCurrentRow(available);
    };
    // A move is asked as a delete followed by an insert, and the insert place is counted with the
    // button still on the bar. Moving button 0 down asks "insert 2", before save, and the button
    // ends up at index 1. If the insert is refused, the bar stays as it was even though the delete
    // was granted.
    const Case cases[] = {
        {"a separator before open", {}, {}, [&](cToolbarCustomise &d) { at(d, 1); d.cmdAdd->click(); },
         {"new", "|", "open", "save", "print"}, {"insert 1"}, 1},
        {"an insert refused", {"1"}, {}, [&](cToolbarCustomise &d) { at(d, 1); d.cmdAdd->click(); },
         {"new", "open", "save", "print"}, {"insert 1"}, 0},
        {"a separator at the end", {}, {}, [&](cToolbarCustomise &d) { at(d, 4); d.cmdAdd->click(); },
         {"new", "open", "save", "print", "|"}, {"insert 4"}, 1},
        {"a delete", {}, {}, [&](cToolbarCustomise &d) { at(d, 2); d.cmdRemove->click(); },
         {"new", "open", "print"}, {"delete 2"}, 1},
        {"a delete refused", {}, {"2"}, [&](cToolbarCustomise &d) { at(d, 2); d.cmdRemove->click(); },
         {"new", "open", "save", "print"}, {"delete 2"}, 0},
        {"a removed button put back first", {}, {},
         [&](cToolbarCustomise &d) {
             // Taking save off puts it behind the separator in the available list, at row 1. That
             // row is then added before row 0, so save becomes the first button and leaves the
             // available list again.
             at(d, 2);
             d.cmdRemove->click();
             EXPECT_EQ(d.lstAvailable->item(1)->text(), QStringLiteral("save"));
             at(d, 0, 1);
             d.cmdAdd->click();
             EXPECT_EQ(d.lstAvailable->count(), 1); // it is on the bar again
         },
         {"save", "new", "open", "print"}, {"delete 2", "insert 0"}, 1},
        {"a move up", {}, {}, [&](cToolbarCustomise &d) { at(d, 2); d.cmdMoveUp->click(); },
         {"new", "save", "open", "print"}, {"delete 2", "insert 1"}, 1},
        {"a move down", {}, {}, [&](cToolbarCustomise &d) { at(d, 0); d.cmdMoveDown->click(); },
         {"open", "new", "save", "print"}, {"delete 0", "insert 2"}, 1},
        {"a move whose new place is refused", {"1"}, {}, [&](cToolbarCustomise &d) { at(d, 2); d.cmdMoveUp->click(); },
         {"new", "open", "save", "print"}, {"delete 2", "insert 1"}, 0},
    };
    for (const Case &k : cases) {
        Customising c;
        c.refuseInsertAt = k.refuseInsert;
        c.refuseDelete = k.refuseDelete;
        c.Run(k.act);
        EXPECT_EQ(c.w.Keys(), k.keys) << k.what;
        EXPECT_EQ(c.asked, k.asked) << k.what;
        // A static value shared by the bars, holding the answer to the last question asked. In the
        // refused move the delete was allowed and the insert was not, so it is 0. It has to be
        // read before another bar asks anything.
        EXPECT_EQ(cToolbar::ToolbarNotifyResult(), k.result) << k.what;
    }
}

TEST(Customise, AMovedButtonKeepsItsStateAndAWindowStaysPut)
{
    Customising c;
    // A window placed on the bar as its last item, index 4. It takes part in the order of the
    // items, but the dialog must neither remove nor move it.
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("box"));
    c.w.bar->AddControl(box, {}, QStringLiteral("box"));
    // Both states are set away from a new button's defaults; a move that deleted the button and
    // made a fresh one would lose them.
    c.w.bar->SetButtonEnabled("save", false);
    c.w.bar->SetButtonChecked("save", true);
    c.Run([&](cToolbarCustomise &d) {
        d.lstCurrent->setCurrentRow(2);
        d.cmdMoveUp->click();
        d.lstCurrent->setCurrentRow(4); // the window
        EXPECT_FALSE(d.cmdRemove->isEnabled());
        EXPECT_FALSE(d.cmdMoveUp->isEnabled());
        // The disabled button guards only clicks. The method itself also has to leave the window
        // alone when it is called from code.
        d.RemoveChosen(); // even when asked directly
    });
    EXPECT_EQ(c.w.Keys(), (QStringList{"new", "save", "open", "print", "box"}));
    EXPECT_FALSE(c.w.bar->ButtonEnabled("save"));
    EXPECT_TRUE(c.w.bar->ButtonChecked("save"));
    EXPECT_EQ(c.w.bar->ButtonToolTip("save"), QStringLiteral("Tip save"));
    EXPECT_EQ(c.w.bar->ButtonCaption("save"), QStringLiteral("&save"));
    EXPECT_EQ(c.w.bar->ButtonControl("box"), box);
}

TEST(Customise, ResetPutsTheBarBackAndHelpIsTold)
{
    Customising c;
    auto *box = new QWidget;
    c.w.bar->AddControl(box, 2, QStringLiteral("box"));
    QSignalSpy resets(c.w.bar, &cToolbar::CustomiseResetPressed);
    QSignalSpy helps(c.w.bar, &cToolbar::CustomiseHelpPressed);
    c.Run([&](cToolbarCustomise &d) {
        // The steps change the bar in three ways. From new, open, box, save, print, removing the
        // first leaves open, box, save, print; moving row 3 up gives open, box, print, save; the
        // added separator then goes in front. The reset must undo all of it.
        d.lstCurrent->setCurrentRow(0);
        d.cmdRemove->click();
        d.lstCurrent->setCurrentRow(3);
        d.cmdMoveUp->click();
        d.lstCurrent->setCurrentRow(0);
        d.lstAvailable->setCurrentRow(0);
        d.cmdAdd->click();
        EXPECT_EQ(resets.count(), 0);
        d.cmdReset->click();
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(d.lstAvailable->count(), 1); // the removed button is back on the bar
        // Five items, the window among them, and the row for the end.
        EXPECT_EQ(d.lstCurrent->count(), 6);
        d.cmdHelp->click();
    });
    EXPECT_EQ(c.w.Keys(), (QStringList{"new", "open", "box", "save", "print"}));
    EXPECT_EQ(c.w.bar->ButtonControl("box"), box);
    EXPECT_EQ(helps.count(), 1);
}

// --- Bars made from menus -----------------------------------------------------

struct MenuFixture {
    // The items get the indexes open 0, separator 1, view 2, refresh 3 and hidden 4. Initialisers
    // run in this order, so menu has to come first and view before its two entries. The object
    // names set below become the button keys.
    QMenu menu;
    QAction *open = menu.addAction(QStringLiteral("&Open..."));
    QAction *separator = menu.addSeparator();
    QMenu *view = menu.addMenu(QStringLiteral("&View"));
    QAction *large = view->addAction(QStringLiteral("&Large"));
    QAction *small = view->addAction(QStringLiteral("&Small"));
    QAction *refresh = menu.addAction(QStringLiteral("&Refresh"));
    QAction *hidden = menu.addAction(QStringLiteral("Hidden"));
    QActionGroup group{&menu};
    MenuFixture()
    {
        open->setObjectName(QStringLiteral("open"));
        open->setStatusTip(QStringLiteral("Opens a catalog"));
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        open->setIcon(QIcon(picture));
        view->menuAction()->setObjectName(QStringLiteral("view"));
        large->setObjectName(QStringLiteral("large"));
        small->setObjectName(QStringLiteral("small"));
        // The group is exclusive by default, so checking small leaves large unchecked, and the
        // test of the submenu level can expect one button of each kind.
        for (QAction *item : {large, small}) {
            item->setCheckable(true);
            group.addAction(item);
        }
        small->setChecked(true);
        refresh->setObjectName(QStringLiteral("refresh"));
        refresh->setEnabled(false);
        hidden->setObjectName(QStringLiteral("hidden"));
        hidden->setVisible(false);
    }
};

TEST(FromMenu, ButtonsFollowTheItemsByStyle)
{
    struct Case {
        const char *what;
        int style; // -1: CreateFromMenu
        // Key of the item whose submenu supplies the buttons. An empty key takes the top level,
        // and so does one that no item has.
        QString parent;
        // False makes the bar with captions under the pictures first. With true the bar goes
        // straight into the menu call, and the results are those of a list-style bar.
        bool listStyle;
        QStringList keys;
        QList<int> styles;
        QString tip0;
        // Tells whether button 0 gets a picture. The open item has an icon, so false shows that
        // captions-only bars leave it out.
        bool image0;
        bool text0;
    };
    const int autosize = cToolbar::BTNS_AUTOSIZE;
    const Case cases[] = {
        {"captions only", -1, {}, true, {"open", "", "view", "refresh", "hidden"},
         {autosize, cToolbar::BTNS_SEP, autosize, autosize, autosize}, "", false, true},
        {"with drop-downs", cToolbar::MenuDropDowns, {}, false, {"open", "", "view", "refresh", "hidden"},
         {autosize, cToolbar::BTNS_SEP, autosize | cToolbar::BTNS_DROPDOWN, autosize, autosize},
         "Opens a catalog", true, true},
        {"with drop-downs on a list-style bar", cToolbar::MenuDropDowns, {}, true, {"open", "", "view", "refresh", "hidden"},
         {autosize, cToolbar::BTNS_SEP, autosize | cToolbar::BTNS_DROPDOWN, autosize, autosize},
         "Opens a catalog", true, false},
        {"the level under a key", cToolbar::MenuDropDowns, "view", false, {"large", "small"},
         {22, 22}, "", false, true},
        {"a key no item has", cToolbar::MenuCaptionsOnly, "nothing", false, {"open", "", "view", "refresh", "hidden"},
         {autosize, cToolbar::BTNS_SEP, autosize, autosize, autosize}, "", false, true},
    };
    for (const Case &c : cases) {
        App();
        QWidget window;
        MenuFixture m;
        cToolbar bar(&window, QStringLiteral("cToolbar9"));
        if (!c.listStyle)
            bar.CreateToolbar(16, false, true);
        if (c.style < 0)
            bar.CreateFromMenu(&m.menu);
        else
            bar.CreateFromMenu2(&m.menu, c.style, c.parent);
        ASSERT_EQ(bar.ButtonCount(), c.keys.size()) << c.what;
        for (int i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(bar.ButtonKey(i), c.keys[i]) << c.what << i;
            EXPECT_EQ(bar.ButtonStyle(i), c.styles[i]) << c.what << i;
        }
        EXPECT_EQ(bar.ButtonToolTip(0), c.tip0) << c.what;
        // A negative index stands for a button without a picture.
        EXPECT_EQ(bar.ButtonImage(0) >= 0, c.image0) << c.what;
        EXPECT_EQ(bar.ButtonTextVisible(0), c.text0) << c.what;
        // A bar made from the submenu has only large and small, so the keys of the top level are
        // looked up only in the other cases.
        if (c.parent == QLatin1String("view")) {
            EXPECT_FALSE(bar.ButtonChecked("large")) << c.what;
            EXPECT_TRUE(bar.ButtonChecked("small")) << c.what;
        } else {
            EXPECT_EQ(bar.ButtonCaption("open"), QStringLiteral("&Open...")) << c.what;
            EXPECT_FALSE(bar.ButtonEnabled("refresh")) << c.what;
            EXPECT_FALSE(bar.ButtonVisible("hidden")) << c.what;
            EXPECT_TRUE(bar.ButtonVisible("open")) << c.what;
        }
    }
}

TEST(FromMenu, ClicksTriggerTheItemOnlyFromCreateFromMenu2)
{
    // Both kinds of bar report the click, but only CreateFromMenu2 also triggers the menu's
    // action. With CreateFromMenu the caller has to do that from ButtonClick.
    for (const bool direct : {true, false}) {
        App();
        QWidget window;
        MenuFixture m;
        cToolbar bar(&window);
        if (direct)
            bar.CreateFromMenu2(&m.menu, cToolbar::MenuCaptionsOnly);
        else
            bar.CreateFromMenu(&m.menu);
        window.show();
        int triggered = 0;
        QObject::connect(m.open, &QAction::triggered, [&] { ++triggered; });
        QSignalSpy clicks(&bar, &cToolbar::ButtonClick);
        QTest::mouseClick(bar.ButtonWidget("open"), Qt::LeftButton);
        EXPECT_EQ(clicks.count(), 1);
        EXPECT_EQ(triggered, direct ? 1 : 0);
    }
}

TEST(FromMenu, AMenuButtonIsToldBeforeItsMenuOpensAndTheArrowOpensTheSubmenu)
{
    for (const int style : {int(cToolbar::MenuCaptionsOnly), int(cToolbar::MenuDropDowns)}) {
        App();
        QWidget window;
        MenuFixture m;
        cToolbar bar(&window);
        bar.CreateFromMenu2(&m.menu, style);
        window.show();
        QStringList order;
        QObject::connect(&bar, &cToolbar::ButtonClick, [&](int i) { order << QStringLiteral("click %1").arg(i); });
        QObject::connect(&bar, &cToolbar::DropDownPress, [&](int i) { order << QStringLiteral("drop %1").arg(i); });
        QObject::connect(m.view, &QMenu::aboutToShow, [&] {
            order << QStringLiteral("menu");
            // Queued from aboutToShow, the timer closes the submenu as soon as events run again,
            // so the mouse click can come back even if opening the menu waits for its end.
            QTimer::singleShot(0, m.view, &QMenu::close);
        });
        auto *button = qobject_cast<cToolButton *>(bar.ButtonWidget("view"));
        ASSERT_NE(button, nullptr);
        // Whole face for a menu button; the arrow for a split button.
        const QPoint at = style == cToolbar::MenuDropDowns ? QPoint(button->width() - 3, button->height() / 2)
                                                           : QPoint(4, button->height() / 2);
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        QApplication::processEvents();
        // The face of a menu button reports click 2, the index of view, before its menu opens. The
        // arrow of a split button opens the menu alone. No "drop" entry is expected either way, so
        // DropDownPress must stay silent for buttons with a submenu.
        const QStringList expected = style == cToolbar::MenuDropDowns ? QStringList{"menu"}
                                                                      : QStringList{"click 2", "menu"};
        EXPECT_EQ(order, expected) << style;
        EXPECT_FALSE(button->Dropped());
    }
}

// The chevron of a bar made from a menu: the menu itself with the entries
// the flags ask for.  The script runs while the menu is open.
struct MenuChevron {
    QWidget window;
    MenuFixture m;
    cToolbar bar{&window, QStringLiteral("cToolbar9")};
    MenuChevron()
    {
        App();
        bar.CreateFromMenu(&m.menu);
        window.resize(500, 60);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Both timers are queued before ChevronPress, because that call does not return while the menu
    // is open. The first runs the script from within the menu's event loop, and only if the active
    // popup is a QMenu. The second closes whatever is still open after 3 seconds.
    void Press(const std::function<void(QMenu &)> &script)
    {
        // Timers of this window: none outlives the test (a chevron that
        // opens no menu leaves its script waiting).
        QTimer::singleShot(0, &window, [&] {
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (popup)
                script(*popup);
        });
        QTimer::singleShot(3000, &window, [] {
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close(); // never hang the test
        });
        // The point is given in screen coordinates: the window's left edge, 40 pixels below its
        // top.
        bar.ChevronPress(window.mapToGlobal(QPoint(0, 0)).x(), window.mapToGlobal(QPoint(0, 40)).y());
    }
};

// The texts of a menu's shown items ("-" a separator), "[x]" before a
// checked one.
QStringList Shown(const QMenu &menu)
{
    QStringList texts;
    for (QAction *item : menu.actions())
        if (item->isVisible())
            texts << (item->isSeparator() ? QStringLiteral("-")
                                          : (item->isChecked() ? QStringLiteral("[x]") : QString()) + item->text());
    return texts;
}

// The chevron's own entries are told from the menu's items by an object name that begins with
// "tbChevron:". The suffix picks one, such as ":reset", and what stands between them is left open.
// Null means that the entry is not there.
QAction *EntryNamed(const QMenu &menu, const char *suffix)
{
    for (QAction *item : menu.actions())
        if (item->objectName().startsWith(QLatin1String("tbChevron:"))
            && item->objectName().endsWith(QLatin1String(suffix)))
            return item;
    return nullptr;
}

// Chooses an item of an open menu from the keyboard.
void Choose(QMenu &menu, QAction *item)
{
    // A failed ASSERT leaves only this function; the script that called it goes on, and the menu
    // stays open until something else closes it.
    ASSERT_NE(item, nullptr);
    menu.setActiveAction(item);
    QTest::keyClick(&menu, Qt::Key_Return);
}

TEST(FromMenu, TheChevronOffersTheMenuAndTheEntriesItsFlagsAskFor)
{
    // Hidden is listed although its item is invisible, because the chevron shows it while the menu
    // is open. The separator appears as "-".
    const QStringList items{"&Open...", "-", "&View", "&Refresh", "Hidden"};
    struct Case {
        const char *what;
        bool add, customise, reset;
        QString addCaption; // empty: the default
        QStringList entries;
    };
    const Case cases[] = {
        {"no entries", false, false, false, {}, {}},
        {"add or remove only", true, false, false, {}, {"-", "&Add or Remove Buttons..."}},
        {"customise only", false, true, false, {}, {"-", "&Customise..."}},
        {"reset only", false, false, true, {}, {"-", "&Reset Toolbar..."}},
        {"all three", true, true, true, {},
         {"-", "&Add or Remove Buttons...", "&Reset Toolbar...", "&Customise..."}},
        {"a caption of the caller's", true, false, false, "&Buttons", {"-", "&Buttons"}},
    };
    for (const Case &c : cases) {
        MenuChevron mc;
        mc.bar.SetChevronButton(cToolbar::ChevronAddRemove, c.add);
        mc.bar.SetChevronButton(cToolbar::ChevronCustomise, c.customise);
        mc.bar.SetChevronButton(cToolbar::ChevronReset, c.reset);
        if (!c.addCaption.isEmpty())
            mc.bar.SetChevronButtonCaption(cToolbar::ChevronAddRemove, c.addCaption);
        // Hides the button but not its menu item. The two are separate: the menu still offers
        // Refresh, while the list of buttons shows it without a check.
        mc.bar.SetButtonVisible("refresh", false); // shown unchecked below
        const qsizetype before = mc.m.menu.actions().size();
        // Filled in while the menu is open and compared after it has closed, because the chevron
        // takes its entries out again by then.
        QStringList shown;
        QStringList listed;
        mc.Press([&](QMenu &popup) {
            shown = Shown(popup);
            if (QAction *entry = EntryNamed(popup, ":addremove")) {
                EXPECT_EQ(entry->data().toInt(), 0x56291024) << c.what;
                listed = Shown(*entry->menu());
            }
            popup.close();
        });
        EXPECT_EQ(shown, items + c.entries) << c.what << ": the hidden item shown for the time";
        if (c.add) {
            // A check stands for a visible button, so Refresh and Hidden have none. The separator
            // is left out of this list, though the menu itself shows it.
            EXPECT_EQ(listed, QStringList({"[x]&Open...", "[x]&View", "&Refresh", "Hidden"})) << c.what;
        }
        EXPECT_EQ(mc.m.menu.actions().size(), before) << c.what << ": the entries removed again";
        EXPECT_FALSE(mc.m.hidden->isVisible()) << c.what << ": hidden again";
        EXPECT_EQ(mc.bar.ChevronButton(cToolbar::ChevronAddRemove), c.add);
    }
}

TEST(FromMenu, EachChevronEntryDoesItsWork)
{
    struct Case {
        const char *what;
        std::function<void(QMenu &, MenuFixture &)> choose;
        // refresh starts hidden in every case, so true means the entry brought it back, as the
        // reset does. hidden becomes true only when it is chosen from the list; a reset leaves it
        // out of sight.
        bool open, hidden, refresh; // the buttons' visibility afterwards
        int customised, resets, clicks, triggered;
    };
    // Builds a script that opens the list of buttons from the keyboard and chooses the entry with
    // the given text, mnemonic mark included. Right opens the submenu of the active entry.
    const auto inSubmenu = [](const char *text) {
        return [text](QMenu &popup, MenuFixture &) {
            QAction *entry = EntryNamed(popup, ":addremove");
            ASSERT_NE(entry, nullptr);
            popup.setActiveAction(entry);
            QTest::keyClick(&popup, Qt::Key_Right); // opens the list of buttons
            QMenu *buttons = entry->menu();
            ASSERT_TRUE(buttons->isVisible());
            // Returning out of the loop skips the failure below, which is therefore reached only
            // when no entry has the text.
            for (QAction *item : buttons->actions())
                if (item->text() == QLatin1String(text))
                    return Choose(*buttons, item);
            ADD_FAILURE() << text;
        };
    };
    const Case cases[] = {
        {"hiding a shown button", inSubmenu("&Open..."), false, false, false, 0, 0, 0, 0},
        {"showing a hidden button", inSubmenu("Hidden"), true, true, false, 0, 0, 0, 0},
        {"reset", [](QMenu &p, MenuFixture &) { Choose(p, EntryNamed(p, ":reset")); },
         true, false, true, 0, 1, 0, 0},
        {"customise", [](QMenu &p, MenuFixture &) { Choose(p, EntryNamed(p, ":customise")); },
         true, false, false, 1, 0, 0, 0},
        {"an item of the menu", [](QMenu &p, MenuFixture &m) { Choose(p, m.open); },
         true, false, false, 0, 0, 1, 1},
        {"nothing", [](QMenu &p, MenuFixture &) { QTest::keyClick(&p, Qt::Key_Escape); },
         true, false, false, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        MenuChevron mc;
        // Turns on all three entries, so that each script finds the one it looks up by name.
        for (int entry : {0, 1, 2})
            mc.bar.SetChevronButton(entry, true);
        mc.bar.SetButtonVisible("refresh", false); // the user took it off; its item is shown
        int customised = 0;
        // Counts the request and accepts it without a dialog, so the customise entry cannot block
        // the test.
        mc.bar.SetCustomiseRunner([&](cToolbarCustomise &) {
            ++customised;
            return int(QDialog::Accepted);
        });
        QSignalSpy resets(&mc.bar, &cToolbar::CustomiseResetPressed);
        QSignalSpy clicks(&mc.bar, &cToolbar::ButtonClick);
        int triggered = 0;
        QObject::connect(mc.m.open, &QAction::triggered, [&] { ++triggered; });
        mc.Press([&](QMenu &popup) { c.choose(popup, mc.m); });
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.what;
        EXPECT_EQ(mc.bar.ButtonVisible("open"), c.open) << c.what;
        EXPECT_EQ(mc.bar.ButtonVisible("hidden"), c.hidden) << c.what;
        EXPECT_EQ(mc.bar.ButtonVisible("refresh"), c.refresh) << c.what;
        EXPECT_EQ(customised, c.customised) << c.what;
        EXPECT_EQ(resets.count(), c.resets) << c.what;
        // An ASSERT, because clicks.at(0) below may only be read when a click was recorded.
        ASSERT_EQ(clicks.count(), c.clicks) << c.what;
        if (c.clicks) {
            EXPECT_EQ(clicks.at(0).at(0).toInt(), mc.bar.ButtonIndex("open")) << c.what;
        }
        EXPECT_EQ(triggered, c.triggered) << c.what;
        EXPECT_FALSE(mc.m.hidden->isVisible()) << c.what;
    }
    // A bar made again as a plain bar has the plain chevron (no menu).
    MenuChevron mc;
    // Making the bar again cuts its tie to the menu. Press then finds no active QMenu, so its
    // script does not run and menuShown stays false.
    mc.bar.CreateToolbar(16, true, true);
    bool menuShown = false;
    mc.Press([&](QMenu &popup) {
        menuShown = true;
        popup.close();
    });
    EXPECT_FALSE(menuShown);
}

TEST(FromMenu, ABarThatGoesWhileItsChevronIsOpenLeavesTheMenuAsItWas)
{
    App();
    QWidget window;
    MenuFixture m;
    // On the heap, so that the timer below can delete it while its own ChevronPress is still
    // waiting for the menu.
    auto *bar = new cToolbar(&window);
    bar->CreateFromMenu(&m.menu);
    for (int entry : {0, 1, 2})
        bar->SetChevronButton(entry, true);
    window.show();
    const qsizetype before = m.menu.actions().size();
    QTimer::singleShot(0, &window, [&] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        delete bar;
        // Chosen after the bar is gone: the entry is still in the menu, and triggering it must not
        // reach the deleted bar.
        Choose(*popup, EntryNamed(*popup, ":reset"));
    });
    QTimer::singleShot(3000, &window, [] {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close(); // never hang the test
    });
    // Returns with bar already deleted, so from here on only the menu may be looked at. It must be
    // left without chevron entries and with its hidden item hidden again.
    bar->ChevronPress(0, 0);
    EXPECT_EQ(m.menu.actions().size(), before);
    EXPECT_FALSE(m.hidden->isVisible());
}

// --- Standard pictures ----------------------------------------------------------

TEST(StandardPictures, EverySetHasItsOwnDistinctPictures)
{
    App();
    struct Case {
        int type;
        int count;
        int size;
    };
    // Types that name no set, here 2, -1 and 10, give an empty list with count 0 and size 0, so
    // the inner checks are skipped for them.
    const Case cases[] = {{0, 15, 16}, {1, 15, 24}, {4, 13, 16}, {5, 13, 24}, {8, 5, 16}, {9, 5, 24},
                          {2, 0, 0},   {-1, 0, 0},  {10, 0, 0}};
    for (const Case &c : cases) {
        const QList<QPixmap> pictures = StandardToolbarPictures(c.type);
        ASSERT_EQ(pictures.size(), c.count) << c.type;
        EXPECT_EQ(StandardToolbarPictureCount(c.type), c.count) << c.type;
        EXPECT_EQ(StandardToolbarPictureSize(c.type), c.size) << c.type;
        for (int i = 0; i < pictures.size(); ++i) {
            const QImage image = pictures[i].toImage();
            EXPECT_EQ(image.size(), QSize(c.size, c.size)) << c.type << " " << i;
            int inked = 0;
            // Counts pixels that are not fully transparent. A picture needs more of them than one
            // row is wide, over 16 or over 24, so a stray dot or a single line does not pass.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    inked += qAlpha(image.pixel(x, y)) > 0;
            EXPECT_GT(inked, c.size) << "picture " << i << " of set " << c.type << " is empty";
            // Looks only at earlier pictures, so each pair is compared once; a set of 15 makes 15
            // * 14 / 2 = 105 comparisons.
            for (int j = 0; j < i; ++j)
                EXPECT_NE(image, pictures[j].toImage()) << "pictures " << j << " and " << i << " of set " << c.type;
        }
    }
}

TEST(StandardPictures, TheBarShowsTheChosenSet)
{
    BarWindow w;
    w.bar->SetImageStandardBitmapType(cToolbar::IDB_HIST_SMALL_COLOR);
    w.bar->AddButton(QStringLiteral("Back"), 0, {}, 0, {}, 0, QStringLiteral("back"));
    // Index 7 lies beyond the 5 pictures of this set, so the button has no icon. The view set has
    // 13, and after the switch the same button gets one without being touched.
    w.bar->AddButton(QStringLiteral("Beyond"), 7, {}, 0, {}, 0, QStringLiteral("beyond"));
    auto *back = qobject_cast<QAbstractButton *>(w.bar->ButtonWidget("back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->icon().pixmap(16).toImage(), StandardToolbarPictures(8).at(0).toImage());
    EXPECT_TRUE(qobject_cast<QAbstractButton *>(w.bar->ButtonWidget("beyond"))->icon().isNull());
    w.bar->SetImageStandardBitmapType(cToolbar::IDB_VIEW_SMALL_COLOR);
    EXPECT_EQ(w.bar->ImageStandardBitmapType(), 4);
    EXPECT_EQ(back->icon().pixmap(16).toImage(), StandardToolbarPictures(4).at(0).toImage());
    EXPECT_FALSE(qobject_cast<QAbstractButton *>(w.bar->ButtonWidget("beyond"))->icon().isNull());
}

TEST(StandardPictures, AResourcePathStandsForAResourceID)
{
    BarWindow w;
    w.Add({"open"});
    auto *open = qobject_cast<QAbstractButton *>(w.bar->ButtonWidget("open"));
    ASSERT_NE(open, nullptr);
    w.bar->SetButtonImage("open", 0);
    const QString picture = QStringLiteral(":/toolbar/standard/01_open.png");
    ASSERT_FALSE(QPixmap(picture).isNull());
    struct Case {
        QString resource;
        bool shown;
    };
    const Case cases[] = {{picture, true}, {QStringLiteral(":/toolbar/none.png"), false}};
    for (const Case &c : cases) {
        w.bar->SetImageResourceID(c.resource);
        // The path is stored first and the source switched after it. On the second round the
        // source is already the resource, so there the new path alone has to take the old picture
        // away.
        w.bar->SetImageSource(cToolbar::ImageResource);
        EXPECT_EQ(w.bar->ImageResourceID(), c.resource);
        EXPECT_EQ(!open->icon().isNull(), c.shown) << c.resource.toStdString();
        if (c.shown) {
            const QImage shown = open->icon().pixmap(16).toImage();
            // The icon's image and the file's may use different pixel formats, and images compare
            // equal only in the same one.
            EXPECT_EQ(shown, QPixmap(picture).toImage().convertToFormat(shown.format()));
        }
    }
}

// A strip gives 54 pictures whatever its width: a strip of two and a half
// squares (red, green, half a blue; its key colour magenta at the
// bottom-left) shows its squares, the cut one with its blank half, and
// blank pictures up to index 53; index 54 has none.
TEST(StandardPictures, AStripAlwaysGivesFiftyFourPictures)
{
    BarWindow w;
    QPixmap strip(40, 16);
    strip.fill(Qt::red);
    {
        // The painter lives in its own block so that it has finished with strip before the picture
        // is saved or handed to the bar.
        QPainter painter(&strip);
        painter.fillRect(QRect(16, 0, 16, 16), Qt::green);
        painter.fillRect(QRect(32, 0, 8, 16), Qt::blue);
        painter.fillRect(QRect(0, 15, 1, 1), Qt::magenta);
    }
    // Has to outlive the loop over the sources, because the file is read when a source is set and
    // is deleted along with this directory.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("strip.bmp"));
    // BMP stores the pixels without loss, so the squares and the key colour read back exactly as
    // painted.
    ASSERT_TRUE(strip.save(file, "BMP"));
    // A picture of one square, from the program's resources.
    const QString resource = QStringLiteral(":/toolbar/standard/01_open.png");
    ASSERT_EQ(QPixmap(resource).width(), 16);

    // What a button shows for an image index.
    enum Shows { None, Blank, Some, Red, Green, HalfBlue };
    struct Source {
        const char *what;
        int source;
        std::function<void(cToolbar &)> set;
        // Pairs of image index and expected result. Index 53 is the last of the 54 pictures, 54
        // the first past the end and -1 the one before the start.
        std::vector<std::pair<int, Shows>> images;
    };
    const Source sources[] = {
        {"picture", cToolbar::ImageFromPicture, [&](cToolbar &b) { b.SetImagePicture(strip); },
         {{0, Red}, {1, Green}, {2, HalfBlue}, {3, Blank}, {53, Blank}, {54, None}, {-1, None}}},
        {"file", cToolbar::ImageFromFile, [&](cToolbar &b) { b.SetImageFile(file); },
         {{0, Red}, {1, Green}, {2, HalfBlue}, {3, Blank}, {53, Blank}, {54, None}}},
        {"resource", cToolbar::ImageResource, [&](cToolbar &b) { b.SetImageResourceID(resource); },
         {{0, Some}, {1, Blank}, {53, Blank}, {54, None}}},
        // Its one pixel is its key colour: all 54 blank.
        {"a 1-pixel picture", cToolbar::ImageFromPicture,
         [](cToolbar &b) {
             QPixmap dot(1, 1);
             dot.fill(Qt::red);
             b.SetImagePicture(dot);
         },
         {{0, Blank}, {53, Blank}, {54, None}}},
        {"a file that cannot be read", cToolbar::ImageFromFile,
         [&](cToolbar &b) { b.SetImageFile(dir.filePath(QStringLiteral("none.bmp"))); }, {{0, None}, {1, None}}},
    };
    // One button serves all sources: the loop gives it each image index in turn and looks at its
    // icon.
    w.bar->AddButton({}, 0, {}, 0, {}, 0, QStringLiteral("probe"));
    auto *button = qobject_cast<QAbstractButton *>(w.bar->ButtonWidget("probe"));
    ASSERT_NE(button, nullptr);
    for (const Source &source : sources) {
        source.set(*w.bar);
        w.bar->SetImageSource(source.source);
        for (const auto &[image, shows] : source.images) {
            w.bar->SetButtonImage("probe", image);
            const std::string what = std::string(source.what) + " " + std::to_string(image);
            // None means no icon at all; Blank means an icon whose pixels are all transparent. The
            // split at index 54 rests on this difference, so it is settled before any pixels are
            // read.
            ASSERT_EQ(button->icon().isNull(), shows == None) << what;
            if (shows == None)
                continue;
            const QImage shown = button->icon().pixmap(16).toImage();
            ASSERT_EQ(shown.size(), QSize(16, 16)) << what;
            int opaque = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    opaque += qAlpha(shown.pixel(x, y)) != 0;
            switch (shows) {
            case Blank: EXPECT_EQ(opaque, 0) << what; break;
            case Some: EXPECT_GT(opaque, 0) << what; break;
            case Red:
            case Green:
                // Two samples, one in each half of the square, so a picture cut in the middle or
                // shifted by half a square fails.
                EXPECT_EQ(shown.pixelColor(4, 8), QColor(shows == Red ? Qt::red : Qt::green)) << what;
                EXPECT_EQ(shown.pixelColor(12, 8), QColor(shows == Red ? Qt::red : Qt::green)) << what;
                break;
            case HalfBlue:
                EXPECT_EQ(shown.pixelColor(4, 8), QColor(Qt::blue)) << what;
                // Only the 8 columns that lie on the strip have ink, 8 * 16 = 128 pixels.
                EXPECT_EQ(opaque, 8 * 16) << what << ": the half past the strip is blank";
                break;
            case None: break;
            }
        }
    }
}

// --- Draw styles ----------------------------------------------------------------

TEST(DrawStyle, EachStyleHasItsPainter)
{
    BarWindow w;
    w.Add({"new", "open"});
    QStyle *desktop = QApplication::style();
    // The 0 in the middle checks that the desktop style comes back after a painter of the bar's
    // own. The list ends on 2 so that the buttons added below have a style other than the
    // desktop's to follow.
    for (const int style : {1, 2, 0, 2}) {
        w.bar->SetDrawStyle(style);
        EXPECT_EQ(w.bar->DrawStyle(), style);
        const bool plain = style != 0;
        EXPECT_EQ(w.bar->hWnd()->style() != desktop, plain) << style;
        EXPECT_EQ(w.bar->ButtonWidget("new")->style() != desktop, plain) << style;
    }
    // A button added later follows the bar.
    w.Add({"save"});
    EXPECT_NE(w.bar->ButtonWidget("save")->style(), desktop);
    // A bar made later takes the stored style.
    w.bar->CreateToolbar(16, true, true);
    // The first button of the newly made bar, made without another call to SetDrawStyle.
    w.Add({"print"});
    EXPECT_NE(w.bar->ButtonWidget("print")->style(), desktop);
}

TEST(DrawStyle, OfficeColoursOnHotAndCheckedButtons)
{
    BarWindow w(false, 2);
    w.Add({"new", "open", "save"});
    w.bar->SetButtonChecked("save", true);
    w.Show(400);
    // Made hot from code; Show has put the pointer elsewhere, so open is the only hot button.
    w.bar->SetButtonHot("open", true);
    // The office colours are worked out from a palette, so the expected ones use the button's own.
    const QPalette palette = w.bar->ButtonWidget("open")->palette();
    struct Case {
        const char *key;
        // An invalid colour stands for a button that is neither hot nor checked and must show
        // neither highlight.
        QColor face;
        bool framed;
    };
    const Case cases[] = {
        {"open", OfficeHighlightColor(palette), true},
        {"save", OfficeHighlightLightColor(palette), true},
        {"new", QColor(), false},
    };
    for (const Case &c : cases) {
        QWidget *button = w.bar->ButtonWidget(c.key);
        const QImage image = button->grab().toImage();
        // Pixel (1, 1) lies just inside the frame and gives the face; column 0 at half height
        // gives the frame itself.
        const QColor corner = image.pixelColor(1, 1);
        const QColor edge = image.pixelColor(0, image.height() / 2);
        if (c.face.isValid()) {
            EXPECT_EQ(corner.rgb(), c.face.rgb()) << c.key;
        } else {
            EXPECT_NE(corner.rgb(), OfficeHighlightColor(palette).rgb()) << c.key;
            EXPECT_NE(corner.rgb(), OfficeHighlightLightColor(palette).rgb()) << c.key;
        }
        EXPECT_EQ(edge.rgb() == OfficeHighlightBorderColor(palette).rgb(), c.framed) << c.key;
    }
}

TEST(DrawStyle, OfficeSplitButtonHasItsDivider)
{
    App();
    QPixmap canvas(60, 24);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QStyleOptionToolButton option;
    option.rect = canvas.rect();
    option.state = QStyle::State_Enabled;
    option.palette = QApplication::palette();
    option.font = QApplication::font();
    option.toolButtonStyle = Qt::ToolButtonIconOnly;
    DrawOfficeButton(painter, option, cToolbar::BTNS_DROPDOWN, true);
    painter.end();
    const QImage image = canvas.toImage();
    const QRgb border = OfficeHighlightBorderColor(option.palette).rgb();
    const QRgb face = OfficeHighlightColor(option.palette).rgb();
    // The last column of the 60 pixel canvas is 59, so the divider stands kOfficeSplitWidth
    // columns before it, and the column to its left is face again.
    EXPECT_EQ(image.pixel(59 - kOfficeSplitWidth, 3), border);
    EXPECT_EQ(image.pixel(59 - kOfficeSplitWidth - 1, 3), face);
    // The arrow, 4 to 9 pixels from the right edge, in the middle.
    EXPECT_NE(image.pixel(59 - 6, 11), face);
    // Column 57 is to the right of the arrow, where the face shows once more; column 53, checked
    // just above, is inside it.
    EXPECT_EQ(image.pixel(59 - 2, 11), face);
}

// The columns of image where a and b differ, and the rows, as a rectangle;
// null when they are the same.
QRect Difference(const QImage &a, const QImage &b)
{
    // Starts as a null rectangle and grows by one pixel at each difference; uniting a null
    // rectangle with another gives that other. Both images must have the same size, which the
    // caller asserts first.
    QRect differ;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                differ |= QRect(x, y, 1, 1);
    return differ;
}

// The office painter drops the "&" marks of a caption, and underlines the
// marked letter only while a menu is open.  Each caption is compared with
// one drawn without marks: the same, or the same plus a line under the
// marked letter.
TEST(DrawStyle, OfficeCaptionsUnderlineTheirMnemonicOnlyWhileAMenuIsOpen)
{
    App();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    cToolbar bar(&window);
    bar.SetDrawStyle(2);
    bar.CreateToolbar(16, true, true);
    bar.AddButton({}, -1, {}, 0, QStringLiteral("Caption"), cToolbar::BTNS_AUTOSIZE, QStringLiteral("b"));
    layout->addWidget(bar.hWnd());
    window.show();
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    QWidget *button = bar.ButtonWidget("b");
    ASSERT_NE(button, nullptr);
    // popup returns at once, so the button is grabbed while the menu is open, and the menu is
    // hidden again before the next caption is drawn. MnemonicsShown has to agree with the menu
    // before the picture is taken.
    const auto draw = [&](const QString &caption, bool menuOpen) {
        bar.SetButtonCaption("b", caption);
        if (menuOpen)
            menu.popup(QPoint(600, 600));
        EXPECT_EQ(bar.MnemonicsShown(), menuOpen) << caption.toStdString();
        const QImage image = button->grab().toImage();
        menu.hide();
        return image;
    };

    struct Case {
        const char *caption;
        bool menuOpen;
        const char *plain;  // the same text without a mnemonic
        // Counted in the text as drawn, where "&&" has become one "&" and single marks are gone:
        // in "R&D Notes" the N is at index 4.
        int underlined;     // index of the underlined letter in the shown text, or -1
    };
    const Case cases[] = {
        {"&Open", false, "Open", -1},
        {"&Open", true, "Open", 0},
        {"Save &As", false, "Save As", -1},
        {"Save &As", true, "Save As", 5},
        {"R&&D &Notes", true, "R&&D Notes", 4},
        {"R&&D", true, "R&&D", -1},
    };
    for (const Case &c : cases) {
        const QString what = QStringLiteral("%1, menu %2").arg(QString::fromUtf8(c.caption)).arg(c.menuOpen);
        const QImage got = draw(QString::fromUtf8(c.caption), c.menuOpen);
        // The reference is drawn with the menu closed, so anything the two images do not share
        // must be the underline.
        const QImage plain = draw(QString::fromUtf8(c.plain), false);
        ASSERT_EQ(got.size(), plain.size()) << what.toStdString();
        const QRect differ = Difference(got, plain);
        if (c.underlined < 0) {
            EXPECT_TRUE(differ.isNull()) << what.toStdString();
            continue;
        }
        ASSERT_FALSE(differ.isNull()) << what.toStdString() << ": no underline";
        // The ink of the plain text: where the line has to be.
        QRect ink;
        // The corner pixel is taken as the background; whatever differs from it in the plain
        // caption is ink.
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (plain.pixel(x, y) != plain.pixel(0, 0))
                    ink |= QRect(x, y, 1, 1);
        const QString shown = QString::fromUtf8(c.plain).replace(QLatin1String("&&"), QLatin1String("&"));
        const QFontMetrics metrics(button->font());
        // The text in front of the letter gives its place: for "Save As" and index 5 that is the
        // width of "Save ". Text widths and inked pixels do not match to the pixel, hence the
        // small margins in the checks below.
        const int letterLeft = ink.left() + metrics.horizontalAdvance(shown.left(c.underlined));
        const int letterWidth = metrics.horizontalAdvance(shown.mid(c.underlined, 1));
        EXPECT_GE(differ.left(), letterLeft - 2) << what.toStdString();
        EXPECT_LE(differ.right(), letterLeft + letterWidth + 1) << what.toStdString();
        EXPECT_GE(differ.top(), ink.center().y()) << what.toStdString() << ": under the letters";
        // An underline is at most 2 pixels high. A taller difference would mean that the letters
        // themselves had moved or changed.
        EXPECT_LE(differ.height(), 2) << what.toStdString() << ": a line, not a letter";
    }
}

// --- Tool tips -------------------------------------------------------------------

// A button shows its record's tip; an empty one leaves what the button has
// otherwise: nothing, a tip set on the button itself, or a menu item's own.
TEST(ToolTips, AnEmptyTipLeavesTheToolTipTheButtonHasOtherwise)
{
    App();
    struct Case {
        const char *what;
        const char *tip; // given to AddButton
        // Null for a case that needs no further step; the loop tests it before calling.
        std::function<void(cToolbar &, QWidget *)> then;
        const char *shown;
    };
    const QString own = QStringLiteral("Own");
    const Case cases[] = {
        {"no tip", "", nullptr, ""},
        {"the record's tip", "Tip", nullptr, "Tip"},
        {"set on the button, through a caption change", "",
         [&](cToolbar &bar, QWidget *button) {
             // Changing the caption refreshes the button, and this must not replace the tip set on
             // it with the record's empty one.
             button->setToolTip(own);
             bar.SetButtonCaption("b", QStringLiteral("Other"));
         },
         "Own"},
        {"set on the button, then an empty tip", "",
         [&](cToolbar &bar, QWidget *button) {
             button->setToolTip(own);
             bar.SetButtonToolTip("b", QString());
         },
         "Own"},
        {"the record's tip emptied", "Tip",
         [](cToolbar &bar, QWidget *) { bar.SetButtonToolTip("b", QString()); }, ""},
        {"the record's tip replaced on the button, then emptied", "Tip",
         [&](cToolbar &bar, QWidget *button) {
             // The button no longer shows the record's tip, so emptying the record must leave
             // "Own" alone. In the case before this one it still showed "Tip", and there the tip
             // goes.
             button->setToolTip(own);
             bar.SetButtonToolTip("b", QString());
         },
         "Own"},
    };
    for (const Case &c : cases) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        cToolbar bar(&window);
        bar.CreateToolbar(16, true, true);
        bar.AddButton(QString::fromUtf8(c.tip), -1, {}, 0, QStringLiteral("Caption"), cToolbar::BTNS_AUTOSIZE,
                      QStringLiteral("b"));
        layout->addWidget(bar.hWnd());
        QWidget *button = bar.ButtonWidget("b");
        ASSERT_NE(button, nullptr) << c.what;
        if (c.then)
            c.then(bar, button);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.shown)) << c.what;
        if (!*c.shown) {
            // Asked for a tip, the button shows none (not an empty one).
            window.show();
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(button, &help);
            // Qt leaves the event unaccepted when a widget has no tip to show, which tells no tip
            // from an empty one.
            EXPECT_FALSE(help.isAccepted()) << c.what;
        }
    }

    // A menu-bar button is the menu form's item: its own tip, or Qt's
    // default of its caption, stays when the button's tip is emptied.
    const struct {
        const char *what;
        const char *itemTip;
        const char *tipBefore; // given to the button first
        const char *shown;
    } items[] = {
        {"the item's own tip", "Opens a catalog", "", "Opens a catalog"},
        {"the button's tip gone: the caption", "", "Tip", "File"},
    };
    for (const auto &c : items) {
        QWidget window;
        QWidget form;
        QMenu *file = new QMenu(QStringLiteral("&File"), &form);
        file->menuAction()->setToolTip(QString::fromUtf8(c.itemTip));
        // The menu bar is built from the actions of form, so button 0 is this menu's action, and
        // both are changed through the same object.
        form.addAction(file->menuAction());
        cToolbar bar(&window);
        bar.CreateMenubar(&form);
        bar.SetButtonToolTip(0, QString::fromUtf8(c.tipBefore));
        bar.SetButtonToolTip(0, QString());
        // Without a tip of its own an action reports its text without the mnemonic mark, so
        // "&File" gives "File". The button's own record stays empty meanwhile.
        EXPECT_EQ(file->menuAction()->toolTip(), QString::fromUtf8(c.shown)) << c.what;
        EXPECT_EQ(bar.ButtonToolTip(0), QString()) << c.what;
    }
}

// --- Rows ------------------------------------------------------------------------

TEST(Wrapping, RowsOfItems)
{
    struct Case {
        const char *what;
        // Each item has a size and, if given, a flag that ends the row after it.
        std::vector<WrapItem> items;
        int width;
        std::vector<QRect> places;
    };
    const Case cases[] = {
        {"all fit", {{{10, 8}}, {{10, 8}}}, 40, {{1, 1, 10, 8}, {13, 1, 10, 8}}},
        {"the third starts a row", {{{10, 8}}, {{10, 10}}, {{10, 8}}}, 30,
         {{1, 1, 10, 10}, {13, 1, 10, 10}, {1, 13, 10, 8}}},
        {"exactly to the margin", {{{10, 8}}, {{10, 8}}}, 24, {{1, 1, 10, 8}, {13, 1, 10, 8}}},
        {"one too wide stays alone", {{{50, 8}}, {{10, 8}}}, 30, {{1, 1, 50, 8}, {1, 11, 10, 8}}},
        {"a break", {{{10, 8}, true}, {{10, 8}}}, 100, {{1, 1, 10, 8}, {1, 11, 10, 8}}},
        {"none", {}, 30, {}},
    };
    // The last arguments are a margin of 1 and a gap of 2. Two items of 10 need 1 + 10 + 2 + 10 +
    // 1 = 24, so a width of 24 just holds them. A third would need 36, more than 30, and starts a
    // row at y = 1 + 10 + 2 = 13. Items in a row get the height of the tallest.
    for (const Case &c : cases)
        EXPECT_EQ(WrapRows(c.items, c.width, 1, 2), c.places) << c.what;
}

TEST(Wrapping, AWrappableBarPutsWhatDoesNotFitOnTheNextRow)
{
    BarWindow w(true);
    w.Add({"new", "open", "save", "print", "search", "options"});
    auto *bar = qobject_cast<cBarWidget *>(w.bar->hWnd());
    ASSERT_NE(bar, nullptr);
    // Measured while the bar asks for a single row. Two thirds of it is too narrow for all six
    // buttons but wide enough for them on two rows.
    const int oneRow = bar->sizeHint().width();
    w.Show(oneRow * 2 / 3);
    EXPECT_EQ(bar->RowCount(), 2);
    EXPECT_EQ(w.bar->ButtonTop("new"), w.bar->ButtonTop("open"));
    EXPECT_GT(w.bar->ButtonTop("options"), w.bar->ButtonTop("new") + w.bar->ButtonHeight("new") - 1);
    // The bar has to grow with its rows; otherwise the buttons of the second would lie outside it
    // and be cut off.
    EXPECT_GE(bar->height(), w.bar->ButtonTop("options") + w.bar->ButtonHeight("options"));
    for (int i = 0; i < w.bar->ButtonCount(); ++i) {
        QWidget *button = w.bar->ButtonWidget(i);
        EXPECT_TRUE(button->isVisible()) << i;
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << i;
    }
    // Room for all: one row again.
    w.window.resize(oneRow + 20, 200);
    // The resize reaches the bar through the layout, so pending events have to run before the rows
    // are counted again.
    QApplication::processEvents();
    EXPECT_EQ(bar->RowCount(), 1);
    EXPECT_EQ(w.bar->ButtonTop("options"), w.bar->ButtonTop("new"));
    // No longer wrappable: the buttons that do not fit leave the row.
    w.bar->SetWrappable(false);
    // With half the width and no second row to go to, the last button is hidden.
    w.window.resize(oneRow / 2, 200);
    QApplication::processEvents();
    EXPECT_FALSE(w.bar->ButtonWidget("options")->isVisible());
}

TEST(Wrapping, ButtonTextWrapEndsTheRowAfterTheButton)
{
    BarWindow w(false);
    w.Add({"new", "open", "save"});
    // Wide enough for all three buttons, so a new row can come only from the flag set below and
    // not from lack of room.
    w.Show(600);
    w.bar->SetButtonTextWrap("new", true);
    QApplication::processEvents();
    EXPECT_TRUE(w.bar->ButtonTextWrap("new"));
    EXPECT_GT(w.bar->ButtonTop("open"), w.bar->ButtonTop("new"));
    EXPECT_EQ(w.bar->ButtonTop("save"), w.bar->ButtonTop("open"));
    // The button that starts the new row begins at the left margin, like the first one.
    EXPECT_EQ(w.bar->ButtonLeft("open"), w.bar->ButtonLeft("new"));
    w.bar->SetButtonTextWrap("new", false);
    QApplication::processEvents();
    EXPECT_EQ(w.bar->ButtonTop("open"), w.bar->ButtonTop("new"));
    // A key that names no button gives false.
    EXPECT_FALSE(w.bar->ButtonTextWrap("nothing"));
}

TEST(Buttons, ADroppedButtonShowsPressed)
{
    BarWindow w;
    w.Add({"new", "open"});
    w.bar->SetButtonDropped(1, true);
    EXPECT_TRUE(w.bar->ButtonPressed("open"));
    EXPECT_FALSE(w.bar->ButtonPressed("new"));
    w.bar->SetButtonDropped(1, false);
    EXPECT_FALSE(w.bar->ButtonPressed("open"));
    // Indexes past the end or below zero are ignored and must not mark some other button.
    w.bar->SetButtonDropped(5, true); // names no button
    w.bar->SetButtonDropped(-1, true);
    EXPECT_FALSE(w.bar->ButtonPressed("new"));
}

// Beside the pictures each caption is the button's own; under them the bar
// has one row of captions, shown or hidden for all at once.
TEST(Captions, TextVisibleIsPerButtonOnlyOnAListStyleBar)
{
    struct Case {
        const char *what;
        bool listStyle;
        // Hiding b also adds button c in the loop below, so c shows what a button made after the
        // change gets. On a list-style bar it has its caption; with captions under the pictures it
        // follows the hidden row.
        std::vector<std::pair<QString, bool>> steps; // button, state
        QList<bool> shown;                            // a, b, c afterwards
    };
    const Case cases[] = {
        {"list: one hidden", true, {{"b", false}}, {true, false, true}},
        {"list: hidden and shown again", true, {{"b", false}, {"b", true}}, {true, true, true}},
        {"under: one hidden hides all", false, {{"b", false}}, {false, false, false}},
        {"under: another shown shows all", false, {{"b", false}, {"c", true}}, {true, true, true}},
        {"under: a name of no button", false, {{"nothing", false}}, {true, true, true}},
    };
    for (const Case &c : cases) {
        App();
        QWidget window;
        cToolbar bar(&window);
        bar.SetImageSource(cToolbar::ImageStandard);
        bar.CreateToolbar(16, c.listStyle, true);
        for (const char *key : {"a", "b"})
            bar.AddButton({}, 0, {}, 0, QString::fromLatin1(key).toUpper(), cToolbar::BTNS_AUTOSIZE, key);
        for (const auto &[button, state] : c.steps) {
            bar.SetButtonTextVisible(button, state);
            // Button c has to exist before the next step, which in one case shows its caption and
            // thereby brings back all three.
            if (button == QLatin1String("b") && !state)
                bar.AddButton({}, 0, {}, 0, QStringLiteral("C"), cToolbar::BTNS_AUTOSIZE, QStringLiteral("c"));
        }
        if (bar.ButtonCount() < 3)
            bar.AddButton({}, 0, {}, 0, QStringLiteral("C"), cToolbar::BTNS_AUTOSIZE, QStringLiteral("c"));
        QList<bool> shown;
        for (const char *key : {"a", "b", "c"}) {
            auto *button = qobject_cast<QAbstractButton *>(bar.ButtonWidget(key));
            ASSERT_NE(button, nullptr) << c.what;
            // The bar's answer is checked against the text the button widget really carries, so
            // the two cannot drift apart.
            EXPECT_EQ(bar.ButtonTextVisible(key), !button->text().isEmpty()) << c.what << " " << key;
            shown << !button->text().isEmpty();
        }
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

TEST(Captions, EllipsesShortenACaptionThatDoesNotFit)
{
    BarWindow w;
    // Image index -1 means no picture, so the width is there for the caption.
    w.bar->AddButton({}, -1, {}, 0, QStringLiteral("Properties of the catalog"), cToolbar::BTNS_AUTOSIZE, "props");
    w.Show(600);
    auto *button = qobject_cast<cToolButton *>(w.bar->ButtonWidget("props"));
    ASSERT_NE(button, nullptr);
    const QString full = QStringLiteral("Properties of the catalog");
    struct Case {
        bool ellipses;
        bool narrow;
        bool shortened;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case &c : cases) {
        w.bar->SetButtonTextEllipses("props", c.ellipses);
        EXPECT_EQ(w.bar->ButtonTextEllipses("props"), c.ellipses);
        // Half of what the button asks for cannot hold the caption; the full hint can. Only the
        // first case, narrow and with ellipses on, may shorten the text.
        w.bar->SetButtonWidth("props", c.narrow ? button->sizeHint().width() / 2 : button->sizeHint().width());
        QApplication::processEvents();
        const QString shown = button->ShownCaption();
        if (c.shortened) {
            // The cut may end in the single ellipsis character or in three dots, so both are
            // accepted.
            EXPECT_TRUE(shown.endsWith(QChar(0x2026)) || shown.endsWith(QLatin1String("..."))) << shown.toStdString();
            EXPECT_LT(shown.size(), full.size());
            EXPECT_TRUE(full.startsWith(shown.left(3)));
        } else {
            EXPECT_EQ(shown, full);
        }
    }
}

} // namespace
} // namespace tamso
