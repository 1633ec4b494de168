/*
 * Tests drive names, serial and size texts, volume lookup and the search for a catalogued disk,
 * with mount tables written by hand so that lookups do not depend on the machine. Volume() builds
 * the mounted side and a SourceDisk gives the catalogued side; the routines compare the two while
 * RecordingView logs what they would show. A serial number passes through three forms on the way:
 * an unsigned 32-bit value on the volume, signed decimal text in the catalog, and two groups of
 * four hexadecimal digits for display.
 */
#include "scan/volumes/drive_info.h"

#include "platform/rebase_path.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tamso;

namespace {

// Records what the routines show, in order.
class RecordingView : public DiskStatusView {
public:
    // Pumping is counted but kept out of calls, so how often a routine pumps cannot upset the
    // checks on the first and last entry there.
    void PumpMessages() override { ++pumps; }
    void SetStatusText(const QString &text) override { calls << "status:" + text; }
    void SetWaitCursor(bool wait) override { calls << (wait ? "wait" : "arrow"); }
    void ShowDiskStatusPicture(int status, const QString &tooltip) override
    {
        calls << QStringLiteral("picture:%1").arg(status);
        lastStatus = status;
        lastTooltip = tooltip;
    }
    void ShowWarning(const QString &message) override { calls << "warning:" + message; }

    int pumps = 0;
    int lastStatus = -1;
    QString lastTooltip;
    QStringList calls;
};

// Builds one row of a mount table. A std::nullopt serial means the volume has none; hasSerial
// carries that, since the stored value is then 0 and could not be told from a real serial of 0.
MountedVolume Volume(const char *mountPoint, int type, const char *label, std::optional<quint32> serial,
                     const char *source = "/dev/sdx1")
{
    MountedVolume v;
    v.drive.mountPoint = QString::fromUtf8(mountPoint);
    v.drive.driveType = type;
    v.drive.source = QString::fromUtf8(source);
    v.volume.label = QString::fromUtf8(label);
    v.volume.fileSystem = QStringLiteral("FAT32");
    v.volume.hasSerial = serial.has_value();
    v.volume.serial = serial.value_or(0);
    return v;
}

// F234ABCD as catalogs store it.
const char kSerialF234[] = "-231429171";
const char kSerial1234[] = "305441741";   // 1234ABCD

} // namespace

// Type 5 is shown as CD/DVD but read back from CD Drive, so each row keeps the two texts apart. A
// null accepted text skips the way back, because 0 and 1 share one name.
TEST(DriveInfo, DriveTypeNames)
{
    struct Row {
        int number;
        const char *shown;
        const char *accepted;
    } rows[] = {
        {2, "Removable Disk", "Removable Disk"}, {3, "Local Disk", "Local Disk"},
        {4, "Remote Disk", "Remote Disk"},       {5, "CD/DVD", "CD Drive"},
        {6, "RAM Disk", "RAM Disk"},             {1, "Unrecognized", nullptr},
        {0, "Unrecognized", nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(GetDriveTypeName(row.number), QString::fromUtf8(row.shown));
        if (row.accepted) {
            EXPECT_EQ(DriveTypeFromName(QString::fromUtf8(row.accepted)), row.number);
        }
    }
    EXPECT_EQ(DriveTypeFromName(QStringLiteral("CD/DVD")), 0);
    EXPECT_EQ(DriveTypeFromName(QStringLiteral("local disk")), 0);
}

TEST(DriveInfo, SerialNumberTexts)
{
    // The text is the value read as a signed 32-bit number: 0xF234ABCD is 4063538125, and minus
    // 4294967296 that gives -231429171. 0x1234ABCD has a clear top bit and stays positive.
    EXPECT_EQ(SerialNumberText(0xF234ABCDu), QString::fromLatin1(kSerialF234));
    EXPECT_EQ(SerialNumberText(0x1234ABCDu), QString::fromLatin1(kSerial1234));
    struct Row {
        const char *stored;
        const char *shown;
    } rows[] = {
        {kSerial1234, "1234-ABCD"},
        {kSerialF234, "F234-ABCD"},
        {"4660", "4660"},          // shorter than six characters
        {"-5", "-5"},
        {"123456", "0001-E240"},
        {"not a number", "not a number"},
        {"", ""},
    };
    // A number long enough is turned to hexadecimal and padded to eight digits: 123456 is 0x1E240
    // and shows as 0001-E240. The other rows must come back unchanged, the empty text included.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(FormatSerialNumber(QString::fromUtf8(row.stored)), QString::fromUtf8(row.shown));
    }
    EXPECT_EQ(TrimAtNul(QStringLiteral("DISK")), u"DISK");
    // The length is passed because fromUtf16 would otherwise stop at the NUL and leave nothing to
    // trim: 4 letters, the NUL and 4 more make 9.
    EXPECT_EQ(TrimAtNul(QString::fromUtf16(u"DISK\0junk", 9)), u"DISK");
    EXPECT_EQ(TrimAtNul(QString::fromUtf16(u"\0DISK", 5)), u"");
}

TEST(DriveInfo, DiskSpaceTexts)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Row {
        quint64 total;
        quint64 free;
        const QLocale *locale;
        const char *texts[3];
    } rows[] = {
        {734003200, 0, &english, {"700.00 MB", "700.00 MB", "0.00 MB"}},
        {1073741824, 536870912, &english, {"1.00 GB", "0.50 GB", "0.50 GB"}},
        {1073741823, 0, &english, {"1,024.00 MB", "1,024.00 MB", "0.00 MB"}},
        {2000000000000, 1099511627776, &english, {"1.8190 TB", "0.8190 TB", "1.0000 TB"}},
        {1048575, 1024, &english, {"1,024.00 KB", "1,023.00 KB", "1.00 KB"}},
        {5000000000, 2500000000, &german, {"4,66 GB", "2,33 GB", "2,33 GB"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.total);
        QString total, used, free;
        FormatDiskSpace(row.total, row.free, *row.locale, &total, &used, &free);
        EXPECT_EQ(total, QString::fromUtf8(row.texts[0]));
        EXPECT_EQ(used, QString::fromUtf8(row.texts[1]));
        EXPECT_EQ(free, QString::fromUtf8(row.texts[2]));
    }
    QTemporaryDir dir;
    QString total = "unset", used, free;
    EXPECT_TRUE(GetDiskSpace(dir.path(), &total, &used, &free));
    EXPECT_NE(total, u"unset");
    // A failed call must leave the caller's total as it was, not clear it; the marker shows this.
    total = "unset";
    EXPECT_FALSE(GetDiskSpace(dir.path() + "/missing", &total, &used, &free));
    EXPECT_EQ(total, u"unset");
}

// A path belongs to the deepest mount point that contains it: /media/anna/STICK/dcim also lies
// under / but must give the removable type, while /etc has only / to fall back on.
TEST(DriveInfo, PathTypesAndVolumeInfo)
{
    const VolumeList volumes = {
        Volume("/", drive_types::kLocal, "", 0x0BADF00Du, "/dev/sda2"),
        Volume("/media/anna/STICK/", drive_types::kRemovable, "STICK", 0xF234ABCDu, "/dev/sdb1"),
        Volume("/mnt/nas/", drive_types::kNetwork, "", std::nullopt, "nas:/export"),
    };
    DriveTable drives;
    for (const MountedVolume &v : volumes)
        drives.append(v.drive);
    struct Row {
        const char *path;
        int type;
    } rows[] = {
        {"", 0},
        {"\\\\server\\share\\", drive_types::kNetwork},
        {"E:\\Photos\\", 0},   // no drive letters here
        {"/media/anna/STICK/dcim", drive_types::kRemovable},
        {"/mnt/nas/x", drive_types::kNetwork},
        {"/etc", drive_types::kLocal},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(GetPathDriveType(QString::fromUtf8(row.path), drives), row.type);
    }

    // Filled with x first, so that empty texts prove the call cleared them. A share counts as
    // success although no row of the table matches it.
    QString label = "x", fs = "x", serial = "x";
    EXPECT_TRUE(GetVolumeInfo(QStringLiteral("\\\\server\\share"), volumes, &label, &fs, &serial));
    EXPECT_EQ(label + fs + serial, u"");
    ASSERT_TRUE(GetVolumeInfo(QStringLiteral("/media/anna/STICK/dcim"), volumes, &label, &fs, &serial));
    EXPECT_EQ(label, u"STICK");
    EXPECT_EQ(fs, u"FAT32");
    EXPECT_EQ(serial, QString::fromLatin1(kSerialF234));
    ASSERT_TRUE(GetVolumeInfo(QStringLiteral("/mnt/nas"), volumes, &label, &fs, &serial));
    EXPECT_EQ(serial, u"");
    EXPECT_FALSE(GetVolumeInfo(QStringLiteral("E:\\"), volumes, &label, &fs, &serial));
}

// Follows a serial from disk to display: ProbeVolume reads it from the image, SerialNumberText
// makes 305441741 of it, and FormatSerialNumber returns to the digits handed to mkfs.fat.
TEST(DriveInfo, FatImageShowsItsSerial)
{
    // With folders given, findExecutable does not search PATH, where the sbin folders are often
    // missing for a normal user.
    const QString mkfs = QStandardPaths::findExecutable("mkfs.fat", {"/usr/sbin", "/sbin"});
    if (mkfs.isEmpty())
        GTEST_SKIP() << "mkfs.fat (dosfstools) is not installed";
    QTemporaryDir dir;
    const QString image = dir.filePath("stick.img");
    QProcess p;
    p.start(mkfs, {"-C", "-n", "LABEL", "-i", "1234ABCD", image, "1440"});
    ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0);
    VolumeInfo info;
    ASSERT_TRUE(ProbeVolume(image, &info));
    EXPECT_EQ(info.label, u"LABEL");
    EXPECT_EQ(FormatSerialNumber(SerialNumberText(info.serial)), u"1234-ABCD");
}

// A volume with a serial must fit in type, label and serial together. PHOTOS and CD_B share a
// serial, and CD_A and CD_B share a label, so neither is enough alone. A catalogued type 3 may
// turn up on a removable volume, but type 5 may not. Where there is no serial, the place decides:
// /tmp/work exists and is found, /tmp/gone is not.
TEST(DriveInfo, FindSourceDriveNeedsLabelAndSerial)
{
    // The folders that exist in this made-up system.
    const QSet<QString> existing = {"/media/anna/PHOTOS/2019", "/media/anna/OTHER/2019",
                                    "/media/anna/STICK/2019", "/mnt/nas/photos", "/tmp/work"};
    // The match is exact and the entries have no closing slash, so a question for /tmp/work/ would
    // get a no. The set is held by reference and must outlive the callback.
    const PathExistsFn exists = [&](const QString &p) { return existing.contains(p); };
    const VolumeList volumes = {
        Volume("/", drive_types::kLocal, "", 0x0BADF00Du, "/dev/sda2"),
        Volume("/media/anna/CD_A/", drive_types::kCdrom, "HOLIDAY", 0x11112222u, "/dev/sr0"),
        Volume("/media/anna/CD_B/", drive_types::kCdrom, "HOLIDAY", 0xF234ABCDu, "/dev/sr1"),
        Volume("/media/anna/OTHER/", drive_types::kRemovable, "OTHER", 0x55556666u, "/dev/sdc1"),
        Volume("/media/anna/PHOTOS/", drive_types::kRemovable, "PHOTOS", 0xF234ABCDu, "/dev/sdb1"),
        Volume("/media/anna/STICK/", drive_types::kRemovable, "", 0x77778888u, "/dev/sdd1"),
        Volume("/media/anna/STICK2/", drive_types::kRemovable, "", 0x9999AAAAu, "/dev/sde1"),
        Volume("/mnt/nas/", drive_types::kNetwork, "", std::nullopt, "//nas/Photos"),
        Volume("/tmp/", drive_types::kRamDisk, "", std::nullopt, "tmpfs"),
    };
    struct Row {
        const char *name;
        // Root folder, drive type, label and serial text, in this order. An empty label is still
        // compared: -1717982550 is 0x9999AAAA, the serial of STICK2, so STICK is passed over even
        // though the catalogued folder exists there.
        SourceDisk disk;
        const char *mountPoint;   // "" when not found
        // The leading part of the catalogued root that the mount point replaces. For a Windows
        // share it is server and share name, which match the source //nas/Photos in any case; for
        // a Windows drive path it is just the drive.
        const char *volumeRoot;
    } rows[] = {
        {"label and serial, where it was", {"/media/anna/PHOTOS/2019/", 2, "PHOTOS", kSerialF234},
         "/media/anna/PHOTOS/", "/media/anna/PHOTOS/"},
        {"moved to another mount point", {"/media/bob/PHOTOS/2019/", 2, "PHOTOS", kSerialF234},
         "/media/anna/PHOTOS/", "/media/bob/PHOTOS/"},
        {"label only (serial changed)", {"/media/anna/PHOTOS/2019/", 2, "PHOTOS", "12345678"}, "", ""},
        {"serial only (label changed)", {"/media/x/PICS/", 2, "PICS", kSerialF234}, "", ""},
        // The folder exists on OTHER, but the catalogued disc is PHOTOS.
        {"path exists on the wrong volume", {"/media/anna/OTHER/2019/", 2, "PHOTOS", kSerialF234},
         "/media/anna/PHOTOS/", "/media/anna/OTHER/2019/"},
        {"path exists, catalogued volume absent", {"/media/anna/OTHER/2019/", 2, "GONE", "42424242"},
         "", ""},
        {"empty labels, serial decides", {"/media/anna/STICK/2019/", 2, "", "-1717982550"},
         "/media/anna/STICK2/", "/media/anna/STICK/2019/"},
        {"empty labels, no serial match", {"/media/anna/STICK/2019/", 2, "", "1"}, "", ""},
        {"cd found by label and serial in the other drive", {"E:\\", 5, "HOLIDAY", kSerialF234},
         "/media/anna/CD_B/", "E:\\"},
        {"cd with another serial", {"E:\\", 5, "HOLIDAY", "1"}, "", ""},
        {"windows removable disk on a mount point", {"E:\\Photos\\2019\\", 3, "PHOTOS", kSerialF234},
         "/media/anna/PHOTOS/", "E:\\"},
        {"type must fit: a cd is no stick", {"E:\\", 5, "PHOTOS", kSerialF234}, "", ""},
        {"network share catalogued here", {"/mnt/nas/photos/", 4, "", ""}, "/mnt/nas/", "/mnt/nas/"},
        {"windows share mounted here", {"\\\\NAS\\photos\\2019\\", 4, "", ""}, "/mnt/nas/",
         "\\\\NAS\\photos\\"},
        {"windows share not mounted", {"\\\\other\\photos\\", 4, "", ""}, "", ""},
        {"ram disk where it was", {"/tmp/work/", 6, "", ""}, "/tmp/", "/tmp/"},
        {"no serial and not where it was", {"/tmp/gone/", 6, "", ""}, "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RecordingView view;
        SourceDrive drive;
        const bool found = FindSourceDrive(row.disk, volumes, &view, true, &drive, exists);
        EXPECT_EQ(found, *row.mountPoint != 0);
        EXPECT_EQ(drive.mountPoint, QString::fromUtf8(row.mountPoint));
        EXPECT_EQ(drive.volumeRoot, QString::fromUtf8(row.volumeRoot));
        EXPECT_EQ(view.lastStatus, found ? kDiskOnLine : kDiskOffLine);
        // A share is checked with a busy pointer and a status text, and
        // reports its absence only through the status.
        const bool share = row.disk.rootFolder.startsWith("\\\\");
        EXPECT_EQ(view.calls.contains("warning:" + QString::fromLatin1(kSourceNotFoundMessage)),
                  !found && !share);
        if (share) {
            // The pointer must be restored whether or not the share is found, and as the last
            // step: the picture is logged in calls too, so it has to come before the arrow.
            EXPECT_EQ(view.calls.first(), u"wait");
            EXPECT_EQ(view.calls.last(), u"arrow");
        }
    }
}

// Carries the search result to its use: RebasePath swaps drive.volumeRoot for drive.mountPoint.
// Only the drive part may be cut, so that the Photos folder stays in the result; cutting the whole
// scanned root would lose it. The callback denies every folder, so label and serial must be enough
// to find the volume.
TEST(DriveInfo, FoundDiscGivesFilePathsOnItsMountPoint)
{
    const VolumeList volumes = {Volume("/media/anna/PHOTOS/", drive_types::kRemovable, "PHOTOS", 0xF234ABCDu)};
    RecordingView view;
    SourceDrive drive;
    CatalogRecord catalog;
    catalog.header.driveType = 2;
    catalog.header.volumeLabel = "PHOTOS";
    catalog.header.volumeName = "My photos";   // the catalog's own name plays no part
    catalog.header.serialNumber = kSerialF234;
    catalog.folders.resize(1);
    catalog.folders[0].path = "E:\\Photos\\";
    const SourceDisk disk = SourceDiskOf(catalog);
    ASSERT_TRUE(FindSourceDrive(disk, volumes, &view, false, &drive, [](const QString &) { return false; }));
    EXPECT_EQ(RebasePath("E:\\Photos\\2019\\a.jpg", drive.volumeRoot, drive.mountPoint,
                         PathStyle::Windows),
              u"/media/anna/PHOTOS/Photos/2019/a.jpg");
}

// The first two rows use the same disk, so catalogShown alone separates idle from on line. The
// third differs from the second only in its serial.
TEST(DriveInfo, StatusChecks)
{
    const VolumeList volumes = {Volume("/media/anna/PHOTOS/", drive_types::kRemovable, "PHOTOS", 0xF234ABCDu)};
    const PathExistsFn none = [](const QString &) { return false; };
    const SourceDisk disk{"/media/anna/PHOTOS/", 2, "PHOTOS", kSerialF234};
    struct Row {
        bool catalogShown;
        SourceDisk disk;
        int status;
        const char *tooltip;
    } rows[] = {
        {false, disk, kDiskIdle, " Disk status:  IDLE "},
        {true, disk, kDiskOnLine, " Disk status:  ON LINE "},
        {true, {"/media/anna/PHOTOS/", 2, "PHOTOS", "1"}, kDiskOffLine, " Disk status:  OFF LINE "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.tooltip);
        RecordingView view;
        EXPECT_EQ(CheckDiskStatus(row.catalogShown, row.disk, volumes, &view, none), row.status);
        EXPECT_EQ(view.lastStatus, row.status);
        EXPECT_EQ(view.lastTooltip, QString::fromLatin1(row.tooltip));
        EXPECT_GT(view.pumps, 0);
        // Even the off-line row must raise no warning, unlike a failed FindSourceDrive for a local
        // disk above.
        EXPECT_FALSE(view.calls.join(' ').contains("warning"));
    }
}

TEST(DriveInfo, LoadAllDiscsClosesEveryOpticalDrive)
{
    QStringList loaded;
    LoadAllDiscs({"/dev/sr0", "/dev/sr1"}, [&](const QString &d) {
        loaded << d;
        return d == u"/dev/sr0";   // a slot-loading drive refuses
    });
    // The callback's result must not end the loop: after true for sr0, sr1 still has its turn.
    EXPECT_EQ(loaded, (QStringList{"/dev/sr0", "/dev/sr1"}));
}
