/*
 * Sizes a scrolled contents widget from how far its controls reach, and moves its bars by steps
 * worked out from their ranges. Changes in the contents arrive through the event filter and
 * changes in the panel through its own event handlers; those that affect the extent or the visible
 * size lead to Relayout, which resizes the contents and ends in ApplySteps. The base class derives
 * the ranges from the contents' size and sets page steps of its own, so the steps have to be
 * written after it has run. Focus changes and wheel turns move the bars without a new layout.
 */
#include "controls/sb_panel.h"

#include "platform/twips.h"

#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tamso {

namespace {

// A control taller (or wider) than the panel is shown from its top (left),
// this far in from the panel's edge.
constexpr int kTallControlInsetTwips = 175;

// The 0 for other settings never reaches the division: ScrollPanelStepsFor tests for it and keeps
// the old small steps.
int Divisor(int sensibility)
{
    switch (sensibility) {
    case 0:
        return 20;
    case 1:
        return 15;
    case 2:
        return 10;
    case 3:
        return 5;
    default:
        return 0;
    }
}

// Rounds before scaling: 130 / 10 gives 13, which becomes 26 at a bar length of 300 and 52 at 120.
int SmallStep(int large, int divisor, int barLength)
{
    int step = int(std::nearbyint(double(large) / divisor));
    if (barLength < 400)
        step *= barLength >= 150 ? 2 : 4;
    // At least 1, even for an empty range. ScrollUp compares a bar's value with its step; with a
    // step of 0 a bar resting at 0 would pass that test, move nowhere and keep the other bar from
    // getting its turn.
    return std::max(step, 1);
}

} // namespace

ScrollPanelSteps ScrollPanelStepsFor(int scrollBars, int sensibility, int hMax, int vMax, int hBarLength,
                                     int vBarLength, ScrollPanelSteps keepSmall)
{
    // An axis without a bar keeps both its steps from here, the large one included.
    ScrollPanelSteps steps = keepSmall;
    const int d = Divisor(sensibility);
    const bool horizontal = scrollBars == 1 || scrollBars == 3;
    const bool vertical = scrollBars == 2 || scrollBars == 3;
    if (horizontal) {
        // In the default rounding mode halves go to the even number: a range of 301 gives 150, one
        // of 303 gives 152.
        steps.hLarge = scrollBars == 3 ? int(std::nearbyint(hMax / 2.0)) : hMax;
        if (d)
            steps.hSmall = SmallStep(steps.hLarge, d, hBarLength);
    }
    if (vertical) {
        steps.vLarge = vMax;
        if (d)
            steps.vSmall = SmallStep(steps.vLarge, d, vBarLength);
    }
    return steps;
}

void ScrollView(QWidget *hWnd, int code)
{
    // The search starts at hWnd itself and climbs, so with nested areas the innermost one scrolls.
    QAbstractScrollArea *area = nullptr;
    for (QWidget *w = hWnd; w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(w);
    if (!area || code < 0 || code > 11)
        return;
    static const QAbstractSlider::SliderAction actions[] = {
        QAbstractSlider::SliderToMinimum,    QAbstractSlider::SliderPageStepSub,
        QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd,
        QAbstractSlider::SliderPageStepAdd,  QAbstractSlider::SliderToMaximum,
    };
    QScrollBar *bar = code < 6 ? area->verticalScrollBar() : area->horizontalScrollBar();
    // Both groups of six codes share the table: 8 picks the horizontal bar, and 8 % 6 = 2 the
    // single step back.
    bar->triggerAction(actions[code % 6]);
}

cSBPanel::cSBPanel(QWidget *parent)
    : QScrollArea(parent)
    , m_contents(new QWidget)
    , m_corner(new QWidget)
{
    m_backColor = palette().color(QPalette::Button);
    m_contents->setObjectName(QStringLiteral("contents"));
    m_contents->setAutoFillBackground(true);
    setWidget(m_contents); // installs this panel's event filter on it
    // The box where the two bars meet, in the panel's colour.
    m_corner->setObjectName(QStringLiteral("cornerBox"));
    m_corner->setAutoFillBackground(true);
    setCornerWidget(m_corner);
    // A bar the contents do not need stays in place, disabled.
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()}) {
        // Connected ahead of setScrollBars below, whose Relayout can bring a change of range; from
        // then on the enabled state follows the range.
        bar->setEnabled(false);
        connect(bar, &QScrollBar::rangeChanged, bar, [bar](int min, int max) { bar->setEnabled(max > min); });
    }
    setBackColor(m_backColor);
    setBorderStyle(m_borderStyle);
    setScrollBars(m_scrollBars);
    // The signal covers the whole application, so FollowFocus has to sort out widgets that are not
    // in this panel.
    m_followFocus =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { FollowFocus(now); });
}

cSBPanel::~cSBPanel()
{
    // The controls go after this destructor, and the focus moves as they
    // go: the application would call the follower on a panel that is no
    // longer whole.
    disconnect(m_followFocus);
    StopWheelLoop();
}

void cSBPanel::setBackColor(const QColor &color)
{
    m_backColor = color;
    // The corner box is coloured even while it is out of use, so that it has the right colour when
    // both bars return.
    for (QWidget *w : {static_cast<QWidget *>(viewport()), m_contents, m_corner}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, color);
        w->setPalette(p);
    }
}

void cSBPanel::setBorderStyle(int style)
{
    m_borderStyle = style;
    setFrameShape(style == 0 ? QFrame::NoFrame : QFrame::StyledPanel);
}

// Taking the corner box out hides it but leaves it a child of the panel, so m_corner stays valid
// and can be put back later. Values outside 0 to 3 act like 0.
void cSBPanel::setScrollBars(int bars)
{
    m_scrollBars = bars;
    const bool horizontal = bars == 1 || bars == 3;
    const bool vertical = bars == 2 || bars == 3;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The corner box only where both bars meet.
    if (bars == 3 && cornerWidget() != m_corner)
        setCornerWidget(m_corner);
    else if (bars != 3 && cornerWidget())
        setCornerWidget(nullptr);
    Relayout();
}

void cSBPanel::setSensibility(int sensibility)
{
    // The ranges do not depend on the sensibility, so no new layout is needed.
    m_sensibility = sensibility;
    ApplySteps();
}

void cSBPanel::setMarginH(int pixels)
{
    m_marginH = pixels;
    Relayout();
}

void cSBPanel::setMarginV(int pixels)
{
    m_marginV = pixels;
    Relayout();
}

QSize cSBPanel::ContentExtent() const
{
    // A layout is asked for its minimum size, because the places it gives the controls follow from
    // the contents' size and would feed back into the extent.
    if (QLayout *layout = m_contents->layout()) {
        const QSize min = layout->minimumSize();
        return {min.width() + m_marginH, min.height() + m_marginV};
    }
    int right = 0;
    int bottom = 0;
    bool any = false;
    for (QObject *child : m_contents->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // Unlike !isVisible(), isHidden() is false for controls that merely wait for their parent
        // to be shown, so they count before the panel is on screen.
        if (!w || w->isWindow() || w->isHidden())
            continue;
        any = true;
        right = std::max(right, w->x() + w->width());
        bottom = std::max(bottom, w->y() + w->height());
    }
    // A control at x 200, 80 wide, with a margin of 5 gives a width of 285. Without a counted
    // control the margins are dropped too, so an empty panel has nothing to scroll.
    return any ? QSize(right + m_marginH, bottom + m_marginV) : QSize(0, 0);
}

void cSBPanel::Relayout()
{
    // Resizing the contents can send events that lead back here through the filter; the flag ends
    // that recursion.
    if (m_laying)
        return;
    m_laying = true;
    // The contents fill the panel and reach as far as their controls do,
    // along the axes that scroll.
    const QSize visible = viewport()->size();
    const QSize extent = ContentExtent();
    const bool horizontal = m_scrollBars == 1 || m_scrollBars == 3;
    const bool vertical = m_scrollBars == 2 || m_scrollBars == 3;
    // With 400 by 300 visible and an extent of 500 by 200, both bars on give contents of 500 by
    // 300.
    m_contents->resize(horizontal ? std::max(extent.width(), visible.width()) : visible.width(),
                       vertical ? std::max(extent.height(), visible.height()) : visible.height());
    m_laying = false;
    ApplySteps();
}

void cSBPanel::ApplySteps()
{
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    // The present steps go in as the fallback, so whatever is not computed is written back
    // unchanged.
    const ScrollPanelSteps keep{h->pageStep(), h->singleStep(), v->pageStep(), v->singleStep()};
    const ScrollPanelSteps steps = ScrollPanelStepsFor(m_scrollBars, m_sensibility, h->maximum(), v->maximum(),
                                                       viewport()->width(), viewport()->height(), keep);
    h->setPageStep(steps.hLarge);
    h->setSingleStep(steps.hSmall);
    v->setPageStep(steps.vLarge);
    v->setSingleStep(steps.vSmall);
}

bool cSBPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_wheelForm && event->type() == QEvent::Wheel) {
        // The size of the turn is ignored: one wheel event is one small step. A purely sideways
        // turn is passed on.
        const int turn = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (turn == 0)
            return false;
        // Each panel tests the pointer for itself. Returning true afterwards ends the event, so
        // other panels that filter the same window do not scroll a second time for it.
        for (cSBPanel *panel : m_wheelForm->findChildren<cSBPanel *>()) {
            if (turn < 0)
                panel->ScrollDown();
            else
                panel->ScrollUp();
        }
        return true;
    }
    // The base class goes first because it recomputes the ranges when the contents are resized,
    // and ApplySteps below reads them.
    const bool handled = QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ChildAdded:
        // A new child may not have its final place yet; the filter installed on it reports its
        // later moves, resizes, shows and hides.
        if (watched == m_contents) {
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
                w->installEventFilter(this);
            Relayout();
        }
        break;
    case QEvent::ChildRemoved:
    case QEvent::LayoutRequest:
        if (watched == m_contents)
            Relayout();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // Relayout calls ApplySteps itself, so the call is skipped while it is at work. A child
        // moved to another parent still has this filter, hence the test of its parent. Under a
        // layout the children's moves are the layout's own doing, and real changes come as
        // LayoutRequest.
        if (watched == m_contents && !m_laying)
            ApplySteps(); // the area has just set its ranges anew
        else if (watched->parent() == m_contents && !m_contents->layout())
            Relayout();
        break;
    default:
        break;
    }
    return handled;
}

void cSBPanel::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    Relayout();
}

bool cSBPanel::viewportEvent(QEvent *event)
{
    const bool handled = QScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        Relayout(); // a bar came or went
    return handled;
}

void cSBPanel::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Qt holds back the resize events of widgets that are not visible, so ranges and steps may be
    // out of date until now.
    Relayout();
}

void cSBPanel::hideEvent(QHideEvent *event)
{
    QScrollArea::hideEvent(event);
    // Showing the panel again does not resume the wheel scrolling; StartWheelLoop has to be called
    // anew.
    StopWheelLoop();
}

void cSBPanel::StartWheelLoop()
{
    // Lets go of the earlier window first, as the panel may have moved to another one since.
    StopWheelLoop();
    m_wheelForm = window();
    m_wheelForm->installEventFilter(this);
}

void cSBPanel::StopWheelLoop()
{
    // The guarded pointer is null once the window has been destroyed.
    if (m_wheelForm)
        m_wheelForm->removeEventFilter(this);
    m_wheelForm = nullptr;
}

bool cSBPanel::focusNextPrevChild(bool next)
{
    // The focus follower scrolls just far enough; the area's own
    // follower would add a wide margin.
    return QWidget::focusNextPrevChild(next);
}

void cSBPanel::FollowFocus(QWidget *focused)
{
    if (!focused || !m_contents->isAncestorOf(focused))
        return;
    // The focused widget may be nested deeper, so its place is mapped to the contents, in whose
    // coordinates the bar values count.
    const QRect r(focused->mapTo(m_contents, QPoint(0, 0)), focused->size());
    const int inset = TwipsToPixels(kTallControlInsetTwips);
    // Scrolls the least that brings the control in. With value 100 and 300 visible, a control at
    // 380 of length 40 has near 280; 280 + 40 exceeds 300 by 20, so the value becomes 120. For a
    // control longer than the view the sum comes to value + near - inset, which leaves its start
    // just inside the edge.
    auto follow = [inset](QScrollBar *bar, int start, int length, int visible) {
        const int near = start - bar->value();
        const int shown = length > visible ? visible - inset : length;
        if (near < 0)
            bar->setValue(bar->value() + near);
        else if (near + shown > visible)
            bar->setValue(bar->value() + near + shown - visible);
    };
    follow(verticalScrollBar(), r.top(), r.height(), viewport()->height());
    follow(horizontalScrollBar(), r.left(), r.width(), viewport()->width());
}

bool cSBPanel::PointerOverPanel() const
{
    // The whole panel counts, frame and bars included.
    return QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos());
}

void cSBPanel::ScrollUp()
{
    if (!PointerOverPanel())
        return;
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    auto back = [](QScrollBar *bar) {
        if (bar->value() >= bar->singleStep())
            bar->setValue(bar->value() - bar->singleStep());
        else
            bar->setValue(bar->minimum());
    };
    if (m_scrollBehavior == 0) {
        // A remainder shorter than a step uses up the turn: at value 5 with step 12 the vertical
        // bar goes to 0, and the horizontal one moves on the next turn.
        if (v->value() >= v->singleStep())
            v->setValue(v->value() - v->singleStep());
        else if (v->value() > v->minimum())
            v->setValue(v->minimum());
        else
            back(h);
    } else if (m_scrollBehavior == 1 || m_scrollBehavior == 2) {
        // Here the turn is not used up: at value 5 with step 12 the horizontal bar goes to its
        // minimum and the vertical one steps back at once.
        if (h->value() >= h->singleStep()) {
            h->setValue(h->value() - h->singleStep());
        } else {
            h->setValue(h->minimum());
            back(v);
        }
    }
}

void cSBPanel::ScrollDown()
{
    if (!PointerOverPanel())
        return;
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    auto forward = [](QScrollBar *bar) {
        if (bar->value() <= bar->maximum() - bar->singleStep())
            bar->setValue(bar->value() + bar->singleStep());
        else
            bar->setValue(bar->maximum());
    };
    // With waitAtEnd, a first bar at 95 of 100 with step 12 stops at 100 and the second moves on
    // the next turn; without it both move in the same turn. A first bar with an empty range hands
    // over at once either way.
    auto firstThen = [&](QScrollBar *first, QScrollBar *second, bool waitAtEnd) {
        if (first->value() <= first->maximum() - first->singleStep()) {
            first->setValue(first->value() + first->singleStep());
        } else if (waitAtEnd && first->value() < first->maximum()) {
            first->setValue(first->maximum());
        } else {
            first->setValue(first->maximum());
            forward(second);
        }
    };
    if (m_scrollBehavior == 0 || m_scrollBehavior == 1)
        firstThen(v, h, true);
    else if (m_scrollBehavior == 2)
        firstThen(h, v, false);
}

} // namespace tamso
