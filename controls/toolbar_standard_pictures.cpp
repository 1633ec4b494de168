/*
 * Draws three sets of tool-bar pictures in code, so no image files are needed. Each picture is a
 * function that paints on the grid, often through shared helpers for sheets, folders, arrows and
 * the like. SetOf finds the set for a bitmap type, and StandardToolbarPictures runs its functions
 * in turn, each on a transparent pixmap of the size the type calls for. A function's place in its
 * set is the picture's index in the returned list, so reordering a set changes which picture an
 * index shows.
 */
#include "controls/toolbar_standard_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>
#include <vector>

namespace tamso {

namespace {

// Every picture is drawn on a 16 x 16 grid and scaled to its size.
using Drawing = std::function<void(QPainter &)>;

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kFolder(236, 196, 80);
const QColor kBlue(40, 90, 200);
const QColor kGreen(40, 150, 60);
const QColor kRed(200, 40, 40);
const QColor kGrey(150, 150, 150);

// Callers pass edges at half coordinates because a pen 1 wide is centred on its line: at x 1.5 it
// covers exactly the pixel from 1 to 2 at size 16. The sheet is filled, so it hides whatever was
// drawn below it. For a rectangle at 1.5,1.5 sized 8 by 10, the fold runs from 6.5,1.5 down to
// 6.5,4.5 and across to 9.5,4.5.
void Page(QPainter &p, const QRectF &r)
{
    // A sheet with its top-right corner folded.
    const qreal fold = 3;
    QPolygonF sheet;
    sheet << r.topLeft() << QPointF(r.right() - fold, r.top()) << QPointF(r.right(), r.top() + fold)
          << r.bottomRight() << r.bottomLeft();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPolygon(sheet);
    p.drawPolyline(QPolygonF() << QPointF(r.right() - fold, r.top()) << QPointF(r.right() - fold, r.top() + fold)
                               << QPointF(r.right(), r.top() + fold));
}

void Lines(QPainter &p, qreal left, qreal right, qreal top, int count, qreal step = 2)
{
    p.setPen(QPen(kGrey, 1));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * step), QPointF(right, top + i * step));
}

// The tab takes the 10 units from the left edge and the top 2, so the rectangle must be wider and
// higher than that to keep its shape.
void Folder(QPainter &p, const QRectF &r)
{
    QPolygonF shape;
    shape << QPointF(r.left(), r.top() + 2) << QPointF(r.left() + 4, r.top() + 2) << QPointF(r.left() + 5, r.top())
          << QPointF(r.left() + 9, r.top()) << QPointF(r.left() + 10, r.top() + 2) << QPointF(r.right(), r.top() + 2)
          << r.bottomRight() << r.bottomLeft();
    p.setPen(QPen(kInk.lighter(150), 1));
    p.setBrush(kFolder);
    p.drawPolygon(shape);
}

// The tip is at to. The line is built backwards, from the tip to the start, so that turning it 40
// degrees either way about its first point gives the two barbs. From 14,8 to 2,8 with head 5, they
// end near 5.8,4.8 and 5.8,11.2. The two points must differ, as a line without length has no
// direction to turn from.
void Arrow(QPainter &p, const QPointF &from, const QPointF &to, const QColor &colour, qreal head = 3)
{
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QLineF line(to, from);
    QLineF side = line;
    side.setLength(head);
    side.setAngle(line.angle() + 40);
    p.drawLine(side);
    side.setAngle(line.angle() - 40);
    p.drawLine(side);
}

// The two shapes mirror each other about x 8: an x of 4 in one is 12 in the other, and 14 is 2. A
// change to one curve needs the same change in the other.
void CurvedArrow(QPainter &p, bool left, const QColor &colour)
{
    QPainterPath path;
    if (left) {
        path.moveTo(4, 6);
        path.cubicTo(8, 2, 14, 5, 12, 12);
    } else {
        path.moveTo(12, 6);
        path.cubicTo(8, 2, 2, 5, 4, 12);
    }
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    // The path is open, but a brush would still fill the area between its ends.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    const qreal x = left ? 4 : 12;
    const qreal dx = left ? 1 : -1;
    p.drawLine(QPointF(x, 6), QPointF(x + dx * 4, 6.5));
    p.drawLine(QPointF(x, 6), QPointF(x + dx * 0.5, 2));
}

void Magnifier(QPainter &p, const QPointF &centre, qreal radius)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    // On the diagonal the rim lies at about 0.71 of the radius, so the handle starts just outside
    // it. With centre 6.5,6.5 and radius 4.5 it ends at 15.05, still on the grid; a larger glass
    // or one further right would be cut off.
    p.drawLine(centre + QPointF(radius * 0.75, radius * 0.75), centre + QPointF(radius * 1.9, radius * 1.9));
}

void Squares(QPainter &p, const std::vector<QRectF> &squares, const QColor &colour)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(colour);
    for (const QRectF &square : squares)
        p.drawRect(square);
}

// Stays above y 8, which leaves the lower half for the cable its two callers draw. It changes pen
// and brush, so they set their own pen after it.
void Drive(QPainter &p)
{
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(QRectF(1.5, 2.5, 13, 5));
    p.setBrush(kGreen);
    p.drawRect(QRectF(11, 4.5, 1.5, 1));
}

const std::vector<Drawing> &StandardSet()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The colours are namespace constants, which is why the lambdas capture nothing.
    static const std::vector<Drawing> set = {
        [](QPainter &p) { // cut
            p.setPen(QPen(kInk, 1.5));
            p.drawLine(QPointF(5, 1), QPointF(10, 10));
            p.drawLine(QPointF(11, 1), QPointF(6, 10));
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(kRed, 1.5));
            p.drawEllipse(QPointF(5, 12.5), 2.5, 2.5);
            p.drawEllipse(QPointF(11, 12.5), 2.5, 2.5);
        },
        [](QPainter &p) { // copy
            Page(p, QRectF(1.5, 1.5, 8, 10));
            Page(p, QRectF(6.5, 4.5, 8, 10));
            Lines(p, 8.5, 12.5, 8.5, 3);
        },
        [](QPainter &p) { // paste
            p.setPen(QPen(kInk, 1));
            p.setBrush(QColor(170, 120, 60));
            p.drawRect(QRectF(1.5, 2.5, 10, 12));
            p.setBrush(kGrey);
            p.drawRect(QRectF(4.5, 1.5, 4, 2));
            Page(p, QRectF(7.5, 6.5, 7, 8));
        },
        [](QPainter &p) { CurvedArrow(p, true, kBlue); },  // undo
        [](QPainter &p) { CurvedArrow(p, false, kBlue); }, // redo
        [](QPainter &p) { // delete
            p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3, 3), QPointF(13, 13));
            p.drawLine(QPointF(13, 3), QPointF(3, 13));
        },
        [](QPainter &p) { Page(p, QRectF(3.5, 1.5, 9, 13)); }, // new
        [](QPainter &p) { // open
            Folder(p, QRectF(1.5, 3.5, 12, 10));
            p.setPen(QPen(kInk.lighter(150), 1));
            p.setBrush(kFolder.lighter(120));
            // The open front leans to the right over the folder's body and shares its bottom edge
            // at 13.5.
            p.drawPolygon(QPolygonF() << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5)
                                      << QPointF(1.5, 13.5));
        },
        [](QPainter &p) { // save
            p.setPen(QPen(kInk, 1));
            p.setBrush(kBlue);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(kGrey);
            p.drawRect(QRectF(4.5, 9.5, 7, 5));
        },
        [](QPainter &p) { // print preview
            Page(p, QRectF(1.5, 1.5, 9, 13));
            Magnifier(p, QPointF(9, 8), 3);
        },
        [](QPainter &p) { // properties
            Page(p, QRectF(2.5, 1.5, 11, 13));
            Lines(p, 7.5, 11.5, 5.5, 4, 2.5);
            p.setPen(QPen(kBlue, 1.5));
            // The dots use the same start and step as the lines, 5.5, 8, 10.5 and 13, so that each
            // sits beside its line; change both together.
            for (int i = 0; i < 4; ++i)
                p.drawPoint(QPointF(5, 5.5 + i * 2.5));
        },
        [](QPainter &p) { // help
            p.setPen(QPen(kBlue, 1.5));
            p.setBrush(kPaper);
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            QFont font = p.font();
            // A pixel size is measured in grid units here, so the letter grows with the painter's
            // scale and does not depend on the screen's resolution.
            font.setPixelSize(10);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        },
        [](QPainter &p) { Magnifier(p, QPointF(6.5, 6.5), 4.5); }, // find
        [](QPainter &p) { // replace
            Page(p, QRectF(1.5, 1.5, 9, 11));
            Arrow(p, QPointF(6, 13), QPointF(14, 13), kBlue);
            Arrow(p, QPointF(13, 3), QPointF(13, 10), kBlue);
        },
        [](QPainter &p) { // print
            Page(p, QRectF(4.5, 1.5, 7, 6));
            p.setPen(QPen(kInk, 1));
            p.setBrush(QColor(190, 190, 190));
            // Drawn after the sheet to cover its lower edge, so that the paper seems to stand in
            // the printer.
            p.drawRect(QRectF(1.5, 6.5, 13, 6));
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 10.5, 7, 4));
            p.setPen(kGreen);
            p.drawPoint(QPointF(12.5, 8.5));
        },
    };
    return set;
}

const std::vector<Drawing> &ViewSet()
{
    static const std::vector<Drawing> set = {
        [](QPainter &p) { // large icons
            Squares(p, {QRectF(1.5, 1.5, 5, 5), QRectF(9.5, 1.5, 5, 5), QRectF(1.5, 9.5, 5, 5), QRectF(9.5, 9.5, 5, 5)},
                    kBlue.lighter(150));
        },
        [](QPainter &p) { // small icons
            std::vector<QRectF> squares;
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 2; ++column)
                    squares.emplace_back(1.5 + column * 7, 1.5 + row * 5, 2, 2);
            Squares(p, squares, kBlue.lighter(150));
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 2; ++column)
                    Lines(p, 4.5 + column * 7, 6.5 + column * 7, 2.5 + row * 5, 1);
        },
        [](QPainter &p) { // list
            std::vector<QRectF> squares;
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 2; ++column)
                    squares.emplace_back(1.5 + column * 7, 1.5 + row * 4, 2, 2);
            Squares(p, squares, kBlue.lighter(150));
            for (int column = 0; column < 2; ++column)
                Lines(p, 4.5 + column * 7, 7 + column * 7, 2.5, 4, 4);
        },
        [](QPainter &p) { // details
            p.setPen(QPen(kInk, 1));
            p.setBrush(kGrey.lighter(130));
            p.drawRect(QRectF(1.5, 1.5, 13, 3));
            std::vector<QRectF> squares;
            for (int row = 0; row < 4; ++row)
                squares.emplace_back(1.5, 6.5 + row * 2.3, 1.5, 1.5);
            Squares(p, squares, kBlue.lighter(150));
            // The step matches the squares' 2.3; a different one would let the lines drift away
            // from them row by row.
            Lines(p, 4.5, 14.5, 7.2, 4, 2.3);
        },
        [](QPainter &p) { // sort by name
            QFont font = p.font();
            font.setPixelSize(7);
            font.setBold(true);
            p.setFont(font);
            p.setPen(kInk);
            p.drawText(QRectF(0, 0, 9, 8), Qt::AlignCenter, QStringLiteral("A"));
            p.drawText(QRectF(0, 8, 9, 8), Qt::AlignCenter, QStringLiteral("Z"));
            Arrow(p, QPointF(12, 2), QPointF(12, 14), kBlue);
        },
        [](QPainter &p) { // sort by size
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            for (int i = 0; i < 4; ++i)
                p.drawRect(QRectF(1 + i * 3.5, 12 - i * 3, 2.5, 3 + i * 3));
        },
        [](QPainter &p) { // sort by date
            p.setPen(QPen(kInk, 1));
            p.setBrush(kPaper);
            p.drawRect(QRectF(1.5, 2.5, 13, 12));
            p.setBrush(kRed);
            p.drawRect(QRectF(1.5, 2.5, 13, 3));
            std::vector<QRectF> days;
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    days.emplace_back(3 + column * 3, 7 + row * 2.5, 1.5, 1.2);
            p.setPen(Qt::NoPen);
            p.setBrush(kGrey);
            for (const QRectF &day : days)
                p.drawRect(day);
        },
        [](QPainter &p) { // sort by type
            p.setPen(QPen(kInk, 1));
            p.setBrush(kRed);
            p.drawEllipse(QRectF(1.5, 1.5, 6, 6));
            p.setBrush(kGreen);
            p.drawRect(QRectF(8.5, 1.5, 6, 6));
            p.setBrush(kBlue);
            p.drawPolygon(QPolygonF() << QPointF(8, 8.5) << QPointF(12, 14.5) << QPointF(4, 14.5));
        },
        [](QPainter &p) { // parent folder
            Folder(p, QRectF(1.5, 4.5, 13, 10));
            Arrow(p, QPointF(8, 13), QPointF(8, 6), kGreen);
        },
        [](QPainter &p) { // connect network drive
            Drive(p);
            p.setPen(QPen(kInk, 1.5));
            p.drawLine(QPointF(8, 8), QPointF(8, 14));
            p.drawLine(QPointF(2, 14), QPointF(14, 14));
        },
        [](QPainter &p) { // disconnect network drive
            Drive(p);
            p.setPen(QPen(kInk, 1.5));
            // The cable stops at 10 instead of 14, and the cross fills the gap that is left.
            p.drawLine(QPointF(8, 8), QPointF(8, 10));
            p.drawLine(QPointF(2, 14), QPointF(14, 14));
            p.setPen(QPen(kRed, 1.5));
            p.drawLine(QPointF(5, 9), QPointF(11, 13));
            p.drawLine(QPointF(11, 9), QPointF(5, 13));
        },
        [](QPainter &p) { // new folder
            Folder(p, QRectF(1.5, 5.5, 11, 9));
            p.setPen(QPen(kRed, 1.5));
            p.drawLine(QPointF(13, 1), QPointF(13, 7));
            p.drawLine(QPointF(10, 4), QPointF(16, 4));
        },
        [](QPainter &p) { // view menu
            Squares(p, {QRectF(1.5, 1.5, 4, 4), QRectF(7.5, 1.5, 4, 4), QRectF(1.5, 7.5, 4, 4), QRectF(7.5, 7.5, 4, 4)},
                    kBlue.lighter(150));
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawPolygon(QPolygonF() << QPointF(11, 12) << QPointF(16, 12) << QPointF(13.5, 15));
        },
    };
    return set;
}

const std::vector<Drawing> &HistorySet()
{
    static const std::vector<Drawing> set = {
        [](QPainter &p) { Arrow(p, QPointF(14, 8), QPointF(2, 8), kGreen, 5); }, // back
        [](QPainter &p) { Arrow(p, QPointF(2, 8), QPointF(14, 8), kGreen, 5); }, // forward
        [](QPainter &p) { // favorites
            Folder(p, QRectF(1.5, 3.5, 13, 11));
            p.setPen(QPen(kRed, 1));
            p.setBrush(kRed);
            p.drawEllipse(QPointF(8, 9.5), 2.5, 2.5);
        },
        [](QPainter &p) { // add to favorites
            p.setPen(QPen(kInk, 1));
            p.setBrush(kFolder);
            QPolygonF star;
            for (int i = 0; i < 10; ++i) {
                // Ten rays from 7,8, 36 degrees apart, alternate between the outer length 6.5 and
                // the inner 2.8. The first points straight up to 7,1.5; the second, at 126
                // degrees, ends near 5.4,5.7.
                QLineF ray(QPointF(7, 8), QPointF(7, 1.5));
                ray.setLength(i % 2 ? 2.8 : 6.5);
                ray.setAngle(90 + i * 36);
                star << ray.p2();
            }
            p.drawPolygon(star);
            p.setPen(QPen(kGreen, 1.5));
            p.drawLine(QPointF(13, 10), QPointF(13, 16));
            p.drawLine(QPointF(10, 13), QPointF(16, 13));
        },
        [](QPainter &p) { // view tree
            p.setPen(QPen(kGrey, 1));
            p.drawLine(QPointF(3.5, 4), QPointF(3.5, 13.5));
            p.drawLine(QPointF(3.5, 8.5), QPointF(7, 8.5));
            p.drawLine(QPointF(3.5, 13.5), QPointF(7, 13.5));
            // Drawn after the connecting lines so that the root box covers the start of the trunk;
            // the branches at 8.5 and 13.5 meet the middles of the lower boxes.
            Squares(p, {QRectF(1.5, 1.5, 4, 3), QRectF(7.5, 6.5, 5, 4), QRectF(7.5, 11.5, 5, 4)}, kFolder);
        },
    };
    return set;
}

// Two neighbouring types share each set and differ only in picture size. Any other value, such as
// 2 or -1, gives null, which the callers must test; the sets are static, so the pointer is not to
// be deleted.
const std::vector<Drawing> *SetOf(int bitmapType)
{
    switch (bitmapType) {
    case 0:
    case 1: return &StandardSet();
    case 4:
    case 5: return &ViewSet();
    case 8:
    case 9: return &HistorySet();
    default: return nullptr;
    }
}

} // namespace

int StandardToolbarPictureCount(int bitmapType)
{
    const std::vector<Drawing> *set = SetOf(bitmapType);
    return set ? static_cast<int>(set->size()) : 0;
}

int StandardToolbarPictureSize(int bitmapType)
{
    if (!SetOf(bitmapType))
        return 0;
    // Even types are small and odd ones large: 4 gives 16, 5 gives 24. Unknown types have already
    // returned 0.
    return bitmapType % 2 ? 24 : 16;
}

QList<QPixmap> StandardToolbarPictures(int bitmapType)
{
    QList<QPixmap> pictures;
    const std::vector<Drawing> *set = SetOf(bitmapType);
    if (!set)
        return pictures;
    const int side = StandardToolbarPictureSize(bitmapType);
    for (const Drawing &draw : *set) {
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        // A new painter for each picture keeps the pen, brush and font of one drawing from
        // reaching the next.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // At side 24 the factor is 1.5, so a grid position of 14.5 lands at 21.75 and a pen 1 wide
        // becomes 1.5 pixels.
        painter.scale(side / 16.0, side / 16.0);
        draw(painter);
        // Painting must end before the pixmap is copied into the list, as a pixmap should not be
        // shared while a painter is still active on it.
        painter.end();
        pictures << picture;
    }
    return pictures;
}

} // namespace tamso
