// The operations on the open catalog that the menus, dialogs and the
// command line start: open a catalog file, save the catalog, bring it up to
// date by scanning its source again, verify it against its disc, report its
// comments, and open a catalogued file where its disc is now.
//
// A save writes a complete new file beside the old one and replaces it only
// when the write succeeded; a failed save says so and keeps the old file,
// and is never reported as saved.
#pragma once

#include "catalog/open_catalog.h"
#include "catalog/report_log.h"
#include "platform/path_style.h"
#include "scan/volumes/drive_info.h"
#include "scan/walk/catalog_scan.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

namespace tamso {

class BusyState;
class Desktop;
class MainWindow;
class ProgressWindow;
class Prompts;
struct AppSettings;

struct CatalogOperationsEnvironment {
    OpenCatalogState *catalog = nullptr;
    BusyState *busy = nullptr;
    Prompts *prompts = nullptr;
    MainWindow *mainWindow = nullptr;
    ProgressWindow *progress = nullptr;
    CatalogView *view = nullptr;
    AppSettings *settings = nullptr; // the dialogs' folders and the password key
    Desktop *desktop = nullptr;
    QString appTitle;
    QString versionText;
    QString logPath;
    QLocale locale;
    std::function<QDateTime()> now; // the current time unless set

    // The file dialogs: title, filter, starting folder and file name; ""
    // when cancelled.
    std::function<QString(const QString &title, const QString &filter, const QString &folder,
                          const QString &fileName)>
        showOpenDialog, showSaveDialog;
    // Scans a source into the open catalog (DataCollection::GetSource);
    // lacking tells whether the scan left out something it could not read.
    std::function<bool(QString &source, bool *lacking)> getSource;
    // Looks for the open catalog's disc, with its messages.
    std::function<bool(SourceDrive *drive)> findSourceDrive;
};

class CatalogOperations {
public:
    explicit CatalogOperations(CatalogOperationsEnvironment &environment) : m_env(environment) {}

    // Opens the catalog file at path ("" or a missing file asks for one);
    // path comes back as opened.  False when nothing was opened (also for
    // the catalog that is open already).
    bool OpenCatalog(QString &path);

    // Writes the open catalog to path ("" asks for a name; ".tmc" is added
    // when missing); path comes back as written.  False when nothing was
    // written: cancelled, refused, or the write failed (said in a box, the
    // old file untouched).
    bool SaveCatalog(QString &path);

    // Scans sourcePath again into the open catalog, keeping description,
    // volume name, password and, when the user wants, the comments, then
    // saves it as catalogPath.  complete, when given, tells whether the scan
    // read everything: what it could not read (an unreadable folder) is
    // missing from the updated catalog, comments included.
    bool UpdateCatalog(const QString &catalogPath, const QString &sourcePath, bool *complete = nullptr);

    // Checks that every catalogued file exists where the disc is now
    // (drive: the found mount point and the catalog's volume root) and
    // writes the missing ones to the log, and apart from them those that
    // could not be looked at (a folder that may not be entered).  False
    // when the user stopped it.
    bool VerifyCatalog(const SourceDrive &drive);

    // Writes every comment of the catalog to the log.
    void PopulateComments();

    // Opens a catalogued file, on its disc wherever that is mounted now.
    // openDirectly: with its default program; else the program chooser.
    void OpenListedFile(const QString &path, bool openDirectly);

    // The name the save dialog suggests for an unnamed catalog.
    static QString SuggestedCatalogName(const CatalogRecord &record);

private:
    QDateTime Now() const;
    // The opening block of a report on the open catalog.
    LogHeaderContext ReportContext(PathStyle style) const;
    QString SizeReportText(const QString &sizeText) const;

    CatalogOperationsEnvironment &m_env;
};

} // namespace tamso
