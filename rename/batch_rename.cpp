#include "rename/batch_rename.h"

#include "common/path_helpers.h"
#include "platform/no_replace_rename.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>

#include <optional>

#include <unistd.h>

namespace renamers {

using tamso::EntryIdentity;
using tamso::ErrorNumberText;
using tamso::NoReplaceResult;
using tamso::NoReplaceStatus;
using tamso::RenameNoReplace;

QString FolderOf(const QString &path)
{
    return tamso::GetParentFolder(path, true, tamso::PathStyle::Posix);
}

QString NameOf(const QString &path)
{
    return tamso::GetFileName(path, tamso::PathStyle::Posix);
}

qint64 LongestNameIn(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    const long longest = pathconf(native.constData(), _PC_NAME_MAX);
    return longest > 0 ? longest : 255;
}

QString ShownName(const QString &name)
{
    constexpr qsizetype kEnds = 30;
    if (name.size() <= 2 * kEnds + 3)
        return name;
    return name.left(kEnds) + QStringLiteral("...") + name.right(kEnds);
}

namespace {

// A hidden name beside `path` that is free now and is none of the batch's
// targets.  The two-step moves park files there.
QString ParkingName(const QString &path, const QSet<QString> &reserved)
{
    for (;;) {
        const QString candidate = FolderOf(path) + QStringLiteral(".tamso-rename-")
            + QString::number(QRandomGenerator::global()->generate64(), 36);
        if (!reserved.contains(candidate) && !QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

QString StepMessage(const NoReplaceResult &result)
{
    if (result.status == NoReplaceStatus::TargetExists)
        return QStringLiteral("A file with the new name already exists.");
    return ErrorNumberText(result.errorNumber);
}

// True when `a` and `b` name the same entry although the texts differ: a
// case-insensitive mount answering for a name that differs only by case.
bool SameEntryByCase(const QString &a, const QString &b)
{
    if (a.compare(b, Qt::CaseInsensitive) != 0)
        return false;
    const auto ida = EntryIdentity(a);
    return ida && ida == EntryIdentity(b);
}

struct Checked {
    std::vector<BatchClash> clashes;
    std::vector<bool> unchanged;
    std::vector<bool> parked;   // target still held by a file of the batch
};

Checked Check(const std::vector<RenameRequest> &requests, bool copying)
{
    Checked out;
    const int n = static_cast<int>(requests.size());
    out.unchanged.assign(n, false);
    out.parked.assign(n, false);

    QHash<QString, int> sourceIndex;
    QMultiHash<QString, int> sourceByFoldedCase;
    QHash<QString, int> targetIndex;
    QHash<QString, qint64> longestName; // per target folder
    sourceIndex.reserve(n);
    targetIndex.reserve(n);
    for (int i = 0; i < n; ++i) {
        sourceIndex.insert(requests[i].source, i);
        if (!copying)
            sourceByFoldedCase.insert(requests[i].source.toCaseFolded(), i);
    }

    for (int i = 0; i < n; ++i) {
        const RenameRequest &r = requests[i];
        if (!EntryIdentity(r.source)) {
            out.clashes.push_back({ClashKind::SourceMissing, i});
            continue;
        }
        // A name the file system cannot take would fail only when its turn
        // comes, after the files before it had moved.
        const QString folder = FolderOf(r.target);
        auto longest = longestName.constFind(folder);
        if (longest == longestName.constEnd())
            longest = longestName.insert(folder, LongestNameIn(folder));
        if (QFile::encodeName(NameOf(r.target)).size() > longest.value()) {
            out.clashes.push_back({ClashKind::NameTooLong, i});
            continue;
        }
        if (const auto seen = targetIndex.constFind(r.target); seen != targetIndex.constEnd()) {
            out.clashes.push_back({ClashKind::SameTarget, i, seen.value()});
            continue;
        }
        targetIndex.insert(r.target, i);

        if (!copying && r.target == r.source) {
            out.unchanged[i] = true;
            continue;
        }
        if (!copying) {
            if (const auto holder = sourceIndex.constFind(r.target); holder != sourceIndex.constEnd()) {
                out.parked[i] = true;
                continue;
            }
        }
        if (!EntryIdentity(r.target))
            continue;
        if (!copying) {
            // A case-insensitive mount answers for a name that differs only
            // by case: the holder may be this file or another of the batch.
            bool held = false;
            const auto range = sourceByFoldedCase.equal_range(r.target.toCaseFolded());
            for (auto it = range.first; it != range.second && !held; ++it)
                held = SameEntryByCase(requests[it.value()].source, r.target);
            if (held) {
                out.parked[i] = true;
                continue;
            }
        }
        out.clashes.push_back({ClashKind::TargetExists, i});
    }
    return out;
}

bool CopyContents(const QString &source, const QString &target, QString *message)
{
    // Opening a named pipe would wait for a writer, a device would never
    // end: only files are copied.
    if (!QFileInfo(source).isFile()) {
        *message = QStringLiteral("Only files can be copied.");
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *message = in.errorString();
        return false;
    }
    const QString parking = ParkingName(target, {});
    QFile out(parking);
    // NewOnly: O_EXCL, so the parking file is ours alone.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *message = out.errorString();
        return false;
    }
    QByteArray block;
    block.resize(1 << 20);
    bool ok = true;
    for (;;) {
        const qint64 got = in.read(block.data(), block.size());
        if (got < 0) {
            *message = in.errorString();
            ok = false;
            break;
        }
        if (got == 0)
            break;
        // A write cut short (a full disc, a file-size limit) says why.
        *message = tamso::WriteAll(out, QByteArrayView(block.constData(), got));
        if (!message->isEmpty()) {
            ok = false;
            break;
        }
    }
    // The copy keeps the original's modification time: set after the last
    // write (the flush), which would otherwise change it again.
    if (ok) {
        *message = tamso::FlushAll(out);
        ok = message->isEmpty();
    }
    if (ok) {
        out.setPermissions(in.permissions());
        out.setFileTime(in.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime);
    }
    out.close();
    if (ok && out.error() != QFileDevice::NoError) {
        *message = out.errorString();
        ok = false;
    }
    if (ok) {
        const NoReplaceResult moved = RenameNoReplace(parking, target);
        if (moved.status != NoReplaceStatus::Done) {
            *message = StepMessage(moved);
            ok = false;
        }
    }
    if (!ok)
        QFile::remove(parking);
    return ok;
}

} // namespace

std::vector<BatchClash> CheckRenameBatch(const std::vector<RenameRequest> &requests)
{
    return Check(requests, false).clashes;
}

std::vector<BatchClash> CheckCopyBatch(const std::vector<RenameRequest> &requests)
{
    return Check(requests, true).clashes;
}

BatchResult RunRenameBatch(const std::vector<RenameRequest> &requests)
{
    BatchResult result;
    Checked checked = Check(requests, false);
    result.items.resize(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i)
        result.items[i].path = requests[i].source;
    if (!checked.clashes.empty()) {
        result.clashes = std::move(checked.clashes);
        return result;
    }

    QSet<QString> targets;
    for (const RenameRequest &r : requests)
        targets.insert(r.target);

    const int n = static_cast<int>(requests.size());
    std::vector<QString> parking(n);

    auto fail = [&](int i, const QString &message) {
        result.items[i].outcome = ItemOutcome::Failed;
        result.items[i].message = message;
        ++result.failed;
    };

    // Step 1: park every file whose new name another file of the batch
    // still holds.
    for (int i = 0; i < n; ++i) {
        if (!checked.parked[i])
            continue;
        // A parking name taken between the check and the rename is tried
        // again with another; the bound keeps a strange file system from
        // holding us here.
        for (int attempt = 0;; ++attempt) {
            const QString park = ParkingName(requests[i].source, targets);
            const NoReplaceResult moved = RenameNoReplace(requests[i].source, park);
            if (moved.status == NoReplaceStatus::TargetExists && attempt < 100)
                continue;
            if (moved.status == NoReplaceStatus::Done) {
                parking[i] = park;
                result.items[i].path = park;
            } else {
                fail(i, StepMessage(moved));
            }
            break;
        }
    }

    // Step 2: the direct renames, which free the names the parked files want.
    for (int i = 0; i < n; ++i) {
        ItemResult &item = result.items[i];
        if (checked.unchanged[i]) {
            item.outcome = ItemOutcome::Unchanged;
            continue;
        }
        if (checked.parked[i])
            continue;
        const NoReplaceResult moved = RenameNoReplace(requests[i].source, requests[i].target);
        if (moved.status == NoReplaceStatus::Done) {
            item.outcome = ItemOutcome::Done;
            item.path = requests[i].target;
            ++result.done;
        } else {
            fail(i, StepMessage(moved));
        }
    }

    // Step 3: the parked files take their new names; one that cannot goes
    // back to its old name, or, when even that is taken, stays parked and
    // says where it is.
    for (int i = 0; i < n; ++i) {
        if (parking[i].isEmpty())
            continue;
        ItemResult &item = result.items[i];
        const NoReplaceResult moved = RenameNoReplace(parking[i], requests[i].target);
        if (moved.status == NoReplaceStatus::Done) {
            item.outcome = ItemOutcome::Done;
            item.path = requests[i].target;
            ++result.done;
            continue;
        }
        QString message = StepMessage(moved);
        if (RenameNoReplace(parking[i], requests[i].source).status == NoReplaceStatus::Done) {
            item.path = requests[i].source;
        } else {
            message += QStringLiteral(" The file was kept as \"%1\".").arg(NameOf(parking[i]));
        }
        fail(i, message);
    }
    return result;
}

BatchResult RunCopyBatch(const std::vector<RenameRequest> &requests)
{
    BatchResult result;
    result.items.resize(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i)
        result.items[i].path = requests[i].source;
    result.clashes = CheckCopyBatch(requests);
    if (!result.clashes.empty())
        return result;

    for (std::size_t i = 0; i < requests.size(); ++i) {
        ItemResult &item = result.items[i];
        const QString folder = FolderOf(requests[i].target);
        QString message;
        if (!folder.isEmpty() && !QDir().mkpath(folder)) {
            message = QStringLiteral("The folder cannot be created.");
        } else if (CopyContents(requests[i].source, requests[i].target, &message)) {
            item.outcome = ItemOutcome::Done;
            ++result.done;
            continue;
        }
        item.outcome = ItemOutcome::Failed;
        item.message = message;
        ++result.failed;
    }
    return result;
}

QString DescribeClash(const BatchClash &clash, const std::vector<RenameRequest> &requests)
{
    const RenameRequest &r = requests[static_cast<std::size_t>(clash.item)];
    switch (clash.kind) {
    case ClashKind::SourceMissing:
        return QStringLiteral("%1: the file no longer exists.").arg(ShownName(NameOf(r.source)));
    case ClashKind::SameTarget:
        return QStringLiteral("%1 and %2 would both be named %3.")
            .arg(ShownName(NameOf(requests[static_cast<std::size_t>(clash.other)].source)),
                 ShownName(NameOf(r.source)), ShownName(NameOf(r.target)));
    case ClashKind::TargetExists:
        return QStringLiteral("%1: a file named %2 already exists.")
            .arg(ShownName(NameOf(r.source)), ShownName(NameOf(r.target)));
    case ClashKind::NameTooLong:
        return QStringLiteral("%1: the new name is too long for the file system (%2 bytes, at most %3).")
            .arg(ShownName(NameOf(r.source)))
            .arg(QFile::encodeName(NameOf(r.target)).size())
            .arg(LongestNameIn(FolderOf(r.target)));
    }
    return QString();
}

ItemResult RenameToFreeName(const QString &source, const QString &folder,
                            const QString &base, const QString &ext)
{
    ItemResult item;
    item.path = source;
    // Ten thousand photos of one second would be a camera's fault, not ours;
    // the bound only keeps a broken file system from looping us forever.
    for (int counter = 0; counter < 10000; ++counter) {
        const QString candidate = folder + base
            + (counter == 0 ? QString() : QStringLiteral("-") + QString::number(counter)) + ext;
        if (candidate == source) {
            item.outcome = ItemOutcome::Unchanged;
            return item;
        }
        const NoReplaceResult moved = RenameNoReplace(source, candidate);
        if (moved.status == NoReplaceStatus::Done) {
            item.outcome = ItemOutcome::Done;
            item.path = candidate;
            return item;
        }
        if (moved.status == NoReplaceStatus::Failed) {
            item.outcome = ItemOutcome::Failed;
            item.message = StepMessage(moved);
            return item;
        }
        if (SameEntryByCase(source, candidate)) {
            // Only the case changes, on a mount that ignores case: go
            // through a parking name.
            const QString park = ParkingName(source, {});
            if (RenameNoReplace(source, park).status == NoReplaceStatus::Done) {
                if (RenameNoReplace(park, candidate).status == NoReplaceStatus::Done) {
                    item.outcome = ItemOutcome::Done;
                    item.path = candidate;
                    return item;
                }
                if (RenameNoReplace(park, source).status != NoReplaceStatus::Done) {
                    item.outcome = ItemOutcome::Failed;
                    item.path = park;
                    item.message = QStringLiteral("The file was kept as \"%1\".").arg(NameOf(park));
                    return item;
                }
            }
        }
    }
    item.outcome = ItemOutcome::Failed;
    item.message = QStringLiteral("No free name was found.");
    return item;
}

} // namespace renamers
