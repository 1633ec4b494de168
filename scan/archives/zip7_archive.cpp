/*
 * Listing and extraction each settle one format first, from the caller's kind or, failing that,
 * from the path. A listing sends 7-Zip files through ListInWorker and reads the others here, entry
 * by entry; both routes feed the same sink callback. Extraction probes the file, then hands
 * RunExtraction a plan whose callbacks carry the choice of entries, the password, the replace
 * question and the stop request. In the results of a listing, ok and complete are separate: a
 * damaged or stopped listing still has ok set, while complete is false.
 */
#include "scan/archives/zip7_archive.h"

#include "scan/archives/archive_extract.h"

#include <QDir>

namespace tamso {

// An empty kindWord leaves no double space: "ZIP" gives "a valid ZIP archive.", an empty one "a
// valid archive.".
QString NotAnArchiveText(const QString &path, const QString &kindWord)
{
    return QStringLiteral("Unable to open the '") + path + QStringLiteral("' file : it does not appear to be a valid ")
        + (kindWord.isEmpty() ? QString() : kindWord + u' ') + QStringLiteral("archive.\n\n")
        + QStringLiteral("If you download this file, try downloading the file again.");
}

ArchiveResult List7Zip(const QString &path, ArchiveEntrySink &sink, ArchivePrompts &prompts, int kind)
{
    ArchiveResult result;
    const LaFormat format = LaFormatOfKind(kind == kArchiveNone ? ArchiveKindFromPath(path) : kind);
    const bool view = !sink.IntoCatalog();
    bool begun = false;
    // The view is begun only when the first entry arrives, so a file that fails to open never
    // begins one. An archive without entries reaches EndArchiveView without BeginArchiveView too.
    const auto add = [&](const LaEntryInfo &info) {
        if (view && !begun) {
            sink.BeginArchiveView();
            begun = true;
        }
        sink.AddArchiveEntry(info.path, info.size, info.date);
    };
    const auto notOpened = [&] {
        result.complete = false;
        result.message = NotAnArchiveText(path, QString());
        if (view) {
            prompts.ShowError(result.message);
            sink.EndArchiveView(path);
            return;
        }
        // A scan goes on quietly past files that only look like archives.
        result.ok = true;
    };

    if (format == LaFormat::SevenZip) {
        QString why;
        const WorkerListing outcome = ListInWorker(path, format, add, [&] { return prompts.StopRequested(); }, &why);
        if (outcome == WorkerListing::NotOpened) {
            notOpened();
            return result;
        }
        // Entries passed to add before the damage or the limit stay in the sink; only complete is
        // cleared, and ok is still set below.
        if (outcome == WorkerListing::Damaged || outcome == WorkerListing::OverLimits) {
            result.complete = false;
            result.message = IncompleteListingText(path, why);
            prompts.ShowError(result.message);
        } else if (outcome == WorkerListing::Stopped) {
            result.complete = false;
        }
        result.ok = true;
        if (view)
            sink.EndArchiveView(path);
        return result;
    }

    LaArchive reader;
    if (!reader.Open({path}, [&](const QString &entry) { return prompts.AskArchivePassword(path, entry); }, format)) {
        notOpened();
        return result;
    }
    LaEntryInfo info;
    for (;;) {
        const LaArchive::Step step = reader.Next(info);
        if (step == LaArchive::Step::End)
            break;
        if (step == LaArchive::Step::Damaged) {
            result.complete = false;
            result.message = IncompleteListingText(path, reader.Error());
            prompts.ShowError(result.message);
            break;
        }
        // The entry is added before the stop request is looked at, so the one just read is kept.
        add(info);
        // Esc, confirmed: the rows so far stay, the listing is not whole.
        if (prompts.StopRequested()) {
            result.complete = false;
            break;
        }
    }
    result.ok = true;
    if (view)
        sink.EndArchiveView(path);
    return result;
}

ArchiveResult Extract7Zip(const QString &archivePath, QString &destination, const QString &entry,
                          ArchivePrompts &prompts, int kind)
{
    ArchiveResult result;
    const LaFormat format = LaFormatOfKind(kind == kArchiveNone ? ArchiveKindFromPath(archivePath) : kind);
    {
        // Probing comes before mkpath, so a file that is no archive leaves no new folder behind.
        // The block closes the probe's scope before the extraction starts.
        LaArchive probe;
        if (!probe.Open({archivePath}, {}, format)) {
            // Said, as the listing says it: otherwise the extraction ends
            // as if it had been done.
            result.complete = false;
            result.message = NotAnArchiveText(archivePath, QString());
            prompts.ShowError(result.message);
            return result;
        }
    }
    QDir().mkpath(destination);
    destination = AddTrailingSlash(destination);

    const QString wantedPath = StoredEntryPath(entry);
    ExtractPlan plan;
    plan.volumes = {archivePath};
    plan.format = format;
    plan.destination = destination;
    if (!entry.isEmpty()) {
        // The separator is part of the prefix test: for a wantedPath of "docs", "docs\a.txt"
        // matches but "docs2\a.txt" does not.
        plan.wanted = [&](const LaEntryInfo &info) {
            return info.path == wantedPath || info.path.startsWith(wantedPath + u'\\');
        };
    }
    plan.password = [&](const QString &name) { return prompts.AskArchivePassword(archivePath, name); };
    // A file already in the folder is replaced only when the user says so.
    bool replaceAll = false;
    // replaceAll is declared outside this callback, so its value lasts from one file to the next.
    plan.beforeWrite = [&](const LaEntryInfo &info, const QString &, bool exists) {
        return exists ? AskBeforeReplacing(prompts, info.path, replaceAll) : WriteDecision::Write;
    };
    plan.onEntryProblem = [](const LaEntryInfo &, ProblemKind, const QString &) { return true; };
    plan.stop = [&] { return prompts.StopRequested(); };
    const ExtractReport report = RunExtraction(plan);

    QStringList lines = report.problems;
    if (report.damaged)
        lines << IncompleteListingText(archivePath, report.damage);
    // After damage the entry may lie beyond the part that was read, so it is not reported as
    // absent.
    if (!entry.isEmpty() && report.wantedSeen == 0 && !report.damaged)
        lines << QStringLiteral("The entry '") + entry + QStringLiteral("' is not in the archive.");
    // A cancelled extraction is not ok, yet it shows no box unless there are problems to list.
    result.ok = lines.isEmpty() && !report.cancelled;
    result.complete = result.ok;
    if (!lines.isEmpty()) {
        result.message = lines.join(u'\n');
        prompts.ShowError(result.message);
    }
    return result;
}

} // namespace tamso
