// The pictures of the main window's status bar (the program icon and the
// three disc status pictures) and of its folder tree.  Drawn in code, so they need no icon theme
// and look the same everywhere.
#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tamso {

// The program's icon (a catalogued disc).
QIcon ProgramIcon();

// Status panel 6: 0 off line, 1 on line, 2 idle.
QPixmap DiskStatusImage(int status);

// The folder tree's pictures by image number: the root's drive (removable,
// local, network, CD/DVD, other) and the folders, which share the file
// list's folder picture.
QHash<int, QIcon> FolderTreeImages();

} // namespace tamso
