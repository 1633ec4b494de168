// Turning a drive, a share or a folder into the open catalog.
//
// GetSource checks the source and fills the catalog header; GetData runs
// the scan: a count of the files for the progress bar, then a depth-first
// walk that records every folder and file and hands each file, by its
// extension, to the content reader the catalog options switch on.  The
// result is the open catalog (OpenCatalogState); writing it to a file is
// the catalog operations' business.
//
// The walk runs on the GUI thread.  It lets pending events run at most
// every 30 ms (not per file) and updates the progress window at those
// moments only, and it ends as soon as IdleFlag turns true (the user
// confirmed a stop).  Nothing it meets on the disk is trusted: links to
// folders are recorded but never entered (they may loop), FIFOs, sockets
// and devices are recorded but never opened, and a reader that fails on a
// file costs only that file's details.
#pragma once

#include "catalog/open_catalog.h"
#include "platform/dir_listing.h"
#include "platform/mount_watcher.h"
#include "scan/archives/archive_front.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace tamso {

class BusyState;
class MainWindow;
class ProgressWindow;
class Prompts;
struct AppSettings;

// The catalog options of [Options_Catalog] that steer the scan.
struct ScanOptions {
    bool indexHidden = false;
    bool indexZip = true;
    bool index7Zip = true;
    bool indexRar = true;
    bool indexAce = true;
    bool indexCab = false;
    bool indexMp3 = true;
    bool indexPicture = false;
    bool indexVideo = false;
    bool indexMusic = false;
    bool thumbPicture = false;
    bool thumbVideo = false;
    bool thumbExe = false;
    bool thumbIcon = false;

    static ScanOptions FromSettings(const AppSettings &settings);
    // Every reader and thumbnail switched off (hidden files as given).
    static ScanOptions ReadersOff(bool indexHidden = false);
};

// Makes the thumbnail of a file and stores it for the file being filled
// (the FileEntry at currentFileIndex of the folder at folderCount of the
// open catalog).  pictureMode false asks for an icon tile.
using MakeThumbnailFn = std::function<void(const QString &path, bool pictureMode)>;

// The folder tree and file list of the main window, as the scan and the
// catalog operations drive them.
class CatalogView {
public:
    virtual ~CatalogView() = default;
    // Builds the folder tree from the open catalog and lists its root.
    virtual void RetrieveDataTree() = 0;
    // Lists the root folder again (after its comments changed).
    virtual void RetrieveRootList() = 0;
    // The root node's text (volume name and root folder).
    virtual QString RootNodeText() const = 0;
    // The volume name in the header changed: the root node shows it.
    virtual void RootNameChanged() = 0;
    // Selects the "Folders" tab above the trees.
    virtual void SelectFoldersTab() = 0;
    // View > Refresh.
    virtual void ViewRefresh() = 0;
};

// The volumes and drives of the system, and the folder browser.
struct ScanSources {
    VolumeList volumes;
    DriveTable drives;
    // "Select the drive or folder that you want to catalog."; "" = nothing chosen.
    std::function<QString(const QString &prompt)> browseForFolder;
    // The three space texts of the volume holding path (GetDiskSpace unless set).
    std::function<bool(const QString &path, QString *total, QString *used, QString *free)> diskSpace;
};

// Everything the scan talks to.  catalog and busy are required; the other
// pointers may be null (nothing shown).
struct ScanEnvironment {
    OpenCatalogState *catalog = nullptr;
    BusyState *busy = nullptr;
    Prompts *prompts = nullptr;
    MainWindow *mainWindow = nullptr;
    ProgressWindow *progress = nullptr;
    CatalogView *view = nullptr;
    QString appTitle;
    ScanOptions options;
    ScanSources sources;
    MakeThumbnailFn makeThumbnail;     // none: no thumbnails
    // Passwords and next volumes are asked here (none: refused); errors
    // are collected for one box at the end either way.
    ArchivePrompts *archivePrompts = nullptr;
    // The last-resort report of an unexpected failure; it ends the program.
    std::function<void(int16_t number, const QString &source, const QString &description)> runtimeError;
};

// The size text of a file as catalogs store it: whole bytes grouped by
// three with "," whatever the user's locale, so a catalog reads the same
// everywhere ("5,000,000,000").
QString StoredSizeText(uint64_t bytes);

// A file's last-write time (seconds since 1970, UTC) as the local OLE date
// catalogs store, with the offset from UTC in force at that moment; the same
// value FileTimeToLocalDate gives.  Asking the system for the local time of
// every file costs a look at the zone file each time, so the offset is kept
// per quarter hour: zone offsets are whole quarter hours and change only on
// quarter-hour boundaries.
class LocalDateConverter {
public:
    double OleDate(int64_t unixSeconds);

private:
    QHash<int64_t, int> m_offsets; // quarter hour since 1970 -> offset in seconds
};

class DataCollection {
public:
    explicit DataCollection(ScanEnvironment &environment);
    ~DataCollection();

    // Checks the source and scans it into the open catalog.  path "" asks
    // the user; it comes back trimmed (and as chosen).  True when the
    // source passed the checks and the scan ran, also when the user
    // stopped it (the catalog is then closed).
    bool GetSource(QString &path);

    // Counting, the walk and the final steps.
    void GetData(const QString &root);

    // Adds the number of files below folder to count.
    void CountFiles(const QString &folder, int64_t &count, bool topLevel);

    // Records the files of folder and, depth first, its subfolders.
    void ScanFolder(const QString &folder, int64_t &counter);

    // What the last scan could not read (folders, files, names that are
    // not UTF-8) followed by what the archive listers left (damaged or
    // encrypted archives); collected instead of one box per item and shown
    // in one box when the scan ends.
    QStringList Messages() const;
    // The last scan left out something it could not read (not only names
    // read in another character set).
    bool Lacking() const { return m_lacking; }

private:
    struct Readers;
    struct Listing;
    class CollectingArchivePrompts;

    bool Stopped();
    void CountIn(const QString &base, const OpenFolder &folder, int64_t &count, bool topLevel);
    void ScanIn(const QString &base, const OpenFolder &folder, int64_t &counter);
    // The file's kind asks for a reader that the options switch on.
    bool WantsReading(const QString &lowerExtension) const;
    void ReadDetails(const QString &path, const QString &lowerExtension, FileEntry &file, Readers &readers);
    void ProgressTick(bool force);
    void Note(const QString &what, int error, const QString &path);
    void ShowMessages();

    ScanEnvironment &m_env;
    std::unique_ptr<CollectingArchivePrompts> m_collecting;
    LocalDateConverter m_dates;
    // The listings the count made, in the order the walk needs them (both
    // go depth first in the same order), so every folder is read once.
    std::deque<Listing> m_listings;
    // What the count found to be recorded: files, folders and at most how
    // many bytes of catalog body they take (readers off).
    struct Counted {
        std::size_t files = 0;
        std::size_t folders = 0;
        std::size_t bytes = 0;
    } m_counted;
    QStringList m_messages;
    bool m_lacking = false; // a message names something the catalog lacks
    QElapsedTimer m_sinceUpdate;
    int64_t m_counter = 0;
    bool m_counting = false; // the count runs (the bar shows its own position)
    QString m_progressItem;
    // Asked by a long reader between its reads: lets events run (at most
    // every 30 ms) and says whether to go on.
    std::function<bool()> m_keepReading;
};

} // namespace tamso
