// Label, file system and 32-bit serial of a volume.
//
// The serial is the number catalogs store and compare, so it must be the one
// the volume had when a catalog was made on Windows:
//  - FAT and exFAT: the volume serial, which is also their UUID ("1234-ABCD").
//  - NTFS: the low 32 bits of the 64-bit volume serial (the UUID's last eight
//    hexadecimal digits).
//  - ISO 9660: a checksum over one volume descriptor (IsoVolumeSerial), so a
//    disc catalogued on Windows is found again here.
//  - any other file system: the first 32 bits of its UUID.
// The values come from the udev database (readable by every user, no device
// is opened), else from probing the device with libblkid, which also reads
// file-system images.
#pragma once

#include "platform/drive_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tamso {

struct VolumeInfo {
    QString label;
    QString fileSystem;   // as shown to the user: "FAT32", "NTFS", "CDFS", "UDF", "ext4"
    quint32 serial = 0;
    bool hasSerial = false;
};

// What a prober reports about a file system, before it is turned into a
// VolumeInfo: the prober's type name ("vfat", "ntfs", "iso9660"), version
// ("FAT32"), UUID text and label.
struct FileSystemId {
    QString type;
    QString version;
    QString uuid;
    QString label;
};

// The name shown for a file system: FAT32 or FAT (FAT12/16) for vfat, NTFS,
// exFAT, CDFS for ISO 9660, UDF; other names unchanged.
QString FileSystemDisplayName(const QString &type, const QString &version);

// The 32-bit serial a file system's UUID stands for (see the header note);
// nothing when the UUID holds no hexadecimal number.
std::optional<quint32> SerialFromUuid(const QString &type, const QString &uuid);

// The serial of an ISO 9660 volume from the 2,048 bytes of its volume
// descriptor; nothing when fewer bytes are given.
std::optional<quint32> IsoVolumeSerial(QByteArrayView descriptor);

// Reads the volume descriptors of an ISO 9660 device or image (sectors 16 to
// 19, up to the set terminator), picks the descriptor Windows uses (the first
// one of the highest type: a supplementary descriptor such as Joliet's wins
// over the primary one) and returns IsoVolumeSerial of it.
std::optional<quint32> ReadIsoVolumeSerial(const QString &deviceOrImage);

// Builds the VolumeInfo of a probed file system.  isoSerial is used for ISO
// 9660 volumes (they have no UUID that carries their serial).
VolumeInfo MakeVolumeInfo(const FileSystemId &id, std::optional<quint32> isoSerial);

// Probes a device or image with libblkid.  False when it cannot be opened or
// holds no known file system.
bool ProbeFileSystem(const QString &deviceOrImage, FileSystemId *id);

// Probes a device or image and reads its serial: ProbeFileSystem, plus the
// ISO descriptor for ISO 9660.
bool ProbeVolume(const QString &deviceOrImage, VolumeInfo *info);

// Parses one record of the udev database (/run/udev/data/b<major>:<minor>):
// the E:ID_FS_* properties, with ID_FS_LABEL_ENC's \xNN escapes decoded.
// False when the record names no file system.
bool ParseUdevRecord(const QByteArray &text, FileSystemId *id);

// The volume of a mounted drive: network drives give an empty label and no
// serial; block devices are looked up in the udev database, then probed.
// An ISO 9660 serial needs the device to be readable.  Opens the device
// (an optical one spins up), so call it when the mount table changes, not
// from a timer.
VolumeInfo ReadDriveVolume(const DriveEntry &drive);

} // namespace tamso
