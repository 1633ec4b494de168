// The pictures of the main window's status bar: the program icon and the
// three disc status pictures.  Drawn in code, so they need no icon theme
// and look the same everywhere.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tamso {

// The program's icon (a catalogued disc).
QIcon ProgramIcon();

// Status panel 6: 0 off line, 1 on line, 2 idle.
QPixmap DiskStatusImage(int status);

} // namespace tamso
