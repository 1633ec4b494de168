/*
 * Arranges child widgets in rows of bands along one edge of a parent, paints grippers, separators
 * and texts, and lets the user drag the bands. Band rectangles are kept as if the bar lay flat, x
 * along it and y across the rows; Oriented swaps the axes for a vertical bar. Relayout computes
 * these rectangles, places the children and, when the total thickness has changed, calls RebarSize
 * to place the bar itself. CreateRebar has to come before bands can be added. A registry shared by
 * all rebars tells each one which other bars stand on the windows.
 */
#include "controls/rebar.h"

#include "platform/twips.h"

#include <QEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace tamso {

namespace {

// Metrics of the bar, in pixels.
constexpr int kFrame = 2;      // above the first and below the last row: RebarHeight = rows + 4
constexpr int kGripper = 10;   // the handle at the start of a band
constexpr int kTextGap = 6;    // around a band's text
constexpr int kRowPad = 2;     // above and below a child in its row
constexpr int kRowGap = 2;     // the line between rows
constexpr int kBandGap = 2;    // the line between bands of a row
constexpr int kBandPad = 2;    // after a band's child
constexpr int kChildEdge = 2;  // more room around a child with a child edge
constexpr int kChevron = 14;   // the chevron of a band whose child does not fit
// The asked width, in pixels, of a newly added band and of one dragged to another row. Relayout
// ignores it for the last band of a row, which takes what is left.
constexpr int kDefaultCx = 200;

// Every rebar and every other bar registered on a window, in registration
// order, so that bars on one window leave each other room.
struct Placement {
    // Both pointers turn null when their widget is destroyed, so a stale entry can be recognised
    // and skipped.
    QPointer<QWidget> bar;
    QPointer<QWidget> parent;
    int position = RebarTop; // for other bars; a rebar tells its own
    bool isRebar = false;
};
std::vector<Placement> &Registry()
{
    static std::vector<Placement> registry;
    return registry;
}

// Also sweeps out entries whose bar has died, since bars added through AddResizeObject have no
// other moment at which they are dropped.
void Unregister(const QWidget *bar)
{
    auto &registry = Registry();
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                                  [bar](const Placement &p) { return p.bar == bar || p.bar.isNull(); }),
                   registry.end());
}

// Bool and text do not count as numbers here, so SameData keeps the text "3" apart from the number
// 3.
bool IsNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Band data are equal when they are the same kind of value (objects the
// same object) or both numbers of equal value; anything else, data that
// cannot be compared included, is not equal.
bool SameData(const QVariant &a, const QVariant &b)
{
    // Missing data match nothing, not even other missing data, so a band added without data cannot
    // be found by BandIndexForData.
    if (!a.isValid() || !b.isValid())
        return false;
    if (a.metaType() == b.metaType())
        return a == b;
    // Different numeric types may still match: int 3 equals double 3.0.
    if (IsNumber(a) && IsNumber(b))
        return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
    return false;
}

QString Flag(bool on)
{
    return on ? QStringLiteral("y") : QStringLiteral("n");
}

} // namespace

cReBar::cReBar(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Moves must arrive with no button down too, or the cursor could not change over a gripper.
    setMouseTracking(true);
}

cReBar::~cReBar()
{
    // The entry has to go before the base destructor runs, because RebarSize of another bar casts
    // registered rebars back to cReBar.
    Unregister(this);
    // Children still in bands go with the rebar, as Qt children do; by
    // then this object is no longer one to tell.
    for (Band &band : m_bands) {
        if (band.child) {
            band.child->removeEventFilter(this);
            disconnect(band.child, nullptr, this, nullptr);
        }
    }
    if (m_layoutParent)
        m_layoutParent->removeEventFilter(this);
}

// --- Life ----------------------------------------------------------------------

void cReBar::CreateRebar(QWidget *hWndParent)
{
    // A second call starts afresh: the old bands go and their children are deleted. With a null
    // parent the bar then stays uncreated.
    if (m_created)
        DestroyRebar();
    if (!hWndParent)
        return;
    if (parentWidget() != hWndParent)
        setParent(hWndParent);
    m_layoutParent = hWndParent;
    m_created = true;
    Registry().push_back({this, hWndParent, m_position, true});
    hWndParent->installEventFilter(this);
    // setParent hides a widget, so the bar has to be shown again, unless SetVisible(false) was
    // called earlier.
    if (m_visible)
        show();
    // No real height is -1, so the next Relayout is certain to see a change and report it.
    m_lastHeight = -1;
    RebarSize();
}

// Takes the children out of the bar and deletes them once control returns to the event loop.
void cReBar::DestroyRebar()
{
    Destroy(true);
}

// The children survive: a recorded one goes back to its former parent and geometry, hidden; one
// that had no other parent is left without any.
void cReBar::DestroyRebarDontDestroyChildren()
{
    Destroy(false);
}

// The shared end of both ways to take the bar down. m_visible is left alone, so a later
// CreateRebar shows or hides the bar as before.
void cReBar::Destroy(bool destroyChildren)
{
    if (!m_created)
        return;
    Unregister(this);
    while (!m_bands.empty()) {
        // The pointer is copied out first, as erasing the band destroys the structure that holds
        // it.
        QWidget *child = m_bands.front().child;
        m_bands.erase(m_bands.begin());
        if (child)
            GiveBack(child, destroyChildren);
    }
    m_children.clear();
    if (m_layoutParent)
        m_layoutParent->removeEventFilter(this);
    hide();
    m_layoutParent = nullptr;
    m_created = false;
    m_lastHeight = -1;
}

// Undoes what AddBandByHwnd did to a child. The filter and the connection go first, so neither the
// reparenting nor a later deletion of the child comes back to this bar.
void cReBar::GiveBack(QWidget *child, bool destroy)
{
    child->removeEventFilter(this);
    disconnect(child, &QObject::destroyed, this, &cReBar::OnChildDestroyed);
    const auto record = std::find_if(m_children.begin(), m_children.end(),
                                     [child](const ChildRecord &r) { return r.child == child; });
    if (record == m_children.end()) {
        // Never recorded: hidden and taken off the bar.
        child->hide();
        child->setParent(nullptr);
        if (destroy)
            child->deleteLater();
        return;
    }
    // Parent and geometry are copied before the record is erased, which makes the iterator
    // invalid.
    const QRect rect = record->rect;
    QWidget *oldParent = record->oldParent;
    m_children.erase(record);
    child->hide();
    child->setParent(oldParent);
    child->setGeometry(rect);
    // A tool bar may have been turned for a vertical rebar; its former place gets it horizontal
    // again.
    if (auto *bar = qobject_cast<QToolBar *>(child))
        bar->setOrientation(Qt::Horizontal);
    if (destroy)
        child->deleteLater();
}

// --- Bands -------------------------------------------------------------------------

int cReBar::AddBandByHwnd(QWidget *hWnd, const QString &sBandText, bool bBreakLine, bool bFixedSize,
                          const QVariant &vData)
{
    // 0 means that no band was added. RestoreLayout relies on this to skip such an entry.
    if (!m_created || !hWnd)
        return 0;
    // Must happen before setParent below, which loses the old parent and position. A child without
    // a parent, or already inside this bar, gets no record, and GiveBack then leaves it
    // parentless.
    if (hWnd->parentWidget() && hWnd->parentWidget() != this)
        m_children.push_back({hWnd, hWnd->parentWidget(), hWnd->geometry()});
    Band band;
    // Ids only count up and are not reused when bands go, unlike indexes, which shift with each
    // removal or move.
    band.id = ++m_nextId;
    band.data = vData;
    band.fixedSize = bFixedSize;
    // A band of fixed size has no gripper, so the user cannot drag it unless SetBandGripper adds
    // one.
    band.gripper = !bFixedSize;
    band.text = sBandText;
    band.child = hWnd;
    // A second, plain copy of the address. QPointer is already null when destroyed is emitted, so
    // OnChildDestroyed needs this one to recognise the band.
    band.childId = hWnd;
    band.breakLine = bBreakLine;
    band.cx = kDefaultCx;
    m_bands.push_back(band);
    if (auto *bar = qobject_cast<QToolBar *>(hWnd))
        bar->setOrientation(Vertical() ? Qt::Vertical : Qt::Horizontal);
    hWnd->setParent(this);
    hWnd->installEventFilter(this);
    connect(hWnd, &QObject::destroyed, this, &cReBar::OnChildDestroyed);
    // setParent has hidden the child.
    hWnd->show();
    Relayout();
    // Relayout places the bar only when its height changed; this call does so in any case.
    RebarSize();
    return band.id;
}

void cReBar::OnChildDestroyed(QObject *object)
{
    // A band whose child was destroyed goes with it.
    for (size_t i = m_bands.size(); i-- > 0;)
        if (m_bands[i].childId == object)
            m_bands.erase(m_bands.begin() + static_cast<std::ptrdiff_t>(i));
    // The record of the dead child is known by its null pointer and goes too, so GiveBack cannot
    // meet it later.
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(),
                                    [](const ChildRecord &r) { return r.child.isNull(); }),
                     m_children.end());
    // Deferred to the event loop, because this slot runs in the middle of the child's destruction.
    ScheduleRelayout();
}

// The child is deleted as well, after the bar has let go of it. Use
// DestroyRebarDontDestroyChildren to keep children.
void cReBar::RemoveBand(int lBand)
{
    if (lBand < 0 || lBand >= BandCount())
        return;
    QWidget *child = m_bands[static_cast<size_t>(lBand)].child;
    // The next band keeps this one's row break, so rows stay as they were.
    if (m_bands[static_cast<size_t>(lBand)].breakLine && lBand + 1 < BandCount())
        m_bands[static_cast<size_t>(lBand) + 1].breakLine = true;
    m_bands.erase(m_bands.begin() + lBand);
    if (child)
        GiveBack(child, true);
    Relayout();
}

void cReBar::RemoveAllRebarBands()
{
    // The count is taken once and index 0 removed each time, since the remaining bands move up.
    for (int n = BandCount(); n > 0; --n)
        RemoveBand(0);
}

int cReBar::BandCount() const
{
    return static_cast<int>(m_bands.size());
}

// Counts rows with at least one shown band, by the same break rules as Relayout. For A (break), B,
// C (break, hidden), D (break) the row of C adds nothing and the result is 2; if D had no break,
// it would stand in the row C starts, again 2.
int cReBar::RowCount() const
{
    int rows = 0;
    bool rowHasBand = false;
    for (const Band &band : m_bands) {
        if (band.breakLine) {
            rows += rowHasBand ? 1 : 0;
            rowHasBand = false;
        }
        rowHasBand = rowHasBand || !band.hidden;
    }
    return rows + (rowHasBand ? 1 : 0);
}

int cReBar::RowHeight(int lBand) const
{
    if (lBand < 0 || lBand >= BandCount())
        return 0;
    const Band &band = m_bands[static_cast<size_t>(lBand)];
    if (band.hidden)
        return 0;
    return Vertical() ? band.rect.width() : band.rect.height();
}

// An index outside the range leaves the four values untouched, except the one just past the end,
// which sets them to 0, as a hidden band does. The values are along and across the bar, not
// swapped for a vertical one, and SaveLayout stores them that way.
void cReBar::GetBandRectangle(int lBand, int &lLeft, int &lTop, int &lRight, int &lBottom) const
{
    if (lBand < 0 || lBand > BandCount())
        return;
    if (lBand == BandCount()) {
        lLeft = lTop = lRight = lBottom = 0;
        return;
    }
    const QRect r = m_bands[static_cast<size_t>(lBand)].hidden ? QRect() : m_bands[static_cast<size_t>(lBand)].rect;
    lLeft = r.left();
    lTop = r.top();
    // One past the last pixel, unlike QRect::right(): a band at 0 with width 200 gives 200, not
    // 199.
    lRight = r.left() + r.width();
    lBottom = r.top() + r.height();
}

// lIndexTo counts in the list without the moved band: moving 0 to 2 in A B C D gives B C A D. The
// band takes its row break along, so the rows can change with the move.
void cReBar::BandMove(int lBand, int lIndexTo)
{
    if (lBand < 0 || lBand >= BandCount() || lIndexTo < 0 || lIndexTo >= BandCount() || lBand == lIndexTo)
        return;
    Band band = m_bands[static_cast<size_t>(lBand)];
    m_bands.erase(m_bands.begin() + lBand);
    m_bands.insert(m_bands.begin() + lIndexTo, band);
    // Whatever band is now first has to start a row.
    m_bands.front().breakLine = true;
    Relayout();
}

void cReBar::BandMinimise(int lBand)
{
    if (lBand < 0 || lBand >= BandCount())
        return;
    // Relayout raises the asked width to the band's minimum, so 0 stands for the smallest width.
    m_bands[static_cast<size_t>(lBand)].cx = 0; // down to its minimum
    Relayout();
}

void cReBar::BandMaximise(int lBand)
{
    if (lBand < 0 || lBand >= BandCount())
        return;
    Band &band = m_bands[static_cast<size_t>(lBand)];
    // The same sum Relayout uses for a minimum, with the ideal width in place of the smallest one.
    band.cx = HeaderWidth(band) + EffectiveIdealWidth(band) + kBandPad;
    Relayout();
}

int cReBar::BandIDForIndex(int lIndex) const
{
    return lIndex >= 0 && lIndex < BandCount() ? m_bands[static_cast<size_t>(lIndex)].id : 0;
}

// -1 when no band has the id; 0 would be a real index.
int cReBar::BandIndexForId(int wID) const
{
    for (int i = 0; i < BandCount(); ++i)
        if (m_bands[static_cast<size_t>(i)].id == wID)
            return i;
    return -1;
}

QVariant cReBar::BandData(int wID) const
{
    const int index = BandIndexForId(wID);
    return index >= 0 ? m_bands[static_cast<size_t>(index)].data : QVariant();
}

// Gives the first match when several bands carry equal data, and -1 when none does.
int cReBar::BandIndexForData(const QVariant &vData) const
{
    for (int i = 0; i < BandCount(); ++i)
        if (SameData(m_bands[static_cast<size_t>(i)].data, vData))
            return i;
    return -1;
}

QWidget *cReBar::BandChild(int lBand) const
{
    return lBand >= 0 && lBand < BandCount() ? m_bands[static_cast<size_t>(lBand)].child.data() : nullptr;
}

QString cReBar::BandText(int lBand) const
{
    return lBand >= 0 && lBand < BandCount() ? m_bands[static_cast<size_t>(lBand)].text : QString();
}

bool cReBar::BandVisible(int lBand) const
{
    return lBand >= 0 && lBand < BandCount() && !m_bands[static_cast<size_t>(lBand)].hidden;
}

// A hidden band keeps its index and its row break, so showing it again puts it back in the same
// place.
void cReBar::SetBandVisible(int lBand, bool bState)
{
    if (lBand < 0 || lBand >= BandCount())
        return;
    Band &band = m_bands[static_cast<size_t>(lBand)];
    band.hidden = !bState;
    if (band.child)
        band.child->setVisible(bState);
    Relayout();
}

bool cReBar::BandChildEdge(int lBand) const
{
    return lBand >= 0 && lBand < BandCount() && m_bands[static_cast<size_t>(lBand)].childEdge;
}

void cReBar::SetBandChildEdge(int lBand, bool bState)
{
    if (lBand < 0 || lBand >= BandCount())
        return;
    m_bands[static_cast<size_t>(lBand)].childEdge = bState;
    Relayout();
}

bool cReBar::BandGripper(int lBand) const
{
    return lBand >= 0 && lBand < BandCount() && m_bands[static_cast<size_t>(lBand)].gripper;
}

void cReBar::SetBandGripper(int lBand, bool bState)
{
    if (lBand < 0 || lBand >= BandCount())
        return;
    m_bands[static_cast<size_t>(lBand)].gripper = bState;
    Relayout();
}

bool cReBar::BandChevron(int lBand) const
{
    return lBand >= 0 && lBand < BandCount() && m_bands[static_cast<size_t>(lBand)].chevron;
}

void cReBar::SetBandChevron(int lBand, bool bState)
{
    if (lBand < 0 || lBand >= BandCount())
        return;
    Band &band = m_bands[static_cast<size_t>(lBand)];
    // Without this return, a repeated call would overwrite an ideal width set since the flag last
    // changed.
    if (band.chevron == bState)
        return;
    band.chevron = bState;
    // The ideal width now holds a number of its own and no longer follows the minimum.
    band.idealWidth = EffectiveMinWidth(band);
    Relayout();
}

// A negative minHeight means unset; the answer is then the child's size hint across the bar, or 0
// without a child. -1 is kept for a bad index.
int cReBar::BandChildMinHeight(int lBand) const
{
    if (lBand < 0 || lBand >= BandCount())
        return -1;
    const Band &band = m_bands[static_cast<size_t>(lBand)];
    if (band.minHeight >= 0)
        return band.minHeight;
    if (!band.child)
        return 0;
    return Vertical() ? band.child->sizeHint().width() : band.child->sizeHint().height();
}

void cReBar::SetBandChildMinHeight(int lBand, int lHeight)
{
    if (lBand < 0 || lBand >= BandCount() || !m_bands[static_cast<size_t>(lBand)].child)
        return;
    // Negative values become 0, so once set, the height cannot go back to following the child's
    // hint.
    m_bands[static_cast<size_t>(lBand)].minHeight = std::max(0, lHeight);
    Relayout();
}

int cReBar::BandChildMaxHeight(int lBand) const
{
    if (lBand < 0 || lBand >= BandCount())
        return -1;
    return m_bands[static_cast<size_t>(lBand)].maxHeight;
}

void cReBar::SetBandChildMaxHeight(int lBand, int lHeight)
{
    if (lBand < 0 || lBand >= BandCount() || !m_bands[static_cast<size_t>(lBand)].child)
        return;
    // 0 lifts the limit, since ChildThickness applies a maximum only above 0.
    m_bands[static_cast<size_t>(lBand)].maxHeight = std::max(0, lHeight);
    Relayout();
}

int cReBar::BandChildMinWidth(int lBand) const
{
    if (lBand < 0 || lBand >= BandCount())
        return -1;
    return EffectiveMinWidth(m_bands[static_cast<size_t>(lBand)]);
}

// Through BandMinimise this also drops a width the user has dragged the band to.
// SetBandChildIdealWidth does the same.
void cReBar::SetBandChildMinWidth(int lBand, int lWidth)
{
    if (lBand < 0 || lBand >= BandCount() || !m_bands[static_cast<size_t>(lBand)].child)
        return;
    m_bands[static_cast<size_t>(lBand)].minWidth = std::max(0, lWidth);
    BandMinimise(lBand);
}

int cReBar::BandChildIdealWidth(int lBand) const
{
    if (lBand < 0 || lBand >= BandCount())
        return -1;
    return EffectiveIdealWidth(m_bands[static_cast<size_t>(lBand)]);
}

void cReBar::SetBandChildIdealWidth(int lBand, int lWidth)
{
    if (lBand < 0 || lBand >= BandCount() || !m_bands[static_cast<size_t>(lBand)].child)
        return;
    m_bands[static_cast<size_t>(lBand)].idealWidth = std::max(0, lWidth);
    BandMinimise(lBand);
}

// Tells the band the child's new natural size. For a width of 300, a band with a chevron gets
// minimum 24 and ideal 300, so it may shrink and offer the rest behind the chevron; one without
// gets minimum 300 and keeps its ideal width setting.
void cReBar::BandChildResized(int lBand, int lWidth, int lHeight)
{
    if (lBand < 0 || lBand >= BandCount())
        return;
    Band &band = m_bands[static_cast<size_t>(lBand)];
    if (!band.child)
        return;
    band.minHeight = std::max(0, lHeight);
    if (band.chevron) {
        band.minWidth = 24;
        band.idealWidth = std::max(0, lWidth);
    } else {
        band.minWidth = std::max(0, lWidth);
    }
    BandMinimise(lBand);
}

// --- Layout ----------------------------------------------------------------------------

int cReBar::HeaderWidth(const Band &band) const
{
    int width = band.gripper ? kGripper : kTextGap / 2;
    if (!band.text.isEmpty()) {
        // The text stays horizontal on a vertical bar, so it takes one line of height along the
        // bar.
        if (Vertical())
            width += fontMetrics().height() + kTextGap;
        else
            width += fontMetrics().horizontalAdvance(band.text) + kTextGap;
    }
    return width + (band.childEdge ? kChildEdge : 0);
}

int cReBar::ChildLength(const Band &band) const
{
    if (!band.child)
        return 0;
    const QSize hint = band.child->sizeHint();
    return Vertical() ? hint.height() : hint.width();
}

// The maximum is applied last and wins over the minimum, and the edge comes on top of both. With
// hint 22, minimum 26, maximum 24 and an edge the result is 26, then 24, then 28.
int cReBar::ChildThickness(const Band &band) const
{
    int thickness = 0;
    if (band.child) {
        const QSize hint = band.child->sizeHint().expandedTo(band.child->minimumSizeHint());
        thickness = Vertical() ? hint.width() : hint.height();
    }
    if (band.minHeight >= 0)
        thickness = std::max(thickness, band.minHeight);
    if (band.maxHeight > 0)
        thickness = std::min(thickness, band.maxHeight);
    return thickness + (band.childEdge ? 2 * kChildEdge : 0);
}

// Negative means unset: the minimum falls back to the child's size hint, and the ideal width in
// turn to this minimum.
int cReBar::EffectiveMinWidth(const Band &band) const
{
    return band.minWidth >= 0 ? band.minWidth : ChildLength(band);
}

int cReBar::EffectiveIdealWidth(const Band &band) const
{
    return band.idealWidth >= 0 ? band.idealWidth : EffectiveMinWidth(band);
}

// Adds up the rows as Relayout stacks them, without placing anything, and the two must agree or
// the bar gets the wrong thickness. Rows with children 22 and 24 thick give 26 + 28 + 2 = 56, and
// with the frame the bar is 60.
int cReBar::ContentHeight() const
{
    int height = 0;
    int rows = 0;
    // -1 marks a row in which no band is shown so far; such a row adds neither height nor a gap.
    int rowThickness = -1;
    const auto closeRow = [&] {
        if (rowThickness >= 0) {
            height += rowThickness + 2 * kRowPad + (rows > 0 ? kRowGap : 0);
            ++rows;
        }
        rowThickness = -1;
    };
    for (const Band &band : m_bands) {
        if (band.breakLine)
            closeRow();
        if (!band.hidden)
            rowThickness = std::max(rowThickness, ChildThickness(band));
    }
    closeRow();
    return height;
}

// The thickness across the rows, which is the width of a vertical bar. A hidden bar reports 0, so
// that it claims no room.
int cReBar::RebarHeight() const
{
    return m_visible ? ContentHeight() + 2 * kFrame : 0;
}

// The length along the bar, the counterpart of RebarHeight.
int cReBar::RebarWidth() const
{
    return m_created && m_visible ? (Vertical() ? height() : width()) : 0;
}

// As long as the longest row with its bands at their minimum widths.
QSize cReBar::sizeHint() const
{
    int length = 0;
    int row = 0;
    for (const Band &band : m_bands) {
        if (band.breakLine) {
            length = std::max(length, row);
            row = 0;
        }
        if (!band.hidden)
            row += HeaderWidth(band) + EffectiveMinWidth(band) + kBandPad + kBandGap;
    }
    length = std::max(length, row);
    const int thickness = ContentHeight() + 2 * kFrame;
    return Vertical() ? QSize(thickness, length) : QSize(length, thickness);
}

// Length 0 lets the window become narrower than the bands; Relayout then shrinks them.
QSize cReBar::minimumSizeHint() const
{
    const int thickness = ContentHeight() + 2 * kFrame;
    return Vertical() ? QSize(thickness, 0) : QSize(0, thickness);
}

// Swaps the axes for a vertical bar: (10, 2, 100 x 26) becomes (2, 10, 26 x 100). Applying it
// twice gives the first rectangle back.
QRect cReBar::Oriented(const QRect &r) const
{
    return Vertical() ? QRect(r.y(), r.x(), r.height(), r.width()) : r;
}

bool cReBar::InParentLayout() const
{
    QWidget *parent = parentWidget();
    if (!parent || !parent->layout())
        return false;
    // A menu bar slot is asked separately, because indexOf does not find the widget set there.
    return parent->layout()->indexOf(const_cast<cReBar *>(this)) >= 0 || parent->layout()->menuBar() == this;
}

void cReBar::ScheduleRelayout()
{
    // Many requests before the event loop runs lead to one layout.
    if (m_relayoutPending)
        return;
    m_relayoutPending = true;
    // With this object as context, Qt drops the call if the bar is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_relayoutPending = false;
            Relayout();
        },
        Qt::QueuedConnection);
}

void cReBar::Relayout()
{
    // Placing children and the signal sent below can lead back here. Such a call returns at once,
    // as the band data are being worked on.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const int length = Vertical() ? height() : width();
    // Rows from the break flags; a hidden band's break still starts its row.
    std::vector<std::vector<size_t>> rows;
    for (size_t i = 0; i < m_bands.size(); ++i) {
        if (m_bands[i].breakLine || rows.empty())
            rows.emplace_back();
        rows.back().push_back(i);
        // Cleared for hidden bands as well: painting and the mouse code skip a band whose row is
        // -1.
        m_bands[i].row = -1;
        m_bands[i].rect = QRect();
    }
    int y = kFrame;
    int rowIndex = 0;
    for (const auto &row : rows) {
        std::vector<size_t> shown;
        for (size_t i : row)
            if (!m_bands[i].hidden)
                shown.push_back(i);
        // A row with all its bands hidden takes no room and no row number.
        if (shown.empty())
            continue;
        if (rowIndex > 0)
            y += kRowGap;
        int thickness = 0;
        for (size_t i : shown)
            thickness = std::max(thickness, ChildThickness(m_bands[i]));
        thickness += 2 * kRowPad;
        // Every band but the last its asked width (not below its minimum),
        // the last the rest; when the row is too narrow, bands give way
        // from the last towards the first, down to what their child can
        // still show (a tool bar shows the rest behind its chevron).
        const size_t n = shown.size();
        std::vector<int> widths(n), floors(n);
        // Starts with the gaps between the bands, as these cannot shrink.
        int used = kBandGap * static_cast<int>(n - 1);
        for (size_t k = 0; k < n; ++k) {
            const Band &band = m_bands[shown[k]];
            const int header = HeaderWidth(band) + kBandPad;
            const int minimum = header + EffectiveMinWidth(band);
            int least = 16;
            if (band.child)
                least = Vertical() ? band.child->minimumSizeHint().height() : band.child->minimumSizeHint().width();
            // The width the band keeps even when space runs out, at most its minimum. With header
            // and padding 12, a child minimum of 200 and a minimum size hint of 30, the minimum is
            // 212 and the floor 42.
            floors[k] = std::min(minimum, header + std::max(least, 16));
            widths[k] = k + 1 < n ? std::max(band.cx, minimum) : minimum;
            used += widths[k];
        }
        // With length 600, a first band of 200 and a last band of minimum 212, used is 414 and the
        // last band grows by 186 to 398.
        if (used < length)
            widths[n - 1] += length - used;
        // What the last band has beyond its child's natural width goes to
        // the bands before it that have less than theirs, so that no tool
        // bar hides buttons behind its chevron while the row has room.
        {
            const Band &last = m_bands[shown[n - 1]];
            // Continuing that example, a last child no longer than its minimum leaves a surplus of
            // 186. If the first band's natural width is 272, it takes 72, giving 272 and 326. The
            // sum stays the same. In a row that is too narrow the surplus is not above 0.
            int surplus = widths[n - 1] - (HeaderWidth(last) + kBandPad + std::max(ChildLength(last), EffectiveMinWidth(last)));
            for (size_t k = n - 1; surplus > 0 && k-- > 0;) {
                const Band &band = m_bands[shown[k]];
                const int natural = HeaderWidth(band) + kBandPad + ChildLength(band);
                const int give = std::min(surplus, natural - widths[k]);
                if (give > 0) {
                    widths[k] += give;
                    widths[n - 1] -= give;
                    surplus -= give;
                }
            }
        }
        for (size_t k = n; used > length && k-- > 0;) {
            // Widths 200 and 212 with floors of 42 in a length of 300 are 114 too long: the last
            // band drops to 98 and the first keeps 200. If all bands reach their floors, the row
            // runs past the end of the bar.
            const int give = std::min(used - length, widths[k] - floors[k]);
            widths[k] -= give;
            used -= give;
        }
        int x = 0;
        for (size_t k = 0; k < n; ++k) {
            Band &band = m_bands[shown[k]];
            band.row = rowIndex;
            band.rect = QRect(x, y, widths[k], thickness);
            const int header = HeaderWidth(band);
            // The edge was counted for the row's thickness, but the child itself must not cover
            // it.
            const int childThickness = ChildThickness(band) - (band.childEdge ? 2 * kChildEdge : 0);
            int childLength = std::max(0, widths[k] - header - kBandPad - (band.childEdge ? kChildEdge : 0));
            band.chevronRect = QRect();
            // A tool bar brings its own extension button, so the band must not draw a second one.
            const bool ownChevron = qobject_cast<QToolBar *>(band.child.data()) != nullptr;
            if (band.chevron && !ownChevron && band.child && childLength < EffectiveMinWidth(band) &&
                childLength > kChevron) {
                // In a band 100 wide with a header of 10 the child has 88; if it needs more, it
                // gets 74 and the chevron fills 86 to 100, up to the band's end.
                childLength -= kChevron;
                band.chevronRect = QRect(x + header + childLength + kBandPad, y, kChevron, thickness);
            }
            // Centred across the row: a child 22 thick in a row of 30 starts 4 below the row's
            // top.
            band.childRect = QRect(x + header, y + (thickness - childThickness) / 2, childLength, childThickness);
            x += widths[k] + kBandGap;
        }
        y += thickness;
        ++rowIndex;
    }
    for (Band &band : m_bands) {
        if (!band.child || band.hidden)
            continue;
        const QRect target = Oriented(band.childRect);
        // The proposed and the final rectangle are remembered separately, because the signal's
        // receiver may have chosen another one. The child is left alone only if the proposal is
        // the same and it still sits where it was put.
        if (target == band.placedFor && band.child->geometry() == band.placed)
            continue;
        // The owner may place the child otherwise within its band.
        QRect child = target;
        // Both rectangles are in the bar's real coordinates, already swapped for a vertical bar.
        emit BandChildResize(band.id, Oriented(band.rect), child);
        if (!band.child)
            continue; // the handler took it away
        band.child->setGeometry(child);
        band.placedFor = target;
        band.placed = child;
    }
    // Cleared before RebarSize, whose setGeometry can cause a resize and so a new layout that has
    // to run.
    m_inLayout = false;
    const int rebarHeight = RebarHeight();
    if (rebarHeight != m_lastHeight && m_created) {
        // Stored before RebarSize, so a layout nested in it sees no change and the calls come to
        // an end.
        m_lastHeight = rebarHeight;
        updateGeometry();
        RebarSize();
        if (m_visible)
            emit HeightChanged(rebarHeight);
    }
    update();
}

// Places the bar along its edge of the parent when it is positioned by hand. Thickness comes from
// the rows and length from the parent.
void cReBar::RebarSize()
{
    if (!m_created || !m_layoutParent)
        return;
    if (InParentLayout()) {
        // A layout that holds the bar decides its geometry, so it is only told that the size hint
        // may have changed.
        updateGeometry();
        return;
    }
    const QRect client = m_layoutParent->rect();
    const int thickness = RebarHeight();
    int left = 0, top = 0, w = client.width(), h = thickness;
    switch (m_position) {
    case RebarLeft: w = thickness; h = client.height(); break;
    case RebarRight: left = client.width() - thickness; w = thickness; h = client.height(); break;
    case RebarBottom: top = client.height() - thickness; break;
    default: break;
    }
    std::vector<RebarPlacementRecord> snapshot;
    for (const Placement &p : Registry()) {
        if (!p.bar || !p.parent)
            continue;
        // The cast is valid because only CreateRebar adds entries marked as rebars. A rebar is
        // asked for its current position, since SetPosition does not update the registry.
        const auto *rebar = p.isRebar ? static_cast<const cReBar *>(p.bar.data()) : nullptr;
        snapshot.push_back({p.bar.data(), p.parent.data(), rebar ? rebar->Position() : p.position,
                            rebar ? rebar->Visible() : !p.bar->isHidden(), p.bar->width(), p.bar->height()});
    }
    RebarSpaceOfOthers(snapshot, this, left, top, w, h);
    // Room taken by other bars can use up a small window; a negative size is cut to 0.
    setGeometry(left, top, std::max(0, w), std::max(0, h));
}

void cReBar::Autosize()
{
    RebarSize();
}

// The widget is only noted down, weakly, and its position is not tracked afterwards. Rebars take
// it into account the next time they place themselves.
void cReBar::AddResizeObject(QWidget *hWndParent, QWidget *hWnd, int ePosition)
{
    if (!hWndParent || !hWnd)
        return;
    Registry().push_back({hWnd, hWndParent, ePosition, false});
}

void cReBar::SetPosition(int ePosition)
{
    // The range test depends on RebarTop being the lowest and RebarBottom the highest position
    // value.
    if (ePosition < RebarTop || ePosition > RebarBottom || ePosition == m_position)
        return;
    m_position = ePosition;
    setSizePolicy(Vertical() ? QSizePolicy::Fixed : QSizePolicy::Preferred,
                  Vertical() ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    // Tool bars are turned before the layout, because their size hints depend on the orientation.
    for (Band &band : m_bands)
        if (auto *bar = qobject_cast<QToolBar *>(band.child.data()))
            bar->setOrientation(Vertical() ? Qt::Vertical : Qt::Horizontal);
    if (!m_created)
        return;
    // Comes first, as Relayout takes the available length from the bar's new size.
    RebarSize();
    Relayout();
    emit HeightChanged(RebarHeight());
}

void cReBar::SetVisible(bool bState)
{
    // Before CreateRebar the wish is only remembered, and CreateRebar acts on it.
    m_visible = bState;
    if (!m_created)
        return;
    setVisible(bState);
    // RebarHeight gives 0 when hidden. Storing it here keeps a following Relayout from reporting
    // the same height again.
    m_lastHeight = RebarHeight();
    if (bState)
        RebarSize();
    updateGeometry();
    emit HeightChanged(m_lastHeight);
}

// --- Layout as XML ---------------------------------------------------------------------

QString cReBar::SaveLayout() const
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("Bands"));
    writer.writeAttribute(QStringLiteral("count"), QString::number(BandCount()));
    writer.writeAttribute(QStringLiteral("rowCount"), QString::number(RowCount()));
    for (int i = 0; i < BandCount(); ++i) {
        const Band &band = m_bands[static_cast<size_t>(i)];
        int left = 0, top = 0, right = 0, bottom = 0;
        GetBandRectangle(i, left, top, right, bottom);
        writer.writeStartElement(QStringLiteral("Band"));
        writer.writeAttribute(QStringLiteral("id"), QString::number(band.id));
        // RestoreLayout finds the child by this text, not by the id, which is given anew. Data
        // without a text form cannot be matched.
        writer.writeAttribute(QStringLiteral("data"), band.data.toString());
        writer.writeAttribute(QStringLiteral("left"), QString::number(left));
        writer.writeAttribute(QStringLiteral("top"), QString::number(top));
        writer.writeAttribute(QStringLiteral("right"), QString::number(right));
        writer.writeAttribute(QStringLiteral("bottom"), QString::number(bottom));
        // Unset widths are written as the numbers in effect now, so a restored band no longer
        // follows its child's hint.
        writer.writeAttribute(QStringLiteral("bandChildMinWidth"), QString::number(EffectiveMinWidth(band)));
        writer.writeAttribute(QStringLiteral("bandChildIdealWidth"), QString::number(EffectiveIdealWidth(band)));
        writer.writeAttribute(QStringLiteral("chevron"), Flag(band.chevron));
        writer.writeAttribute(QStringLiteral("text"), band.text);
        writer.writeAttribute(QStringLiteral("fixedBand"), Flag(band.fixedSize));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return xml;
}

void cReBar::RestoreLayout(const QString &sXml, const QStringList &sData, const QList<QWidget *> &lhWnd)
{
    // sData and lhWnd run in parallel: entry i of one names the widget in entry i of the other.
    // Bands are added after those already there, and Bands has to be the outermost element, as any
    // other is skipped with its contents.
    QXmlStreamReader reader(sXml);
    bool inBands = false;
    // The first row is saved with top 2, the frame, so the first band differs from "0" and starts
    // a row. Tops of 2, 2 and 30 give a new row, the same row and a new row.
    QString previousTop = QStringLiteral("0");
    // atEnd is also true after a parse error, so broken XML ends the loop and the bands added so
    // far stay.
    while (!reader.atEnd()) {
        if (!reader.readNextStartElement()) {
            if (reader.tokenType() == QXmlStreamReader::EndElement && reader.name() == QLatin1String("Bands"))
                break;
            continue;
        }
        if (reader.name() == QLatin1String("Bands")) {
            inBands = true;
            continue;
        }
        if (!inBands || reader.name() != QLatin1String("Band")) {
            reader.skipCurrentElement();
            continue;
        }
        // Copied before the skip, which moves the reader to the end of this Band element.
        const QXmlStreamAttributes a = reader.attributes();
        reader.skipCurrentElement();
        const QString data = a.value(QLatin1String("data")).toString();
        const QString top = a.value(QLatin1String("top")).toString();
        const bool newRow = top != previousTop;
        previousTop = top;
        const qsizetype at = sData.indexOf(data);
        // A saved band whose widget was not handed in is left out.
        if (at < 0 || at >= lhWnd.size() || !lhWnd.at(at))
            continue;
        const int left = a.value(QLatin1String("left")).toInt();
        const int right = a.value(QLatin1String("right")).toInt();
        const int keptMin = a.value(QLatin1String("bandChildMinWidth")).toInt();
        const int keptIdeal = a.value(QLatin1String("bandChildIdealWidth")).toInt();
        const bool fixedBand = a.value(QLatin1String("fixedBand")) == QLatin1String("y");
        const bool chevron = a.value(QLatin1String("chevron")) == QLatin1String("y");
        // The data come back as text whatever type they had, so BandIndexForData has to be asked
        // with a string afterwards.
        if (AddBandByHwnd(lhWnd.at(at), a.value(QLatin1String("text")).toString(), newRow, fixedBand, data) == 0)
            continue;
        // The band's saved width, then its kept minimum and ideal widths;
        // all on the band just added.
        const int index = BandCount() - 1;
        Band &band = m_bands[static_cast<size_t>(index)];
        // Set directly, as SetBandChevron would also change the ideal width and lay out too early.
        band.chevron = chevron;
        // Temporary widths that lead BandMaximise to the saved size: left 0 and right 211 give an
        // ideal width of 200 and a minimum of 120, and with a header of 10 an asked width of 212.
        const int inner = std::max(0, right - left - 11);
        band.idealWidth = inner;
        band.minWidth = static_cast<int>(std::lround(inner * 0.6));
        BandMaximise(index);
        Band &added = m_bands[static_cast<size_t>(index)];
        // The kept widths replace the temporary ones while the asked width just worked out
        // remains.
        added.minWidth = std::max(0, keptMin);
        added.idealWidth = std::max(0, keptIdeal);
        Relayout();
    }
}

// --- Background picture --------------------------------------------------------------------

void cReBar::ClearImageSources()
{
    m_bitmap = QPixmap();
    // Lets HasBitmap load once more; without this a new source would be ignored after the first
    // attempt.
    m_bitmapTried = false;
    m_imageFile.clear();
    m_imageResourceID.clear();
    m_imagePicture = QPixmap();
    update();
}

// Only names the file. HasBitmap uses it while the image source is ImageFromFile, which
// SetBackgroundBitmap selects as well.
void cReBar::SetImageFile(const QString &file)
{
    ClearImageSources();
    m_imageFile = file;
}

void cReBar::SetImageResourceID(const QString &resourcePath)
{
    ClearImageSources();
    m_imageResourceID = resourcePath;
}

void cReBar::SetImagePicture(const QPixmap &picture)
{
    ClearImageSources();
    // Assigned after the clearing, which empties this member too.
    m_imagePicture = picture;
}

void cReBar::SetBackgroundBitmap(const QString &file)
{
    m_imageSource = ImageFromFile;
    SetImageFile(file);
}

bool cReBar::HasBitmap()
{
    if (m_bitmap.isNull() && !m_bitmapTried) {
        // Loading waits for the first paint and is tried once, so a file that cannot be read is
        // not opened again at each repaint.
        m_bitmapTried = true;
        if (m_imageSource == ImageFromPicture)
            m_bitmap = m_imagePicture;
        else if (m_imageSource == ImageResource && !m_imageResourceID.isEmpty())
            m_bitmap = QPixmap(m_imageResourceID);
        else if (m_imageSource == ImageFromFile && !m_imageFile.isEmpty())
            m_bitmap = QPixmap(m_imageFile);
    }
    return !m_bitmap.isNull();
}

// --- Painting and the mouse ----------------------------------------------------------------------

void cReBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool picture = HasBitmap();
    QStyleOption option;
    option.initFrom(this);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    int lastRowBottom = -1;
    for (const Band &band : m_bands) {
        if (band.hidden || band.row < 0)
            continue;
        const QRect rect = Oriented(band.rect);
        if (picture)
            TileBitmap(painter, rect, m_bitmap); // aligned to the bar, not to each band
        // The etched line between rows and between bands of a row.
        if (band.row > 0 && band.rect.x() == 0) {
            // Drawn once per row, by the band at its start. The dark line at y - 2 and the light
            // one at y - 1 fill the gap between the rows exactly.
            const QRect line = Oriented(QRect(0, band.rect.y() - kRowGap, Vertical() ? height() : width(), 1));
            painter.fillRect(line, dark);
            painter.fillRect(line.translated(Vertical() ? 1 : 0, Vertical() ? 0 : 1), light);
        }
        if (band.rect.x() > 0) {
            const QRect line = Oriented(QRect(band.rect.x() - kBandGap, band.rect.y() + 1, 1, band.rect.height() - 2));
            painter.fillRect(line, dark);
            painter.fillRect(line.translated(Vertical() ? 0 : 1, Vertical() ? 1 : 0), light);
        }
        lastRowBottom = std::max(lastRowBottom, band.rect.y() + band.rect.height());
        int x = band.rect.x();
        if (band.gripper) {
            // Two columns of raised dots, as tool bar handles have.
            const QRect grip = QRect(x + 2, band.rect.y() + 4, kGripper - 5, band.rect.height() - 8);
            // Dots are 3 apart: grip is 5 wide, so gx takes x + 2 and x + 5, the two columns.
            for (int gy = grip.top(); gy + 2 <= grip.bottom(); gy += 3) {
                for (int gx = grip.left(); gx + 2 <= grip.right() + 1; gx += 3) {
                    const QRect dot = Oriented(QRect(gx, gy, 1, 1));
                    // The light dot is one pixel further down and right, which makes the dark one
                    // look raised.
                    painter.fillRect(dot.translated(1, 1), light);
                    painter.fillRect(dot, dark);
                }
            }
            x += kGripper;
        } else {
            x += kTextGap / 2;
        }
        if (!band.text.isEmpty()) {
            const int textWidth = Vertical() ? fontMetrics().height() : fontMetrics().horizontalAdvance(band.text);
            const QRect textRect = Oriented(QRect(x, band.rect.y(), textWidth + kTextGap / 2, band.rect.height()));
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, band.text);
        }
        if (!band.chevronRect.isNull()) {
            // A copy, so the rectangle set here does not alter the shared option.
            QStyleOption arrow = option;
            arrow.rect = Oriented(band.chevronRect).adjusted(2, 4, -2, -4);
            style()->drawPrimitive(Vertical() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight,
                                   &arrow, &painter, this);
        }
    }
    Q_UNUSED(lastRowBottom);
}

void cReBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new length means new widths, if only for the last band of each row.
    Relayout();
}

int cReBar::BandAtGripper(const QPoint &point) const
{
    // The mouse point is swapped into the flat coordinates in which the band rectangles are kept.
    // The whole gripper strip counts, not just the dots.
    const QPoint p = Vertical() ? QPoint(point.y(), point.x()) : point;
    for (int i = 0; i < BandCount(); ++i) {
        const Band &band = m_bands[static_cast<size_t>(i)];
        if (band.hidden || band.row < 0 || !band.gripper)
            continue;
        if (QRect(band.rect.x(), band.rect.y(), kGripper, band.rect.height()).contains(p))
            return i;
    }
    return -1;
}

void cReBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint p = Vertical() ? QPoint(pos.y(), pos.x()) : pos;
    for (const Band &band : m_bands) {
        if (!band.chevronRect.isNull() && band.chevronRect.contains(p)) {
            const QRect screen(mapToGlobal(Oriented(band.chevronRect).topLeft()), Oriented(band.chevronRect).size());
            // The rectangle goes out in screen twips, with right and bottom one past the last
            // pixel.
            emit ChevronPushed(band.id, PixelsToTwips(screen.left()), PixelsToTwips(screen.top()),
                               PixelsToTwips(screen.left() + screen.width()),
                               PixelsToTwips(screen.top() + screen.height()));
            return;
        }
    }
    const int index = BandAtGripper(pos);
    if (index < 0)
        return QWidget::mousePressEvent(event);
    bool cancel = false;
    // The receiver answers through the pointer to a local variable, so it has to be connected
    // directly; a queued slot would answer too late.
    emit BeginBandDrag(m_bands[static_cast<size_t>(index)].id, &cancel);
    if (cancel)
        return;
    m_dragBand = index;
    m_dragStart = p;
    // Dragging a band's gripper moves its start: the band before it on the
    // row grows or shrinks.
    m_dragStartCx = 0;
    // Looks back past hidden bands for the one shown before on the same row. It stops at a row
    // break, even that of a hidden band; at the start of a row nothing is found and the width
    // stays 0.
    for (int i = index - 1; i >= 0 && !m_bands[static_cast<size_t>(index)].breakLine; --i) {
        if (!m_bands[static_cast<size_t>(i)].hidden) {
            // The width on screen, not the asked one, so that the band does not jump when the drag
            // begins.
            m_dragStartCx = m_bands[static_cast<size_t>(i)].rect.width();
            break;
        }
        if (m_bands[static_cast<size_t>(i)].breakLine)
            break;
    }
}

void cReBar::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragBand < 0 || m_dragBand >= BandCount()) {
        // No drag is under way: the cursor only shows where one could start.
        setCursor(BandAtGripper(pos) >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return QWidget::mouseMoveEvent(event);
    }
    const QPoint p = Vertical() ? QPoint(pos.y(), pos.x()) : pos;
    Band &band = m_bands[static_cast<size_t>(m_dragBand)];
    // Across the rows: onto the row under the pointer (after its last
    // band), or a new row when the pointer is beyond the first or last.
    int targetRow = -1;
    int lastRow = -1;
    int top = 0, bottom = 0;
    for (const Band &other : m_bands) {
        if (other.hidden || other.row < 0)
            continue;
        if (other.row > lastRow) {
            lastRow = other.row;
            bottom = other.rect.y() + other.rect.height();
        }
        if (other.row == 0)
            top = other.rect.y();
        if (p.y() >= other.rect.y() && p.y() < other.rect.y() + other.rect.height())
            targetRow = other.row;
    }
    // Half a band's thickness has to be crossed first. With the first row at 2 and 26 thick, a new
    // first row needs y below -11.
    const bool newFirst = targetRow < 0 && p.y() < top - band.rect.height() / 2;
    const bool newLast = targetRow < 0 && p.y() >= bottom + band.rect.height() / 2;
    size_t alone = 0;
    for (const Band &other : m_bands)
        alone += (!other.hidden && other.row == band.row) ? 1 : 0;
    // A band alone in the first or last row is already where such a move would put it; without
    // this test each further mouse move would repeat it.
    const bool already = alone == 1 && ((newFirst && band.row == 0) || (newLast && band.row == lastRow));
    if (((targetRow >= 0 && targetRow != band.row) || newFirst || newLast) && !already) {
        Band moved = band;
        const size_t from = static_cast<size_t>(m_dragBand);
        // When the moved band started its row, the next one takes over the break, or the rest
        // would join the row above.
        if (moved.breakLine && from + 1 < m_bands.size() && !m_bands[from + 1].breakLine)
            m_bands[from + 1].breakLine = true;
        m_bands.erase(m_bands.begin() + static_cast<std::ptrdiff_t>(from));
        size_t insertAt = newFirst ? 0 : m_bands.size();
        if (targetRow >= 0) {
            // Row numbers are still those of the last layout and stay valid for the bands left
            // after the erase. The last shown band of the target row decides the place.
            for (size_t i = 0; i < m_bands.size(); ++i)
                if (m_bands[i].row == targetRow && !m_bands[i].hidden)
                    insertAt = i + 1;
        }
        // Beyond the rows the band starts one of its own; over an existing row it joins it.
        moved.breakLine = targetRow < 0;
        moved.cx = kDefaultCx;
        // The former first band needs a break of its own, or it would end up in the new band's
        // row.
        if (insertAt == 0 && !m_bands.empty())
            m_bands.front().breakLine = true;
        m_bands.insert(m_bands.begin() + static_cast<std::ptrdiff_t>(insertAt), moved);
        m_bands.front().breakLine = true;
        // The drag goes by index, so it has to follow the band to its new place.
        m_dragBand = static_cast<int>(insertAt);
        Relayout();
        m_dragStart = p;
        m_dragStartCx = 0;
        return;
    }
    // Along the row: the band before this one takes the difference.
    for (int i = m_dragBand - 1; i >= 0 && !band.breakLine; --i) {
        Band &before = m_bands[static_cast<size_t>(i)];
        if (!before.hidden) {
            // A band 200 wide at the start and a pointer moved 30 along ask for 230. Relayout
            // holds the result to the band's minimum.
            before.cx = std::max(0, m_dragStartCx + p.x() - m_dragStart.x());
            Relayout();
            break;
        }
        if (before.breakLine)
            break;
    }
}

void cReBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragBand < 0)
        return QWidget::mouseReleaseEvent(event);
    // -1 is sent if bands went away during the drag and the index no longer exists.
    const int id = m_dragBand < BandCount() ? m_bands[static_cast<size_t>(m_dragBand)].id : -1;
    // Reset before the signals, so a receiver finds the drag already over.
    m_dragBand = -1;
    emit EndBandDrag(id);
    emit LayoutChanged();
}

void cReBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int index = BandAtGripper(event->position().toPoint());
    if (index < 0)
        return QWidget::mouseDoubleClickEvent(event);
    // A double click on the gripper switches between smallest and ideal.
    const Band &band = m_bands[static_cast<size_t>(index)];
    const int minimum = HeaderWidth(band) + EffectiveMinWidth(band) + kBandPad;
    // Compared with the real width, so a band at its minimum goes to ideal and any wider one goes
    // to the minimum.
    if (band.rect.width() > minimum)
        BandMinimise(index);
    else
        BandMaximise(index);
    emit LayoutChanged();
}

// Installed on the parent, whose resizing changes the bar's length, and on each child in a band.
// Events are only watched here, not consumed.
bool cReBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_layoutParent && event->type() == QEvent::Resize) {
        RebarSize();
    } else if (event->type() == QEvent::LayoutRequest && watched != m_layoutParent) {
        ScheduleRelayout(); // a child asks for another size
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tamso
