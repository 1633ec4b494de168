#include "platform/whole_file.h"

#include "platform/chunk_copy.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QRandomGenerator>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamso {

namespace {

std::atomic<bool> g_unnamedAllowed{true};

// A save whose temporary cannot be locked (a file system without locks) is
// taken as abandoned once its temporary has not changed for this long.
constexpr time_t kUnlockedLeftoverAge = 60 * 60;

// Links are followed at most this deep, as the system does.
constexpr int kMostLinks = 40;

QByteArray FolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray NameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The file a write to path lands in: a link (or a chain of them) is
// followed, even to a file that does not exist yet.
QByteArray FollowLinks(QByteArray path)
{
    for (int depth = 0; depth < kMostLinks; ++depth) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
        if (n <= 0 || n >= target.size())
            return path;
        target.truncate(n);
        path = target.startsWith('/') ? target : FolderOf(path) + '/' + target;
    }
    return path;
}

QByteArray TempPrefix(const QByteArray &target)
{
    return '.' + NameOf(target) + QByteArrayLiteral(".save-");
}

constexpr int kSuffixLength = 6;

QByteArray RandomSuffix()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(kSuffixLength, 'x');
    for (char &c : suffix)
        c = kChars[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kChars - 1))];
    return suffix;
}

bool IsTempSuffix(const char *text)
{
    int n = 0;
    for (; text[n]; ++n) {
        const char c = text[n];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return n == kSuffixLength;
}

// Errors that say "nothing to sync here", not "the data did not reach the
// disc".
bool SyncNotSupported(int error)
{
    return error == EINVAL || error == EROFS || error == ENOTSUP || error == ENOSYS;
}

} // namespace

WholeFileWriter::WholeFileWriter(const QString &path) : m_path(path) {}

WholeFileWriter::~WholeFileWriter()
{
    Discard();
}

bool WholeFileWriter::Fail(int errorNumber)
{
    if (!m_failed) {
        m_failed = true;
        m_error = SystemErrorText(errorNumber);
    }
    Discard();
    return false;
}

void WholeFileWriter::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempName.isEmpty()) {
        ::unlink(m_tempName.constData());
        m_tempName.clear();
    }
}

bool WholeFileWriter::Open()
{
    Discard();
    m_failed = false;
    m_error.clear();
    if (m_path.isEmpty())
        return Fail(ENOENT);
    m_target = FollowLinks(QFile::encodeName(QDir::cleanPath(m_path)));
    m_folder = FolderOf(m_target);
    struct stat st {};
    if (::stat(m_target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return Fail(EISDIR);
        m_oldMode = static_cast<int>(st.st_mode & 07777);
    } else {
        m_oldMode = -1;
    }
    RemoveLeftoverTemporaries(QFile::decodeName(m_target));

    // Until the old file's permissions are given to it, the new content is
    // readable by its owner only.
    const mode_t mode = m_oldMode >= 0 ? 0600 : 0666;
    if (g_unnamedAllowed.load()) {
        m_fd = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            // Held from now on, also once the content gets its name at commit.
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            return true;
        }
        // These say "this file system has no unnamed files": use a named one.
        const int e = errno;
        if (e != EOPNOTSUPP && e != EISDIR && e != EINVAL && e != ENOENT)
            return Fail(e);
    }
    const QByteArray prefix = m_folder + '/' + TempPrefix(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = prefix + RandomSuffix();
        m_fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, mode);
        if (m_fd >= 0) {
            m_tempName = name;
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            return true;
        }
        if (errno != EEXIST)
            return Fail(errno);
    }
    return Fail(EEXIST);
}

bool WholeFileWriter::Write(QByteArrayView bytes)
{
    if (m_failed || m_fd < 0)
        return false;
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (n == 0)
            return Fail(ENOSPC); // the system took nothing and said nothing
        data += n;
        left -= n;
        m_written += n;
    }
    StartWriteback();
    return true;
}

// A large file is handed to the disc while it is still being written: each
// full stretch starts going out at once, and the one before it is waited
// for, so that the final sync finds little left to do and no more than two
// stretches stand dirty in memory.  Only a hint: errors surface at the sync.
void WholeFileWriter::StartWriteback()
{
    constexpr off_t kStretch = 8 << 20;
    while (m_written - m_handedOver >= kStretch) {
        ::sync_file_range(m_fd, m_handedOver, kStretch, SYNC_FILE_RANGE_WRITE);
        if (m_handedOver >= kStretch)
            ::sync_file_range(m_fd, m_handedOver - kStretch, kStretch,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        m_handedOver += kStretch;
    }
}

struct WholeFileBlockWriter::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    QByteArrayView block;
    bool inHand = false;
    bool failed = false;
    bool stop = false;
    std::thread thread;
};

WholeFileBlockWriter::WholeFileBlockWriter(WholeFileWriter &file) : m_shared(std::make_unique<Shared>())
{
    Shared &s = *m_shared;
    s.thread = std::thread([&s, &file] {
        std::unique_lock<std::mutex> lock(s.mutex);
        while (true) {
            s.changed.wait(lock, [&s] { return s.inHand || s.stop; });
            if (!s.inHand)
                return;
            const QByteArrayView block = s.block;
            lock.unlock();
            const bool written = file.Write(block);
            lock.lock();
            s.failed = s.failed || !written;
            s.inHand = false;
            s.changed.notify_all();
        }
    });
}

WholeFileBlockWriter::~WholeFileBlockWriter()
{
    Shared &s = *m_shared;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        s.changed.wait(lock, [&s] { return !s.inHand; });
        s.stop = true;
    }
    s.changed.notify_all();
    s.thread.join();
}

bool WholeFileBlockWriter::Hand(QByteArrayView block)
{
    Shared &s = *m_shared;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait(lock, [&s] { return !s.inHand; });
    if (s.failed)
        return false;
    if (block.isEmpty())
        return true;
    s.block = block;
    s.inHand = true;
    s.changed.notify_all();
    return true;
}

bool WholeFileBlockWriter::Finish()
{
    Shared &s = *m_shared;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait(lock, [&s] { return !s.inHand; });
    return !s.failed;
}

bool WholeFileWriter::Commit()
{
    if (m_failed || m_fd < 0)
        return false;
    if (m_oldMode >= 0 && ::fchmod(m_fd, static_cast<mode_t>(m_oldMode)) != 0)
        return Fail(errno);
    // The bytes must be on the disc before the name points at them; a
    // network file system may report a failed write only now or at close.
    if (::fsync(m_fd) != 0 && !SyncNotSupported(errno))
        return Fail(errno);
    if (m_tempName.isEmpty()) {
        // Give the unnamed content a temporary name, then move it in place.
        const QByteArray prefix = m_folder + '/' + TempPrefix(m_target);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        for (int attempt = 0; attempt < 100 && m_tempName.isEmpty(); ++attempt) {
            const QByteArray name = prefix + RandomSuffix();
            int linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT) // no /proc: the privileged form may still work
                linked = ::linkat(m_fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH);
            if (linked == 0)
                m_tempName = name;
            else if (errno != EEXIST)
                return Fail(errno);
        }
        if (m_tempName.isEmpty())
            return Fail(EEXIST);
    }
    // A network file system may report a failed write only at close; the
    // old file must still be there then.  (A cleaner that removes the
    // temporary between close and rename makes the rename fail: reported.)
    const int closed = ::close(m_fd);
    const int closeError = errno;
    m_fd = -1;
    if (closed != 0 && closeError != EINTR)
        return Fail(closeError);
    if (::rename(m_tempName.constData(), m_target.constData()) != 0)
        return Fail(errno);
    m_tempName.clear();
    // Make the rename itself last; a folder that cannot be synced is no error.
    const int dir = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void WholeFileWriter::Cancel()
{
    Discard();
}

bool WriteWholeFile(const QString &path, std::initializer_list<QByteArrayView> parts, QString *error)
{
    WholeFileWriter file(path);
    bool written = file.Open();
    for (auto part = parts.begin(); written && part != parts.end(); ++part)
        written = file.Write(*part);
    if (written && file.Commit())
        return true;
    if (error)
        *error = file.ErrorText();
    return false;
}

QString LeftoverTemporaryPrefix(const QString &path)
{
    return QFile::decodeName(TempPrefix(QFile::encodeName(path)));
}

int RemoveLeftoverTemporaries(const QString &path)
{
    // The temporaries lie beside the file a link leads to.
    const QByteArray target = FollowLinks(QFile::encodeName(QDir::cleanPath(path)));
    const QByteArray folder = FolderOf(target);
    const QByteArray prefix = TempPrefix(target);
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.constData(), static_cast<size_t>(prefix.size())) != 0
            || !IsTempSuffix(entry->d_name + prefix.size()))
            continue;
        const QByteArray name = folder + '/' + entry->d_name;
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        bool abandoned = false;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                abandoned = true; // no running save holds it
            else if (errno != EWOULDBLOCK)
                abandoned = std::time(nullptr) - held.st_mtime > kUnlockedLeftoverAge;
        }
        // Remove it only while the name still means the file checked.
        if (abandoned && ::lstat(name.constData(), &named) == 0 && named.st_dev == held.st_dev
            && named.st_ino == held.st_ino && ::unlink(name.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

namespace {

QString FileErrorText(const QFileDevice &file)
{
    const QString text = file.error() != QFileDevice::NoError ? file.errorString() : QString();
    return text.isEmpty() || text == QLatin1String("Unknown error") ? QStringLiteral("The file was cut short")
                                                                      : text;
}

} // namespace

QString WriteAll(QFileDevice &file, QByteArrayView bytes)
{
    const char *data = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 n = file.write(data, left);
        if (n <= 0)
            return FileErrorText(file);
        data += n;
        left -= n;
    }
    return QString();
}

QString FlushAll(QFileDevice &file)
{
    for (;;) {
        const qint64 pending = file.bytesToWrite();
        if (file.flush())
            return QString();
        if (pending == 0 || file.bytesToWrite() >= pending)
            return FileErrorText(file);
    }
}

void SetUnnamedTemporariesAllowed(bool allowed)
{
    g_unnamedAllowed.store(allowed);
}

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace tamso
