/*
 * Drives the menu bar, tool bars, hosted windows and rebar with simulated keys, clicks and window
 * sizes, and checks signals, geometry and grabbed pixels. App() makes the one application object
 * and has to run before a test creates a widget; Shown does this itself and adds an active window
 * with its bars. Signals are counted by spies, which must exist before the input is sent. Where a
 * click or a menu's exec() blocks until a popup closes, a timer queued beforehand does the
 * choosing or closing from inside that wait.
 */
#include "bars_window.h"

#include "platform/twips.h"
#include "tests/uncut_texts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace tamso {
namespace {

using testing::BarsWindow;
using testing::SearchBar;

// Creates the application object on the first call and returns the same one afterwards. Qt allows
// a single one per process and needs it before widgets and pixmaps exist, so tests that build
// their own widgets call this first.
QApplication &App()
{
    // QApplication holds on to argc and argv for as long as it lives, so both are static; locals
    // would be gone once this function returned.
    static int argc = 1;
    static char name[] = "bars_test";
    static char *argv[] = {name, nullptr};
    // Never destroyed: the test pointer devices outlive a static one.
    static QApplication *app = [] {
        auto *made = new QApplication(argc, argv);
        // A fixed style and font keep sizes and pixels from following the desktop's settings.
        // HighlightedButtons relies on the style when it compares a single corner pixel with the
        // highlight colour.
        QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        return made;
    }();
    return *app;
}

// The window shown and active, the address box focused.
struct Shown {
    // Declared before bars because members are initialised in the order of declaration: the
    // application object has to exist before BarsWindow creates its widgets.
    QApplication &app = App();
    BarsWindow bars;
    Shown()
    {
        bars.window.show();
        bars.window.activateWindow();
        // Activation is granted by the window system some time after show(), and without it there
        // is no focus widget to send keys to. This is an EXPECT because an ASSERT returns from its
        // function in a way a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&bars.window));
        // With the focus in a text box, a letter that the menus fail to swallow shows up as text,
        // which several tests look for.
        bars.txtAddress->setFocus();
        QApplication::processEvents();
    }
    ~Shown()
    {
        // Popups can be stacked, so the top one is closed until none is left. The open popup is
        // known to the whole application and not just to this window, and one left open would
        // receive the next test's keys. The body runs before the bars are destroyed, while their
        // menus still exist.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    QMenuBar *MenuBar() { return bars.cToolbar1->MenuBarWidget(); }
    // Where the keyboard goes now: the open popup, else the focus.
    QWidget *KeyTarget()
    {
        // QTest sends a key to exactly the widget it is given. Qt itself gives the keyboard to an
        // open popup first, so that choice has to be made here.
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        return QApplication::focusWidget() ? QApplication::focusWidget() : &bars.window;
    }
    // Press and release, each sent where the keyboard goes at that moment
    // (a popup the press closed does not get the release).
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyPress(KeyTarget(), static_cast<Qt::Key>(key), modifiers);
        // Lets work posted by the press run, so that the release finds the popup that is open, or
        // no longer open, by then.
        QApplication::processEvents();
        QTest::keyRelease(KeyTarget(), static_cast<Qt::Key>(key), modifiers);
        QApplication::processEvents();
    }
    void Choose(QAction *action)
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // A failed ASSERT leaves only this helper and not the test that called it, so callers
        // check that the right menu is open first and look at the outcome afterwards.
        ASSERT_NE(menu, nullptr);
        // Near the item's left end: a long item can reach past the screen.
        const QRect item = menu->actionGeometry(action);
        const QPoint at(item.left() + 20, item.center().y());
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
};

// --- Menu bar ---------------------------------------------------------------------

TEST(MenuBar, OneButtonPerTopLevelMenu)
{
    Shown s;
    cToolbar &bar = *s.bars.cToolbar1;
    EXPECT_TRUE(bar.IsMenubar());
    EXPECT_EQ(bar.ButtonCount(), 5);
    EXPECT_EQ(bar.ButtonCaption(2), QStringLiteral("&Search"));
    EXPECT_EQ(bar.ImageSource(), cToolbar::ImageNone);
    EXPECT_EQ(bar.hWnd()->objectName(), QStringLiteral("cToolbar1"));
    // Adding the bar as a band has made its window a child of the rebar, so the position of that
    // window is measured from the rebar's corner and not from the main window's.
    EXPECT_EQ(bar.hWnd()->parentWidget(), s.bars.cReBar1);
}

TEST(MenuBar, AltFOpensFileAndChoosingReportsTheCleanCaptionOnce)
{
    Shown s;
    QSignalSpy clicks(s.bars.cToolbar1, &cToolbar::MenubarClick);
    QSignalSpy buttons(s.bars.cToolbar1, &cToolbar::ButtonClick);
    int triggered = 0;
    // The choice is followed along two paths: the menu item's own triggered signal and the bar's
    // MenubarClick. Each must come exactly once, since an item that fires twice would carry out
    // its command twice.
    QObject::connect(s.bars.mnuOpen, &QAction::triggered, [&] { ++triggered; });
    s.Key(Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), s.bars.mnuFile);
    EXPECT_EQ(buttons.count(), 1); // the File button, before its popup
    EXPECT_TRUE(s.bars.txtAddress->text().isEmpty());
    s.Choose(s.bars.mnuOpen);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), QStringLiteral("Open"));
    EXPECT_EQ(clicks.at(0).at(1).value<QAction *>(), s.bars.mnuOpen);
    EXPECT_EQ(triggered, 1); // the item itself fired once, and nothing twice
    EXPECT_EQ(s.bars.dispatched, QStringList{QStringLiteral("Open")});
}

TEST(MenuBar, ARecentPathWithAmpersandAndOver200CharactersDispatches)
{
    Shown s;
    QSignalSpy clicks(s.bars.cToolbar1, &cToolbar::MenubarClick);
    s.Key(Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), s.bars.mnuFile);
    s.Choose(s.bars.mnuRecent);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_GT(s.bars.recentPath.size(), 200);
    // The caption lost its "&" and dots; the item chosen still names it.
    EXPECT_FALSE(clicks.at(0).at(0).toString().contains(QLatin1Char('&')));
    EXPECT_EQ(clicks.at(0).at(1).value<QAction *>(), s.bars.mnuRecent);
    // The entry holds the complete path although the reported caption was cleaned. A handler for
    // such items has to work from the QAction in the second argument, because the cleaned text can
    // no longer be turned back into the path.
    EXPECT_EQ(s.bars.dispatched, QStringList{QStringLiteral("open:") + s.bars.recentPath});
}

TEST(MenuBar, LeftAndRightSwitchPopupsAndEscapeLeavesTheButtonHot)
{
    Shown s;
    s.Key(Qt::Key_F, Qt::AltModifier);
    ASSERT_EQ(QApplication::activePopupWidget(), s.bars.mnuFile);
    // The open menu moves from button 0 to 1 and 2, then back to 1 and 0. One more step to the
    // left wraps to 4, the last of the five.
    s.Key(Qt::Key_Right);
    EXPECT_EQ(QApplication::activePopupWidget(), s.bars.mnuEdit);
    s.Key(Qt::Key_Right);
    EXPECT_EQ(QApplication::activePopupWidget(), s.bars.mnuSearch);
    s.Key(Qt::Key_Left);
    s.Key(Qt::Key_Left);
    EXPECT_EQ(QApplication::activePopupWidget(), s.bars.mnuFile);
    s.Key(Qt::Key_Left); // wraps to the last
    EXPECT_EQ(QApplication::activePopupWidget(), s.bars.mnuHelp);
    s.Key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Escape closes the popup only. The button it belonged to, now Help, stays hot, and File,
    // where the walk began, does not.
    EXPECT_TRUE(s.bars.cToolbar1->ButtonHot(4));
    EXPECT_FALSE(s.bars.cToolbar1->ButtonHot(0));
}

TEST(MenuBar, AltAloneThenALetterOpensTheMenuWithoutTypingIt)
{
    Shown s;
    s.Key(Qt::Key_Alt);
    EXPECT_TRUE(s.bars.cToolbar1->ButtonHot(0)); // keyboard mode: the first button hot
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // In keyboard menu mode a letter works as a mnemonic without Alt held. The empty address box
    // below shows that the key was used up and never reached the focused widget.
    s.Key(Qt::Key_E);
    EXPECT_EQ(QApplication::activePopupWidget(), s.bars.mnuEdit);
    EXPECT_TRUE(s.bars.txtAddress->text().isEmpty());
}

TEST(MenuBar, AClickThatChoosesNothingIsOnlyAButtonClick)
{
    Shown s;
    QSignalSpy clicks(s.bars.cToolbar1, &cToolbar::MenubarClick);
    QSignalSpy buttons(s.bars.cToolbar1, &cToolbar::ButtonClick);
    QMenuBar *bar = s.MenuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(s.bars.mnuEdit->menuAction()).center());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), s.bars.mnuEdit);
    ASSERT_EQ(buttons.count(), 1);
    // Index 1 is Edit. ButtonClick tells that a menu's button was pressed, while MenubarClick
    // waits for an item to be chosen, so leaving with Escape gives the first without the second.
    EXPECT_EQ(buttons.at(0).at(0).toInt(), 1);
    s.Key(Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(MenuBar, AltF4OpensNoMenu)
{
    Shown s;
    QSignalSpy clicks(s.bars.cToolbar1, &cToolbar::MenubarClick);
    QSignalSpy buttons(s.bars.cToolbar1, &cToolbar::ButtonClick);
    // Holding Alt does not make a key a mnemonic by itself: F4 stands for no caption's letter, so
    // the menu bar must stay out of it.
    s.Key(Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(buttons.count(), 0);
}

// Which menu-bar buttons are drawn highlighted: the corner of each item in
// the highlight colour.
std::vector<int> HighlightedButtons(QMenuBar *bar)
{
    const QImage image = bar->grab().toImage();
    // The colour is taken from the active palette group because the test window is the active one;
    // other groups may have another highlight.
    const QColor highlight = bar->palette().color(QPalette::Active, QPalette::Highlight);
    std::vector<int> drawn;
    for (int i = 0; i < bar->actions().size(); ++i) {
        const QRect item = bar->actionGeometry(bar->actions().at(i));
        // Two pixels in from the corner lies within the item's background but away from its
        // centred text. The match is exact, which works only while the style fills the item with
        // the plain colour.
        if (image.pixelColor(item.left() + 2, item.top() + 2) == highlight)
            drawn.push_back(i);
    }
    return drawn;
}

// One key stroke in a table row. The modifiers default to none, so {Qt::Key_Alt} on its own is a
// complete step.
struct KeyStep {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

TEST(MenuBar, KeyboardMenuModeDrawsTheHotButton)
{
    struct Case {
        const char *what;
        std::vector<KeyStep> keys;
        std::vector<int> drawn;
    };
    const Case cases[] = {
        {"Alt: the first button", {{Qt::Key_Alt}}, {0}},
        {"Alt, Right: the second", {{Qt::Key_Alt}, {Qt::Key_Right}}, {1}},
        {"Alt, Left: wraps to the last", {{Qt::Key_Alt}, {Qt::Key_Left}}, {4}},
        {"Esc closing the Edit popup: Edit stays hot", {{Qt::Key_E, Qt::AltModifier}, {Qt::Key_Escape}}, {1}},
        {"Alt twice: nothing", {{Qt::Key_Alt}, {Qt::Key_Alt}}, {}},
    };
    for (const Case &c : cases) {
        // A new window for each row, so that neither a hot button nor keyboard menu mode carries
        // over from the row before.
        Shown s;
        // The pixel test means something only under this style, so another one stops the test here
        // and gives no misleading colour failures.
        ASSERT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));
        EXPECT_TRUE(HighlightedButtons(s.MenuBar()).empty()) << c.what;
        for (const KeyStep &step : c.keys)
            s.Key(step.key, step.modifiers);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.what;
        EXPECT_EQ(HighlightedButtons(s.MenuBar()), c.drawn) << c.what;
    }
    // The mouse over a button, and ButtonHot let, draw it the same way.
    Shown s;
    QMenuBar *bar = s.MenuBar();
    QTest::mouseMove(bar, bar->actionGeometry(bar->actions().at(2)).center());
    EXPECT_EQ(HighlightedButtons(bar), std::vector<int>{2});
    EXPECT_TRUE(s.bars.cToolbar1->ButtonHot(2));
    // Making button 3 hot takes the state away from button 2, which the mouse had set: at most one
    // button is hot at a time, whichever way it became so.
    s.bars.cToolbar1->SetButtonHot(3, true);
    EXPECT_EQ(HighlightedButtons(bar), std::vector<int>{3});
    EXPECT_FALSE(s.bars.cToolbar1->ButtonHot(2));
    s.bars.cToolbar1->SetButtonHot(3, false);
    EXPECT_TRUE(HighlightedButtons(bar).empty());
}

TEST(MenuBar, KeySequences)
{
    struct Case {
        const char *what;
        std::vector<KeyStep> keys;
        int popup; // the menu open at the end, by its button; -1 none
        std::vector<int> clicks; // ButtonClick, in order
        int beeps;
        bool keyboardMode;
        int hot;
    };
    // Clicks count buttons that were pressed, not menus that were shown. In "Alt+F, Right" the
    // arrow moves on to Edit, so the open popup and the hot button are 1, while the list of clicks
    // holds just 0 for File.
    const Case cases[] = {
        {"Alt, q: a beep ends the mode; Down opens nothing",
         {{Qt::Key_Alt}, {Qt::Key_Q}, {Qt::Key_Down}}, -1, {}, 1, false, -1},
        {"Alt+F, Esc, Esc, Down: the second Esc and Down reach no menu",
         {{Qt::Key_F, Qt::AltModifier}, {Qt::Key_Escape}, {Qt::Key_Escape}, {Qt::Key_Down}}, -1, {0}, 0, false, 0},
        {"Alt+F, Right: one click, for File", {{Qt::Key_F, Qt::AltModifier}, {Qt::Key_Right}}, 1, {0}, 0, false, 1},
        {"Alt, Right, Right, Down: opens Search", {{Qt::Key_Alt}, {Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Down}},
         2, {2}, 0, false, 2},
        {"Alt, Right, Enter: opens Edit", {{Qt::Key_Alt}, {Qt::Key_Right}, {Qt::Key_Return}}, 1, {1}, 0, false, 1},
        {"Alt, h: opens Help by its mnemonic", {{Qt::Key_Alt}, {Qt::Key_H}}, 4, {4}, 0, false, 4},
        {"Alt, Left: the last button hot", {{Qt::Key_Alt}, {Qt::Key_Left}}, -1, {}, 0, true, 4},
        {"Alt, Esc: nothing hot", {{Qt::Key_Alt}, {Qt::Key_Escape}}, -1, {}, 0, false, -1},
        {"Alt+E, Left, Left: File, then Help", {{Qt::Key_E, Qt::AltModifier}, {Qt::Key_Left}, {Qt::Key_Left}}, 4, {1},
         0, false, 4},
    };
    for (const Case &c : cases) {
        Shown s;
        // In the order of the bar's buttons, so that the popup index of a case can be used
        // directly.
        QMenu *menus[] = {s.bars.mnuFile, s.bars.mnuEdit, s.bars.mnuSearch, s.bars.mnuView, s.bars.mnuHelp};
        cToolbar &bar = *s.bars.cToolbar1;
        int beeps = 0;
        // The hook belongs to the class and outlives this window, yet it refers to a local
        // counter. It is cleared at the end of each round, and an ASSERT added in between would
        // return early and leave it pointing at a variable that is gone.
        cToolbar::SetBeepHook([&beeps] { ++beeps; });
        QSignalSpy clicks(&bar, &cToolbar::ButtonClick);
        for (const KeyStep &step : c.keys)
            s.Key(step.key, step.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), c.popup < 0 ? nullptr : menus[c.popup]) << c.what;
        if (c.popup >= 0 && c.keys.front().key == Qt::Key_Alt) {
            // Opened from keyboard menu mode: its first item selected.
            EXPECT_EQ(menus[c.popup]->activeAction(), menus[c.popup]->actions().front()) << c.what;
        }
        std::vector<int> clicked;
        // The first argument of each recorded signal is the button's index. Comparing the whole
        // list checks the order as well as the number of clicks.
        for (const QList<QVariant> &click : clicks)
            clicked.push_back(click.at(0).toInt());
        EXPECT_EQ(clicked, c.clicks) << c.what;
        EXPECT_EQ(beeps, c.beeps) << c.what;
        EXPECT_EQ(bar.InKeyboardMenuMode(), c.keyboardMode) << c.what;
        // Goes through all the buttons and not just the expected one, so a second hot button fails
        // as well. A hot value of -1 matches no index and asks for none.
        for (int i = 0; i < bar.ButtonCount(); ++i)
            EXPECT_EQ(bar.ButtonHot(i), i == c.hot) << c.what << " button " << i;
        EXPECT_TRUE(s.bars.txtAddress->text().isEmpty()) << c.what;
        cToolbar::SetBeepHook({});
    }
}

TEST(MenuBar, PopupsOpenBelowTheButtonOrAtItsTopRightCorner)
{
    for (int align : {0, 1}) {
        Shown s;
        s.bars.cToolbar1->SetDropDownAlign(align);
        s.Key(Qt::Key_E, Qt::AltModifier);
        ASSERT_EQ(QApplication::activePopupWidget(), s.bars.mnuEdit) << align;
        const QRect item = s.MenuBar()->actionGeometry(s.bars.mnuEdit->menuAction());
        // QRect counts its right and bottom edges as the last pixel inside, so one is added to
        // reach the first pixel outside: the popup touches the button without covering it.
        const QPoint corner = align == 1 ? item.topRight() + QPoint(1, 0) : item.bottomLeft() + QPoint(0, 1);
        EXPECT_EQ(s.bars.mnuEdit->pos(), s.MenuBar()->mapToGlobal(corner)) << align;
    }
}

TEST(MenuBar, KeysReachOnlyTheBarOfTheActiveWindow)
{
    Shown s;
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::keyClick(&other, Qt::Key_Alt);
    EXPECT_FALSE(s.bars.cToolbar1->InKeyboardMenuMode());
    // Asks the key handler directly as well. It must return false for Alt while another window is
    // active, which leaves the key to others, and must not enter the mode.
    EXPECT_FALSE(s.bars.cToolbar1->MenubarKeyDown(Qt::Key_Alt, false, false));
}

// An office-style tool bar underlines its captions' mnemonics while a menu
// is open or its window's menu bar is in keyboard menu mode, and is drawn
// again as that starts and ends.
TEST(MenuBar, OfficeToolBarsUnderlineMnemonicsWhileTheMenusAreInUse)
{
    struct Case {
        const char *what;
        std::vector<KeyStep> keys;
        bool contextMenu; // a menu of the window opened as well
        bool shown;
    };
    const Case cases[] = {
        {"nothing", {}, false, false},
        {"Alt: keyboard menu mode", {{Qt::Key_Alt}}, false, true},
        {"Alt twice: the mode ended", {{Qt::Key_Alt}, {Qt::Key_Alt}}, false, false},
        {"Alt+F: the File popup open", {{Qt::Key_F, Qt::AltModifier}}, false, true},
        {"Alt+F, Esc: all over", {{Qt::Key_F, Qt::AltModifier}, {Qt::Key_Escape}}, false, false},
        {"a context menu open", {}, true, true},
    };
    for (const Case &c : cases) {
        Shown s;
        cToolbar *bar = s.bars.cToolbar2;
        bar->SetDrawStyle(2);
        // The caption needs an ampersand, or there would be no letter to underline and the
        // pictures compared below could not differ.
        bar->SetButtonCaption("back", QStringLiteral(" &Back"));
        QApplication::processEvents();
        auto *back = qobject_cast<cToolButton *>(bar->ButtonWidget("back"));
        ASSERT_NE(back, nullptr);
        // Taken before the first key, as the look without underlines that the later picture is
        // compared with.
        const QImage plain = back->grab().toImage();
        for (const KeyStep &step : c.keys)
            s.Key(step.key, step.modifiers);
        QMenu context;
        context.addAction(QStringLiteral("Item"));
        // popup() returns at once, unlike exec(), so the checks below run while the menu is open.
        if (c.contextMenu)
            context.popup(s.bars.window.mapToGlobal(QPoint(400, 300)));
        EXPECT_EQ(bar->MnemonicsShown(), c.shown) << c.what;
        // What the button was told, and so how it draws.
        EXPECT_EQ(back->MnemonicsShown(), c.shown) << c.what;
        EXPECT_EQ(back->grab().toImage() != plain, c.shown) << c.what;
        context.hide();
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (!c.keys.empty() || c.contextMenu) {
            // Closing the popups does not end a keyboard menu mode that is still on. Escape given
            // straight to the handler does, after which the button must have been told to drop its
            // underlines.
            s.bars.cToolbar1->MenubarKeyDown(Qt::Key_Escape, false, false);
            EXPECT_FALSE(back->MnemonicsShown()) << c.what << ": all closed";
        }
    }

    // The keyboard menu mode of another window's menu bar is not this one's.
    Shown first;
    first.bars.cToolbar2->SetDrawStyle(2);
    Shown second;
    second.bars.cToolbar2->SetDrawStyle(2);
    // The second window was shown last and is the active one, so Alt reaches its menu bar and the
    // first window's bars must not react.
    second.Key(Qt::Key_Alt);
    ASSERT_TRUE(second.bars.cToolbar1->InKeyboardMenuMode());
    EXPECT_TRUE(second.bars.cToolbar2->MnemonicsShown());
    EXPECT_FALSE(first.bars.cToolbar2->MnemonicsShown());
}

TEST(MenuBar, AMenuOpenedFromAToolbarDropDownDoesNotReportThroughTheMenuBar)
{
    Shown s;
    QSignalSpy clicks(s.bars.cToolbar1, &cToolbar::MenubarClick);
    QAction *chosen = nullptr;
    QObject::connect(s.bars.cToolbar2, &cToolbar::DropDownPress, [&](int index) {
        int x = 0, y = 0;
        s.bars.cToolbar2->GetDropDownPosition(index, x, y);
        // exec() below does not return until the menu closes, so the choice is queued first and
        // runs inside the menu's own event loop.
        QTimer::singleShot(0, [&] { s.Choose(s.bars.mnuSearchDialog); });
        chosen = s.bars.mnuSearch->exec(s.bars.window.mapToGlobal(QPoint(TwipsToPixels(x), TwipsToPixels(y))));
    });
    QWidget *search = s.bars.cToolbar2->ButtonWidget("search");
    // Three pixels from the right edge is on the arrow part of the split button, which asks for
    // the drop-down and does not count as a click on the face.
    QTest::mouseClick(search, Qt::LeftButton, {}, QPoint(search->width() - 3, search->height() / 2));
    EXPECT_EQ(chosen, s.bars.mnuSearchDialog);
    // The same mnuSearch also hangs on the menu bar. A choice made after opening it from the tool
    // bar is returned by exec() and must not be reported a second time as a menu bar click.
    EXPECT_EQ(clicks.count(), 0);
}

TEST(ToolbarPictures, EverySetHasItsPicturesTwice)
{
    // Pixmaps need the application object, even though no window is made here.
    App();
    const std::pair<ToolbarSet, int> sets[] = {
        {ToolbarSet::Standard, 13}, {ToolbarSet::Advanced, 5}, {ToolbarSet::SearchList, 11}, {ToolbarSet::SearchBar, 3}};
    for (const auto &[set, count] : sets) {
        const QList<QPixmap> normal = ToolbarPictures(set);
        const QList<QPixmap> disabled = ToolbarPictures(set, true);
        ASSERT_EQ(normal.size(), count);
        ASSERT_EQ(disabled.size(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(normal[i].size(), QSize(16, 16));
            EXPECT_EQ(disabled[i].size(), QSize(16, 16));
            // Guards against a disabled set that is only a copy of the normal one, in which case a
            // disabled button would look usable.
            EXPECT_NE(normal[i].toImage(), disabled[i].toImage());
        }
    }
}

// --- Tool bar buttons -----------------------------------------------------------------

QPoint ArrowPoint(QWidget *button)
{
    // The widget must be a cToolButton: for anything else the cast gives null, and the style call
    // below needs a real one.
    auto *tool = qobject_cast<cToolButton *>(button);
    QStyleOptionToolButton option;
    option.initFrom(tool);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    // The style splits a tool button into face and arrow only when the option says it has a menu
    // part. Asking for the rectangle saves the tests from assuming an arrow width that belongs to
    // the style.
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    const QRect arrow =
        tool->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, tool);
    return arrow.center();
}

TEST(ToolbarButtons, ClicksAndDropDownsByStyle)
{
    Shown s;
    cToolbar &bar = *s.bars.cToolbar2;
    struct Case {
        const char *what;
        const char *key;
        bool arrow; // press on the arrow part
        bool enabled;
        int clicks;
        int dropDowns;
    };
    // An enabled button answers a press with exactly one of the two signals, the split button
    // according to the part that was hit. A disabled one sends neither, on its face or on its
    // arrow.
    const Case cases[] = {
        {"a plain button", "open", false, true, 1, 0},
        {"the face of a split button", "search", false, true, 1, 0},
        {"the arrow of a split button", "search", true, true, 0, 1},
        {"a whole drop-down", "view", false, true, 0, 1},
        {"a disabled button", "save", false, false, 0, 0},
        {"a disabled split arrow", "options", true, false, 0, 0},
    };
    for (const Case &c : cases) {
        bar.SetButtonEnabled(c.key, c.enabled);
        QSignalSpy clicks(&bar, &cToolbar::ButtonClick);
        QSignalSpy dropDowns(&bar, &cToolbar::DropDownPress);
        QWidget *button = bar.ButtonWidget(c.key);
        ASSERT_NE(button, nullptr) << c.what;
        // Six pixels from the left is on the face whatever the button's width, away from an arrow
        // at the right.
        const QPoint at = c.arrow ? ArrowPoint(button) : QPoint(6, button->height() / 2);
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
        EXPECT_EQ(clicks.count(), c.clicks) << c.what;
        EXPECT_EQ(dropDowns.count(), c.dropDowns) << c.what;
        const int index = bar.ButtonIndex(c.key);
        if (c.clicks) {
            EXPECT_EQ(clicks.at(0).at(0).toInt(), index) << c.what;
        }
        if (c.dropDowns) {
            EXPECT_EQ(dropDowns.at(0).at(0).toInt(), index) << c.what;
        }
        // The rows share one tool bar, so each puts its button back to enabled for those that
        // follow.
        bar.SetButtonEnabled(c.key, true);
    }
}

TEST(ToolbarButtons, IndexAndKeyRules)
{
    App();
    QWidget owner;
    cToolbar bar(&owner);
    EXPECT_EQ(bar.AddButton("x"), -1); // no bar yet
    EXPECT_EQ(bar.ButtonCount(), 0);
    bar.CreateToolbar(16, true, true);
    EXPECT_EQ(bar.AddButton("A", -1, {}, 0, "a", 0x10, "a"), 0);
    EXPECT_EQ(bar.AddButton("B", -1, {}, 0, "b", 0x10, "b"), 1);
    EXPECT_EQ(bar.AddButton("C", -1, "a", 0, "c", 0x10, "c"), 0);       // before "a"
    EXPECT_EQ(bar.AddButton("D", -1, "nothing", 0, "d", 0x10, "d"), 3); // unknown: appended
    // The order so far is c, a, b, d. Inserting before index 1 gives c, 42, a, b, d, which the
    // loop below reads back by key.
    EXPECT_EQ(bar.AddButton("E", -1, "1", 0, "e", 0x10, "42"), 1);      // "1" is an index
    const QStringList order = {"c", "42", "a", "b", "d"};
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(bar.ButtonKey(i), order[i]);
    // There are five buttons, so 5 is the first index past the end.
    EXPECT_EQ(bar.ButtonKey(5), QString());
    EXPECT_EQ(bar.ButtonKey(-1), QString());
    EXPECT_EQ(bar.ButtonIndex("42"), -1); // a digit key is an index, here past the end
    EXPECT_EQ(bar.ButtonToolTip(1), QStringLiteral("E"));
    // A button that names nothing: getters answer nothing, setters do nothing.
    EXPECT_EQ(bar.ButtonToolTip("zz"), QString());
    EXPECT_FALSE(bar.ButtonEnabled("zz"));
    EXPECT_EQ(bar.ButtonWidth("zz"), 0);
    bar.SetButtonEnabled("zz", false);
    // Calls that must have no effect. The loop after them goes over all the buttons, in case a
    // wrong name was taken for some real one.
    bar.SetButtonCaption(9, "nine");
    for (int i = 0; i < bar.ButtonCount(); ++i)
        EXPECT_TRUE(bar.ButtonEnabled(i));
    bar.SetButtonEnabled("b", false);
    EXPECT_FALSE(bar.ButtonEnabled(3));
    bar.RemoveButton("a");
    EXPECT_EQ(bar.ButtonCount(), 4);
    // Once "a" is gone from index 2, "b" moves down from 3. Indexes follow the present order, so
    // one kept across a removal names another button, while a key still finds the same one.
    EXPECT_EQ(bar.ButtonIndex("b"), 2);
}

TEST(ToolbarButtons, SeparatorFollowsTheOnlyButtonBetweenSeparators)
{
    App();
    QWidget owner;
    cToolbar bar(&owner);
    bar.CreateToolbar();
    // An empty key stands for a separator and gets style 1. The bar then holds a at 0, a separator
    // at 1, b at 2, a separator at 3 and c at 4.
    for (const char *key : {"a", "", "b", "", "c"})
        bar.AddButton(key, -1, {}, 0, "", *key ? 0x10 : 1, key);
    bar.SetButtonVisible("b", false);
    // With b hidden the two separators would stand side by side, so the one after it goes too and
    // the one before it stays. Showing b brings separator 3 back.
    EXPECT_FALSE(bar.ButtonVisible(3));
    EXPECT_TRUE(bar.ButtonVisible(1));
    bar.SetButtonVisible("b", true);
    EXPECT_TRUE(bar.ButtonVisible(3));
}

TEST(ToolbarButtons, GroupButtonsKeepOneChecked)
{
    App();
    QWidget owner;
    cToolbar bar(&owner);
    bar.CreateToolbar();
    for (const char *key : {"x", "y", "z"})
        bar.AddButton(key, -1, {}, 0, key, 0x06, key);
    owner.show();
    // The last key comes twice on purpose: a second click on the checked button of a group must
    // leave it checked, where a lone check button would switch off.
    for (const char *key : {"y", "z", "z"}) {
        QTest::mouseClick(bar.ButtonWidget(key), Qt::LeftButton);
        for (const char *other : {"x", "y", "z"})
            EXPECT_EQ(bar.ButtonChecked(other), QString::fromUtf8(other) == key) << key << other;
    }
}

TEST(ToolbarButtons, MnemonicOnAPlainToolbar)
{
    Shown s;
    cToolbar &bar = *s.bars.cToolbar3;
    // This bar is no menu bar, so Alt and the letter click the button directly and open nothing,
    // although the focus is in the address box.
    bar.SetButtonCaption("update", " &Update");
    QSignalSpy clicks(&bar, &cToolbar::ButtonClick);
    s.Key(Qt::Key_U, Qt::AltModifier);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), bar.ButtonIndex("update"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST(ToolbarButtons, DisabledButtonPaintsItsDisabledImage)
{
    App();
    const QColor normal(0, 0, 255), disabled(255, 0, 0);
    auto solid = [](QColor colour) {
        QPixmap picture(16, 16);
        picture.fill(colour);
        return QList<QPixmap>{picture};
    };
    QWidget owner;
    cToolbar bar(&owner);
    bar.SetImageSource(cToolbar::ImageLists);
    bar.SetImageList(solid(normal), cToolbar::TB_SETIMAGELIST);
    bar.SetImageList(solid(disabled), cToolbar::TB_SETDISABLEDIMAGELIST);
    bar.CreateToolbar(16);
    // The caption is left empty so that the picture is all the button shows and its middle pixel
    // has the picture's colour. "Save" is only the tool tip.
    bar.AddButton("Save", 0, {}, 0, "", 0x10, "save");
    owner.resize(100, 40);
    owner.show();
    QWidget *button = bar.ButtonWidget("save");
    // Grabs the button anew at each call, so one helper serves both before and after the change of
    // state.
    const auto centre = [button] {
        const QImage image = button->grab().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    EXPECT_EQ(centre(), normal);
    bar.SetButtonEnabled("save", false);
    EXPECT_EQ(centre(), disabled);
}

TEST(ToolbarButtons, PicturesFromListsAndStrips)
{
    App();
    auto solid = [](QColor colour, int count = 1) {
        QList<QPixmap> list;
        for (int i = 0; i < count; ++i) {
            QPixmap picture(16, 16);
            picture.fill(colour);
            list << picture;
        }
        return list;
    };
    QWidget owner;
    cToolbar bar(&owner);
    bar.SetImageSource(cToolbar::ImageLists);
    bar.SetImageList(solid(Qt::blue), cToolbar::TB_SETIMAGELIST);
    bar.SetImageList(solid(Qt::green), cToolbar::TB_SETHOTIMAGELIST);
    bar.SetImageList(solid(Qt::yellow), 9999); // no such list: nothing kept
    bar.CreateToolbar(16);
    bar.AddButton("a", 0, {}, 0, "", 0x10, "a");
    bar.AddButton("b", 3, {}, 0, "", 0x10, "b"); // past the list: no picture
    auto *a = qobject_cast<QToolButton *>(bar.ButtonWidget("a"));
    auto *b = qobject_cast<QToolButton *>(bar.ButtonWidget("b"));
    // The lists arrive as the modes of one icon: the ordinary list as Normal and the hot list as
    // Active.
    EXPECT_EQ(a->icon().pixmap(16, QIcon::Normal).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(a->icon().pixmap(16, QIcon::Active).toImage().pixelColor(8, 8), QColor(Qt::green));
    EXPECT_TRUE(b->icon().isNull());

    // A strip of square pictures, cut at the bar's button size; its key
    // colour (the bottom-left pixel's, magenta) is transparent wherever it
    // appears, every other pixel opaque.
    QPixmap strip(48, 16);
    strip.fill(Qt::red);
    {
        // The painter has a block of its own, because it must be finished before the pixmap is
        // used elsewhere.
        QPainter painter(&strip);
        painter.fillRect(QRect(16, 0, 16, 16), Qt::cyan);
        painter.fillRect(QRect(0, 15, 1, 1), Qt::magenta);
        // In the strip this block starts at x 20. The second picture begins at 16, so there it
        // covers (4, 2) to (5, 3), and (3, 2) beside it has to stay opaque.
        painter.fillRect(QRect(20, 2, 2, 2), Qt::magenta);
    }
    bar.SetImagePicture(strip);
    bar.SetImageSource(cToolbar::ImageFromPicture);
    // Image 3 does not exist in the strip either, which holds pictures 0 to 2, so b is given the
    // second one. Both buttons were made before the source changed and still pick up the new
    // pictures.
    bar.SetButtonImage("b", 1);
    const QImage bImage = b->icon().pixmap(16).toImage();
    const QImage aImage = a->icon().pixmap(16).toImage();
    EXPECT_EQ(bImage.pixelColor(8, 8), QColor(Qt::cyan));
    EXPECT_EQ(aImage.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(qAlpha(aImage.pixel(0, 15)), 0);
    EXPECT_EQ(qAlpha(bImage.pixel(4, 2)), 0);
    EXPECT_EQ(qAlpha(bImage.pixel(3, 2)), 255);
    // The same strip read from a bitmap file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("strip.bmp"));
    ASSERT_TRUE(strip.save(file, "BMP"));
    bar.SetImageFile(file);
    bar.SetImageSource(cToolbar::ImageFromFile);
    // The key colour is found again from the file's own bottom-left pixel, so the same corner is
    // clear without being told which colour to drop.
    EXPECT_EQ(qAlpha(a->icon().pixmap(16).toImage().pixel(0, 15)), 0);
    EXPECT_EQ(a->icon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // No pictures at all: text only, as on a menu bar.
    bar.SetImageSource(cToolbar::ImageNone);
    EXPECT_EQ(bar.ToolBarWidget()->iconSize(), QSize(0, 0));
}

TEST(ToolbarButtons, ChevronShowsTheButtonsThatDoNotFit)
{
    Shown s;
    s.bars.window.resize(760, 300);
    QApplication::processEvents();
    cToolbar &bar = *s.bars.cToolbar3;
    QStringList hidden;
    for (int i = 0; i < bar.ButtonCount(); ++i) {
        QWidget *button = bar.ButtonWidget(i);
        // The expected list comes from what is hidden at this width and is not written out, so it
        // does not depend on font metrics. Captions are trimmed because they may begin with a
        // space that the copies do not show.
        if (button && !button->isVisible() && !(bar.ButtonStyle(i) & 1)) // separators are no buttons
            hidden << bar.ButtonCaption(i).trimmed();
    }
    ASSERT_FALSE(bar.ButtonWidget("password")->isVisible());
    QSignalSpy clicks(&bar, &cToolbar::ButtonClick);
    // The bar's own chevron button shows them in the chevron popup, which
    // stays until a choice or a click elsewhere closes it.
    auto *chevron = bar.ToolBarWidget()->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    // This is the object name Qt gives the extension button of a QToolBar. It has to be looked up
    // by name, as QToolBar has no function that returns it.
    ASSERT_NE(chevron, nullptr);
    ASSERT_TRUE(chevron->isVisible());
    QStringList listed;
    // Runs while the click on the chevron is still waiting for its popup. If no popup or copy is
    // found it returns with an empty list, and the comparison below then fails.
    QTimer::singleShot(0, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        auto *copy = popup ? popup->findChild<QToolBar *>(QStringLiteral("chevronCopy")) : nullptr;
        if (!copy)
            return;
        const QList<cToolButton *> faces = copy->findChildren<cToolButton *>();
        for (cToolButton *face : faces)
            listed << face->text();
        // The click comes after all the texts are read, because choosing a button closes the popup
        // that holds the copies.
        if (!faces.isEmpty())
            QTest::mouseClick(faces.last(), Qt::LeftButton, {}, QPoint(6, faces.last()->height() / 2));
    });
    QTimer::singleShot(3000, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close(); // never hang the test
    });
    QTest::mouseClick(chevron, Qt::LeftButton);
    // The order is compared too, so the popup must list the buttons as they stand on the bar.
    EXPECT_EQ(listed, hidden) << "exactly the buttons that do not fit";
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(listed.last(), QStringLiteral("Password"));
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), bar.ButtonIndex("password"));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the choice closed the popup";

    // A click elsewhere closes it without a choice.
    // Through the window system, as a real click comes (a click sent
    // straight to the widget passes the popup by).
    bool closed = false;
    QTimer::singleShot(0, [&] {
        // A popup may be deleted as it closes. QPointer turns null in that case, so both a deleted
        // and a hidden popup can be recognised below.
        QPointer<QWidget> popup = QApplication::activePopupWidget();
        ASSERT_FALSE(popup.isNull());
        // At y 250 in a window 300 high the point lies well below the bars, so the click hits
        // neither the popup nor a button.
        QTest::mouseClick(s.bars.window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 250));
        // Noted straight after the click, inside the timer, so that a popup closed later by the
        // time limit does not pass for one closed by the click.
        closed = popup.isNull() || !popup->isVisible();
    });
    QTest::mouseClick(chevron, Qt::LeftButton);
    EXPECT_TRUE(closed) << "closed by the click, not by the test's time limit";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(clicks.count(), 1);
}

// A narrow bar: a first button (a bar always shows its first), then a
// plain button, a split button and a whole drop-down without room, each
// with a picture of its own colour.
struct NarrowBar {
    QWidget window;
    cToolbar *bar = nullptr;
    QMenu menu;
    QPoint menuAt; // where the last drop-down menu opened
    NarrowBar()
    {
        // A picture's place in the list is the image index given to its button below: yellow for
        // Home, then red, green and blue for the three that will not fit.
        QList<QPixmap> pictures;
        for (QColor colour : {QColor(Qt::yellow), QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            QPixmap picture(16, 16);
            picture.fill(colour);
            pictures << picture;
        }
        bar = new cToolbar(&window, QStringLiteral("cToolbar2"));
        bar->SetImageSource(cToolbar::ImageLists);
        bar->SetImageList(pictures, cToolbar::TB_SETIMAGELIST);
        bar->CreateToolbar(16, true, true); // not wrappable: one row and a chevron
        bar->AddButton(QStringLiteral("Home"), 0, {}, 0, QStringLiteral(" Home"), 0x10, QStringLiteral("home"));
        bar->AddButton(QStringLiteral("Back"), 1, {}, 0, QStringLiteral(" Back"), 0x10, QStringLiteral("back"));
        // The styles decide what a press does: 0x10 is a plain button, 0x18 has a face and a
        // separate arrow, and 0x90 further down is a drop-down over its whole area.
        bar->AddButton(QStringLiteral("Options"), 2, {}, 0, QStringLiteral(" Options"), 0x18,
                       QStringLiteral("options"));
        bar->AddButton(QStringLiteral("View"), 3, {}, 0, QString(), 0x90, QStringLiteral("view"));
        menu.addAction(QStringLiteral("Details"));
        // The window's own handler: its menu where the bar says.
        QObject::connect(bar, &cToolbar::DropDownPress, &window, [this](int index) {
            // The position comes back in twips measured from the window, so it is converted to
            // pixels and then mapped to the screen.
            int x = 0, y = 0;
            bar->GetDropDownPosition(index, x, y);
            menuAt = window.mapToGlobal(QPoint(TwipsToPixels(x), TwipsToPixels(y)));
            // Queued before exec(), which blocks. The menu opens, closes by itself and lets the
            // test go on, and what remains is the place where it was shown.
            QTimer::singleShot(0, &menu, [this] { menu.close(); });
            menu.exec(menuAt);
        });
        window.resize(400, 100);
        // Thirty pixels leave room for little more than the first button. The bar is narrowed by
        // itself while the window stays wide, so a test can widen the bar again later.
        bar->hWnd()->setGeometry(0, 0, 30, 40);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QToolButton *Chevron()
    {
        return bar->ToolBarWidget()->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    }
};

// The x of the first pixel of colour in the middle row of a widget.
int FirstX(QWidget *widget, QColor colour)
{
    // Only the middle row is searched and the colour has to match exactly, so this suits solid
    // pictures centred in their widgets. If the colour is not found there, the result is -1.
    const QImage image = widget->grab().toImage();
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, image.height() / 2) == colour)
            return x;
    return -1;
}

TEST(Chevron, CopiesKeepTheirButtonsStyles)
{
    App();
    struct Case {
        const char *what;
        const char *face; // the copy's text
        bool arrow;
        int clicks;
        int dropDowns;
    };
    const Case cases[] = {
        {"a plain button", "Back", false, 1, 0},
        {"the face of a split button", "Options", false, 1, 0},
        {"the arrow of a split button", "Options", true, 0, 1},
        {"a whole drop-down", "View", false, 0, 1},
    };
    for (const Case &c : cases) {
        // Each row gets a new bar, so the clicks, the place of the menu and the popup start from
        // nothing.
        NarrowBar n;
        ASSERT_NE(n.Chevron(), nullptr);
        ASSERT_TRUE(n.Chevron()->isVisible()) << c.what;
        QSignalSpy clicks(n.bar, &cToolbar::ButtonClick);
        QSignalSpy dropDowns(n.bar, &cToolbar::DropDownPress);
        QPoint under; // the bottom-left corner of the copy clicked
        QStringList texts;
        std::vector<int> pictureX;
        QTimer::singleShot(0, [&] {
            QWidget *popup = QApplication::activePopupWidget();
            auto *copy = popup ? popup->findChild<QToolBar *>(QStringLiteral("chevronCopy")) : nullptr;
            if (!copy)
                return;
            // The colours of the three hidden buttons in bar order. Yellow is missing because Home
            // stays on the bar and has no copy.
            const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
            cToolButton *chosen = nullptr;
            const QList<cToolButton *> faces = copy->findChildren<cToolButton *>();
            for (int i = 0; i < faces.size(); ++i) {
                texts << faces[i]->text();
                // The remainder keeps the index inside the array if more copies than expected turn
                // up; the comparison of the texts then reports them.
                pictureX.push_back(FirstX(faces[i], colours[i % 3]));
                if (faces[i]->text() == QLatin1String(c.face))
                    chosen = faces[i];
            }
            if (!chosen)
                return;
            // Worked out before the click, since the copy may be gone once the popup has closed.
            // QPoint(0, height) is the first pixel below the button.
            under = chosen->mapToGlobal(QPoint(0, chosen->height()));
            const QPoint at = c.arrow ? ArrowPoint(chosen) : QPoint(8, chosen->height() / 2);
            QTest::mouseClick(chosen, Qt::LeftButton, {}, at);
        });
        QTimer::singleShot(3000, [] {
            // A loop, because a drop-down menu can be open on top of the chevron popup, and both
            // would keep the test waiting.
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close(); // never hang the test
        });
        // Checks the setting itself: Home fits and Back, at index 1, is the first that does not.
        // Otherwise the popup would hold other buttons than the cases expect.
        ASSERT_EQ(n.bar->FirstHiddenButton(), n.bar->ButtonIndex("back")) << c.what;
        QTest::mouseClick(n.Chevron(), Qt::LeftButton);
        EXPECT_EQ(texts, QStringList({"Back", "Options", "View"})) << c.what;
        ASSERT_EQ(pictureX.size(), 3u) << c.what;
        // A value of -1 would mean that the picture is missing, and three missing pictures would
        // count as being in one column.
        EXPECT_GT(pictureX[0], 0) << c.what;
        EXPECT_EQ(pictureX[1], pictureX[0]) << c.what << ": the pictures in one column";
        EXPECT_EQ(pictureX[2], pictureX[0]) << c.what << ": the pictures in one column";
        EXPECT_EQ(clicks.count(), c.clicks) << c.what;
        EXPECT_EQ(dropDowns.count(), c.dropDowns) << c.what;
        // In this bar each key is its caption in lower case, so the text "Options" leads to the
        // button "options". The signal must carry the index of the real button and not the
        // position of its copy.
        const int index = n.bar->ButtonIndex(QString::fromUtf8(c.face).toLower());
        if (c.clicks) {
            EXPECT_EQ(clicks.at(0).at(0).toInt(), index) << c.what;
        }
        if (c.dropDowns) {
            EXPECT_EQ(dropDowns.at(0).at(0).toInt(), index) << c.what;
            // While the copy is being pressed, GetDropDownPosition has to answer for the copy. The
            // original is hidden, and its own corner would put the menu somewhere else.
            EXPECT_EQ(n.menuAt, under) << c.what << ": the menu under the copy";
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.what << ": the popup closed";
    }
    // With room for all, nothing is hidden; a hidden bar shows nothing.
    NarrowBar n;
    // At 390 pixels all four buttons fit, and -1 says that none is hidden.
    n.bar->hWnd()->resize(390, 40);
    QApplication::processEvents();
    EXPECT_EQ(n.bar->FirstHiddenButton(), -1);
    n.bar->hWnd()->hide();
    // With the bar hidden none of its buttons can be seen, so the first hidden one is index 0.
    EXPECT_EQ(n.bar->FirstHiddenButton(), 0);
}

TEST(ToolbarButtons, CheckedPlainButtonsAndStyleChanges)
{
    App();
    QWidget owner;
    cToolbar bar(&owner);
    bar.CreateToolbar(16, true, true);
    for (const char *key : {"a", "b", "c"})
        bar.AddButton(key, -1, {}, 0, key, 0x10, key);
    // Style 0x02 makes a check button that changes with each click, in contrast to the plain ones,
    // whose checked state is changed only from code.
    bar.AddButton("check", -1, {}, 0, "check", 0x02, "check");
    owner.resize(400, 40);
    owner.show();
    QSignalSpy clicks(&bar, &cToolbar::ButtonClick);

    // Checked on a plain button draws it pushed in; a click does not undo it.
    bar.SetButtonChecked("a", true);
    QTest::mouseClick(bar.ButtonWidget("a"), Qt::LeftButton);
    QTest::mouseClick(bar.ButtonWidget("a"), Qt::LeftButton);
    EXPECT_TRUE(bar.ButtonChecked("a"));
    EXPECT_EQ(clicks.count(), 2);
    bar.SetButtonChecked("a", false);
    EXPECT_FALSE(bar.ButtonChecked("a"));
    // A check button toggles.
    bar.SetButtonChecked("check", true);
    QTest::mouseClick(bar.ButtonWidget("check"), Qt::LeftButton);
    EXPECT_FALSE(bar.ButtonChecked("check"));

    // A button turned into a separator keeps its place and key, and back.
    bar.SetButtonStyle("b", cToolbar::BTNS_SEP);
    QApplication::processEvents();
    EXPECT_EQ(bar.ButtonCount(), 4);
    EXPECT_EQ(bar.ButtonStyle(1), cToolbar::BTNS_SEP);
    // A separator is not a cToolButton, so the widget behind this place has been exchanged. A
    // pointer taken before the style change must not be used after it.
    EXPECT_EQ(qobject_cast<cToolButton *>(bar.ButtonWidget(1)), nullptr);
    EXPECT_LT(bar.ButtonLeft(0), bar.ButtonLeft(1));
    EXPECT_LT(bar.ButtonLeft(1), bar.ButtonLeft(2));
    bar.SetButtonStyle(1, 0x10);
    QApplication::processEvents();
    // Fetched again, because turning the separator back into a button has given it another widget.
    // The caption and key were kept by the bar meanwhile.
    auto *b = qobject_cast<cToolButton *>(bar.ButtonWidget(1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), QStringLiteral("b"));
    EXPECT_EQ(bar.ButtonKey(1), QStringLiteral("b"));
    // Forgets the clicks made on "a" and "check" earlier, so the count below belongs to the
    // restored button alone.
    clicks.clear();
    QTest::mouseClick(b, Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toInt(), 1);
    EXPECT_LT(bar.ButtonLeft(1), bar.ButtonLeft(2));
}

TEST(ToolbarButtons, ADropDownMenuClosedWithEscLeavesNoHoverFrame)
{
    Shown s;
    cToolbar &bar = *s.bars.cToolbar2;
    QWidget *view = bar.ButtonWidget("view");
    const QPoint at(6, view->height() / 2);
    // The look with neither mouse nor menu, taken first because both later comparisons refer to
    // it.
    const QImage plain = view->grab().toImage();
    QTest::mouseMove(view, at);
    QApplication::processEvents();
    ASSERT_NE(view->grab().toImage(), plain) << "the mouse over it draws a frame";
    QObject::connect(&bar, &cToolbar::DropDownPress, [&] {
        // The handler blocks in exec() below, so the Escape key is queued before the menu opens.
        QTimer::singleShot(0, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                QTest::keyClick(popup, Qt::Key_Escape);
        });
        s.bars.mnuView->exec(view->mapToGlobal(QPoint(0, view->height())));
    });
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The menu took the mouse while it was open, and the button may never be told that the pointer
    // left. It must still drop its frame and look as it did at the start.
    EXPECT_EQ(view->grab().toImage(), plain);
}

TEST(ToolbarButtons, DropDownPositionIsTheButtonCornerInTwips)
{
    Shown s;
    cToolbar &bar = *s.bars.cToolbar2;
    QWidget *button = bar.ButtonWidget(2);
    // QPoint(0, height) is the first pixel under the button, where a menu should begin. Measured
    // from the window it is multiplied by 15, the twips in a pixel, to give the value expected.
    const QPoint corner = button->mapTo(&s.bars.window, QPoint(0, button->height()));
    int x = -1, y = -1;
    bar.GetDropDownPosition(2, x, y);
    EXPECT_EQ(x, corner.x() * 15);
    EXPECT_EQ(y, corner.y() * 15);
    // With alignment 1 the menu belongs at the top right corner, so x is just past the button's
    // right edge and y is its top.
    bar.SetDropDownAlign(1);
    bar.GetDropDownPosition(2, x, y);
    const QPoint right = button->mapTo(&s.bars.window, QPoint(button->width(), 0));
    EXPECT_EQ(x, right.x() * 15);
    EXPECT_EQ(y, right.y() * 15);
    int ux = 7, uy = 7;
    // An unknown index leaves both variables as they were, so callers have to give them a usable
    // value first.
    bar.GetDropDownPosition(99, ux, uy);
    EXPECT_EQ(ux, 7);
}

// --- Hosted windows ----------------------------------------------------------------

TEST(HostedWindows, StretchedCombosShareTheFreeWidthEqually)
{
    App();
    SearchBar s(true);
    s.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.window));
    // The natural widths depend on the font, so they are asked for here and used as lower limits
    // in place of fixed numbers.
    const int naturalFirst = s.first->sizeHint().width();
    const int naturalSecond = s.second->sizeHint().width();
    for (int width : {1200, 900}) {
        s.window.resize(width, 200);
        QApplication::processEvents();
        EXPECT_EQ(s.first->width(), s.second->width()) << width;
        EXPECT_GE(s.first->width(), naturalFirst) << width;
        EXPECT_GE(s.second->width(), naturalSecond) << width;
        // Together they take what the button leaves.
        EXPECT_GT(s.first->width() + s.second->width(), width / 2) << width;
    }
    // Narrower than their fair share: the wide one keeps its natural width.
    s.window.resize(naturalSecond + naturalFirst + 140, 200);
    QApplication::processEvents();
    EXPECT_GE(s.second->width(), naturalSecond);
    EXPECT_GE(s.first->width(), naturalFirst);
}

TEST(HostedWindows, TheBarsArithmeticSharesTheFreeWidth)
{
    App();
    struct Case {
        const char *what;
        int barWidth;
        int firstWidth, secondWidth; // the windows' own widths
        int first, second;           // the widths their buttons get
    };
    // A share is the free width divided by two, less one: 500 - 100 = 400 gives 199 and 700 - 100
    // = 600 gives 299. In the middle row the second window's natural width is 298 + 2 = 300, more
    // than its share of 199, so it keeps 300.
    const Case cases[] = {
        {"400 free for two: 199 each", 500, 58, 98, 199, 199},
        {"a share below the natural width", 500, 58, 298, 199, 300},
        {"600 free for two: 299 each", 700, 58, 98, 299, 299},
    };
    for (const Case &c : cases) {
        QWidget owner;
        cToolbar bar(&owner);
        bar.CreateToolbar(16, true, true);
        auto *first = new QLineEdit(&owner);
        auto *second = new QLineEdit(&owner);
        first->resize(c.firstWidth, 22);
        second->resize(c.secondWidth, 22);
        bar.AddControl(first, {}, QStringLiteral("first"));
        bar.AddButton(QStringLiteral("Go"), -1, {}, 0, QStringLiteral("Go"), 0x10, QStringLiteral("go"));
        bar.AddControl(second, {}, QStringLiteral("second"));
        bar.SetButtonWidth("go", 100); // the other buttons: 100 pixels in all
        bar.SetControlStretch("first", true);
        bar.SetControlStretch("second", true);
        // The owner is wider than the bar, so the widths come from the bar's own size and not from
        // the edge of its parent.
        owner.resize(c.barWidth + 100, 60);
        bar.hWnd()->setGeometry(0, 0, c.barWidth, 40);
        owner.show();
        QApplication::processEvents();
        EXPECT_EQ(bar.ButtonWidth("go"), 100) << c.what;
        EXPECT_EQ(bar.ButtonWidth("first"), c.first) << c.what;
        EXPECT_EQ(bar.ButtonWidth("second"), c.second) << c.what;
        // A window that finds no room on the bar is hidden and its size then says nothing, so the
        // comparison is made only for a visible one.
        if (bar.ButtonWidget("first")->isVisible()) {
            EXPECT_EQ(first->width(), c.first) << c.what << ": the window fills its button";
        }
        // ToolbarWidth counts only the other buttons, and puts the windows'
        // buttons back to their natural widths.
        EXPECT_EQ(bar.ToolbarWidth(), 102) << c.what;
        // ToolbarWidth has changed the button widths as a side effect, so the stretched widths had
        // to be checked before it was called. What remains is the window's own width plus 2.
        EXPECT_EQ(bar.ButtonWidth("first"), c.firstWidth + 2) << c.what;
        EXPECT_EQ(bar.ButtonWidth("second"), c.secondWidth + 2) << c.what;
    }
}

TEST(HostedWindows, ButtonWidthOfAHostedButtonHoldsUntilTheNextSizing)
{
    App();
    QWidget owner;
    cToolbar bar(&owner);
    bar.CreateToolbar(16, true, true);
    auto *box = new QLineEdit(&owner);
    box->resize(78, 22);
    bar.AddControl(box, {}, QStringLiteral("box"));
    owner.resize(500, 60);
    bar.hWnd()->setGeometry(0, 0, 400, 40);
    owner.show();
    QApplication::processEvents();
    // 78 for the box and 2 more that the bar adds around a hosted window.
    EXPECT_EQ(bar.ButtonWidth("box"), 80); // its natural width
    bar.SetButtonWidth("box", 150);
    QApplication::processEvents();
    EXPECT_EQ(bar.ButtonWidth("box"), 150);
    EXPECT_EQ(box->width(), 150);
    // A window that does not stretch goes back to its natural width as the
    // bar is sized again.
    bar.hWnd()->resize(420, 40);
    QApplication::processEvents();
    EXPECT_EQ(bar.ButtonWidth("box"), 80);
}

TEST(HostedWindows, AWindowIsCentredOnItsButtonWithHalvesToEven)
{
    App();
    QWidget owner;
    cToolbar bar(&owner);
    bar.CreateToolbar(32, true, true); // buttons well taller than the windows
    bar.AddButton(QStringLiteral("Go"), -1, {}, 0, QStringLiteral("Go"), 0x10, QStringLiteral("go"));
    // Four windows of one fixed height each: consecutive heights give both
    // odd and even differences to the row, and one whose half pixel a plain
    // truncation would round the wrong way.
    std::vector<QLineEdit *> boxes;
    // The row's height depends on the style, so the differences are not known beforehand. Four
    // consecutive heights give four consecutive differences, and exactly one of these leaves 3
    // when divided by 4.
    for (int height : {13, 14, 15, 16}) {
        auto *box = new QLineEdit(&owner);
        // The fixed height stops the bar from stretching the box to the full button, which would
        // leave nothing to centre.
        box->setFixedHeight(height);
        box->resize(60, height);
        bar.AddControl(box, {}, QStringLiteral("box%1").arg(height));
        boxes.push_back(box);
    }
    // One that can grow fills its button.
    auto *label = new QLabel(QStringLiteral("Address"), &owner);
    label->resize(label->sizeHint());
    bar.AddControl(label, {}, QStringLiteral("label"));
    owner.resize(700, 80);
    bar.hWnd()->setGeometry(0, 0, 700, 60);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    QApplication::processEvents();

    bool roundedUp = false;
    for (QLineEdit *box : boxes) {
        const QRect item = box->parentWidget()->rect();
        const int height = box->height();
        SCOPED_TRACE(height);
        // Keeps the differences clearly positive, so that the remainder below works as described
        // and the box really is smaller than its button.
        ASSERT_GT(item.height() - height, 3);
        EXPECT_EQ(box->geometry(), QRect(0, HostedWindowTop(0, item.height(), height), item.width(), height));
        const int difference = item.height() - height;
        // Halving such a difference ends in .5 after an odd number: 7 gives 3.5, which goes to the
        // even 4, while 7 / 2 in whole numbers is 3. A remainder of 1, such as 5 with 2.5 going to
        // 2, would not show the error.
        if (difference % 4 == 3) {
            roundedUp = true;
            EXPECT_EQ(box->y(), difference / 2 + 1) << "3.5 goes to 4, 5.5 to 6, ...";
        }
    }
    // Makes sure the branch above ran, as otherwise the rounding upwards would go untested without
    // notice.
    EXPECT_TRUE(roundedUp);
    EXPECT_EQ(label->geometry(), label->parentWidget()->rect());

    // A window that asks for another height is centred again.
    boxes[0]->setFixedHeight(12);
    // The changed height reaches the bar through queued events, which have to be handled before
    // the position is read.
    QApplication::processEvents();
    const QRect item = boxes[0]->parentWidget()->rect();
    EXPECT_EQ(boxes[0]->geometry(), QRect(0, HostedWindowTop(0, item.height(), 12), item.width(), 12));
}

TEST(HostedWindows, OnlyStretchedWindowsGrow)
{
    App();
    SearchBar s(false);
    s.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.window));
    s.window.resize(1200, 200);
    QApplication::processEvents();
    // The window's preferred width plus the 2 pixels the bar adds, even in a window of 1200: the
    // extra room goes to the first combo box.
    EXPECT_EQ(s.second->width(), s.second->sizeHint().width() + 2); // its natural width
    EXPECT_GT(s.first->width(), s.first->sizeHint().width());
    EXPECT_TRUE(s.bar->ControlStretch("combosearch"));
    EXPECT_FALSE(s.bar->ControlStretch("other"));
}

TEST(HostedWindows, DestroyingOneRemovesItsButtonAndTheBarGivesTheRestBack)
{
    App();
    auto s = std::make_unique<SearchBar>();
    s->window.show();
    cToolbar &bar = *s->bar;
    EXPECT_EQ(bar.ButtonCount(), 4);
    EXPECT_EQ(bar.ButtonControl("combosearch"), s->first);
    // A button that only carries a window reports itself as disabled, so this must not be read as
    // the combo box being unusable.
    EXPECT_FALSE(bar.ButtonEnabled("combosearch"));
    // The window is deleted from outside, without telling the bar. The bar has to notice and drop
    // the button, or it would go on with a pointer to a deleted widget.
    delete s->second;
    EXPECT_EQ(bar.ButtonCount(), 3);
    EXPECT_EQ(bar.ButtonIndex("other"), -1);
    // Hiding the bar hides what it carries.
    bar.hWnd()->hide();
    EXPECT_FALSE(s->first->isVisible());
    bar.hWnd()->show();
    EXPECT_TRUE(s->first->isVisible());
    // Without the bar the combo box is back on its window.
    QPointer<QComboBox> first = s->first;
    bar.DestroyToolBar();
    // The pointer turns null if the combo box was deleted together with the bar. The test stops in
    // that case, as the next line uses it.
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->parentWidget(), &s->window);
    EXPECT_EQ(bar.ButtonCount(), 0);
}

// --- Rebar -------------------------------------------------------------------------------

TEST(Rebar, BandsOfTheMainWindow)
{
    Shown s;
    cReBar &rebar = *s.bars.cReBar1;
    EXPECT_EQ(rebar.BandCount(), 4);
    EXPECT_EQ(rebar.RowCount(), 3); // "advanced" shares the row of "standard"
    // Ids count from 1 and indexes from 0. Functions on bands take the index here, while the drag
    // and chevron signals report the id.
    EXPECT_EQ(rebar.BandIDForIndex(0), 1);
    EXPECT_EQ(rebar.BandData(2).toString(), QStringLiteral("standard"));
    EXPECT_EQ(rebar.BandIndexForData(QStringLiteral("address")), 3);
    EXPECT_EQ(rebar.height(), rebar.RebarHeight());
    EXPECT_EQ(rebar.width(), s.bars.window.width());
    // Two bands on the same row have to report one common height.
    EXPECT_EQ(rebar.RowHeight(1), rebar.RowHeight(2));
    int l1 = 0, t1 = 0, r1 = 0, b1 = 0, l2 = 0, t2 = 0, r2 = 0, b2 = 0;
    rebar.GetBandRectangle(1, l1, t1, r1, b1);
    rebar.GetBandRectangle(2, l2, t2, r2, b2);
    EXPECT_EQ(t1, t2);
    // The same as r1 <= l2: neighbours may touch but must not overlap.
    EXPECT_LT(r1, l2 + 1);
    EXPECT_GE(r1 - l1, 530); // the minimum width the window asks of the Standard band
    EXPECT_EQ(r2, s.bars.window.width()); // the last band of a row takes the rest
    // Every child shown inside its band, below the menu bar's row.
    EXPECT_TRUE(s.bars.cToolbar2->hWnd()->isVisible());
    // Both widgets are children of the rebar, so their positions can be compared without mapping.
    EXPECT_GT(s.bars.txtAddress->geometry().top(), s.bars.cToolbar2->hWnd()->geometry().bottom());
}

TEST(Rebar, ToolBarsGetTheirWholeWidthWhileTheRowHasRoom)
{
    Shown s;
    cToolbar &standard = *s.bars.cToolbar2;
    cToolbar &advanced = *s.bars.cToolbar3;
    s.bars.window.resize(1400, 300);
    QApplication::processEvents();
    EXPECT_TRUE(standard.ButtonWidget("help")->isVisible());
    EXPECT_TRUE(advanced.ButtonWidget("password")->isVisible());
    // Every button and text whole, the band's "Address" included, also at
    // a larger font.
    test::AtTwoFontSizes([](const char *size) {
        Shown w;
        w.bars.window.resize(1500, 300);
        QApplication::processEvents();
        for (cToolbar *bar : {w.bars.cToolbar1, w.bars.cToolbar2, w.bars.cToolbar3}) {
            QWidget *whole = bar->hWnd();
            EXPECT_GE(whole->height(), whole->sizeHint().height()) << size;
            // The first part of the condition leaves out the menu bar, of which only the height is
            // checked; for the other bars it is always true.
            for (int i = 0; bar != w.bars.cToolbar1 && i < bar->ButtonCount(); ++i) {
                QWidget *button = bar->ButtonWidget(i);
                EXPECT_TRUE(button->isVisible()) << size << bar->ButtonKey(i).toStdString();
                EXPECT_GE(button->width(), button->sizeHint().width()) << size << bar->ButtonKey(i).toStdString();
                EXPECT_GE(button->height(), button->sizeHint().height()) << size << bar->ButtonKey(i).toStdString();
            }
        }
        EXPECT_TRUE(test::CutTexts(&w.bars.window).isEmpty()) << size;
        // The band's text stands to the left of its child, so the address box may not begin before
        // the word has ended.
        EXPECT_GE(w.bars.txtAddress->x(), w.bars.cReBar1->fontMetrics().horizontalAdvance(QStringLiteral("Address")))
            << size;
        EXPECT_GE(w.bars.txtAddress->height(), w.bars.txtAddress->sizeHint().height()) << size;
    });
    // Short of room, the Standard band keeps the minimum the window set and
    // the last buttons wait behind the bar's chevron.
    s.bars.window.resize(760, 300);
    QApplication::processEvents();
    int l = 0, t = 0, r = 0, b = 0;
    s.bars.cReBar1->GetBandRectangle(1, l, t, r, b);
    // 530 is the minimum the window sets for the Standard band. The shortage therefore falls on
    // the Advanced bar beside it, which loses its last buttons.
    EXPECT_GE(r - l, 530);
    EXPECT_FALSE(advanced.ButtonWidget("password")->isVisible());
}

TEST(Rebar, HidingBandsAndTheRebarTellsTheNewHeight)
{
    Shown s;
    cReBar &rebar = *s.bars.cReBar1;
    const int full = rebar.RebarHeight();
    QSignalSpy heights(&rebar, &cReBar::HeightChanged);
    rebar.SetBandVisible(2, false); // "advanced": its row stays for "standard"
    // The row keeps its height as long as one band on it is visible, and the signal is sent only
    // when the height of the whole rebar changes.
    EXPECT_EQ(heights.count(), 0);
    EXPECT_EQ(rebar.RowCount(), 3);
    rebar.SetBandVisible(1, false); // now the whole row goes
    // Both bands of the row are hidden now, so this is the first change of height since the spy
    // was set up.
    ASSERT_EQ(heights.count(), 1);
    EXPECT_EQ(heights.at(0).at(0).toInt(), rebar.RebarHeight());
    EXPECT_LT(rebar.RebarHeight(), full);
    EXPECT_EQ(rebar.RowCount(), 2);
    EXPECT_FALSE(s.bars.cToolbar2->hWnd()->isVisible());
    // "advanced" shown alone keeps its own row, under the menu bar.
    rebar.SetBandVisible(2, true);
    EXPECT_EQ(rebar.RowCount(), 3);
    EXPECT_GT(s.bars.cToolbar3->hWnd()->y(), s.bars.cToolbar1->hWnd()->y() + 5);
    // Starts the count again, so that entries 0 and 1 below stand for hiding and showing the
    // rebar.
    heights.clear();
    rebar.SetVisible(false);
    ASSERT_EQ(heights.count(), 1);
    // A hidden rebar reports the height 0, so a window that lays itself out from this signal gives
    // the space to its client area.
    EXPECT_EQ(heights.at(0).at(0).toInt(), 0);
    EXPECT_EQ(rebar.RebarHeight(), 0);
    EXPECT_FALSE(rebar.isVisible());
    rebar.SetVisible(true);
    EXPECT_EQ(heights.at(1).at(0).toInt(), rebar.RebarHeight());
}

TEST(Rebar, DraggingAGripperMovesTheBand)
{
    Shown s;
    cReBar &rebar = *s.bars.cReBar1;
    int l = 0, t = 0, r = 0, b = 0;
    rebar.GetBandRectangle(2, l, t, r, b); // "advanced", beside "standard"
    // Four pixels in from the band's left edge is on its gripper, halfway down the row.
    const QPoint grip(l + 4, (t + b) / 2);
    QSignalSpy begins(&rebar, &cReBar::BeginBandDrag);
    QSignalSpy ends(&rebar, &cReBar::EndBandDrag);
    QSignalSpy layouts(&rebar, &cReBar::LayoutChanged);

    // A handler may refuse the drag.
    auto refuse = QObject::connect(&rebar, &cReBar::BeginBandDrag, [](int, bool *cancel) { *cancel = true; });
    QTest::mousePress(&rebar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(&rebar, QPoint(grip.x(), b + 40));
    QTest::mouseRelease(&rebar, Qt::LeftButton, {}, QPoint(grip.x(), b + 40));
    EXPECT_EQ(begins.count(), 1);
    // A refused drag ends without EndBandDrag, so a handler must not count on getting both
    // signals.
    EXPECT_EQ(ends.count(), 0);
    EXPECT_EQ(rebar.RowCount(), 3);
    QObject::disconnect(refuse);

    // Down past its row: onto the next row, after the address box.
    QTest::mousePress(&rebar, Qt::LeftButton, {}, grip);
    // Written out by hand so that the event carries the left button as held down, which marks the
    // move as part of a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip.x(), b + 12), rebar.mapToGlobal(QPointF(grip.x(), b + 12)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&rebar, &move);
    QTest::mouseRelease(&rebar, Qt::LeftButton, {}, QPoint(grip.x(), b + 12));
    ASSERT_EQ(ends.count(), 1);
    EXPECT_EQ(ends.at(0).at(0).toInt(), 3); // the id of "advanced"
    EXPECT_GE(layouts.count(), 1);
    // Before the drag the order was menubar, standard, advanced, address. Dropped after the
    // address box, the band changes from index 2 to 3 and the address box moves up to 2. The count
    // of rows stays at 3, since "standard" still holds the old one.
    EXPECT_EQ(rebar.BandIndexForData(QStringLiteral("advanced")), 3);
    EXPECT_EQ(rebar.RowCount(), 3);
    int l3 = 0, t3 = 0, r3 = 0, b3 = 0, la = 0, ta = 0, ra = 0, ba = 0;
    rebar.GetBandRectangle(3, l3, t3, r3, b3);
    rebar.GetBandRectangle(2, la, ta, ra, ba);
    EXPECT_EQ(t3, ta); // on the address box's row
    EXPECT_EQ(r3, s.bars.window.width());
}

TEST(Rebar, BackgroundPictureIsTiledFromTheBarsCorner)
{
    App();
    QWidget window;
    window.resize(300, 100);
    cReBar rebar;
    QPixmap picture(4, 4);
    picture.fill(Qt::red);
    {
        QPainter painter(&picture);
        // Columns 0 and 1 are red, 2 and 3 blue, so a pattern shifted by one or two pixels shows
        // in the samples below.
        painter.fillRect(QRect(2, 0, 2, 4), Qt::blue);
    }
    rebar.SetImageSource(cReBar::ImageFromPicture);
    rebar.SetImagePicture(picture);
    EXPECT_TRUE(rebar.HasBitmap());
    rebar.CreateRebar(&window);
    // Declared after the rebar and so destroyed before it. A band's window becomes a child of the
    // rebar, and a Qt parent deletes the children it still has, which must not happen to objects
    // on the stack.
    QLineEdit a(&window), b(&window);
    rebar.AddBandByHwnd(&a, {}, true, true); // fixed: no gripper over the picture
    rebar.AddBandByHwnd(&b, {}, false, true);
    window.show();
    int l = 0, t = 0, r = 0, bottom = 0;
    rebar.GetBandRectangle(1, l, t, r, bottom);
    const QImage image = rebar.grab().toImage();
    // Both bands show the pattern as if laid from the bar's own corner.
    for (int x : {0, 1, l, l + 1, l + 2}) {
        // The remainder is taken from the bar's own x, also for samples at the left edge of the
        // second band, so a band that began the pattern afresh would show the wrong colour unless
        // its edge fell on a multiple of 4.
        const QColor expected = (x % 4) < 2 ? QColor(Qt::red) : QColor(Qt::blue);
        EXPECT_EQ(image.pixelColor(x, t + 1), expected) << x;
    }
}

TEST(Rebar, AChildThatDoesNotFitGetsAChevron)
{
    App();
    QWidget window;
    window.resize(200, 60);
    cReBar rebar;
    rebar.CreateRebar(&window);
    QLineEdit box(&window);
    rebar.AddBandByHwnd(&box, QStringLiteral("Address"));
    // A minimum of 400 cannot be met in a window 200 wide, and this is what brings up the chevron.
    rebar.SetBandChildMinWidth(0, 400);
    window.show();
    QSignalSpy chevrons(&rebar, &cReBar::ChevronPushed);
    const QPoint at(rebar.width() - 5, rebar.height() / 2);
    QTest::mouseClick(&rebar, Qt::LeftButton, {}, at);
    ASSERT_EQ(chevrons.count(), 1);
    // The first argument is the band's id, 1 for the band at index 0.
    EXPECT_EQ(chevrons.at(0).at(0).toInt(), 1);
    const int left = chevrons.at(0).at(1).toInt();
    const int right = chevrons.at(0).at(3).toInt();
    // Arguments 1 and 3 are the chevron's left and right edges, in twips and in screen
    // coordinates. The clicked point is mapped and multiplied by 15 to match, and has to lie
    // between them.
    EXPECT_LE(left, rebar.mapToGlobal(at).x() * 15);
    EXPECT_GE(right, rebar.mapToGlobal(at).x() * 15);
    // The child is cut short to make room, so the box and the chevron do not overlap.
    EXPECT_LT(box.geometry().right(), at.x());
    // With room again, no chevron.
    window.resize(600, 60);
    QApplication::processEvents();
    // The same place near the right edge is clicked again. At 600 pixels the child fits, so the
    // count must not grow.
    QTest::mouseClick(&rebar, Qt::LeftButton, {}, QPoint(rebar.width() - 5, rebar.height() / 2));
    EXPECT_EQ(chevrons.count(), 1);
}

TEST(Rebar, InALayoutItOnlyAsksForItsHeight)
{
    App();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *rebar = new cReBar(&window);
    auto *below = new QWidget(&window);
    layout->addWidget(rebar);
    // The stretch factor gives all the spare height to the lower widget, which leaves the rebar
    // with just the height it asks for.
    layout->addWidget(below, 1);
    rebar->CreateRebar(&window);
    QLineEdit a(&window), b(&window);
    rebar->AddBandByHwnd(&a);
    window.resize(400, 300);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(rebar->geometry(), QRect(0, 0, 400, rebar->RebarHeight()));
    QSignalSpy heights(rebar, &cReBar::HeightChanged);
    // The band goes on a row of its own, so the rebar needs more height and the layout has to be
    // made again.
    rebar->AddBandByHwnd(&b, QStringLiteral("B"), true);
    QApplication::processEvents();
    ASSERT_EQ(heights.count(), 1);
    EXPECT_EQ(rebar->height(), rebar->RebarHeight());
    // The layout has moved the widget below down to the rebar's new bottom edge. Its own spacing
    // is still between the two.
    EXPECT_EQ(below->y(), rebar->RebarHeight() + layout->spacing());
}

TEST(Rebar, BandsNeedARebar)
{
    App();
    QWidget window;
    cReBar rebar;
    QLineEdit box(&window);
    // Ids start at 1, so 0 means that no band was added.
    EXPECT_EQ(rebar.AddBandByHwnd(&box, "x"), 0);
    EXPECT_EQ(rebar.BandCount(), 0);
    // A refused window has to stay with its parent and not be taken over by a rebar that cannot
    // show it.
    EXPECT_EQ(box.parentWidget(), &window);
    rebar.CreateRebar(&window);
    EXPECT_EQ(rebar.AddBandByHwnd(nullptr), 0);
    // The first id is still 1: neither of the two refused calls used one up.
    EXPECT_EQ(rebar.AddBandByHwnd(&box, "x"), 1);
    // Outside the bands: getters say so, setters do nothing.
    EXPECT_EQ(rebar.BandChildMinWidth(5), -1);
    EXPECT_FALSE(rebar.BandVisible(5));
    rebar.SetBandVisible(-1, false);
    int l = 9, t = 9, r = 9, b = 9;
    // There is one band, at index 0. Index 2 leaves the four variables alone, while index 1, equal
    // to the number of bands, overwrites them with values that add up to 0. Callers cannot tell a
    // missing band by unchanged variables alone.
    rebar.GetBandRectangle(2, l, t, r, b);
    EXPECT_EQ(l, 9);
    rebar.GetBandRectangle(1, l, t, r, b);
    EXPECT_EQ(l + t + r + b, 0);
}

TEST(Rebar, PositionPlacesTheBarOnItsEdge)
{
    App();
    QWidget window;
    window.resize(400, 300);
    cReBar top, bottom;
    QLineEdit a, b;
    // Set before CreateRebar, so the bar is on its edge from the start.
    bottom.SetPosition(RebarBottom);
    top.CreateRebar(&window);
    bottom.CreateRebar(&window);
    top.AddBandByHwnd(&a);
    bottom.AddBandByHwnd(&b);
    window.show();
    EXPECT_EQ(top.geometry(), QRect(0, 0, 400, top.RebarHeight()));
    EXPECT_EQ(bottom.geometry(), QRect(0, 300 - bottom.RebarHeight(), 400, bottom.RebarHeight()));
    // Nothing is called on the rebars after this: they have to follow the size of their parent
    // window themselves.
    window.resize(500, 320);
    QApplication::processEvents();
    EXPECT_EQ(bottom.geometry(), QRect(0, 320 - bottom.RebarHeight(), 500, bottom.RebarHeight()));
    // A left rebar registered after the top one starts below it.
    cReBar left;
    QLineEdit c;
    left.SetPosition(RebarLeft);
    left.CreateRebar(&window);
    left.AddBandByHwnd(&c);
    // Bars registered earlier keep their place and a later one gives way, with 2 pixels added to
    // the thickness of each. The bottom bar came first as well, so the left one loses height at
    // both ends.
    EXPECT_EQ(left.y(), top.RebarHeight() + 2);
    EXPECT_EQ(left.height(), 320 - (top.RebarHeight() + 2) - (bottom.RebarHeight() + 2));
}

TEST(Rebar, ASideRebarStandsItsToolBarsUpright)
{
    App();
    QWidget window;
    window.resize(500, 400);
    cReBar rebar;
    cToolbar bar(&window);
    bar.CreateToolbar();
    for (const char *key : {"a", "b", "c"})
        bar.AddButton(key, -1, {}, 0, key, 0x10, key);
    rebar.SetPosition(RebarRight);
    rebar.CreateRebar(&window);
    rebar.AddBandByHwnd(bar.hWnd());
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(bar.ToolBarWidget()->orientation(), Qt::Vertical);
    // For a bar on a side, RebarHeight is its thickness. It gives the width here, and the x
    // position of 500 less that width.
    EXPECT_EQ(rebar.geometry(), QRect(500 - rebar.RebarHeight(), 0, rebar.RebarHeight(), 400));
    EXPECT_GT(bar.ButtonTop(2), bar.ButtonTop(0));
    EXPECT_EQ(bar.ButtonLeft(2), bar.ButtonLeft(0));
    QSignalSpy heights(&rebar, &cReBar::HeightChanged);
    // Moving the bar while it exists has to turn its tool bars as well, and the new layout is
    // reported with a single signal.
    rebar.SetPosition(RebarTop);
    EXPECT_EQ(heights.count(), 1);
    EXPECT_EQ(bar.ToolBarWidget()->orientation(), Qt::Horizontal);
    EXPECT_EQ(rebar.geometry(), QRect(0, 0, 500, rebar.RebarHeight()));
}

TEST(Rebar, DestroyTakesTheChildrenAlongOrGivesThemBack)
{
    App();
    for (bool destroy : {true, false}) {
        QWidget window;
        auto *box = new QLineEdit(&window);
        box->setGeometry(10, 20, 120, 24);
        // Tells afterwards whether the box was deleted, without touching memory that may have been
        // freed.
        QPointer<QLineEdit> guard = box;
        cReBar rebar;
        rebar.CreateRebar(&window);
        rebar.AddBandByHwnd(box, "Address");
        EXPECT_EQ(box->parentWidget(), &rebar);
        if (destroy)
            rebar.DestroyRebar();
        else
            rebar.DestroyRebarDontDestroyChildren();
        // Objects given to deleteLater() are freed only when their deferred delete event is
        // handled. No event loop is running here, so these events are sent by hand, or the box
        // would still seem alive.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(rebar.BandCount(), 0);
        EXPECT_EQ(rebar.RebarHwnd(), nullptr);
        EXPECT_EQ(guard.isNull(), destroy);
        if (!destroy) {
            EXPECT_EQ(guard->parentWidget(), &window);
            // The position from before the band was added, so the rebar has to remember it when it
            // takes a window over.
            EXPECT_EQ(guard->geometry(), QRect(10, 20, 120, 24));
        }
    }
}

TEST(Rebar, ADestroyedChildTakesItsBand)
{
    App();
    QWidget window;
    cReBar rebar;
    rebar.CreateRebar(&window);
    auto *box = new QLineEdit(&window);
    rebar.AddBandByHwnd(box);
    rebar.AddBandByHwnd(new QLineEdit(&window));
    delete box;
    EXPECT_EQ(rebar.BandCount(), 1);
    // The remaining band moves to index 0 but keeps its id 2. Ids are not handed out anew, so one
    // that was kept still names the same band.
    EXPECT_EQ(rebar.BandIDForIndex(0), 2);
}

TEST(Rebar, BandDataComparesOnlyLikeWithLike)
{
    App();
    QWidget window;
    cReBar rebar;
    rebar.CreateRebar(&window);
    QLineEdit a(&window), b(&window), c(&window);
    rebar.AddBandByHwnd(&a, {}, true, false, QVariant::fromValue(static_cast<QObject *>(&window)));
    rebar.AddBandByHwnd(&b, {}, true, false, 7);
    rebar.AddBandByHwnd(&c, {}, true, false, QStringLiteral("7"));
    EXPECT_EQ(rebar.BandIndexForData(QStringLiteral("7")), 2);
    EXPECT_EQ(rebar.BandIndexForData(7), 1);
    // Numbers are compared by value, so 7.0 finds the integer 7, while the string "7" two lines
    // above finds only the string.
    EXPECT_EQ(rebar.BandIndexForData(7.0), 1);
    EXPECT_EQ(rebar.BandIndexForData(QVariant::fromValue(static_cast<QObject *>(&window))), 0);
    EXPECT_EQ(rebar.BandIndexForData(QVariant::fromValue(static_cast<QObject *>(&a))), -1);
    // An empty variant matches nothing, so it cannot be used to look for a band without data.
    EXPECT_EQ(rebar.BandIndexForData(QVariant()), -1);
}

TEST(Rebar, LayoutRoundTrip)
{
    Shown s;
    cReBar &rebar = *s.bars.cReBar1;
    const QString xml = rebar.SaveLayout();
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<Bands count=\"4\" rowCount=\"3\">"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("data=\"address\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("text=\"Address\""))) << xml.toStdString();

    // Rebuild the bars on another window, without the Advanced tool bar and
    // in the order of the saved layout, however the windows are listed.
    QWidget other;
    other.resize(s.bars.window.size());
    cReBar restored;
    // Declared after the rebar, so that they are destroyed before it once they have become its
    // children.
    QLineEdit address, menu, standard;
    restored.CreateRebar(&other);
    // The two lists belong together by position: the first name goes with the first window. The
    // order of the bands comes from the saved text, so menubar is placed first although it is
    // listed last.
    restored.RestoreLayout(xml, {"address", "standard", "menubar"}, {&address, &standard, &menu});
    ASSERT_EQ(restored.BandCount(), 3);
    EXPECT_EQ(restored.BandChild(0), &menu);
    EXPECT_EQ(restored.BandChild(1), &standard);
    EXPECT_EQ(restored.BandChild(2), &address);
    EXPECT_EQ(restored.BandText(2), QStringLiteral("Address"));
    EXPECT_EQ(restored.RowCount(), 3);
    // Kept widths go to the band they were saved with.
    EXPECT_EQ(restored.BandChildMinWidth(1), 530);
    // Skipping "advanced" moves the address band from index 3 to 2. Widths assigned by the old
    // index would have landed on the wrong band.
    EXPECT_EQ(restored.BandChildMinWidth(2), rebar.BandChildMinWidth(3));

    // A band saved on the row of the one before stays on it; unknown data
    // is skipped; a band narrower than 11 pixels gets no negative width.
    const QString saved = QStringLiteral(
        "<Bands count=\"3\" rowCount=\"1\">"
        "<Band id=\"1\" data=\"a\" left=\"0\" top=\"2\" right=\"5\" bottom=\"30\" bandChildMinWidth=\"0\" "
        "bandChildIdealWidth=\"0\" chevron=\"n\" text=\"\" fixedBand=\"n\"/>"
        "<Band id=\"2\" data=\"gone\" left=\"5\" top=\"2\" right=\"50\" bottom=\"30\"/>"
        "<Band id=\"3\" data=\"b\" left=\"50\" top=\"2\" right=\"300\" bottom=\"30\" bandChildMinWidth=\"40\" "
        "bandChildIdealWidth=\"120\" chevron=\"y\" text=\"B\" fixedBand=\"y\"/>"
        "</Bands>");
    QWidget third;
    cReBar again;
    QLineEdit ea, eb;
    again.CreateRebar(&third);
    again.RestoreLayout(saved, {"b", "a"}, {&eb, &ea});
    ASSERT_EQ(again.BandCount(), 2);
    // Band "b" has the same top, 2, as "a", so it joins that row, even though the band saved
    // between them was skipped.
    EXPECT_EQ(again.RowCount(), 1);
    EXPECT_EQ(again.BandChildMinWidth(0), 0);
    EXPECT_EQ(again.BandChildMinWidth(1), 40);
    EXPECT_EQ(again.BandChildIdealWidth(1), 120);
    EXPECT_TRUE(again.BandChevron(1));
    EXPECT_FALSE(again.BandChevron(0));
    EXPECT_FALSE(again.BandGripper(1)); // a fixed band has no gripper

    QWidget fourth;
    cReBar empty;
    empty.CreateRebar(&fourth);
    EXPECT_EQ(empty.SaveLayout(), QStringLiteral("<Bands count=\"0\" rowCount=\"0\"/>"));
    // Text with another root element holds no bands, so the call adds none and the rebar stays
    // usable.
    empty.RestoreLayout(QStringLiteral("<nothing/>"), {"a"}, {&ea});
    EXPECT_EQ(empty.BandCount(), 0);
}

TEST(Rebar, ChildSizesAndMinimise)
{
    Shown s;
    s.bars.window.resize(700, 300); // no room to spare on the tool bars' row
    QApplication::processEvents();
    cReBar &rebar = *s.bars.cReBar1;
    QSignalSpy resizes(&rebar, &cReBar::BandChildResize);
    // Lowers the minimum from the 530 the window had set. As the row has no room to spare, the
    // band now gives up width to its neighbour, down to 300 at most.
    rebar.SetBandChildMinWidth(1, 300);
    int l = 0, t = 0, r = 0, b = 0;
    rebar.GetBandRectangle(1, l, t, r, b);
    EXPECT_LT(r - l, 530);
    EXPECT_GE(r - l, 300);
    EXPECT_GE(resizes.count(), 1); // the Standard and Advanced tool bars moved
    rebar.BandMaximise(1);
    rebar.GetBandRectangle(1, l, t, r, b);
    EXPECT_GE(r - l, 300);
    const int before = rebar.RebarHeight();
    QSignalSpy heights(&rebar, &cReBar::HeightChanged);
    // The address band is alone on its row, so a taller child makes that row, and with it the
    // whole rebar, higher. One signal tells the new height.
    rebar.SetBandChildMinHeight(3, 60);
    EXPECT_EQ(rebar.BandChildMinHeight(3), 60);
    ASSERT_EQ(heights.count(), 1);
    EXPECT_GT(heights.at(0).at(0).toInt(), before);
}

} // namespace
} // namespace tamso
