/*
 * Checks how a drive given by path is turned into a device node with the help of a parsed mount
 * table, and that load and eject requests return false for a folder, /dev/null and a missing node.
 */
#include "platform/media_tray.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace tamso;

TEST(MediaTray, DriveToDevice)
{
    const QList<MountEntry> mounts = ParseMountInfo(
        "33 22 11:0 / /media/anna/DISC ro - iso9660 /dev/sr0 ro\n"
        "34 22 0:40 / /mnt/nas rw - nfs4 nas:/export rw\n");
    struct Row {
        const char *drive;
        // Empty when no device is expected. /dev/sr1 appears in no mount line, so a device path
        // comes back as given.
        const char *device;
    } rows[] = {
        {"/media/anna/DISC", "/dev/sr0"},
        {"/media/anna/DISC/", "/dev/sr0"},
        {"/dev/sr1", "/dev/sr1"},
        {"/mnt/nas/", ""},          // a share has no tray
        {"/media/anna/OTHER", ""},  // not mounted
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.drive);
        EXPECT_EQ(DeviceOfDrive(QString::fromUtf8(row.drive), mounts), QString::fromUtf8(row.device));
    }
}

TEST(MediaTray, NonDevicesAreRefused)
{
    // Never a real drive here: a test must not open anyone's tray.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(LoadMedia(dir.path()));
    EXPECT_FALSE(EjectMedia(dir.path()));
    EXPECT_FALSE(EjectMedia(QStringLiteral("/dev/null")));
    EXPECT_FALSE(LoadMedia(QStringLiteral("/dev/tamso-no-such-device")));
}
