/*
 * Checks a scroll panel and the helpers around it: the steps of its bars, when a bar is shown and
 * enabled, scrolling to the focused control, the wheel, and ScrollView, which moves a scroll area
 * by a code. Controls are placed on the panel's Contents(); their reach plus a margin is the
 * content extent, and what exceeds the viewport becomes a bar's range, from which the steps
 * follow. The tests read the result from the bars, processing events where the layout must settle
 * first. Wheel tests also place the pointer, because scrolling depends on where it is.
 */
#include "controls/sb_panel.h"

#include <QApplication>
#include <QWheelEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace tamso {
namespace {

QApplication &App()
{
    static int argc = 1;
    static char name[] = "sb_panel_test";
    static char *argv[] = {name, nullptr};
    // Never destroyed: the input devices the key clicks make must outlive it.
    static QApplication *app = new QApplication(argc, argv);
    return *app;
}

// The small step is a part of the large one chosen by fineness: of 200 it is 10 at fineness 0, 20
// at 2 and 40 at 3. A vertical bar shorter than 400 pixels doubles it and one shorter than 150
// makes it four times as large, so 20 becomes 40 or 80.
TEST(ScrollPanelSteps, LargeStepIsTheRangeAndSmallStepsGrowOnShortBars)
{
    // The steps in force before the call, four different values so that a kept one can be told
    // from a computed one: fineness 7 leaves the small step at 4.
    const ScrollPanelSteps keep{7, 3, 9, 4};
    struct Case {
        const char *what;
        // bars is 1 for horizontal, 2 for vertical and 3 for both. With both, the horizontal large
        // step is half the range: 101 gives 50.5, rounded to the even 50, and a small step of 5.
        int bars, sensibility, hMax, vMax, hLength, vLength;
        ScrollPanelSteps expected;
    } cases[] = {
        {"vertical, fineness 2, long bar", 2, 2, 0, 200, 600, 500, {7, 3, 200, 20}},
        {"vertical bar under 400 pixels", 2, 2, 0, 200, 600, 300, {7, 3, 200, 40}},
        {"vertical bar under 150 pixels", 2, 2, 0, 200, 600, 140, {7, 3, 200, 80}},
        {"fineness 0 and 3", 2, 0, 0, 200, 600, 500, {7, 3, 200, 10}},
        {"fineness 3", 2, 3, 0, 200, 600, 500, {7, 3, 200, 40}},
        {"fineness out of range keeps the small steps", 2, 7, 0, 200, 600, 500, {7, 3, 200, 4}},
        {"horizontal only", 1, 2, 300, 0, 500, 500, {300, 30, 9, 4}},
        {"both: half the horizontal range, halves to even", 3, 2, 101, 250, 500, 500, {50, 5, 250, 25}},
        {"no bars", 0, 2, 300, 300, 500, 500, keep},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ScrollPanelSteps s = ScrollPanelStepsFor(c.bars, c.sensibility, c.hMax, c.vMax, c.hLength, c.vLength, keep);
        EXPECT_EQ(s.hLarge, c.expected.hLarge);
        EXPECT_EQ(s.hSmall, c.expected.hSmall);
        EXPECT_EQ(s.vLarge, c.expected.vLarge);
        EXPECT_EQ(s.vSmall, c.expected.vSmall);
    }
}

// A vertical panel as the search window has it: no border, vertical bar.
struct Panel {
    QApplication &app = App();
    QWidget window;
    cSBPanel *panel = new cSBPanel(&window);
    explicit Panel(int height)
    {
        panel->setBorderStyle(0);
        panel->setScrollBars(2);
        panel->setGeometry(0, 0, 300, height);
        window.resize(300, height + 40);
    }
    QWidget *Add(QWidget *w, int y, int height)
    {
        // A change of parent hides a widget, so it has to be shown again below. The contents own
        // it from here on, and y is counted in the contents, not in the window.
        w->setParent(panel->Contents());
        w->setGeometry(10, y, 200, height);
        w->show();
        return w;
    }
    QScrollBar *V() const { return panel->verticalScrollBar(); }
};

TEST(ScrollPanel, ContentsThatFitNeedNoBarAndTallerOnesGetTheirSteps)
{
    Panel p(150);
    p.Add(new QLineEdit, 0, 100);
    p.window.show();
    EXPECT_EQ(p.V()->maximum(), 0);
    EXPECT_TRUE(p.V()->isVisible()) << "the chosen bar stays, disabled";
    EXPECT_FALSE(p.V()->isEnabled());
    EXPECT_FALSE(p.panel->horizontalScrollBar()->isVisible());

    p.Add(new QLineEdit, 300, 45); // reaches 345, plus the 5-pixel margin: 200 beyond the panel
    // The width is 10 + 200 + 5 and the height 300 + 45 + 5; taking off the panel's 150 leaves the
    // range of 200.
    EXPECT_EQ(p.panel->ContentExtent(), QSize(215, 350));
    QApplication::processEvents();
    EXPECT_TRUE(p.V()->isEnabled());
    EXPECT_EQ(p.V()->maximum(), 200);
    EXPECT_EQ(p.V()->pageStep(), 200);
    // A tenth of 200 is 20, doubled because 150 is below 400 but not below 150.
    EXPECT_EQ(p.V()->singleStep(), 40) << "a bar of 150 pixels doubles the step";

    p.Add(new QLineEdit, 0, 20)->move(10, 0);
    // Child 1 is the control at 300. Hidden controls do not count, so the extent falls back to 100
    // + 5, less than the panel's 150.
    p.panel->Contents()->findChildren<QLineEdit *>().at(1)->hide();
    EXPECT_FALSE(p.V()->isEnabled()) << "contents that fit again disable the bar";
    p.panel->Contents()->findChildren<QLineEdit *>().at(1)->show();

    p.panel->resize(300, 140);
    // 350 - 140 is 210; a tenth of that is 21, and four times 21 is the step of 84.
    EXPECT_EQ(p.V()->maximum(), 210);
    EXPECT_EQ(p.V()->singleStep(), 84) << "under 150 pixels, four times";

    p.panel->setMarginV(25);
    EXPECT_EQ(p.V()->maximum(), 230);

    // No cap on how far the contents may reach.
    p.Add(new QLineEdit, 40000, 20);
    EXPECT_EQ(p.V()->maximum(), 40000 + 20 + 25 - 140);
}

TEST(ScrollPanel, TabScrollsJustFarEnoughToShowTheFocusedControl)
{
    Panel p(100);
    std::vector<QWidget *> edits;
    for (int i = 0; i < 6; ++i)
        edits.push_back(p.Add(new QLineEdit, i * 60, 25));
    QWidget *tall = p.Add(new QTextEdit, 400, 300);
    auto *outside = new QLineEdit(&p.window);
    outside->setGeometry(0, 110, 100, 25);
    p.window.show();
    QApplication::setActiveWindow(&p.window);
    // Keyboard focus needs an active window; without one the steps below would fail for a reason
    // that has nothing to do with scrolling.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
    edits[0]->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edits[0]);

    // Each step starts from the focus and scroll position left by the one before. The panel is 100
    // high: control 2 ends at 145, so the bar goes to 45; control 1, from 60 to 85, is then still
    // in view and nothing moves.
    struct Step {
        const char *what;
        bool backwards;
        QWidget *focus;
        int value;
    } steps[] = {
        {"the next control is visible", false, edits[1], 0},
        {"one below the panel: its bottom at the panel's bottom", false, edits[2], 120 + 25 - 100},
        {"back to a visible one", true, edits[1], 45},
        {"back above the panel: its top at the panel's top", true, edits[0], 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, s.backwards ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(QApplication::focusWidget(), s.focus);
        EXPECT_EQ(p.V()->value(), s.value);
        const QRect shown(s.focus->mapTo(p.panel->viewport(), QPoint(0, 0)), s.focus->size());
        EXPECT_TRUE(p.panel->viewport()->rect().contains(shown));
    }

    tall->setFocus();
    // 175 twips at 15 to the pixel are 11.67, rounded to 12. Aligning the bottom of a control 300
    // high would push its top out of the panel.
    EXPECT_EQ(p.V()->value(), 400 - 12) << "a control taller than the panel shows its top 175 twips down";

    const int before = p.V()->value();
    outside->setFocus();
    EXPECT_EQ(p.V()->value(), before) << "controls outside the panel leave it alone";
}

TEST(ScrollPanel, WheelStepsOnlyWithThePointerOverThePanel)
{
    Panel p(150);
    p.Add(new QLineEdit, 0, 100);
    p.Add(new QLineEdit, 300, 45);
    p.window.show();
    const int step = p.V()->singleStep();
    ASSERT_EQ(step, 40);

    QCursor::setPos(p.panel->mapToGlobal(QPoint(400, 20)));
    p.panel->ScrollDown();
    EXPECT_EQ(p.V()->value(), 0) << "pointer outside";

    QCursor::setPos(p.panel->mapToGlobal(QPoint(50, 50)));
    // One small step for each call until the range of 200 ends it, so the sixth call changes
    // nothing.
    const int expectedDown[] = {40, 80, 120, 160, 200, 200};
    for (int expected : expectedDown) {
        p.panel->ScrollDown();
        EXPECT_EQ(p.V()->value(), expected);
    }
    p.V()->setValue(30);
    p.panel->ScrollUp();
    EXPECT_EQ(p.V()->value(), 0) << "less than a step left: to the top";
}

} // namespace
} // namespace tamso

namespace tamso {
namespace {

TEST(ScrollPanel, BothBarsShowWithTheCornerBoxAndOnlyANeededBarIsEnabled)
{
    App();
    QWidget window;
    auto *panel = new cSBPanel(&window);
    panel->setGeometry(0, 0, 300, 200);
    auto *edit = new QLineEdit(panel->Contents());
    edit->setGeometry(0, 0, 100, 20);
    window.resize(320, 220);
    window.show();
    QApplication::processEvents();
    QScrollBar *h = panel->horizontalScrollBar();
    QScrollBar *v = panel->verticalScrollBar();
    QWidget *corner = panel->findChild<QWidget *>(QStringLiteral("cornerBox"));
    ASSERT_NE(corner, nullptr);
    ASSERT_EQ(panel->ScrollBars(), 3) << "both, by default";
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(v->isVisible());
    EXPECT_TRUE(corner->isVisible());
    EXPECT_FALSE(h->isEnabled());
    EXPECT_FALSE(v->isEnabled());

    // Wider than the panel less the vertical bar, not taller.
    edit->setGeometry(0, 0, panel->viewport()->width() + 30, 20);
    QApplication::processEvents();
    EXPECT_TRUE(h->isEnabled());
    EXPECT_FALSE(v->isEnabled());
    // The viewport is already without the vertical bar, so its width cancels out and only the 30
    // extra pixels and the margin remain.
    EXPECT_EQ(h->maximum(), 30 + panel->MarginH());

    struct Choice {
        int bars;
        bool h, v, corner;
    } choices[] = {{0, false, false, false}, {1, true, false, false}, {2, false, true, false}, {3, true, true, true}};
    for (const Choice &c : choices) {
        SCOPED_TRACE(c.bars);
        panel->setScrollBars(c.bars);
        QApplication::processEvents();
        EXPECT_EQ(h->isVisible(), c.h);
        EXPECT_EQ(v->isVisible(), c.v);
        EXPECT_EQ(corner->isVisible(), c.corner);
    }
}

TEST(ScrollView, CodesScrollTheViewALineAPageOrToAnEnd)
{
    App();
    QTextEdit view;
    view.setLineWrapMode(QTextEdit::NoWrap);
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QString(300, QLatin1Char('x')) + QLatin1Char('\n');
    view.setPlainText(text);
    view.resize(200, 150);
    view.show();
    QApplication::processEvents();
    QScrollBar *v = view.verticalScrollBar();
    QScrollBar *h = view.horizontalScrollBar();
    // Starting from the middle, more than three pages of range leave about a page and a half each
    // way, so the page steps in the table are not cut off at an end.
    ASSERT_GT(v->maximum(), 3 * v->pageStep());
    ASSERT_GT(h->maximum(), 3 * h->pageStep());
    v->setValue(v->maximum() / 2);
    h->setValue(h->maximum() / 2);
    const int vMid = v->value(), hMid = h->value();

    // Codes 0 to 5 act on the vertical bar and 6 to 11 on the horizontal one, in the same order:
    // start, page back, line back, line on, page on, end.
    struct Case {
        int code;
        QScrollBar *bar;
        int expected; // from the middle
    } cases[] = {
        {0, v, 0},
        {1, v, vMid - v->pageStep()},
        {2, v, vMid - v->singleStep()},
        {3, v, vMid + v->singleStep()},
        {4, v, vMid + v->pageStep()},
        {5, v, v->maximum()},
        {6, h, 0},
        {7, h, hMid - h->pageStep()},
        {8, h, hMid - h->singleStep()},
        {9, h, hMid + h->singleStep()},
        {10, h, hMid + h->pageStep()},
        {11, h, h->maximum()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        v->setValue(vMid);
        h->setValue(hMid);
        // Through the viewport as well as the view itself.
        ScrollView(c.code % 2 ? view.viewport() : &view, c.code);
        EXPECT_EQ(c.bar->value(), c.expected);
        QScrollBar *other = c.bar == v ? h : v;
        EXPECT_EQ(other->value(), other == v ? vMid : hMid);
    }
    v->setValue(vMid);
    h->setValue(hMid);
    for (int code : {-1, 12}) {
        ScrollView(&view, code);
        EXPECT_EQ(v->value(), vMid);
        EXPECT_EQ(h->value(), hMid);
    }
    QLineEdit alone;
    ScrollView(&alone, 3); // in no scroll area: nothing
    ScrollView(nullptr, 3);
}

TEST(ScrollPanel, TheWheelLoopScrollsEveryPanelUnderThePointer)
{
    App();
    QWidget form;
    form.resize(500, 300);
    cSBPanel *panels[2];
    for (int i = 0; i < 2; ++i) {
        panels[i] = new cSBPanel(&form);
        panels[i]->setScrollBars(2);
        panels[i]->setGeometry(10 + 240 * i, 10, 200, 150);
        auto *tall = new QLineEdit(panels[i]->Contents());
        tall->setGeometry(0, 0, 50, 600);
    }
    form.show();
    QApplication::processEvents();
    QScrollBar *first = panels[0]->verticalScrollBar();
    QScrollBar *second = panels[1]->verticalScrollBar();
    const QPoint over = panels[0]->mapToGlobal(QPoint(50, 50));
    QCursor::setPos(over);
    // 120 is one notch of a common wheel, and a negative value turns it down. The event goes to
    // the form, not to a panel, so a panel moves only if the running loop picks the turn up.
    auto turn = [&](int delta) {
        // A turn the form's window receives itself.
        QWheelEvent wheel(form.mapFromGlobal(over), over, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&form, &wheel);
    };

    turn(-120);
    EXPECT_EQ(first->value(), 0) << "not started yet";
    // Started on the panel the pointer is not over, to show that one loop serves the other panel
    // of the form too.
    panels[1]->StartWheelLoop();
    EXPECT_TRUE(panels[1]->WheelLoopRunning());
    turn(-120);
    EXPECT_EQ(first->value(), first->singleStep()) << "the panel under the pointer, whichever runs the loop";
    EXPECT_EQ(second->value(), 0);
    turn(120);
    EXPECT_EQ(first->value(), 0);

    // Hiding the panel that runs the loop ends it, even though the pointer is still over the other
    // one.
    panels[1]->hide();
    EXPECT_FALSE(panels[1]->WheelLoopRunning());
    turn(-120);
    EXPECT_EQ(first->value(), 0) << "stopped with its panel";
}

TEST(ScrollPanel, ContentsLaidOutByALayoutScrollAsFarAsTheLayoutNeeds)
{
    App();
    cSBPanel panel;
    panel.setBorderStyle(0);
    panel.setScrollBars(2);
    auto *layout = new QVBoxLayout(panel.Contents());
    for (int i = 0; i < 12; ++i)
        layout->addWidget(new QLineEdit);
    panel.resize(250, 120);
    panel.show();
    QApplication::processEvents();
    // With no border and no horizontal bar the viewport is the full 120 high, so the range is this
    // need less 120.
    const int needed = layout->minimumSize().height() + panel.MarginV();
    EXPECT_EQ(panel.ContentExtent().height(), needed);
    EXPECT_EQ(panel.verticalScrollBar()->maximum(), needed - 120);
    EXPECT_EQ(panel.horizontalScrollBar()->maximum(), 0) << "vertical only";
    EXPECT_EQ(panel.Contents()->width(), panel.viewport()->width());
}

} // namespace
} // namespace tamso
