/*
 * Carries out the main window's export, batch export, print, playlist, folder tree and wizard
 * commands. ConnectHooks puts each command behind a hook of the main window; a command then shows
 * its dialog, and on acceptance reads the choices from it and hands the work to the writers, the
 * printer or the tree saver. The catalog is read in place from the main window, so the work runs
 * against the live record. Longer steps are bracketed by the shared busy state, whose flag also
 * serves as the stop signal for batch export and printing. Outcomes reach the user through the
 * prompts service and the status text.
 */
#include "browser/export/export_commands.h"

#include "browser/export/export_jobs.h"
#include "browser/export/frmexport.h"
#include "browser/main/frmmain.h"
#include "browser/export/frmplaylist.h"
#include "browser/export/frmprint.h"
#include "browser/export/frmtree.h"
#include "browser/export/frmwizard.h"
#include "catalog/busy_state.h"
#include "catalog/catalog_file.h"
#include "catalog/ole_date.h"
#include "catalog/open_catalog.h"
#include "common/disk_helpers.h"
#include "common/path_helpers.h"
#include "common/message_sink.h"
#include "platform/desktop.h"
#include "platform/rebase_path.h"
#include "scan/views/list_texts.h"
#include "scan/views/tree_view_folder_tree.h"
#include "scan/volumes/drive_info.h"

#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

namespace tamso {

namespace {

// The warnings of the helpers below the windows as the program's boxes.
class PromptsSink : public MessageSink {
public:
    // Keeps a reference only, so the prompts must outlive the sink; ShowSaveTree makes one on the
    // stack for each attempt.
    explicit PromptsSink(Prompts &prompts) : m_prompts(prompts) {}
    void ShowWarning(const QString &text) override { m_prompts.ShowMessage(MessageKind::Warning, text); }
    void ShowError(const QString &text) override { m_prompts.ShowMessage(MessageKind::Critical, text); }

private:
    Prompts &m_prompts;
};

} // namespace

// The main window becomes the QObject parent and so deletes this object with itself. progress may
// be null; batch export then runs without a progress window.
ExportCommands::ExportCommands(frmMain &main, ProgressWindow *progress)
    : QObject(&main), m_main(main), m_progress(progress)
{
}

ExportCommands::~ExportCommands() = default;

// A run function that has been set stands in for exec(), so the commands can be driven without a
// modal loop. Its result is compared with QDialog::Accepted just as exec()'s is.
int ExportCommands::Run(QDialog &dialog)
{
    return run ? run(dialog) : dialog.exec();
}

// Dereferenced without a check: the prompts service must be set before any command runs.
Prompts &ExportCommands::ThePrompts() const
{
    return *m_main.Services().prompts;
}

// Unlike the prompts, the desktop service is optional; without one the platform's current desktop
// is used.
Desktop &ExportCommands::TheDesktop() const
{
    return m_main.Services().desktop ? *m_main.Services().desktop : CurrentDesktop();
}

// The hooks capture this, so they must not be called after this object is gone. HooksChanged comes
// last, when all seven are in place.
void ExportCommands::ConnectHooks()
{
    m_main.hooks.exportDialog = [this] { ShowExport(); };
    m_main.hooks.batchExport = [this] { ShowBatchExport(); };
    m_main.hooks.printDialog = [this] { ShowPrint(); };
    m_main.hooks.playlist = [this] { ShowPlaylist(); };
    m_main.hooks.saveTreeDialog = [this] { ShowSaveTree(); };
    m_main.hooks.driveLetterWizard = [this] { RunDriveLetterWizard(); };
    m_main.hooks.migrationWizard = [this] { RunMigrationWizard(); };
    m_main.HooksChanged();
}

ExportContext ExportCommands::Context() const
{
    // Built anew on each call, so the generator line names the moment of that export, and a
    // changed default locale takes effect at the next one.
    return ExportContext{QLocale(), m_main.Services().paths.versionText, QDateTime::currentDateTime()};
}

ExportDialogServices ExportCommands::DialogServices() const
{
    ExportDialogServices services;
    services.prompts = m_main.Services().prompts;
    services.dialogs = m_main.Services().dialogs;
    services.settingsPath = m_main.Services().paths.settingsPath;
    // Addresses of the live settings, not copies: a path the dialog writes through them lands in
    // the settings directly.
    services.savePath = &m_main.Settings().savePath;
    services.openPath = &m_main.Settings().openPath;
    services.documentsFolder = m_main.Services().documentsFolder;
    services.help = [this] { Help(); };
    return services;
}

void ExportCommands::Help() const
{
    if (m_main.hooks.help)
        m_main.hooks.help(QString());
}

void ExportCommands::OfferToOpen(const QString &question, const QString &path)
{
    if (ThePrompts().AskYesNo(MessageKind::Information, question) == Answer::Yes)
        TheDesktop().Open(path);
}

// --- export --------------------------------------------------------------------

void ExportCommands::ShowExport()
{
    // An empty tree means there is nothing to export, so the command ends without a dialog or a
    // message.
    if (m_main.TreeNodeCount() == 0)
        return;
    frmExport dialog(DialogServices(), CatalogExportName(m_main.Catalog().record), &m_main);
    if (Run(dialog) != QDialog::Accepted)
        return;
    m_main.SetStatusText(1, QStringLiteral("Initializing..."));
    m_main.Refresh();
    ExportCatalog(dialog.TargetPath(), dialog.Flags());
}

// Returns whether the document was written; the answer to the closing question does not change
// that.
bool ExportCommands::ExportCatalog(const QString &path, const ExportDetailFlags &flags)
{
    if (path.isEmpty())
        return false;
    // A read-only export of an earlier run is replaced as well.
    if (QFileInfo::exists(path))
        ClearReadOnly(path);
    m_main.SetStatusText(1, QStringLiteral("Exporting...  Please wait"));
    m_main.Refresh();
    AppBusy().SetBusy(true);
    QString error;
    // The format follows from the path alone: "list.HTM" gives the HTML page, while "list.html"
    // gives the plain-text report.
    const bool written = WriteExportFile(m_main.Catalog().record, ExportFormatForPath(path), flags, Context(), path,
                                         &error);
    // Leaving the busy state writes the list's object count: "Done" comes
    // after it, so that it stays while the closing question is up.
    AppBusy().SetBusy(false);
    m_main.SetStatusText(1, QStringLiteral("Done"));
    m_main.Refresh();
    if (!written) {
        // Never called a success: the old file (if any) is still there.
        ThePrompts().ShowMessage(MessageKind::Warning, QStringLiteral("The catalog could not be exported as ") + path +
                                                           QStringLiteral("\r\n\r\n") + error + u'.');
    } else {
        OfferToOpen(QStringLiteral("The catalog is successfuly exported as ") + path +
                        QStringLiteral("\r\n\r\nDo you want to open the exported file?"),
                    path);
    }
    // Set only after the box is closed, for a failure as well as a success.
    m_main.SetStatusText(1, QStringLiteral("Ready"));
    return written;
}

// --- batch export ----------------------------------------------------------------

void ExportCommands::ShowBatchExport()
{
    const ExportDialogServices services = DialogServices();
    frmExportBatch dialog(services, &m_main);
    if (Run(dialog) != QDialog::Accepted)
        return;
    // Hidden but kept alive, because the source, target, extension and flags are still read from
    // it below.
    dialog.hide();
    BusyState &busy = AppBusy();
    if (m_progress) {
        // Phase, item and value are reset before Show, so that nothing left from an earlier batch
        // appears.
        m_progress->SetPhase(QStringLiteral("Scanning..."));
        m_progress->SetItem(QString());
        m_progress->SetProgressValue(0);
        m_progress->Show();
    }
    busy.SetBusy(true);
    m_main.SetStatusText(1, QStringLiteral("Working..."));
    m_main.Refresh();

    BatchExportCallbacks callbacks;
    // Messages are pumped first, so that a click or key waiting in the queue can still change the
    // flag that is read right after. Without the pump the batch would not notice a request to
    // stop.
    callbacks.stopRequested = [&busy] {
        busy.PumpMessages();
        return busy.IdleFlag();
    };
    // The number of catalogs is known only once the scan is over, so the bar gets its range here
    // and the phase changes from scanning to exporting.
    callbacks.found = [this](int count) {
        if (!m_progress)
            return;
        m_progress->SetProgressMax(count);
        m_progress->SetPhase(QStringLiteral("Exporting..."));
    };
    // The unnamed second argument is not needed, as the bar's maximum was already set by found.
    callbacks.progress = [this](int number, int, const QString &path) {
        if (!m_progress)
            return;
        m_progress->SetProgressValue(number);
        m_progress->SetItem(path);
    };
    Prompts &prompts = ThePrompts();
    const QByteArray key = m_main.Settings().cipherKey;
    // The key is captured by value and the prompts by reference; the reference holds because the
    // batch ends before this function returns.
    callbacks.checkCatalog = [&prompts, key](const QString &path) {
        return CheckCatalogFile(path, false, false, prompts, key);
    };
    const BatchExportResult result = BatchExportCatalogs(dialog.Source(), dialog.Target(), dialog.Extension(),
                                                         dialog.Flags(), Context(), callbacks);

    m_main.SetStatusText(1, QStringLiteral("Done"));
    // Taken away before the closing box, so that the two do not compete for the screen.
    if (m_progress)
        m_progress->Hide();
    // Tested before stopped, so a run that found nothing says so even if it was stopped. A stopped
    // run that did find catalogs ends without a box. With 5 found, 2 failures and no stop, the box
    // is a warning that lists the 2 failures, one to a line.
    if (result.found == 0) {
        prompts.ShowMessage(MessageKind::Warning, QStringLiteral("No catalog found."));
    } else if (!result.stopped) {
        QString text = QStringLiteral("Batch export is completed.");
        MessageKind kind = MessageKind::Information;
        if (!result.failures.isEmpty()) {
            // A damaged catalog or a failed write does not end the batch,
            // but the user learns which ones are missing and why.
            text += QStringLiteral("\r\n\r\nThese catalogs were not exported:\r\n") +
                    result.failures.join(QStringLiteral("\r\n"));
            kind = MessageKind::Warning;
        }
        prompts.ShowMessage(kind, text);
    }
    // The busy state lasts until the closing box has been answered.
    busy.SetBusy(false);
}

// --- print -----------------------------------------------------------------------

void ExportCommands::ShowPrint()
{
    if (m_main.TreeNodeCount() == 0)
        return;
    frmPrint dialog(m_main.Services().paths.settingsPath,
                    printerNames ? printerNames() : QPrinterInfo::availablePrinterNames(), &m_main);
    dialog.help = [this] { Help(); };
    if (Run(dialog) != QDialog::Accepted)
        return;
    // Only the detail flags are passed on; PrintCatalog finds the printer through
    // CurrentPrinter().
    PrintCatalog(dialog.Flags());
}

bool ExportCommands::PrintCatalog(const ExportDetailFlags &flags)
{
    Prompts &prompts = ThePrompts();
    // Looked up before the question, since the question names the printer. An empty name ends the
    // command before the busy state is entered.
    const QString printerName = CurrentPrinter();
    if (printerName.isEmpty()) {
        prompts.ShowMessage(MessageKind::Warning, QStringLiteral("No printer is installed."));
        return false;
    }
    // A catalog without a file has an empty path and is called 'Untitled' in the question.
    const QString path = m_main.Catalog().currentCatalogPath;
    const QString name = path.isEmpty() ? QStringLiteral("Untitled") : GetFileName(path, kNativePathStyle);
    if (!prompts.AskOkCancel(MessageKind::Plain, QStringLiteral("This will print the '") + name +
                                                     QStringLiteral("' catalog on '") + printerName +
                                                     QStringLiteral("'.")))
        return false;
    BusyState &busy = AppBusy();
    busy.SetBusy(true);
    m_main.SetStatusText(1, QStringLiteral("Preparing..."));
    QString error;
    // Stays false unless PrintTextReport succeeds, so a failed temporary file, a failed write and
    // a failed print all reach the one warning at the end. No branch returns early, which keeps
    // the busy calls paired.
    bool printed = false;
    // The report goes through a temporary file, so that a large catalog is
    // never held twice in memory.
    QTemporaryFile report;
    if (!report.open()) {
        error = report.errorString();
    } else if (WriteExport(m_main.Catalog().record, ExportFormat::Text, flags, Context(), report, &error)) {
        // Writing left the position at the end of the file; without going back, the printing would
        // find no text to read.
        report.seek(0);
        std::unique_ptr<QPrinter> printer;
        if (makePrinter) {
            printer = makePrinter(printerName);
        } else {
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setPrinterName(printerName);
        }
        PrintCallbacks callbacks;
        // The same stop test as in the batch export: pump first, then read the flag.
        callbacks.stopRequested = [&busy] {
            busy.PumpMessages();
            return busy.IdleFlag();
        };
        callbacks.pageStarted = [this](int page) {
            m_main.SetStatusText(1, QStringLiteral("Printing...  Page ") + QString::number(page));
        };
        printed = PrintTextReport(*printer, report, callbacks, &error);
    }
    busy.SetBusy(false);
    if (!printed)
        prompts.ShowMessage(MessageKind::Warning, error + u'.');
    return printed;
}

// --- playlist --------------------------------------------------------------------

void ExportCommands::ShowPlaylist()
{
    if (m_main.TreeNodeCount() == 0)
        return;
    const CatalogRecord &catalog = m_main.Catalog().record;
    PlaylistServices services;
    services.prompts = m_main.Services().prompts;
    services.dialogs = m_main.Services().dialogs;
    services.desktop = &TheDesktop();
    services.help = [this] { Help(); };
    // The playlist plays from where the disc is now; without the disc it
    // keeps the catalogued paths.
    SourceDrive drive;
    // The volumes function is optional; without it the list is empty.
    const VolumeList volumes = m_main.Services().volumes ? m_main.Services().volumes() : VolumeList();
    const SourceDisk disk = SourceDiskOf(catalog);
    if (FindSourceDrive(disk, volumes, &m_main, false, &drive)) {
        // The style is read off the catalogued root folder, since the catalog's paths need not be
        // in the style of the running system.
        const PathStyle style = DetectPathStyle(disk.rootFolder);
        // drive and style are copied into the function: style ends with this block, while the
        // window is built and filled after it.
        services.rebase = [drive, style](const QString &folder) {
            const QString moved = RebasePath(folder, drive.volumeRoot, drive.mountPoint, style);
            // A folder for which RebasePath gives an empty text keeps its catalogued path.
            return moved.isEmpty() ? folder : moved;
        };
    }
    m_main.Refresh();
    frmPlayList window(services, &m_main);
    // Busy only while the list is filled; it must end before the window runs, which lasts as long
    // as the user keeps it open.
    AppBusy().SetBusy(true);
    window.FillPlaylist(catalog);
    AppBusy().SetBusy(false);
    Run(window);
}

// --- folder tree text -------------------------------------------------------------

void ExportCommands::ShowSaveTree()
{
    if (m_main.TreeNodeCount() == 0)
        return;
    Prompts &prompts = ThePrompts();
    const CatalogRecord &catalog = m_main.Catalog().record;
    // The dialogs service is dereferenced here, so it must be set, whereas the other commands pass
    // on the pointer.
    frmTree dialog(prompts, *m_main.Services().dialogs, m_main.Settings().savePath,
                   FolderTreeName(CatalogExportName(catalog)), &m_main);
    dialog.help = [this] { Help(); };
    // One dialog object serves every attempt, so the user's entries are still there after a failed
    // save. The loop ends on cancel or on the first successful save.
    for (;;) {
        if (Run(dialog) != QDialog::Accepted)
            return;
        const QString path = dialog.Path();
        // The proposed save folder may not have been made yet.
        MakeDefaultCatalogsFolder(GetParentFolder(path, false, kNativePathStyle), m_main.Services().documentsFolder);
        // Qt stacks override cursors, so this call needs its restore below; a return added in
        // between would leave the wait cursor on.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_main.SetStatusText(1, QStringLiteral("Saving..."));
        // The folders come from the main window's tree view and its model, the report header from
        // the catalog record.
        TreeViewFolderTree tree(m_main.TreeView1, m_main.treeModel);
        // Made inside the loop, so a second attempt carries its own time: a save that fails at
        // 10:05 and succeeds at 10:07 is dated 10:07.
        const ExportContext context = Context();
        PromptsSink sink(prompts);
        const bool saved = SaveTreeInfo(path, TreeReportHeaderOf(catalog), tree, dialog.Scope(), dialog.Indent(),
                                        context.versionText,
                                        FormatListDate(OleDateFromDateTime(context.generatedAt), true, context.locale),
                                        &sink);
        QGuiApplication::restoreOverrideCursor();
        if (!saved) {
            // The warning was shown; the user may pick another name, or
            // cancel with nothing being saved.
            m_main.SetStatusText(1, QStringLiteral("Ready"));
            dialog.txtFile->setFocus();
            continue;
        }
        m_main.SetStatusText(1, QStringLiteral("Done"));
        OfferToOpen(QStringLiteral("The '") + GetFileName(path, kNativePathStyle) +
                        QStringLiteral("' file is successfully saved.\r\n\r\nDo you want to open the file?"),
                    path);
        m_main.SetStatusText(1, QStringLiteral("Ready"));
        return;
    }
}

// --- wizards ------------------------------------------------------------------------

namespace {

// An empty path or a missing file gives an invalid time. Each call makes a new QFileInfo, because
// an existing one may answer with a cached time.
QDateTime ModifiedAt(const QString &path)
{
    return path.isEmpty() ? QDateTime() : QFileInfo(path).lastModified();
}

} // namespace

void ExportCommands::RunDriveLetterWizard()
{
    Prompts &prompts = ThePrompts();
    if (!prompts.AskOkCancel(MessageKind::Plain,
                             QStringLiteral("This wizard helps you change the drive letter of your catalog files.")))
        return;
    // A catalog that the wizard rewrites is reopened from its file, which
    // would drop its unsaved changes: the user may save them first.
    if (!m_main.Catalog().currentCatalogPath.isEmpty() && !m_main.SaveConfirmed())
        return;
    WizardServices services{&prompts, m_main.Services().dialogs, &m_main.Settings().openPath,
                            m_main.Settings().cipherKey};
    const QString open = m_main.Catalog().currentCatalogPath;
    // Taken after SaveConfirmed, so that the user's own save does not count as a change by the
    // wizard. If that save gave the file the time 14:00 and it still reads 14:00 after the wizard,
    // nothing is asked.
    const QDateTime before = ModifiedAt(open);
    {
        // The block destroys the wizard before the catalog can be closed and reopened.
        frmWizLetter wizard(services, &m_main);
        Run(wizard);
    }
    // The wizard's result is not consulted; a changed file time alone decides, so a rewrite counts
    // even if the wizard was then cancelled.
    if (open.isEmpty() || ModifiedAt(open) == before)
        return;
    if (prompts.AskYesNo(MessageKind::Warning, QStringLiteral("The contents in the '") +
                                                   GetFileName(open, kNativePathStyle) +
                                                   QStringLiteral("' catalog has changed.\r\n\r\n"
                                                                  "Do you want to reopen the catalog?")) != Answer::Yes)
        return;
    // The catalog as it is in memory is older than its file now: changes
    // the user chose not to save are dropped.
    m_main.Catalog().catalogModified = false;
    CloseCatalog(m_main.Catalog(), &m_main, m_main.Services().paths.appTitle, &AppBusy().TotalSize);
    QString path = open;
    m_main.OpenCatalog(path);
}

// Unlike the drive letter wizard, this one neither asks to save the open catalog first nor reopens
// it afterwards.
void ExportCommands::RunMigrationWizard()
{
    Prompts &prompts = ThePrompts();
    if (!prompts.AskOkCancel(MessageKind::Plain,
                             QStringLiteral("This wizard helps you convert your previous catalogs to the current "
                                            "format (ZKAT4).")))
        return;
    WizardServices services{&prompts, m_main.Services().dialogs, &m_main.Settings().openPath,
                            m_main.Settings().cipherKey};
    frmWizMigration wizard(services, &m_main);
    Run(wizard);
}

} // namespace tamso
