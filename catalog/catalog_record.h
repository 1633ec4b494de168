// The catalog in memory: a header about the scanned disk and its folders,
// each with its files, each file with its details and archive entries.
//
// The fields follow the catalog file field for field (catalog_file.h reads
// and writes them), so a catalog read and written again loses nothing.
// A catalog can hold a million files: one read from its file or made by a
// scan keeps them as the file stores them (catalog_store.h) and decodes a
// text only when it is asked for; the entries below (texts as QString,
// dates as OLE dates, sizes in bytes) are what the accessors give and what
// code that builds a record in memory fills.
#pragma once

#include "platform/drive_table.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tamso {

// One entry inside an archive file.
struct ArchiveEntry {
    QString path;     // path inside the archive
    int64_t size = 0; // bytes (the file stores it as currency, bytes x 10,000)
    double date = 0;  // OLE automation date, local time; 0 = none

    bool operator==(const ArchiveEntry &) const = default;
};

struct FileEntry {
    QString name;        // file name without folder
    QString size;        // size in bytes as a whole number with digit grouping
    double date = 0;     // last-write time, OLE automation date (local)
    QString comment;     // the user's comment
    QString pictureDate; // date and time from the picture's EXIF data
    QString dimensions;  // width + " x " + height, in pixels
    QString duration;    // "hh:mm:ss"
    QString title;       // tag title
    QString artist;      // tag artist
    QString album;       // tag album
    std::vector<ArchiveEntry> archiveEntries; // empty when none
    double thumbnailPosition = 0; // 1-based byte position in the thumbnail data file
    double thumbnailLength = 0;   // bytes; 0 = no thumbnail

    bool operator==(const FileEntry &) const = default;
};

struct FolderEntry {
    QString path;    // full path, always ending with the catalog's separator
    double date = 0; // last-write time (OLE date); 0 for the root
    QString comment; // the user's comment
    std::vector<FileEntry> files; // empty when the folder has none

    bool operator==(const FolderEntry &) const = default;
};

struct CatalogHeader {
    int32_t driveType = 0;  // drive_types::k... (platform/drive_table.h)
    QString fileSystem;     // name of the file system
    QString volumeLabel;    // label read from the disk
    QString volumeName;     // the catalog's own name for the disk (tree root)
    QString serialNumber;   // signed decimal text of the 32-bit serial; "" for network
    QString diskSpace;      // size text of the whole disk
    QString usedSpace;      // size text
    QString freeSpace;      // size text
    double fileCount = 0;   // number of FileEntry records in the catalog
    double lastFolderIndex = 0; // index of the last FolderEntry (folders - 1)
    QString description;    // the user's description
    // The password as stored: the enciphered bytes (see password_cipher.h),
    // kept as bytes because they need not be valid text.  Empty = none.
    QByteArray password;

    bool operator==(const CatalogHeader &) const = default;
};

// The texts of a file besides its name, as the accessors name them.
enum class FileText { Size, Comment, PictureDate, Dimensions, Duration, Title, Artist, Album };

class CatalogStore;

// The folders of a catalog, held one of two ways.  A catalog read from its
// file or made by a scan is compact: its serialised folder array with an
// index (catalog_store.h), texts decoded when asked for, and the comments
// edited since in a small overlay, so that a catalog written again without
// edits is the file it was read from.  A record built in memory (an import,
// a test) holds the expanded folder entries.
//
// Readers go through CatalogRecord's accessors, which read either form
// without changing it.  The vector interface below is for code that builds
// or rewrites the entries themselves: on a compact record it first expands
// every folder and file (as reading once did) and the record stays
// expanded.  Copies of a compact record share its storage.
class FolderList {
public:
    using value_type = FolderEntry;
    using iterator = std::vector<FolderEntry>::iterator;
    using const_iterator = std::vector<FolderEntry>::const_iterator;
    using size_type = std::size_t;

    FolderList() = default;
    FolderList(std::initializer_list<FolderEntry> folders) : m_items(folders) {}
    FolderList(std::vector<FolderEntry> folders) : m_items(std::move(folders)) {}

    // Neither of these expands the folders.
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    void clear();
    void shrink_to_fit() { m_items.shrink_to_fit(); }

    FolderEntry &operator[](std::size_t i) { return Items()[i]; }
    const FolderEntry &operator[](std::size_t i) const { return Items()[i]; }
    FolderEntry &front() { return Items().front(); }
    const FolderEntry &front() const { return Items().front(); }
    FolderEntry &back() { return Items().back(); }
    const FolderEntry &back() const { return Items().back(); }
    iterator begin() { return Items().begin(); }
    iterator end() { return Items().end(); }
    const_iterator begin() const { return Items().begin(); }
    const_iterator end() const { return Items().end(); }
    void reserve(std::size_t n) { Items().reserve(n); }
    void resize(std::size_t n) { Items().resize(n); }
    void push_back(const FolderEntry &f) { Items().push_back(f); }
    void push_back(FolderEntry &&f) { Items().push_back(std::move(f)); }
    template <typename... Args>
    FolderEntry &emplace_back(Args &&...args)
    {
        return Items().emplace_back(std::forward<Args>(args)...);
    }
    operator std::vector<FolderEntry> &() { return Items(); }
    operator const std::vector<FolderEntry> &() const { return Items(); }

    // Compares the folders whichever way each side holds them.
    bool operator==(const FolderList &other) const;

    // The compact storage, or null while the folders are expanded.
    const CatalogStore *Compact() const { return m_store.get(); }
    // The storage a scan appends to (made compact and empty when needed).
    CatalogStore &Appendable();
    void Adopt(std::shared_ptr<CatalogStore> store);
    // The expanded entries (null while compact).
    const std::vector<FolderEntry> *Expanded() const { return m_store ? nullptr : &m_items; }
    std::vector<FolderEntry> *Expanded() { return m_store ? nullptr : &m_items; }

    // Comments edited on a compact record, by folder and by file number
    // (the number of the file among all files of the catalog).
    const std::unordered_map<uint32_t, QString> &FolderCommentEdits() const { return m_folderComments; }
    const std::unordered_map<uint32_t, QString> &FileCommentEdits() const { return m_fileComments; }
    void EditFolderComment(uint32_t folder, const QString &comment) { m_folderComments[folder] = comment; }
    void EditFileComment(uint32_t file, const QString &comment) { m_fileComments[file] = comment; }

    // The entries decoded, overlay applied, without changing this list.
    std::vector<FolderEntry> ExpandedCopy() const;

    // The catalog's texts were read as Windows-1252 (a catalog made by the
    // Windows program, or imported from one of its older files): it is
    // written back in that code page while every text fits in it, also
    // when it is written whole (a wizard's rewrite, an import).  A scan
    // starts a catalog of UTF-8 texts.
    bool windows1252() const;
    void SetWindows1252(bool windows1252) { m_windows1252 = windows1252; }

private:
    std::vector<FolderEntry> &Items() const;

    mutable std::vector<FolderEntry> m_items;
    mutable std::shared_ptr<CatalogStore> m_store;
    mutable std::unordered_map<uint32_t, QString> m_folderComments;
    mutable std::unordered_map<uint32_t, QString> m_fileComments;
    mutable bool m_windows1252 = false; // kept here once the store is expanded
};

struct CatalogRecord {
    CatalogHeader header;
    // Entry 0 is the scanned root; the others follow in depth-first
    // pre-order.  A closed catalog holds one empty folder.
    FolderList folders;

    // The accessors by folder and file number.  Readers of the catalog go
    // through them (never through references into the folders), so that
    // how the records are held can change behind them: texts come back by
    // value and numbers are checked by the caller (FolderCount, FileCount).
    int FolderCount() const { return static_cast<int>(folders.size()); }
    QString FolderPath(int folder) const;
    double FolderDate(int folder) const;
    QString FolderComment(int folder) const;
    int FileCount(int folder) const;
    QString FileName(int folder, int file) const;
    QString FileField(int folder, int file, FileText field) const;
    double FileDate(int folder, int file) const;
    double ThumbnailPosition(int folder, int file) const;
    double ThumbnailLength(int folder, int file) const;
    int ArchiveEntryCount(int folder, int file) const;
    ArchiveEntry ArchiveEntryAt(int folder, int file, int entry) const;
    // All of them at once, in one pass over the stored listing.
    std::vector<ArchiveEntry> ArchiveEntries(int folder, int file) const;
    // The number of files in the catalog.
    int64_t TotalFileCount() const;

    // Edits: on a compact record they go to the overlay, so writing the
    // catalog changes only the edited fields.
    void SetFolderComment(int folder, const QString &comment);
    void SetFileComment(int folder, int file, const QString &comment);
    // The record holds edits a compact catalog does not store yet.
    bool HasOverlayEdits() const
    {
        return !folders.FolderCommentEdits().empty() || !folders.FileCommentEdits().empty();
    }

    // The file being filled by the scan or the thumbnail maker, to change
    // its fields in place: the scan's pending file, or the entry of an
    // expanded record (a compact record is expanded first).  Null when the
    // numbers are out of range.
    FileEntry *EditableFile(int folder, int file);

    // Building by a scan, in depth-first pre-order: the root, then each
    // folder's files before its subfolders.
    void BeginAppending(const QString &rootPath);
    // Room for what a scan that counted its tree is still to append (see
    // CatalogStore::ReserveForAppending).
    void ReserveForAppending(std::size_t bytes, std::size_t fileCount, std::size_t folderCount);
    void AppendFolder(const QString &path, double date);
    FileEntry &BeginFile();
    void CommitFile();
    void FinishAppending();

    bool operator==(const CatalogRecord &) const = default;

private:
    const FileEntry &File(int folder, int file) const
    {
        return (*folders.Expanded())[static_cast<std::size_t>(folder)].files[static_cast<std::size_t>(file)];
    }
    uint32_t FileNumber(int folder, int file) const;
};

// Counts the FileEntry records of every folder.
int64_t CountFiles(const CatalogRecord &record);

// Sets fileCount and lastFolderIndex from the folder array.
void UpdateHeaderCounts(CatalogRecord &record);

} // namespace tamso
