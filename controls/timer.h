// CTimer: a timer that needs no window and raises ThatTime at every tick.
//
// MTimer keeps the table of running timers: 100 slots, each empty or
// holding one CTimer, and the one callback that every system timer calls
// with its id; the callback finds the slot whose timer has that id and
// pulses it.  A system timer is a timer of one hidden object shared by all
// CTimers, so its id is all the callback gets, as with a window-less timer.
//
// A timer that finds no free slot is refused: its system timer is killed at
// once (nothing could ever find it to stop it), its Interval goes back to 0
// and setInterval returns kTimerNoSlot.
#pragma once

#include <QObject>
#include <QString>

#include <array>

namespace tamso {

// Errors of setInterval, as numbers.
inline constexpr int kTimerNoSlot = 13651;
inline constexpr int kTimerCannotStart = 13652;
inline constexpr int kTimerSlots = 100;
QString TimerErrorText(int error);

class CTimer : public QObject {
    Q_OBJECT
public:
    explicit CTimer(QObject *parent = nullptr);
    ~CTimer() override;

    int Interval() const { return m_interval; }
    // Starts, restarts or stops the timer: 0 or less stops a running one;
    // the value it already has changes nothing.  0 when done, else the
    // error number (the timer is then stopped and Interval 0).
    int setInterval(int milliseconds);

    void PulseTimer() { emit ThatTime(); }
    // The id of the timer's system timer; 0 when none.
    int TimerId() const { return m_timerId; }
    void setTimerId(int id) { m_timerId = id; }

signals:
    void ThatTime();

private:
    friend class MTimer;
    int m_interval = 0;
    int m_timerId = 0;
};

// The table of running timers.
class MTimer {
public:
    // Starts the timer's system timer at its Interval and puts the timer in
    // the first empty slot.  False, with the error number in *error, when
    // the system gives no timer (Interval and TimerId become 0) or when
    // every slot is taken (the system timer is killed again).
    static bool StartApiTimer(CTimer *timer, int *error = nullptr);
    // Kills the system timer of the first slot whose timer has the same
    // TimerId and empties that slot; false when no slot matches.
    static bool StopApiTimer(CTimer *timer);
    // The callback of every system timer: pulses the timer of the first
    // slot with that id; an id in no slot is ignored.
    static void TimerProc(int id);
    // Puts the timer in the first empty slot up to the highest one used so
    // far; false when there is none.
    static bool InsertTimer(CTimer *timer);

    // Timers in the table, and the highest slot used so far (never lowered).
    static int RunningCount();
    static int HighestSlot();
    // The hidden object whose timers are the system timers.
    static QObject *Clock();

private:
    friend class CTimer;
    static std::array<CTimer *, kTimerSlots> &Slots();
    static void Forget(CTimer *timer);
    static int s_highest;
};

} // namespace tamso
