// Moving a catalogued path onto the place its volume is mounted now.
//
// A catalog remembers where its volume was: "E:\" for a disc catalogued on
// Windows, "/media/anna/PHOTOS/" for one catalogued here.  When the volume is
// found again its files are reached as the found mount point followed by the
// catalogued path below the catalog's volume root.
#pragma once

#include "platform/path_style.h"

#include <QString>

namespace tamso {

// The root of the volume a catalog's root folder lies on, with a trailing
// separator.
//  Windows style: the drive ("E:\") or the share ("\\server\share\").
//  POSIX style: a catalog does not record its volume's mount point, so:
//   - when the root folder lies below foundMountPoint, that mount point (the
//     volume is mounted where it was);
//   - else the root folder up to its last part equal to the volume's label
//     (desktops mount a volume on a folder named after its label);
//   - else the root folder itself (a removable volume is usually catalogued
//     from its top).
QString CatalogVolumeRoot(const QString &rootFolder, PathStyle style, const QString &foundMountPoint,
                          const QString &label);

// mountPoint + the part of path below volumeRoot, with "\" turned into "/"
// for a Windows-style path.  "" when path does not lie at or below
// volumeRoot (compared with the style's case rule).
QString RebasePath(const QString &path, const QString &volumeRoot, const QString &mountPoint,
                   PathStyle style);

} // namespace tamso
