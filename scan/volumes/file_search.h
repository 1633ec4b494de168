// The search for catalog files below a folder, and the small conversions the
// scan applies to every directory entry.
#pragma once

#include "platform/dir_listing.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tamso {

// Asked before every directory entry; it lets pending window messages run
// and answers true once the user has confirmed a stop (or when the program
// is not busy at all), and the walk then returns at once.
using StopRequestedFn = std::function<bool()>;

// Appends to found the catalog files (extension "tmc", any case) in folder
// and, with recurse, in its subfolders, in listing order: a folder's own
// catalogs first, then each subfolder in turn.  Hidden folders (a leading
// ".") and links to folders are never searched; hidden catalog files are
// found.
void FindCatalogFiles(const QString &folder, bool recurse, QStringList *found,
                      const StopRequestedFn &stopRequested);

// Cuts text at its first NUL character and returns what is left.
QString CutAtNul(QString *text);

// 100-nanosecond intervals since 1601-01-01 UTC, the unit in which entry
// times are passed around.
qint64 FileTimeFromUnix(qint64 seconds, qint32 nanoseconds);

// A file time as a local date and time in whole seconds, as an OLE date
// (days since 1899-12-30).  The time is converted with the offset from UTC
// that was in force at that date, so the same file gets the same date
// whatever the season in which it is catalogued.
double FileTimeToLocalDate(qint64 fileTime);

// The unsigned 64-bit size made of two 32-bit halves (each read unsigned).
double CombineFileSize(qint32 low, qint32 high);

} // namespace tamso
