// Pieces the main program's dialogs share: the dialog window flags, the
// folder pictures of the favorites trees, the program picture of the
// banners, and a check that a dialog's close box counts as its Cancel.
#pragma once

#include <QIcon>
#include <QIdentityProxyModel>
#include <QPixmap>
#include <QRect>

class QDialog;
class QWidget;

namespace tamso {

// A fixed dialog with a close box and neither minimise nor maximise box.
Qt::WindowFlags FixedDialogFlags(bool closeBox = true);

// The favorites folders with pictures: the root, a folder, an open one.
class FolderPictureModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};

// The program's picture (a catalogued disc), drawn at size pixels.
QPixmap ProgramPicture(int size);

// Centres a dialog on its owner (on the screen without one).
void CentreOnOwner(QWidget *dialog, QWidget *owner);

// A window place read from the settings, kept where the user can reach it:
// no larger than the desktop, and moved onto it when none of it would show.
QRect KeptOnDesktop(const QRect &wanted, const QRect &desktop);

// Twips of a stored place or size in pixels; values beyond any screen are
// held to the largest size a window may have.
int TwipsToPixels(double twips);

} // namespace tamso
