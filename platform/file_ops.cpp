#include "platform/file_ops.h"

#include "platform/trash.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <cstdio>
#include <unistd.h>

#include <string>
#include <vector>

namespace tamso {

namespace {

std::string Native(const QString &path) { return QFile::encodeName(path).toStdString(); }

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// rename(2) replaces an existing target without a word; this form refuses.
// Returns 0, or the errno.  EINVAL/ENOSYS mean the file system cannot do it.
int RenameNoReplace(const std::string &from, const std::string &to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    // Fallback for file systems without the flag: link() fails when the
    // target exists, which keeps the no-replace promise for files.
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (link(from.c_str(), to.c_str()) != 0)
            return errno;
        if (unlink(from.c_str()) != 0) {
            const int error = errno;
            unlink(to.c_str()); // the source stays: take the new name back
            return error;
        }
        return 0;
    }
    if (lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int RemoveTreeEntry(const char *path, const struct stat *, int flag, struct FTW *)
{
    return (flag == FTW_DP ? rmdir(path) : unlink(path)) == 0 ? 0 : errno;
}

int RemoveTree(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return unlink(path.c_str()) == 0 ? 0 : errno;
    return nftw(path.c_str(), RemoveTreeEntry, 32, FTW_DEPTH | FTW_PHYS);
}

int CopyFileData(int in, int out)
{
    // copy_file_range lets the kernel (or a reflinking file system) do the
    // work; plain read/write covers the file systems that refuse it.
    for (;;) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
                break;
            return errno;
        }
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer.data() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            done += w;
        }
    }
}

// Copies source to the new name `to`, which must not exist.  Folders are
// copied recursively, links as links; FIFOs, sockets and devices are refused
// (opening a FIFO would block).  With `durable`, every file's data is on the
// disc before the call returns.
int CopyEntry(const std::string &from, const std::string &to, bool durable)
{
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return errno;
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> link(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(from.c_str(), link.data(), link.size() - 1);
        if (n < 0)
            return errno;
        link[size_t(n)] = '\0';
        return symlink(link.data(), to.c_str()) == 0 ? 0 : errno;
    }
    if (S_ISDIR(st.st_mode)) {
        if (mkdir(to.c_str(), 0700) != 0)
            return errno;
        DIR *dir = opendir(from.c_str());
        if (!dir)
            return errno;
        int error = 0;
        while (dirent *e = readdir(dir)) {
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
                continue;
            error = CopyEntry(from + '/' + e->d_name, to + '/' + e->d_name, durable);
            if (error)
                break;
        }
        closedir(dir);
        chmod(to.c_str(), st.st_mode & 07777);
        return error;
    }
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (in < 0)
        return errno;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        close(in);
        return error;
    }
    int error = CopyFileData(in, out);
    if (!error) {
        fchmod(out, st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        // A file system that cannot sync says so with EINVAL: nothing to wait for.
        if (durable && fsync(out) != 0 && errno != EINVAL && errno != ENOSYS)
            error = errno;
    }
    close(in);
    if (close(out) != 0 && !error)
        error = errno;
    return error;
}

std::string FolderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh name beside `target` for building a copy before it is put in place.
std::string StagingName(const std::string &target)
{
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = FolderOf(target) + "/.~tamso-" + std::to_string(getpid()) + '-' +
                           std::to_string(++counter);
        struct stat st;
        if (lstat(name.c_str(), &st) != 0 && errno == ENOENT)
            return name;
    }
    return {};
}

// Syncs a folder, so that the names just made in it are on the disc.  Best
// effort: not every file system syncs folders, and the copy is whole anyway.
void SyncFolder(const std::string &folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// Copies `from` to `to`: built under a staging name, then renamed into place,
// so that a failed copy never leaves a half-written target and a replace
// swaps the old target for the complete new one.  With `durable` (a move,
// whose source goes next), the copy and its name are on the disc before the
// call returns: a crash after the source was removed cannot leave an empty
// file in its place.
int CopyInto(const std::string &from, const std::string &to, bool replace, bool durable)
{
    const std::string staging = StagingName(to);
    if (staging.empty())
        return EEXIST;
    int error = CopyEntry(from, staging, durable);
    if (!error) {
        if (replace)
            error = rename(staging.c_str(), to.c_str()) == 0 ? 0 : errno;
        else
            error = RenameNoReplace(staging, to);
        if (error)
            RemoveTree(staging);
        else if (durable)
            SyncFolder(FolderOf(to));
        return error;
    }
    RemoveTree(staging);
    return error;
}

bool SameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the folder that is to receive `to` is the folder `source`
// itself or lies below it (links followed): a copy there would copy itself
// again and again.
bool InsideFolder(const struct stat &source, const std::string &to)
{
    std::string dir = FolderOf(to);
    for (int depth = 0; depth < 4096; ++depth) {
        struct stat st;
        if (stat(dir.c_str(), &st) == 0 && SameEntry(st, source))
            return true;
        if (dir == "/" || dir == ".")
            return false;
        dir = FolderOf(dir);
    }
    return false;
}

} // namespace

bool FileOpsResult::AllDone() const
{
    return !cancelled && DoneCount() == int(items.size());
}

int FileOpsResult::DoneCount() const
{
    int n = 0;
    for (const auto &item : items)
        n += item.outcome == ItemOutcome::Done;
    return n;
}

bool FileOps::ResolveClash(const QString &source, const QString &target, bool &replace, bool &cancel)
{
    replace = false;
    cancel = false;
    if (replaceAll_) {
        replace = true;
        return true;
    }
    if (skipAll_ || !prompt_)
        return false;
    switch (prompt_->AskClash(source, target)) {
    case ClashAnswer::ReplaceAll:
        replaceAll_ = true;
        [[fallthrough]];
    case ClashAnswer::Replace:
        replace = true;
        return true;
    case ClashAnswer::SkipAll:
        skipAll_ = true;
        return false;
    case ClashAnswer::Skip:
        return false;
    case ClashAnswer::Cancel:
        cancel = true;
        return false;
    }
    return false;
}

FileOpsResult FileOps::Transfer(Kind kind, const QStringList &sources, const QStringList &targets)
{
    FileOpsResult result;
    replaceAll_ = skipAll_ = false;
    result.items.resize(size_t(sources.size()));
    for (int i = 0; i < sources.size(); ++i) {
        FileOpsItem &item = result.items[size_t(i)];
        item.source = sources[i];
        item.target = i < targets.size() ? targets[i] : QString();
    }
    for (int i = 0; i < sources.size(); ++i) {
        FileOpsItem &item = result.items[size_t(i)];
        if (result.cancelled || (progress_ && !progress_(i, item.source))) {
            result.cancelled = true;
            continue; // stays Cancelled
        }
        if (item.target.isEmpty()) {
            item.outcome = ItemOutcome::Failed;
            item.error = ErrorText(ENOENT);
            continue;
        }
        const std::string from = Native(item.source);
        const std::string to = Native(item.target);
        struct stat src, dst;
        if (lstat(from.c_str(), &src) != 0) {
            item.outcome = ItemOutcome::Failed;
            item.error = ErrorText(errno);
            continue;
        }
        if (S_ISDIR(src.st_mode) && InsideFolder(src, to)) {
            item.outcome = ItemOutcome::Failed;
            item.error = QStringLiteral("The destination folder is a subfolder of the source folder.");
            continue;
        }
        bool replace = false;
        if (lstat(to.c_str(), &dst) == 0) {
            if (SameEntry(src, dst)) {
                item.outcome = ItemOutcome::Failed;
                item.error = QStringLiteral("The source and destination are the same file.");
                continue;
            }
            bool cancel = false;
            if (!ResolveClash(item.source, item.target, replace, cancel)) {
                item.outcome = cancel ? ItemOutcome::Cancelled : ItemOutcome::Skipped;
                result.cancelled = cancel;
                continue;
            }
        }
        int error = 0;
        QString copiedOnly;
        if (kind == Kind::Move) {
            error = replace ? (rename(from.c_str(), to.c_str()) == 0 ? 0 : errno)
                            : RenameNoReplace(from, to);
            if (error == EXDEV) {
                // Another file system: copy completely, then remove the source.
                error = CopyInto(from, to, replace, true);
                if (!error) {
                    error = RemoveTree(from);
                    if (error)
                        copiedOnly = QStringLiteral("Copied, but the original could not be removed: ");
                }
            }
        } else {
            error = CopyInto(from, to, replace, false);
        }
        item.outcome = error ? ItemOutcome::Failed : ItemOutcome::Done;
        if (error)
            item.error = copiedOnly + ErrorText(error);
    }
    return result;
}

FileOpsResult FileOps::Copy(const QStringList &sources, const QStringList &targets)
{
    return Transfer(Kind::Copy, sources, targets);
}

FileOpsResult FileOps::Move(const QStringList &sources, const QStringList &targets)
{
    return Transfer(Kind::Move, sources, targets);
}

FileOpsResult FileOps::Delete(const QStringList &paths, DeleteMode mode)
{
    FileOpsResult result;
    result.items.resize(size_t(paths.size()));
    for (int i = 0; i < paths.size(); ++i)
        result.items[size_t(i)].source = paths[i];
    for (int i = 0; i < paths.size(); ++i) {
        FileOpsItem &item = result.items[size_t(i)];
        if (result.cancelled || (progress_ && !progress_(i, item.source))) {
            result.cancelled = true;
            continue;
        }
        const std::string path = Native(item.source);
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            item.outcome = ItemOutcome::Failed;
            item.error = ErrorText(errno);
            continue;
        }
        if (mode == DeleteMode::ToTrash) {
            // A refused item stays where it is; the caller decides whether
            // it is deleted for good.
            QString error;
            if (MoveToTrash(item.source, &error)) {
                item.outcome = ItemOutcome::Done;
            } else {
                item.outcome = ItemOutcome::Failed;
                item.error = error;
            }
            continue;
        }
        const int error = RemoveTree(path);
        item.outcome = error ? ItemOutcome::Failed : ItemOutcome::Done;
        if (error)
            item.error = ErrorText(error);
    }
    return result;
}

} // namespace tamso
