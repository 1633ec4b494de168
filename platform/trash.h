// Moving a file or folder to the freedesktop trash.
//
// GIO does the work: the home trash is made with its parents when it is
// missing (a new account, or XDG_DATA_HOME naming a folder not made yet),
// and an item on another volume goes to that volume's own ".Trash/<uid>" or
// ".Trash-<uid>".  An item that cannot go to a trash stays where it is and
// the call fails: it is never put anywhere else.
#pragma once

#include <QString>

namespace tamso {

// True when path is in a trash now; otherwise false with the reason in
// *error (when given) and path untouched.
bool MoveToTrash(const QString &path, QString *error = nullptr);

} // namespace tamso
