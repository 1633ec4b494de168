// Closing and opening the tray of a removable drive.
//
// A drive is named by its mount point or by its device ("/dev/sr0").
// Ejecting goes through UDisks2 on the system bus when it runs: it unmounts
// the volume first, which an ordinary user may not do otherwise, and the
// cdrom ioctl would fail while the disc is mounted.  Without UDisks2 the
// cdrom ioctls are sent directly.  Closing a tray has no UDisks2 call, so it
// is always the ioctl.
#pragma once

#include "platform/mount_table.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tamso {

// The block device of a drive: the drive itself when it names a device node,
// else the source of the mount at that mount point; "" when there is none.
QString DeviceOfDrive(const QString &drive, const QList<MountEntry> &mounts);

// The device nodes of the optical drives ("/dev/sr0", ...), with or without
// a disc: a drive whose tray is open has no mount.
QStringList OpticalDevices();

// True when the drive's tray was closed (the medium loaded).
bool LoadMedia(const QString &drive);

// True when the drive's medium was ejected.
bool EjectMedia(const QString &drive);

} // namespace tamso
