// Where the suite's files live.
//
// Installed: settings, lists and the log live in $XDG_CONFIG_HOME/tamso/
// (usually ~/.config/tamso/); read-only data (tips, help pages) in the share
// folder next to the executables.  Portable: a file named "tamso.portable"
// beside the executables makes everything live in the program folder.
//
// Temporary files go to one private folder per process, created on first use
// with an unpredictable name and mode 0700, and removed (that folder only) at
// exit, so two running instances never touch each other's files.  Each folder
// names its process (id, start time and boot) in a small file, so that the
// folders of programs that were killed or crashed are removed by the next
// program that makes its own.
#pragma once

#include <QString>

namespace tamso {

inline constexpr char kPortableMarker[] = "tamso.portable";

// The folder of the running executable, with a trailing "/".
QString ProgramFolder();

// True when the portable marker stands in programFolder.
bool IsPortableInstall(const QString &programFolder);

// The folder for settings, lists and the log, with a trailing "/", created
// when missing.  portable: the program folder; else $XDG_CONFIG_HOME/tamso/
// (falling back to ~/.config/tamso/ when the variable is unset or relative).
QString SettingsFolder(const QString &programFolder, bool portable);

// The read-only data folder: <program folder>/../share/tamso/ when it exists,
// else the program folder itself (a build tree or a portable copy).
QString DataFolder(const QString &programFolder);

// The process's private temporary folder, with a trailing "/"; "" when it
// cannot be created.  Created on the first call, removed at exit.
QString PrivateTempFolder();

// Removes the private temporary folder now (also done at exit).
void RemovePrivateTempFolder();

// Writes into folder the file that names this process as its owner.
bool MarkTempFolderOwner(const QString &folder);

// Removes from root the private temporary folders ("tamso-XXXXXX") of this
// user whose process has ended.  A folder of another user, of a running
// process, without an owner file (one being made, or of an older version)
// or reached through a link is left alone.  Returns how many went.
int RemoveStaleTempFolders(const QString &root);

} // namespace tamso
