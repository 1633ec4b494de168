// A file's time stamps as the file system keeps them.
//
// Linux records a last-access and a last-write time for every file and, on
// file systems that keep one (ext4, btrfs, xfs, tmpfs on newer kernels), a
// creation ("birth") time that statx reports.  No system call can set the
// creation time, so only the other two can be written.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tamso {

// Nanoseconds since 1970-01-01 00:00:00 UTC.
using StampNs = int64_t;

struct FileStamps {
    std::optional<StampNs> created;  // absent when the file system keeps none
    StampNs accessed = 0;
    StampNs written = 0;
};

// The stamps of path (a symbolic link is followed); nullopt when the file
// cannot be examined.
std::optional<FileStamps> ReadFileStamps(const QString &path);

// Sets the access and write times; an absent time is left as it is.  True
// when the call succeeded (also when both are absent and the file exists).
bool WriteFileStamps(const QString &path, std::optional<StampNs> accessed, std::optional<StampNs> written);

} // namespace tamso
