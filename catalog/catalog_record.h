// The catalog in memory: a header about the scanned disk and its folders,
// each with its files, each file with its details and archive entries.
//
// The fields follow the catalog file field for field (catalog_file.h reads
// and writes them), so a catalog read and written again loses nothing.
// Texts are QString; the file's 16-bit byte lengths, OLE dates and currency
// are converted only at the file boundary.  A catalog can hold a million
// files, so the records stay plain values: no virtuals, no Widgets, and the
// only heap blocks per file are its non-empty texts and its archive array.
#pragma once

#include "platform/drive_table.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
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

struct CatalogRecord {
    CatalogHeader header;
    // Entry 0 is the scanned root; the others follow in depth-first
    // pre-order.  A closed catalog holds one empty folder.
    std::vector<FolderEntry> folders;

    // The accessors by folder and file number.  Readers of the catalog go
    // through them (never through references into the arrays), so that how
    // the records are held can change behind them: texts come back by value
    // and numbers are checked by the caller (FolderCount, FileCount).
    int FolderCount() const { return static_cast<int>(folders.size()); }
    QString FolderPath(int folder) const { return folders[Index(folder)].path; }
    double FolderDate(int folder) const { return folders[Index(folder)].date; }
    QString FolderComment(int folder) const { return folders[Index(folder)].comment; }
    int FileCount(int folder) const { return static_cast<int>(folders[Index(folder)].files.size()); }
    QString FileName(int folder, int file) const { return File(folder, file).name; }
    QString FileField(int folder, int file, FileText field) const;
    double FileDate(int folder, int file) const { return File(folder, file).date; }
    double ThumbnailPosition(int folder, int file) const { return File(folder, file).thumbnailPosition; }
    double ThumbnailLength(int folder, int file) const { return File(folder, file).thumbnailLength; }
    int ArchiveEntryCount(int folder, int file) const
    {
        return static_cast<int>(File(folder, file).archiveEntries.size());
    }
    ArchiveEntry ArchiveEntryAt(int folder, int file, int entry) const
    {
        return File(folder, file).archiveEntries[Index(entry)];
    }

    // The comments are the texts the user writes into an open catalog.
    void SetFolderComment(int folder, const QString &comment) { folders[Index(folder)].comment = comment; }
    void SetFileComment(int folder, int file, const QString &comment)
    {
        folders[Index(folder)].files[Index(file)].comment = comment;
    }

    bool operator==(const CatalogRecord &) const = default;

private:
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
    const FileEntry &File(int folder, int file) const { return folders[Index(folder)].files[Index(file)]; }
};

// Counts the FileEntry records of every folder.
int64_t CountFiles(const CatalogRecord &record);

// Sets fileCount and lastFolderIndex from the folder array.
void UpdateHeaderCounts(CatalogRecord &record);

} // namespace tamso
