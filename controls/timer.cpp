#include "controls/timer.h"

#include <QTimer>

#include <algorithm>

namespace tamso {

int MTimer::s_highest = 0;

QString TimerErrorText(int error)
{
    switch (error) {
    case kTimerNoSlot:
        return QStringLiteral("No more than %1 timers allowed per class").arg(kTimerSlots);
    case kTimerCannotStart:
        return QStringLiteral("Can't create system timer");
    default:
        return {};
    }
}

CTimer::CTimer(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    connect(m_timer, &QTimer::timeout, this, &CTimer::PulseTimer);
}

CTimer::~CTimer() { setInterval(0); }

int CTimer::TimerId() const { return m_timer->isActive() ? m_timer->timerId() : 0; }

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
    if (m_interval != 0)
        MTimer::StopApiTimer(this);
    m_interval = milliseconds;
    int error = 0;
    if (!MTimer::StartApiTimer(this, &error))
        return error;
    return 0;
}

std::array<CTimer *, kTimerSlots> &MTimer::Slots()
{
    static std::array<CTimer *, kTimerSlots> table{};
    return table;
}

bool MTimer::StartApiTimer(CTimer *timer, int *error)
{
    auto &table = Slots();
    const auto free = std::find(table.begin(), table.end(), nullptr);
    if (free == table.end()) {
        // Refused: the timer must not tick with no entry to find it by.
        timer->m_interval = 0;
        if (error)
            *error = kTimerNoSlot;
        return false;
    }
    timer->m_timer->start(timer->m_interval);
    if (!timer->m_timer->isActive()) {
        timer->m_interval = 0;
        if (error)
            *error = kTimerCannotStart;
        return false;
    }
    *free = timer;
    s_highest = std::max(s_highest, int(free - table.begin()) + 1);
    return true;
}

bool MTimer::StopApiTimer(CTimer *timer)
{
    auto &table = Slots();
    const auto entry = std::find(table.begin(), table.begin() + s_highest, timer);
    if (entry == table.begin() + s_highest)
        return false;
    timer->m_timer->stop();
    *entry = nullptr;
    return true;
}

int MTimer::RunningCount()
{
    const auto &table = Slots();
    return int(std::count_if(table.begin(), table.end(), [](CTimer *t) { return t != nullptr; }));
}

int MTimer::HighestSlot() { return s_highest; }

} // namespace tamso
