/*
 * Paints small pictures with QPainter on transparent pixmaps. ToolbarImage hands its key to Draw,
 * which chooses a branch by comparing strings and returns a null pixmap when none matches; Page,
 * Arrow and Folder are shapes that several branches share. Coordinates are laid out on a 16-unit
 * grid, which ProgramIcon scales for its larger sizes. Nothing is cached, so each call paints
 * again, and a QGuiApplication must exist by then because pixmaps need one.
 */
#include "browser/bar_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace tamso {

namespace {

const QColor kInk(60, 60, 60);
const QColor kBlue(46, 104, 178);
const QColor kGreen(52, 140, 60);
const QColor kPaper(255, 255, 255);
const QColor kFolder(232, 195, 90);
const QColor kFolderEdge(168, 132, 42);

// A new QPixmap has undefined contents, so the fill is needed; transparent lets the bar's own
// background show around the shape.
QPixmap Canvas(int side = 16)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void Page(QPainter &p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    // The .5 coordinates put a pen of width 1 on the middle of a pixel, so straight edges stay
    // sharp although antialiasing is on.
    p.drawPolygon(QPolygonF({{3.5, 1.5}, {10.5, 1.5}, {13.5, 4.5}, {13.5, 14.5}, {3.5, 14.5}}));
    // The outline already cuts the corner from (10.5, 1.5) to (13.5, 4.5); these two lines
    // complete the triangle of the folded corner.
    p.drawLine(QPointF(10.5, 1.5), QPointF(10.5, 4.5));
    p.drawLine(QPointF(10.5, 4.5), QPointF(13.5, 4.5));
}

// Moves the origin to the middle of the 16 x 16 canvas, so the points are relative to the centre
// and the rotation turns the arrow in place. The save and restore keep that transform away from
// whatever is drawn next.
void Arrow(QPainter &p, double angleDegrees, const QColor &colour)
{
    p.save();
    p.translate(8, 8);
    p.rotate(angleDegrees);
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(colour);
    // Pointing left before the rotation.
    p.drawPolygon(QPolygonF({{-6.5, 0}, {-0.5, -6}, {-0.5, -2.5}, {6.5, -2.5}, {6.5, 2.5}, {-0.5, 2.5}, {-0.5, 6}}));
    p.restore();
}

// Leaves its pen and brush set in the painter; the "open" branch of Draw goes on using the pen.
void Folder(QPainter &p)
{
    p.setPen(QPen(kFolderEdge, 1));
    p.setBrush(kFolder);
    p.drawPolygon(QPolygonF({{0.5, 3.5}, {5.5, 3.5}, {7.5, 5.5}, {14.5, 5.5}, {14.5, 13.5}, {0.5, 13.5}}));
}

QPixmap Draw(const QString &key)
{
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (key == QLatin1String("new")) {
        Page(p);
        p.setPen(QPen(QColor(230, 170, 0), 1.5));
        p.drawLine(QPointF(12, 9), QPointF(12, 15));
        // Together with the line before it this makes a plus centred on (12, 12), over the page's
        // lower right corner.
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
    } else if (key == QLatin1String("open")) {
        Folder(p);
        // Only the brush changes: the front flap keeps the edge pen that Folder set, and its
        // lighter fill sets it off from the back.
        p.setBrush(kFolder.lighter(115));
        p.drawPolygon(QPolygonF({{2.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {0.5, 13.5}}));
    } else if (key == QLatin1String("save")) {
        p.setPen(QPen(kBlue.darker(140), 1));
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(210, 210, 210));
        p.drawRect(QRectF(4.5, 9.5, 7, 5));
    } else if (key == QLatin1String("print")) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(170, 170, 170));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
    } else if (key == QLatin1String("back")) {
        Arrow(p, 0, kGreen);
    } else if (key == QLatin1String("forward")) {
        // The arrow is symmetric about its long axis, so a half turn gives the exact mirror image
        // of "back".
        Arrow(p, 180, kGreen);
    } else if (key == QLatin1String("up")) {
        Folder(p);
        p.setPen(QPen(kGreen.darker(130), 2));
        p.drawLine(QPointF(8, 12), QPointF(8, 6.5));
        p.drawLine(QPointF(5.5, 9), QPointF(8, 6.5));
        p.drawLine(QPointF(10.5, 9), QPointF(8, 6.5));
    } else if (key == QLatin1String("search")) {
        p.setPen(QPen(kInk, 2));
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.setPen(QPen(QColor(120, 80, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    } else if (key == QLatin1String("options")) {
        p.translate(8, 8);
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(150, 150, 160));
        // Eight teeth, one every 45 degrees. Each reaches from 7.5 to 3.5 units from the centre,
        // and the circle of radius 5 drawn afterwards covers their inner ends, so the order
        // matters.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.rotate(i * 45.0);
            p.drawRect(QRectF(-1.5, -7.5, 3, 4));
            p.restore();
        }
        p.drawEllipse(QPointF(0, 0), 5, 5);
        p.setBrush(kPaper);
        p.drawEllipse(QPointF(0, 0), 2, 2);
    } else if (key == QLatin1String("view")) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(kBlue);
        // Rows start at 3.5, 7 and 10.5; each line lies 1 unit lower, level with the middle of its
        // 2-unit square.
        for (int row = 0; row < 3; ++row) {
            p.drawRect(QRectF(3.5, 3.5 + row * 3.5, 2, 2));
            p.drawLine(QPointF(7, 4.5 + row * 3.5), QPointF(13, 4.5 + row * 3.5));
        }
    } else if (key == QLatin1String("refresh") || key == QLatin1String("update")) {
        const QColor colour = key == QLatin1String("update") ? QColor(210, 120, 20) : kGreen;
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. The ring
        // therefore runs from 30 to 310 degrees and leaves a gap of 80 at the right.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The head covers the arc's starting end, near (12.8, 5.3). It has no outline, as a pen 2
        // wide would swell it.
        p.drawPolygon(QPolygonF({{10, 1}, {15, 4.5}, {10, 7.5}}));
    } else if (key == QLatin1String("properties")) {
        Page(p);
        p.setPen(QPen(kInk, 1));
        for (int row = 0; row < 4; ++row)
            p.drawLine(QPointF(5.5, 6.5 + row * 2), QPointF(11.5, 6.5 + row * 2));
    } else if (key == QLatin1String("help")) {
        p.setPen(QPen(kBlue.darker(130), 1));
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(8, 8), 7, 7);
        QFont font = p.font();
        font.setBold(true);
        // A size in pixels ties the glyph to the 16-pixel picture; a size in points would change
        // with the screen's resolution.
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(kPaper);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    } else if (key == QLatin1String("fave")) {
        p.setPen(QPen(QColor(190, 130, 0), 1));
        p.setBrush(QColor(255, 200, 30));
        QPolygonF star;
        // Ten corners 36 degrees apart, with even ones on the outer radius and odd ones on the
        // inner. The start at -90 degrees points up because y grows downwards: corner 0 lands on
        // (8, 1), corner 1 on about (9.9, 5.9).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 == 0 ? 7.5 : 3.2;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
        }
        p.drawPolygon(star);
    } else if (key == QLatin1String("comment")) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(255, 250, 200));
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(1.5, 1.5, 13, 9), 2.5, 2.5);
        bubble.moveTo(4, 10.5);
        bubble.lineTo(4, 14.5);
        bubble.lineTo(8, 10.5);
        // simplified() merges the tail with the rounded box, so the pen follows one outline
        // instead of two.
        p.drawPath(bubble.simplified());
        p.drawLine(QPointF(4.5, 5), QPointF(11.5, 5));
        p.drawLine(QPointF(4.5, 7.5), QPointF(9.5, 7.5));
    } else if (key == QLatin1String("verify")) {
        Page(p);
        p.setPen(QPen(kGreen, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{5, 8.5}, {7.5, 11.5}, {12.5, 5}}));
    } else if (key == QLatin1String("password")) {
        p.setPen(QPen(QColor(120, 90, 20), 1.5));
        p.setBrush(Qt::NoBrush);
        // The upper half of an ellipse centred on (8, 5.5). Its ends, at x 4.5 and 11.5, are where
        // the two straight legs begin, and these run down to the body's top edge at 7.5.
        p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
        p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
        p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
        p.setPen(QPen(QColor(150, 110, 10), 1));
        p.setBrush(QColor(235, 190, 60));
        p.drawRoundedRect(QRectF(2.5, 7.5, 11, 7), 1.5, 1.5);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(8, 10.5), 1.2, 1.2);
    } else {
        p.end();
        // The null pixmap is the sign for an unknown key that ToolbarImage tests for.
        return QPixmap();
    }
    // The painter would otherwise be destroyed only after the return value is formed, so painting
    // is ended by hand first.
    p.end();
    return pixmap;
}

} // namespace

QIcon ToolbarImage(const QString &key)
{
    const QPixmap pixmap = Draw(key);
    if (pixmap.isNull())
        return QIcon();
    QIcon icon(pixmap);
    return icon;
}

QIcon ProgramIcon()
{
    QIcon icon;
    // Each size is painted on its own rather than scaled from one bitmap, which keeps the edges
    // sharp at all three.
    for (int side : {16, 32, 48}) {
        QPixmap pixmap = Canvas(side);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = side / 16.0;
        // Scales pens as well as shapes: at side 48 the factor is 3, and the 0.8 outline becomes
        // 2.4 pixels wide.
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
        // From 100 to 180 degrees: a highlight on the upper left of the disc.
        p.drawArc(QRectF(3, 3, 10, 10), 100 * 16, 80 * 16);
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
    // Values other than 0 and 1 all come out grey, not just 2.
    const QColor colour = status == 1 ? QColor(40, 170, 60) : status == 0 ? QColor(200, 50, 40) : QColor(160, 160, 160);
    // The light spot lies up and to the left of the ball's centre at (8, 8), which makes the ball
    // look round.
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
