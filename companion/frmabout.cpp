/*
 * Builds a small dialog from an icon, a block of text and an OK button. The constructor creates
 * the widgets without a parent, and the layouts then hand them to the dialog, which owns and
 * deletes them. The size is fixed last, once the text, the icon and the margins are in place.
 */
#include "companion/frmabout.h"

#include "companion/header_band.h"
#include "platform/twips.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace tamso::companion {

QString frmAbout::AboutText(const QString &titleLine, const QString &version)
{
    // Joining puts a line break between entries but none after the last.
    return QStringList{titleLine,
                       QStringLiteral("Version ") + version,
                       QString(),
                       QStringLiteral("Author: ") + QLatin1String(kAboutAuthor),
                       QStringLiteral("Homepage: ") + QLatin1String(kAboutHomepage),
                       QStringLiteral("E-mail: ") + QLatin1String(kAboutEmail)}
        .join(QStringLiteral("\r\n"));
}

frmAbout::frmAbout(QWidget *owner, const QString &titleLine, const QString &version)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));

    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    // Without an owner, or when its icon is null, the style's standard icon keeps the picture from
    // being blank.
    const QIcon icon = owner && !owner->windowIcon().isNull() ? owner->windowIcon()
                                                              : QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView);
    Image1->setPixmap(icon.pixmap(TwipsToPixels(480)));

    Label1 = new QLabel(AboutText(titleLine, version));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // 1095 twips is the least width; the size hint wins when a larger font makes the caption need
    // more.
    btnOK->setMinimumWidth(std::max(TwipsToPixels(1095), btnOK->sizeHint().width()));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->setSpacing(TwipsToPixels(255));
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(255), TwipsToPixels(180));
    layout->setSpacing(TwipsToPixels(210));
    layout->addLayout(top);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
    FixSizeToContents(this);
}

} // namespace tamso::companion
