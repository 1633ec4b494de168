#include "common/progress_range.h"

#include <cfenv>
#include <cmath>

namespace tamso {

void ProgressRange::SetValue(double value)
{
    if (value > 0 && m_max > m_min)
        m_percent = value / (m_max - m_min) * 100.0;
    else
        m_percent = value;
}

int ProgressRange::BarPosition() const
{
    if (!(m_percent > 0)) // also NaN
        return 0;
    if (m_percent >= 100)
        return 100;
    // nearbyint follows the default rounding mode: halves to even.
    return static_cast<int>(std::nearbyint(m_percent));
}

} // namespace tamso
