// The program's place in the desktop: its three file types (catalogs,
// search lists, favorites lists) and its context actions (catalog a folder,
// open an .nfo file, split any file), registered for the current user.
//
// A file type becomes a MIME type of our own ("application/x-" + the
// lower-cased ProgID with "." as "-"), matched by its extension, with a
// desktop entry that opens it and is made its default program.  A verb
// becomes a desktop entry named after its owner and verb, offered for the
// class's MIME type.  The owner of a verb is the file type we registered
// for the class, else the class itself, as the Windows shell did.
#pragma once

#include <QString>

namespace tamso {

// The MIME type and the desktop entry file of a ProgID or class.
QString MimeTypeForProgId(const QString &progId);
QString MimeTypeForClass(const QString &shellClass);
QString DesktopFileForFileType(const QString &progId);
QString DesktopFileForVerb(const QString &owner, const QString &verb);

// Registers progId for extension (".tmc"): the program is this program;
// arguments hold "%1" where the file goes (none: the file alone).
// icon is an icon name or path ("" for none).  Nothing when progId is empty.
// program defaults to this program.
bool RegisterFileType(const QString &progId, const QString &extension, const QString &description,
                      const QString &icon, const QString &arguments, const QString &program = QString());
void UnregisterFileType(const QString &progId, const QString &extension);

// program is a full path; arguments hold "%1" where the file goes.
bool AddShellVerb(const QString &shellClass, const QString &verb, const QString &program, const QString &arguments);
void RemoveShellVerb(const QString &shellClass, const QString &verb);

// True when the command of verb ("Open" for a file type) names program,
// compared without regard to case.
bool IsShellVerbRegistered(const QString &shellClass, const QString &program, const QString &verb);

// The folder verb "Catalog with Tamsorin" for this program.
bool AddFolderCatalogVerb(const QString &arguments);

// Tells the desktop that associations changed.
void NotifyAssociationsChanged();

// This program's path (the file types' command).
QString ThisProgramPath();

struct AppSettings;

// What OK of the options does: each of the three file types and three
// verbs is registered when its option is set and removed otherwise (only
// our own entries are ever removed), then the desktop is told.
void ApplyShellIntegration(const AppSettings &settings, const QString &programFolder);
// Re-registers each file type and verb whose option is set and whose entry
// no longer names the program in programFolder; tells the desktop when
// anything was registered.  Nothing in a portable installation.  Returns
// the number of registrations made.
int ReclaimShellIntegration(const AppSettings &settings, const QString &programFolder, bool portable);

} // namespace tamso
