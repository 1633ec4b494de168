/*
 * Renames an entry in up to three ways, each tried only when the one before is not supported.
 * RenameNoReplace starts with the renameat2 system call, goes on to link plus unlink for anything
 * but a directory, and ends with a check and a plain rename. An error that means a real failure
 * stops the chain and goes through Fail, which separates a taken name from the rest.
 */
#include "platform/no_replace_rename.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace tamso {

namespace {

NoReplaceResult Fail(int error)
{
    if (error == EEXIST || error == ENOTEMPTY)
        return {NoReplaceStatus::TargetExists, error};
    return {NoReplaceStatus::Failed, error};
}

int RawRenameNoReplace(const char *from, const char *to)
{
#ifdef SYS_renameat2
    return static_cast<int>(syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
#else
    // Mimics a kernel without the call, so that RenameNoReplace takes its fallback path.
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

NoReplaceResult RenameNoReplace(const QString &from, const QString &to)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (src.isEmpty() || dst.isEmpty())
        return {NoReplaceStatus::Failed, ENOENT};

    if (RawRenameNoReplace(src.constData(), dst.constData()) == 0)
        return {NoReplaceStatus::Done, 0};
    const int first = errno;
    if (first != EINVAL && first != ENOSYS && first != EOPNOTSUPP)
        return Fail(first);

    // The file system does not know the flag.  A hard link cannot replace
    // anything, so link + unlink is just as safe where links exist.
    struct stat st {};
    if (lstat(src.constData(), &st) != 0)
        return Fail(errno);
    // Directories cannot be hard-linked, so they go straight to the check and rename.
    if (!S_ISDIR(st.st_mode)) {
        if (link(src.constData(), dst.constData()) == 0) {
            if (unlink(src.constData()) == 0)
                return {NoReplaceStatus::Done, 0};
            // Saved first, because the unlink that undoes the link may overwrite errno.
            const int error = errno;
            unlink(dst.constData()); // undo: the source is still there
            return Fail(error);
        }
        const int error = errno;
        // These four errors mean that no link can be made here, EMLINK because the inode has
        // reached its link limit. Others, such as EEXIST, are final.
        if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS && error != EMLINK)
            return Fail(error);
    }

    // No hard links here (vfat and friends): check, then rename.
    struct stat target {};
    if (lstat(dst.constData(), &target) == 0)
        return {NoReplaceStatus::TargetExists, EEXIST};
    // Only ENOENT lets the rename go ahead; after another error, such as EACCES, it is unknown
    // whether the target exists.
    if (errno != ENOENT)
        return Fail(errno);
    if (std::rename(src.constData(), dst.constData()) == 0)
        return {NoReplaceStatus::Done, 0};
    return Fail(errno);
}

std::optional<FileIdentity> EntryIdentity(const QString &path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

QString ErrorNumberText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace tamso
