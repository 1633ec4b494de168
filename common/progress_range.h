// The arithmetic of the progress bars: callers count in a range of their
// own (files, folders, bytes) and the bar shows a position of 0 to 100.
//
// The minimum only sets the span; it is not subtracted from the value, and
// every caller counts from 0.  A span of zero (nothing to do) takes the value
// as the position itself.  Positions outside 0..100 are kept for reading
// back but the bar gets them clamped: below 0 shows empty, above 100 full.
#pragma once

namespace tamso {

class ProgressRange {
public:
    double Min() const { return m_min; }
    double Max() const { return m_max; }
    void SetMin(double min) { m_min = min; }
    void SetMax(double max) { m_max = max; }

    void SetValue(double value);
    // The value as the caller counts it, read back from the position.
    double Value() const { return m_percent * (m_max - m_min) / 100.0; }
    // The unclamped position (percent of the span).
    double Percent() const { return m_percent; }
    // The position the bar shows: rounded half to even, within 0..100.
    int BarPosition() const;

private:
    double m_min = 0;
    double m_max = 100;
    double m_percent = 0;
};

} // namespace tamso
