/*
 * Keeps a table of mounted drives in step with the kernel's mount table and finds the volume a
 * path lies on. The constructor reads the table once; after that the notifier calls OnTableMarked,
 * which reads it again, compares it with drives_ and emits signals for the differences. Volume
 * data is fetched lazily: a change only sets cacheStale_, and the next Volumes() call hands
 * drives_ to the cache, which reads just the drives it does not hold yet.
 */
#include "platform/mount_watcher.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace tamso {

namespace {

// Decides whether cached volume data may be reused. A different mount id alone forces a new read,
// as when another disc is mounted from the same device on the same folder.
bool SameDrive(const DriveEntry &a, const DriveEntry &b)
{
    return a.mountPoint == b.mountPoint && a.source == b.source && a.major == b.major
           && a.minor == b.minor && a.fsType == b.fsType && a.mountId == b.mountId;
}

} // namespace

MountWatcher::MountWatcher(QObject *parent) : QObject(parent)
{
    fd_ = ::open(kMountInfoPath, O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        drives_ = ReadDriveTable();
        return;
    }
    drives_ = BuildDriveTable(ParseMountInfo(ReadTable()), SysfsBlockFacts);
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, &MountWatcher::OnTableMarked);
}

MountWatcher::~MountWatcher()
{
    // The notifier must go before the descriptor it watches is closed; as a child object it would
    // otherwise outlive the close.
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

QByteArray MountWatcher::ReadTable() const
{
    // Reading the table from the start is also what clears the mark.
    QByteArray text;
    char buffer[16384];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, offset);
        if (n <= 0)
            break;
        text.append(buffer, n);
        offset += n;
    }
    return text;
}

void MountWatcher::OnTableMarked()
{
    const DriveTable now = BuildDriveTable(ParseMountInfo(ReadTable()), SysfsBlockFacts);
    const DriveTable added = DrivesAdded(drives_, now);
    const DriveTable removed = DrivesAdded(now, drives_);
    const DriveTable arrived = DrivesArrived(drives_, now);
    // Stored before any signal is emitted, so a slot that calls Drives() or Volumes() sees the new
    // table.
    drives_ = now;
    if (added.isEmpty() && removed.isEmpty())
        return;
    cacheStale_ = true;
    for (const DriveEntry &d : removed)
        emit DriveRemoved(d);
    for (const DriveEntry &d : arrived)
        emit DriveArrived(d);
    emit DrivesChanged();
}

const VolumeList &MountWatcher::Volumes()
{
    if (cacheStale_) {
        cache_.Update(drives_);
        cacheStale_ = false;
    }
    return cache_.Volumes();
}

void VolumeCache::Update(const DriveTable &drives)
{
    VolumeList next;
    next.reserve(drives.size());
    for (const DriveEntry &d : drives) {
        const MountedVolume *kept = nullptr;
        for (const MountedVolume &v : volumes_) {
            if (SameDrive(v.drive, d)) {
                kept = &v;
                break;
            }
        }
        next.append(kept ? *kept : MountedVolume{d, reader_(d)});
    }
    // Replaced only after the loop, because kept points into the old list.
    volumes_ = std::move(next);
}

const MountedVolume *VolumeOfPath(const VolumeList &volumes, const QString &path)
{
    // The added "/" lets the mount point itself match when path names it without one.
    const QString probe = path.endsWith(u'/') ? path : path + u'/';
    const MountedVolume *best = nullptr;
    for (const MountedVolume &v : volumes) {
        if (probe.startsWith(v.drive.mountPoint)
            && (!best || v.drive.mountPoint.size() > best->drive.mountPoint.size()))
            best = &v;
    }
    return best;
}

} // namespace tamso
