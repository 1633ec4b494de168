// Freedesktop desktop entries written for the user: the stand-in for shell
// verbs and file-type registrations.
//
// Entries go to $XDG_DATA_HOME/applications (usually ~/.local/share/
// applications).  They are rewritten only when their text changes, and the
// desktop database is refreshed afterwards when its tool is installed, so
// that file managers list the entry under "Open With" for its MIME types.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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

// $XDG_CONFIG_HOME when set and absolute, else ~/.config; no trailing "/".
QString UserConfigHome();

// A desktop entry made of the keys of its [Desktop Entry] group, in order.
// Values are escaped as string values, except Exec, which the caller builds
// from DesktopExecArgument.  False when the file could not be written.
using DesktopKeys = QList<QPair<QString, QString>>;
bool WriteDesktopEntryKeys(const QString &fileName, const DesktopKeys &keys);

// A key of [Desktop Entry] in applications/<fileName>, as written; "" when
// absent.
QString ReadDesktopEntryValue(const QString &fileName, const QString &key);
bool RemoveDesktopEntry(const QString &fileName);
// Our own desktop entries in the user's applications folder ("tamso-*").
QStringList OurDesktopEntries();

// A shared-mime-info package mime/packages/<name>.xml describing one type
// matched by a file glob.
bool WriteMimePackage(const QString &name, const QString &mimeType, const QString &comment,
                      const QString &glob, const QString &iconName);
bool RemoveMimePackage(const QString &name);

// The default application of a MIME type in the user's mimeapps.list.  Every
// other line of that file is kept as it was; removing leaves a default that
// names another program alone.
bool SetDefaultApplication(const QString &mimeType, const QString &desktopFile);
bool RemoveDefaultApplication(const QString &mimeType, const QString &desktopFile);
QString DefaultApplication(const QString &mimeType);

// Rebuilds the user's MIME database cache when its tool is installed.
void RefreshMimeDatabase();

} // namespace tamso
