// Batch copy, move and delete of files and folders.
//
// Every program that copies, moves or deletes what the user picked goes
// through here.  Three promises hold for every operation:
// - nothing existing is ever replaced silently: when a target already exists
//   the clash is put to a FileOpsPrompt, and without a prompt the item is
//   skipped;
// - each item gets its own outcome, so a caller can update exactly the rows
//   that changed after a partly failed batch;
// - a delete either moves the item to the freedesktop trash or removes it for
//   good, as the caller chose; a failed trash move is reported, never turned
//   into a permanent delete behind the caller's back.
//
// No widgets here: the questions go through the abstract prompt, which the
// window code implements with message boxes and tests with scripted answers.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tamso {

enum class ClashAnswer {
    Replace,    // replace this target
    ReplaceAll, // replace this and every later clash of the batch
    Skip,       // leave this item alone
    SkipAll,    // skip this and every later clash of the batch
    Cancel      // stop the batch; this item and the rest are not touched
};

class FileOpsPrompt {
public:
    virtual ~FileOpsPrompt() = default;
    // target exists; source is what would replace it.
    virtual ClashAnswer AskClash(const QString &source, const QString &target) = 0;
};

enum class ItemOutcome { Done, Skipped, Failed, Cancelled };

struct FileOpsItem {
    QString source;
    QString target; // empty for a delete
    ItemOutcome outcome = ItemOutcome::Cancelled;
    QString error;  // system text for a failure
};

struct FileOpsResult {
    std::vector<FileOpsItem> items;
    bool cancelled = false;

    bool AllDone() const;
    int DoneCount() const;
};

enum class DeleteMode { ToTrash, Permanently };

class FileOps {
public:
    // Called before each item with its index and source; returning false
    // stops the batch (the remaining items are Cancelled).
    using Progress = std::function<bool(int index, const QString &source)>;

    explicit FileOps(FileOpsPrompt *prompt = nullptr) : prompt_(prompt) {}
    void SetProgress(Progress progress) { progress_ = std::move(progress); }

    // One target per source, in the same order.  A move to a new name in the
    // same folder is a rename.  Folders are copied recursively; symbolic
    // links are copied as links, never followed.
    FileOpsResult Copy(const QStringList &sources, const QStringList &targets);
    FileOpsResult Move(const QStringList &sources, const QStringList &targets);
    FileOpsResult Delete(const QStringList &paths, DeleteMode mode);

private:
    enum class Kind { Copy, Move };
    FileOpsResult Transfer(Kind kind, const QStringList &sources, const QStringList &targets);
    bool ResolveClash(const QString &source, const QString &target, bool &replace, bool &cancel);

    FileOpsPrompt *prompt_;
    Progress progress_;
    bool replaceAll_ = false;
    bool skipAll_ = false;
};

} // namespace tamso
