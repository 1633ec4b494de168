// Describing a drive for a catalog's header and finding a catalog's disc.
//
// A catalog remembers the drive type, label and serial of the volume it was
// made from and the path of its root folder.  Its disc counts as present only
// when a mounted volume of a compatible type has the same label and the same
// serial: a path that merely exists, or a second volume without a label, is
// not the catalogued disc, and opening, extracting or updating would act on
// the wrong medium.
//
// The status check runs every ten seconds and on every device change, so it
// works on cached volume data (VolumeCache) and never opens a device.
#pragma once

#include "catalog/catalog_record.h"
#include "platform/drive_table.h"
#include "platform/mount_watcher.h"

#include <QLocale>
#include <QString>

#include <functional>

namespace tamso {

enum DiskStatus : int { kDiskOffLine = 0, kDiskOnLine = 1, kDiskIdle = 2 };

QString GetDriveTypeName(int driveType);

// The number of a drive-type name, compared exactly; 0 for any other name.
// Catalogs of the oldest format name CD drives "CD Drive".
int DriveTypeFromName(const QString &name);

// 0 for an empty path, 4 for a network path ("\\server\share"); for a path of
// this system the type of the drive that holds it; 0 when no drive holds it
// (also for a drive-letter path, which names no drive here).
int GetPathDriveType(const QString &path, const DriveTable &drives);

// The serial as catalogs store it: the signed decimal text of the 32 bits.
QString SerialNumberText(quint32 serial);

// Label, file system and serial text of the volume holding path.  A network
// path ("\\...") gives three empty texts and True; a volume without a serial
// gives an empty serial text.  False when no volume holds the path.
bool GetVolumeInfo(const QString &path, const VolumeList &volumes, QString *label,
                   QString *fileSystem, QString *serialText);

// The three space texts of a volume of total bytes with free bytes free: the
// unit is chosen by the total alone (KB, MB, GB with two decimals, TB with
// four), with the locale's digit grouping and decimal sign.
void FormatDiskSpace(quint64 total, quint64 free, const QLocale &locale, QString *totalText,
                     QString *usedText, QString *freeText);

// FormatDiskSpace of the volume holding path, in the default locale.  False
// when the volume cannot be asked; the texts are then left as they were.
bool GetDiskSpace(const QString &path, QString *totalText, QString *usedText, QString *freeText);

// A stored serial text shown as "F234-ABCD"; texts shorter than six
// characters and texts that are not a number are returned unchanged.
QString FormatSerialNumber(const QString &serialText);

// The text before the first NUL character.
QString TrimAtNul(const QString &text);

QString DiskStatusTooltip(int status);

// What the status bar and the prompts of the main window do for these
// routines.  The main window implements it; tests record the calls.
class DiskStatusView {
public:
    virtual ~DiskStatusView() = default;
    virtual void PumpMessages() = 0;
    virtual void SetStatusText(const QString &text) = 0;   // status panel 1
    virtual void SetWaitCursor(bool wait) = 0;
    // Status panel 6: picture number status and its tooltip.
    virtual void ShowDiskStatusPicture(int status, const QString &tooltip) = 0;
    virtual void ShowWarning(const QString &message) = 0;
};

// What a catalog's header says about its disc.
struct SourceDisk {
    QString rootFolder;   // the path of folder 0
    int driveType = 0;
    QString volumeLabel;
    QString serialText;
};

// The disc of a catalog: folder 0 and the header's drive type, label and
// serial.
SourceDisk SourceDiskOf(const CatalogRecord &record);

// Where the disc was found: its mount point and the catalog's volume root
// that corresponds to it (RebasePath moves catalog paths from one to the
// other).
struct SourceDrive {
    QString mountPoint;
    QString volumeRoot;
};

using PathExistsFn = std::function<bool(const QString &)>;

inline constexpr char kSourceNotFoundMessage[] = "The system cannot find the source file, path or disk.";
inline constexpr char kCheckingDiskStatusText[] = "Checking disk status .. Please wait";

// Looks for the catalog's disc among the mounted volumes and shows on line
// or off line.  With showMessage a failure also shows the warning
// kSourceNotFoundMessage.  pathExists is asked whether a folder exists
// (tests pass their own).
bool FindSourceDrive(const SourceDisk &disk, const VolumeList &volumes, DiskStatusView *view,
                     bool showMessage, SourceDrive *drive, const PathExistsFn &pathExists = {});

// Idle when no catalog is shown, else on line when its disc is found; shown
// and returned.
int CheckDiskStatus(bool catalogShown, const SourceDisk &disk, const VolumeList &volumes,
                    DiskStatusView *view, const PathExistsFn &pathExists = {});

void ShowDiskStatus(int status, DiskStatusView *view);

// Closes the tray of every CD/DVD drive, mounted or not (opticalDevices is
// OpticalDevices()).  load is LoadMedia unless a test passes its own.
void LoadAllDiscs(const QStringList &opticalDevices,
                  const std::function<bool(const QString &)> &load = {});

} // namespace tamso
