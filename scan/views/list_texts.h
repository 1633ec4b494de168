// The texts of the file list that do not depend on the view: dates, type
// names and the status line while a folder is read.
#pragma once

#include <QLocale>
#include <QString>

namespace tamso {

inline constexpr char kBuildingTreeStatus[] = "Building directory structure...";
inline constexpr char kReadingStatus[] = "Reading...";
inline constexpr char kReadingStopStatus[] = "Reading...  Press Esc to Stop";

// Folders with this many files or more tell the user that Esc stops the
// listing.
inline constexpr int kReadingStopThreshold = 502;

// The status text while a folder of fileCount files is listed.
QString ReadingStatusText(qsizetype fileCount);

// An OLE date as the list shows it: the locale's short date and its long
// time (without a time-zone name).  general: a time of exactly midnight is
// left out.  "" for 0 (no date) or a value that is no date.
QString FormatListDate(double oleDate, bool general, const QLocale &locale);

// The type text of a file by its name: "ZIP Archive" and the like for the
// archive kinds the program opens, "VAV Ovovar File" for ".nfo", otherwise
// the desktop's name for the type ("File" without an extension).
QString FileTypeText(const QString &fileName);

} // namespace tamso
