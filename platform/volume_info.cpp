/*
 * Finds the label, file system name and serial number of a volume. ReadDriveVolume starts from a
 * mounted drive and prefers the udev database, with a blkid probe of the device as its second
 * source; ProbeVolume takes a device or image path and uses blkid alone. Both sources fill a
 * FileSystemId, which MakeVolumeInfo turns into the VolumeInfo. ISO 9660 volumes take an extra
 * step, because their serial is computed from a descriptor sector and not taken from the UUID.
 */
#include "platform/volume_info.h"

#include <QFile>

#include <blkid/blkid.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <array>
#include <memory>

namespace tamso {

namespace {

constexpr qint64 kIsoSectorSize = 2048;
constexpr int kIsoFirstDescriptor = 16;
// Windows looks at four descriptor sectors and no further.
constexpr int kIsoDescriptorsLooked = 4;
constexpr unsigned char kIsoSetTerminator = 0xFF;

// Turns each \xNN into the byte it names, so "MY\x20DISC" becomes "MY DISC". The result is still
// UTF-8 bytes: a character of several bytes comes as several escapes and can be decoded only once
// all are joined.
QByteArray DecodeUdevEscapes(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            bool ok = false;
            const int byte = text.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(byte));
                // Skips three of the four characters of the escape; the loop's own step skips the
                // last.
                i += 3;
                continue;
            }
        }
        // A backslash that does not begin a complete, readable escape is kept as it is.
        out.append(text[i]);
    }
    return out;
}

QString HexDigitsOf(const QString &uuid)
{
    QString digits;
    for (QChar c : uuid) {
        if (c != u'-')
            digits += c;
    }
    return digits;
}

} // namespace

QString FileSystemDisplayName(const QString &type, const QString &version)
{
    // Only the version tells FAT32 from the smaller kinds, so an empty version, as passed for a
    // drive known only by its mount entry, gives "FAT".
    if (type == u"vfat" || type == u"msdos")
        return version.compare(u"FAT32", Qt::CaseInsensitive) == 0 ? QStringLiteral("FAT32")
                                                                  : QStringLiteral("FAT");
    if (type == u"ntfs" || type == u"ntfs3")
        return QStringLiteral("NTFS");
    if (type == u"exfat")
        return QStringLiteral("exFAT");
    if (type == u"iso9660")
        return QStringLiteral("CDFS");
    if (type == u"udf")
        return QStringLiteral("UDF");
    return type;
}

std::optional<quint32> SerialFromUuid(const QString &type, const QString &uuid)
{
    // The dashes are dropped first: a vfat UUID "1234-ABCD" gives 0x1234ABCD. For NTFS,
    // "0123456789ABCDEF" gives the right half, 0x89ABCDEF.
    const QString digits = HexDigitsOf(uuid);
    if (digits.size() < 8)
        return std::nullopt;
    // NTFS keeps a 64-bit serial; Windows shows its low half.
    const QString part = (type == u"ntfs" || type == u"ntfs3") ? digits.right(8) : digits.left(8);
    bool ok = false;
    // Fails when one of the eight characters is not a hexadecimal digit, so such an identifier
    // yields no serial.
    const quint32 value = part.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<quint32> IsoVolumeSerial(QByteArrayView descriptor)
{
    if (descriptor.size() < kIsoSectorSize)
        return std::nullopt;
    // Each of the four byte lanes of the descriptor is summed modulo 256:
    // lane k holds the bytes at offsets k, k + 4, k + 8, ...  The serial is
    // lane 0 as its most significant byte down to lane 3 as its least.
    std::array<quint8, 4> lane = {0, 0, 0, 0};
    // A sector that begins 01 43 44 30 30 31 adds 01 and 30 to lane 0, making 0x31, and 43 and 31
    // to lane 1, making 0x74. Bytes past the first 2048 are ignored.
    for (qsizetype i = 0; i < kIsoSectorSize; ++i)
        lane[i % 4] = quint8(lane[i % 4] + quint8(descriptor[i]));
    return (quint32(lane[0]) << 24) | (quint32(lane[1]) << 16) | (quint32(lane[2]) << 8)
           | quint32(lane[3]);
}

std::optional<quint32> ReadIsoVolumeSerial(const QString &deviceOrImage)
{
    QFile file(deviceOrImage);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    QByteArray best;
    int bestType = -1;
    for (int n = 0; n < kIsoDescriptorsLooked; ++n) {
        // The first descriptor lies at 16 * 2048 = 32768 bytes, the last one looked at (n = 3) at
        // 38912.
        if (!file.seek((kIsoFirstDescriptor + n) * kIsoSectorSize))
            break;
        const QByteArray sector = file.read(kIsoSectorSize);
        // A short read or a sector without the "CD001" mark ends the search, but a descriptor
        // found earlier still counts.
        if (sector.size() != kIsoSectorSize || sector.mid(1, 5) != "CD001")
            break;
        const int type = quint8(sector[0]);
        if (type == kIsoSetTerminator)
            break;
        // The highest type wins, so a supplementary descriptor (type 2) is preferred to the
        // primary one (type 1). The strict comparison keeps the first of several with equal type,
        // and the start value -1 lets type 0 count.
        if (type > bestType) {
            bestType = type;
            best = sector;
        }
    }
    if (best.isEmpty())
        return std::nullopt;
    return IsoVolumeSerial(best);
}

VolumeInfo MakeVolumeInfo(const FileSystemId &id, std::optional<quint32> isoSerial)
{
    VolumeInfo info;
    info.label = id.label;
    info.fileSystem = FileSystemDisplayName(id.type, id.version);
    // For iso9660 the UUID is not a fallback: without a computed serial the volume has none.
    const std::optional<quint32> serial = id.type == u"iso9660" ? isoSerial : SerialFromUuid(id.type, id.uuid);
    if (serial) {
        info.serial = *serial;
        // A separate flag is needed because 0 can be a real serial, as from the UUID "0000-0000".
        info.hasSerial = true;
    }
    return info;
}

bool ProbeFileSystem(const QString &deviceOrImage, FileSystemId *id)
{
    const QByteArray path = QFile::encodeName(deviceOrImage);
    // The smart pointer frees the probe on every return path below.
    std::unique_ptr<std::remove_pointer_t<blkid_probe>, void (*)(blkid_probe)> probe(
        blkid_new_probe_from_filename(path.constData()), blkid_free_probe);
    if (!probe)
        return false;
    blkid_probe_enable_superblocks(probe.get(), 1);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID
                                                       | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_VERSION);
    // Besides errors, a nonzero result covers a device where nothing was recognized and one with
    // conflicting signatures; none of these gives a usable type.
    if (blkid_do_safeprobe(probe.get()) != 0)
        return false;
    auto value = [&](const char *name) {
        const char *data = nullptr;
        size_t size = 0;
        // A missing value is an empty string and not an error; only TYPE is required. The data
        // belongs to the probe, so it is copied into a QString while the probe is alive.
        if (blkid_probe_lookup_value(probe.get(), name, &data, &size) != 0 || !data)
            return QString();
        // Sizes include the terminating NUL.
        return QString::fromUtf8(data, qsizetype(qstrnlen(data, size)));
    };
    // Filled locally and moved to *id only on success, so a failed probe leaves the caller's value
    // untouched.
    FileSystemId found;
    found.type = value("TYPE");
    if (found.type.isEmpty())
        return false;
    found.version = value("VERSION");
    found.uuid = value("UUID");
    found.label = value("LABEL");
    *id = std::move(found);
    return true;
}

bool ProbeVolume(const QString &deviceOrImage, VolumeInfo *info)
{
    FileSystemId id;
    if (!ProbeFileSystem(deviceOrImage, &id))
        return false;
    std::optional<quint32> isoSerial;
    // The serial is not among the values the probe returns, so the device or image is opened a
    // second time for it.
    if (id.type == u"iso9660")
        isoSerial = ReadIsoVolumeSerial(deviceOrImage);
    *info = MakeVolumeInfo(id, isoSerial);
    return true;
}

// Reads the "E:" property lines of a udev database record. Returns false when they name no file
// system type, and then leaves *id alone, so ReadDriveVolume can go on to probe with the same
// object.
bool ParseUdevRecord(const QByteArray &text, FileSystemId *id)
{
    FileSystemId found;
    QString plainLabel;
    bool haveEncodedLabel = false;
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith("E:ID_FS_"))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        // In "E:ID_FS_TYPE=vfat" the "=" is at index 12, so ten characters from index 2 form the
        // key. Only the first "=" splits; later ones belong to the value.
        const QByteArray key = line.mid(2, eq - 2);
        const QByteArray value = line.mid(eq + 1);
        if (key == "ID_FS_TYPE")
            found.type = QString::fromUtf8(value);
        else if (key == "ID_FS_VERSION")
            found.version = QString::fromUtf8(value);
        else if (key == "ID_FS_UUID")
            found.uuid = QString::fromUtf8(value);
        else if (key == "ID_FS_LABEL_ENC") {
            found.label = QString::fromUtf8(DecodeUdevEscapes(value));
            // Remembered so that the encoded label wins whichever of the two lines comes first,
            // even when it is empty.
            haveEncodedLabel = true;
        } else if (key == "ID_FS_LABEL")
            plainLabel = QString::fromUtf8(value);
    }
    // ID_FS_LABEL has blanks replaced; the encoded form keeps the real label.
    if (!haveEncodedLabel)
        found.label = plainLabel;
    if (found.type.isEmpty())
        return false;
    *id = std::move(found);
    return true;
}

VolumeInfo ReadDriveVolume(const DriveEntry &drive)
{
    VolumeInfo info;
    // The device number in the mount table is not the disk's for FUSE and
    // btrfs mounts; the device node's own number is.
    struct stat st {};
    const QByteArray source = QFile::encodeName(drive.source);
    // The order matters: the cheap tests come first, so stat is not called for a network drive or
    // for a source outside /dev.
    if (drive.driveType == drive_types::kNetwork || !drive.source.startsWith(u"/dev/")
        || ::stat(source.constData(), &st) != 0 || !S_ISBLK(st.st_mode)) {
        // Network shares and memory file systems have no label or serial.
        info.fileSystem = FileSystemDisplayName(drive.fsType, QString());
        return info;
    }
    FileSystemId id;
    // st_rdev is the number of the device that the node stands for, while st_dev would be that of
    // the file system holding the node. Device 8:17 gives "/run/udev/data/b8:17".
    QFile record(QStringLiteral("/run/udev/data/b%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev)));
    // The record is tried first because reading it does not touch the device, whereas the probe
    // must open it.
    bool known = record.open(QIODevice::ReadOnly) && ParseUdevRecord(record.readAll(), &id);
    if (!known)
        known = ProbeFileSystem(drive.source, &id);
    // With neither source available, the type from the mount table is still reported, without a
    // label or serial.
    if (!known) {
        info.fileSystem = FileSystemDisplayName(drive.fsType, QString());
        return info;
    }
    std::optional<quint32> isoSerial;
    // Even when udev knew the volume, an ISO 9660 disc is read here for its serial; if that fails,
    // the label and file system are still returned.
    if (id.type == u"iso9660")
        isoSerial = ReadIsoVolumeSerial(drive.source);
    return MakeVolumeInfo(id, isoSerial);
}

} // namespace tamso
