// The catalog search: one catalog at a time, read into a record of its own
// (never the open catalog), every folder and file tested against the query,
// the "Search In" fields and the size and date filters.  Matches are
// appended as result rows; the search window decides what to show of them.
#pragma once

#include "catalog/catalog_record.h"
#include "catalog/report_log.h"
#include "catalog/search_query.h"
#include "platform/path_style.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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

// What the matches found in one catalog share: the catalog and its volume,
// the paths of the folders holding matches, and the stored fields of every
// match, copied as they lie in the catalog body.  A search that finds a
// hundred thousand entries copies their bytes once; texts are decoded only
// when a row is shown or saved.
struct SearchHits {
    QString catalogPath;
    QString volumeLabel;
    QString volumeName;
    PathStyle style = kNativePathStyle;
    bool windows1252 = false;     // the catalog's texts are Windows-1252
    std::vector<QString> folders; // folder paths, as rows refer to them
    std::string fields;           // stored fields of the matches
    // The rows that refer to these hits, and whoever else holds them; the
    // last to let go deletes them.  A search counts a catalog's rows once,
    // when it has walked the catalog, and a list lets go of a catalog's rows
    // together: a hundred thousand rows are not counted one by one.
    mutable std::atomic<std::size_t> holders{0};
};

// Counts n more holders of hits (none when hits is null).
inline void HoldHits(const SearchHits *hits, std::size_t n = 1)
{
    if (hits)
        hits->holders.fetch_add(n, std::memory_order_relaxed);
}
// n holders let go of hits; the last deletes them.
void LetGoOfHits(const SearchHits *hits, std::size_t n = 1);

// The room a list of rows keeps for the next search's rows once it is
// emptied, at most.
inline constexpr std::size_t kMostRowRoomKept = std::size_t(16) << 20;

// One match.  Catalog, entry and volume are separate fields, so a ";" in a
// name cannot shift them.
class SearchResultRow {
public:
    SearchResultRow() = default;
    // A row made by a search, which counts it among the holders of hits
    // once it has walked the catalog (HoldHits).
    struct Uncounted {};
    SearchResultRow(Uncounted, const SearchHits *hits, uint32_t folder, qsizetype fieldsAt, bool isFolder,
                    double date)
        : m_hits(hits), m_fieldsAt(fieldsAt), m_folder(folder), m_isFolder(isFolder), m_date(date)
    {
    }
    SearchResultRow(const SearchResultRow &other) noexcept
        : m_hits(other.m_hits), m_fieldsAt(other.m_fieldsAt), m_folder(other.m_folder),
          m_isFolder(other.m_isFolder), m_date(other.m_date)
    {
        HoldHits(m_hits);
    }
    SearchResultRow(SearchResultRow &&other) noexcept
        : m_hits(other.m_hits), m_fieldsAt(other.m_fieldsAt), m_folder(other.m_folder),
          m_isFolder(other.m_isFolder), m_date(other.m_date)
    {
        other.m_hits = nullptr;
    }
    SearchResultRow &operator=(const SearchResultRow &other) noexcept
    {
        HoldHits(other.m_hits);
        LetGoOfHits(m_hits);
        m_hits = other.m_hits;
        CopyPlace(other);
        return *this;
    }
    SearchResultRow &operator=(SearchResultRow &&other) noexcept
    {
        if (this != &other) {
            LetGoOfHits(m_hits);
            m_hits = other.m_hits;
            other.m_hits = nullptr;
            CopyPlace(other);
        }
        return *this;
    }
    ~SearchResultRow() { LetGoOfHits(m_hits); }

    // Empties rows (their room is kept), letting go of the hits once for
    // each run of rows from one catalog rather than once for every row.
    static void Clear(std::vector<SearchResultRow> &rows);

    bool isFolder() const { return m_isFolder; }
    double date() const { return m_date; }
    const QString &catalogPath() const { return Hits().catalogPath; }
    const QString &volumeLabel() const { return Hits().volumeLabel; }
    const QString &volumeName() const { return Hits().volumeName; }
    QString entryPath() const;  // folder path, or folder path + file name
    QString name() const;       // folder name or file name
    QString folderPath() const; // the folder holding the entry (a folder's parent)
    QString sizeText() const;   // files only: the stored size text
    QString comment() const;
    QString pictureDate() const;
    QString dimensions() const;
    QString duration() const;
    QString title() const;
    QString artist() const;
    QString album() const;

private:
    friend class SearchResultsWriter;
    const SearchHits &Hits() const;
    std::string_view StoredText(int index) const;
    void CopyPlace(const SearchResultRow &other)
    {
        m_fieldsAt = other.m_fieldsAt;
        m_folder = other.m_folder;
        m_isFolder = other.m_isFolder;
        m_date = other.m_date;
    }

    const SearchHits *m_hits = nullptr;
    qsizetype m_fieldsAt = 0; // where the entry's fields start in m_hits->fields
    uint32_t m_folder = 0;    // index in m_hits->folders
    bool m_isFolder = false;
    double m_date = 0;
};

// The text of a result cell by its column key ("name", "size", "date",
// "path", "catalog", "volume", "comment", "datepic", "dimensions",
// "duration", "title", "artis", "album"); "" for an unknown key.
QString SearchResultCell(const SearchResultRow &row, QStringView columnKey, const QLocale &locale);

// Progress and stop of a search run.  ShouldStop is asked before every
// folder and every 1,024 files of a folder; it is where the caller lets the
// interface breathe (by time, not on every call).
class SearchProgress {
public:
    virtual ~SearchProgress() = default;
    virtual void SetFolderRange(int lastFolder) = 0;
    virtual void SetFolder(int folder) = 0;
    virtual bool ShouldStop() = 0;
};

class QueryMatcher;
struct CatalogBodyBuffers;

// One search run over any number of catalogs: the query is parsed once and
// the buffers of the catalog bodies are kept from one catalog to the next.
class CatalogSearch {
public:
    explicit CatalogSearch(const SearchRequest &request);
    ~CatalogSearch();
    CatalogSearch(const CatalogSearch &) = delete;
    CatalogSearch &operator=(const CatalogSearch &) = delete;

    // False when the search text is blank: nothing can match.
    bool ready() const { return m_matcher != nullptr; }

    // A catalog file's body is expanded a window at a time as the search
    // passes over it (ZlibExpander::kWindow at first, grown only to hold the
    // longest piece it must read at once).  Tests take a window of a few
    // dozen bytes.
    void SetBodyWindow(std::size_t bytes);

    // Checks and reads one catalog file (thumbnails never read) and adds its
    // matches to results.  False when nothing was searched: blank text, not
    // a current catalog, a password not given (or skipped), or a file that
    // cannot be read or whose body is damaged (then no rows are added).
    bool SearchFile(const QString &catalogPath, Prompts &prompts, const QByteArray &cipherKey,
                    std::vector<SearchResultRow> &results, SearchProgress *progress);

    // Searches the catalogs side by side on up to six threads besides the
    // calling one (fewer on fewer cores), each as SearchFile does; the rows
    // come in catalog order, as if the catalogs were searched one by one.  Every catalog is checked
    // on the calling thread, in order, password prompts included; a catalog
    // is searched once its check has passed, while the later ones are still
    // being checked, and once all are checked the calling thread searches
    // too.  A stop before every catalog was checked searches nothing.
    // searched(index, ok) and progress are used on the calling thread only:
    // searched once per catalog, in order; SetFolderRange gets the last
    // catalog index and SetFolder the catalog finished last; ShouldStop is
    // asked while waiting and, as in SearchFile, while this thread searches.
    // The rows go into results together once the search ends.  A stop keeps
    // the rows of the catalogs finished before it and of the one that was due
    // (perhaps in part) and drops the rest.  Returns how many catalogs were
    // searched.
    int SearchFiles(const QStringList &catalogPaths, Prompts &prompts, const QByteArray &cipherKey,
                    std::vector<SearchResultRow> &results, SearchProgress *progress,
                    const std::function<void(qsizetype index, bool searched)> &searched = {});

    // Rows of an earlier search that the next SearchFiles replaces (a list
    // cleared for it).  Letting go of a large list takes a while, so the
    // calling thread does it while the threads search, once it has checked
    // every catalog; the new rows are then gathered in the old rows' room
    // when results is empty.  Rows not yet let go of when the search ends
    // early are let go of with this object.
    void ReplaceRows(std::vector<SearchResultRow> rows) { m_replaced = std::move(rows); }

    // Called by SearchFiles on the calling thread, in order, for each
    // catalog whose check fails (a file gone, unreadable, not a catalog, or
    // a password not given), before any later catalog is checked: a caller
    // that says why a catalog was passed over learns of it there, without
    // looking at every file once more beforehand.
    void OnCheckFailed(std::function<void(qsizetype index)> failed) { m_checkFailed = std::move(failed); }

    // Searches the expanded body of a catalog file (the serialised record)
    // as it lies in memory.  False, with no rows added, when the body is
    // damaged (whatever the catalog reader refuses, the header's count of
    // folders included); true also when stopped part-way.
    bool SearchBody(const QByteArray &body, const CatalogHeader &header, const QString &catalogPath,
                    std::vector<SearchResultRow> &results, SearchProgress *progress);

    // The same over the body's zlib stream, expanded a window at a time as
    // a file's body is: false, with no rows added, also when the stream is
    // damaged or does not expand to exactly expandedLength bytes.
    bool SearchStream(const QByteArray &stream, int64_t expandedLength, const CatalogHeader &header,
                      const QString &catalogPath, std::vector<SearchResultRow> &results, SearchProgress *progress);

private:
    SearchRequest m_request;
    std::unique_ptr<QueryMatcher> m_matcher;
    std::unique_ptr<CatalogBodyBuffers> m_buffers;
    std::size_t m_bodyWindow = 0; // 0: the expander's own
    std::vector<SearchResultRow> m_replaced;
    std::function<void(qsizetype)> m_checkFailed;
};

// One-catalog forms of the above.
// Searches a record already in memory (through the same walk as a file).
// Returns false when the search text is blank; true otherwise, also when
// stopped part-way.
bool SearchRecord(const CatalogRecord &record, const QString &catalogPath, const SearchRequest &request,
                  std::vector<SearchResultRow> &results, SearchProgress *progress);
bool SearchCatalogBody(const QByteArray &body, const CatalogHeader &header, const QString &catalogPath,
                       const SearchRequest &request, std::vector<SearchResultRow> &results, SearchProgress *progress);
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

class FileDialogProvider;
class MessageSink;
class SearchWindow;

// What saving the result list from the search window needs.
struct SearchResultsSaving {
    FileDialogProvider &dialogs;
    Prompts &prompts;
    QString &saveFolder;             // the setting SavePath; becomes the chosen file's folder
    SearchWindow *window = nullptr;  // shows "Saving..." and then the row count
    MessageSink *messages = nullptr; // for a saved file that cannot be opened
};

// Asks for a file ("Save Search Results As": CSV or text), writes the whole
// result list to it as above and offers to open it.  False on Cancel, and
// when the file cannot be written, which a message then says.
bool SaveSearchResults(const SearchResultsSaving &with, const std::vector<SearchResultColumn> &columns,
                       const std::vector<SearchResultRow> &rows, const LogHeaderContext &context);

// A CSV field as written: quoted when it holds the separator, a quote or a
// line break (quotes doubled), else as it is.
QString CsvField(const QString &field, QChar separator = u';');

} // namespace tamso
