/*
 * Shared helpers for dialogs and main windows: flags, pictures, an Enter key filter, tool tips and
 * placing. Placing at first show takes two steps: KeepInsideScreenAtFirstShow fits the window at
 * once through FitInsideScreen, then leaves a FitWhenExposed filter on its native window to repeat
 * the fit when the frame's size can be known. A property on the window makes this happen once per
 * window. The other functions stand alone and keep no state.
 */
#include "browser/dialogs/dialog_parts.h"

#include "catalog/favorites_model.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tamso {

Qt::WindowFlags FixedDialogFlags(bool closeBox)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::CustomizeWindowHint;
    if (closeBox)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    return flags;
}

// Returns true just for the key press it has turned into a click; every other event goes on to its
// receiver unchanged.
bool EnterPressesFocusedButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *button = qobject_cast<QPushButton *>(watched);
    // The default button and buttons that take the default over press
    // themselves.
    if (!button || button->autoDefault() || button->isDefault() || !button->isEnabled()
        || !qobject_cast<QDialog *>(button->window()))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter on the number pad carries KeypadModifier, which is masked out so that both Enter keys
    // count. With Ctrl, Shift or Alt held the key is left alone.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    button->click();
    // Consumes the key; if it went on, the dialog would press its default button as well. Nothing
    // touches the button after click(), whose slots may destroy it.
    return true;
}

QVariant FolderPictureModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DecorationRole && index.column() == 0) {
        // The number decides the icon: 0 is the root with the home picture, and a missing value
        // also reads as 0.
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
    // Inset by half a pixel on each side, so the outline of width 1 stays inside the picture.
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
    dialog->adjustSize();
    QRect area;
    // A hidden owner counts as none, and the dialog goes to the middle of the primary screen.
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

namespace {

void FitInsideScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    // In these states the window manager sets the geometry, and a resize or move here would work
    // against it.
    if (!screen || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QRect area = screen->availableGeometry();
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    // The frame's thickness on each side. All four are 0 while the window has no frame yet, which
    // is why the fit is repeated later.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    // The minimum size is applied last and so wins over the screen. With an area of 1000 x 700 and
    // a frame of 4 at the sides and bottom and 30 on top, a window of 1200 x 800 becomes 992 x 666
    // if its minimum allows.
    const QSize size = inner.size().boundedTo(area.size().shrunkBy(frame)).expandedTo(window->minimumSize());
    if (size != inner.size())
        window->resize(size);
    const QSize whole = size.grownBy(frame);
    // QRect's right() is the last pixel inside, hence the + 1. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp requires; a window larger than the area
    // is put at its left and top edges, so the title bar stays in reach.
    const QPoint at(std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - whole.width())),
                    std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - whole.height())));
    if (at != outer.topLeft())
        window->move(at);
}

// The frame of a window is known only once the window manager has taken
// the window in: the fit is made again when the window first shows.
class FitWhenExposed : public QObject {
public:
    // Being a child of the window, the filter is destroyed with it even if no expose ever comes,
    // so m_window can't outlive its target.
    explicit FitWhenExposed(QWidget *window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Expose is also sent when a window becomes hidden, hence the isExposed test. m_done
        // covers the time until deleteLater takes effect, when more events may arrive.
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed() && !m_done) {
            m_done = true;
            FitInsideScreen(m_window);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_done = false;
};

} // namespace

void KeepInsideScreenAtFirstShow(QWidget *window)
{
    static const char *const kPlaced = "tamsoPlacedOnScreen";
    if (window->property(kPlaced).toBool())
        return;
    window->setProperty(kPlaced, true);
    FitInsideScreen(window);
    // Without a native window there is nothing to watch, and the fit just made is the only one.
    if (QWindow *handle = window->windowHandle(); handle && !handle->isExposed())
        handle->installEventFilter(new FitWhenExposed(window));
}

QRect KeptOnDesktop(const QRect &wanted, const QRect &desktop)
{
    // With no usable desktop rectangle the stored place is returned untouched.
    if (!desktop.isValid())
        return wanted;
    QRect kept = wanted;
    kept.setWidth(std::min(wanted.width(), desktop.width()));
    kept.setHeight(std::min(wanted.height(), desktop.height()));
    // A corner of the window must show for the user to drag it back; a
    // place wholly off the desktop starts the window centred on it.
    if (!kept.intersects(desktop))
        kept.moveCenter(desktop.center());
    return kept;
}

int StoredTwipsToPixels(double twips)
{
    const double pixels = twips / 15.0;
    if (!(pixels == pixels)) // not a number
        return 0;
    // QWIDGETSIZE_MAX bounds both signs, and clamping comes before lround so that huge values
    // can't overflow the integer. An ordinary 5760 twips gives 384.
    return static_cast<int>(std::lround(std::clamp(pixels, -double(QWIDGETSIZE_MAX), double(QWIDGETSIZE_MAX))));
}

QString PlainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // The text is escaped, so "<b>x" shows as typed, and the paragraph around it makes Qt read the
    // escapes as rich text. white-space:pre keeps runs of spaces and line breaks.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace tamso
