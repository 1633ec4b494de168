#include "platform/dir_listing.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace tamso {

namespace {

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

DirEntry::Kind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return DirEntry::Kind::File;
    if (S_ISDIR(mode))
        return DirEntry::Kind::Folder;
    return DirEntry::Kind::Special;
}

} // namespace

bool DirEntryNameLess(const QString &a, const QString &b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a.compare(b, Qt::CaseSensitive) < 0;
}

bool ListDirectory(const QString &folder, QList<DirEntry> *entries)
{
    entries->clear();
    const QByteArray native = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(native.constData()));
    if (!dir)
        return false;
    const int fd = ::dirfd(dir.get());
    while (const dirent *d = ::readdir(dir.get())) {
        const char *name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;   // vanished since it was listed
        DirEntry entry;
        entry.name = QFile::decodeName(name);
        entry.hidden = name[0] == '.';
        if (S_ISLNK(st.st_mode)) {
            struct stat target {};
            if (::fstatat(fd, name, &target, 0) != 0) {
                entry.kind = DirEntry::Kind::Special;   // dangling
            } else if (S_ISDIR(target.st_mode)) {
                entry.kind = DirEntry::Kind::FolderLink;
            } else {
                entry.kind = KindOf(target.st_mode);
                if (entry.kind == DirEntry::Kind::File)
                    st = target;   // a link to a file stands for the file
            }
        } else {
            entry.kind = KindOf(st.st_mode);
        }
        if (entry.kind == DirEntry::Kind::File)
            entry.size = quint64(st.st_size);
        entry.modifiedSeconds = st.st_mtim.tv_sec;
        entry.modifiedNanoseconds = qint32(st.st_mtim.tv_nsec);
        entries->append(std::move(entry));
    }
    std::sort(entries->begin(), entries->end(),
              [](const DirEntry &a, const DirEntry &b) { return DirEntryNameLess(a.name, b.name); });
    return true;
}

} // namespace tamso
