// Feeds arbitrary text to the mount-table and udev-record parsers.
//
// Besides memory errors it checks what the drive code relies on: every
// mount point starts with "/" and ends with "/", no mount point appears
// twice, and the drive table built from the mounts is sorted.
#include "platform/drive_table.h"
#include "platform/mount_table.h"
#include "platform/volume_info.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

using namespace tamso;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<MountEntry> mounts = ParseMountInfo(text);
    QSet<QString> seen;
    for (const MountEntry &m : mounts) {
        if (!m.mountPoint.startsWith(u'/') || !m.mountPoint.endsWith(u'/') || seen.contains(m.mountPoint))
            std::abort();
        seen.insert(m.mountPoint);
    }
    const DriveTable drives = BuildDriveTable(mounts, {});
    for (qsizetype i = 1; i < drives.size(); ++i) {
        if (drives[i].mountPoint < drives[i - 1].mountPoint)
            std::abort();
    }
    FileSystemId id;
    if (ParseUdevRecord(text, &id))
        MakeVolumeInfo(id, std::nullopt);
    IsoVolumeSerial(QByteArrayView(text));
    return 0;
}
