// A progress bar that callers place in twips and drive in a range of their
// own (see ProgressRange).  The bar is made on Create as a child of any
// widget, typically over a status-bar panel or on a progress window.
#pragma once

#include "common/progress_range.h"

#include <QPointer>
#include <QProgressBar>

class QWidget;

namespace tamso {

class cProgressBar {
public:
    cProgressBar() = default;
    ~cProgressBar();
    cProgressBar(const cProgressBar &) = delete;
    cProgressBar &operator=(const cProgressBar &) = delete;

    QProgressBar *hWnd() const { return m_bar; }

    // Position and size in twips.  Left and Top move a made bar at once;
    // width and height take effect at Create or at the next move.
    double Left() const { return m_left * kTwipsPerPixel; }
    void SetLeft(double twips);
    double Top() const { return m_top * kTwipsPerPixel; }
    void SetTop(double twips);
    double width() const { return m_width * kTwipsPerPixel; }
    void SetWidth(double twips) { m_width = twips / kTwipsPerPixel; }
    double height() const { return m_height * kTwipsPerPixel; }
    void SetHeight(double twips) { m_height = twips / kTwipsPerPixel; }

    double Min() const { return m_range.Min(); }
    void SetMin(double min) { m_range.SetMin(min); }
    double Max() const { return m_range.Max(); }
    void SetMax(double max) { m_range.SetMax(max); }
    double Value() const { return m_range.Value(); }
    // Values below the range show an empty bar, values above it a full one.
    void SetValue(double value);

    void SetVisible(bool visible);
    void Create(QWidget *parent);

private:
    static constexpr double kTwipsPerPixel = 15.0;
    void Move();

    QPointer<QProgressBar> m_bar;
    double m_left = 10, m_top = 10, m_width = 100, m_height = 20; // pixels
    ProgressRange m_range;
};

} // namespace tamso
