// Search lists: the catalogs one search runs over, kept in .tms files
// ("TMS", version 2: the tag, then an array of catalog paths).
//
// The rows of a catalog list (the search window's and the favorites
// panel's) show each catalog's disk usage, volume and description from its
// header; CatalogListRow reads them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tamso {

inline constexpr char kSearchListMagic[] = "TMS";
inline constexpr int16_t kSearchListVersion = 2;
// The lists the program keeps in its settings folder: the default search
// list, and the last list of the search window.
inline constexpr char kDefaultSearchListName[] = "default.tms";
inline constexpr char kLastSearchListName[] = "tamso.tms";

enum class SearchListRead {
    Ok,
    Missing,      // no such file; nothing is created
    Foreign,      // not a search list: ignored without a message
    WrongVersion, // a search list of another version: "Error"
    Damaged,      // a search list whose record is cut short: "Error"
    Empty,        // a list without paths: nothing to load
};

SearchListRead ReadSearchListFile(const QString &path, QStringList &paths);
// The same over the bytes of a file.
SearchListRead ParseSearchList(const QByteArray &bytes, QStringList &paths);

// Writes the list; an empty list is refused with its message.  The old file
// is replaced only by a complete new one.
bool WriteSearchListFile(const QString &path, const QStringList &paths, QString *error = nullptr);

// A catalog file the program renamed or moved: every path of the list file
// at listPath that names oldPath becomes newPath, so that the catalog stays
// in the searches.  A missing or foreign file, or one that does not name the
// catalog, is left alone.  False only when the changed list could not be
// written.
bool FollowCatalogInSearchListFile(const QString &listPath, const QString &oldPath, const QString &newPath);

inline constexpr char kEmptySearchListMessage[] = "You must include at least one catalog in the list.";

// One catalog in a catalog list.  The header columns are filled only for a
// catalog of the current format.
struct CatalogListRow {
    QString path;        // key and last column
    QString name;        // file name without extension
    QString usedSpace;   // "Size on Disk"
    QString volume;      // volume name + " <" + label + ">"
    QString description;
    bool exists = false;
    bool current = false; // the file is a catalog of the current format
};

CatalogListRow ReadCatalogListRow(const QString &catalogPath);

// Puts the rows of paths into a list keyed by path: a missing file gets no
// row, a catalog of another format gets no row, and a path listed already
// is refused.  Returns the rows in order.
struct SearchListRows {
    std::vector<CatalogListRow> rows;
    bool Contains(const QString &path) const;
    // False when path is listed already; true otherwise, also when no row
    // was added (missing file, older format).
    bool Add(const QString &catalogPath);
    QStringList Paths() const;
    // The rows naming oldPath name newPath (and show its name); true when
    // any did.
    bool Follow(const QString &oldPath, const QString &newPath);
};

class FileDialogProvider;
class Prompts;

// The search window's Save and Open of its catalog list.
struct SearchListFiles {
    Prompts &prompts;
    FileDialogProvider &dialogs;
    QString &openFolder; // the setting OpenPath; becomes the opened file's folder
    QString &saveFolder; // the setting SavePath; becomes the saved file's folder
};

// Writes the listed catalogs to path, asking for a file when path is "".
// An empty list is refused with its message, a failed write is shown as a
// warning.  True when written.
bool SaveSearchList(const SearchListFiles &with, const QString &path, const SearchListRows &list);

// Replaces the list by the catalogs of the search list at path, asking for
// a file when path is "".  A missing file, a file that is not a search list
// and a list without catalogs load nothing silently; another version or a
// damaged list says "Error".  True when the list was replaced.
bool OpenSearchList(const SearchListFiles &with, const QString &path, SearchListRows &list);

} // namespace tamso
