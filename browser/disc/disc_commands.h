// The main window's commands that meet the catalogued disc again: an
// inserted disc opens its catalog (or the new-catalog dialog), comments
// written into the rows of the file list, the actions on the real files of
// the disc wherever it is mounted now, the archive view, and the update,
// verify, extraction and portable build dialogs.
//
// DiscCommands sets the main window's hooks of these commands; it lives no
// longer than the window and is not its child (it takes its hooks back
// while the window is still whole).  Its dialogs are shown through `run`, which tests
// replace with a script that presses the dialog's buttons.
#pragma once

#include "platform/drive_table.h"
#include "scan/archives/archive_front.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

namespace tamso {

class Desktop;
class frmMain;
class ProgressWindow;
struct FileOpsResult;
struct SourceDrive;

class DiscCommands : public QObject {
    Q_OBJECT
public:
    DiscCommands(frmMain &main, ArchivePrompts &archivePrompts, Desktop *desktop = nullptr);
    ~DiscCommands() override;

    // Shows a modal dialog and returns its result.
    std::function<int(QDialog &dialog)> run;

    // --- disc insertion ------------------------------------------------------
    // A drive was mounted: with AutoIndex, while idle and while the main
    // window is the last active window with no dialog open, its catalog in
    // the favorites is offered, or the new-catalog dialog is shown.
    void HandleDiscArrival(const DriveEntry &drive);
    // The top-level window that was activated last (popups aside).
    QWidget *LastActiveWindow() const { return m_lastActive.data(); }

    // --- comments ------------------------------------------------------------
    void mnuCommentsAdd_Click();
    void WriteSelectedComments();
    void mnuCommentsPopulate_Click();
    void mnuCommentsClear_Click();

    // --- the archive view ----------------------------------------------------
    // Lists a catalogued archive's entries: from the catalog's stored
    // listing without the disc, else from the archive on the disc.
    void ShowArchiveListing(int folder, int file);
    // Extracts an entry of the shown archive into the private temporary
    // folder and opens it.
    void OpenArchiveEntry(int row);
    // "Extract to .." of the file list (the whole archive of the current
    // row) and of the archive view (the current entry).
    void ExtractWholeArchive();
    void ExtractSelectedEntry();
    // Where opened entries are extracted to: the process's temporary
    // folder + "Tamso".
    QString TemporaryExtractFolder() const;
    // The catalogued path of the archive the view shows ("" when none).
    const QString &ShownArchive() const { return m_shownArchive; }

    // --- the actions on the disc ----------------------------------------------
    // The folder tree's and the file list's popup items, by item name.
    void PopupCommand(const QString &item);

    // --- update, verify and the portable build ------------------------------
    void ShowUpdateDialog();
    void ShowVerifyDialog();
    void ShowPortableDialog();
    // The progress window of the portable build (none: no progress shown).
    ProgressWindow *progress = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ArrivalWanted() const;
    QString FindCatalogOfSerial(const QString &serialText);
    void ArrivalDone();
    int Run(QDialog &dialog);
    Desktop &TheDesktop() const;
    int CurrentListRow() const;
    // Finds the open catalog's disc, with the message when it is absent.
    bool LocateDisc(SourceDrive *drive);
    QString RealPath(const QString &cataloguedPath, const SourceDrive &drive) const;
    void ShowExtractDialog(const QString &archivePath, int kind, const QString &entry);
    // The tree's selected folder and the list's current row, as catalogued
    // and as they are on the located disc ("" when the disc is absent).
    QString TreeKey() const;
    QString RowKey() const;
    QString OnDisc(const QString &cataloguedPath);
    // The file manager's properties of a catalogued item; without its disc,
    // which disc they need.
    void ShowPropertiesOf(const QString &cataloguedPath);
    void TreeCopyToFolder();
    void ListCopyToFolder();
    void ReportCopy(const FileOpsResult &result);
    // The desktop started nothing for path (no file manager, editor or
    // program chooser answered): the error box.
    void NothingStarted(const QString &path);

    frmMain &m_main;
    ArchivePrompts &m_archivePrompts;
    Desktop *m_desktop;
    QPointer<QWidget> m_lastActive;
    bool m_arriving = false;
    // The archive the view shows, as the catalog names it: Open and Extract
    // take it from here, never from the address bar the user can edit.
    QString m_shownArchive;
};

} // namespace tamso
