// The File menu of the main window: new, open, save, close, import, move,
// copy, rename and delete the catalog file, the recent list, and the save
// question every command asks before it drops unsaved changes.
#include "browser/main/frmmain.h"
#include "catalog/search_list.h"
#include "catalog/settings.h"

#include "catalog/busy_state.h"
#include "scan/operations/old_formats.h"
#include "common/file_dialogs.h"
#include "common/path_helpers.h"
#include "platform/no_replace_rename.h"
#include "scan/volumes/drive_info.h"

#include <QAction>
#include <QFileInfo>
#include <QTreeView>

namespace tamso {

namespace {

// The one place that sets how catalog paths are cut and joined. CatalogName and the move, copy,
// rename and delete commands all pass it on, so they split a given path in the same way.
PathStyle FileStyle()
{
    // Catalog files live on this system.
    return PathStyle::Posix;
}

} // namespace

// An empty path means the open catalog has no file, as after a scan, an import or
// ForgetMissingCatalog, and it is then called "Untitled".
QString frmMain::CatalogName() const
{
    const QString &path = m_catalog->currentCatalogPath;
    return path.isEmpty() ? QStringLiteral("Untitled") : GetFileName(path, FileStyle());
}

// Built from the tree and the current path as they are at the call, so a caller that changes
// either must do that first and set the caption afterwards.
QString frmMain::CatalogCaption() const
{
    return MainWindowCaption(m_services.paths.appTitle, TreeNodeCount() > 0, m_catalog->currentCatalogPath);
}

// True means the caller may drop the open catalog. An unchanged catalog passes without a question,
// and the answer No passes with catalogModified still set.
bool frmMain::SaveConfirmed()
{
    if (!m_catalog->catalogModified)
        return true;
    const Answer answer = m_services.prompts->AskYesNoCancel(
        MessageKind::Warning, QStringLiteral("The contents in the '") + CatalogName()
                                  + QStringLiteral("' catalog has changed.\r\n\r\nDo you want to save the changes?"));
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::No)
        return true;
    // Yes: the caller goes on only when the catalog really is in its file;
    // a failed or cancelled save keeps the window and the catalog.
    return SaveCatalogTo(m_catalog->currentCatalogPath);
}

// Save passes the current path here and Save As an empty one. When SaveCatalog fails, the recent
// list, the changed flag and the caption are left alone, and SaveConfirmed hands that false on to
// stop its caller.
bool frmMain::SaveCatalogTo(const QString &target)
{
    QString path = target;
    if (!m_operations->SaveCatalog(path))
        return false;
    m_recent->AddRecentFile(path);
    CatalogLoaded(true);
    CatalogChanged(false);
    SetCaption(CatalogCaption());
    return true;
}

void frmMain::StartNewCatalog()
{
    if (!SaveConfirmed())
        return;
    // The dialog is used only when the setting is on and the hook is set; otherwise the scan
    // starts right here.
    if (m_settings[ShowNew] != 0 && hooks.newCatalogDialog) {
        hooks.newCatalogDialog();
        return;
    }
    // A source that was not scanned (the folder browser cancelled, a drive
    // refused) leaves the open catalog as it was.
    QString source;
    if (!ScanSource(source))
        return;
    // A scanned catalog has no file yet. Its path is cleared before the caption is built from it,
    // and it counts as changed so that the next SaveConfirmed asks about it.
    if (TreeNodeCount() > 0) {
        m_catalog->currentCatalogPath.clear();
        SetCaption(CatalogCaption());
        CatalogLoaded(true);
        CatalogChanged(true);
        SelectTab(0);
        TreeView1->setFocus();
    } else {
        // The scan succeeded but put nothing in the tree, so there is nothing to save and the
        // window is set as for no catalog.
        SetCaption(CatalogCaption());
        CatalogLoaded(false);
        CatalogChanged(false);
        SetStatusText(1, QStringLiteral("Ready"));
    }
    Refresh();
}

// A hidden window stays hidden. The file commands call this after the operation and before they
// show its error.
void frmMain::BringToFront()
{
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void frmMain::MoveToRecentTop()
{
    m_recent->MoveToTop(m_catalog->currentCatalogPath);
}

// The save question comes before the open, so Cancel leaves the catalog as it is. False covers
// both a cancelled question and a failed open, and callers move the focus only on true.
bool frmMain::OpenCatalogFile(const QString &file)
{
    if (!SaveConfirmed())
        return false;
    QString path = file;
    if (!OpenCatalog(path))
        return false;
    // Works on the open catalog's path, not on the local one, so it belongs after OpenCatalog has
    // succeeded.
    MoveToRecentTop();
    m_listedFolder = 0;
    SelectTab(0);
    return true;
}

void frmMain::OpenCatalogWithDialog()
{
    if (OpenCatalogFile(QString()))
        TreeView1->setFocus();
}

// Takes slots 0 to 3 and ignores other numbers.
void frmMain::OpenRecentFile(int index)
{
    if (index < 0 || index > 3)
        return;
    const QString path = m_recent->Entry(index);
    // An empty slot has to stop here, because an empty path is what OpenCatalogWithDialog passes
    // to OpenCatalogFile.
    if (!path.isEmpty())
        OpenCatalogFile(path);
}

void frmMain::CloseOpenCatalog()
{
    if (SaveConfirmed())
        CloseCatalog(*m_catalog, this, m_services.paths.appTitle, &m_busy->TotalSize);
}

void frmMain::SaveOpenCatalog()
{
    if (m_catalog->catalogModified)
        SaveCatalogTo(m_catalog->currentCatalogPath);
}

// Unlike SaveOpenCatalog this does not look at the changed flag, so an unchanged catalog can be
// saved under another name too.
void frmMain::SaveOpenCatalogAs()
{
    SaveCatalogTo(QString());
}

void frmMain::ImportOlderCatalog()
{
    if (!SaveConfirmed())
        return;
    // A copy, so nothing done to folder during the dialog alters the openPath setting.
    QString folder = m_settings.openPath;
    const QString path = ShowOpenDialog(*m_services.dialogs, QStringLiteral("Tamsorin 1.0 - 2.0 Catalog File (*.tmc)|*.tmc"),
                                        folder, QStringLiteral("Import Catalog"), QString());
    if (path.isEmpty())
        return;
    // Both early returns lie above this line, so each path from here on reaches the SetBusy(false)
    // at the end.
    m_busy->SetBusy(true);
    // The open catalog is given up before the old file is read, so a failed import does not bring
    // it back.
    CloseCatalog(*m_catalog, this, m_services.paths.appTitle, &m_busy->TotalSize);
    SetStatusText(1, QStringLiteral("Initializing..."));
    Refresh();
    QString message;
    // The import fills these locals, and they move into m_catalog only on success; a record read
    // halfway never gets there.
    CatalogRecord record;
    QString thumbnails;
    // The source is only read: its permissions stay as they are.
    if (ImportOldCatalog(path, record, thumbnails, &message, [this](int64_t value, int64_t max) {
            SetProgressMax(static_cast<double>(max));
            SetProgressValue(static_cast<double>(value));
            m_busy->PumpMessages();
        })) {
        m_catalog->record = std::move(record);
        m_catalog->thumbnailDataPath = thumbnails;
        // Bound after the move, to the record m_catalog now holds. The local record has been moved
        // from and must not be read any more.
        const CatalogHeader &h = m_catalog->record.header;
        SetStatusText(2, QStringLiteral("  ") + h.volumeLabel + QStringLiteral("  "));
        SetStatusText(3, QStringLiteral("  ") + GetDriveTypeName(h.driveType) + QStringLiteral("  "));
        SetStatusText(4, QStringLiteral("  ") + h.fileSystem + QStringLiteral("  "));
        // The last folder's index is taken as the count with nothing added: an index of 12 gives
        // 12 folders.
        m_catalog->folderCount = h.lastFolderIndex;
        m_catalog->fileCount = h.fileCount;
        RetrieveDataTree();
        // Sets the busy state once more after the tree is built, so that it holds for the rest of
        // the method whatever RetrieveDataTree did to it.
        m_busy->SetBusy(true);
    } else if (!message.isEmpty()) {
        // A failed import with an empty message ends without a word to the user.
        m_services.prompts->ShowMessage(MessageKind::Warning, message);
    }
    // The tree decides, not the result of the import: one that succeeded but gave no nodes ends
    // like a failed one.
    if (TreeNodeCount() == 0) {
        SetCaption(CatalogCaption());
        CatalogLoaded(false);
        CatalogChanged(false);
        SetStatusText(1, QStringLiteral("Ready"));
    } else {
        // The imported catalog does not take over the old file's path. It starts untitled and
        // changed, so a later Save does not aim at the source file.
        m_catalog->currentCatalogPath.clear();
        SetCaption(CatalogCaption());
        CatalogLoaded(true);
        CatalogChanged(true);
        SelectTab(0);
        TreeView1->setFocus();
    }
    m_busy->SetBusy(false);
}

// A negative result means the path is not in the recent list; callers test for that before they
// use the slot.
int frmMain::RecentSlotOf(const QString &path) const
{
    return m_recent->IndexOf(path);
}

void frmMain::RemoveRecentPath(const QString &path)
{
    const int slot = RecentSlotOf(path);
    if (slot >= 0)
        m_recent->RemoveRecentFile(slot);
}

void frmMain::ForgetMissingCatalog()
{
    // Has to be a copy: the member is cleared below, while the message and RemoveRecentPath still
    // need the old path.
    const QString path = m_catalog->currentCatalogPath;
    m_services.prompts->ShowMessage(MessageKind::Warning,
                                    QStringLiteral("The ") + path + QStringLiteral(" catalog is no longer exists."));
    m_catalog->currentCatalogPath.clear();
    SetCaption(CatalogCaption());
    RemoveRecentPath(path);
    // The catalog is still in the window though its file is gone, so it stays loaded and is marked
    // changed; the save question then covers it.
    CatalogLoaded(true);
    CatalogChanged(true);
}

// A folder of that name does not count as the file. False comes with side effects: the user has
// been told, and the catalog has lost its path and its recent entry, so callers just return.
bool frmMain::CheckCatalogFileExists()
{
    if (PathExists(m_catalog->currentCatalogPath) && QFileInfo(m_catalog->currentCatalogPath).isFile())
        return true;
    ForgetMissingCatalog();
    return false;
}

// An empty newPath means the file was deleted and its entry is to go. The user is asked only when
// the catalog is among the favorites, and any answer but Yes leaves the entry with the old path.
void frmMain::FavoritesFollow(const QString &oldPath, const QString &newPath)
{
    const FavoritesLocation where = LocateFavoritesCatalog(m_favorites, oldPath);
    if (where.folder < 0 || where.item < 0)
        return;
    if (m_services.prompts->AskYesNo(MessageKind::Question, QStringLiteral("Do you want to update the Favorites?"))
        != Answer::Yes)
        return;
    FavoritesFolder &folder = m_favorites.folders[static_cast<std::size_t>(where.folder)];
    if (newPath.isEmpty())
        RemoveCatalogFromFolder(m_favorites, where.folder, where.item);
    else if (where.item < static_cast<int>(folder.items.size()))
        folder.items[static_cast<std::size_t>(where.item)].path = newPath;
    // Lists the shown folder again, since the changed entry may be in it.
    m_favoritesCommands->ShowFavoritesFolder(m_favoritesCommands->ShownFolder());
}

// Unlike the favorites, the search lists follow without a question. Each file is tried on its own,
// so a failure with the first does not keep the second from being updated; if both fail, two
// failures are counted.
void frmMain::SearchListsFollow(const QString &oldPath, const QString &newPath)
{
    // The name is joined on directly, so settingsFolder must already end with a separator.
    for (const char *name : {kDefaultSearchListName, kLastSearchListName})
        if (!FollowCatalogInSearchListFile(m_services.paths.settingsFolder + QLatin1String(name), oldPath, newPath))
            CountFailedSettingsWrite();
    if (hooks.searchWindowCatalogMoved)
        hooks.searchWindowCatalogMoved(oldPath, newPath);
}

void frmMain::MoveCatalogFile()
{
    if (!CheckCatalogFileExists())
        return;
    const QString oldPath = m_catalog->currentCatalogPath;
    const QString name = GetFileName(oldPath, FileStyle());
    const QString folder = BrowseForFolder(*m_services.dialogs,
                                           QStringLiteral("Select the folder where you want to move the '") + name
                                               + QStringLiteral("' catalog to."),
                                           GetParentFolder(oldPath, false, FileStyle()));
    if (folder.isEmpty())
        return;
    const QString newPath = CombinePath(folder, name, FileStyle());
    // Picking the folder the catalog is already in ends here, before FileOps is asked to move a
    // file onto itself.
    if (QFileInfo(newPath).absoluteFilePath() == QFileInfo(oldPath).absoluteFilePath())
        return;
    FileOps ops(m_services.fileOpsPrompt);
    const FileOpsResult result = ops.Move({oldPath}, {newPath});
    BringToFront();
    // The catalog moved only when its own file went there: a file of the
    // same name that stayed at the target (a skipped clash) is not ours.
    if (result.items.empty() || result.items.front().outcome != ItemOutcome::Done) {
        // Only a real failure shows an error; other outcomes end silently with the catalog at its
        // old path. The list may be empty, so that is tested before front() is read.
        if (!result.items.empty() && result.items.front().outcome == ItemOutcome::Failed)
            m_services.prompts->ShowMessage(MessageKind::Critical, result.items.front().error);
        return;
    }
    m_catalog->currentCatalogPath = newPath;
    m_recent->AddRecentFile(newPath);
    m_fileExists = true;
    // Both followers need the old path to find their entries, which is why it was copied before
    // currentCatalogPath changed.
    SearchListsFollow(oldPath, newPath);
    FavoritesFollow(oldPath, newPath);
    UpdateCommandStates();
}

// The original stays the open catalog, so the recent list, search lists and favorites are not
// touched by a copy.
void frmMain::CopyCatalogFile()
{
    if (!CheckCatalogFileExists())
        return;
    const QString path = m_catalog->currentCatalogPath;
    const QString name = GetFileName(path, FileStyle());
    const QString folder = BrowseForFolder(*m_services.dialogs,
                                           QStringLiteral("Select the folder where you want copy the '") + name
                                               + QStringLiteral("' catalog to."),
                                           GetParentFolder(path, false, FileStyle()));
    if (folder.isEmpty())
        return;
    const QString target = CombinePath(folder, name, FileStyle());
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return;
    FileOps ops(m_services.fileOpsPrompt);
    const FileOpsResult result = ops.Copy({path}, {target});
    BringToFront();
    if (!result.items.empty() && result.items.front().outcome == ItemOutcome::Failed)
        m_services.prompts->ShowMessage(MessageKind::Critical, result.items.front().error);
}

bool ValidCatalogName(const QString &name)
{
    // Trimming serves only to refuse names made of blanks: " a " passes and keeps its spaces. A
    // slash would lead into another folder, and a zero character would end the path early in
    // system calls.
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

void frmMain::RenameCatalogFile()
{
    if (!CheckCatalogFileExists())
        return;
    const QString oldPath = m_catalog->currentCatalogPath;
    QString proposed = GetFileName(oldPath, FileStyle());
    // Takes off the four characters of ".tmc", so "disk.tmc" is offered as "disk". The ending is
    // put back when newPath is built.
    proposed.chop(4);
    const std::optional<QString> answer = m_services.prompts->InputText(
        QStringLiteral("Please enter the new catalog file name below."), QStringLiteral("Rename Catalog"), proposed, false);
    // Cancel, an empty name and the unchanged name all end without a message.
    if (!answer || answer->isEmpty() || *answer == proposed)
        return;
    if (!ValidCatalogName(*answer)) {
        m_services.prompts->ShowMessage(MessageKind::Warning,
                                        QStringLiteral("The name '") + *answer + QStringLiteral("' cannot be used for a catalog file."));
        return;
    }
    // The name is appended to the folder directly, so the folder is asked for with true. For
    // "/data/disk.tmc" and the answer "photos" this gives "/data/photos.tmc".
    const QString newPath = GetParentFolder(oldPath, true, FileStyle()) + *answer + QStringLiteral(".tmc");
    const NoReplaceResult result = RenameNoReplace(oldPath, newPath);
    BringToFront();
    // A file that already has the new name is not replaced; this case gets its own message instead
    // of an error number.
    if (result.status == NoReplaceStatus::TargetExists) {
        m_services.prompts->ShowMessage(MessageKind::Warning,
                                        QStringLiteral("Unable to rename the catalog: ") + newPath
                                            + QStringLiteral(" already exists."));
        return;
    }
    if (result.status != NoReplaceStatus::Done) {
        m_services.prompts->ShowMessage(MessageKind::Critical, QStringLiteral("Unable to rename the catalog: ")
                                                                   + ErrorNumberText(result.errorNumber) + QLatin1Char('.'));
        return;
    }
    m_catalog->currentCatalogPath = newPath;
    SetCaption(CatalogCaption());
    // The recent list is searched by the old path and the entry replaced in its slot. A catalog
    // that is not in the list is not added.
    const int slot = RecentSlotOf(oldPath);
    if (slot >= 0)
        m_recent->ReplaceRecentFile(slot, newPath);
    SearchListsFollow(oldPath, newPath);
    FavoritesFollow(oldPath, newPath);
}

void frmMain::DeleteCatalogFile()
{
    if (!CheckCatalogFileExists())
        return;
    const QString path = m_catalog->currentCatalogPath;
    SetStatusText(1, QStringLiteral("Deleting..."));
    // The desktop's own question before a file goes to the trash.
    if (m_services.prompts->AskYesNo(MessageKind::Warning, QStringLiteral("Are you sure you want to move '")
                                                               + GetFileName(path, FileStyle())
                                                               + QStringLiteral("' to the Trash?"))
        == Answer::Yes) {
        FileOps ops(m_services.fileOpsPrompt);
        const FileOpsResult result = ops.Delete({path}, DeleteMode::ToTrash);
        if (!result.items.empty() && result.items.front().outcome == ItemOutcome::Failed)
            m_services.prompts->ShowMessage(MessageKind::Critical, result.items.front().error);
    }
    BringToFront();
    // The file itself decides, not the answer or the result: after No, a failure or a skipped
    // delete it is still there, and the catalog stays open.
    if (QFileInfo::exists(path)) {
        SetStatusText(1, QStringLiteral("Ready"));
        return;
    }
    // From here on only the local path is used, so closing the catalog cannot take away what the
    // recent list and the favorites are searched for.
    CloseCatalog(*m_catalog, this, m_services.paths.appTitle, &m_busy->TotalSize);
    RemoveRecentPath(path);
    FavoritesFollow(path, QString());
}

void frmMain::ShowCatalogProperties()
{
    if (TreeNodeCount() > 0 && hooks.propertiesDialog)
        hooks.propertiesDialog();
}

void frmMain::SaveTreeCommand()
{
    if (TreeNodeCount() > 0 && hooks.saveTreeDialog)
        hooks.saveTreeDialog();
}

// The update works on the catalog's file, so one without a file is refused with a message. Unlike
// CheckCatalogFileExists, this leaves the path and the recent entry as they are.
void frmMain::UpdateCatalogInit()
{
    if (!PathExists(m_catalog->currentCatalogPath)) {
        m_services.prompts->ShowMessage(MessageKind::Warning, QStringLiteral("Unable to update the opened catalog."));
        return;
    }
    if (!SaveConfirmed())
        return;
    if (hooks.updateDialog)
        hooks.updateDialog();
    // The changed flag stays as the dialog left it: a saved update cleared
    // it, while changes the user chose not to save before a cancelled
    // update, or a scan whose save failed, are still to be saved.
    if (TreeNodeCount() == 0)
        CloseCatalog(*m_catalog, this, m_services.paths.appTitle, &m_busy->TotalSize);
    else
        CatalogLoaded(true);
    SetStatusText(1, QStringLiteral("Ready"));
}

} // namespace tamso
