/*
 * Checks label, file system name and serial of volumes at two levels. Some tests build real FAT
 * and ISO images with installed tools and probe them; they are skipped when no tool is found. The
 * others feed unusable files, prepared IDs, udev records or descriptor bytes to the functions and
 * need no tool. For ISO images the expected serial is recomputed by HandSerial from a sector read
 * back out of the image.
 */
#include "platform/volume_info.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <array>

using namespace tamso;

namespace {

bool RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // The wait comes first in the chain because exit status and code mean something only once the
    // process has ended. A program that cannot start or takes over 60 seconds counts as failed.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString FindTool(const char *name)
{
    // A given folder list replaces PATH in this search; the sbin folders hold tools such as
    // mkfs.fat and are often not in a user's PATH. Gives an empty string when nothing is found.
    return QStandardPaths::findExecutable(QString::fromLatin1(name),
                                          {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

// Makes an ISO 9660 image of a folder holding one file; "" when no tool is
// installed or it fails.
QString MakeIso(const QTemporaryDir &dir, const QString &label, bool joliet)
{
    QDir(dir.path()).mkpath("content");
    QFile f(dir.filePath("content/readme.txt"));
    if (!f.open(QIODevice::WriteOnly) || f.write("hello\n") != 6)
        return QString();
    f.close();
    const QString image = dir.filePath(joliet ? "joliet.iso" : "plain.iso");
    QStringList args = {"-V", label, "-o", image};
    if (joliet)
        args << "-J";
    args << dir.filePath("content");
    // xorriso takes the same arguments in its mkisofs mode; genisoimage is tried when xorriso is
    // absent or fails.
    const QString xorriso = FindTool("xorriso");
    if (!xorriso.isEmpty() && RunTool(xorriso, QStringList{"-as", "mkisofs", "-quiet"} + args))
        return image;
    const QString genisoimage = FindTool("genisoimage");
    if (!genisoimage.isEmpty() && RunTool(genisoimage, QStringList{"-quiet"} + args))
        return image;
    return QString();
}

// The serial Windows gives an ISO 9660 volume, worked out independently of
// the code under test.  Rule: split the 2,048-byte descriptor into 512
// groups of four bytes; add up the first bytes of all groups modulo 256, and
// likewise the second, third and fourth bytes; the serial is those four sums
// in that order, first sum in the most significant byte.
quint32 HandSerial(const QByteArray &d)
{
    // Needs 2,048 bytes. A sum reaches at most 512 * 255 = 130,560, so reducing it can wait until
    // the return.
    unsigned first = 0, second = 0, third = 0, fourth = 0;
    for (int group = 0; group < 512; ++group) {
        first += quint8(d[group * 4]);
        second += quint8(d[group * 4 + 1]);
        third += quint8(d[group * 4 + 2]);
        fourth += quint8(d[group * 4 + 3]);
    }
    return ((first % 256) << 24) | ((second % 256) << 16) | ((third % 256) << 8) | (fourth % 256);
}

// Reads one 2,048-byte sector, counted from 0: sector 16 starts at byte 32,768. Empty when the
// image cannot be opened or positioned.
QByteArray Sector(const QString &image, int n)
{
    QFile f(image);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(qint64(n) * 2048))
        return {};
    return f.read(2048);
}

} // namespace

TEST(VolumeInfo, FatImagesGiveLabelTypeAndSerial)
{
    const QString mkfs = FindTool("mkfs.fat");
    if (mkfs.isEmpty())
        GTEST_SKIP() << "mkfs.fat (dosfstools) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Row {
        const char *name;
        QStringList extra;
        const char *blocks;
        const char *fileSystem;
    } rows[] = {
        {"floppy", {}, "1440", "FAT"},
        {"fat32", {"-F", "32"}, "40000", "FAT32"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString image = dir.filePath(QString::fromLatin1(row.name) + ".img");
        // -C creates the image with the given number of 1 KiB blocks, and -i sets the serial that
        // the probe must give back.
        ASSERT_TRUE(RunTool(mkfs, row.extra + QStringList{"-C", "-n", "MY DISK", "-i", "1234ABCD", image,
                                                       QString::fromLatin1(row.blocks)}));
        VolumeInfo info;
        ASSERT_TRUE(ProbeVolume(image, &info));
        EXPECT_EQ(info.label, u"MY DISK");
        EXPECT_EQ(info.fileSystem, QString::fromLatin1(row.fileSystem));
        EXPECT_TRUE(info.hasSerial);
        EXPECT_EQ(info.serial, 0x1234ABCDu);
    }
}

TEST(VolumeInfo, IsoImageSerialIsTheDescriptorChecksum)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = MakeIso(dir, "PHOTOS_2019", false);
    if (plain.isEmpty())
        GTEST_SKIP() << "neither xorriso nor genisoimage is installed";

    VolumeInfo info;
    ASSERT_TRUE(ProbeVolume(plain, &info));
    EXPECT_EQ(info.label, u"PHOTOS_2019");
    EXPECT_EQ(info.fileSystem, u"CDFS");
    ASSERT_TRUE(info.hasSerial);
    // ISO 9660 volume descriptors start at sector 16; the first byte gives the type, 1 for primary
    // and 2 for supplementary.
    const QByteArray primary = Sector(plain, 16);
    ASSERT_EQ(quint8(primary[0]), 1);   // the primary descriptor
    EXPECT_EQ(info.serial, HandSerial(primary));

    // With Joliet names the supplementary descriptor (sector 17) is the one
    // the serial comes from.
    const QString joliet = MakeIso(dir, "PHOTOS_2019", true);
    ASSERT_FALSE(joliet.isEmpty());
    ASSERT_TRUE(ProbeVolume(joliet, &info));
    const QByteArray supplementary = Sector(joliet, 17);
    ASSERT_EQ(quint8(supplementary[0]), 2);
    EXPECT_EQ(info.serial, HandSerial(supplementary));
    // Shows that the two descriptors sum differently, so the check above cannot pass with the
    // wrong sector.
    EXPECT_NE(info.serial, HandSerial(Sector(joliet, 16)));
}

TEST(VolumeInfo, UnreadableOrUnknownInputs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    VolumeInfo info;
    EXPECT_FALSE(ProbeVolume(dir.filePath("missing.img"), &info));

    QFile zeros(dir.filePath("zeros.img"));
    ASSERT_TRUE(zeros.open(QIODevice::WriteOnly));
    // 64 KiB reaches past sector 17, so the refusal comes from the content and not from a short
    // read.
    zeros.write(QByteArray(64 * 1024, '\0'));
    zeros.close();
    EXPECT_FALSE(ProbeVolume(zeros.fileName(), &info));
    EXPECT_FALSE(ReadIsoVolumeSerial(zeros.fileName()).has_value());

    EXPECT_FALSE(IsoVolumeSerial(QByteArray(2047, '\1')).has_value());
    // Each lane wraps on its own: the overflow of the last lane must not
    // carry into the one before it.
    QByteArray descriptor(2048, '\0');
    // Offsets 0, 5, 10 and 15 fall into lanes one to four. Offset 2047 is lane four again: 0xFF +
    // 0x02 = 0x101, of which 0x01 stays, and 0x56 does not become 0x57.
    descriptor[0] = char(0x12);
    descriptor[5] = char(0x34);
    descriptor[10] = char(0x56);
    descriptor[15] = char(0xFF);
    descriptor[2047] = char(0x02);
    EXPECT_EQ(IsoVolumeSerial(descriptor), 0x12345601u);
}

TEST(VolumeInfo, SerialsAndNamesFromProbedIds)
{
    struct Row {
        const char *type;
        const char *version;
        const char *uuid;
        const char *fileSystem;
        // The serial is 32 bits: the eight digits of a FAT or exFAT ID, the last eight for NTFS,
        // the first eight for ext4 and UDF. An empty or non-hex ID gives none.
        std::optional<quint32> serial;
    } rows[] = {
        {"vfat", "FAT32", "1234-ABCD", "FAT32", 0x1234ABCDu},
        {"vfat", "FAT16", "f234-abcd", "FAT", 0xF234ABCDu},
        {"exfat", "1.0", "64A1-0B2C", "exFAT", 0x64A10B2Cu},
        // NTFS keeps 64 bits; the low half is the one shown.
        {"ntfs", "", "01D9A2B3C4D5E6F7", "NTFS", 0xC4D5E6F7u},
        {"ext4", "1.0", "3e6be9de-8139-11d1-9106-a43f08d823a6", "ext4", 0x3E6BE9DEu},
        {"udf", "1.02", "4f1e2d3c5a6b7c8d", "UDF", 0x4F1E2D3Cu},
        {"btrfs", "", "not-a-uuid", "btrfs", std::nullopt},
        {"xfs", "", "", "xfs", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.uuid);
        FileSystemId id{row.type, row.version, row.uuid, "LABEL"};
        const VolumeInfo info = MakeVolumeInfo(id, std::nullopt);
        EXPECT_EQ(info.fileSystem, QString::fromLatin1(row.fileSystem));
        EXPECT_EQ(info.label, u"LABEL");
        EXPECT_EQ(info.hasSerial, row.serial.has_value());
        if (row.serial) {
            EXPECT_EQ(info.serial, *row.serial);
        }
    }
    // An ISO volume's UUID is a date; only the descriptor gives its serial.
    FileSystemId iso{"iso9660", "", "2019-05-01-10-00-00-00", "DISC"};
    EXPECT_FALSE(MakeVolumeInfo(iso, std::nullopt).hasSerial);
    EXPECT_EQ(MakeVolumeInfo(iso, 0x0102ABCDu).serial, 0x0102ABCDu);
}

TEST(VolumeInfo, UdevRecordKeepsTheRealLabel)
{
    FileSystemId id;
    ASSERT_TRUE(ParseUdevRecord("S:disk/by-uuid/1234-ABCD\n"
                                "E:ID_FS_LABEL=MY_DISK\n"
                                "E:ID_FS_LABEL_ENC=MY\\x20DISK\\x5c\n"
                                "E:ID_FS_UUID=1234-ABCD\n"
                                "E:ID_FS_VERSION=FAT32\n"
                                "E:ID_FS_TYPE=vfat\n"
                                "E:ID_FS_USAGE=filesystem\n",
                                &id));
    // The encoded label wins over ID_FS_LABEL, which has an underscore where the blank was: \x20
    // becomes the blank and \x5c the closing backslash.
    EXPECT_EQ(id.label, u"MY DISK\\");
    EXPECT_EQ(id.type, u"vfat");
    EXPECT_EQ(id.version, u"FAT32");
    EXPECT_EQ(id.uuid, u"1234-ABCD");

    // The same id is filled again, and the plain label serves when no encoded one is present.
    ASSERT_TRUE(ParseUdevRecord("E:ID_FS_TYPE=ext4\nE:ID_FS_LABEL=root\n", &id));
    EXPECT_EQ(id.label, u"root");
    // This record describes a partition table and names no file system type, so it is refused.
    EXPECT_FALSE(ParseUdevRecord("E:ID_PART_TABLE_TYPE=gpt\nE:ID_MODEL=Disk\n", &id));
}
