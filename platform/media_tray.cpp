/*
 * Finds the device node behind a drive name and closes or opens its tray. Both LoadMedia and
 * EjectMedia read the mount table afresh, resolve the name with DeviceOfDrive and go on only if
 * the result is a block device. Loading sends one ioctl; ejecting first asks UDisks2 over the
 * system bus and sends the ioctl itself when that attempt returns false.
 */
#include "platform/media_tray.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QVariantMap>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamso {

namespace {

constexpr char kUDisksService[] = "org.freedesktop.UDisks2";
constexpr char kUDisksManagerPath[] = "/org/freedesktop/UDisks2/Manager";
// The limit holds for one call, and the calls block: resolving, unmounting and ejecting can each
// take up to 30 seconds, so an eject may hold its caller far longer than that.
constexpr int kUDisksTimeoutMs = 30000;

bool IsBlockDevice(const QString &device)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(device);
    return !native.isEmpty() && ::stat(native.constData(), &st) == 0 && S_ISBLK(st.st_mode);
}

// Sends one cdrom ioctl.  The device is opened without waiting for a medium
// (O_NONBLOCK), read-only: nothing is written to it.
bool SendCdromControl(const QString &device, unsigned long request)
{
    const QByteArray native = QFile::encodeName(device);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::ioctl(fd, request, 0) == 0;
    ::close(fd);
    return ok;
}

// Works in a fixed order: device path to block object, unmount, block object to drive object,
// eject. The unmount has to precede the eject, since a mounted disc keeps the drive in use. A
// false result can come after the volume was already unmounted, when a later step fails.
bool EjectThroughUDisks(const QString &device)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    QDBusInterface manager(QString::fromLatin1(kUDisksService), QString::fromLatin1(kUDisksManagerPath),
                           QStringLiteral("org.freedesktop.UDisks2.Manager"), bus);
    if (!manager.isValid())
        return false;
    manager.setTimeout(kUDisksTimeoutMs);
    // UDisks2 addresses devices by object path, not by node, so the name has to be translated
    // first; the first match is used.
    const QDBusReply<QList<QDBusObjectPath>> resolved = manager.call(
        QStringLiteral("ResolveDevice"), QVariantMap{{QStringLiteral("path"), device}}, QVariantMap{});
    if (!resolved.isValid() || resolved.value().isEmpty())
        return false;
    const QString blockPath = resolved.value().first().path();

    QDBusInterface filesystem(QString::fromLatin1(kUDisksService), blockPath,
                              QStringLiteral("org.freedesktop.UDisks2.Filesystem"), bus);
    // A block object without a file system, such as that of an empty drive, lacks this interface;
    // the unmount is then passed over and the eject still goes ahead.
    if (filesystem.isValid()) {
        // Unmounting a volume that is not mounted is harmless; any other
        // refusal (busy, not allowed) means the disc must stay.
        filesystem.setTimeout(kUDisksTimeoutMs);
        const QDBusMessage reply = filesystem.call(QStringLiteral("Unmount"), QVariantMap{});
        if (reply.type() == QDBusMessage::ErrorMessage
            && reply.errorName() != u"org.freedesktop.UDisks2.Error.NotMounted")
            return false;
    }
    QDBusInterface block(QString::fromLatin1(kUDisksService), blockPath,
                         QStringLiteral("org.freedesktop.UDisks2.Block"), bus);
    const QDBusObjectPath drivePath = block.property("Drive").value<QDBusObjectPath>();
    // UDisks2 gives "/" as the drive of a block device that belongs to none, and a property that
    // cannot be read gives an empty path.
    if (drivePath.path().isEmpty() || drivePath.path() == u"/")
        return false;
    QDBusInterface drive(QString::fromLatin1(kUDisksService), drivePath.path(),
                         QStringLiteral("org.freedesktop.UDisks2.Drive"), bus);
    drive.setTimeout(kUDisksTimeoutMs);
    const QDBusMessage reply = drive.call(QStringLiteral("Eject"), QVariantMap{});
    return reply.type() != QDBusMessage::ErrorMessage;
}

} // namespace

QString DeviceOfDrive(const QString &drive, const QList<MountEntry> &mounts)
{
    if (drive.startsWith(u"/dev/"))
        return drive;
    // Table entries end in a slash, so "/media/disc" has to become "/media/disc/" before the exact
    // comparison can match.
    const QString mountPoint = drive.endsWith(u'/') ? drive : drive + u'/';
    for (const MountEntry &m : mounts) {
        if (m.mountPoint == mountPoint)
            return m.source.startsWith(u"/dev/") ? m.source : QString();
    }
    return QString();
}

QStringList OpticalDevices()
{
    QStringList devices;
    const QStringList names = QDir(QStringLiteral("/sys/class/block"))
                                  .entryList({QStringLiteral("sr*")}, QDir::AllEntries | QDir::System,
                                             QDir::Name);
    for (const QString &name : names)
        devices.append(QStringLiteral("/dev/") + name);
    return devices;
}

bool LoadMedia(const QString &drive)
{
    const QString device = DeviceOfDrive(drive, ReadMountTable());
    // Also catches the empty string DeviceOfDrive returns for an unknown mount point or a source
    // outside /dev/.
    if (!IsBlockDevice(device))
        return false;
    return SendCdromControl(device, CDROMCLOSETRAY);
}

bool EjectMedia(const QString &drive)
{
    const QString device = DeviceOfDrive(drive, ReadMountTable());
    if (!IsBlockDevice(device))
        return false;
    if (EjectThroughUDisks(device))
        return true;
    // Written data must reach the medium before it leaves the drive.
    ::sync();
    return SendCdromControl(device, CDROMEJECT);
}

} // namespace tamso
