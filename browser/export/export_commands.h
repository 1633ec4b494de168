// The main window's commands that put a catalog on paper or into other
// files: File > Export, Print and Save Tree, and Tools > MP3 Playlist
// Generator, Batch Export Wizard and the drive-letter and migration wizards.
//
// ExportCommands sets those hooks of the main window and shows the dialogs
// through `run` (QDialog::exec unless a test answers them), owned by the
// main window.
#pragma once

#include "browser/export/catalog_export.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QPrinter;

namespace tamso {

class Desktop;
class Prompts;
class ProgressWindow;
class frmMain;
struct ExportDialogServices;

class ExportCommands : public QObject {
    Q_OBJECT
public:
    // progress: the progress window of the batch export (none: no window).
    ExportCommands(frmMain &main, ProgressWindow *progress);
    ~ExportCommands() override;

    // Shows a modal dialog and returns its result.
    std::function<int(QDialog &dialog)> run;

    // The installed printers' names, and the printer a print goes to by its
    // name (tests print to PDF files).
    std::function<QStringList()> printerNames;
    std::function<std::unique_ptr<QPrinter>(const QString &name)> makePrinter;

    // Sets the main window's hooks of these commands.
    void ConnectHooks();

    // File > Export.
    void ShowExport();
    // Writes the open catalog to path, tells the user how it went and
    // offers to open the file.  False when nothing was written.
    bool ExportCatalog(const QString &path, const ExportDetailFlags &flags);
    // Tools > Batch Export Wizard.
    void ShowBatchExport();

    // File > Print.
    void ShowPrint();
    // Prints the open catalog's text report on the current printer after
    // asking; false when nothing was printed.
    bool PrintCatalog(const ExportDetailFlags &flags);
    // Tools > MP3 Playlist Generator.
    void ShowPlaylist();
    // File > Save Tree: the dialog again after a failed write, until the
    // text is written or the user gives up.
    void ShowSaveTree();

    // Tools > Change Drive Letter Wizard: after asking; reopens the open
    // catalog when the wizard changed its file and the user wants it.
    void RunDriveLetterWizard();
    // Tools > Catalog Migration Wizard, after asking.
    void RunMigrationWizard();

    // The moment and version the generator line of every export names.
    ExportContext Context() const;

private:
    int Run(QDialog &dialog);
    ExportDialogServices DialogServices() const;
    Prompts &ThePrompts() const;
    Desktop &TheDesktop() const;
    void OfferToOpen(const QString &question, const QString &path);
    void Help() const;

    frmMain &m_main;
    ProgressWindow *m_progress;
};

} // namespace tamso
