#include "common/widgets/cprogressbar.h"

#include <QWidget>

#include <cmath>

namespace tamso {

static int Pixels(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

cProgressBar::~cProgressBar()
{
    delete m_bar.data();
}

void cProgressBar::Create(QWidget *parent)
{
    delete m_bar.data();
    m_bar = new QProgressBar(parent);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setValue(m_range.BarPosition());
    m_bar->setGeometry(Pixels(m_left), Pixels(m_top), Pixels(m_width), Pixels(m_height));
    m_bar->show();
}

void cProgressBar::Move()
{
    if (m_bar)
        m_bar->setGeometry(Pixels(m_left), Pixels(m_top), Pixels(m_width), Pixels(m_height));
}

void cProgressBar::SetLeft(double twips)
{
    m_left = twips / kTwipsPerPixel;
    Move();
}

void cProgressBar::SetTop(double twips)
{
    m_top = twips / kTwipsPerPixel;
    Move();
}

void cProgressBar::SetValue(double value)
{
    m_range.SetValue(value);
    // QProgressBar ignores a value outside its range and would keep showing
    // the old one; the clamped position shows empty or full instead.
    if (m_bar)
        m_bar->setValue(m_range.BarPosition());
}

void cProgressBar::SetVisible(bool visible)
{
    if (m_bar)
        m_bar->setVisible(visible);
}

} // namespace tamso
