/*
 * Counts, lists and extracts the files of a cabinet through libarchive, opened with the cabinet
 * format only. CabName must be set before any of these calls; CheckName guards each of them.
 * Results reach the caller through the hooks FileFound, BeforeExtract and AfterExtract, which may
 * be left unset, and a failure is kept as a CabError. GetInfo and FileCount walk the entries
 * themselves, while Extract fills an ExtractPlan and leaves the walk and the writing to
 * RunExtraction. ListCab joins GetInfo to an ArchiveEntrySink, for the catalog scan as well as for
 * the archive view.
 */
#include "scan/archives/cab_archive.h"

#include "scan/archives/archive_extract.h"

#include <QFileInfo>

namespace tamso {

namespace {

// Both values are also cases in GetCabErrorText, which turns them into the text shown to the user.
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorInvalidData = 13;

// The folder keeps its trailing "\", so folder + name gives the path back unchanged, which ListCab
// relies on: "docs\a.txt" becomes "docs\" and "a.txt". The path must be in stored form, because
// "/" is not looked for.
void SplitCabPath(const QString &path, QString &folder, QString &name)
{
    const qsizetype cut = path.lastIndexOf(u'\\');
    folder = cut < 0 ? QString() : path.left(cut + 1);
    name = cut < 0 ? path : path.mid(cut + 1);
}

// Called after a failed open to choose the likelier reason: a file that is there must have bad
// content, and anything else, a folder included, counts as not found.
int OpenErrorCode(const QString &path)
{
    return QFileInfo(path).isFile() ? kErrorInvalidData : kErrorFileNotFound;
}

} // namespace

// Code 0 has no case on purpose of its callers: GetInfo and Extract pass 0 when the user stops,
// and rely on the default text "Extraction interrupted."
QString GetCabErrorText(int code)
{
    switch (code) {
    case 2: return QStringLiteral("The system cannot find the file specified.");
    case 3: return QStringLiteral("The system cannot find the path specified.");
    case 4: return QStringLiteral("The system cannot open the file.");
    case 5: return QStringLiteral("Access is denied.");
    case 8: return QStringLiteral("Not enough storage is available to process this command.");
    case 13: return QStringLiteral("Invalid data.");
    case 14: return QStringLiteral("Not enough storage is available to complete this operation.");
    case 15: return QStringLiteral("The system cannot find the drive specified.");
    case 19: return QStringLiteral("The media is write protected.");
    case 20: return QStringLiteral("The system cannot find the device specified.");
    case 21: return QStringLiteral("The device is not ready.");
    case 23: return QStringLiteral("Data error (cyclic redundancy check).");
    case 25: return QStringLiteral("The drive cannot locate a specific area or track on the disk.");
    case 26: return QStringLiteral("The specified disk or diskette cannot be accessed.");
    case 27: return QStringLiteral("The drive cannot find the sector requested.");
    case 29: return QStringLiteral("The system cannot write to the specified device.");
    case 30: return QStringLiteral("The system cannot read from the specified device.");
    case 31: return QStringLiteral("A device attached to the system is not functioning.");
    case 32: return QStringLiteral("The process cannot access the file because it is being used by another process.");
    case 33: return QStringLiteral("The process cannot access the file because another process has locked a portion of the file.");
    case 39: return QStringLiteral("The disk is full.");
    case 82: return QStringLiteral("The directory or file cannot be created.");
    case 111: return QStringLiteral("The file name is too long.");
    case 112: return QStringLiteral("There is not enough space on the disk.");
    case 123: return QStringLiteral("The filename, directory name, or volume label syntax is incorrect.");
    default: return QStringLiteral("Extraction interrupted.");
    }
}

// On failure the error is already stored with the caller's source name, so callers only return
// their own failure value.
bool cUnCab::CheckName(const QString &source)
{
    if (!CabName.isEmpty())
        return true;
    m_error = CabError{kCabNameMissing, source,
                       QStringLiteral("You must set the CabName property before taking any action on the CabFile object.")};
    return false;
}

// Walks the whole cabinet, since the count comes from the entries themselves; -1 means failure,
// with the reason in m_error. Folder entries are not counted.
int cUnCab::FileCount()
{
    if (!CheckName(QStringLiteral("CabFile")))
        return -1;
    LaArchive reader;
    if (!reader.Open({CabName}, {}, LaFormat::Cab)) {
        const int code = OpenErrorCode(CabName);
        m_error = CabError{code, QStringLiteral("CabFile"), GetCabErrorText(code)};
        return -1;
    }
    LaEntryInfo info;
    for (;;) {
        const LaArchive::Step step = reader.Next(info);
        if (step == LaArchive::Step::End)
            return m_fileCounter;
        // The data of each entry is skipped explicitly, so damaged data or a missing volume ends
        // the count with an error, not with a partial number.
        if (step == LaArchive::Step::Damaged || !reader.SkipData()) {
            m_error = CabError{kErrorInvalidData, QStringLiteral("CabFile"), GetCabErrorText(kErrorInvalidData)};
            return -1;
        }
        if (!info.isDir)
            ++m_fileCounter;
    }
}

// With an empty argument every file is reported through FileFound; with a name, the first match is
// reported and the walk ends. True means that the walk met no error, not that the name was found:
// a caller looking for one file learns that from FileFound being called. Files reported before a
// stop or damage are not taken back.
bool cUnCab::GetInfo(const QString &fileToInvestigate)
{
    if (!CheckName(QStringLiteral("CabFile")))
        return false;
    const QString source = QStringLiteral("CabFile.GetInfo");
    LaArchive reader;
    if (!reader.Open({CabName}, {}, LaFormat::Cab)) {
        const int code = OpenErrorCode(CabName);
        m_error = CabError{code, source, GetCabErrorText(code)};
        return false;
    }
    // Brings the argument to the form of info.path, so "docs/a.txt" matches the entry
    // "docs\a.txt". An empty argument stays empty and still means all files.
    const QString wanted = StoredEntryPath(fileToInvestigate);
    LaEntryInfo info;
    for (;;) {
        // Asked once before each entry, so that a long listing can be stopped between entries.
        if (m_prompts.StopRequested()) {
            m_error = CabError{0, source, GetCabErrorText(0)};
            return false;
        }
        const LaArchive::Step step = reader.Next(info);
        if (step == LaArchive::Step::End)
            return true;
        if (step == LaArchive::Step::Damaged) {
            m_error = CabError{kErrorInvalidData, source, GetCabErrorText(kErrorInvalidData) + u' ' + reader.Error()};
            return false;
        }
        if (info.isDir)
            continue;
        QString folder, name;
        SplitCabPath(info.path, folder, name);
        if (!wanted.isEmpty()) {
            if (info.path.compare(wanted, Qt::CaseInsensitive) == 0) {
                if (FileFound)
                    FileFound(name, info.date, info.size, folder);
                return true;
            }
            continue;
        }
        if (FileFound)
            FileFound(name, info.date, info.size, folder);
    }
}

// True when the run ended without an error, even if files were skipped; false after an error,
// which is also shown, or after Cancel in the replace question, which is not. onEntryProblem is
// left unset, so the first entry that fails ends the run. The hooks below capture local variables
// by reference, which holds because RunExtraction is done with the plan before this method
// returns.
bool cUnCab::Extract(const QString &fileToExtract, const QString &outputPath, const QString &outputFile)
{
    if (!CheckName(QStringLiteral("CabFile"))) {
        m_prompts.ShowError(m_error.description);
        return false;
    }
    const QString wanted = StoredEntryPath(fileToExtract);
    ExtractPlan plan;
    plan.volumes = {CabName};
    plan.format = LaFormat::Cab;
    // Without an output folder the files go beside the cabinet.
    plan.destination = outputPath.isEmpty() ? QFileInfo(CabName).absolutePath() : outputPath;
    plan.wanted = [&](const LaEntryInfo &info) {
        return !info.isDir && (wanted.isEmpty() || info.path.compare(wanted, Qt::CaseInsensitive) == 0);
    };
    // A file already in the folder is replaced only when the user says so.
    bool replaceAll = false;
    // Tells Cancel in the replace question from a stop request. The report marks both as
    // cancelled, but only the stop gets a message.
    bool declined = false;
    // BeforeExtract is asked first, so a file it turns down never raises the replace question. Its
    // cancel flag skips that one file and the run goes on, whereas Cancel in the question ends the
    // run.
    plan.beforeWrite = [&](const LaEntryInfo &info, const QString &, bool exists) {
        bool cancel = false;
        if (BeforeExtract)
            BeforeExtract(info.path, cancel);
        if (cancel)
            return WriteDecision::Skip;
        if (!exists)
            return WriteDecision::Write;
        const WriteDecision decision = AskBeforeReplacing(m_prompts, info.path, replaceAll);
        declined = decision == WriteDecision::Cancel;
        return decision;
    };
    // The given name replaces the path of every wanted entry, so it suits a call that asks for a
    // single file.
    if (!outputFile.isEmpty())
        plan.targetName = [&](const LaEntryInfo &) { return outputFile; };
    plan.afterWrite = [&](const QString &target) {
        if (AfterExtract)
            AfterExtract(target);
    };
    plan.stop = [&] { return m_prompts.StopRequested(); };
    const ExtractReport report = RunExtraction(plan);
    // Cancel in the replace question ends the extraction without an error.
    if (declined && report.problems.isEmpty() && !report.damaged)
        return false;

    // The first reason that applies is reported, from the most specific to the least. The stop
    // comes before the test for a missing file, because a run stopped early may not have reached
    // the wanted entry yet. An empty wanted name with no files found is no error.
    QString message;
    if (!report.opened)
        message = GetCabErrorText(OpenErrorCode(CabName));
    else if (!report.problems.isEmpty())
        message = report.problems.join(u'\n');
    else if (report.damaged)
        message = GetCabErrorText(kErrorInvalidData) + u' ' + report.damage;
    else if (report.cancelled)
        message = GetCabErrorText(0);
    else if (!wanted.isEmpty() && report.wantedSeen == 0)
        message = QStringLiteral("The file '") + fileToExtract + QStringLiteral("' is not in the cabinet.");
    if (message.isEmpty())
        return true;
    // The code is 0 for every failure here; the description alone carries the reason.
    m_error = CabError{0, QStringLiteral("CabFile"), message};
    m_prompts.ShowError(message);
    return false;
}

// A failed listing can still have handed rows to the sink, so complete is set to false along with
// ok, and the caller can tell a partial list from a whole one.
ArchiveResult ListCab(const QString &path, ArchiveEntrySink &sink, ArchivePrompts &prompts)
{
    ArchiveResult result;
    cUnCab cab(prompts);
    cab.CabName = path;
    cab.FileFound = [&](const QString &name, double date, int64_t size, const QString &folder) {
        sink.AddArchiveEntry(folder + name, size, date);
    };
    // Only the archive view gets the Begin and End calls. End follows after a failure too, so that
    // the view's refill is always closed.
    const bool view = !sink.IntoCatalog();
    if (view)
        sink.BeginArchiveView();
    // The empty name asks for every file.
    result.ok = cab.GetInfo(QString());
    if (!result.ok) {
        result.complete = false;
        result.message = cab.LastError().description;
        // A stop by the user is recorded in the result but raises no error box.
        if (!prompts.StopRequested())
            prompts.ShowError(QStringLiteral("Unable to read the cabinet '") + path + QStringLiteral("': ") + result.message);
    }
    if (view)
        sink.EndArchiveView(path);
    return result;
}

} // namespace tamso
