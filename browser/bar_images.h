// The pictures of the main window's bars: the tool bar buttons (their
// disabled look is made from them), the program icon of the status bar and
// the three disc status pictures.  Drawn in code, so they need no icon
// theme and look the same everywhere.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace tamso {

// The 16 x 16 picture of a tool bar button by its key ("new", "open",
// "save", "print", "back", "forward", "up", "search", "options", "view",
// "refresh", "properties", "help", "fave", "comment", "verify", "update",
// "password"); an empty icon for another key.
QIcon ToolbarImage(const QString &key);

// The program's icon (a catalogued disc).
QIcon ProgramIcon();

// Status panel 6: 0 off line, 1 on line, 2 idle.
QPixmap DiskStatusImage(int status);

} // namespace tamso
