// The compact form of a catalog in memory: the serialised folder array as
// the catalog file stores it (the expanded body of a catalog read, or what
// a scan appended), with an index of where each folder and each file
// starts.  Texts stay as stored bytes and are decoded when asked for, so a
// catalog of a million files costs its body and four bytes a file.
//
// A store is built once, either by Index (a body read from a file: every
// check the reader makes, in one pass that decodes nothing) or by the
// Append calls of a scan, and is read through the record's accessors.
// Edits never change it: they go to the record's overlay (see FolderList).
#pragma once

#include "catalog/catalog_record.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace tamso {

class ByteWriter;
struct CatalogRecord;

// A folder of record with its files, every field decoded and the edits
// applied: for code that goes through all of them folder by folder (an
// export, a report).
FolderEntry DecodedFolder(const CatalogRecord &record, int folder);

class CatalogStore {
public:
    // Takes body (header then folder array) and indexes it.  thumbnailBytes
    // is the size of the thumbnail block that thumbnail pointers must fall
    // inside; a pointer outside it reads as none.  False when the body
    // fails any check of the catalog reader; the store is then unusable.
    bool Index(QByteArray body, int64_t thumbnailBytes);

    // --- building by a scan -------------------------------------------------
    // Starts an empty folder array whose root is rootPath.
    void BeginAppending(const QString &rootPath);
    // Makes room for what is still to be appended, at most bytes more of
    // body, files and folders more: a scan that counted its tree first
    // grows the body once instead of copying it at every doubling.  Room
    // that is never written costs no memory, and the rest is given back
    // when the appending finishes.
    void ReserveForAppending(std::size_t bytes, std::size_t files, std::size_t folders);
    // Closes the file array of the folder before and starts the next one.
    void AppendFolder(const QString &path, double date);
    // The file being filled: counted and readable at once, stored when
    // committed.  Its texts are kept until then.
    FileEntry &BeginFile();
    void CommitFile();
    // Stores the file being filled, closes the last folder and states the
    // folder count: the store is then complete.
    void FinishAppending();
    bool appending() const { return m_appending; }
    // The file being filled (number TotalFiles() - 1 while there is one).
    bool IsPendingFile(uint32_t file) const { return IsPending(file); }
    FileEntry &PendingFile() { return m_pending; }

    // --- reading ------------------------------------------------------------
    int FolderCount() const { return static_cast<int>(m_folderAt.size()); }
    int FileCount(int folder) const;
    uint32_t FirstFile(int folder) const { return m_firstFile[static_cast<std::size_t>(folder)]; }
    uint32_t TotalFiles() const { return static_cast<uint32_t>(m_fileAt.size()); }
    // The folder holding file number file.
    int FolderOfFile(uint32_t file) const;

    QString FolderPath(int folder) const;
    double FolderDate(int folder) const;
    QString FolderComment(int folder) const;
    QString FileName(uint32_t file) const;
    QString FileField(uint32_t file, FileText field) const;
    double FileDate(uint32_t file) const;
    void Thumbnail(uint32_t file, double &position, double &length) const;
    int ArchiveEntryCount(uint32_t file) const;
    ArchiveEntry ArchiveEntryAt(uint32_t file, int entry) const;
    // Every stored archive entry of the file, read in one pass (reading
    // them one by one walks the listing from its start each time).
    std::vector<ArchiveEntry> ArchiveEntries(uint32_t file) const;
    // Decodes a whole folder with its files (for code that changes them).
    FolderEntry Folder(int folder) const;

    // The stored bytes of a folder path (as the file holds them).
    std::string_view FolderPathBytes(int folder) const;
    // The stored bytes of a file's text: 0 the name, 1 the size, 2 the
    // comment, then picture date, dimensions, duration, title, artist and
    // album.  False for the file a scan is filling, whose texts are not
    // stored yet.
    bool FileTextBytes(uint32_t file, int index, std::string_view &bytes) const;
    // All nine of them in that order, and the file's date, read in one walk
    // (reading them one by one walks the record from its start each time).
    bool FileRecordBytes(uint32_t file, std::string_view (&texts)[9], double &date) const;

    bool windows1252() const { return m_windows1252; }
    // The folder array alone holds a text that is not UTF-8 (so the
    // catalog stays Windows-1252 whatever header goes with it).
    bool arrayNeedsWindows1252() const { return m_arrayNeedsWindows1252; }
    void SetWindows1252(bool windows1252) { m_windows1252 = windows1252; }

    // The folder array as stored, from its descriptor to the end.
    std::string_view ArrayBytes() const;
    // Where fields start, as offsets into ArrayBytes.
    uint32_t FolderCommentAt(int folder) const;
    uint32_t FileCommentAt(uint32_t file) const;
    uint32_t ThumbnailAt(uint32_t file) const; // the position, then the length
    int64_t thumbnailBytes() const { return m_thumbnailBytes; }

    // The folder paths form a tree (what the writer checks before writing).
    bool FoldersFormTree() const;

    // Files whose stored thumbnail pointer falls outside the block read
    // with them (read as none).
    const std::vector<uint32_t> &DroppedThumbnails() const { return m_droppedThumbnails; }
    // The stored pointer as it is, unchecked.
    void StoredThumbnail(uint32_t file, double &position, double &length) const;

    // The header of the catalog file as it was read: its bytes and its
    // texts, so that a Windows-1252 catalog is written back as it was.
    QByteArray storedHeader;
    CatalogHeader readHeader;

private:
    const unsigned char *At(uint32_t offset) const
    {
        return reinterpret_cast<const unsigned char *>(m_body.constData()) + offset;
    }
    bool IsPending(uint32_t file) const { return m_hasPending && file + 1 == m_fileAt.size(); }
    QString Decode(const unsigned char *text) const;
    // The start of a file's text number index (0 name, 1 size, 2 comment
    // ... 8 album); index 9 is the archive array.
    const unsigned char *FileFieldAt(uint32_t file, int index) const;
    void CloseFolder();

    QByteArray m_body;
    uint32_t m_arrayAt = 0;
    std::vector<uint32_t> m_folderAt;  // each folder's path field
    std::vector<uint32_t> m_firstFile; // each folder's first file
    std::vector<uint32_t> m_fileAt;    // each file's name field
    bool m_windows1252 = false;
    bool m_arrayNeedsWindows1252 = false;
    int64_t m_thumbnailBytes = -1; // -1: pointers are not checked
    std::vector<uint32_t> m_droppedThumbnails;
    bool m_indexed = false; // checked by Index (the tree included)

    // While a scan appends: the folder whose file array is open (where its
    // descriptor starts) and the file being filled.
    bool m_appending = false;
    uint32_t m_openArrayAt = 0;
    bool m_hasPending = false;
    FileEntry m_pending;
};

} // namespace tamso
