// Pieces the main program's dialogs share: the dialog window flags, the
// folder pictures of the favorites trees, the program picture of the
// banners, the placing of windows, and a check that a dialog's close box
// counts as its Cancel.
#pragma once

#include <QString>

#include <QIcon>
#include <QIdentityProxyModel>
#include <QObject>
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

// Enter on a focused button of a dialog presses that button, as Space does.
// The dialogs keep their OK as the one default button (their other buttons
// do not take the default over when they get the focus), so without this
// Enter on a focused Cancel or Browse would run OK. Installed once on the
// application.
class EnterPressesFocusedButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The first time a main window is shown, shrinks and moves it so that the
// whole of it, its frame included, lies inside the screen's free area: a
// size kept from a larger screen, or the smallest size the window is
// restored at on a screen with a large scale, would reach past its edges.
// The window's own smallest size is kept.  Later showings leave it where
// the user put it.
void KeepInsideScreenAtFirstShow(QWidget *window);

// A window place read from the settings, kept where the user can reach it:
// no larger than the desktop, and moved onto it when none of it would show.
QRect KeptOnDesktop(const QRect &wanted, const QRect &desktop);

// Twips of a stored place or size in pixels; values beyond any screen are
// held to the largest size a window may have.
int StoredTwipsToPixels(double twips);

// A tool tip that shows the text as it is, also a name that looks like
// markup ("<b>x"), which a plain tip would be taken for.
QString PlainToolTip(const QString &text);

} // namespace tamso
