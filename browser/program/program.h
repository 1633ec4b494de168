// The main program: paths and settings, the main window with its services,
// the command line, and the run until the main window closes.
#pragma once

#include <QStringList>

namespace tamso {

// Runs tamso with the program's arguments (without the program name);
// returns the exit code.  A QApplication must exist.
int RunTamso(const QStringList &arguments);

} // namespace tamso
