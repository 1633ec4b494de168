/*
 * Runs a popup as a blocking call: Show moves the given window into a frame, then spins a local
 * event loop until something closes it. Esc, the popup's own hide or close, the owner's hide or
 * close, and loss of the application's active state all lead to Destroy, which ends that loop.
 * Destroy can run at any time and more than once, since it clears each pointer it has dealt with.
 */
#include "controls/chevron.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>

namespace tamso {

namespace {

constexpr int kBorder = 2;
const int kOwnerEvents[] = {QEvent::Hide, QEvent::Close};

} // namespace

cChevronWindow::cChevronWindow(QObject *parent)
    : QObject(parent)
{
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            Destroy(); // another application took over
    });
}

cChevronWindow::~cChevronWindow() { Destroy(); }

QWidget *cChevronWindow::hWnd() const { return m_popup; }

bool cChevronWindow::Show(QWidget *hWndParent, QWidget *hWndCapture, int x, int y, int cx, int cy)
{
    Destroy();
    if (!hWndCapture || cx <= 0 || cy <= 0)
        return false; // nothing could close a popup that was never made
    auto *popup = new QFrame(hWndParent, Qt::Popup);
    popup->setObjectName(QStringLiteral("chevronPopup"));
    popup->setFrameShape(QFrame::Box);
    popup->setFrameShadow(QFrame::Plain);
    QPalette p = popup->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::Dark)); // the border in the shadow colour
    popup->setPalette(p);
    // The frame grows by the border on both sides, so an inside of 100 by 30 makes a popup of 104
    // by 34.
    popup->setGeometry(x, y, cx + 2 * kBorder, cy + 2 * kBorder);
    m_popup = popup;
    m_parent = hWndParent;
    m_captured = hWndCapture;
    // The popup now owns the window and deletes it with itself. Changing the parent also hides a
    // widget, hence the show() below.
    hWndCapture->setParent(popup);
    hWndCapture->setGeometry(kBorder, kBorder, cx, cy);
    hWndCapture->show();
    popup->installEventFilter(this);
    if (hWndParent)
        for (int type : kOwnerEvents)
            MSubclass::Instance().AttachMessage(this, hWndParent, type);
    popup->show();
    if (!popup->isVisible()) {
        Destroy();
        return false;
    }
    m_shown = true;
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    return true;
}

void cChevronWindow::Destroy()
{
    if (m_parent)
        for (int type : kOwnerEvents)
            MSubclass::Instance().DetachMessage(this, m_parent, type);
    m_parent = nullptr;
    if (m_popup) {
        QFrame *popup = m_popup;
        // Cleared before hide(), whose Hide event could otherwise lead back here. Deletion is
        // deferred because this may run inside one of the popup's own events.
        m_popup = nullptr;
        popup->removeEventFilter(this);
        popup->hide();
        popup->deleteLater(); // with the window it took in
    }
    m_captured = nullptr;
    m_shown = false;
    if (m_loop)
        m_loop->quit();
}

bool cChevronWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A click outside makes Qt close the popup.
    if (watched != m_popup)
        return false;
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
        Destroy();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        Destroy();
        // Esc is used up here and does not reach the popup.
        return true;
    }
    return false;
}

void cChevronWindow::WindowProc(QObject *, QEvent *)
{
    if (m_shown)
        Destroy(); // the owner went away
}

} // namespace tamso
