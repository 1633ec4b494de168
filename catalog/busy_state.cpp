/*
 * Merges two claims on the program's time, the flag held by SetBusy and the count of open spans,
 * into one busy flag. The first claim runs EnterBusy, and LeaveBusy runs once both are gone. In
 * between, a long loop calls PumpMessages, which delivers waiting events through eventFilter. An
 * Esc caught there goes to AskToStop, whose answer lands in m_idle for the loop to read.
 */
#include "catalog/busy_state.h"

#include "common/services.h"
#include "common/size_text.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>

namespace tamso {

BusyState::~BusyState()
{
    // The shared instance is a static and can outlive the application object, so the pointer is
    // tested first.
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    RestoreCursor();
}

void BusyState::AddBusyWindow(QWindow *window)
{
    if (window && !m_busyWindows.contains(window))
        m_busyWindows.append(window);
}

void BusyState::RestoreCursor()
{
    if (m_cursorSet && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
    m_cursorSet = false;
}

void BusyState::SetBusy(bool busy)
{
    if (busy) {
        m_held = true;
        if (!m_busy)
            EnterBusy();
        m_sinceYield.start();
        return;
    }
    m_held = false;
    // With SetBusy(true), BeginBusySpan, SetBusy(false), m_spans is still 1 here and the program
    // stays busy; EndBusySpan then brings it to 0 and leaves.
    if (m_spans == 0)
        LeaveBusy();
}

void BusyState::BeginBusySpan()
{
    ++m_spans;
    if (!m_busy)
        EnterBusy();
}

void BusyState::EndBusySpan()
{
    if (m_spans > 0)
        --m_spans;
    if (m_spans == 0 && !m_held)
        LeaveBusy();
}

void BusyState::EnterBusy()
{
    if (!m_cursorSet && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    if (!m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
    m_busy = true;
    m_idle = false;
    m_sinceYield.start();
    if (m_main)
        m_main->SetDiscTimerEnabled(false);
}

// Also runs when nothing was busy, as SetBusy(false) does not check; the flags then skip the
// filter and cursor steps, but the status text is still refreshed.
void BusyState::LeaveBusy()
{
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_filterInstalled = false;
    RestoreCursor();
    m_busy = false;
    m_idle = true;
    if (m_main) {
        if (m_main->TreeNodeCount() == 0) {
            m_main->SetStatusText(1, QStringLiteral("Ready"));
        } else {
            const QString size = m_formatSize ? m_formatSize(TotalSize) : FormatSize(TotalSize, QLocale());
            m_main->SetStatusText(1, QStringLiteral("%1 objects (Size: %2)").arg(m_main->ListItemCount()).arg(size));
        }
        m_main->SetDiscTimerEnabled(true);
    }
}

void BusyState::AskToStop()
{
    if (m_asking)
        return;
    m_asking = true;
    const bool hadCursor = m_cursorSet;
    RestoreCursor();
    // A stop the user cannot be asked about is granted.
    m_idle = !m_prompts || m_prompts->AskYesNo(MessageKind::Question, QString::fromLatin1(kStopQuestion)) == Answer::Yes;
    // Events handled while the question was open may have ended the busy state, so the wait cursor
    // returns only if m_busy still holds.
    if (hadCursor && m_busy && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorSet = true;
    }
    m_asking = false;
}

void BusyState::PumpMessages()
{
    // A clock never started counts as due; 12 ms after the last yield this does nothing, at 30 ms
    // it pumps.
    if (!m_sinceYield.isValid() || m_sinceYield.elapsed() >= 30)
        PumpMessagesNow();
}

void BusyState::PumpMessagesNow()
{
    QCoreApplication::processEvents();
    // Restarted after the events ran, so time spent in their handlers does not count towards the
    // next 30 ms.
    m_sinceYield.start();
}

bool BusyState::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees objects of every kind; the window test must precede the cast to QWindow
    // below.
    if (!m_busy || m_asking || !watched->isWindowType())
        return false;
    if (!m_busyWindows.contains(static_cast<QWindow *>(watched)))
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            AskToStop();
        return true;
    case QEvent::Close:
        // Close events start out accepted, so swallowing one without ignoring it would let the
        // window close.
        event->ignore();
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    // Painting, resizing and the like pass through, so a busy window keeps redrawing.
    default:
        return false;
    }
}

BusyState &AppBusy()
{
    static BusyState state;
    return state;
}

} // namespace tamso
