// The busy state of long operations and the user's request to stop one.
//
// Everything runs on the one GUI thread.  A long loop calls SetBusy(true),
// then PumpMessages() now and then and stops once IdleFlag() turns true:
// the user pressed Esc in a busy window (or Cancel in the progress window)
// and confirmed the stop question.  SetBusy(false) ends the busy state.
//
// Work that may run inside a longer operation (a list refresh inside a
// scan) opens a BusySpan instead: spans nest, and the program stays busy
// while SetBusy(true) holds or any span is open.  Ending an inner span never
// ends the outer operation, and the stop request stays one flag: a stop the
// user confirmed during the inner work is still seen by the outer loop.
//
// While busy, an application-wide event filter swallows the input of the
// busy windows (the main window), except Esc, which asks the stop
// question, and refuses their close requests, so a nested event loop can
// never start a second command or tear down a window under the running
// loop.  Other windows (message boxes, the progress window) work normally.
// The windows are never disabled: a disabled window would not see Esc.
// The wait cursor is set once, however often SetBusy(true) is called.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <cstdint>
#include <functional>

namespace tamso {

class MainWindow;
class Prompts;

inline constexpr char kStopQuestion[] = "Are you sure you want to stop the current process?";

class BusyState : public QObject {
public:
    BusyState() = default;
    ~BusyState() override;

    // The windows the core talks to.  Either may be null (nothing shown).
    void Attach(MainWindow *mainWindow, Prompts *prompts) { m_main = mainWindow, m_prompts = prompts; }
    // A window whose input is swallowed while busy (the main window).
    void AddBusyWindow(QWindow *window);
    // Turns a size into its text for the idle status ("1.50 KB"); FormatSize
    // in the user's locale unless set.
    void SetSizeFormatter(std::function<QString(int64_t)> formatSize) { m_formatSize = std::move(formatSize); }

    // Busy: wait cursor, busy windows locked, IdleFlag false, disc timer
    // off.  Idle: the reverse, and status panel 1 shows "Ready" or the
    // file list's count and total size.  The calls themselves do not nest
    // (an operation's own state: the first SetBusy(false) ends it), but
    // open spans keep the program busy.  Becoming busy clears IdleFlag;
    // SetBusy(true) while already busy keeps a stop the user asked for.
    void SetBusy(bool busy);
    bool IsBusy() const { return m_busy; }

    // A span of busy work that may run inside another; see BusySpan.
    void BeginBusySpan();
    void EndBusySpan();

    // True when no operation runs, or when the user confirmed a stop.
    bool IdleFlag() const { return m_idle; }
    void SetIdleFlag(bool idle) { m_idle = idle; }

    // The file list's total size, for the idle status text.
    int64_t TotalSize = 0;

    // Asks the stop question and sets IdleFlag to the answer (Yes stops).
    // The progress window's Cancel calls it as well.
    void AskToStop();

    // Lets pending events run, at most every 30 ms, so a loop can call it
    // per item without paying for it.
    void PumpMessages();
    // Lets pending events run now.
    void PumpMessagesNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RestoreCursor();
    void EnterBusy();
    void LeaveBusy();

    MainWindow *m_main = nullptr;
    Prompts *m_prompts = nullptr;
    QList<QPointer<QWindow>> m_busyWindows;
    std::function<QString(int64_t)> m_formatSize;
    QElapsedTimer m_sinceYield;
    bool m_busy = false;
    bool m_held = false; // SetBusy(true)
    int m_spans = 0;
    bool m_idle = true;
    bool m_cursorSet = false;
    bool m_filterInstalled = false;
    bool m_asking = false;
};

// Keeps the program busy for its lifetime; nests (see BusyState).  A null
// state does nothing.
class BusySpan {
public:
    explicit BusySpan(BusyState *state) : m_state(state)
    {
        if (m_state)
            m_state->BeginBusySpan();
    }
    ~BusySpan()
    {
        if (m_state)
            m_state->EndBusySpan();
    }
    BusySpan(const BusySpan &) = delete;
    BusySpan &operator=(const BusySpan &) = delete;

private:
    BusyState *m_state;
};

// The program's busy state (IdleFlag and SetBusy of every long operation).
BusyState &AppBusy();

} // namespace tamso
