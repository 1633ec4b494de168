#include "platform/dir_listing.h"

#include "platform/text_codec.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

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

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW;

} // namespace

OpenFolder::~OpenFolder()
{
    Close();
}

OpenFolder::OpenFolder(OpenFolder &&other) noexcept : m_fd(other.m_fd), m_error(other.m_error)
{
    other.m_fd = -1;
}

OpenFolder &OpenFolder::operator=(OpenFolder &&other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        m_error = other.m_error;
        other.m_fd = -1;
    }
    return *this;
}

void OpenFolder::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool OpenFolder::Open(const QString &path)
{
    Close();
    // The folder named by the user may itself be reached through a link.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_error = m_fd < 0 ? errno : 0;
    return m_fd >= 0;
}

bool OpenFolder::OpenChild(const OpenFolder &parent, const DirEntry &entry)
{
    Close();
    if (!parent.IsOpen()) {
        m_error = EBADF;
        return false;
    }
    // O_NOFOLLOW: a folder swapped for a link since it was listed is not
    // entered.
    m_fd = ::openat(parent.fd(), entry.NativeName().constData(), kFolderFlags);
    m_error = m_fd < 0 ? errno : 0;
    return m_fd >= 0;
}

bool DirEntryNameLess(const QString &a, const QString &b)
{
    // Most names are ASCII: compared here with A-Z folded, as Qt folds
    // them, until a character outside ASCII leaves the rest to Qt.
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < shorter; ++i) {
        char16_t cx = x[i].unicode();
        char16_t cy = y[i].unicode();
        if ((cx | cy) >= 0x80)
            break;
        if (cx == cy)
            continue;
        if (cx >= u'A' && cx <= u'Z')
            cx += 0x20;
        if (cy >= u'A' && cy <= u'Z')
            cy += 0x20;
        if (cx != cy)
            return cx < cy;
    }
    if (i == shorter && a.size() != b.size())
        return a.size() < b.size();
    const int folded = a.compare(b, Qt::CaseInsensitive);
    if (folded != 0)
        return folded < 0;
    return a.compare(b, Qt::CaseSensitive) < 0;
}

bool ListDirectory(const OpenFolder &folder, QList<DirEntry> *entries, QList<DirProblem> *problems, int *error)
{
    entries->clear();
    if (problems)
        problems->clear();
    *error = 0;
    if (!folder.IsOpen()) {
        *error = folder.error() ? folder.error() : EBADF;
        return false;
    }
    // fdopendir takes over the descriptor it is given: list a copy, so the
    // folder stays open for its subfolders.
    const int listFd = ::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0);
    if (listFd < 0) {
        *error = errno;
        return false;
    }
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listFd));
    if (!dir) {
        *error = errno;
        ::close(listFd);
        return false;
    }
    ::rewinddir(dir.get());
    const int fd = folder.fd();
    for (;;) {
        errno = 0;
        const dirent *d = ::readdir(dir.get());
        if (!d) {
            if (errno != 0)
                *error = errno;   // the listing broke off part-way
            break;
        }
        const char *name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        const std::string_view bytes(name);
        DirEntry entry;
        if (IsValidUtf8(bytes)) {
            entry.name = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        } else {
            entry.name = DecodeWindows1252(bytes);
            entry.nativeName = QByteArray(bytes.data(), qsizetype(bytes.size()));
        }
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Gone since it was listed: nothing to say.  Anything else (a
            // folder that may be listed but not searched) is said.
            if (errno != ENOENT && problems)
                problems->append(DirProblem{entry.name, errno});
            continue;
        }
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
    return *error == 0;
}

QByteArray RecordedPathOnDisk(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    struct stat st {};
    if (!path.startsWith(u'/') || ::lstat(utf8.constData(), &st) == 0)
        return utf8;
    // Name by name: each one as UTF-8 when that is there, else as the
    // Windows-1252 bytes it was read from.
    QByteArray found;
    for (const QString &name : path.split(u'/', Qt::SkipEmptyParts)) {
        const QByteArray asUtf8 = found + '/' + name.toUtf8();
        const QByteArray legacy = EncodeWindows1252(name);
        const std::string_view legacyView(legacy.constData(), size_t(legacy.size()));
        if (::lstat(asUtf8.constData(), &st) != 0 && !IsValidUtf8(legacyView)
            && DecodeWindows1252(legacyView) == name) {
            const QByteArray asLegacy = found + '/' + legacy;
            if (::lstat(asLegacy.constData(), &st) == 0) {
                found = asLegacy;
                continue;
            }
        }
        found = asUtf8;
    }
    if (path.endsWith(u'/'))
        found += '/';
    return found.isEmpty() ? utf8 : found;
}

bool ListDirectory(const QString &folder, QList<DirEntry> *entries)
{
    OpenFolder open;
    open.Open(folder);
    int error = 0;
    // A listing that broke off part-way still gives what it read.
    return ListDirectory(open, entries, nullptr, &error) || (open.IsOpen() && !entries->isEmpty());
}

} // namespace tamso
