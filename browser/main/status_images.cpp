/*
 * Paints small icons at run time with QPainter and returns them as pixmaps or as icons holding
 * several sizes. The drive, program and status pictures start from a transparent square made by
 * Canvas and are laid out on a 16 by 16 grid; the larger sizes scale that grid, while the folder
 * picture comes ready-made from FallbackIconImage. Nothing is cached, so every call paints afresh
 * and the caller should keep the result. QPixmap needs a living QGuiApplication, so these
 * functions must not run before it exists.
 */
#include "browser/main/status_images.h"

#include "scan/thumbnails/file_icon.h"
#include "scan/views/catalog_tree_model.h"

#include <QPainter>
#include <QPainterPath>

namespace tamso {

namespace {

const QColor kBlue(46, 104, 178);
const QColor kPaper(255, 255, 255);

QPixmap Canvas(int side = 16)
{
    QPixmap pixmap(side, side);
    // A new QPixmap has undefined contents, so it is cleared before anything is painted; the
    // corners around round shapes stay see-through.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A drive's box seen from the front: a light top face over a darker front
// with its activity light.
void DrawDriveBox(QPainter &p, const QColor &body, double top)
{
    QLinearGradient face(0, top, 0, top + 7);
    face.setColorAt(0, body.lighter(135));
    face.setColorAt(1, body);
    p.setPen(QPen(body.darker(170), 0.8));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(1.5, top, 13, 7), 1.2, 1.2);
    p.setPen(QPen(body.darker(130), 0.8));
    p.drawLine(QPointF(2.5, top + 4.5), QPointF(10, top + 4.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 200, 70));
    p.drawEllipse(QPointF(12.2, top + 4.5), 1, 1);
}

QPixmap DrivePicture(int image, int side)
{
    QPixmap pixmap = Canvas(side);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes below use grid units, not pixels. At side 32 the factor is 2, so a box edge at
    // 1.5 lands on pixel 3 and a 0.8 pen becomes 1.6 wide.
    p.scale(side / 16.0, side / 16.0);
    const QColor grey(150, 155, 165);
    switch (image) {
    case kTreeImageRemovable: {
        // A stick: the plug on the left, the body with its light.
        p.setPen(QPen(QColor(110, 110, 115), 0.8));
        p.setBrush(QColor(205, 205, 210));
        p.drawRect(QRectF(0.8, 6, 3.5, 4));
        QLinearGradient body(0, 4, 0, 12);
        body.setColorAt(0, QColor(90, 130, 200));
        body.setColorAt(1, QColor(40, 75, 150));
        p.setPen(QPen(QColor(30, 55, 110), 0.8));
        p.setBrush(body);
        p.drawRoundedRect(QRectF(4.2, 4.5, 11, 7), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 200, 70));
        p.drawEllipse(QPointF(13, 8), 0.9, 0.9);
        break;
    }
    case kTreeImageNetwork:
        // A drive on a cable.
        DrawDriveBox(p, grey, 2);
        // The box above ends at y = 9 (top 2 plus height 7), so the cable starts just under it at
        // 9.5 and still has room to reach 13.5.
        p.setPen(QPen(QColor(70, 70, 80), 1.2));
        p.drawLine(QPointF(8, 9.5), QPointF(8, 13.5));
        p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 13.5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 110, 190));
        p.drawRect(QRectF(6.2, 12, 3.6, 3));
        break;
    case kTreeImageCdDvd: {
        // The stops at 0 and 1 carry the same colour, because they meet at one angle; different
        // colours would show as a hard seam across the disc.
        QConicalGradient shine(QPointF(8, 8), 30);
        shine.setColorAt(0, QColor(235, 235, 240));
        shine.setColorAt(0.25, QColor(190, 200, 225));
        shine.setColorAt(0.5, QColor(240, 235, 220));
        shine.setColorAt(0.75, QColor(185, 215, 205));
        shine.setColorAt(1, QColor(235, 235, 240));
        // A path fills by the odd-even rule by default, so the second, smaller ellipse becomes a
        // see-through hole instead of being painted over the first.
        QPainterPath disc;
        disc.addEllipse(QPointF(8, 8), 7, 7);
        disc.addEllipse(QPointF(8, 8), 1.6, 1.6);
        p.setPen(QPen(QColor(120, 120, 130), 0.8));
        p.setBrush(shine);
        p.drawPath(disc);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 3, 3);
        break;
    }
    default: // a local or any other drive
        // With top 4.5 and height 7 the box ends at 11.5, leaving 4.5 units above and below, so it
        // sits centred.
        DrawDriveBox(p, grey, 4.5);
        break;
    }
    p.end();
    return pixmap;
}

} // namespace

QHash<int, QIcon> FolderTreeImages()
{
    QHash<int, QIcon> images;
    for (int image : {int(kTreeImageRemovable), int(kTreeImageLocal), int(kTreeImageNetwork), int(kTreeImageCdDvd),
                      int(kTreeImageOtherDrive)}) {
        QIcon icon;
        for (int side : {16, 32})
            icon.addPixmap(DrivePicture(image, side));
        images.insert(image, icon);
    }
    QIcon folder;
    for (int side : {16, 32})
        folder.addPixmap(QPixmap::fromImage(FallbackIconImage(FallbackIcon::Folder, side)));
    // Both states get the same icon, so selecting a folder does not change its picture; each
    // number still needs its own entry for lookups to succeed.
    images.insert(kTreeImageFolder, folder);
    images.insert(kTreeImageFolderSelected, folder);
    return images;
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (int side : {16, 32, 48}) {
        QPixmap pixmap = Canvas(side);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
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
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // highlight starts at 100 degrees and sweeps 80, ending at 180, in the upper left.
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
    // Values other than 0 and 1 fall through to grey, so an unexpected status still gives a usable
    // picture.
    const QColor colour = status == 1 ? QColor(40, 170, 60) : status == 0 ? QColor(200, 50, 40) : QColor(160, 160, 160);
    QRadialGradient gradient(QPointF(6, 6), 8);
    gradient.setColorAt(0, colour.lighter(160));
    gradient.setColorAt(1, colour);
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(gradient);
    // Radius 6 plus half the pen width reaches 6.5 from the centre, so the circle spans 1.5 to
    // 14.5 and is not clipped.
    p.drawEllipse(QPointF(8, 8), 6, 6);
    p.end();
    return pixmap;
}

} // namespace tamso
