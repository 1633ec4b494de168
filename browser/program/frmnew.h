// The new-catalog dialog: which drive or folder to scan, the name and
// folder of the catalog file, the favorites folder to put it in, the volume
// name and description to store, a password, and whether to eject the disc
// afterwards.
//
// OK checks the entries in a fixed order (the first problem is said and
// its box gets the focus) and closes the dialog; the caller then runs
// CreateCatalog, which scans, completes the header, saves, puts the file
// first in the recent list and into the favorites folder.  A scan that
// could not start shows the dialog again with every entry as it was.  The
// [New_Catalog] settings are read when the dialog is made and written by
// Unload, after OK and after Cancel alike.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tamso {

class frmMain;
class MainDialogs;

inline constexpr char kNoSourceMessage[] = "Please select the drive or folder to catalog.";
inline constexpr char kSourceNotReadyMessage[] = "The specified drive or folder is not ready or invalid.";
inline constexpr char kBadCatalogNameMessage[] =
    "Please enter a name for the catalog file: it cannot be empty, \".\" or \"..\", nor hold a \"/\".";
inline constexpr char kNoFavoritesFolderMessage[] = "The Favorites folder does not exists. Please try again.";

// What the dialog proposes for a drive or folder: the catalog name and the
// volume name.  isRoot: the path is where its volume is mounted.  A "/" in
// a proposed name (the drive-type name "CD/DVD", a label) becomes "_", so
// the proposal is a valid file name.
struct NewDiskProposal {
    QString catalogName;
    QString volumeName;
};
NewDiskProposal ProposeNewDisk(const QString &path, const QString &label, int driveType, bool isRoot);

// A catalog name the dialog accepts: not empty, not "." or "..", no "/".
bool IsValidCatalogName(const QString &name);

// The path of the dialog's path box as the scan takes it: one trailing "/"
// less, except for "/" itself.
QString NormaliseSourcePath(const QString &path);

class frmNew : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog: closes the trays of the optical drives (closeTrays),
    // reads [New_Catalog] and proposes name and volume from the path box.
    frmNew(frmMain &main, MainDialogs &dialogs, const std::function<void()> &closeTrays);

    // Proposes the catalog name and the volume name from the path box (none
    // for a path on no known volume).
    void GetNewDiskInfo();
    // Leaving the path box, and OK: when the path was typed since the last
    // proposal, proposes again for it, into the name and volume boxes that
    // still hold what was proposed before (what the user typed there stays).
    void ProposeForTypedPath();

    // The checks of OK; the dialog closes (accepted) when they pass.
    void cmdOK_Click();
    // Scans and stores the catalog as the entries say.  False when the scan
    // could not start (the dialog is to be shown again); true otherwise,
    // whatever became of the catalog.
    bool CreateCatalog();
    // Forgets the password and writes [New_Catalog].
    void Unload();

    void cmdBrowsePath_Click();
    void cmdBrowseFile_Click();
    void cmdBrowseFave_Click();
    void cmdExplore_Click();
    void cmdPass_Click();
    void cmdOptions_Click();
    void chkSave_Click();
    void chkFave_Click();

    // The password set with "Password .." ("" for none).
    QString EnteredPassword() const { return m_password; }
    // Ejects a drive by its mount point (EjectMedia unless a test sets it).
    std::function<bool(const QString &drive)> ejectMedia;

    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *txtPath;
    QPushButton *cmdExplore;
    QPushButton *cmdBrowsePath;
    QCheckBox *chkSave;
    QLineEdit *txtSave;
    QLineEdit *txtSaveTo;
    QPushButton *cmdBrowseFile;
    QCheckBox *chkFave;
    QLineEdit *txtFave;
    QPushButton *cmdBrowseFave;
    QLineEdit *txtVolume;
    QPushButton *cmdPass;
    QPushButton *cmdOptions;
    QPlainTextEdit *txtDesc;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    QCheckBox *chkEjectCD;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadNewCatalogOptions();
    void SaveNewCatalogOptions();
    void Warn(const char *message, QWidget *focus);
    QString SettingsPath() const;

    frmMain &m_main;
    MainDialogs &m_dialogs;
    QString m_password;
    // Fills the name and volume boxes from the path box; untouchedOnly
    // leaves a box alone whose text is not the last proposal's.
    void Propose(bool untouchedOnly);

    // The path box's text the name and volume were last proposed for, and
    // what that proposal put into the two boxes.
    QString m_proposedFor;
    QString m_proposedName;
    QString m_proposedVolume;
    // What OK checked, for CreateCatalog.
    QString m_path;
    QString m_file;
    int m_folder = 0;
};

} // namespace tamso
