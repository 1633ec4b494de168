// Catalogs of the three formats that came before the current one.
//
// Format notes (every number little-endian; texts, arrays and dates as in
// record_io.h; sizes are currency, bytes x 10,000):
//  - Formats 1 and 2 are compressed as a whole: i32 expanded length, then a
//    zlib stream.
//  - Format 1 expands to CR LF text lines.  The first line names the
//    program.  A line starting "0|" describes the disk (drive type name,
//    label, file system, disk space, used, free, and an optional serial),
//    "1|" a folder (path ending with "\", optional date and comment), "2|"
//    a file (full path, size text, date, optional comment).  Other lines are
//    ignored.
//  - Format 2 expands to the tag ("ZKAT", 2), a header (drive type, file
//    system, label, serial, disk space, used, free, i32 file count, i32 last
//    folder index, description) and the folder array: {path, date, comment,
//    files: {name, size, date, comment, title, artist, album, archive
//    entries: {path, size, date}}}.
//  - Format 3 is not compressed as a whole: the tag ("ZKAT", 3), a header
//    (as format 2 plus the volume name after the label and the enciphered
//    password last), the body (i32 expanded length, then a byte array with
//    the zlib stream of the header again and the folders) and the
//    thumbnail block (i32 flag, byte array).  Its files hold five texts t1
//    to t5 (comment, unused, title, artist, album) and i32 thumbnail
//    position and length.
//
// The importer reads the source and never changes it (its permissions
// included).  Every count and length is bounded by the bytes that remain,
// and an expanded length by what its compressed stream can possibly hold,
// so a current catalog or any other file handed to the sniffer costs no
// large allocation.
#pragma once

#include "catalog/catalog_record.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tamso {

inline constexpr char kUnableToSetCompatibleVersion[] = "Unable to set compatible version.";

// Progress of an import: value of max (format 1 counts characters, the
// others folders).
using ImportProgress = std::function<void(int64_t value, int64_t max)>;

// Recognises the format of path and reads it into record (expected empty).
// Format 3 also gives its thumbnails as a new temporary file whose path
// goes to thumbnailDataPath (the caller's from then on).  On failure returns
// false and message holds the text to show; record is left unchanged.
bool ImportOldCatalog(const QString &path, CatalogRecord &record, QString &thumbnailDataPath, QString *message,
                      const ImportProgress &progress = {});

// The readers, over bytes already in memory: the expanded content of
// formats 1 and 2, the whole file of format 3.  False when the content is
// not of that format or is damaged.
bool ImportFormat1(const QByteArray &content, CatalogRecord &record, const ImportProgress &progress = {});
bool ImportFormat2(const QByteArray &content, CatalogRecord &record, const ImportProgress &progress = {});
bool ImportFormat3(const QByteArray &file, CatalogRecord &record, QByteArray &thumbnails,
                   const ImportProgress &progress = {});

// Expands the container of formats 1 and 2; false when it is not one.
bool ExpandOldContainer(const QByteArray &file, QByteArray &content);

} // namespace tamso
