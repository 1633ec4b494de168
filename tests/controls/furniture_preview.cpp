// Shows the dialog furniture for a look under a real X server: a dialog
// with its header band, lines, a caption frame, graphical buttons and a
// scrolling options panel, beside the splash and About outlines applied to
// two windows.  furniture_preview [seconds]
#include "controls/region.h"
#include "controls/sb_panel.h"
#include "controls/small_controls.h"
#include "controls/theme_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace tamso;

namespace {

// Draws a disc on magenta, the colour that main sets as the buttons' mask colour, so the two must
// change together. The painter is left without antialiasing, which keeps mixed magenta shades off
// the rim; a mask of one exact colour would not match those.
QPixmap Picture(QColor colour)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::magenta);
    QPainter painter(&pixmap);
    painter.setBrush(colour);
    painter.setPen(Qt::black);
    painter.drawEllipse(2, 2, 19, 19);
    return pixmap;
}

// A shaped window painted so its outline shows against the desktop.
QWidget *Shaped(int resId, const QString &title, QColor fill, QPoint at)
{
    auto *window = new QWidget(nullptr, Qt::FramelessWindowHint);
    window->setObjectName(title);
    window->setAutoFillBackground(true);
    QPalette p = window->palette();
    p.setColor(QPalette::Window, fill);
    window->setPalette(p);
    auto *layout = new QVBoxLayout(window);
    auto *label = new QLabel(title);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    // The outline is loaded first because the window takes its size from it. QRect::right() is the
    // last column inside, so with right() = 99 the width is 102 and two columns stay free beyond
    // the outline; the same holds for the height.
    cRegion region;
    region.RegionFromResource(resId, QStringLiteral("REGION"));
    const QRect bound = region.hRgn().boundingRect();
    window->resize(bound.right() + 3, bound.bottom() + 3);
    region.Apply(window);
    window->move(at);
    return window;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitThemedControls();

    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmFurniture"));
    dialog.setWindowTitle(QStringLiteral("Catalog Migration"));
    auto *outer = new QVBoxLayout(&dialog);
    // No margin at the top and sides lets the header band reach the dialog's edges. The body and
    // the OK row bring their own 12-pixel side margins instead.
    outer->setContentsMargins(0, 0, 0, 8);
    auto *header = new cHeader;
    header->setObjectName(QStringLiteral("cHeader1"));
    auto *headerLayout = new QVBoxLayout(header);
    auto *title = new QLabel(QStringLiteral("<b>Migrate old catalogs</b>"));
    headerLayout->addWidget(title);
    headerLayout->addWidget(new QLabel(QStringLiteral("Converts catalogs made by earlier versions.")));
    outer->addWidget(header);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 4);
    auto *frame = new cFrame;
    frame->setObjectName(QStringLiteral("cFrame1"));
    frame->setCaption(QStringLiteral("Progress"));
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(new QLabel(QStringLiteral("Catalog: Photos 2019.tmc")));
    auto *bar = new QProgressBar;
    bar->setValue(40);
    frameLayout->addWidget(bar);
    body->addWidget(frame);

    auto *panel = new cSBPanel;
    panel->setObjectName(QStringLiteral("panOptions"));
    panel->setScrollBars(2);
    auto *options = new QVBoxLayout(panel->Contents());
    // Every third row is a text field, so 1 to 12 give eight check boxes and four fields. The
    // casts are needed because the two arms of the conditional have different pointer types.
    for (int i = 1; i <= 12; ++i)
        options->addWidget(i % 3 ? static_cast<QWidget *>(new QCheckBox(QStringLiteral("Option %1").arg(i)))
                                 : static_cast<QWidget *>(new QLineEdit(QStringLiteral("Text %1").arg(i))));
    // Twelve rows of controls need more than 120 pixels, so at this height the panel has something
    // to scroll.
    panel->setMinimumHeight(120);
    body->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    for (const char *caption : {"Case", "Whole"}) {
        auto *button = new cGraphicalButton;
        button->setObjectName(QStringLiteral("chk") + QLatin1String(caption));
        // The buttons have to be checkable for a click to leave them down, where the second
        // picture can be looked at.
        button->setCheckable(true);
        button->setCaption(QLatin1String(caption));
        button->setPicture(Picture(Qt::yellow));
        button->setDownPicture(Picture(Qt::blue));
        button->setUseMaskColor(true);
        button->setMaskColor(Qt::magenta);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    body->addLayout(buttons);
    outer->addLayout(body);
    outer->addWidget(new cLine);
    auto *ok = new QHBoxLayout;
    ok->addStretch();
    ok->addWidget(new QPushButton(QStringLiteral("OK")));
    ok->setContentsMargins(12, 0, 12, 0);
    outer->addLayout(ok);
    // Called once the dialog holds all its controls and before it is shown.
    FixThemeSupport(&dialog);
    dialog.move(20, 20);
    dialog.show();

    QWidget *splash = Shaped(102, QStringLiteral("Splash"), QColor(70, 110, 190), QPoint(480, 40));
    QWidget *about = Shaped(101, QStringLiteral("About"), QColor(230, 200, 90), QPoint(480, 300));
    splash->show();
    about->show();

    // With an argument of 3 the program ends after 3000 ms. Text that is not a number converts to
    // 0 and ends it as soon as the event loop runs. Without an argument it runs until the last
    // window is closed.
    if (argc > 1)
        QTimer::singleShot(QString::fromLocal8Bit(argv[1]).toInt() * 1000, &app, &QApplication::quit);
    return app.exec();
}
