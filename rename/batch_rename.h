// Clash-safe batch rename and copy, shared by the two renamers.
//
// A rename run never loses or overwrites a file.  The whole batch is checked
// before anything moves: two requests that want the same name, a name that
// already belongs to a file outside the batch, and a name longer than its
// folder's file system takes, stop the run.  Requests whose
// new name still belongs to another file of the batch (renumbering IMG_1 ..
// IMG_9 one up, a swap, a case-only change on a case-insensitive mount) move
// in two steps through a hidden temporary name in the same folder.  Every
// single step refuses to replace what it finds (RenameNoReplace), so a file
// that appears between the check and the run is never overwritten either;
// the request then fails and its file stays where it was.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace renamers {

// The folder of a file path with its trailing "/" ("" for a bare name), and
// the file's name.
QString FolderOf(const QString &path);
QString NameOf(const QString &path);

struct RenameRequest {
    QString source; // the file's path now
    QString target; // the path it is to have
};

enum class ClashKind {
    SourceMissing,    // the file to rename or copy is gone
    SameTarget,       // two requests of the batch want the same new path
    TargetExists,     // the new path belongs to a file outside the batch
    NameTooLong,      // the new name is longer than the file system allows
};

struct BatchClash {
    ClashKind kind;
    int item;        // index of the request
    int other = -1;  // SameTarget: the earlier request that wants the path
};

enum class ItemOutcome {
    NotRun,     // the batch was refused, or the step never started
    Unchanged,  // the new path is the old one
    Done,       // renamed or copied
    Failed,     // the step failed; the file kept its name (see path)
};

struct ItemResult {
    ItemOutcome outcome = ItemOutcome::NotRun;
    QString path;    // where the file is after the run
    QString message; // why the step failed
};

struct BatchResult {
    std::vector<BatchClash> clashes; // not empty: nothing was touched
    std::vector<ItemResult> items;   // one per request, in request order
    int done = 0;
    int failed = 0;
    bool refused() const { return !clashes.empty(); }
};

// Checks a rename batch without touching anything.
std::vector<BatchClash> CheckRenameBatch(const std::vector<RenameRequest> &requests);

// Checks, then renames every request when nothing clashes.
BatchResult RunRenameBatch(const std::vector<RenameRequest> &requests);

// Checks a copy batch (targets must be new paths, distinct from each other).
std::vector<BatchClash> CheckCopyBatch(const std::vector<RenameRequest> &requests);

// Checks, then copies every request when nothing clashes.  A copy is written
// to a temporary file beside its target and given the target's name only
// when complete, so a failed copy leaves no half file under the new name.
BatchResult RunCopyBatch(const std::vector<RenameRequest> &requests);

// One text line for a clash, naming the files by their names.
QString DescribeClash(const BatchClash &clash, const std::vector<RenameRequest> &requests);

// A name as a message shows it: a long one keeps its start and its end with
// "..." between them, because a message box cannot wrap a word and would
// cut the line off at its edge.
QString ShownName(const QString &name);

// The longest name, in bytes, that the file system of folder takes (255
// when the folder cannot be asked, for instance because it does not exist
// yet).
qint64 LongestNameIn(const QString &folder);

// Renames one file to the first free name of base + ext, base + "-1" + ext,
// base + "-2" + ext, ... in folder (which ends with "/").  A candidate that
// is the file's own path counts as done without a move (Unchanged), so a
// second run over renamed files changes nothing.
ItemResult RenameToFreeName(const QString &source, const QString &folder,
                            const QString &base, const QString &ext);

} // namespace renamers
