// The subclassing service: any number of handlers may watch chosen events
// of any widget without each of them replacing the widget's own handling.
// The first attachment to a widget installs one shared event filter on it;
// the registry is kept per widget and per event type.
//
// For one event, the handlers run last-attached first.  The first-attached
// handler's response decides where the widget's own handling (its event(),
// "the original") comes: Consume — never; CallOriginalBefore — just before
// that first-attached handler runs; CallOriginalAfter — after all of them.
// The answer to the event is the event's accepted state: what the original
// left there stays unless a handler changes it.
//
// A handler detached while a dispatch runs is not called by it any more;
// one that is still attached is called exactly once.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>

class QEvent;

namespace tamso {

class ISubclass {
public:
    enum EMsgResponse { Consume = 0, CallOriginalAfter = 1, CallOriginalBefore = 2 };
    virtual ~ISubclass() = default;
    // Asked while an event is dispatched; CurrentMessage() tells which.
    virtual EMsgResponse MsgResponse() = 0;
    virtual void WindowProc(QObject *hWnd, QEvent *event) = 0;
};

// Errors of AttachMessage, as numbers.
inline constexpr int kSubclassInvalidWindow = 13083;
inline constexpr int kSubclassAlreadyHandled = 13082;
QString SubclassErrorText(int error);

class MSubclass : public QObject {
    Q_OBJECT
public:
    static MSubclass &Instance();

    // 0 when attached; kSubclassInvalidWindow without a widget,
    // kSubclassAlreadyHandled when this handler already watches the event;
    // the registry is then unchanged.
    int AttachMessage(ISubclass *iwp, QObject *hWnd, int iMsg);
    // Nothing when the handler is not attached.
    void DetachMessage(ISubclass *iwp, QObject *hWnd, int iMsg);
    // The event type being dispatched.
    static int CurrentMessage();
    // Runs the widget's own handling of the event; false when the widget
    // is not subclassed.
    bool CallOldWindowProc(QObject *hWnd, QEvent *event);

    bool IsSubclassed(QObject *hWnd) const { return m_windows.contains(hWnd); }
    int HandlerCount(QObject *hWnd, int iMsg) const;
    QList<ISubclass *> Handlers(QObject *hWnd, int iMsg) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Window {
        int attachments = 0;
        QHash<int, QList<ISubclass *>> handlers; // first attached first
    };
    void Forget(QObject *hWnd);

    QHash<QObject *, Window> m_windows;
};

// The same four members for any caller that holds an object.
class GSubclass {
public:
    int AttachMessage(ISubclass *iwp, QObject *hWnd, int iMsg)
    {
        return MSubclass::Instance().AttachMessage(iwp, hWnd, iMsg);
    }
    void DetachMessage(ISubclass *iwp, QObject *hWnd, int iMsg)
    {
        MSubclass::Instance().DetachMessage(iwp, hWnd, iMsg);
    }
    int CurrentMessage() const { return MSubclass::CurrentMessage(); }
    bool CallOldWindowProc(QObject *hWnd, QEvent *event) { return MSubclass::Instance().CallOldWindowProc(hWnd, event); }
};

} // namespace tamso
