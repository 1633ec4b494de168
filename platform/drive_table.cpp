/*
 * Turns the mount table into a list of drives sorted by mount point, each classed as network, RAM
 * disk, optical, removable or local, and compares two such lists. ReadDriveTable passes the mounts
 * and the sysfs lookup to BuildDriveTable, which classes each mount with ClassifyMount; as the
 * lookup is a parameter, a table can be built without touching /sys. DrivesAdded and DrivesArrived
 * take an earlier and a later table: the first reports every new mount, the second at most one per
 * file system.
 */
#include "platform/drive_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <array>

namespace tamso {

namespace {

constexpr std::array<const char *, 20> kNetworkTypes = {
    "nfs",        "nfs4",       "cifs",         "smb3",         "smbfs",
    "sshfs",      "fuse.sshfs", "9p",           "afs",          "ceph",
    "glusterfs",  "fuse.glusterfs", "fuse.rclone", "fuse.s3fs", "davfs",
    "fuse.davfs2", "ncpfs",     "coda",         "fuse.curlftpfs", "lustre",
};

// SCSI CD-ROM devices (/dev/sr*) have this block major number.
constexpr int kScsiCdromMajor = 11;

QByteArray ReadSysfsValue(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Trimming removes the line break that ends a sysfs value, so that it compares equal to "1".
    return file.read(64).trimmed();
}

} // namespace

bool IsNetworkFileSystem(const QString &fsType)
{
    // The whole name must match, case included, so a plain "fuse" is not taken for a network type.
    return std::any_of(kNetworkTypes.begin(), kNetworkTypes.end(),
                       [&](const char *t) { return fsType == QLatin1String(t); });
}

BlockDeviceFacts SysfsBlockFacts(const MountEntry &mount)
{
    BlockDeviceFacts facts;
    // FUSE (ntfs-3g) and btrfs mounts carry a made-up device number; the
    // device node's own number leads to the disk.
    unsigned devMajor = unsigned(mount.major), devMinor = unsigned(mount.minor);
    struct stat st {};
    const QByteArray source = QFile::encodeName(mount.source);
    // stat follows links, so a /dev/mapper name leads to its real node. If this fails, the numbers
    // from the mount table stay in use.
    if (mount.source.startsWith(u"/dev/") && ::stat(source.constData(), &st) == 0 && S_ISBLK(st.st_mode)) {
        devMajor = major(st.st_rdev);
        devMinor = minor(st.st_rdev);
    }
    if (devMajor == 0)
        return facts;   // not a block device (network, tmpfs, fuse)
    const QString link = QStringLiteral("/sys/dev/block/%1:%2").arg(devMajor).arg(devMinor);
    // Resolves the link to the device's own folder: 8:1 may lead to ".../block/sda/sda1", which
    // holds a "partition" file and is then cut to ".../block/sda".
    QString device = QFileInfo(link).canonicalFilePath();
    if (device.isEmpty())
        return facts;
    // A partition's flags live on its disk, one folder up.
    if (QFileInfo::exists(device + QStringLiteral("/partition")))
        device = QFileInfo(device).path();
    facts.optical = devMajor == kScsiCdromMajor || QFileInfo(device).fileName().startsWith(u"sr");
    facts.removable = ReadSysfsValue(device + QStringLiteral("/removable")) == "1";
    // The resolved path names the buses the disk hangs on, so a USB disk is recognised even when
    // its removable flag is 0.
    facts.usb = device.contains(QStringLiteral("/usb"));
    return facts;
}

int ClassifyMount(const MountEntry &mount, const BlockDeviceFacts &facts)
{
    // The order of the tests decides. A "//server/share" source marks a network mount whose type
    // is not in the list, and optical comes before removable because CD drives usually set the
    // removable flag too.
    if (IsNetworkFileSystem(mount.fsType) || mount.source.startsWith(u"//"))
        return drive_types::kNetwork;
    if (mount.fsType == u"tmpfs" || mount.fsType == u"ramfs")
        return drive_types::kRamDisk;
    if (facts.optical)
        return drive_types::kCdrom;
    if (facts.removable || facts.usb)
        return drive_types::kRemovable;
    return drive_types::kLocal;
}

DriveTable BuildDriveTable(const QList<MountEntry> &mounts, const BlockFactsLookup &facts)
{
    DriveTable table;
    table.reserve(mounts.size());
    for (const MountEntry &m : mounts) {
        DriveEntry d;
        d.mountPoint = m.mountPoint;
        // Without a lookup all facts keep their defaults, and the class rests on the type and
        // source alone.
        d.driveType = ClassifyMount(m, facts ? facts(m) : BlockDeviceFacts{});
        d.fsType = m.fsType;
        d.source = m.source;
        d.major = m.major;
        d.minor = m.minor;
        d.mountId = m.mountId;
        table.append(std::move(d));
    }
    std::sort(table.begin(), table.end(),
              [](const DriveEntry &a, const DriveEntry &b) { return a.mountPoint < b.mountPoint; });
    return table;
}

DriveTable ReadDriveTable()
{
    return BuildDriveTable(ReadMountTable(), SysfsBlockFacts);
}

// The result points into table, so it holds only while the table lives unchanged; it is null when
// no mount point matches.
const DriveEntry *DriveOfPath(const DriveTable &table, const QString &path)
{
    const QString probe = path.endsWith(u'/') ? path : path + u'/';
    const DriveEntry *best = nullptr;
    for (const DriveEntry &d : table) {
        // The longest matching mount point is the nearest one: with "/" and "/home/" in the table,
        // "/home/u" gives "/home/".
        if (probe.startsWith(d.mountPoint) && (!best || d.mountPoint.size() > best->mountPoint.size()))
            best = &d;
    }
    return best;
}

namespace {

bool InTable(const DriveTable &table, const DriveEntry &d)
{
    return std::any_of(table.begin(), table.end(), [&](const DriveEntry &o) {
        // The mount id is compared too, so a device unmounted and mounted again at the same place
        // counts as new when its id has changed.
        return o.mountPoint == d.mountPoint && o.source == d.source && o.major == d.major && o.minor == d.minor
               && o.mountId == d.mountId;
    });
}

} // namespace

DriveTable DrivesAdded(const DriveTable &before, const DriveTable &after)
{
    DriveTable added;
    for (const DriveEntry &d : after) {
        if (!InTable(before, d))
            added.append(d);
    }
    return added;
}

// If "/" on 8:1 stays and 8:17 appears at both "/media/a" and "/media/b", DrivesAdded reports two
// drives and this only "/media/a". A further mount of 8:1 elsewhere is not reported at all.
DriveTable DrivesArrived(const DriveTable &before, const DriveTable &after)
{
    auto sameFileSystem = [](const DriveEntry &a, const DriveEntry &b) {
        return a.major == b.major && a.minor == b.minor;
    };
    // The file systems mounted before that are still mounted where they were.
    DriveTable stayed;
    for (const DriveEntry &d : after) {
        if (InTable(before, d))
            stayed.append(d);
    }
    DriveTable arrived;
    for (const DriveEntry &d : after) {
        if (InTable(before, d))
            continue;
        auto same = [&](const DriveEntry &o) { return sameFileSystem(o, d); };
        // Checking arrived as well drops the second new mount of one file system; the first in the
        // order of after is kept.
        if (std::none_of(stayed.begin(), stayed.end(), same) && std::none_of(arrived.begin(), arrived.end(), same))
            arrived.append(d);
    }
    return arrived;
}

} // namespace tamso
