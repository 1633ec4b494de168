// The temporary folder, new temporary files and a description of the running
// system for error reports.
//
// Temporary files are made only inside the process's private temporary
// folder (mode 0700, an unpredictable name), with an unpredictable name of
// their own and created exclusively, so no other user can plant or guess
// them.  Exit removes that folder and nothing else, so a second running
// instance keeps its files.
#pragma once

#include <QLocale>
#include <QString>

namespace tamso {

class MessageSink;

inline constexpr char kTempFilePrefix[] = "TMQ";
inline constexpr char kTempFileFailedMessage[] = "Unable to create temporary file.";
// The one special folder the programs ask for: the user's documents.
inline constexpr int kSpecialFolderDocuments = 5;

// The process's private temporary folder, ending in "/"; "" when it cannot
// be made.
QString GetTempFolder();

// The path of a special folder without a trailing "/"; only
// kSpecialFolderDocuments is known, anything else gives "".
QString GetSpecialFolder(int folderId);

// A new, empty file named "TMQ<random>.tmp" inside folder; "" when it cannot
// be made.  The file is the caller's to delete.
QString CreateTempFileIn(const QString &folder);

// A new, empty temporary file in the private temporary folder, or when that
// fails, through NewTempFileInAppFolder.
QString NewTempFile(MessageSink *messages = nullptr);

// A new, empty temporary file in the program's own cache folder
// ($XDG_CACHE_HOME/tamso/, made mode 0700).  When that fails too, a given
// sink gets "Unable to create temporary file." and the result is "".
QString NewTempFileInAppFolder(MessageSink *messages = nullptr);

// The product name and version of the running system, as in
// "Debian GNU/Linux 12 (bookworm)".
QString GetWindowsName();

// The installed physical memory in kilobytes, rounded, with digit grouping,
// followed by " KB".
QString GetPhysicalMemoryText(const QLocale &locale);

// The computer's host name.
QString GetComputerNameText();

// The login name of the user running the program.
QString GetUserNameText();

} // namespace tamso
