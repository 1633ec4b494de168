/*
 * Follows mount table text through its stages: ParseMountInfo turns it into entries,
 * BuildDriveTable keeps and types those that count as drives, and the lookups and comparisons work
 * on the resulting tables. Fixed text and FakeFacts replace the running system, so the outcome
 * does not depend on the machine's disks. VolumeCache is fed a sequence of such tables and calls
 * its reader for mounts it has not seen. Only the MountWatcher test uses the real mount table.
 */
#include "platform/drive_table.h"
#include "platform/mount_table.h"
#include "platform/mount_watcher.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace tamso;

namespace {

// A desktop's table: root and home on an internal disk, a USB stick whose
// label holds a blank, a disc in the optical drive mounted under a nested
// folder, network shares, RAM disks, kernel file systems and one line that
// is cut short.
const char kDesktopTable[] =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
    "23 22 0:21 / /proc rw,nosuid shared:5 - proc proc rw\n"
    "24 22 0:22 / /sys rw,nosuid shared:6 - sysfs sysfs rw\n"
    "25 22 0:5 / /dev rw,nosuid shared:2 - devtmpfs udev rw,size=8g\n"
    "26 25 0:23 / /dev/pts rw shared:3 - devpts devpts rw\n"
    "27 22 0:24 / /run rw,nosuid shared:4 - tmpfs tmpfs rw,size=1g\n"
    "28 24 0:25 / /sys/fs/cgroup rw shared:7 - cgroup2 cgroup2 rw\n"
    "29 22 8:3 / /home rw,relatime shared:8 - ext4 /dev/sda3 rw\n"
    "30 22 0:26 / /tmp rw shared:9 - tmpfs tmpfs rw\n"
    "31 27 0:27 / /run/user/1000 rw shared:10 - tmpfs tmpfs rw,mode=700\n"
    "32 22 8:17 / /media/anna/MY\\040STICK rw shared:11 - vfat /dev/sdb1 rw,uid=1000\n"
    "33 22 11:0 / /media/anna/AUDIO_2019 ro shared:12 - iso9660 /dev/sr0 ro\n"
    "34 29 0:40 / /home/anna/nas rw shared:13 - nfs4 nas:/export/photos rw,addr=10.0.0.2\n"
    "35 29 0:41 / /home/anna/win rw shared:14 - cifs //server/Share rw,vers=3.0\n"
    "36 29 0:42 / /home/anna/remote rw shared:15 - fuse.sshfs anna@host:/data rw\n"
    "37 22 0:43 / /mnt/ram rw shared:16 - ramfs none rw\n"
    "38 22 8:33 / /mnt/back\\134slash rw shared:17 - ntfs3 /dev/sdc1 rw\n"
    "39 22 8:2 /srv /srv rw shared:1 - ext4 /dev/sda2 rw\n"
    "40 22 0:44 / /run/media/anna/CARD rw - exfat /dev/mmcblk0p1 rw\n"
    "41 22 8:33 / /broken rw - ext4\n"
    "garbage line\n";

// Answers from the entry alone what would otherwise be asked about a real device. A mount that
// matches none of the three tests gets default facts and, like /dev/sda2, is expected to come out
// as a local drive unless its file system says otherwise.
BlockDeviceFacts FakeFacts(const MountEntry &m)
{
    BlockDeviceFacts f;
    f.optical = m.major == 11;
    f.usb = m.source == u"/dev/sdb1";
    f.removable = m.source == u"/dev/mmcblk0p1";
    return f;
}

} // namespace

TEST(MountTable, DesktopTableGivesDrivesAndTypes)
{
    const DriveTable table = BuildDriveTable(ParseMountInfo(kDesktopTable), FakeFacts);
    // Sorted by mount point, not in table order: /home/anna/remote/ comes before /home/anna/win/
    // although its line is later. Nine of the 21 lines give no drive: the kernel file systems, the
    // tmpfs mounts on /run and /run/user/1000, and the two malformed lines. The tmpfs on /tmp does
    // count.
    struct Row {
        const char *mountPoint;
        int type;
    } expected[] = {
        {"/", drive_types::kLocal},
        {"/home/", drive_types::kLocal},
        {"/home/anna/nas/", drive_types::kNetwork},
        {"/home/anna/remote/", drive_types::kNetwork},
        {"/home/anna/win/", drive_types::kNetwork},
        {"/media/anna/AUDIO_2019/", drive_types::kCdrom},
        {"/media/anna/MY STICK/", drive_types::kRemovable},
        {"/mnt/back\\slash/", drive_types::kLocal},
        {"/mnt/ram/", drive_types::kRamDisk},
        {"/run/media/anna/CARD/", drive_types::kRemovable},
        {"/srv/", drive_types::kLocal},
        {"/tmp/", drive_types::kRamDisk},
    };
    ASSERT_EQ(table.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(expected[i].mountPoint);
        // Escapes are decoded and a slash is appended: /media/anna/MY\040STICK becomes
        // /media/anna/MY STICK/.
        EXPECT_EQ(table[i].mountPoint, QString::fromUtf8(expected[i].mountPoint));
        EXPECT_EQ(table[i].driveType, expected[i].type);
    }
    // The path lies below /, /home/ and the share's own mount point; the share has to win.
    const DriveEntry *share = DriveOfPath(table, QStringLiteral("/home/anna/win/docs/a.txt"));
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->source, u"//server/Share");
}

TEST(MountTable, LaterMountOnSamePointHidesEarlierOne)
{
    const QList<MountEntry> mounts = ParseMountInfo(
        "40 22 8:17 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
        "41 22 8:33 / /mnt/usb rw - ntfs3 /dev/sdc1 rw\n");
    // Both lines name /mnt/usb, and only the top mount can be reached through that path, so mount
    // 41 replaces mount 40.
    ASSERT_EQ(mounts.size(), 1);
    EXPECT_EQ(mounts[0].source, u"/dev/sdc1");
    EXPECT_EQ(mounts[0].fsType, u"ntfs3");
}

TEST(MountTable, DriveOfPathTakesLongestMountPoint)
{
    const DriveTable table = BuildDriveTable(ParseMountInfo(kDesktopTable), FakeFacts);
    // The slash that ends a mount point keeps /home/anna/nas/ from claiming /home/anna/nasty/file,
    // which falls to /home/. The mount point itself still matches when written without that slash.
    struct Row {
        const char *path;
        const char *mountPoint;   // nullptr: no drive
    } rows[] = {
        {"/home/anna/nas", "/home/anna/nas/"},
        {"/home/anna/nas/2019/x.jpg", "/home/anna/nas/"},
        {"/home/anna/nasty/file", "/home/"},
        {"/etc/passwd", "/"},
        {"relative/path", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const DriveEntry *d = DriveOfPath(table, QString::fromUtf8(row.path));
        // A relative path belongs to no drive, not even to /; leave before the pointer is
        // dereferenced.
        if (!row.mountPoint) {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->mountPoint, QString::fromUtf8(row.mountPoint));
    }
}

TEST(MountTable, AddedAndRemovedDrives)
{
    const DriveTable before = BuildDriveTable(
        ParseMountInfo("22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                       "33 22 11:0 / /media/anna/DISC_A ro - iso9660 /dev/sr0 ro\n"),
        FakeFacts);
    const DriveTable after = BuildDriveTable(
        ParseMountInfo("22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                       "34 22 11:0 / /media/anna/DISC_B ro - iso9660 /dev/sr0 ro\n"),
        FakeFacts);
    // DrivesAdded lists what its second table has and the first lacks, so swapping the arguments
    // gives the removed drives. The device is /dev/sr0 in both tables, yet the new mount point
    // makes it a different drive.
    const DriveTable added = DrivesAdded(before, after);
    const DriveTable removed = DrivesAdded(after, before);
    ASSERT_EQ(added.size(), 1);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(added[0].mountPoint, u"/media/anna/DISC_B/");
    EXPECT_EQ(removed[0].mountPoint, u"/media/anna/DISC_A/");
}

TEST(MountTable, OneArrivalPerVolumeThatWasNotMountedBefore)
{
    // The root mount stands in both tables of each row and so must not be reported.
    const char kBase[] = "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
    struct Row {
        const char *what;
        const char *before;   // lines after the root
        const char *after;
        QList<QString> arrived;
    };
    // The mount counts as well as the place. The second disc at /media/cdrom differs from the
    // first only in its mount ID, 33 against 34, and still arrives. The bound Photos folder does
    // not, since mount 35 of the same device 8:17 is in both tables; and two new mounts of 8:17
    // give one arrival, not two.
    const Row rows[] = {
        {"a stick plugged in", "", "35 22 8:17 / /media/anna/STICK rw - vfat /dev/sdb1 rw\n",
         {"/media/anna/STICK/"}},
        {"a folder of a mounted stick bound elsewhere",
         "35 22 8:17 / /media/anna/STICK rw - vfat /dev/sdb1 rw\n",
         "35 22 8:17 / /media/anna/STICK rw - vfat /dev/sdb1 rw\n"
         "36 22 8:17 /Photos /home/anna/Photos rw - vfat /dev/sdb1 rw\n",
         {}},
        {"one mount seen at two places through propagation", "",
         "35 22 8:17 / /media/anna/STICK rw - vfat /dev/sdb1 rw\n"
         "36 40 8:17 / /srv/mirror/anna/STICK rw - vfat /dev/sdb1 rw\n",
         {"/media/anna/STICK/"}},
        {"another disc in the same drive", "33 22 11:0 / /media/anna/DISC_A ro - iso9660 /dev/sr0 ro\n",
         "34 22 11:0 / /media/anna/DISC_B ro - iso9660 /dev/sr0 ro\n", {"/media/anna/DISC_B/"}},
        {"another disc in the same drive at the same place",
         "33 22 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n",
         "34 22 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n", {"/media/cdrom/"}},
        {"the same stick unmounted and mounted elsewhere in one change",
         "35 22 8:17 / /media/anna/STICK rw - vfat /dev/sdb1 rw\n",
         "37 22 8:17 / /mnt/stick rw - vfat /dev/sdb1 rw\n", {"/mnt/stick/"}},
        {"two sticks at once", "",
         "35 22 8:17 / /media/anna/A rw - vfat /dev/sdb1 rw\n"
         "36 22 8:33 / /media/anna/B rw - vfat /dev/sdc1 rw\n",
         {"/media/anna/A/", "/media/anna/B/"}},
        {"a stick taken out", "35 22 8:17 / /media/anna/STICK rw - vfat /dev/sdb1 rw\n", "", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const DriveTable before = BuildDriveTable(ParseMountInfo(QByteArray(kBase) + row.before), FakeFacts);
        const DriveTable after = BuildDriveTable(ParseMountInfo(QByteArray(kBase) + row.after), FakeFacts);
        QList<QString> arrived;
        for (const DriveEntry &d : DrivesArrived(before, after))
            arrived.append(d.mountPoint);
        EXPECT_EQ(arrived, row.arrived);
    }
}

TEST(VolumeCache, ReadsOnlyNewDrives)
{
    // Declared before the cache, whose reader holds a reference to it.
    QList<QString> reads;
    VolumeCache cache([&](const DriveEntry &d) {
        reads.append(d.mountPoint);
        VolumeInfo v;
        // The label repeats the mount point, so a later check can tell which read filled an entry.
        v.label = d.mountPoint;
        return v;
    });
    const DriveTable first = BuildDriveTable(
        ParseMountInfo("22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                       "33 22 11:0 / /media/anna/DISC ro - iso9660 /dev/sr0 ro\n"),
        FakeFacts);
    cache.Update(first);
    cache.Update(first);   // a status check after nothing changed
    EXPECT_EQ(reads, (QList<QString>{"/", "/media/anna/DISC/"}));

    const DriveTable second = BuildDriveTable(
        ParseMountInfo("22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                       "35 22 8:17 / /media/anna/STICK rw - vfat /dev/sdb1 rw\n"),
        FakeFacts);
    cache.Update(second);
    // The root keeps mount ID 22 and is not read again; the stick is the one new read after the
    // first two. The disc is gone from the table, so the cache holds two volumes, not three.
    EXPECT_EQ(reads.size(), 3);
    EXPECT_EQ(reads.last(), u"/media/anna/STICK/");
    ASSERT_EQ(cache.Volumes().size(), 2);
    const MountedVolume *v = cache.VolumeOfPath(QStringLiteral("/media/anna/STICK/photos"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->volume.label, u"/media/anna/STICK/");

    // Another stick taken out and put in between two updates, mounted at
    // the same place from the same device: its volume is read, not the
    // one before it.
    const DriveTable third = BuildDriveTable(
        ParseMountInfo("22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                       "36 22 8:17 / /media/anna/STICK rw - vfat /dev/sdb1 rw\n"),
        FakeFacts);
    cache.Update(third);
    // Only the stick's mount ID changed, from 35 to 36, and that is enough for a fourth read.
    EXPECT_EQ(reads.size(), 4);
    EXPECT_EQ(reads.last(), u"/media/anna/STICK/");
}

TEST(MountWatcher, WatchesThisSystemsTable)
{
    // The checks follow directly on construction, with no event loop run, so the watcher has to
    // have read the table by then.
    MountWatcher watcher;
    EXPECT_TRUE(watcher.IsWatching());
    EXPECT_NE(DriveOfPath(watcher.Drives(), QStringLiteral("/")), nullptr);
    EXPECT_EQ(watcher.Volumes().size(), watcher.Drives().size());
}
