/*
 * Runs many CTimer objects on the timers of one hidden QObject. setInterval goes through
 * StartApiTimer and StopApiTimer, which keep the slot table; a tick arrives in SystemClock, and
 * TimerProc looks its id up in that table and emits ThatTime on the timer found. The table holds
 * plain pointers, so a CTimer takes itself out when it is destroyed.
 */
#include "controls/timer.h"

#include <QTimerEvent>

#include <algorithm>

namespace tamso {

namespace {

// Owns the system timers and hands every tick to the shared callback.
class SystemClock : public QObject {
protected:
    void timerEvent(QTimerEvent *event) override { MTimer::TimerProc(event->timerId()); }
};

} // namespace

int MTimer::s_highest = 0;

QString TimerErrorText(int error)
{
    switch (error) {
    case kTimerNoSlot:
        return QStringLiteral("No more than 10 timers allowed per class");
    case kTimerCannotStart:
        return QStringLiteral("Can't create system timer");
    default:
        return {};
    }
}

CTimer::CTimer(QObject *parent)
    : QObject(parent)
{
}

CTimer::~CTimer()
{
    setInterval(0);
    // Whatever became of its id, no slot may keep a timer that is gone.
    MTimer::Forget(this);
}

int CTimer::setInterval(int milliseconds)
{
    if (milliseconds <= 0) {
        if (m_interval > 0) {
            m_interval = 0;
            MTimer::StopApiTimer(this);
        }
        return 0;
    }
    if (milliseconds == m_interval)
        return 0;
    // Stopped before the new start, which overwrites the id by which the old slot is found.
    if (m_interval != 0)
        MTimer::StopApiTimer(this);
    // Set before the start, which reads it. A failed start puts it back to 0, so that asking for
    // the same interval again makes a new attempt instead of counting as no change.
    m_interval = milliseconds;
    int error = 0;
    if (!MTimer::StartApiTimer(this, &error))
        return error;
    return 0;
}

// The clock belongs to the thread that first asks for it, and Qt lets an object's timers be
// started and stopped only from its own thread.
QObject *MTimer::Clock()
{
    // Lives as long as the process: system timers may outlast any owner.
    static QObject *clock = new SystemClock;
    return clock;
}

std::array<CTimer *, kTimerSlots> &MTimer::Slots()
{
    static std::array<CTimer *, kTimerSlots> table{};
    return table;
}

bool MTimer::StartApiTimer(CTimer *timer, int *error)
{
    timer->m_timerId = Clock()->startTimer(timer->m_interval);
    if (timer->m_timerId == 0) {
        timer->m_interval = 0;
        if (error)
            *error = kTimerCannotStart;
        return false;
    }
    auto &table = Slots();
    const auto free = std::find(table.begin(), table.end(), nullptr);
    if (free == table.end()) {
        // Refused: a system timer no slot holds would tick for ever.
        Clock()->killTimer(timer->m_timerId);
        timer->m_timerId = 0;
        timer->m_interval = 0;
        if (error)
            *error = kTimerNoSlot;
        return false;
    }
    *free = timer;
    // One past the highest index used, as the end of later searches: filling index 4 makes it at
    // least 5, and refilling index 1 afterwards leaves it there.
    s_highest = std::max(s_highest, int(free - table.begin()) + 1);
    return true;
}

bool MTimer::StopApiTimer(CTimer *timer)
{
    auto &table = Slots();
    const auto end = table.begin() + s_highest;
    const auto entry =
        std::find_if(table.begin(), end, [id = timer->m_timerId](CTimer *t) { return t && t->m_timerId == id; });
    if (entry == end)
        return false;
    Clock()->killTimer((*entry)->m_timerId);
    *entry = nullptr;
    return true;
}

void MTimer::TimerProc(int id)
{
    auto &table = Slots();
    const auto end = table.begin() + s_highest;
    const auto entry = std::find_if(table.begin(), end, [id](CTimer *t) { return t && t->m_timerId == id; });
    // Last step of the tick, as a ThatTime handler may stop or restart timers and so change the
    // table.
    if (entry != end)
        (*entry)->PulseTimer();
}

bool MTimer::InsertTimer(CTimer *timer)
{
    auto &table = Slots();
    const auto end = table.begin() + s_highest;
    const auto free = std::find(table.begin(), end, nullptr);
    if (free == end)
        return false;
    *free = timer;
    return true;
}

void MTimer::Forget(CTimer *timer)
{
    // Compares pointers over the whole table, so it finds the timer even after setTimerId has
    // changed its id.
    for (CTimer *&slot : Slots())
        if (slot == timer)
            slot = nullptr;
}

int MTimer::RunningCount()
{
    const auto &table = Slots();
    return int(std::count_if(table.begin(), table.end(), [](CTimer *t) { return t != nullptr; }));
}

int MTimer::HighestSlot() { return s_highest; }

} // namespace tamso
