/*
 * Keeps the export choices in the settings file, suggests export names, runs the batch export and
 * builds playlists, all without touching a window. Each settings call opens its own cRegINI on the
 * path it is given, so no state is held between calls. The batch export finds its catalogs first,
 * then takes them one at a time through test, read, naming and write, and collects the outcome in
 * one result. The playlist builders turn entries into UTF-8 bytes, which WritePlaylist picks
 * between by the path's ending.
 */
#include "browser/export/export_jobs.h"

#include "catalog/catalog_file.h"
#include "common/cregini.h"
#include "common/path_helpers.h"
#include "common/size_text.h"
#include "platform/whole_file.h"
#include "scan/volumes/file_search.h"

#include <QDir>
#include <QSet>
#include <QUrl>

namespace tamso {

namespace {

// Entry i names the setting behind flags.on[i], so the order must match the other key table and
// the dialogs' captions. The spellings are what settings files are read and written with: changing
// one loses the choice saved under it.
constexpr const char *kExportDialogKeys[kExportDetailCount] = {
    "FileName", "FileSize", "DateModified", "Comment", "DatePicture",
    "Dimension", "Duration", "Title", "Artis", "Album"};
constexpr const char *kSharedKeys[kExportDetailCount] = {
    "FileName", "FileSize", "DateModified", "Comment", "DatePicture",
    "Dimensions", "Duration", "Title", "Artist", "Album"};

cRegINI ExportIni(const QString &settingsPath)
{
    cRegINI ini;
    ini.SetFileName(settingsPath);
    ini.SetAppName(QString::fromLatin1(kExportSection));
    return ini;
}

const char *const *KeysOf(DetailKeys keys)
{
    return keys == DetailKeys::ExportDialog ? kExportDialogKeys : kSharedKeys;
}

// The path style of the folder a catalog was made of.
PathStyle StyleOf(const CatalogRecord &catalog)
{
    // The test for no folders comes first, so FolderPath(0) is asked only when a first folder
    // exists.
    return catalog.FolderCount() == 0 ? kNativePathStyle : DetectPathStyle(catalog.FolderPath(0));
}

} // namespace

ExportDetailFlags LoadExportDetails(const QString &settingsPath, DetailKeys keys)
{
    const cRegINI ini = ExportIni(settingsPath);
    const char *const *names = KeysOf(keys);
    ExportDetailFlags flags;
    for (int i = 0; i < kExportDetailCount; ++i) {
        bool number = false;
        // The default "1" keeps a missing key on. The value is trimmed before it is parsed, so " 0
        // " turns a detail off, while "-1" and "abc" both leave it on.
        const int value = ini.GetINI(QLatin1String(names[i]), QStringLiteral("1")).trimmed().toInt(&number);
        flags.on[i] = !number || value != 0;
    }
    // The file name is part of every export, whatever the settings file says about it.
    flags.on[0] = true;
    return flags;
}

void SaveExportDetails(const QString &settingsPath, DetailKeys keys, const ExportDetailFlags &flags)
{
    cRegINI ini = ExportIni(settingsPath);
    const char *const *names = KeysOf(keys);
    for (int i = 0; i < kExportDetailCount; ++i)
        ini.SetINI(QLatin1String(names[i]), flags.on[i] ? QStringLiteral("1") : QStringLiteral("0"));
}

QString LoadExportFileType(const QString &settingsPath)
{
    // The text comes back as stored, not checked against kExportTypes; callers pass it to
    // ExportTypeIndex and must cope with -1.
    return ExportIni(settingsPath).GetINI(QStringLiteral("FileType"), QStringLiteral("htm"));
}

void SaveExportFileType(const QString &settingsPath, const QString &type)
{
    cRegINI ini = ExportIni(settingsPath);
    ini.SetINI(QStringLiteral("FileType"), type);
}

int ExportTypeIndex(const QString &extension)
{
    // The bound is the length of kExportTypes and must grow with it. The index returned is also
    // the row in the dialogs' type lists, which are filled from the same table.
    for (int i = 0; i < 4; ++i)
        if (extension == QLatin1String(kExportTypes[i].extension))
            return i;
    return -1;
}

QString CatalogExportName(const CatalogRecord &catalog)
{
    // For the label "Disk" and the folder "E:\Music" the result is "Disk_Music"; for "E:\", three
    // characters long, it is "Disk". The label is used as it stands, so a caller that needs a file
    // name has to sanitise the result, as frmExport does.
    const QString root = catalog.FolderCount() == 0 ? QString() : catalog.FolderPath(0);
    const QString &label = catalog.header.volumeLabel;
    // A drive root ("E:\", "/") names no folder of its own.
    if (root.size() < 4)
        return label;
    return label + u'_' + GetFileName(root, StyleOf(catalog));
}

// --- batch export ------------------------------------------------------------

BatchExportResult BatchExportCatalogs(const QString &source, const QString &target, const QString &extension,
                                      const ExportDetailFlags &flags, const ExportContext &context,
                                      const BatchExportCallbacks &callbacks)
{
    BatchExportResult result;
    // The same test serves the search and the loop below; without a stopRequested callback it is
    // false throughout.
    const auto stop = [&callbacks] { return callbacks.stopRequested && callbacks.stopRequested(); };
    QStringList paths;
    FindCatalogFiles(source, true, &paths, stop);
    result.found = int(paths.size());
    if (callbacks.found)
        callbacks.found(result.found);
    // ExportFormatForPath wants a path, so a dummy name carries the extension. One format serves
    // the whole run.
    const ExportFormat format = ExportFormatForPath(QStringLiteral("x.") + extension);
    QSet<QString> taken; // target names of this run, in lower case
    for (int i = 0; i < paths.size(); ++i) {
        if (stop()) {
            result.stopped = true;
            break;
        }
        const QString &path = paths[i];
        // Progress is reported before the test, so a catalog that is then skipped or fails still
        // counts in the number shown.
        if (callbacks.progress)
            callbacks.progress(i + 1, int(paths.size()), path);
        if (callbacks.checkCatalog && !callbacks.checkCatalog(path)) {
            ++result.skipped;
            continue;
        }
        // Declared inside the loop so that nothing of one catalog is carried into the next. In a
        // run that isn't stopped, exported, skipped and the failures add up to found.
        CatalogRecord catalog;
        QString noThumbnails;
        CatalogFileStatus status;
        if (!ReadCatalogFile(path, catalog, noThumbnails, true, &status)) {
            result.failures << path + QStringLiteral(": ") + status.message;
            continue;
        }
        const QString base = SanitizeFileName(GetBaseName(path, kNativePathStyle));
        QString name = base + u'.' + extension;
        // Names are compared in lower case because some file systems don't tell "Disk.htm" from
        // "disk.htm". Catalogs Disk, disk and DISK from three folders give "Disk.htm", "disk
        // (2).htm" and "DISK (3).htm". Only the literal goes through arg(), so a "%1" in a
        // catalog's name is left alone.
        for (int n = 2; taken.contains(name.toLower()); ++n)
            name = base + QStringLiteral(" (%1).").arg(n) + extension;
        // The name is taken before the write, so a failed write still uses it up; a catalog
        // skipped or unreadable takes none.
        taken.insert(name.toLower());
        QString error;
        if (!WriteExportFile(catalog, format, flags, context, CombinePath(target, name, kNativePathStyle), &error)) {
            result.failures << path + QStringLiteral(": ") + error;
            continue;
        }
        ++result.exported;
    }
    return result;
}

// --- playlists -----------------------------------------------------------------

bool IsMp3Name(const QString &name)
{
    // right(4) returns the whole name when it is shorter, which then can't match.
    return name.right(4).compare(QLatin1String(".mp3"), Qt::CaseInsensitive) == 0;
}

QString PlaylistSizeText(const QString &storedSize, const QLocale &locale)
{
    // Small and empty files show as 1 KB rather than 0.
    if (ParseSizeText(storedSize) < 1024)
        return QStringLiteral("1 KB");
    return FormatSizeKB(storedSize, locale);
}

namespace {

bool HasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// A playlist holds one path a line.  A path with a line break in one of its
// names is written as a file URL, whose encoding keeps it on its own line;
// as it stands the player would take its two halves for two entries.
QString EntryPath(const PlaylistEntry &entry)
{
    // The separator follows the entry's own folder, not the platform the program runs on.
    const QString path = CombinePath(entry.folderPath, entry.name, DetectPathStyle(entry.folderPath));
    if (!HasLineBreak(path))
        return path;
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// The title only names the entry: a line break in it becomes a blank.
QString EntryTitle(const PlaylistEntry &entry)
{
    QString title = GetBaseName(entry.name, kNativePathStyle);
    if (HasLineBreak(title)) {
        // The pair goes first so that it becomes one blank: "a\r\nb" gives "a b", where replacing
        // the single characters first would give two.
        title.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        title.replace(u'\r', u' ');
        title.replace(u'\n', u' ');
    }
    return title;
}

} // namespace

QByteArray BuildM3uPlaylist(const QList<PlaylistEntry> &entries)
{
    // An empty list still gives the header line. PlaylistEntry carries no duration, so each entry
    // is written with length 0.
    QString text = QStringLiteral("#EXTM3U\r\n");
    for (const PlaylistEntry &entry : entries)
        text += QStringLiteral("#EXTINF:0,") + EntryTitle(entry) + QStringLiteral("\r\n") + EntryPath(entry) +
                QStringLiteral("\r\n");
    return text.toUtf8();
}

QByteArray BuildPlsPlaylist(const QList<PlaylistEntry> &entries)
{
    QString text = QStringLiteral("[playlist]\r\n");
    int n = 0;
    for (const PlaylistEntry &entry : entries) {
        const QString number = QString::number(++n);
        text += QStringLiteral("File") + number + u'=' + EntryPath(entry) + QStringLiteral("\r\n");
        text += QStringLiteral("Title") + number + u'=' + EntryTitle(entry) + QStringLiteral("\r\n");
        text += QStringLiteral("Length") + number + QStringLiteral("=0\r\n");
    }
    // The count follows the entries because n is final only after the loop; for an empty list it
    // is 0.
    text += QStringLiteral("NumberOfEntries = ") + QString::number(n) + QStringLiteral("\r\n");
    text += QStringLiteral("Version = 2\r\n");
    return text.toUtf8();
}

bool WritePlaylist(const QString &path, const QList<PlaylistEntry> &entries, QString *error)
{
    const bool m3u = path.right(4).compare(QLatin1String(".m3u"), Qt::CaseInsensitive) == 0;
    const QByteArray bytes = m3u ? BuildM3uPlaylist(entries) : BuildPlsPlaylist(entries);
    return WriteWholeFile(path, {bytes}, error);
}

} // namespace tamso
