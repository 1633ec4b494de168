// The settings file tamso.ini: options, remembered folders, the last
// catalog and the layouts of the main and search windows.
//
// Sections and keys are those the file has always had (the "Aplication"
// key of [General] included).  When the stored title or version differs
// from the running program the file is rebuilt as a skeleton of empty
// sections, and every option falls back to its default.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tamso {

class cRegINI;

inline constexpr char kSettingsFileName[] = "tamso.ini";
inline constexpr char kProductTitle[] = "Tamsorin";

// The 29 option flags, by index.
enum SettingFlag : int {
    ShowSplash, ShowTips, OpenLast, ShowNew, AutoIndex, LookFave, ShowGrid,
    IndexZip, Index7Zip, IndexRar, IndexAce, IndexCab, IndexHidden, IndexMp3, IndexPicture, IndexVideo,
    IndexMusic, ThumbPicture, ThumbVideo, ThumbExe, ThumbIcon, ThumbQuality,
    ShellTMC, ShellTMS, ShellTMF, ShellFolders, ShellNFO, ShellFiles, ShellReclaim,
    kSettingFlagCount
};

struct AppSettings {
    std::array<uint8_t, kSettingFlagCount> flags{}; // 0 until loaded
    QString copyPath, openPath, savePath;
    // The key of the catalog password cipher ([Options_Catalog] CatalogKey).
    QByteArray cipherKey;

    uint8_t operator[](SettingFlag f) const { return flags[f]; }
    uint8_t &operator[](SettingFlag f) { return flags[f]; }
};

// The sixteen sections in the order of the skeleton.
const QStringList &SettingsSections();

// The skeleton text: every section line, one empty line between two.
QByteArray SettingsSkeleton();

// Replaces the file by the skeleton (atomically).  False on failure.
bool WriteIniSkeleton(const QString &settingsPath);

// The folder the open, save and copy folders start as: the documents
// folder + "/Catalogs", made when a catalog, an export or a text is first
// written there.
QString DefaultCatalogsFolder(const QString &documentsFolder);

// Makes folder (and its missing parents) when it is the default catalogs
// folder of documentsFolder and is not there yet: a new user's first export
// or text written where the program itself proposes finds the folder made,
// as the first saved catalog does.  Any other folder is left alone, so that
// a missing folder the user chose is still reported by the caller.  True
// when folder stands there afterwards.
bool MakeDefaultCatalogsFolder(const QString &folder, const QString &documentsFolder);

// The folder Copy to Folder starts in: copyPath when it is set (the default
// catalogs folder made first when it is missing), otherwise, or when the
// folder set is gone, fallback (the copied item's own folder).
QString CopyStartFolder(const QString &copyPath, const QString &documentsFolder, const QString &fallback);

// Rebuilds the file when its title or version differs from versionText
// (not a file that is there but cannot be read: it is left as it is),
// then reads flags, folders and the last catalog (returned through
// lastCatalog).  documentsFolder is the default of the three folders' base.
void LoadSettings(const QString &settingsPath, const QString &versionText, const QString &documentsFolder,
                  AppSettings &settings, QString &lastCatalog);

// Writes [General], the flags, the four paths and the cipher key, after
// making a read-only file writable.  False when any key could not be
// written: the caller says so once.
bool SaveSettings(const QString &settingsPath, const QString &versionText, const AppSettings &settings,
                  const QString &lastCatalog);

// What this program last read from the settings file or wrote to it.
struct SettingsBaseline {
    AppSettings settings;
    QString lastCatalog;
};

// Writes [General] and only those flags, paths, the cipher key and the last
// catalog whose value differs from baseline, each into a fresh read of the
// file; baseline then holds what was written.  Another running program may
// have changed the keys this one left alone since it read them: they stay
// as that program wrote them.  False when any key could not be written.
bool SaveChangedSettings(const QString &settingsPath, const QString &versionText, const AppSettings &settings,
                         const QString &lastCatalog, SettingsBaseline &baseline);

// --- window layouts (positions and sizes in twips) ------------------------

struct ListColumn {
    QString key;
    QString caption;
    bool alignRight = false;
    double defaultWidth = 0;
};

const std::vector<ListColumn> &MainListColumns();   // the file list's 11
const std::vector<ListColumn> &SearchListColumns(); // the result list's 13

struct ShownColumn {
    int index = 0; // into the column table
    double width = 0;
};

// What a window applies when it loads; a value that did not convert is
// left out, and the window keeps what it has.
struct WindowLayout {
    std::optional<double> left, top, width, height;
    std::optional<int16_t> state; // 0 normal, 1 minimised, 2 maximised
    std::vector<ShownColumn> columns;
};

struct MainLayout : WindowLayout {
    bool standardButtons = true, advanceButtons = true, addressBar = true, statusBar = true;
    std::optional<double> treeWidth;
    std::optional<int> view; // 0 icons .. 4 thumbnails; other values left out
};

struct SearchLayout : WindowLayout {
    // Filename, Foldername, Comment, Archive, MP3, SkipPassword, ClearResults.
    std::array<bool, 7> boxes{true, true, true, true, true, true, true};
};

// What a window reports when it unloads.
struct WindowSnapshot {
    int16_t state = 0;
    double left = 0, top = 0, width = 0, height = 0; // the normal geometry
    std::vector<std::pair<QString, double>> shownColumns; // key, current width
};

struct MainSnapshot : WindowSnapshot {
    std::array<bool, 3> bands{true, true, true};
    bool statusBarChecked = true;
    double treeWidth = 0;
    bool thumbnailsChecked = false;
    int listView = 3;
};

struct SearchSnapshot : WindowSnapshot {
    std::array<bool, 7> boxes{};
};

MainLayout RestoreMainLayout(const QString &settingsPath, double screenWidth, double screenHeight);
// Both false when any key could not be written; both make a read-only file
// writable first.
bool SaveMainLayout(const QString &settingsPath, const MainSnapshot &snapshot);
SearchLayout RestoreSearchLayout(const QString &settingsPath, double screenWidth, double screenHeight);
bool SaveSearchLayout(const QString &settingsPath, const SearchSnapshot &snapshot);

// One key of the settings file written between start and exit (the recent
// list, the column chooser): a read-only file is made writable first, and a
// key that still cannot be written is counted.  False on failure.
bool WriteSettingsKey(const QString &settingsPath, const QString &section, const QString &key,
                      const QString &value);

// Counts a settings or list file of the program (the last search list) that
// could not be written.
void CountFailedSettingsWrite();

// Writes of the settings and list files that failed since the program
// started.  The main window says once at exit that settings were lost when
// this is not 0.
int FailedSettingsWrites();

// A number as the file stores it: plain decimal, fractions kept.
QString SettingsNumberText(double value);

} // namespace tamso
