#include "platform/chunk_copy.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamso {

namespace {

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

FileHandle::~FileHandle()
{
    Close();
}

FileHandle::FileHandle(FileHandle &&other) noexcept : fd_(other.fd_)
{
    other.fd_ = -1;
}

FileHandle &FileHandle::operator=(FileHandle &&other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FileHandle FileHandle::OpenForReading(const QString &path, int &error)
{
    error = 0;
    // Non-blocking, so that a FIFO is refused instead of waiting for a
    // writer; for a regular file the flag changes nothing.
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        return {};
    }
    FileHandle handle(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errno;
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return {};
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return handle;
}

FileHandle FileHandle::CreateReplacing(const QString &path, int &error)
{
    const QByteArray native = Native(path);
    error = RemoveFileIfPresent(path);
    if (error != 0)
        return {};
    // O_EXCL: whatever appears under the name between the removal and now
    // (a link planted by someone else) makes the creation fail instead of
    // being followed.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = errno;
        return {};
    }
    return FileHandle(fd);
}

qint64 FileHandle::CurrentSize(int &error) const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error = errno;
        return -1;
    }
    error = 0;
    return st.st_size;
}

int FileHandle::Flush() const
{
    if (fd_ < 0)
        return 0;
    int error = 0;
    while (::fdatasync(fd_) != 0) {
        error = errno;
        if (error != EINTR)
            break;
        error = 0;
    }
    // These say "nothing to sync here", not "the data did not reach the disc".
    if (error == EINVAL || error == EROFS || error == ENOTSUP || error == ENOSYS)
        return 0;
    return error;
}

int FileHandle::StartWriting(qint64 offset, qint64 length) const
{
    if (fd_ < 0 || length <= 0)
        return 0;
    int error = 0;
    while (::sync_file_range(fd_, offset, length, SYNC_FILE_RANGE_WRITE) != 0) {
        error = errno;
        if (error != EINTR)
            break;
        error = 0;
    }
    // As with Flush: a file that cannot be synced (a pipe, some file
    // systems) is no failure here.
    if (error == EINVAL || error == ESPIPE || error == EROFS || error == ENOTSUP || error == ENOSYS)
        return 0;
    return error;
}

int FileHandle::Close()
{
    if (fd_ < 0)
        return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    // Linux releases the descriptor even when close reports an error, so it
    // is never closed again; EINTR does not mean the data was lost.
    return (result != 0 && errno != EINTR) ? errno : 0;
}

ChunkCopier::ChunkCopier(qint64 bufferBytes, bool kernelCopy)
    : bufferBytes_(bufferBytes > 0 ? bufferBytes : 1), kernelCopy_(kernelCopy)
{
}

ChunkCopier::~ChunkCopier() = default;

qint64 ChunkCopier::Copy(const FileHandle &in, qint64 &inOffset, const FileHandle &out,
                         qint64 maxBytes, int &error)
{
    error = 0;
    const qint64 want = qMin(maxBytes, bufferBytes_);
    if (want <= 0)
        return 0;
    if (kernelCopy_) {
        loff_t offset = inOffset;
        const ssize_t n = ::copy_file_range(in.Descriptor(), &offset, out.Descriptor(), nullptr,
                                            static_cast<size_t>(want), 0);
        if (n > 0) {
            inOffset = offset;
            return n;
        }
        if (n < 0) {
            const int e = errno;
            // These say "not between these two files", not "the copy failed":
            // the buffer does the work from here on.
            if (e != EXDEV && e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) {
                error = e;
                return -1;
            }
            kernelCopy_ = false;
        } else {
            // Some file systems answer 0 instead of refusing; believe the end
            // of the file only when its length agrees.
            int sizeError = 0;
            const qint64 size = in.CurrentSize(sizeError);
            if (sizeError != 0) {
                error = sizeError;
                return -1;
            }
            if (size <= inOffset)
                return 0;
            kernelCopy_ = false;
        }
    }
    return CopyThroughBuffer(in, inOffset, out, want, error);
}

qint64 ChunkCopier::CopyThroughBuffer(const FileHandle &in, qint64 &inOffset,
                                      const FileHandle &out, qint64 maxBytes, int &error)
{
    if (!buffer_)
        buffer_ = std::make_unique<char[]>(static_cast<size_t>(bufferBytes_));
    ssize_t got;
    do {
        got = ::pread(in.Descriptor(), buffer_.get(), static_cast<size_t>(maxBytes), inOffset);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        error = errno;
        return -1;
    }
    qint64 written = 0;
    while (written < got) {
        const ssize_t n = ::write(out.Descriptor(), buffer_.get() + written,
                                  static_cast<size_t>(got - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return -1;
        }
        written += n;
    }
    inOffset += got;
    return got;
}

int RemoveFileIfPresent(const QString &path)
{
    if (::unlink(Native(path).constData()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

int MakeFolderPath(const QString &folder)
{
    QByteArray native = Native(folder);
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    if (native.isEmpty())
        return 0;
    // Create each level in turn; levels that exist already are fine, and a
    // file standing where a folder should be is reported by the next level.
    for (qsizetype i = 1; i <= native.size(); ++i) {
        if (i < native.size() && native.at(i) != '/')
            continue;
        const QByteArray level = native.left(i);
        if (::mkdir(level.constData(), 0777) == 0 || errno == EEXIST)
            continue;
        // A read-only or foreign parent may refuse mkdir of a folder that
        // exists already; only a level that is missing is an error.
        const int e = errno;
        struct stat st {};
        if (::stat(level.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return e;
    }
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

QString SystemErrorText(int error)
{
    char buffer[256] = {};
    // GNU strerror_r returns the text, which may or may not be in buffer.
    const char *text = ::strerror_r(error, buffer, sizeof buffer);
    if (!text || !*text)
        return QStringLiteral("Unknown error.");
    return QString::fromLocal8Bit(text);
}

} // namespace tamso
