#include "rename/plivet/frmhelp.h"

#include "platform/twips.h"
#include "rename/plivet/frmmain.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace plivet {

using tamso::TwipsToPixels;

namespace {

QLabel *MakeLabel(QWidget *parent, const QString &text, int left, int top, int width, int height)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void EtchedLine(QWidget *parent, int top, int width)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, TwipsToPixels(top), TwipsToPixels(width), 2);
}

} // namespace

frmHelp::frmHelp(QWidget *owner, bool onTop)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Advanced Rename Help"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(TwipsToPixels(5250), TwipsToPixels(4620));
    if (onTop)
        SetFormOnTop(this, true);

    auto *band = new QWidget(this);
    band->setGeometry(0, 0, TwipsToPixels(5265), TwipsToPixels(855));
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    Label0[0] = MakeLabel(band, QStringLiteral("Advanced Rename"), 210, 105, 3000, 255);
    QFont bold = Label0[0]->font();
    bold.setBold(true);
    Label0[0]->setFont(bold);
    Label0[1] = MakeLabel(band, QStringLiteral("Rename a group of files according to a numbered series."), 315, 420,
                          4200, 390);
    auto *icon = new QLabel(band);
    icon->setGeometry(TwipsToPixels(4620), TwipsToPixels(180), 32, 32);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(32));
    EtchedLine(this, 840, 5265);
    EtchedLine(this, 3990, 5265);

    Label1[0] = MakeLabel(this, QStringLiteral("1. Select files:"), 315, 1155, 4635, 225);
    Label1[1] = MakeLabel(this,
                          QStringLiteral("Click {+} to add files, {-} to remove the selected file, and {x} to "
                                         "remove all the files."),
                          525, 1470, 4425, 435);
    Label2[0] = MakeLabel(this, QStringLiteral("2. Enter Template:"), 315, 1995, 4635, 225);
    Label2[1] = MakeLabel(this,
                          QStringLiteral("Use #'s to specify positions used by numeric enumerator.\n"
                                         "Use * to insert original filename in pattern."),
                          525, 2310, 4425, 435);
    Label3 = MakeLabel(this, QStringLiteral("3. Enter Start at to specify the starting index."), 315, 2835, 4635, 225);
    Label4 = MakeLabel(this, QStringLiteral("4. Click <Preview> to see the new names."), 315, 3150, 4635, 225);
    Label5 = MakeLabel(this, QStringLiteral("5. Click <Rename> to start renaming."), 315, 3465, 4635, 225);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(TwipsToPixels(2055), TwipsToPixels(4155), TwipsToPixels(1140), TwipsToPixels(330));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace plivet
