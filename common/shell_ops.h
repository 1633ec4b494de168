// Copy, move, rename and delete of what the user picked, and handing files
// and programs to the desktop.
//
// The file operations run on FileOps (platform/file_ops.h): an existing
// target is never replaced without asking the prompt, and a delete that may
// be undone goes to the freedesktop trash.  Opening goes through the Desktop
// layer (platform/desktop.h); programs are started with an argument list,
// never a command line, so a name from a catalog or an archive stays one
// argument whatever it holds.
#pragma once

#include "platform/file_ops.h"

#include <QString>
#include <QStringList>

namespace tamso {

class MessageSink;

// The operations, numbered as the callers know them.
enum class ShellOperation : int { Move = 1, Copy = 2, Delete = 3, Rename = 4 };

// Flags the callers combine.
enum ShellOperationFlag : unsigned {
    kShellMultiDestFiles = 0x0001, // one target per source; otherwise the target is one folder
    kShellAllowUndo = 0x0040,      // a delete goes to the trash
};

// Runs the operation over the sources.  Copy and move: with
// kShellMultiDestFiles the targets pair with the sources, otherwise targets
// holds one folder that receives every source under its own name.  Rename:
// one source, one new path.  Delete: targets is ignored.  True when every
// item was done; a clash the prompt skipped or cancelled, or any failure,
// gives false.
bool FileOperation(ShellOperation operation, const QStringList &sources, const QStringList &targets,
                   unsigned flags, FileOpsPrompt *prompt);

// Copies each source to its own target.
bool CopyFiles(const QStringList &sources, const QStringList &targets, FileOpsPrompt *prompt);

// The file manager's properties of the item; failures are ignored.
void ShowFileProperties(const QString &path);

// Opens folder + file with its default program, or, when it is a program
// or arguments are given, starts it as a program with them (in folder when
// given).  Everything goes through the Desktop layer.  A failure shows
// "Unable to open " + the path + two line breaks + the reason as an error.
void ShellOpen(const QString &file, const QStringList &arguments, const QString &folder, MessageSink *messages);

// As ShellOpen, but a file type without a program offers the desktop's
// choice of programs instead of the error.
void ShellOpenOrChoose(const QString &file, const QStringList &arguments, const QString &folder,
                       MessageSink *messages);

// The desktop's choice of programs for the file.
void OpenWith(const QString &file);

// The error shown when the desktop started no program for path (no file
// manager, editor or chooser answered): "Unable to open " + the path + two
// line breaks + the reason.
QString NothingStartedText(const QString &path);

// The message for the properties of a catalogued item whose disc is not in a
// drive: the system's properties need the disc, named by its label ("" when
// the disc has none).
QString DiscNeededText(const QString &cataloguedPath, const QString &volumeLabel);

// True for a compiled program the user may run (executable, and an ELF
// program by its contents); scripts and documents are opened instead.
bool IsProgramFile(const QString &path);

// A file-manager window on the folder; failures are ignored.
void OpenExplorer(const QString &folder);

// The system's text for an error number; "Unknown error." when it has none.
QString GetSystemErrorText(int code);

} // namespace tamso
