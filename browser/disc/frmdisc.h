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
#include "scan/volumes/drive_info.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tamso {

class BusyState;
class Desktop;
class MainWindow;
class Prompts;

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

// --- update ----------------------------------------------------------------------

// Where the disc of the open catalog is now, and a rescan of it into the
// catalog with a backup copy of the catalog file first.
class frmUpdate : public QDialog {
    Q_OBJECT
public:
    struct Services {
        Prompts *prompts = nullptr; // required
        FileDialogProvider *dialogs = nullptr;
        // Rescans source into the open catalog and saves it as catalogPath;
        // true when the catalog was written.  complete: false when the scan
        // could not read everything, so the catalog now lacks part of what
        // the backup holds.
        std::function<bool(const QString &catalogPath, const QString &source, bool *complete)> update;
        // The options on their Catalog tab; none: the button is disabled.
        std::function<void()> options;
    };

    // catalogPath: the open catalog's file; root: its folder 0; found: the
    // root on the disc where it is mounted now ("" when the disc is absent).
    frmUpdate(Services services, const QString &catalogPath, const QString &root, const QString &found,
              QWidget *owner);

    // The backup copy made before an update ("Backup of X.tmc").
    static QString BackupPath(const QString &catalogPath);

    // OK: checks the source, makes the backup, updates; false while the
    // dialog stays open or the update did not happen.
    bool cmdOK_Click();
    void cmdBrowse_Click();

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QRadioButton *optAuto;
    QLineEdit *txtAuto;
    QRadioButton *optManual;
    QLineEdit *txtManual;
    QPushButton *cmdBrowse;
    QCheckBox *chkBackup;
    QCheckBox *chkDeleteBackup;
    QPushButton *cmdOptions;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Services m_services;
    QString m_catalogPath;
};

// --- verify ------------------------------------------------------------------------

class frmVerify : public QDialog {
    Q_OBJECT
public:
    struct Services {
        Prompts *prompts = nullptr;      // required
        DiskStatusView *view = nullptr;  // required: the disc's status
        // Verifies the catalog on the disc found at drive.
        std::function<void(const SourceDrive &drive)> verify;
    };

    // disk: the open catalog's disc; volumes: what is mounted (Drive1
    // lists them); the disc is looked for among them.
    frmVerify(Services services, const SourceDisk &disk, const VolumeList &volumes, QWidget *owner);

    // OK: the drive of Automatic, or the chosen one of Manual when it holds
    // the catalog's disc and folder; false while the dialog stays open.
    bool cmdOK_Click();

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QRadioButton *optAuto;
    QLineEdit *txtAuto;
    QRadioButton *optManual;
    QComboBox *Drive1;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Services m_services;
    SourceDisk m_disk;
    VolumeList m_volumes;
    SourceDrive m_found;
    bool m_foundDisc = false;
};

// --- portable build ----------------------------------------------------------------

class frmPortable : public QDialog {
    Q_OBJECT
public:
    struct Services {
        Prompts *prompts = nullptr; // required
        FileDialogProvider *dialogs = nullptr;
        // Builds the portable installation in folder.
        std::function<void(const QString &folder, bool withExtras, bool withFavorites)> build;
        std::function<void()> help;
    };

    frmPortable(Services services, QWidget *owner);

    void cmdBrowse_Click();
    bool cmdOK_Click();

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLineEdit *txtPath;
    QPushButton *cmdBrowse;
    QLabel *Label4;
    QCheckBox *chkExtras;
    QCheckBox *chkFavorites;
    QLabel *Label5;
    QLabel *Label6;
    QLabel *Label7;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Services m_services;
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
