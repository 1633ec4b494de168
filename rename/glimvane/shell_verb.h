// The "Rename with Photo Rename" verb for JPEG pictures: a desktop entry for
// image/jpeg that starts glimvane with the picture's path, so file managers
// offer it in the picture's "Open With" list.  Written at every start with
// the program's present path, so a moved program repairs its entry.
#pragma once

#include <QString>

namespace glimvane {

inline constexpr char kShellVerbFile[] = "glimvane-rename.desktop";

// The entry's text for the program at executablePath.
QString ShellVerbEntry(const QString &executablePath);

// Writes the entry under dataHome (see tamso::WriteDesktopEntry); failures
// are silent, as a start never fails over its verb.
void RegisterShellVerb(const QString &executablePath, const QString &dataHome);

} // namespace glimvane
