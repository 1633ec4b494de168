/*
 * Reads a folder in one readdir pass and splits its entries into a file count and a list of
 * subfolder names, calling fstatat only where the listing does not settle an entry's type.
 */
#include "platform/dir_count.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace tamso {

namespace {

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

} // namespace

bool CountFolderEntries(const QString &folder, bool withHidden, FolderCount *count)
{
    count->subfolders.clear();
    count->files = 0;
    const QByteArray native = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(native.constData()));
    if (!dir)
        return false;
    const int fd = ::dirfd(dir.get());
    while (const dirent *d = ::readdir(dir.get())) {
        const char *name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool isFolder = d->d_type == DT_DIR;
        bool isFolderLink = false;
        // Some file systems report no type at all, and a link has to be followed to see whether it
        // leads to a folder. An entry whose lookup fails is not counted.
        if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
            struct stat st {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            isFolder = S_ISDIR(st.st_mode);
            if (S_ISLNK(st.st_mode)) {
                struct stat target {};
                // A dangling link fails here and therefore counts as a file.
                isFolderLink = ::fstatat(fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode);
            }
        }
        if (isFolderLink)
            continue;
        if (!isFolder) {
            ++count->files;
            continue;
        }
        // A hidden folder that is left out is not counted as a file either.
        if (name[0] != '.' || withHidden)
            count->subfolders.append(QFile::decodeName(name));
    }
    return true;
}

} // namespace tamso
