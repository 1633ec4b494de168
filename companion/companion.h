// Path helpers shared by the companion programs (dupe, plivet, glimvane,
// splitter).  They differ on purpose from the main program's helpers of the
// same names: CompactPath keeps a trailing separator when the path fits, and
// GetParentFolder has no special step for a bare drive.  Kept in their own
// namespace so the two sets never mix.
#pragma once

#include <QString>

namespace tamso::companion {

// Shortens path to at most maxLength characters for a label by putting
// ".../" before its last component ("/home/anna/Documents/Pro.../March").
// A path that fits is returned unchanged, trailing "/" included; with
// trailingSlash the shortened form ends in "/" (it may then be one character
// longer than maxLength).
QString CompactPath(const QString &path, int maxLength, bool trailingSlash);

// The folder that holds path (one trailing "/" ignored), with a trailing "/"
// when asked; "" when path has no "/".  The parent of "/x" is "/".
QString GetParentFolder(const QString &path, bool trailingSlash);

// True when path is not empty and names an existing entry (a file, a folder,
// or a symbolic link even when it points nowhere).
bool PathExists(const QString &path);

// The name with every character that Windows file names cannot hold
// replaced by "_"; the suggested name of a Save As dialog goes through it.
QString SanitizeFileName(const QString &name);

// folder + name, with one "/" between them; the name alone for an empty
// folder.
QString CombinePath(const QString &folder, const QString &name);

} // namespace tamso::companion
