/*
 * Prepares the program's paths and shared state, then turns the command line into the first thing
 * the user sees. InitPaths fills the path record and resets the busy, search and cabinet state;
 * ParseCommandLine reduces the joined arguments to one action and at most one argument, and
 * Startup::ProcessCommandLine carries it out. The ways that open a catalog meet in OpenAtStart,
 * which works on the shared catalog record. Settings and the last catalog's path must be in place
 * before a normal start, which reads both.
 */
#include "catalog/startup.h"

#include "catalog/busy_state.h"
#include "catalog/favorites_list.h"
#include "catalog/open_catalog.h"
#include "catalog/recent_catalogs.h"
#include "catalog/report_log.h"
#include "common/services.h"
#include "catalog/settings.h"
#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QVersionNumber>

namespace tamso {

// A revision of 0 is left out: 2, 3, 0 gives "2.3" and 2, 3, 4 gives "2.3.4". LoadSettings
// rebuilds the settings file when its version text differs from the one passed in, so a new format
// here would count as a new version there.
QString VersionText(int major, int minor, int revision)
{
    QString text = QStringLiteral("%1.%2").arg(major).arg(minor);
    if (revision > 0)
        text += QStringLiteral(".%1").arg(revision);
    return text;
}

// One flag for the whole process, handed out by reference so that callers can set it.
bool &SearchIdle()
{
    static bool idle = true;
    return idle;
}

// Besides filling the record this resets process-wide state, so it belongs before any search or
// catalog work. settingsFolder must end with a separator, since file names are appended directly.
ProgramPaths InitPaths(const QString &programFolder, const QString &settingsFolder, bool portable,
                       const QString &versionText)
{
    ProgramPaths p;
    p.appFolder = programFolder;
    p.settingsFolder = settingsFolder;
    p.versionText = versionText;
    p.settingsPath = settingsFolder + QLatin1String(kSettingsFileName);
    p.logPath = settingsFolder + QLatin1String(kLogFileName);
    // The fallback also guarantees a first character for the upper-casing below.
    p.folderTypeName = QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment().trimmed();
    if (p.folderTypeName.isEmpty())
        p.folderTypeName = QStringLiteral("File Folder");
    // The database's comment is a phrase ("folder"); the lists show it as a
    // type name beside "JPEG image" and "ZIP Archive".
    p.folderTypeName[0] = p.folderTypeName[0].toUpper();
    p.tempFolder = PrivateTempFolder();
    AppBusy().SetIdleFlag(true);
    SearchIdle() = true;
    TheOpenCatalog().cabEntryCounter = -1;
    p.appTitle = QLatin1String(kProductTitle);
    p.portableMode = portable;
    if (portable)
        p.appTitle += QStringLiteral(" Portable");
    p.sortColumn = 1;
    return p;
}

// The application version must be set before this call; parts missing from it count as 0, so an
// unset version gives "0.0".
ProgramPaths InitPathsForThisProcess()
{
    const QString program = ProgramFolder();
    const bool portable = IsPortableInstall(program);
    const QVersionNumber version = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return InitPaths(program, SettingsFolder(program, portable), portable,
                     VersionText(version.majorVersion(), version.minorVersion(), version.microVersion()));
}

// Joining with spaces puts a path that was split at single spaces together again. The list must
// not include the program's own path, which would be parsed as the command.
QString CommandLineText(const QStringList &arguments)
{
    return arguments.join(QLatin1Char(' ')).trimmed();
}

CommandLine ParseCommandLine(const QString &raw)
{
    const QString text = raw.trimmed();
    CommandLine line;
    if (text.isEmpty())
        return line;
    if (text[0] != QLatin1Char('/')) {
        line.action = CommandLine::Action::InvalidThenNormalStart;
        return line;
    }
    // A lone "/" has no letter; it matches no switch and ends as a normal start.
    const QChar letter = text.size() > 1 ? text[1].toLower() : QChar();
    // The argument starts after one separator character.
    line.argument = text.mid(3).trimmed();
    if (letter == QLatin1Char('o')) {
        line.action = CommandLine::Action::Open;
    } else if (letter == QLatin1Char('c')) {
        line.action = CommandLine::Action::CatalogFolder;
        // "/c /home/anna/" gives "/home/anna". The length test keeps roots whole: "/" and "C:\"
        // are not longer than three characters.
        if (line.argument.size() > 3
            && (line.argument.endsWith(QLatin1Char('/')) || line.argument.endsWith(QLatin1Char('\\'))))
            line.argument.chop(1);
    } else if (letter == QLatin1Char('s')) {
        // The search switch takes no argument: "/s" and "/S" are accepted, "/s disc" is invalid.
        line.action = text.size() == 2 ? CommandLine::Action::SearchOnly : CommandLine::Action::InvalidThenNormalStart;
    } else if (text.size() > 2 && !text[2].isSpace()) {
        // Not a switch but a path ("/home/anna/disc.tmc"): on Linux every
        // full path starts with the switch character.
        line.action = CommandLine::Action::InvalidThenNormalStart;
    } else {
        line.action = CommandLine::Action::NormalStart;
    }
    // Only two actions use the argument; the others must not carry leftover text.
    if (line.action != CommandLine::Action::Open && line.action != CommandLine::Action::CatalogFolder)
        line.argument.clear();
    return line;
}

void Startup::ProcessCommandLine(const QString &text)
{
    const CommandLine line = ParseCommandLine(text);
    switch (line.action) {
    case CommandLine::Action::NormalStart:
        NormalStart();
        return;
    case CommandLine::Action::InvalidThenNormalStart:
        prompts.ShowMessage(MessageKind::Warning, QLatin1String(kInvalidCommandLine));
        NormalStart();
        return;
    case CommandLine::Action::Open:
        OpenFile(line.argument);
        return;
    case CommandLine::Action::CatalogFolder:
        CatalogFolder(line.argument);
        return;
    case CommandLine::Action::SearchOnly:
        // The catalog is closed first, and the main window is not shown on this way.
        CloseCatalog(catalog, &mainWindow, paths.appTitle, &busy.TotalSize);
        host.ShowSearchWindow();
        return;
    }
}

void Startup::OpenAtStart(const QString &path, bool rememberFolder)
{
    // The copy is needed before the clearing: NormalStart passes currentCatalogPath itself as
    // path, so the reference would be empty one line later.
    QString opened = path;
    catalog.currentCatalogPath.clear();
    if (host.OpenCatalog(opened)) {
        // Uses the path held by the catalog record after opening, not the one asked for.
        recent.MoveToTop(catalog.currentCatalogPath);
        if (rememberFolder)
            settings.openPath = QFileInfo(catalog.currentCatalogPath).absolutePath();
    } else {
        // A failed open may leave the busy state set, so it is ended before the window returns to
        // having no catalog.
        busy.SetBusy(false);
        CloseCatalog(catalog, &mainWindow, paths.appTitle, &busy.TotalSize);
    }
}

// Chooses by the last suffix without regard to case, so "Disc.TMC" is a catalog. An empty path has
// no suffix and ends in the unsupported format message.
void Startup::OpenFile(const QString &argument)
{
    const QString path = host.LongPath(argument);
    const QString extension = path.isEmpty() ? QString() : QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("tmc")) {
        mainWindow.Show();
        mainWindow.Refresh();
        OpenAtStart(path, true);
    } else if (extension == QLatin1String("tms")) {
        mainWindow.Show();
        host.ShowSearchWindow();
        host.OpenSearchList(path);
    } else if (extension == QLatin1String("tmf")) {
        const QString favorites = paths.settingsFolder + QLatin1String(kFavoritesFileName);
        // The copy takes the place of the user's favorites: a file that is
        // no favorites list (damaged, cut short, another file so named)
        // would cost them their list, so it is refused before anything is
        // copied.
        FavoritesList list;
        // Opening the favorites file itself needs neither check nor copy, so both conditions leave
        // it out.
        if (path != favorites && !ReadFavoritesFile(path, list)) {
            mainWindow.Show();
            prompts.ShowMessage(MessageKind::Critical, QLatin1String(kUnsupportedFormat));
            return;
        }
        // The list in memory is written back at exit, so the copied list is
        // read in at once or it would be lost.
        if (path != favorites && host.CopyFileOver(path, favorites))
            host.LoadFavorites();
        mainWindow.Show();
    } else {
        mainWindow.Show();
        mainWindow.CatalogLoaded(false);
        mainWindow.CatalogChanged(false);
        prompts.ShowMessage(MessageKind::Critical, QLatin1String(kUnsupportedFormat));
    }
}

void Startup::CatalogFolder(const QString &argument)
{
    const QString folder = host.LongPath(argument);
    mainWindow.Show();
    mainWindow.Refresh();
    host.GetSource(folder);
    // The tree tells whether reading the folder gave anything. A filled tree is a new catalog not
    // yet saved, hence marked as changed; an empty one is closed again.
    if (mainWindow.TreeNodeCount() > 0) {
        mainWindow.SetCaption(MainWindowCaption(paths.appTitle, true));
        mainWindow.CatalogLoaded(true);
        mainWindow.CatalogChanged(true);
    } else {
        mainWindow.CatalogLoaded(false);
        mainWindow.CatalogChanged(false);
        CloseCatalog(catalog, &mainWindow, paths.appTitle, &busy.TotalSize);
    }
}

// Expects currentCatalogPath to hold the last catalog's path on entry, and clears it when that
// catalog is not to be opened or is gone.
void Startup::NormalStart()
{
    if (settings[ShellReclaim] != 0 && !paths.portableMode)
        host.ReclaimShellIntegration();
    // Set before the window is shown, so that it appears in the state without a catalog.
    mainWindow.CatalogLoaded(false);
    mainWindow.CatalogChanged(false);
    mainWindow.Show();
    if (settings[ShowTips] == 1)
        host.ShowTip();
    if (settings[OpenLast] == 0) {
        catalog.currentCatalogPath.clear();
        return;
    }
    // A last catalog that no longer exists is passed over without a message.
    if (catalog.currentCatalogPath.isEmpty() || !host.PathExists(catalog.currentCatalogPath)) {
        catalog.currentCatalogPath.clear();
        return;
    }
    mainWindow.Refresh();
    // The folder is not remembered, because the user did not choose this file now.
    OpenAtStart(catalog.currentCatalogPath, false);
}

} // namespace tamso
