// Helpers that ask the file system about a path on this machine.
//
// These take native (POSIX) paths.  Failures are reported through the result;
// only PathExists and ClearReadOnly can tell the user, and only when given a
// MessageSink.
#pragma once

#include <QString>

namespace tamso {

class MessageSink;

inline constexpr char kPathNotFoundMessage[] = "The system cannot find the source file, path or disk.";

// True when the path is not empty and names an existing file, folder or
// mount point.  When it is false and a sink is given, the sink gets the
// not-found warning.
bool PathExists(const QString &path, MessageSink *messages = nullptr);

// The absolute path with "." and ".." removed, symbolic links kept as the
// user named them; "" when the path does not exist.
QString GetLongPath(const QString &path);

// The type name for a file name, from its name alone (the file need not
// exist): the MIME database's description, or "<EXT> File" for an extension
// it does not know, or "File" without an extension.
QString GetTypeNameByExtension(const QString &name);

// The same for an existing file or folder, looked at itself (a folder gets
// the folder type, a file without a known extension its content's type);
// "" when the path does not exist.
QString GetFileTypeName(const QString &path);

// Creates the folder and every missing parent.  Returns 0 when the folder
// exists afterwards, else the system error number (EEXIST when a file or
// anything else that is not a folder stands at the path or one of its
// parents).  One trailing "/" is removed from the caller's text.
int CreateDirectoryPath(QString &path);

// The process's current folder, with a trailing "/" when asked (never two).
QString GetCurrentFolder(bool withTrailingSeparator);

// Gives the owner write permission back to a file that lacks it; every other
// permission bit stays as it was.  True when the owner may write the file
// afterwards.  On failure a given sink gets the system's description of the
// error followed by ".".
bool ClearReadOnly(const QString &path, MessageSink *messages = nullptr);

} // namespace tamso
