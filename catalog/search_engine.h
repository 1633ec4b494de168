// The catalog search: one catalog at a time, read into a record of its own
// (never the open catalog), every folder and file tested against the query,
// the "Search In" fields and the size and date filters.  Matches are
// appended as result rows; the search window decides what to show of them.
#pragma once

#include "catalog/catalog_record.h"
#include "catalog/report_log.h"
#include "catalog/search_query.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tamso {

class Prompts;

// Kinds of the size and date filters, in the order of their drop-down lists.
enum FilterKind : int { kFilterAny = 0, kFilterEqual = 1, kFilterAtLeast = 2, kFilterAtMost = 3, kFilterBetween = 4 };

struct SizeFilter {
    int kind = kFilterAny;
    int64_t bound1KB = 0;
    int64_t bound2KB = 0;
};

struct DateFilter {
    int kind = kFilterAny;
    double bound1 = 0; // OLE dates; a bound typed as a day is 00:00 of it
    double bound2 = 0;
};

// Whole kilobytes (remainder dropped) against the bounds.
bool MatchSizeFilter(const SizeFilter &filter, int64_t bytes);
// "Equal" is the same day; the others compare date and time.
bool MatchDateFilter(const DateFilter &filter, double oleDate);

struct SearchRequest {
    QString searchText;
    MatchMethod method = MatchMethod::Wildcard;
    int threshold = 70; // percent, similarity only
    bool inFileName = true;
    bool inFolderName = true;
    bool inComment = true;
    bool inArchive = true;
    bool inMp3 = true;
    SizeFilter size;
    DateFilter date;
    bool skipProtected = false;
};

// One match.  Catalog, entry and volume are separate fields, so a ";" in a
// name cannot shift them; the texts share storage with the record they came
// from, so a row costs a few reference counts, not copies.
struct SearchResultRow {
    bool isFolder = false;
    QString catalogPath; // the catalog file
    QString entryPath;   // folder path, or folder path + file name
    QString volumeLabel;
    QString volumeName;
    QString name;        // folder name or file name
    QString folderPath;  // the folder holding the entry (a folder's parent)
    QString sizeText;    // files only: the stored size text
    double date = 0;
    QString comment;
    QString pictureDate;
    QString dimensions;
    QString duration;
    QString title;
    QString artist;
    QString album;
};

// The text of a result cell by its column key ("name", "size", "date",
// "path", "catalog", "volume", "comment", "datepic", "dimensions",
// "duration", "title", "artis", "album"); "" for an unknown key.
QString SearchResultCell(const SearchResultRow &row, QStringView columnKey, const QLocale &locale);

// Progress and stop of a search run.  ShouldStop is asked before every
// folder and file; it is where the caller lets the interface breathe (by
// time, not on every call).
class SearchProgress {
public:
    virtual ~SearchProgress() = default;
    virtual void SetFolderRange(int lastFolder) = 0;
    virtual void SetFolder(int folder) = 0;
    virtual bool ShouldStop() = 0;
};

// Searches a record already in memory.  Returns false when the search text
// is blank; true otherwise, also when stopped part-way.
bool SearchRecord(const CatalogRecord &record, const QString &catalogPath, const SearchRequest &request,
                  std::vector<SearchResultRow> &results, SearchProgress *progress);

// Checks and reads one catalog file (thumbnails never read) and searches it.
// False when nothing was searched: blank text, not a current catalog, a
// password not given (or skipped), or a file that cannot be read.
bool SearchCatalog(const QString &catalogPath, const SearchRequest &request, Prompts &prompts,
                   const QByteArray &cipherKey, std::vector<SearchResultRow> &results, SearchProgress *progress);

// Saving the result list.  CSV: the upper-cased captions, then a line per
// row, fields joined by ";" and quoted when they hold ";", a quote or a line
// break.  Text: a report between the log's opening and closing blocks.  Any
// other extension leaves an empty file.  Lines end with CR LF.
struct SearchResultColumn {
    QString key;
    QString caption;
};
bool SaveSearchResults(const QString &path, const std::vector<SearchResultColumn> &columns,
                       const std::vector<SearchResultRow> &rows, const LogHeaderContext &context,
                       QString *error = nullptr);

// A CSV field as written: quoted when it holds the separator, a quote or a
// line break (quotes doubled), else as it is.
QString CsvField(const QString &field, QChar separator = u';');

} // namespace tamso
