// The drives of this system: mounted volumes with the drive-type numbers that
// catalogs store in their header.
//
// Types: 5 CD/DVD (an optical device), 2 removable (the block device's
// removable flag, or a USB disk), 4 network (NFS, SMB, SSHFS, 9p and other
// network file systems), 6 RAM disk (tmpfs, ramfs), 3 local otherwise.  The
// facts about a block device come from sysfs; tests pass their own.
#pragma once

#include "platform/mount_table.h"

#include <QList>
#include <QString>

#include <functional>

namespace tamso {

// The drive-type numbers catalogs store.
namespace drive_types {
inline constexpr int kUnknown = 0;
inline constexpr int kRemovable = 2;
inline constexpr int kLocal = 3;
inline constexpr int kNetwork = 4;
inline constexpr int kCdrom = 5;
inline constexpr int kRamDisk = 6;
} // namespace drive_types

struct BlockDeviceFacts {
    bool optical = false;    // a CD/DVD/BD drive
    bool removable = false;  // the disk says its medium can be removed
    bool usb = false;        // the disk hangs on a USB bus
};

// Looks up the facts of the block device of a mount (by major:minor).
using BlockFactsLookup = std::function<BlockDeviceFacts(const MountEntry &)>;

// The facts from /sys/dev/block/<major>:<minor>; all false when unknown.
BlockDeviceFacts SysfsBlockFacts(const MountEntry &mount);

struct DriveEntry {
    QString mountPoint;   // with a trailing "/"
    int driveType = drive_types::kLocal;
    QString fsType;       // the kernel's name of the mounted file system
    QString source;       // device or network source of the mount
    int major = 0;
    int minor = 0;
    // The mount's id in the table: a disc unmounted and another mounted
    // at the same place from the same drive gets a new one.
    int mountId = 0;
};

using DriveTable = QList<DriveEntry>;

bool IsNetworkFileSystem(const QString &fsType);

// The drive type of one mount.
int ClassifyMount(const MountEntry &mount, const BlockDeviceFacts &facts);

// The drives of a mount table, sorted by mount point.
DriveTable BuildDriveTable(const QList<MountEntry> &mounts, const BlockFactsLookup &facts);

// BuildDriveTable of the system's mount table with the sysfs facts.
DriveTable ReadDriveTable();

// The drive whose mount point is the longest prefix of path (an absolute
// POSIX path); nullptr when none holds it.
const DriveEntry *DriveOfPath(const DriveTable &table, const QString &path);

// The drives in "after" that are not mounts of "before": another mount
// point, device or mount id.
DriveTable DrivesAdded(const DriveTable &before, const DriveTable &after);

// The volumes that arrived between two tables: of the drives added, one per
// file system (device number), and none whose file system stays mounted
// where it was.  Another mount of a volume that was already there (a bind
// mount of one of its folders, a copy of the mount propagated to a second
// place) is no arrival; a new disc in the same drive, whose old mount is
// gone, is one.
DriveTable DrivesArrived(const DriveTable &before, const DriveTable &after);

} // namespace tamso
