// cSBPanel: a panel whose contents may reach beyond its visible area, with
// its own scroll bars.  Controls go into Contents(), placed by hand or by a
// layout; the panel sizes its scroll ranges from how far they reach plus a
// margin (MarginH to the right, MarginV below, in pixels), keeps the focused
// control in view as the user tabs through them, and scrolls by the steps
// its Sensibility gives.  The search window holds its options in one.
//
// ScrollBars: 0 none, 1 horizontal, 2 vertical, 3 both bars and the corner
// box between them.  The bars chosen are always shown; a bar is enabled only
// while the contents reach beyond the panel along it.
//
// Steps (in pixels): the large step of a bar is its range (half the range
// for the horizontal bar when both bars are on); the small step is the large
// step divided by 20, 15, 10 or 5 for Sensibility 0 to 3 (other values leave
// the small steps alone), and doubled on a bar shorter than 400 pixels, or
// made four times as large on one shorter than 150.
#pragma once

#include <QColor>
#include <QPointer>
#include <QScrollArea>

namespace tamso {

struct ScrollPanelSteps {
    int hLarge = 0;
    int hSmall = 0;
    int vLarge = 0;
    int vSmall = 0;
};

// The steps for ranges hMax and vMax on bars of the given lengths;
// keepSmall gives the small steps used when Sensibility is out of range.
ScrollPanelSteps ScrollPanelStepsFor(int scrollBars, int sensibility, int hMax, int vMax, int hBarLength,
                                     int vBarLength, ScrollPanelSteps keepSmall);

// Scrolls the view hWnd (a scroll area, or a widget inside one such as its
// viewport) by code: 0 to 5 vertically to the top, a page up, a line up, a
// line down, a page down, to the bottom; 6 to 11 horizontally to the left
// end, a page left, a line left, a line right, a page right, to the right
// end.  Other codes, and widgets that are in no scroll area, do nothing.
void ScrollView(QWidget *hWnd, int code);

class cSBPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit cSBPanel(QWidget *parent = nullptr);
    ~cSBPanel() override;

    // The widget that holds the panel's controls.
    QWidget *Contents() const { return m_contents; }
    QWidget *hWnd() { return this; }

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor &color);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    // Kept for the owner; the panel stays usable either way.
    bool Enabled() const { return m_enabled; }
    void setPanelEnabled(bool enabled) { m_enabled = enabled; }
    int ScrollBars() const { return m_scrollBars; }
    void setScrollBars(int bars);
    int Sensibility() const { return m_sensibility; }
    void setSensibility(int sensibility);
    int MarginH() const { return m_marginH; }
    void setMarginH(int pixels);
    int MarginV() const { return m_marginV; }
    void setMarginV(int pixels);
    // 0: vertical first both ways; 1: horizontal first up, vertical first
    // down; 2: horizontal first both ways.
    int ScrollBehavior() const { return m_scrollBehavior; }
    void setScrollBehavior(int behavior) { m_scrollBehavior = behavior; }

    // One wheel step up (or left) and down (or right), only while the mouse
    // pointer is over the panel.
    void ScrollUp();
    void ScrollDown();

    // Wheel scrolling of the form: while it runs, a wheel turn that reaches
    // the panel's window itself (over no control that takes it) scrolls
    // every panel of that window under the pointer a step, down for a turn
    // towards the user, up for one away.  It ends when the panel is hidden
    // or goes.
    void StartWheelLoop();
    void StopWheelLoop();
    bool WheelLoopRunning() const { return m_wheelForm != nullptr; }

    // How far the contents reach: their rightmost and lowest edge plus the
    // margins (0 without contents).
    QSize ContentExtent() const;

    // Lays the panel out again: the contents' size, the bars and their steps.
    void Relayout();

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ApplySteps();
    void FollowFocus(QWidget *focused);
    bool PointerOverPanel() const;

    QWidget *m_contents;
    QWidget *m_corner;
    QPointer<QWidget> m_wheelForm;
    QMetaObject::Connection m_followFocus;
    QColor m_backColor;
    int m_borderStyle = 1;
    bool m_enabled = true;
    int m_scrollBars = 3;
    int m_sensibility = 2;
    int m_marginH = 5;
    int m_marginV = 5;
    int m_scrollBehavior = 0;
    bool m_laying = false;
};

} // namespace tamso
