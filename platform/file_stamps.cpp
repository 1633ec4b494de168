/*
 * Reads and sets file times as single nanosecond counts, converting to and from the kernel's split
 * of seconds and fraction. ReadFileStamps fills all its stamps from one statx call, and
 * WriteFileStamps hands both times to one utimensat call. Both follow symbolic links and report an
 * empty path or a failed call through their return value.
 */
#include "platform/file_stamps.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamso {

namespace {

constexpr int64_t kNsPerSecond = 1000000000;

StampNs ToNs(const struct statx_timestamp &ts)
{
    return int64_t(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

struct timespec ToTimespec(std::optional<StampNs> ns)
{
    struct timespec ts {};
    if (!ns) {
        ts.tv_nsec = UTIME_OMIT;
        return ts;
    }
    // Floor division, so that times before 1970 keep a non-negative fraction.
    int64_t sec = *ns / kNsPerSecond;
    int64_t rest = *ns % kNsPerSecond;
    // C++ division truncates toward zero: -1500000000 ns gives sec -1 and rest -500000000,
    // corrected here to sec -2 and rest 500000000.
    if (rest < 0) {
        rest += kNsPerSecond;
        --sec;
    }
    ts.tv_sec = time_t(sec);
    ts.tv_nsec = long(rest);
    return ts;
}

} // namespace

std::optional<FileStamps> ReadFileStamps(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return std::nullopt;
    struct statx st {};
    if (statx(AT_FDCWD, native.constData(), 0, STATX_ATIME | STATX_MTIME | STATX_BTIME, &st) != 0)
        return std::nullopt;
    FileStamps stamps;
    if (st.stx_mask & STATX_BTIME)
        stamps.created = ToNs(st.stx_btime);
    stamps.accessed = ToNs(st.stx_atime);
    stamps.written = ToNs(st.stx_mtime);
    return stamps;
}

bool WriteFileStamps(const QString &path, std::optional<StampNs> accessed, std::optional<StampNs> written)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty())
        return false;
    const struct timespec times[2] = {ToTimespec(accessed), ToTimespec(written)};
    return utimensat(AT_FDCWD, native.constData(), times, 0) == 0;
}

} // namespace tamso
