// The dialogs that act on the catalogued disc: extracting an archive (or
// one entry of it) from the disc, bringing the catalog up to date from the
// disc, verifying the catalog against it, and building a portable
// installation.
//
// Each dialog is given what it works with (prompts, busy state, the main
// window's status line, the file dialogs, the desktop) and runs its long
// operation from OK; tests press its buttons without a modal loop.
#pragma once

#include "common/file_dialogs.h"
#include "scan/archives/archive_front.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tamso {

class BusyState;
class Desktop;
class MainWindow;

// --- extraction -----------------------------------------------------------------

class frmExtract : public QDialog {
    Q_OBJECT
public:
    struct Services {
        ArchivePrompts *prompts = nullptr; // required
        BusyState *busy = nullptr;         // required
        MainWindow *main = nullptr;        // status panel 1
        FileDialogProvider *dialogs = nullptr;
        Desktop *desktop = nullptr;        // CurrentDesktop() when none
        std::function<void()> help;
    };

    // kind: the archive's kind (ArchiveViewKind), which picks the titles
    // and the extractor.
    frmExtract(Services services, int kind, QWidget *owner);

    // The archive on the disc, and the entry that "Selected file in the
    // archive" extracts ("" for the whole archive: that choice is then
    // disabled).  Proposes the archive's folder + its base name as target.
    void SetArchive(const QString &archivePath, const QString &entry);

    // OK: the write test in the target, then the extraction; true when the
    // extractor ran and succeeded.
    bool cmdOK_Click();
    void cmdNewFolder_Click();

    QLabel *Label1;
    QLabel *Label2;
    QLabel *lblExtract;
    QLineEdit *txtExtract;
    QRadioButton *optUnZip[2];
    QLabel *lblArcFile; // hidden
    QLabel *lblArcName; // hidden
    QLabel *Label3;
    QCheckBox *chkOpenExplorer;
    QPushButton *cmdNewFolder;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Services m_services;
    int m_kind;
};

// The banner titles of the extraction dialog by archive kind.
QString ExtractTitle(int kind);
QString ExtractSubtitle(int kind);

// Checks that a file can be made in folder (or, while it does not exist
// yet, in the nearest folder above it that does): makes a new file of a
// unique name there and removes it.  "" when it can; else why not.  No
// file that was there before is opened.
QString WriteTestFolder(const QString &folder);

} // namespace tamso
