/*
 * Carries out the main window's commands that deal with the catalogued disc, its archives and its
 * comments. The object plugs itself into the main window's hooks while it lives, and commands
 * arrive through those. Commands on the disc share one path: a catalogued path from the tree or
 * list, a search for the drive, RealPath for the path as mounted, then the desktop, the archive
 * code or FileOps. ShowArchiveListing sets m_shownArchive, which the commands on archive entries
 * need. Arrivals of a disc take a separate way, from ArrivalWanted to ArrivalDone.
 */
#include "browser/disc/disc_commands.h"

#include "browser/disc/frmdisc.h"
#include "browser/main/frmmain.h"
#include "catalog/busy_state.h"
#include "catalog/catalog_file.h"
#include "catalog/portable_build.h"
#include "catalog/settings.h"
#include "common/path_helpers.h"
#include "common/shell_ops.h"
#include "platform/app_paths.h"
#include "platform/desktop.h"
#include "platform/file_ops.h"
#include "platform/path_style.h"
#include "platform/rebase_path.h"
#include "platform/text_codec.h"
#include "scan/archives/archive_extract.h"
#include "scan/views/archive_entry_model.h"
#include "scan/volumes/drive_info.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QLineEdit>

#include <cerrno>
#include <cstring>

namespace tamso {

namespace {

// Two catalog file paths name the same file: Windows paths without regard
// to case, POSIX paths exactly.
bool SameCatalogPath(const QString &a, const QString &b)
{
    // An untitled catalog has an empty path, which must not match, not even another empty one.
    if (a.isEmpty() || b.isEmpty())
        return false;
    // The style is read from the first path alone and decides for both: C:\Discs\A and c:\discs\a
    // are the same file, /discs/A and /discs/a are two.
    const Qt::CaseSensitivity cs = DetectPathStyle(a) == PathStyle::Windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
    return a.compare(b, cs) == 0;
}

// The archive prompts of the main window with the status line and the stop
// request of the busy state added.
class ViewPrompts : public ArchivePrompts {
public:
    // Both are kept by reference: the callers below make one on the stack for a single listing,
    // extraction or dialog.
    ViewPrompts(ArchivePrompts &inner, frmMain &main) : m_inner(inner), m_main(main) {}
    QString AskArchivePassword(const QString &archivePath, const QString &entry) override
    {
        return m_inner.AskArchivePassword(archivePath, entry);
    }
    QString AskNextVolume(const QString &expectedPath) override { return m_inner.AskNextVolume(expectedPath); }
    ReplaceAnswer ConfirmReplace(const QString &message) override
    {
        return replaceQuietly ? ReplaceAnswer::YesToAll : m_inner.ConfirmReplace(message);
    }
    bool AskYesNo(const QString &message) override { return m_inner.AskYesNo(message); }
    void ShowError(const QString &message) override { m_inner.ShowError(message); }
    void SetStatus(const QString &text) override { m_main.SetStatusText(1, text); }
    bool StopRequested() override
    {
        // Events are handled first, so that a stop waiting in the queue counts now. The flag is
        // taken as a stop only while busy, since it also stands when nothing runs: ArrivalWanted
        // asks for exactly that.
        BusyState &busy = AppBusy();
        busy.PumpMessages();
        return busy.IsBusy() && busy.IdleFlag();
    }

    // Files of the program's own temporary folder are replaced without a
    // question.
    bool replaceQuietly = false;

private:
    ArchivePrompts &m_inner;
    frmMain &m_main;
};

} // namespace

DiscCommands::DiscCommands(frmMain &main, ArchivePrompts &archivePrompts, Desktop *desktop)
    : m_main(main), m_archivePrompts(archivePrompts), m_desktop(desktop)
{
    // Which window was active last: an arrival is taken only while it is
    // the main window (another program taking the focus on insertion does
    // not count, one of our own dialogs does).
    qApp->installEventFilter(this);
    // The filter sees activations from now on; the window active already is taken here.
    if (QWidget *active = QApplication::activeWindow())
        m_lastActive = active;

    // The hooks capture this object, so the destructor has to empty each of them before it goes.
    // HooksChanged is called after the last one is set, when the main window can see the full set.
    MainHooks &h = m_main.hooks;
    h.discArrived = [this](const DriveEntry &drive) { HandleDiscArrival(drive); };
    h.addComment = [this] { mnuCommentsAdd_Click(); };
    h.getAllComments = [this] { mnuCommentsPopulate_Click(); };
    h.deleteAllComments = [this] { mnuCommentsClear_Click(); };
    h.showArchiveListing = [this](int folder, int file) { ShowArchiveListing(folder, file); };
    h.openArchiveEntry = [this](int row) { OpenArchiveEntry(row); };
    h.popupCommand = [this](const QString &item) { PopupCommand(item); };
    h.updateDialog = [this] { ShowUpdateDialog(); };
    h.verifyDialog = [this] { ShowVerifyDialog(); };
    h.buildPortable = [this] { ShowPortableDialog(); };
    m_main.HooksChanged();
}

// The main window must still exist here: its hooks are emptied so that no later command calls into
// a destroyed object.
DiscCommands::~DiscCommands()
{
    qApp->removeEventFilter(this);
    MainHooks &h = m_main.hooks;
    h.discArrived = nullptr;
    h.addComment = nullptr;
    h.getAllComments = nullptr;
    h.deleteAllComments = nullptr;
    h.showArchiveListing = nullptr;
    h.openArchiveEntry = nullptr;
    h.popupCommand = nullptr;
    h.updateDialog = nullptr;
    h.verifyDialog = nullptr;
    h.buildPortable = nullptr;
}

// Remembers the last of the program's windows to become active; popups and tooltips are passed
// over, and losing the focus changes nothing. The filter sits on the application and also sees
// events of objects that are no widgets, hence the test before the cast. Events are watched, not
// held back.
bool DiscCommands::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType type = widget->windowType();
        if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip)
            m_lastActive = widget;
    }
    return QObject::eventFilter(watched, event);
}

int DiscCommands::Run(QDialog &dialog)
{
    // A run function, when set, takes the place of exec for each dialog opened here.
    return run ? run(dialog) : dialog.exec();
}

Desktop &DiscCommands::TheDesktop() const
{
    return m_desktop ? *m_desktop : CurrentDesktop();
}

// --- disc insertion -----------------------------------------------------------------

bool DiscCommands::ArrivalWanted() const
{
    const BusyState &busy = AppBusy();
    if (m_main.Settings()[AutoIndex] == 0 || busy.IsBusy() || !busy.IdleFlag())
        return false;
    // The main window, active last, with no dialog or menu of ours open.
    return m_lastActive == &m_main && m_main.isVisible() && !QApplication::activeModalWidget()
           && !QApplication::activePopupWidget();
}

// Returns the first favorite catalog, in folder order, whose serial matches without regard to
// case, or an empty string. Events run between the files, so the caller has to check again
// afterwards what the user may have changed.
QString DiscCommands::FindCatalogOfSerial(const QString &serialText)
{
    // A snapshot: the favorites may change while pending events run.
    std::vector<QStringList> folders;
    for (int folder = 0; folder <= m_main.Favorites().LastFolder(); ++folder)
        folders.push_back(FolderCatalogs(m_main.Favorites(), folder));
    BusyState &busy = AppBusy();
    for (const QStringList &paths : folders) {
        busy.PumpMessages();
        for (const QString &path : paths) {
            busy.PumpMessages();
            if (!QFileInfo::exists(path))
                continue;
            QByteArray magic;
            int16_t version = 0;
            CatalogHeader header;
            // Only a readable catalog of the current format counts; any
            // other file is one whose serial differs.
            if (!ReadCatalogTagAndHeader(path, magic, version, header))
                continue;
            if (QString::fromLatin1(magic).compare(QLatin1String(kCatalogMagic), Qt::CaseInsensitive) != 0
                || version != kCatalogVersion)
                continue;
            if (header.serialNumber.compare(serialText, Qt::CaseInsensitive) == 0)
                return path;
        }
    }
    return QString();
}

void DiscCommands::HandleDiscArrival(const DriveEntry &drive)
{
    // One arrival at a time: one that comes while the question is open or
    // the favorites are read is left alone.
    if (m_arriving || !ArrivalWanted())
        return;
    // Set until the function returns by whichever way, since the pumping in FindCatalogOfSerial
    // and the open question can both deliver another arrival.
    m_arriving = true;
    auto guard = qScopeGuard([this] { m_arriving = false; });

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool waitCursor = true;
    // Override cursors stack, so one restore must match one set. The flag makes further calls do
    // nothing, which lets the normal cursor come back before a question while the scope guard
    // still covers the other ways out.
    auto normalCursor = [&waitCursor] {
        if (waitCursor)
            QGuiApplication::restoreOverrideCursor();
        waitCursor = false;
    };
    auto restoreCursor = qScopeGuard(normalCursor);
    m_main.SetStatusText(1, QStringLiteral("Getting disk information..."));
    m_main.InitDrives();
    m_main.repaint();

    const VolumeList volumes = m_main.Services().volumes ? m_main.Services().volumes() : VolumeList();
    QString label, fileSystem, serial;
    // A volume that cannot be read or has no serial can be matched with no catalog: the arrival
    // ends without a question and without the new-catalog dialog.
    if (!GetVolumeInfo(drive.mountPoint, volumes, &label, &fileSystem, &serial) || serial.isEmpty()) {
        normalCursor();
        ArrivalDone();
        return;
    }

    // With LookFave at 0 the favorites are not searched and a new catalog is offered at once.
    if (m_main.Settings()[LookFave] != 0) {
        const QString match = FindCatalogOfSerial(serial);
        if (!match.isEmpty()) {
            // No question for the catalog that is open already. The active window is tested again
            // because events ran during the search and another window may have come up.
            if (!SameCatalogPath(match, m_main.Catalog().currentCatalogPath) && m_lastActive == &m_main) {
                normalCursor();
                if (m_main.Services().prompts->AskYesNo(MessageKind::Question,
                                                        QStringLiteral("Do you want to open the inserted disk catalog?"))
                        == Answer::Yes
                    && m_main.OpenCatalogFile(match)) {
                    // Once the catalog is open, ArrivalDone is skipped. After a No or a failed
                    // opening it is called, and in neither case does the new-catalog dialog
                    // follow, as the disc has a catalog.
                    m_main.SetStatusText(1, QStringLiteral("Ready"));
                    return;
                }
            }
            normalCursor();
            ArrivalDone();
            return;
        }
    }

    // A disc no catalog knows: the new-catalog dialog on its mount point
    // (as mounted: a POSIX path keeps its case), which offers the open
    // catalog's changes for saving first.
    normalCursor();
    if (m_main.hooks.newCatalogOnDisc)
        m_main.hooks.newCatalogOnDisc(drive.mountPoint);
    ArrivalDone();
}

void DiscCommands::ArrivalDone()
{
    // The volumes are read anew, since the arrival and the dialogs after it may have changed what
    // is mounted.
    CheckDiskStatus(m_main.TreeNodeCount() > 0, SourceDiskOf(m_main.Catalog().record),
                    m_main.Services().volumes ? m_main.Services().volumes() : VolumeList(), &m_main);
    m_main.SetStatusText(1, QStringLiteral("Ready"));
    if (m_main.isVisible()) {
        m_main.raise();
        m_main.activateWindow();
    }
}

// --- comments ---------------------------------------------------------------------------

int DiscCommands::CurrentListRow() const
{
    // The view serves both models, so the row counts in the archive model while an archive is
    // shown and in the file list otherwise; which of them it is has to be known before the row is
    // used.
    const QModelIndex current = m_main.ListView1->SelectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DiscCommands::mnuCommentsAdd_Click()
{
    // The rows commented are the file list's: it is brought into sight
    // first, rather than written into while the favorites hide it.
    if (m_main.CurrentTab() != 0)
        m_main.SelectTab(0);
    Prompts &prompts = *m_main.Services().prompts;
    if (CurrentListRow() < 0) {
        prompts.ShowMessage(MessageKind::Warning, QStringLiteral("There is no selected file or folder in the listview."));
        return;
    }
    if (m_main.ArchiveViewKind() != 0) {
        prompts.ShowMessage(MessageKind::Warning, QStringLiteral("Unable to add comment into an archived file or folder."));
        return;
    }
    WriteSelectedComments();
}

void DiscCommands::WriteSelectedComments()
{
    const int currentRow = CurrentListRow();
    if (currentRow < 0 || m_main.ArchiveViewKind() != 0)
        return;
    FileListModel &list = *m_main.listModel;
    QItemSelectionModel &selection = *m_main.ListView1->SelectionModel();
    // The row under the caret always takes part.
    selection.select(list.index(currentRow, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_main.ListView1->CurrentView()->setFocus();

    const int commentColumn = list.ColumnOfKey(QStringLiteral("comment"));
    const QString defaultText = commentColumn >= 0 ? list.CellText(currentRow, commentColumn) : QString();
    const std::optional<QString> answer = m_main.Services().prompts->InputText(
        QStringLiteral("Please enter your comment for the selected files/folders below."), QStringLiteral("Comment"),
        defaultText, true);
    // Cancel, and OK with the current row's comment as it came, leave every
    // row as it was.  With the comment column hidden the box opens empty,
    // not with the row's comment: OK on it writes what it shows, and an
    // empty box removes the rows' comments.
    if (!answer || (commentColumn >= 0 && *answer == defaultText))
        return;
    // A catalog keeps at most 65,535 bytes of a comment: a longer one is cut
    // here, where the user is told, and not silently when it is saved.
    QString comment = *answer;
    bool cut = false;
    // A UTF-16 unit takes at most 3 bytes in UTF-8, so up to 21,845 units (65,535 bytes) the
    // comment is sure to fit and need not be encoded to find out.
    if (static_cast<std::size_t>(comment.size()) * 3 > kMaxRecordTextBytes) {
        const QByteArray kept = EncodeRecordText(comment);
        // Fewer bytes than the full text has means that EncodeRecordText cut it; the comment is
        // then taken back from the kept bytes, so the list shows what the catalog can hold.
        if (kept.size() < comment.toUtf8().size()) {
            comment = QString::fromUtf8(kept);
            cut = true;
        }
    }

    CatalogRecord &record = m_main.Catalog().record;
    bool changed = false;
    // Each selected row gets the same text. A row whose folder or file is outside the record is
    // passed over, and if that leaves none, the catalog is not marked as changed.
    for (const int row : m_main.SelectedListRows()) {
        const int folder = list.RowFolder(row);
        const int file = list.RowFile(row);
        if (folder < 0 || folder >= record.FolderCount())
            continue;
        if (list.IsFolderRow(row)) {
            record.SetFolderComment(folder, comment);
        } else {
            if (file < 0 || file >= record.FileCount(folder))
                continue;
            record.SetFileComment(folder, file, comment);
        }
        changed = true;
    }
    if (!changed)
        return;
    // The record was written directly, not through the model, so the view has to be told which
    // cells to draw again; with the comment column hidden there are none.
    if (commentColumn >= 0 && list.rowCount() > 0)
        emit list.dataChanged(list.index(0, commentColumn), list.index(list.rowCount() - 1, commentColumn));
    m_main.CatalogChanged(true);
    if (cut)
        m_main.Services().prompts->ShowMessage(
            MessageKind::Warning,
            QStringLiteral("The comment is longer than the 65,535 bytes that a catalog keeps of it: only its start is kept."));
}

void DiscCommands::mnuCommentsPopulate_Click()
{
    // PopulateComments does the work; here the user only confirms it, with an unsaved catalog
    // called Untitled.
    const QString path = m_main.Catalog().currentCatalogPath;
    const QString name = path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path).fileName();
    if (m_main.Services().prompts->AskOkCancel(MessageKind::Plain, QStringLiteral("This will populate all comments in the '")
                                                                      + name + QStringLiteral("' catalog.")))
        m_main.Operations().PopulateComments();
}

void DiscCommands::mnuCommentsClear_Click()
{
    const QString path = m_main.Catalog().currentCatalogPath;
    const QString name = path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path).fileName();
    if (m_main.Services().prompts->AskYesNo(MessageKind::Warning,
                                            QStringLiteral("This will remove all comments in the '") + name
                                                + QStringLiteral("' catalog.\r\n\r\nAre you sure you want to continue?"))
        != Answer::Yes)
        return;
    BusyState &busy = AppBusy();
    // No events are handled in the loop, so it cannot be stopped halfway and leave the catalog
    // with part of its comments.
    busy.SetBusy(true);
    m_main.SetStatusText(1, QStringLiteral("Removing comments...  Please wait"));
    m_main.repaint();
    CatalogRecord &record = m_main.Catalog().record;
    for (int folder = 0; folder < record.FolderCount(); ++folder) {
        record.SetFolderComment(folder, QString());
        for (int file = 0; file < record.FileCount(folder); ++file)
            record.SetFileComment(folder, file, QString());
    }
    // The listed rows show their emptied comments.
    FileListModel &list = *m_main.listModel;
    if (list.rowCount() > 0 && list.columnCount() > 0)
        emit list.dataChanged(list.index(0, 0), list.index(list.rowCount() - 1, list.columnCount() - 1));
    m_main.CatalogChanged(true);
    busy.SetBusy(false);
}

// --- the disc ------------------------------------------------------------------------------

bool DiscCommands::LocateDisc(SourceDrive *drive)
{
    const VolumeList volumes = m_main.Services().volumes ? m_main.Services().volumes() : VolumeList();
    // On false the callers give up without a message of their own. ShowPropertiesOf and
    // ShowUpdateDialog pass false for the fourth argument and deal with a missing disc themselves.
    return FindSourceDrive(SourceDiskOf(m_main.Catalog().record), volumes, &m_main, true, drive);
}

QString DiscCommands::RealPath(const QString &cataloguedPath, const SourceDrive &drive) const
{
    const CatalogRecord &record = m_main.Catalog().record;
    // The first folder decides the style for the whole catalog; the path itself is asked only when
    // there are no folders. RebasePath then moves the path from the volume root to the mount
    // point; ShowArchiveListing and the copy commands test for an empty result.
    const PathStyle style = DetectPathStyle(record.FolderCount() > 0 ? record.FolderPath(0) : cataloguedPath);
    return RebasePath(cataloguedPath, drive.volumeRoot, drive.mountPoint, style);
}

// --- the archive view ---------------------------------------------------------------------

QString DiscCommands::TemporaryExtractFolder() const
{
    // Joined without a separator, so tempFolder has to end with one.
    return m_main.Services().paths.tempFolder + QStringLiteral("Tamso");
}

// Fills the archive view from the listing stored in the catalog when there is one, and otherwise
// from the archive on its disc. Indexes out of range and files whose name is not an archive's do
// nothing.
void DiscCommands::ShowArchiveListing(int folder, int file)
{
    const CatalogRecord &record = m_main.Catalog().record;
    if (folder < 0 || folder >= record.FolderCount() || file < 0 || file >= record.FileCount(folder))
        return;
    // Folder paths have to end with their separator, as the two parts are joined without one.
    const QString archive = record.FolderPath(folder) + record.FileName(folder, file);
    const int kind = ArchiveKindFromPath(archive);
    if (kind == kArchiveNone)
        return;
    BusyState &busy = AppBusy();
    ArchiveEntryModel &model = *m_main.archiveModel;

    const int stored = record.ArchiveEntryCount(folder, file);
    if (stored > 0) {
        // The catalog's own listing: no disc needed.
        const std::vector<ArchiveEntry> entries = record.ArchiveEntries(folder, file);
        // The Back history takes the address being left, so this comes before txtAddress is
        // overwritten.
        m_main.PushAddressToBackHistory();
        busy.SetBusy(true);
        m_main.SetStatusText(1, ReadingArchiveStatus(kind));
        m_main.repaint();
        // The entries are a copy, so the events handled here cannot change the list being read. A
        // confirmed stop raises IdleFlag, and the callback's true then asks for an end.
        ListStoredArchive(entries, archive, model, [&busy] {
            busy.PumpMessages();
            return busy.IdleFlag();
        });
        // The catalogued path, not the mounted one: the commands on entries rebase it each time,
        // as the disc may be mounted elsewhere by then.
        m_shownArchive = archive;
        m_main.SetArchiveViewKind(kind);
        m_main.ListView1->ShowArchive(true);
        m_main.txtAddress->setText(archive);
        busy.SetBusy(false);
        // The rows shown: entries without a name make none.
        m_main.SetStatusText(1, ArchiveObjectsStatus(model.rowCount()));
        return;
    }

    // No stored listing: the archive itself, on its disc.
    SourceDrive drive;
    if (!LocateDisc(&drive))
        return;
    const QString real = RealPath(archive, drive);
    m_main.PushAddressToBackHistory();
    if (real.isEmpty() || !QFileInfo::exists(real)) {
        m_main.Services().prompts->ShowMessage(MessageKind::Critical, QStringLiteral("Unable to open ") + real
                                                                          + QStringLiteral("\r\n\r\n")
                                                                          + QString::fromLocal8Bit(std::strerror(ENOENT)));
        return;
    }
    busy.SetBusy(true);
    m_main.SetStatusText(1, ReadingArchiveStatus(kind));
    m_main.repaint();
    ViewPrompts prompts(m_archivePrompts, m_main);
    const ArchiveResult result = ListArchive(kind, real, model, prompts);
    // A failed listing leaves the view's kind, its address and m_shownArchive as they were.
    if (result.ok) {
        m_shownArchive = archive;
        m_main.SetArchiveViewKind(kind);
        m_main.ListView1->ShowArchive(true);
        m_main.txtAddress->setText(real);
    }
    busy.SetBusy(false);
    // Set after the busy state is left, which writes a count of its own. The list on show decides
    // which rows are counted, since a failed listing may leave the file list there.
    m_main.SetStatusText(1, ArchiveObjectsStatus(m_main.ListView1->ShowsArchive() ? model.rowCount()
                                                                                  : m_main.listModel->rowCount()));
}

void DiscCommands::OpenArchiveEntry(int row)
{
    // The row counts in the archive model. Without a shown archive there is no path to rebase, so
    // an empty m_shownArchive ends it here.
    const int kind = m_main.ArchiveViewKind();
    ArchiveEntryModel &model = *m_main.archiveModel;
    if (kind == kArchiveNone || row < 0 || row >= model.rowCount() || m_shownArchive.isEmpty())
        return;
    BusyState &busy = AppBusy();
    // Busy before the guard that ends it, and the guard before the first return, so that no way
    // out leaves the program busy.
    busy.SetBusy(true);
    // Leaving the busy state adds the folder's size to the count; the
    // archive view shows its count alone.
    auto idle = qScopeGuard([this, &busy, &model] {
        busy.SetBusy(false);
        m_main.SetStatusText(1, ArchiveObjectsStatus(model.rowCount()));
    });
    SourceDrive drive;
    if (!LocateDisc(&drive))
        return;
    const QString archive = RealPath(m_shownArchive, drive);
    const QString entry = model.EntryPath(row);
    // Only an entry whose path stays below the folder is taken.
    const QStringList parts = SafeRelativeComponents(entry);
    // The checked parts also build the path opened further down, so what is started is the file
    // below the temporary folder and not whatever the raw entry text names.
    if (parts.isEmpty()) {
        m_archivePrompts.ShowError(RefusedEntryText(entry));
        return;
    }
    QString destination = TemporaryExtractFolder();
    ViewPrompts prompts(m_archivePrompts, m_main);
    // An entry opened twice finds its earlier copy in the temporary folder; replacing that needs
    // no question.
    prompts.replaceQuietly = true;
    if (!ExtractArchive(kind, archive, destination, entry, prompts))
        return;
    const QString extracted = AddTrailingSlash(destination) + parts.join(QLatin1Char('/'));
    Desktop &desktop = TheDesktop();
    bool started = false;
    // A file type without a program goes to OpenWith, which counts as a start if it succeeds;
    // after Failed there is no second try, only the message.
    switch (desktop.Open(extracted)) {
    case OpenResult::Opened: started = true; break;
    case OpenResult::NoAssociation: started = desktop.OpenWith(extracted); break;
    case OpenResult::Failed: break;
    }
    if (!started)
        NothingStarted(extracted);
}

void DiscCommands::ShowExtractDialog(const QString &archivePath, int kind, const QString &entry)
{
    // The services hold pointers to these objects and the help lambda uses this, so all must last
    // until Run returns; prompts is declared before the dialog and so is destroyed after it.
    frmExtract::Services services;
    ViewPrompts prompts(m_archivePrompts, m_main);
    services.prompts = &prompts;
    services.busy = &AppBusy();
    services.main = &m_main;
    services.dialogs = m_main.Services().dialogs;
    services.desktop = m_desktop;
    services.help = [this] {
        if (m_main.hooks.help)
            m_main.hooks.help(QString());
    };
    frmExtract dialog(std::move(services), kind, &m_main);
    dialog.SetArchive(archivePath, entry);
    Run(dialog);
}

void DiscCommands::ExtractWholeArchive()
{
    const int row = CurrentListRow();
    FileListModel &list = *m_main.listModel;
    // Only a file row of the file list will do: a folder is no archive, and with an archive on
    // show the row belongs to the other model.
    if (m_main.ArchiveViewKind() != 0 || row < 0 || list.IsFolderRow(row))
        return;
    const QString archive = list.RowKey(row);
    const int kind = ArchiveKindFromPath(archive);
    if (kind == kArchiveNone)
        return;
    SourceDrive drive;
    if (!LocateDisc(&drive))
        return;
    ShowExtractDialog(RealPath(archive, drive), kind, QString());
}

void DiscCommands::ExtractSelectedEntry()
{
    const int row = CurrentListRow();
    const int kind = m_main.ArchiveViewKind();
    if (kind == kArchiveNone || row < 0 || row >= m_main.archiveModel->rowCount() || m_shownArchive.isEmpty())
        return;
    SourceDrive drive;
    if (!LocateDisc(&drive))
        return;
    ShowExtractDialog(RealPath(m_shownArchive, drive), kind, m_main.archiveModel->EntryPath(row));
}

// --- the actions on the disc ------------------------------------------------------------

QString DiscCommands::TreeKey() const
{
    const int folder = m_main.SelectedFolder();
    const CatalogRecord &record = m_main.Catalog().record;
    return folder >= 0 && folder < record.FolderCount() ? record.FolderPath(folder) : QString();
}

QString DiscCommands::RowKey() const
{
    // Reads the file list's model, so the row means nothing to it while an archive is shown;
    // PopupCommand returns before such a call.
    const int row = CurrentListRow();
    return row >= 0 && row < m_main.listModel->rowCount() ? m_main.listModel->RowKey(row) : QString();
}

QString DiscCommands::OnDisc(const QString &cataloguedPath)
{
    // An empty path returns before the search, so no disc is looked for when nothing is selected.
    if (cataloguedPath.isEmpty())
        return QString();
    SourceDrive drive;
    if (!LocateDisc(&drive))
        return QString();
    return RealPath(cataloguedPath, drive);
}

// Runs a popup item by its name. The order of the branches matters: the tree's and the archive
// view's items come first, then the archive view ends the chain, so the file list's items do
// nothing while an archive is shown.
void DiscCommands::PopupCommand(const QString &item)
{
    Desktop &desktop = TheDesktop();
    // Posix stands in for a catalog without folders, which has no path to judge by.
    const PathStyle style = m_main.Catalog().record.FolderCount() > 0
                                ? DetectPathStyle(m_main.Catalog().record.FolderPath(0))
                                : PathStyle::Posix;
    const bool archiveView = m_main.ArchiveViewKind() != 0;
    // The folder tree's popup.
    if (item == QLatin1String("mnuPopTreeExplorer")) {
        const QString folder = OnDisc(TreeKey());
        if (!folder.isEmpty() && !desktop.ShowFolder(folder))
            NothingStarted(folder);
    } else if (item == QLatin1String("mnuPopTreeProperties")) {
        ShowPropertiesOf(TreeKey());
    } else if (item == QLatin1String("mnuPopTreeCopyPath")) {
        // The catalogued path, as it was when the disc was catalogued.
        QGuiApplication::clipboard()->setText(TreeKey());
    } else if (item == QLatin1String("mnuPopTreeCopyTo")) {
        TreeCopyToFolder();
    // The archive view's popup.
    } else if (item == QLatin1String("mnuPopArcOpen")) {
        OpenArchiveEntry(CurrentListRow());
    } else if (item == QLatin1String("mnuPopArcExtractTo")) {
        ExtractSelectedEntry();
    } else if (archiveView) {
        return;
    // The file list's popup.
    } else if (item == QLatin1String("mnuPopListOpen")) {
        const int row = CurrentListRow();
        if (row >= 0 && m_main.listModel->IsFolderRow(row))
            m_main.ListDoubleClick();
    } else if (item == QLatin1String("mnuPopListExpand")) {
        const int row = CurrentListRow();
        if (row >= 0 && !m_main.listModel->IsFolderRow(row))
            ShowArchiveListing(m_main.listModel->RowFolder(row), m_main.listModel->RowFile(row));
    } else if (item == QLatin1String("mnuPopListExtractTo")) {
        ExtractWholeArchive();
    } else if (item == QLatin1String("mnuPopListCopyShortcut")) {
        QGuiApplication::clipboard()->setText(RowKey());
    } else if (item == QLatin1String("mnuPopListCopyTo")) {
        ListCopyToFolder();
    } else if (item == QLatin1String("mnuPopListChoose")) {
        if (!RowKey().isEmpty())
            m_main.Operations().OpenListedFile(RowKey(), false);
    } else if (item == QLatin1String("mnuPopListExplorer")) {
        const QString key = RowKey();
        if (key.isEmpty())
            return;
        // The folder that holds the row (the disc's root for a row there).
        const QString folder = OnDisc(GetParentFolder(RemoveBackslash(key, style), true, style));
        if (!folder.isEmpty() && !desktop.ShowFolder(folder))
            NothingStarted(folder);
    } else if (item == QLatin1String("mnuPopListProperties")) {
        ShowPropertiesOf(RowKey());
    } else {
        // The remaining items work on the file itself, so the disc is found once for them. An
        // empty path means no row or no disc, and nothing is started.
        const QString real = OnDisc(RowKey());
        if (real.isEmpty())
            return;
        if (item == QLatin1String("mnuPopListNotepad") || item == QLatin1String("mnuPopListWordpad")) {
            if (!desktop.OpenInTextEditor(real))
                NothingStarted(real);
        } else if (item == QLatin1String("mnuPopListNFO")) {
            m_main.StartProgram(QStringLiteral("brivant"), {real});
        } else if (item == QLatin1String("mnuPopListSplitFile")) {
            m_main.StartProgram(QStringLiteral("splitter"), {real});
        }
    }
}

void DiscCommands::ShowPropertiesOf(const QString &cataloguedPath)
{
    if (cataloguedPath.isEmpty())
        return;
    const CatalogRecord &record = m_main.Catalog().record;
    const VolumeList volumes = m_main.Services().volumes ? m_main.Services().volumes() : VolumeList();
    SourceDrive drive;
    // Asked with false, so a missing disc comes back here and is answered with a message made from
    // the path and the volume label.
    if (!FindSourceDrive(SourceDiskOf(record), volumes, &m_main, false, &drive)) {
        m_main.Services().prompts->ShowMessage(MessageKind::Warning,
                                               DiscNeededText(cataloguedPath, record.header.volumeLabel));
        return;
    }
    const QString real = RealPath(cataloguedPath, drive);
    if (!TheDesktop().ShowProperties(real))
        NothingStarted(real);
}

void DiscCommands::TreeCopyToFolder()
{
    const QString key = TreeKey();
    if (key.isEmpty())
        return;
    const CatalogRecord &record = m_main.Catalog().record;
    // A non-empty key proves that the record has the selected folder, so folder 0 exists.
    const PathStyle style = DetectPathStyle(record.FolderPath(0));
    const bool root = m_main.SelectedFolder() == 0;
    const QString real = OnDisc(key);
    if (real.isEmpty())
        return;
    const QString name = root ? key : GetFileName(RemoveBackslash(key, style), style);
    AppSettings &settings = m_main.Settings();
    const QString chosen = m_main.Services().dialogs->Folder(
        QStringLiteral("Select the folder where you want to copy the '") + name + QStringLiteral("' folder to."),
        CopyStartFolder(settings.copyPath, m_main.Services().documentsFolder, real));
    if (chosen.isEmpty())
        return;
    // Stored only after a choice, so Cancel keeps the folder remembered from before.
    settings.copyPath = chosen;
    // The two lists run in step: each target is where the source at the same index goes.
    QStringList sources, targets;
    const QString into = AddTrailingSlash(chosen);
    if (root) {
        // The whole disc: everything in its top folder.
        const QDir top(real);
        // Hidden and system entries are included. The entries go straight into the chosen folder,
        // as the disc's root has no folder name to copy under.
        for (const QString &entry :
             top.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            sources << top.filePath(entry);
            targets << into + entry;
        }
    } else {
        // Real paths are treated as POSIX whatever the catalog's style. The slash has to go,
        // because fileName() of /mnt/disc/Docs/ is empty while that of /mnt/disc/Docs is Docs.
        const QString source = RemoveBackslash(real, PathStyle::Posix);
        sources << source;
        targets << into + QFileInfo(source).fileName();
    }
    FileOps ops(m_main.Services().fileOpsPrompt);
    ReportCopy(ops.Copy(sources, targets));
}

void DiscCommands::ListCopyToFolder()
{
    FileListModel &list = *m_main.listModel;
    // In list order, read from the selection's ranges (a whole selected
    // folder is one range, not a cell per row and column).
    const QList<int> rows = m_main.SelectedListRows();
    if (rows.isEmpty())
        return;
    // One search serves the whole selection, and it comes before the folder question, so that
    // nobody chooses a target for a disc that is not there.
    SourceDrive drive;
    if (!LocateDisc(&drive))
        return;
    AppSettings &settings = m_main.Settings();
    const QString chosen = m_main.Services().dialogs->Folder(
        QStringLiteral("Select the folder where you want to copy the selected files and folders to."),
        CopyStartFolder(settings.copyPath, m_main.Services().documentsFolder, RealPath(TreeKey(), drive)));
    if (chosen.isEmpty())
        return;
    const QString into = AddTrailingSlash(chosen);
    settings.copyPath = into;
    QStringList sources, targets;
    for (const int row : rows) {
        const QString source = RemoveBackslash(RealPath(list.RowKey(row), drive), PathStyle::Posix);
        // A row without a real path is left out of both lists, which keeps them in step.
        if (source.isEmpty())
            continue;
        sources << source;
        targets << into + QFileInfo(source).fileName();
    }
    FileOps ops(m_main.Services().fileOpsPrompt);
    ReportCopy(ops.Copy(sources, targets));
}

void DiscCommands::NothingStarted(const QString &path)
{
    m_main.Services().prompts->ShowMessage(MessageKind::Critical, NothingStartedText(path));
}

void DiscCommands::ReportCopy(const FileOpsResult &result)
{
    // Only failed items are reported, one line each with source and error; a copy without failures
    // ends without a message.
    QStringList failed;
    for (const FileOpsItem &item : result.items)
        if (item.outcome == ItemOutcome::Failed)
            failed << item.source + QStringLiteral(": ") + item.error;
    if (!failed.isEmpty())
        m_main.Services().prompts->ShowMessage(MessageKind::Critical, QStringLiteral("Unable to copy\r\n\r\n")
                                                                          + failed.join(QStringLiteral("\r\n")));
}

// --- update, verify and the portable build ----------------------------------------------

void DiscCommands::ShowUpdateDialog()
{
    const CatalogRecord &record = m_main.Catalog().record;
    if (record.FolderCount() == 0)
        return;
    const QString root = record.FolderPath(0);
    const VolumeList volumes = m_main.Services().volumes ? m_main.Services().volumes() : VolumeList();
    SourceDrive drive;
    // The dialog opens without the disc too; found is then empty.
    const QString found = FindSourceDrive(SourceDiskOf(record), volumes, &m_main, false, &drive)
                              ? RealPath(root, drive)
                              : QString();
    frmUpdate::Services services;
    services.prompts = m_main.Services().prompts;
    services.dialogs = m_main.Services().dialogs;
    services.update = [this](const QString &catalogPath, const QString &source, bool *complete) {
        return m_main.Operations().UpdateCatalog(catalogPath, source, complete);
    };
    // Set only when the main window has an options hook, so an empty function tells the dialog
    // that there is none.
    if (m_main.hooks.options)
        services.options = [this] { m_main.hooks.options(2); };
    frmUpdate dialog(std::move(services), m_main.Catalog().currentCatalogPath, root, found, &m_main);
    Run(dialog);
}

void DiscCommands::ShowVerifyDialog()
{
    const QString path = m_main.Catalog().currentCatalogPath;
    // Verifying needs the catalog as a file: an untitled one, or one whose file is gone, is
    // refused before the dialog opens.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        m_main.Services().prompts->ShowMessage(MessageKind::Warning, QStringLiteral("Unable to verify the opened catalog."));
        return;
    }
    frmVerify::Services services;
    services.prompts = m_main.Services().prompts;
    services.view = &m_main;
    services.verify = [this](const SourceDrive &drive) { m_main.Operations().VerifyCatalog(drive); };
    frmVerify dialog(std::move(services), SourceDiskOf(m_main.Catalog().record),
                     m_main.Services().volumes ? m_main.Services().volumes() : VolumeList(), &m_main);
    Run(dialog);
}

void DiscCommands::ShowPortableDialog()
{
    frmPortable::Services services;
    services.prompts = m_main.Services().prompts;
    services.dialogs = m_main.Services().dialogs;
    // The hook is looked up when help is asked for, not when the dialog is made, and a missing one
    // does nothing.
    services.help = [this] {
        if (m_main.hooks.help)
            m_main.hooks.help(QString());
    };
    services.build = [this](const QString &folder, bool withExtras, bool withFavorites) {
        const ProgramPaths &paths = m_main.Services().paths;
        PortableSources sources;
        sources.programFolder = paths.appFolder;
        sources.dataFolder = DataFolder(paths.appFolder);
        sources.settingsFolder = paths.settingsFolder;
        BusyState &busy = AppBusy();
        busy.SetBusy(true);
        const PortableBuildResult result =
            BuildPortable(folder, withExtras, withFavorites, sources, m_main.Favorites(), progress, [&busy] {
                // Events have to run here for a stop to arrive while the build goes on; true then
                // asks the build to end.
                busy.PumpMessages();
                return busy.IdleFlag();
            });
        // Busy ends before the message, so the box comes up with the program in its normal state.
        busy.SetBusy(false);
        m_main.Services().prompts->ShowMessage(result.ok() ? MessageKind::Information : MessageKind::Warning,
                                               PortableBuildMessage(result, folder));
    };
    frmPortable dialog(std::move(services), &m_main);
    Run(dialog);
}

} // namespace tamso
