// The texts of the file list that do not depend on the view: dates, type
// names and the status line while a folder is read.
#pragma once

#include <QLocale>
#include <QString>

#include <memory>
#include <string_view>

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

// FormatListDate for many dates in a row (a list, an export): the texts of
// days and clock times already made are kept, so a date costs a look-up.
class ListDateTexts
{
public:
    explicit ListDateTexts(const QLocale &locale, bool general = true);
    ~ListDateTexts();
    ListDateTexts(const ListDateTexts &) = delete;
    ListDateTexts &operator=(const ListDateTexts &) = delete;

    // The same text as FormatListDate; valid until the next call.
    const QString &Text(double oleDate);
    // The same text as UTF-8 bytes, made without a QString per date; valid
    // until the next call.
    std::string_view Utf8(double oleDate);

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// The type text of a file by its name: "ZIP Archive" and the like for the
// archive kinds the program opens, "VAV Ovovar File" for ".nfo", otherwise
// the desktop's name for the type ("File" without an extension).
QString FileTypeText(const QString &fileName);

} // namespace tamso
