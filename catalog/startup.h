// Start-up of the main program: program-wide paths and flags, and the
// command line.
//
// The command line is the text after the program name, trimmed: "/" and a
// switch letter (any case), then one separator and the argument.
//   /o FILE   open a catalog (.tmc), a search list (.tms) or take a
//             favorites list (.tmf) as the default one
//   /c FOLDER catalog the folder
//   /s        the search window alone
// Anything not starting with "/", a path ("/home/anna/disc.tmc": another
// letter with more than the switch in its first word), or "/s" with more
// after it, is answered with "Invalid command line parameter." and a normal
// start; another switch letter starts normally without a word; "/o" with another extension gives
// "Unsupported file format.".  A bare path is not a switch: the desktop
// entries pass "/o %f" and "/c %f".
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace tamso {

class MainWindow;
class Prompts;
class RecentCatalogs;
class BusyState;
struct AppSettings;
struct OpenCatalogState;

inline constexpr char kInvalidCommandLine[] = "Invalid command line parameter.";
inline constexpr char kUnsupportedFormat[] = "Unsupported file format.";
inline constexpr char kFavoritesFileName[] = "tamso.tmf";

struct ProgramPaths {
    QString appFolder;      // the program's folder, with "/"
    QString settingsFolder; // where tamso.ini, the lists and the log live, with "/"
    QString versionText;    // "1.0", or "1.0.3" with a revision
    QString settingsPath;   // settingsFolder + "tamso.ini"
    QString logPath;        // settingsFolder + "tamsolog.txt"
    QString folderTypeName; // the desktop's name for a folder; "File Folder"
    QString tempFolder;     // the process's private temporary folder, with "/"
    QString systemFolder;   // nothing on Linux
    QString appTitle;       // "Tamsorin", or "Tamsorin Portable"
    bool portableMode = false;
    int16_t sortColumn = 1;
};

// "major.minor", with ".revision" when the revision is above 0.
QString VersionText(int major, int minor, int revision);

// Fills the program-wide paths and titles.  programFolder and
// settingsFolder are found by the platform layer; in tests they are any
// folders.  Also resets the program-wide flags: IdleFlag and SearchIdle
// true, the cabinet entry counter -1.
ProgramPaths InitPaths(const QString &programFolder, const QString &settingsFolder, bool portable,
                       const QString &versionText);

// The process's own paths (the executable's folder, the settings folder of
// the installation kind, the application version).
ProgramPaths InitPathsForThisProcess();

// The search window's stop flag.
bool &SearchIdle();

// The command-line text from the program's arguments (without the program
// name): joined by single spaces and trimmed.
QString CommandLineText(const QStringList &arguments);

// What the command line asks for.
struct CommandLine {
    enum class Action {
        NormalStart,
        InvalidThenNormalStart, // "Invalid command line parameter." first
        Open,                   // /o; what it opens depends on the file
        CatalogFolder,          // /c
        SearchOnly,             // /s
    };
    Action action = Action::NormalStart;
    QString argument; // trimmed; for /c with one trailing separator removed beyond three characters
};

CommandLine ParseCommandLine(const QString &text);

// The rest of the program as start-up drives it.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    // The absolute form of an existing path; "" when it does not exist.
    virtual QString LongPath(const QString &path) = 0;
    // Opens a catalog as File > Open does; the path comes back as opened.
    virtual bool OpenCatalog(QString &path) = 0;
    virtual void ShowSearchWindow() = 0;
    virtual void OpenSearchList(const QString &path) = 0;
    // Copies a file over another; false when it failed.
    virtual bool CopyFileOver(const QString &source, const QString &target) = 0;
    // Reads the favorites list from its default file into the window.
    virtual void LoadFavorites() = 0;
    // Scans a folder into the open catalog ("" asks the user for one).
    virtual void GetSource(const QString &folder) = 0;
    virtual void ReclaimShellIntegration() = 0;
    virtual void ShowTip() = 0;
    virtual bool PathExists(const QString &path) = 0;
};

struct Startup {
    const ProgramPaths &paths;
    AppSettings &settings;
    OpenCatalogState &catalog;
    MainWindow &mainWindow;
    Prompts &prompts;
    RecentCatalogs &recent;
    BusyState &busy;
    StartupHost &host;

    // Acts on the command line; ends in NormalStart when there is nothing
    // else to do.
    void ProcessCommandLine(const QString &text);
    // Shell reclaim, main window, tip, last catalog.
    void NormalStart();

private:
    void OpenAtStart(const QString &path, bool rememberFolder);
    void OpenFile(const QString &argument);
    void CatalogFolder(const QString &argument);
};

} // namespace tamso
