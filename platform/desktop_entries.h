// The user's file associations on a freedesktop desktop.
//
// File types are shared-mime-info packages (glob + comment) under
// $XDG_DATA_HOME/mime/packages/; programs and context actions are desktop
// entries under $XDG_DATA_HOME/applications/; the program that opens a type
// by default is named in $XDG_CONFIG_HOME/mimeapps.list.  Everything is
// written for the current user only, and only files of our own are
// created or removed (their names start with "tamso-").
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tamso {

using DesktopKeys = QList<QPair<QString, QString>>;

// $XDG_DATA_HOME (or ~/.local/share) and $XDG_CONFIG_HOME (or ~/.config),
// with a trailing "/".
QString UserDataFolder();
QString UserConfigFolder();

// One argument of an Exec line, quoted by the desktop-entry rules when it
// holds anything beyond plain characters: a path with spaces or quotes
// stays one argument, and "%" is doubled so it is never a field code.
QString DesktopExecArgument(const QString &argument);

// Writes applications/<fileName> atomically with a [Desktop Entry] group.
bool WriteDesktopEntry(const QString &fileName, const DesktopKeys &keys);
// A key of [Desktop Entry] in applications/<fileName>; "" when absent.
QString ReadDesktopEntryValue(const QString &fileName, const QString &key);
bool RemoveDesktopEntry(const QString &fileName);
// Our own desktop entries (names starting with "tamso-").
QStringList OurDesktopEntries();

// mime/packages/<name>.xml describing one type matched by a file glob.
bool WriteMimePackage(const QString &name, const QString &mimeType, const QString &comment,
                      const QString &glob, const QString &iconName);
bool RemoveMimePackage(const QString &name);

// The default application of a MIME type in mimeapps.list.
bool SetDefaultApplication(const QString &mimeType, const QString &desktopFile);
bool RemoveDefaultApplication(const QString &mimeType, const QString &desktopFile);
QString DefaultApplication(const QString &mimeType);

// Rebuilds the caches of the MIME and desktop databases when their tools
// are installed, so file managers see the change.
void RefreshDesktopDatabases();

} // namespace tamso
