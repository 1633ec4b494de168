#include "companion/frmabout.h"

#include "platform/twips.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace tamso::companion {

QString frmAbout::AboutText(const QString &titleLine, const QString &version)
{
    return QStringList{titleLine,
                       QStringLiteral("Version ") + version,
                       QString(),
                       QStringLiteral("Author: ") + QLatin1String(kAboutAuthor),
                       QStringLiteral("Homepage: ") + QLatin1String(kAboutHomepage),
                       QStringLiteral("E-mail: ") + QLatin1String(kAboutEmail)}
        .join(QStringLiteral("\r\n"));
}

frmAbout::frmAbout(QWidget *owner, const QString &titleLine, const QString &version, int heightTwips,
                   int okTopTwips)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(TwipsToPixels(4050), TwipsToPixels(heightTwips));

    Image1 = new QLabel(this);
    Image1->setGeometry(TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(480), TwipsToPixels(480));
    const QIcon icon = owner && !owner->windowIcon().isNull() ? owner->windowIcon()
                                                              : QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView);
    Image1->setPixmap(icon.pixmap(TwipsToPixels(480)));

    Label1 = new QLabel(AboutText(titleLine, version), this);
    Label1->setGeometry(TwipsToPixels(945), TwipsToPixels(210), TwipsToPixels(2850), TwipsToPixels(1170));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setGeometry(TwipsToPixels(1470), TwipsToPixels(okTopTwips), TwipsToPixels(1095), TwipsToPixels(330));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace tamso::companion
