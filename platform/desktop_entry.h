// Freedesktop desktop entries written for the user: the stand-in for shell
// verbs and file-type registrations.
//
// Entries go to $XDG_DATA_HOME/applications (usually ~/.local/share/
// applications).  They are rewritten only when their text changes, and the
// desktop database is refreshed afterwards when its tool is installed, so
// that file managers list the entry under "Open With" for its MIME types.
#pragma once

#include <QString>

namespace tamso {

// $XDG_DATA_HOME when set and absolute, else ~/.local/share; no trailing "/".
QString UserDataHome();

// One argument of an Exec line, quoted by the desktop entry rules: inside
// double quotes `"`, "`", "$" and "\" get a backslash, a literal "%" becomes
// "%%", and the backslashes are then doubled once more for the string value
// itself.  A path with blanks, quotes or dollars stays one argument and never
// turns into a field code or a shell expansion.
QString DesktopExecArgument(const QString &argument);

enum class DesktopEntryWrite { Unchanged, Written, Failed };

// Writes <data home>/applications/<fileName> with text unless it already
// holds exactly that text.  Written atomically (temporary file + rename).
DesktopEntryWrite WriteDesktopEntry(const QString &fileName, const QString &text,
                                    const QString &dataHome = UserDataHome());

} // namespace tamso
