/*
 * Two frameless dialogs that paint their own backgrounds: a splash that accepts itself on a timer,
 * and an About box with labels that act as links. Each constructor fixes the size first, then cuts
 * the window to a region, then centres it. In the About box an AboutLabel keeps mouse presses to
 * itself and emits clicked, which opens a link through Desktop or accepts the dialog. Left presses
 * elsewhere drag the box, with m_dragging and m_dragOffset carrying the drag from one mouse event
 * to the next.
 */
#include "browser/dialogs/frmabout.h"

#include "browser/dialogs/dialog_parts.h"
#include "controls/region.h"
#include "platform/desktop.h"
#include "platform/twips.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>
#include <QTransform>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tamso {

namespace {

constexpr int kAboutRegion = 101;
constexpr int kSplashRegion = 102;

// Shapes a window by a region resource; the window keeps its rectangle
// when the resource cannot be read.
void Shape(QWidget *window, int resource)
{
    cRegion region;
    if (region.RegionFromResource(resource, QStringLiteral("REGION")))
        region.Apply(window);
}

// The font comes by value, so a widget's own font stays as it was when a larger one is wanted for
// a single heading.
QFont Bold(QFont font, double scale = 1.0)
{
    font.setBold(true);
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

// palette() gives a copy, so the change has no effect until it is set back.
void SetTextColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

} // namespace

QString MailLink(const QString &name, const QString &address)
{
    // Percent-encodes name and address together and spares just the @: the angle brackets become
    // %3C and %3E, a space in the name %20. The encoded result is plain ASCII, so fromLatin1 loses
    // nothing.
    return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(name + u'<' + address + u'>', "@"));
}

// --- splash ----------------------------------------------------------------------

frmSplash::frmSplash(const QString &versionText)
    : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_version(versionText)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFixedSize(TwipsToPixels(3015), TwipsToPixels(3000));
    Shape(this, kSplashRegion);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Counted from construction, not from the first show, though the timeout arrives only once an
    // event loop runs.
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        accept();
    });
    Timer1->start();
    // With no owner this means the middle of the primary screen.
    CentreOnOwner(this, nullptr);
}

void frmSplash::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(40, 60, 110));
    // Two pixels inside the window, so a rim of the dark background shows around the disc.
    const QRectF disc = QRectF(rect()).adjusted(2, 2, -2, -2);
    QRadialGradient shine(disc.center(), disc.width() / 2, disc.topLeft() + QPointF(disc.width() * 0.3, disc.height() * 0.3));
    shine.setColorAt(0, QColor(240, 244, 255));
    shine.setColorAt(0.55, QColor(160, 185, 230));
    shine.setColorAt(1, QColor(60, 85, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(disc);
    // The grooves of a disc.
    p.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < 4; ++ring) {
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        // Insets of 8, 11.5, 15 and 18.5 percent of the width. The pen is mostly transparent, so
        // the shine shows through the rings.
        const double inset = disc.width() * (0.08 + ring * 0.035);
        p.drawEllipse(disc.adjusted(inset, inset, -inset, -inset));
    }
    p.setPen(QColor(25, 40, 90));
    p.setFont(Bold(font(), 2.0));
    // Covers 30 to 58 percent of the disc's height. The name sits on its lower edge and the
    // version text starts at 60 percent, so the two stay close without touching, whatever the font
    // size.
    const QRectF middle = disc.adjusted(0, disc.height() * 0.3, 0, -disc.height() * 0.42);
    p.drawText(middle, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Tamsorin"));
    p.setFont(font());
    p.drawText(disc.adjusted(0, disc.height() * 0.6, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Version ") + m_version);
}

// --- the About box's labels ---------------------------------------------------------

AboutLabel::AboutLabel(const QString &text, const QColor &colour, bool closeLabel, QWidget *parent)
    : QLabel(text, parent), m_colour(colour), m_close(closeLabel)
{
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(false);
    // Sets the resting colours by the same path that leaving the label uses. It reads m_close and
    // m_colour, so those must be initialised before.
    SetHot(false);
}

// Switches between the resting and the lit look. A link changes its underline; the close label
// fills its background and turns its text from white to black, and needs autoFillBackground
// because a label doesn't paint its Window colour otherwise.
void AboutLabel::SetHot(bool hot)
{
    m_hot = hot;
    QPalette p = palette();
    if (m_close) {
        // The close label lights up like a button under the pointer.
        setAutoFillBackground(hot);
        p.setColor(QPalette::Window, QColor(156, 182, 231));
        p.setColor(QPalette::WindowText, hot ? Qt::black : Qt::white);
    } else {
        p.setColor(QPalette::WindowText, m_colour);
        QFont f = font();
        f.setUnderline(hot);
        setFont(f);
    }
    setPalette(p);
}

void AboutLabel::enterEvent(QEnterEvent *event)
{
    SetHot(true);
    QLabel::enterEvent(event);
}

void AboutLabel::leaveEvent(QEvent *event)
{
    SetHot(false);
    QLabel::leaveEvent(event);
}

void AboutLabel::mousePressEvent(QMouseEvent *event)
{
    // Kept here: a press on a link is no drag of the box.
    event->accept();
}

void AboutLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Qt sends the release to the label that was pressed, even when the pointer has moved off it.
    // Testing the position lets the user slide away to cancel a click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // Done before the signal, because the slots run inside emit and may close the box.
    SetHot(false);
    emit clicked();
}

// --- About ---------------------------------------------------------------------

frmAbout::frmAbout(const QString &versionText, const QString &webSite, Desktop &desktop, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_desktop(desktop)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    // The drawn size that the region belongs to; the final size is compared with it below to scale
    // the outline.
    const QSize design(TwipsToPixels(5760), TwipsToPixels(3765));
    const QFont bold = Bold(font());
    const QColor warm(255, 192, 128);
    const QColor link(192, 192, 255);

    Label1 = new QLabel(QStringLiteral("Tamsorin Version ") + versionText + QStringLiteral("\n\n")
                            + QLatin1String(kAboutMakerLine),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QLatin1String(kAboutContributorLine), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    for (QLabel *label : {Label1, Label2}) {
        label->setFont(bold);
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
        SetTextColour(label, warm);
        // A press on them drags the box like its background.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    lblZandrel = new AboutLabel(QLatin1String(kAboutMakerAddress), link, false, this);
    lblZandrel->setObjectName(QStringLiteral("lblZandrel"));
    lblContributor = new AboutLabel(QLatin1String(kAboutContributorAddress), link, false, this);
    lblContributor->setObjectName(QStringLiteral("lblContributor"));
    lblWeb = new AboutLabel(webSite, link, false, this);
    lblWeb->setObjectName(QStringLiteral("lblWeb"));
    lblClose = new AboutLabel(QStringLiteral("C l o s e"), Qt::white, true, this);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    // lblClose is left out: it keeps the normal font and is centred both ways.
    for (AboutLabel *label : {lblZandrel, lblContributor, lblWeb}) {
        label->setFont(bold);
        label->setAlignment(Qt::AlignHCenter);
    }
    lblClose->setAlignment(Qt::AlignCenter);
    // The margins widen the area that lights up, so it looks like a button and is easier to hit.
    lblClose->setContentsMargins(TwipsToPixels(150), 1, TwipsToPixels(150), 1);

    connect(lblZandrel, &AboutLabel::clicked, this, [this] {
        m_desktop.OpenUrl(MailLink(QLatin1String(kAboutMakerName), QLatin1String(kAboutMakerAddress)));
    });
    connect(lblContributor, &AboutLabel::clicked, this, [this] {
        m_desktop.OpenUrl(MailLink(QLatin1String(kAboutContributorName), QLatin1String(kAboutContributorAddress)));
    });
    // webSite is captured by copy, since the constructor's parameter may be gone when the click
    // comes.
    connect(lblWeb, &AboutLabel::clicked, this, [this, webSite] { m_desktop.OpenUrl(webSite); });
    connect(lblClose, &AboutLabel::clicked, this, &QDialog::accept);

    // The picture's band at the top, the texts below it, the web address at
    // the bottom left.
    auto *layout = new QVBoxLayout(this);
    // The top margin keeps the texts clear of the band in paintEvent. That band ends at the same
    // twips less 12, so the texts start 4 pixels below its line; change both together.
    layout->setContentsMargins(TwipsToPixels(210), TwipsToPixels(1050) - 8, TwipsToPixels(210), TwipsToPixels(210));
    layout->setSpacing(2);
    layout->addWidget(Label1);
    layout->addWidget(lblZandrel, 0, Qt::AlignHCenter);
    layout->addSpacing(TwipsToPixels(120));
    layout->addWidget(Label2);
    layout->addWidget(lblContributor, 0, Qt::AlignHCenter);
    // The equal stretches above and below lblClose share the spare height and keep it midway
    // between the texts and the web address.
    layout->addStretch(1);
    layout->addWidget(lblClose, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(lblWeb, 0, Qt::AlignLeft);

    // The box keeps its drawn size unless a large desktop font needs more
    // room for its texts; its outline then grows with it.
    QSize size = design.expandedTo(layout->totalMinimumSize());
    // Labels that wrap need more height the narrower they are, so the height is asked for at the
    // width just settled.
    if (layout->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
    setFixedSize(size);
    Shape(this, kAboutRegion);
    // The region was made for the design size. A box 1.25 times as wide gets its mask stretched by
    // 1.25 across, and the height has its own factor. Without a mask there is nothing to stretch.
    if (size != design && !mask().isEmpty())
        setMask(QTransform::fromScale(double(size.width()) / design.width(), double(size.height()) / design.height())
                    .map(mask()));
    CentreOnOwner(this, owner);
}

// Painting goes from back to front: black, the glowing band, the picture and name, then the line
// closing the band. The labels are child widgets and appear on top.
void frmAbout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    // The band with the program's picture and name.
    const int band = TwipsToPixels(1050) - 12;
    QLinearGradient glow(0, 0, 0, band);
    glow.setColorAt(0, QColor(30, 45, 90));
    glow.setColorAt(1, Qt::black);
    p.fillRect(QRect(0, 0, width(), band), glow);
    // Leaves 8 pixels free above and below the picture within the band.
    const int picture = band - 16;
    p.drawPixmap(14, 8, ProgramPicture(picture));
    p.setPen(QColor(255, 192, 128));
    p.setFont(Bold(font(), 2.2));
    p.drawText(QRect(14 + picture + 12, 0, width(), band), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tamsorin"));
    p.setPen(QPen(QColor(156, 182, 231), 1));
    p.drawLine(14, band, width() - 14, band);
}

// Only the left button drags. When startSystemMove succeeds the window manager does the whole move
// and m_dragging stays false, so mouseMoveEvent doesn't move the box a second time.
void frmAbout::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QDialog::mousePressEvent(event);
    // The window manager moves the box when it can; otherwise it follows the
    // pointer here.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    // Where the box was gripped, measured from its frame's corner. Pressed at (500, 300) with the
    // corner at (420, 260), it is (80, 40); a pointer at (510, 305) then moves the corner to (430,
    // 265), so the box doesn't jump.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void frmAbout::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void frmAbout::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared on the release of any button, which also does no harm when the window manager did
    // the moving.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

} // namespace tamso
