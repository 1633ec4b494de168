// CTimer: a timer that needs no window and raises ThatTime at every tick.
// All timers share one table of 100 slots (MTimer); a timer that finds no
// free slot is refused, stopped at once (it never ticks) and reports why.
#pragma once

#include <QObject>
#include <QString>

#include <array>

class QTimer;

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
    // Starts, restarts or stops the timer: 0 or less stops it; the value
    // it already has changes nothing.  0 when done, else the error number
    // (the timer is then stopped and Interval 0).
    int setInterval(int milliseconds);

    void PulseTimer() { emit ThatTime(); }
    // The timer's id while it runs, else 0.
    int TimerId() const;

signals:
    void ThatTime();

private:
    friend class MTimer;
    QTimer *m_timer;
    int m_interval = 0;
};

// The table of running timers.
class MTimer {
public:
    static bool StartApiTimer(CTimer *timer, int *error = nullptr);
    static bool StopApiTimer(CTimer *timer);
    // Running timers and the highest slot used so far.
    static int RunningCount();
    static int HighestSlot();

private:
    static std::array<CTimer *, kTimerSlots> &Slots();
    static int s_highest;
};

} // namespace tamso
