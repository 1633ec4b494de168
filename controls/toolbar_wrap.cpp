/*
 * Lays out a tool bar's buttons on several rows by overriding the geometry the stock layout gives
 * them. The relevant events and the two setters end in PlaceRows, which asks Flowing whether rows
 * are wanted, has Arrange measure the visible buttons and WrapRows compute their rectangles, and
 * then applies these. The size hints go through the same Arrange, so the height asked for matches
 * the rows placed. PlaceRows also swaps the buttons' size policies, keeping the originals in a
 * dynamic property until the bar stops flowing.
 */
#include "controls/toolbar_wrap.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QVariant>

#include <algorithm>

namespace tamso {

namespace {

constexpr char kBreakAfter[] = "tamsoBreakAfter";
// The size policy a button had before the bar began to flow.
constexpr char kOwnPolicy[] = "tamsoOwnPolicy";

} // namespace

// With width 100, margin 4 and spacing 2, items of 40x20, 50x24 and 30x20 give two rows: the
// second item ends exactly at the limit of 96 and stays, the third would reach 128 and moves to
// (4, 30), below a row 24 high.
std::vector<QRect> WrapRows(const std::vector<WrapItem> &items, int width, int margin, int spacing)
{
    std::vector<QRect> places(items.size());
    const int right = width - margin;
    int top = margin;
    size_t rowStart = 0;
    while (rowStart < items.size()) {
        // Gather one row.
        size_t end = rowStart;
        int x = margin;
        int height = 0;
        while (end < items.size()) {
            const QSize size = items[end].size;
            // The first item of a row is taken even when it is too wide; otherwise the outer loop
            // would never advance.
            if (end > rowStart && x + size.width() > right)
                break;
            places[end] = QRect(QPoint(x, top), QSize(size.width(), 0));
            x += size.width() + spacing;
            height = std::max(height, size.height());
            ++end;
            if (items[end - 1].breakAfter)
                break;
        }
        for (size_t i = rowStart; i < end; ++i)
            places[i].setHeight(height);
        top += height + spacing;
        rowStart = end;
    }
    return places;
}

cBarWidget::cBarWidget(QWidget *parent) : QToolBar(parent) {}

void cBarWidget::SetWrapping(bool state)
{
    if (m_wrapping == state)
        return;
    m_wrapping = state;
    PlaceRows();
}

void cBarWidget::SetBreakAfter(QWidget *button, bool state)
{
    if (!button || BreakAfter(button) == state)
        return;
    button->setProperty(kBreakAfter, state);
    PlaceRows();
}

bool cBarWidget::BreakAfter(const QWidget *button)
{
    // Null is accepted because widgetForAction can return it; a button never marked has no such
    // property and reads as false.
    return button && button->property(kBreakAfter).toBool();
}

int cBarWidget::RowCount() const
{
    return Flowing() ? m_rows : 1;
}

// The rebar test comes first, so it overrides both wrapping and marked buttons. A mark on a hidden
// button does not count.
bool cBarWidget::Flowing() const
{
    // In a rebar band the band keeps the height of one row, and the buttons
    // that do not fit go behind the band's chevron.
    if (parentWidget() && parentWidget()->inherits("tamso::cReBar"))
        return false;
    if (m_wrapping)
        return true;
    for (QAction *action : actions())
        if (action->isVisible() && BreakAfter(widgetForAction(action)))
            return true;
    return false;
}

int cBarWidget::Margin() const
{
    return layout() ? layout()->contentsMargins().left() : 0;
}

int cBarWidget::Spacing() const
{
    // A layout may report a negative spacing, which would make buttons overlap.
    return layout() ? std::max(0, layout()->spacing()) : 0;
}

cBarWidget::Flow cBarWidget::Arrange(int width) const
{
    Flow flow;
    std::vector<WrapItem> items;
    for (QAction *action : actions()) {
        QWidget *widget = widgetForAction(action);
        if (!widget || !action->isVisible())
            continue;
        // The maximum is applied last, so it wins over a larger minimum. The size policy plays no
        // part, so the Ignored policy set in PlaceRows does not distort the measurement.
        const QSize size =
            widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
        flow.widgets.push_back(widget);
        items.push_back({size, BreakAfter(widget)});
    }
    flow.places = WrapRows(items, width, Margin(), Spacing());
    return flow;
}

int cBarWidget::RowsHeight(int width) const
{
    const Flow flow = Arrange(width);
    int bottom = 0;
    // QRect::bottom() is top + height - 1, hence the added 1.
    for (const QRect &place : flow.places)
        bottom = std::max(bottom, place.bottom() + 1);
    return bottom + Margin();
}

QSize cBarWidget::sizeHint() const
{
    if (!Flowing())
        return QToolBar::sizeHint();
    // As wide as one row would be, as high as the rows at the width the
    // bar has now.
    const Flow flow = Arrange(QWIDGETSIZE_MAX / 2);
    int right = 0;
    // Marked buttons still end their rows at this huge width, so this finds the widest row.
    for (const QRect &place : flow.places)
        right = std::max(right, place.right() + 1);
    const int width = right + Margin();
    return QSize(width, RowsHeight(this->width() > 0 ? this->width() : width));
}

QSize cBarWidget::minimumSizeHint() const
{
    if (!Flowing())
        return QToolBar::minimumSizeHint();
    int widest = 0;
    for (QAction *action : actions())
        if (QWidget *widget = widgetForAction(action); widget && action->isVisible())
            widest = std::max(widest, widget->sizeHint().width());
    const int width = widest + 2 * Margin();
    return QSize(width, RowsHeight(std::max(width, this->width())));
}

void cBarWidget::PlaceRows()
{
    // Changing policies, activating the layout and moving buttons can send events back into
    // event(), which would start this again halfway through.
    if (m_placing)
        return;
    m_placing = true;
    const bool flowing = Flowing();
    // The tool bar's own layout hides what does not fit in one row; while
    // the bar flows, its buttons ask it for no width of their own, so that
    // it hides none and shows no chevron, and the rows are placed here.
    bool changed = false;
    for (QAction *action : actions()) {
        QWidget *widget = widgetForAction(action);
        if (!widget)
            continue;
        QSizePolicy policy = widget->sizePolicy();
        const QVariant own = widget->property(kOwnPolicy);
        // A policy that is already Ignored is not saved, so a repeated pass cannot overwrite the
        // stored original.
        if (flowing && policy.horizontalPolicy() != QSizePolicy::Ignored) {
            widget->setProperty(kOwnPolicy, QVariant::fromValue(policy));
            policy.setHorizontalPolicy(QSizePolicy::Ignored);
            widget->setSizePolicy(policy);
            changed = true;
        } else if (!flowing && own.isValid()) {
            // An invalid QVariant removes the property, so the policy is restored once only.
            widget->setProperty(kOwnPolicy, QVariant());
            if (policy.horizontalPolicy() == QSizePolicy::Ignored)
                widget->setSizePolicy(own.value<QSizePolicy>());
            changed = true;
        }
    }
    if (changed && layout()) {
        // Activating now lets the stock layout finish before the rows are placed, instead of
        // moving the buttons afterwards.
        layout()->invalidate();
        layout()->activate();
    }
    int rows = 1;
    if (flowing) {
        const Flow flow = Arrange(width());
        int top = -1;
        rows = 0;
        for (size_t i = 0; i < flow.widgets.size(); ++i) {
            flow.widgets[i]->setGeometry(flow.places[i]);
            if (flow.places[i].top() != top) {
                top = flow.places[i].top();
                ++rows;
            }
        }
        rows = std::max(rows, 1);
    }
    // Requesting a new layout only on a change keeps the resulting events from triggering one
    // request after another.
    if (rows != m_rows || changed) {
        m_rows = rows;
        updateGeometry();
    }
    m_placing = false;
}

bool cBarWidget::event(QEvent *event)
{
    const bool handled = QToolBar::event(event);
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::LayoutRequest:
    case QEvent::Show:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::ParentChange:
        // After the tool bar's own layout has placed the buttons in one row.
        PlaceRows();
        break;
    default:
        break;
    }
    return handled;
}

} // namespace tamso
