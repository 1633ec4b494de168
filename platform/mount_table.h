// The system's mount table, read from /proc/self/mountinfo.
//
// A "drive" on this system is a mounted volume.  The parser takes the text of
// the table, so tests can feed it made-up tables; ReadMountTable() reads the
// real one.  Kernel-internal file systems (proc, sysfs, cgroup, ...) and the
// RAM-backed state folders below /dev, /proc, /run and /sys are left out:
// they are never a user's disk.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tamso {

struct MountEntry {
    int mountId = 0;
    int parentId = 0;
    int major = 0;
    int minor = 0;
    QString root;         // the folder of the file system that is mounted here
    QString mountPoint;   // with a trailing "/"
    QString fsType;       // as the kernel names it: "vfat", "iso9660", "fuse.sshfs"
    QString source;       // "/dev/sdb1", "//server/share", "server:/export"
    QString superOptions;
};

// Parses the text of a mountinfo table.  Octal escapes (\040 for a blank,
// \011, \012, \134) are decoded; malformed lines are skipped; left-out file
// systems are dropped.  When one mount point appears more than once only the
// last entry counts, because a later mount hides the earlier one.
QList<MountEntry> ParseMountInfo(const QByteArray &text);

// ParseMountInfo of /proc/self/mountinfo; empty when it cannot be read.
QList<MountEntry> ReadMountTable();

// True for file systems that never hold a user's files (proc, sysfs, ...).
bool IsPseudoFileSystem(const QString &fsType);

inline constexpr char kMountInfoPath[] = "/proc/self/mountinfo";

} // namespace tamso
