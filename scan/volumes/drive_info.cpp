/*
 * Turns drive types, serials and space figures into catalog texts, and decides whether the disc a
 * catalog was made from is mounted. SourceDiskOf takes the disc's identity from the record, and
 * FindSourceDrive compares it with the mounted volumes passed in, fills in where the disc was
 * found and reports through the view. CheckDiskStatus wraps that search for the status display and
 * adds the idle state. Serials are compared in the text form SerialNumberText makes, so that form
 * must stay equal to what catalogs hold.
 */
#include "scan/volumes/drive_info.h"

#include "platform/disk_space.h"
#include "platform/media_tray.h"
#include "platform/path_style.h"
#include "platform/rebase_path.h"

#include <QFileInfo>

#include <array>

namespace tamso {

namespace {

struct DriveTypeName {
    int number;
    const char *name;       // shown
    const char *readName;   // accepted by DriveTypeFromName
};

// The two name columns differ only for CD drives: GetDriveTypeName gives "CD/DVD", while
// DriveTypeFromName accepts "CD Drive" and answers 0 for "CD/DVD".
constexpr std::array<DriveTypeName, 5> kDriveTypeNames = {{
    {drive_types::kRemovable, "Removable Disk", "Removable Disk"},
    {drive_types::kLocal, "Local Disk", "Local Disk"},
    {drive_types::kNetwork, "Remote Disk", "Remote Disk"},
    {drive_types::kCdrom, "CD/DVD", "CD Drive"},
    {drive_types::kRamDisk, "RAM Disk", "RAM Disk"},
}};

constexpr quint64 kKB = 1024;
constexpr quint64 kMB = kKB * 1024;
constexpr quint64 kGB = kMB * 1024;
constexpr quint64 kTB = kGB * 1024;

bool IsNetworkPath(const QString &path)
{
    // The literal is two backslashes. A path written "//server/share" does not count as a network
    // path here and is looked up among the drives like other paths that begin with "/".
    return path.startsWith(u"\\\\");
}

// Removable and fixed disks are one class when a disc is looked for: this
// system calls a USB disk removable where Windows called it local, and the
// label and serial already say which volume it is.
bool TypesCompatible(int catalogType, int driveType)
{
    auto disk = [](int t) { return t == drive_types::kRemovable || t == drive_types::kLocal; };
    return catalogType == driveType || (disk(catalogType) && disk(driveType));
}

QString SerialTextOf(const VolumeInfo &info)
{
    // The flag decides, not the value: a volume whose serial is 0 gives "0", and only one without
    // a serial gives an empty text.
    return info.hasSerial ? SerialNumberText(info.serial) : QString();
}

// "\\server\share\..." and a mount source "//server/share" name the same
// share; share names are not case-sensitive.
bool SourceIsShare(const QString &source, const QString &uncRoot)
{
    QString share = uncRoot;
    share.replace(u'\\', u'/');
    // Finds the slash that ends the share name. In "//server/share/docs" the search from 2 stops
    // at 8, the next one from 9 stops at 14, and cutting there leaves "//server/share". With
    // nothing after the share the result is -1 and the text stays whole.
    const qsizetype shareEnd = share.indexOf(u'/', share.indexOf(u'/', 2) + 1);
    if (shareEnd > 0)
        share.truncate(shareEnd);
    QString src = source;
    // A mount source may end in slashes, which the shortened share never does after its name, so
    // they are removed before comparing.
    while (src.endsWith(u'/'))
        src.chop(1);
    return src.compare(share, Qt::CaseInsensitive) == 0;
}

void SetOnLine(DiskStatusView *view, bool online)
{
    ShowDiskStatus(online ? kDiskOnLine : kDiskOffLine, view);
}

} // namespace

QString GetDriveTypeName(int driveType)
{
    for (const DriveTypeName &t : kDriveTypeNames) {
        if (t.number == driveType)
            return QString::fromLatin1(t.name);
    }
    return QStringLiteral("Unrecognized");
}

int DriveTypeFromName(const QString &name)
{
    for (const DriveTypeName &t : kDriveTypeNames) {
        if (name == QLatin1String(t.readName))
            return t.number;
    }
    return 0;
}

int GetPathDriveType(const QString &path, const DriveTable &drives)
{
    if (path.isEmpty())
        return 0;
    if (IsNetworkPath(path))
        return drive_types::kNetwork;
    // Drive-letter and relative paths stop here, so only absolute paths of this system reach the
    // drive table.
    if (DetectPathStyle(path) == PathStyle::Windows || !path.startsWith(u'/'))
        return 0;
    const DriveEntry *drive = DriveOfPath(drives, path);
    return drive ? drive->driveType : 0;
}

QString SerialNumberText(quint32 serial)
{
    // Serial 0xF234ABCD becomes "-231429171". FindSourceDrive compares this text with the stored
    // one, so an unsigned form would no longer match for serials with the top bit set.
    return QString::number(qint32(serial));
}

bool GetVolumeInfo(const QString &path, const VolumeList &volumes, QString *label,
                   QString *fileSystem, QString *serialText)
{
    if (IsNetworkPath(path)) {
        label->clear();
        fileSystem->clear();
        serialText->clear();
        return true;
    }
    // Either false return leaves the three texts as they were; they are written only once a volume
    // is found.
    if (!path.startsWith(u'/'))
        return false;
    const MountedVolume *found = VolumeOfPath(volumes, path);
    if (!found)
        return false;
    *label = TrimAtNul(found->volume.label);
    *fileSystem = TrimAtNul(found->volume.fileSystem);
    *serialText = SerialTextOf(found->volume);
    return true;
}

void FormatDiskSpace(quint64 total, quint64 free, const QLocale &locale, QString *totalText,
                     QString *usedText, QString *freeText)
{
    // If free exceeds total, used becomes 0, since the unsigned subtraction would wrap round to a
    // huge number.
    const quint64 used = total >= free ? total - free : 0;
    quint64 divisor = kKB;
    int decimals = 2;
    const char *suffix = " KB";
    if (total >= kTB) {
        divisor = kTB;
        decimals = 4;
        suffix = " TB";
    } else if (total >= kGB) {
        divisor = kGB;
        suffix = " GB";
    } else if (total >= kMB) {
        divisor = kMB;
        suffix = " MB";
    }
    auto text = [&](quint64 bytes) {
        // All three texts share the divisor picked from total, so they can be compared at sight.
        // For 1536 MB in total with 512 MB free, an English locale shows 1.50 GB, 1.00 GB and 0.50
        // GB.
        return locale.toString(double(bytes) / double(divisor), 'f', decimals) + QLatin1String(suffix);
    };
    *totalText = text(total);
    *usedText = text(used);
    *freeText = text(free);
}

bool GetDiskSpace(const QString &path, QString *totalText, QString *usedText, QString *freeText)
{
    quint64 total = 0, free = 0;
    if (!QueryDiskSpace(path, &total, &free))
        return false;
    FormatDiskSpace(total, free, QLocale(), totalText, usedText, freeText);
    return true;
}

QString FormatSerialNumber(const QString &serialText)
{
    if (serialText.size() < 6)
        return serialText;
    bool ok = false;
    const qint64 value = serialText.trimmed().toLongLong(&ok);
    if (!ok)
        return serialText;
    // The cast to 32 bits undoes the sign, so "-231429171" shows as F234-ABCD. Padding to eight
    // digits keeps both halves four long: "1193046" is hex 123456 and shows as 0012-3456.
    const QString hex = QStringLiteral("%1").arg(quint32(value), 8, 16, QChar(u'0')).toUpper();
    return hex.left(4) + u'-' + hex.right(4);
}

QString TrimAtNul(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString DiskStatusTooltip(int status)
{
    switch (status) {
    case kDiskOnLine:
        return QStringLiteral(" Disk status:  ON LINE ");
    case kDiskIdle:
        return QStringLiteral(" Disk status:  IDLE ");
    default:
        return QStringLiteral(" Disk status:  OFF LINE ");
    }
}

SourceDisk SourceDiskOf(const CatalogRecord &record)
{
    SourceDisk disk;
    // A record without folders has no folder 0 to ask for, so rootFolder stays empty.
    if (record.FolderCount() > 0)
        disk.rootFolder = record.FolderPath(0);
    disk.driveType = record.header.driveType;
    disk.volumeLabel = record.header.volumeLabel;
    disk.serialText = record.header.serialNumber;
    return disk;
}

bool FindSourceDrive(const SourceDisk &disk, const VolumeList &volumes, DiskStatusView *view,
                     bool showMessage, SourceDrive *drive, const PathExistsFn &pathExists)
{
    // An empty function is replaced by a real file system check, so the code below can call exists
    // without testing it.
    const PathExistsFn exists = pathExists ? pathExists
                                           : [](const QString &p) { return QFileInfo::exists(p); };
    const PathStyle style = DetectPathStyle(disk.rootFolder);

    if (IsNetworkPath(disk.rootFolder)) {
        // A share catalogued on Windows is on line where it is mounted here.
        view->SetWaitCursor(true);
        view->SetStatusText(QString::fromLatin1(kCheckingDiskStatusText));
        const MountedVolume *share = nullptr;
        for (const MountedVolume &v : volumes) {
            // Label and serial play no part for a share; server and share name decide, and the
            // first match in the list is taken.
            if (v.drive.driveType == drive_types::kNetwork && SourceIsShare(v.drive.source, disk.rootFolder)) {
                share = &v;
                break;
            }
        }
        if (share) {
            drive->mountPoint = share->drive.mountPoint;
            drive->volumeRoot = CatalogVolumeRoot(disk.rootFolder, style, QString(), QString());
        }
        SetOnLine(view, share != nullptr);
        view->SetStatusText(QString());
        view->SetWaitCursor(false);
        return share != nullptr;
    }

    // The volume that holds the root folder where it was catalogued (only a
    // path of this system can lie on a mounted volume).
    const MountedVolume *holder = nullptr;
    QString root = disk.rootFolder;
    // The length test keeps the root "/" from being cut to an empty text.
    if (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    // If the folder is gone, holder stays null and the disc can only be recognised by its serial
    // in the search below.
    if (style == PathStyle::Posix && exists(root))
        holder = VolumeOfPath(volumes, root);
    auto matches = [&](const MountedVolume &v) {
        return TypesCompatible(disk.driveType, v.drive.driveType) && v.volume.label == disk.volumeLabel
               && SerialTextOf(v.volume) == disk.serialText;
    };

    const MountedVolume *found = nullptr;
    // The volume at the catalogued place is tried first, so it wins over another mounted volume
    // with the same identity. Two empty serial texts count as equal here, which is how a volume
    // without a serial is recognised.
    if (holder && matches(*holder)) {
        found = holder;
    } else if (!disk.serialText.isEmpty()) {
        // A volume without a serial (a share, a memory disk) can only be
        // recognised where it was catalogued: any other such volume with the
        // same label would pass for it.
        for (const MountedVolume &v : volumes) {
            if (matches(v)) {
                found = &v;
                break;
            }
        }
    }

    if (found) {
        drive->mountPoint = found->drive.mountPoint;
        drive->volumeRoot = CatalogVolumeRoot(disk.rootFolder, style, found->drive.mountPoint,
                                              disk.volumeLabel);
        SetOnLine(view, true);
        return true;
    }
    // Nothing has been written to drive at this point, so the caller must use it only after a true
    // result.
    SetOnLine(view, false);
    if (showMessage) {
        view->SetWaitCursor(false);
        view->ShowWarning(QString::fromLatin1(kSourceNotFoundMessage));
    }
    return false;
}

int CheckDiskStatus(bool catalogShown, const SourceDisk &disk, const VolumeList &volumes,
                    DiskStatusView *view, const PathExistsFn &pathExists)
{
    view->PumpMessages();
    int status = kDiskIdle;
    if (catalogShown) {
        // The drive is discarded, as only the yes or no matters. The warning is switched off
        // because this check repeats every few seconds and would show it again each time.
        SourceDrive drive;
        // FindSourceDrive shows its own result; the status is shown again
        // below so that idle and the result are shown the same way.
        status = FindSourceDrive(disk, volumes, view, false, &drive, pathExists) ? kDiskOnLine
                                                                               : kDiskOffLine;
    }
    ShowDiskStatus(status, view);
    return status;
}

void ShowDiskStatus(int status, DiskStatusView *view)
{
    view->PumpMessages();
    view->ShowDiskStatusPicture(status, DiskStatusTooltip(status));
}

void LoadAllDiscs(const QStringList &opticalDevices, const std::function<bool(const QString &)> &load)
{
    // The answer of load is not looked at, so one drive that fails does not keep the others from
    // being tried.
    for (const QString &device : opticalDevices) {
        if (load)
            load(device);
        else
            LoadMedia(device);
    }
}

} // namespace tamso
