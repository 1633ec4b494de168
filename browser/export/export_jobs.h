// What the export, batch export, print, playlist and folder-tree windows do
// apart from their windows: the detail choices kept in the settings file,
// the names the windows suggest, the batch export of a folder of catalogs
// and the two playlist formats.
#pragma once

#include "browser/export/catalog_export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tamso {

inline constexpr char kExportSection[] = "Export_Details";

// The export dialog keeps its dimensions and artist choices under
// "Dimension" and "Artis"; the batch export and print dialogs under
// "Dimensions" and "Artist".  All other keys are shared.
enum class DetailKeys { ExportDialog, BatchAndPrint };

// The ten detail choices as the settings file holds them; a missing key or
// a value that is no number leaves the detail on, "0" turns it off.
ExportDetailFlags LoadExportDetails(const QString &settingsPath, DetailKeys keys);
void SaveExportDetails(const QString &settingsPath, DetailKeys keys, const ExportDetailFlags &flags);
// FileType, "htm" when missing.
QString LoadExportFileType(const QString &settingsPath);
void SaveExportFileType(const QString &settingsPath, const QString &type);

// The four types of the type lists, in list order.
struct ExportTypeEntry {
    const char *listText;
    const char *extension;
};
inline constexpr ExportTypeEntry kExportTypes[4] = {
    {"HTML Document (*.htm)", "htm"},
    {"Comma Separated Values (*.csv)", "csv"},
    {"Rich Text Format (*.rtf)", "rtf"},
    {"Text Document (*.txt)", "txt"},
};
// The list index of an extension compared exactly; -1 for any other text.
int ExportTypeIndex(const QString &extension);

// The name a catalog's exports and folder-tree texts start from: the
// volume label for a catalog of a drive root, else the label, "_" and the
// name of the catalogued folder.
QString CatalogExportName(const CatalogRecord &catalog);

// --- batch export ------------------------------------------------------------

struct BatchExportCallbacks {
    // Asked before the search's every entry and before each catalog: true
    // once the user confirmed a stop.
    std::function<bool()> stopRequested;
    // Before each catalog: its number from 1, the count, its path.
    std::function<void(int number, int count, const QString &path)> progress;
    // Called once the catalogs are found, before the first is exported.
    std::function<void(int count)> found;
    // The format and password test of a catalog (true: export it).  None:
    // every catalog is read.
    std::function<bool(const QString &path)> checkCatalog;
};

struct BatchExportResult {
    int found = 0;      // catalog files below the source folder
    int exported = 0;   // export files written
    int skipped = 0;    // refused by the format or password test
    bool stopped = false;
    // "<catalog path>: <reason>" for each catalog that could not be read
    // or whose export could not be written.
    QStringList failures;
};

// Writes one export file of type extension ("htm", "csv", "rtf", "txt")
// into target for every catalog file below source.  Each file is named
// after its catalog, sanitised; a catalog whose name another catalog of the
// same run took already gets " (2)", " (3)"... before the extension, so no
// export of the run replaces another.  A damaged catalog or a failed write
// is noted and the run goes on.
BatchExportResult BatchExportCatalogs(const QString &source, const QString &target, const QString &extension,
                                      const ExportDetailFlags &flags, const ExportContext &context,
                                      const BatchExportCallbacks &callbacks);

// --- playlists -----------------------------------------------------------------

struct PlaylistEntry {
    QString name;        // the file name
    QString folderPath;  // the folder, with its trailing separator
};

// True for names whose last four characters are ".mp3" in any case.
bool IsMp3Name(const QString &name);
// The playlist's size column: "1 KB" up to 1024 bytes, else the grouped
// kilobytes and " KB".
QString PlaylistSizeText(const QString &storedSize, const QLocale &locale);

// "#EXTM3U", then "#EXTINF:0,<title>" and the path of each entry.
QByteArray BuildM3uPlaylist(const QList<PlaylistEntry> &entries);
// "[playlist]", File/Title/Length of each entry numbered from 1,
// "NumberOfEntries = n", "Version = 2".
QByteArray BuildPlsPlaylist(const QList<PlaylistEntry> &entries);
// M3U for a path whose last four characters are ".m3u" in any case, PLS
// for every other path; written whole.  False with the reason on failure.
bool WritePlaylist(const QString &path, const QList<PlaylistEntry> &entries, QString *error);

} // namespace tamso
