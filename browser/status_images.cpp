/*
 * Paints the program's disc icon and the small round status lamps in code with QPainter, both
 * starting from the same transparent square canvas.
 */
#include "browser/status_images.h"

#include <QPainter>

namespace tamso {

namespace {

const QColor kBlue(46, 104, 178);
const QColor kPaper(255, 255, 255);

QPixmap Canvas(int side = 16)
{
    QPixmap pixmap(side, side);
    // A new QPixmap holds undefined pixels, so without this fill the area around the discs would
    // show garbage.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (int side : {16, 32, 48}) {
        QPixmap pixmap = Canvas(side);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing below uses 16-unit coordinates; at side 48, s is 3 and the 7.2 radius
        // becomes 21.6 pixels.
        const double s = side / 16.0;
        p.scale(s, s);
        QRadialGradient gradient(QPointF(6, 6), 9);
        gradient.setColorAt(0, QColor(235, 240, 250));
        gradient.setColorAt(1, QColor(150, 170, 210));
        p.setPen(QPen(QColor(80, 90, 120), 0.8));
        p.setBrush(gradient);
        p.drawEllipse(QPointF(8, 8), 7.2, 7.2);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(8, 8), 2, 2);
        p.setPen(QPen(kBlue, 1.4));
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock: this
        // arc runs from 100 to 180 degrees, the upper left.
        p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 80 * 16);
        // Painting must finish before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap DiskStatusImage(int status)
{
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // 1 gives green, 0 red, and any other value, negatives included, grey.
    const QColor colour = status == 1 ? QColor(40, 170, 60) : status == 0 ? QColor(200, 50, 40) : QColor(160, 160, 160);
    QRadialGradient gradient(QPointF(6, 6), 8);
    gradient.setColorAt(0, colour.lighter(160));
    gradient.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(gradient);
    p.drawEllipse(QPointF(8, 8), 6, 6);
    p.end();
    return pixmap;
}

} // namespace tamso
