// Where the parts and the join batch file of a split go.
//
// The parts are named after the split file's full name with "." and the
// part number appended (film.avi.1, film.avi.2, ... film.avi.12, no leading
// zeros); the batch file that joins them is the full name with ".bat".
#pragma once

#include <QString>
#include <QtGlobal>

namespace tamso::splitter {

// folder + "/" + name, or folder + name when the folder already ends with
// "/".  An empty folder gives "/" + name: the file-system root, which is
// where the parent of a file in the root leads.
QString CombinePath(const QString &folder, const QString &name);

// The last component of a path (one trailing "/" ignored).
QString GetFileName(const QString &path);

// The default destination for a file: the path without its extension (a
// folder named after the file, beside it); for a name without an extension,
// the file's own folder.
QString StripExtension(const QString &path);

// base is CombinePath(destination, file name).
QString PartPath(const QString &base, qint64 partNumber);
QString BatchPath(const QString &base);

} // namespace tamso::splitter
