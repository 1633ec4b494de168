/*
 * Lists ACE archives from their headers, and extracts them by letting unace unpack into a
 * temporary folder from which the chosen entries are moved. Both entry points begin with
 * ReadListing; ListAce passes on the entries found before any damage, while ExtractAce goes on
 * only with a complete listing. Extraction then checks the names, selects entries, runs unace and
 * calls MoveIntoPlace for each one. Problems with single entries are collected and shown together
 * at the end, so one bad entry does not hold up the others.
 */
#include "scan/archives/ace_archive.h"

#include "scan/archives/ace_reader.h"
#include "scan/archives/archive_extract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tamso {

namespace {

constexpr uint8_t kMethodBlocked = 2; // ACE 2.0
// Compared with the version in the main header, so it decides for all files of an archive at once:
// 20 passes, 21 does not.
constexpr uint8_t kUnaceHighestVersion = 20;

// True means only that a main header was found; callers still have to look at listing.complete. A
// file that cannot be opened gives the same false as one that is not ACE.
bool ReadListing(const QString &path, AceListing &listing)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    listing = ReadAceHeaders(file);
    return listing.isAce;
}

QString NotAceText(const QString &path)
{
    return QStringLiteral("Unable to open the '") + path + QStringLiteral("' file : it does not appear to be a valid ace archive.");
}

// Moves one extracted file or folder from the private folder into place.
QString MoveIntoPlace(const QString &from, const QString &root, const QStringList &parts, bool isDir)
{
    // Creates the parent folders one level at a time, because each must be checked for being a
    // link before anything is made below it; mkpath would follow links. For a/b/c.txt the loop
    // handles a and a/b. An empty return value means success.
    QString path = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += u'/' + parts[i];
        const QFileInfo info(path);
        // Asked before exists(), which follows links and so reports false for a link whose target
        // is gone.
        if (info.isSymLink())
            return QStringLiteral("it would be written through a link");
        if (!info.exists() && !QDir().mkdir(path))
            return QStringLiteral("The directory or file cannot be created.");
    }
    const QString target = root + u'/' + parts.join(u'/');
    if (QFileInfo(target).isSymLink())
        return QStringLiteral("it would be written through a link");
    // A folder is created rather than moved; the files in it arrive through their own entries.
    if (isDir)
        return QDir().mkpath(target) ? QString() : QStringLiteral("The directory or file cannot be created.");
    const QFileInfo source(from);
    // Checked before the old target is removed, so an entry that unace left out does not cost the
    // user the existing file.
    if (source.isSymLink() || !source.isFile())
        return QStringLiteral("unace did not extract it");
    // QFile::rename does not overwrite, so an existing file has to go first.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return QStringLiteral("The directory or file cannot be created.");
    return QFile::rename(from, target) ? QString() : QStringLiteral("The directory or file cannot be created.");
}

} // namespace

ArchiveResult ListAce(const QString &path, ArchiveEntrySink &sink, ArchivePrompts &prompts)
{
    ArchiveResult result;
    AceListing listing;
    // Begin and end of the view depend on this one value, so they stay paired, also when the
    // archive cannot be read.
    const bool view = !sink.IntoCatalog();
    if (view)
        sink.BeginArchiveView();
    if (!ReadListing(path, listing)) {
        result.complete = false;
        result.message = NotAceText(path);
        prompts.ShowError(result.message);
    } else {
        for (const AceEntry &e : listing.entries) {
            // The rest of a file begun in an earlier volume is not listed as a file of its own.
            if (e.ContinuedFromPrevious())
                continue;
            sink.AddArchiveEntry(StoredEntryPath(e.name), static_cast<int64_t>(e.originalSize), 0);
        }
        result.ok = listing.complete;
        if (!listing.complete) {
            result.complete = false;
            result.message = IncompleteListingText(path, listing.error);
            prompts.ShowError(result.message);
        }
    }
    if (view)
        sink.EndArchiveView(path);
    return result;
}

ArchiveResult ExtractAce(const QString &archivePath, const QString &entries, const QString &destination,
                         ArchivePrompts &prompts, const AceOptions &options)
{
    ArchiveResult result;
    result.complete = false;
    // Shows the message and returns a copy of the result, in which ok has not been set and
    // complete is false.
    auto fail = [&](const QString &message) {
        result.message = message;
        prompts.ShowError(message);
        return result;
    };

    AceListing listing;
    if (!ReadListing(archivePath, listing))
        return fail(NotAceText(archivePath));
    if (!listing.complete)
        return fail(IncompleteListingText(archivePath, listing.error));

    // unace writes every entry where its name says, so one hostile name
    // stops the whole extraction before unace runs.
    for (const AceEntry &e : listing.entries)
        if (SafeRelativeComponents(e.name).isEmpty())
            return fail(RefusedEntryText(StoredEntryPath(e.name)) + QStringLiteral("\nNothing was extracted from '") + archivePath + u'\'');

    const bool all = entries == u"*.*" || entries.isEmpty();
    const QString wanted = StoredEntryPath(entries);
    QStringList problems;
    bool stopped = false; // Cancel in the question, or the stop request
    // Points into listing.entries, which must not change while these pointers are in use.
    std::vector<const AceEntry *> chosen;
    for (const AceEntry &e : listing.entries) {
        if (e.ContinuedFromPrevious())
            continue;
        const QString name = StoredEntryPath(e.name);
        // Takes the entry itself or anything below it, ignoring case. The added backslash makes
        // "docs" match "docs\a.txt" but not "docs2\a.txt".
        if (!all && name.compare(wanted, Qt::CaseInsensitive) != 0 && !name.startsWith(wanted + u'\\', Qt::CaseInsensitive))
            continue;
        // Refused entries only add a problem; the remaining ones are still extracted. Folders pass
        // the compression test because they hold no data to unpack.
        if (e.IsEncrypted())
            problems << QStringLiteral("The entry '") + name + QStringLiteral("' is encrypted; unace cannot decrypt it.");
        else if (!e.IsDirectory() && (e.method >= kMethodBlocked || listing.versionNeeded > kUnaceHighestVersion))
            problems << QStringLiteral("The entry '") + name + QStringLiteral("' uses ACE 2.0 compression, which unace cannot extract.");
        else
            chosen.push_back(&e);
    }
    // An entry that matched but was refused has already left a problem, so this message is kept
    // for names that matched nothing.
    if (!all && chosen.empty() && problems.isEmpty())
        return fail(QStringLiteral("The entry '") + entries + QStringLiteral("' is not in the archive."));

    // With nothing to extract, unace is not looked for and the destination is not created.
    if (!chosen.empty()) {
        const QString program = options.unaceProgram.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("unace"))
                                                               : options.unaceProgram;
        if (program.isEmpty())
            return fail(QStringLiteral("ACE archives are extracted by the program unace, which is not installed."));
        const QString root = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
        if (!QDir().mkpath(root))
            return fail(QStringLiteral("The directory or file cannot be created."));
        // Inside the destination, so that moving the files is a rename.
        QTemporaryDir work(root + QStringLiteral("/.tamso-unace-XXXXXX"));
        // QTemporaryDir deletes its folder when it goes out of scope, on early returns too, and
        // with it whatever was not moved out.
        if (!work.isValid())
            return fail(QStringLiteral("The directory or file cannot be created."));
        // No entry name is passed to unace, so it unpacks the whole archive even when one entry is
        // wanted; the loop further down picks out the chosen ones.
        QProcess unace;
        unace.setWorkingDirectory(work.path());
        unace.setProcessChannelMode(QProcess::MergedChannels);
        // unace takes no destination: it extracts below its working folder.
        unace.start(program, {QStringLiteral("x"), QStringLiteral("-y"), QFileInfo(archivePath).absoluteFilePath()});
        // Gives unace an end of input, so a question from it cannot wait for an answer.
        unace.closeWriteChannel();
        // The -1 waits without a time limit; a stop request is looked at only after unace has
        // ended.
        if (!unace.waitForStarted() || !unace.waitForFinished(-1))
            return fail(QStringLiteral("The program unace could not be run."));
        const QString output = QString::fromLocal8Bit(unace.readAll()).trimmed();

        bool replaceAll = false;
        for (const AceEntry *e : chosen) {
            // Entries moved before the stop stay in the destination.
            if (prompts.StopRequested()) {
                stopped = true;
                break;
            }
            const QString name = StoredEntryPath(e->name);
            const QStringList parts = SafeRelativeComponents(name);
            const QString target = root + u'/' + parts.join(u'/');
            prompts.SetStatus(QStringLiteral("Extracting ") + GetEntryName(name));
            if (!e->IsDirectory() && QFileInfo::exists(target) && !replaceAll) {
                const ReplaceAnswer answer = prompts.ConfirmReplace(QStringLiteral("Overwrite existing file ") + name + u'?');
                if (answer == ReplaceAnswer::Cancel) {
                    stopped = true;
                    break;
                }
                // Declining a replacement is not a problem, so the extraction can still end as a
                // success.
                if (answer == ReplaceAnswer::No)
                    continue;
                if (answer == ReplaceAnswer::YesToAll)
                    replaceAll = true;
            }
            const QString why = MoveIntoPlace(work.path() + u'/' + parts.join(u'/'), root, parts, e->IsDirectory());
            if (!why.isEmpty())
                problems << QStringLiteral("The entry '") + name + QStringLiteral("' was not extracted: ") + why;
        }
        // A non-zero exit code alone is ignored when no problem was noted, since the wanted files
        // did arrive; an abnormal end is reported in any case. The last 400 characters of the
        // output are kept.
        if (unace.exitStatus() != QProcess::NormalExit || (unace.exitCode() != 0 && !problems.isEmpty()))
            problems << QStringLiteral("unace reported: ") + output.right(400);
    }
    if (!problems.isEmpty())
        return fail(problems.join(u'\n'));
    // Stopped part way: said by nobody, but no success either.
    if (stopped)
        return result;
    result.ok = true;
    result.complete = true;
    return result;
}

} // namespace tamso
