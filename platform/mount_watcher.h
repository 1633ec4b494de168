// Watches the mount table and keeps the volumes of the mounted drives.
//
// The kernel marks /proc/self/mountinfo with an exceptional condition
// (POLLPRI) whenever a file system is mounted or unmounted; a socket notifier
// on that descriptor tells us without polling.  This is how an inserted disc
// is noticed: the desktop mounts it and the table changes.
//
// VolumeCache keeps the label, file system and serial of every mounted drive
// and reads them only for drives that are new since the last refresh.  Status
// checks that run on a timer read the cache, so they never open a device (an
// optical drive would spin its disc up on every check).
#pragma once

#include "platform/drive_table.h"
#include "platform/volume_info.h"

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tamso {

struct MountedVolume {
    DriveEntry drive;
    VolumeInfo volume;
};

using VolumeList = QList<MountedVolume>;

// The volume whose mount point is the longest prefix of path (an absolute
// POSIX path); nullptr when none holds it.
const MountedVolume *VolumeOfPath(const VolumeList &volumes, const QString &path);

class VolumeCache {
public:
    using Reader = std::function<VolumeInfo(const DriveEntry &)>;

    explicit VolumeCache(Reader reader = ReadDriveVolume) : reader_(std::move(reader)) {}

    // Takes a new drive table: keeps the volumes of drives that stayed,
    // reads those of new drives, forgets removed ones.
    void Update(const DriveTable &drives);

    const VolumeList &Volumes() const { return volumes_; }

    const MountedVolume *VolumeOfPath(const QString &path) const { return tamso::VolumeOfPath(volumes_, path); }

private:
    Reader reader_;
    VolumeList volumes_;
};

class MountWatcher : public QObject {
    Q_OBJECT
public:
    explicit MountWatcher(QObject *parent = nullptr);
    ~MountWatcher() override;

    // False when the mount table could not be opened for watching.
    bool IsWatching() const { return fd_ >= 0; }
    const DriveTable &Drives() const { return drives_; }

    // The volumes of the drives.  Devices are read only for drives that
    // arrived since the last call, so a timer may call this freely.
    const VolumeList &Volumes();

signals:
    void DrivesChanged();
    // A volume that was not mounted before (DrivesArrived); another mount
    // of a volume already there is only a change of the drives.
    void DriveArrived(const tamso::DriveEntry &drive);
    void DriveRemoved(const tamso::DriveEntry &drive);

private:
    void OnTableMarked();
    QByteArray ReadTable() const;

    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
    DriveTable drives_;
    VolumeCache cache_;
    bool cacheStale_ = true;
};

} // namespace tamso
