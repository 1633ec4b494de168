/*
 * Gives dialogs their window flags, folder icons, a painted disc and help with placing and
 * measuring. The pieces don't call one another and keep no state between calls. The two that deal
 * with saved places, KeptOnDesktop and TwipsToPixels, are pure calculations; the others work with
 * Qt's widgets, style or painter and need a running application.
 */
#include "browser/dialog_parts.h"

#include "catalog/favorites_model.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tamso {

// CustomizeWindowHint turns off the default title bar buttons, so just the hints named here apply;
// with closeBox false there is no system menu either.
Qt::WindowFlags FixedDialogFlags(bool closeBox)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::CustomizeWindowHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    return flags;
}

QVariant FolderPictureModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole && index.column() == 0) {
        // toInt gives 0 for a missing value too, so such an index gets the home picture.
        const int folder = QIdentityProxyModel::data(index, FavoritesTreeModel::FolderRole).toInt();
        QStyle *style = QApplication::style();
        return style->standardIcon(folder == 0 ? QStyle::SP_DirHomeIcon : QStyle::SP_DirIcon);
    }
    return QIdentityProxyModel::data(index, role);
}

QPixmap ProgramPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(0.5, 0.5, size - 1.0, size - 1.0);
    QRadialGradient shine(disc.center(), size / 2.0, disc.topLeft() + QPointF(size * 0.3, size * 0.3));
    shine.setColorAt(0, QColor(235, 240, 255));
    shine.setColorAt(0.6, QColor(150, 175, 220));
    shine.setColorAt(1, QColor(70, 95, 160));
    p.setPen(QPen(QColor(40, 60, 110), 1));
    p.setBrush(shine);
    p.drawEllipse(disc);
    const double hole = size / 6.0;
    p.setBrush(Qt::white);
    p.drawEllipse(disc.center(), hole, hole);
    return picture;
}

void CentreOnOwner(QWidget *dialog, QWidget *owner)
{
    // Must come first, because the centring below uses the dialog's width and height.
    dialog->adjustSize();
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither a visible owner nor a screen, area stays invalid and the dialog is not moved.
    if (area.isValid())
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

} // namespace tamso

namespace tamso {

QRect KeptOnDesktop(const QRect &wanted, const QRect &desktop)
{
    if (!desktop.isValid())
        return wanted;
    QRect kept = wanted;
    // The size is cut before the overlap test, so a window that has to be centred already fits.
    kept.setWidth(std::min(wanted.width(), desktop.width()));
    kept.setHeight(std::min(wanted.height(), desktop.height()));
    // A corner of the window must show for the user to drag it back; a
    // place wholly off the desktop starts the window centred on it.
    if (!kept.intersects(desktop))
        kept.moveCenter(desktop.center());
    return kept;
}

int TwipsToPixels(double twips)
{
    // 15 twips make a pixel at 96 dots per inch, so 3000 twips give 200.
    const double pixels = twips / 15.0;
    if (!(pixels == pixels)) // not a number
        return 0;
    // Clamped while still a double, since rounding a value beyond the integer range has no defined
    // result.
    return static_cast<int>(std::lround(std::clamp(pixels, -double(QWIDGETSIZE_MAX), double(QWIDGETSIZE_MAX))));
}

} // namespace tamso
