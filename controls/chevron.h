// cChevronWindow: the borderless popup a chevron opens below a bar.  Show
// takes a ready-made window (a copy of the buttons that do not fit) into
// the popup and returns when the popup has closed: after a click outside
// it or Esc, when the program loses the focus to another application, or
// when the owner window is hidden or closed.  A popup that cannot be made (no window
// to show, no size) returns at once.  Destroy closes it; the windows it
// took in go with it.
#pragma once

#include "controls/subclass.h"

#include <QObject>
#include <QPointer>

class QEventLoop;
class QFrame;
class QWidget;

namespace tamso {

class cChevronWindow : public QObject, private ISubclass {
    Q_OBJECT
public:
    explicit cChevronWindow(QObject *parent = nullptr);
    ~cChevronWindow() override;

    // Shows hWndCapture in a popup at screen point (x, y) with an inside of
    // cx by cy pixels; true when the popup was shown (and has closed).
    bool Show(QWidget *hWndParent, QWidget *hWndCapture, int x, int y, int cx, int cy);
    void Destroy();
    bool IsShown() const { return m_shown; }
    QWidget *hWnd() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EMsgResponse MsgResponse() override { return CallOriginalBefore; }
    void WindowProc(QObject *hWnd, QEvent *event) override;

    QPointer<QFrame> m_popup;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_captured;
    QEventLoop *m_loop = nullptr;
    bool m_shown = false;
};

} // namespace tamso
