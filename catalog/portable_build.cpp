/*
 * Assembles a self-contained copy of the program in a target folder and words the closing message.
 * BuildPortable first gathers everything as pairs of source and relative target name: the fixed
 * list from PortableFileList, the libraries NonSystemLibraries finds through ldd, and the favorite
 * catalogs under unique names. One helper then copies both lists file by file, asking for a stop
 * before each. The favorites file is rewritten after the copying, because it must name the copied
 * catalogs, and the marker is created last. Failures are collected in the result and do not end
 * the build.
 */
#include "catalog/portable_build.h"

#include "catalog/busy_state.h"

#include "catalog/favorites_list.h"
#include "common/services.h"
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>

namespace tamso {

namespace {

QString Slash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

// Replaces target with a copy of source, through a temporary name so a
// failed copy never leaves half a file under the real name.
bool CopyReplacing(const QString &source, const QString &target)
{
    // QFile::copy and QFile::rename both refuse to overwrite, so a leftover temporary file is
    // removed before the copy and the old target just before the rename. A copy that fails leaves
    // the existing target untouched.
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    if (!QFile::copy(source, temp))
        return false;
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool IsSystemLibrary(const QString &path)
{
    // The closing slash keeps a folder such as /libexec from matching. The path is compared as
    // given, without resolving links: /usr/lib/x86_64-linux-gnu/libfoo.so.1 counts as system,
    // /opt/foo/lib/libfoo.so.1 does not.
    for (const char *prefix : {"/lib/", "/lib64/", "/usr/lib/", "/usr/lib64/", "/usr/local/lib/"})
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

} // namespace

QList<QPair<QString, QString>> PortableFileList(const PortableSources &sources, bool withCompanions)
{
    QList<QPair<QString, QString>> files;
    // Files from the three source folders all land directly in the target, so one name serves both
    // sides of the pair.
    auto add = [&](const QString &folder, const char *name) {
        files.append({Slash(folder) + QLatin1String(name), QLatin1String(name)});
    };
    add(sources.programFolder, "tamso");
    for (const char *name : {"tamso.tmf", "tamso.tms", "default.tms", "tamso.ini"})
        add(sources.settingsFolder, name);
    // The tips file under the name the tip window reads: file names are
    // case-sensitive here.
    for (const char *name : {"TIPOFDAY.TXT", "Readme.htm", "Whatsnew.txt", "License.txt", "CommandLine.txt"})
        add(sources.dataFolder, name);
    const QDir help(Slash(sources.dataFolder) + QStringLiteral("help"));
    for (const QString &page : help.entryList(QDir::Files, QDir::Name))
        files.append({help.filePath(page), QStringLiteral("help/") + page});
    if (withCompanions)
        for (const char *name : {"plivet", "dupe", "splitter", "glimvane"})
            add(sources.programFolder, name);
    return files;
}

QStringList NonSystemLibraries(const QString &program)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    // A failed start, ten seconds without an end or an error exit gives an empty list, just like a
    // program that needs no extra libraries.
    if (!ldd.waitForFinished(10000) || ldd.exitCode() != 0)
        return {};
    QStringList libraries;
    for (const QString &line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split(u'\n')) {
        // "libfoo.so.1 => /path/libfoo.so.1 (0x...)"
        const qsizetype arrow = line.indexOf(QLatin1String("=> "));
        if (arrow < 0)
            continue;
        // Cutting at the first space drops the load address. For "libfoo.so.1 => not found" it
        // yields "not", which the test for a leading slash rejects.
        const QString path = line.mid(arrow + 3).section(u' ', 0, 0);
        if (path.startsWith(u'/') && !IsSystemLibrary(path) && !libraries.contains(path))
            libraries << path;
    }
    return libraries;
}

PortableBuildResult BuildPortable(const QString &target, bool withCompanions, bool withCatalogs,
                                  const PortableSources &sources, const FavoritesList &favorites,
                                  ProgressWindow *progress, const std::function<bool()> &stopRequested,
                                  BusyState *busy)
{
    PortableBuildResult result;
    // Busy from here to the end: a stop the user confirms sets IdleFlag.
    if (busy)
        busy->SetBusy(true);
    // The caller's own stopRequested wins over the busy state. With neither, stop is an empty
    // function, which copyAll tests before calling it.
    const std::function<bool()> stop =
        stopRequested || !busy ? stopRequested : std::function<bool()>([busy] { return busy->IdleFlag(); });
    const QString to = Slash(target);
    if (progress) {
        progress->Show();
        progress->SetPhase(QStringLiteral("Gathering riquired information..."));
    }
    QList<QPair<QString, QString>> files = PortableFileList(sources, withCompanions);
    QStringList programs{Slash(sources.programFolder) + QStringLiteral("tamso")};
    if (withCompanions)
        for (const char *name : {"plivet", "dupe", "splitter", "glimvane"})
            programs << Slash(sources.programFolder) + QLatin1String(name);
    // A library needed by several programs is listed once. Programs that are not there are not
    // scanned.
    QSet<QString> libraries;
    for (const QString &program : programs)
        if (QFileInfo::exists(program))
            for (const QString &library : NonSystemLibraries(program))
                if (!libraries.contains(library)) {
                    libraries.insert(library);
                    files.append({library, QStringLiteral("lib/") + QFileInfo(library).fileName()});
                }

    // Catalogs keep their names; a second catalog of the same name gets a
    // number instead of replacing the first.
    QList<QPair<QString, QString>> catalogs;
    if (withCatalogs) {
        QHash<QString, QString> nameOf; // source -> name in Catalogs/
        QSet<QString> taken;
        for (const FavoritesFolder &folder : favorites.folders) {
            for (const FavoritesItem &item : folder.items) {
                if (item.path.isEmpty() || nameOf.contains(item.path))
                    continue;
                const QFileInfo info(item.path);
                QString name = info.fileName();
                // Names are compared case-folded, so after Disks.tmc a catalog disks.tmc from
                // another folder becomes disks (2).tmc and a further one disks (3).tmc.
                for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
                    name = info.completeBaseName() + QStringLiteral(" (%1).").arg(n) + info.suffix();
                taken.insert(name.toCaseFolded());
                nameOf.insert(item.path, name);
                catalogs.append({item.path, QStringLiteral("Catalogs/") + name});
            }
        }
    }

    // Returns false only for a stop. A file that fails to copy is recorded in result.failed and
    // the loop goes on, and a missing source counts neither as copied nor as failed.
    auto copyAll = [&](const QList<QPair<QString, QString>> &list, const QString &phase) {
        if (progress) {
            progress->SetPhase(phase);
            progress->SetProgressMax(list.size());
            progress->SetProgressValue(1);
        }
        for (int i = 0; i < list.size(); ++i) {
            if (stop && stop()) {
                result.cancelled = true;
                return false;
            }
            const auto &[source, name] = list[i];
            if (progress) {
                progress->SetProgressValue(i + 1);
                progress->SetItem(source);
            }
            if (!QFileInfo(source).isFile())
                continue; // nothing to copy: not every file exists everywhere
            const QString dest = to + name;
            QDir().mkpath(QFileInfo(dest).path());
            if (CopyReplacing(source, dest))
                ++result.copied;
            else
                result.failed << source;
        }
        return true;
    };

    // The order matters: the first pass also copies the user's tamso.tmf, which the write below
    // replaces. A stop in either pass skips that write.
    if (copyAll(files, QStringLiteral("Copying Tamsorin runtime files...")) && withCatalogs
        && copyAll(catalogs, QStringLiteral("Copying all catalogs in Favorites ..."))) {
        // The copy's favorites name the copied catalogs, so that each still
        // finds its own where a second one of the same name was renamed.
        FavoritesList copied = favorites;
        for (FavoritesFolder &folder : copied.folders)
            for (FavoritesItem &item : folder.items)
                for (const auto &[source, name] : catalogs)
                    if (source == item.path && QFileInfo::exists(to + name)) {
                        // Reached only when the copy is there; an item whose catalog did not
                        // arrive keeps its original path.
                        item.path = to + name;
                        break;
                    }
        QString error;
        if (!WriteFavoritesFile(to + QStringLiteral("tamso.tmf"), copied, &error))
            result.failed << to + QStringLiteral("tamso.tmf");
    }
    if (!result.cancelled) {
        // Opening for writing is enough to create the empty marker. This happens even when some
        // files failed, but not after a stop.
        QFile marker(to + QLatin1String(kPortableMarker));
        if (!marker.open(QIODevice::WriteOnly))
            result.failed << marker.fileName();
    }
    // Stopped and finished builds both pass through here, so the busy state ends in either case.
    if (progress)
        progress->Hide();
    if (busy)
        busy->SetBusy(false);
    return result;
}

QString PortableBuildMessage(const PortableBuildResult &result, const QString &target)
{
    if (result.ok())
        return QStringLiteral("Created Tamsorin Portable in '") + target + QStringLiteral("'.");
    return QStringLiteral("Tamsorin Portable in '") + target + QStringLiteral("' is incomplete. These files could not be copied:\r\n\r\n")
        + result.failed.join(QStringLiteral("\r\n"));
}

} // namespace tamso
