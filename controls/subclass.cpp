#include "controls/subclass.h"

#include <QEvent>

namespace tamso {

namespace {

int g_currentMessage = 0;

// The widget's own handling: QObject::event is public, whatever the class
// made of it.
bool RunOriginal(QObject *hWnd, QEvent *event) { return hWnd->event(event); }

} // namespace

QString SubclassErrorText(int error)
{
    switch (error) {
    case kSubclassInvalidWindow:
        return QStringLiteral("Invalid window");
    case kSubclassAlreadyHandled:
        return QStringLiteral("Message already handled by another class");
    default:
        return {};
    }
}

MSubclass &MSubclass::Instance()
{
    static MSubclass *service = new MSubclass; // lives as long as the widgets it watches
    return *service;
}

int MSubclass::CurrentMessage() { return g_currentMessage; }

int MSubclass::AttachMessage(ISubclass *iwp, QObject *hWnd, int iMsg)
{
    if (!hWnd || !iwp)
        return kSubclassInvalidWindow;
    auto it = m_windows.find(hWnd);
    if (it != m_windows.end() && it->handlers.value(iMsg).contains(iwp))
        return kSubclassAlreadyHandled;
    if (it == m_windows.end()) {
        it = m_windows.insert(hWnd, Window{});
        hWnd->installEventFilter(this);
        connect(hWnd, &QObject::destroyed, this, [this](QObject *gone) { Forget(gone); });
    }
    it->handlers[iMsg].append(iwp);
    ++it->attachments;
    return 0;
}

void MSubclass::DetachMessage(ISubclass *iwp, QObject *hWnd, int iMsg)
{
    auto it = m_windows.find(hWnd);
    if (it == m_windows.end())
        return;
    auto list = it->handlers.find(iMsg);
    if (list == it->handlers.end() || !list->removeOne(iwp))
        return;
    if (list->isEmpty())
        it->handlers.erase(list);
    if (--it->attachments == 0) {
        hWnd->removeEventFilter(this);
        disconnect(hWnd, &QObject::destroyed, this, nullptr);
        m_windows.erase(it);
    }
}

void MSubclass::Forget(QObject *hWnd) { m_windows.remove(hWnd); }

int MSubclass::HandlerCount(QObject *hWnd, int iMsg) const
{
    return int(m_windows.value(hWnd).handlers.value(iMsg).size());
}

QList<ISubclass *> MSubclass::Handlers(QObject *hWnd, int iMsg) const
{
    return m_windows.value(hWnd).handlers.value(iMsg);
}

bool MSubclass::CallOldWindowProc(QObject *hWnd, QEvent *event)
{
    if (!hWnd || !event || !m_windows.contains(hWnd))
        return false;
    return RunOriginal(hWnd, event);
}

bool MSubclass::eventFilter(QObject *watched, QEvent *event)
{
    const int type = int(event->type());
    const auto window = m_windows.constFind(watched);
    if (window == m_windows.cend() || !window->handlers.contains(type))
        return false; // the widget handles it alone
    // The handlers as the dispatch starts; each is checked again before it
    // runs, so one detached meanwhile is passed over and none runs twice.
    const QList<ISubclass *> handlers = window->handlers.value(type);
    auto stillAttached = [&](ISubclass *h) { return Handlers(watched, type).contains(h); };

    bool originalCalled = false;
    ISubclass *last = nullptr;
    for (qsizetype pos = handlers.size(); pos >= 1; --pos) {
        ISubclass *handler = handlers[pos - 1];
        if (!stillAttached(handler))
            continue;
        g_currentMessage = type;
        if (pos == 1 && !originalCalled && handler->MsgResponse() == ISubclass::CallOriginalBefore) {
            RunOriginal(watched, event);
            originalCalled = true;
        }
        handler->WindowProc(watched, event);
        last = handler;
        if (!m_windows.contains(watched))
            return true; // the widget went away during the handler
    }
    if (last && !originalCalled) {
        g_currentMessage = type;
        if (last->MsgResponse() == ISubclass::CallOriginalAfter)
            RunOriginal(watched, event);
    }
    return true; // the widget's own handling ran here, or was consumed
}

} // namespace tamso
