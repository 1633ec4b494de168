// The catalog file (.tmc, format "ZKAT" version 4).
//
// Layout: the tag (text "ZKAT", i16 4), the header, the body (i32 L, then a
// one-dimensional byte array holding the zlib stream of the serialised
// record, L bytes expanded), and the thumbnail block (i32 flag -1/0, then a
// byte array with the thumbnail data file's bytes).  The serialised record
// is the header again followed by the folder array; on reading, the header
// outside the body wins.  Texts are u16 byte lengths + bytes (UTF-8 written;
// read as UTF-8 when every text of the catalog is, else all as
// Windows-1252), arrays are u16 dimensions (0 = empty) then
// u32 count, i32 lower bound 0 and the elements; dates are OLE doubles;
// archive sizes are currency (i64, value x 10,000).
//
// Catalogs are years of a user's work, so the reader trusts nothing: every
// length and count is bounded by the bytes that remain before anything is
// allocated, arrays grow only as their elements are read, the zlib stream
// must expand to exactly its stored length, and the folder array must be a
// proper tree whose size the header states.  A thumbnail pointer outside
// the thumbnail block (the Windows program writes one when its thumbnail
// file is gone) costs that file its picture, not the catalog.  The
// writer never touches the old file until the new one is complete.
#pragma once

#include "catalog/catalog_record.h"
#include "catalog/compression.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tamso {

class ByteWriter;

class Prompts;

inline constexpr char kCatalogMagic[] = "ZKAT";
inline constexpr int16_t kCatalogVersion = 4;

// Smallest serialised size of each array element: bounds a count read from
// the file before anything is allocated.
inline constexpr std::size_t kMinFolderBytes = 14;
inline constexpr std::size_t kMinFileBytes = 44;
inline constexpr std::size_t kMinArchiveEntryBytes = 18;

enum class CatalogFileError {
    None,
    CannotOpen,  // missing or unreadable file
    WrongFormat, // tag or version not ZKAT 4, or the header cannot be read
    Damaged,     // anything wrong past the tag
    CannotWrite, // a file could not be written (message says why)
};

struct CatalogFileStatus {
    CatalogFileError error = CatalogFileError::None;
    QString message; // the text to show; "" when there is no error
    bool ok() const { return error == CatalogFileError::None; }
};

// "The '<name>' catalog is damaged or corrupted."
QString CatalogDamagedMessage(const QString &path);

// The migration text shown for a file of the wrong format.
QString CatalogFormatMessage(const QString &path);

// Writes a file's stored fields, name to archive entries, as the catalog
// body holds them (the thumbnail pointer that follows is the caller's).
void WriteFileEntryFields(ByteWriter &out, const FileEntry &f);

// Serialises record (header then folders) as it is stored inside the body.
// The folder count written is that of the folder array; the file count is
// the array's too, unless the header counts more files than the array holds
// (files an import found no folder for), never fewer; a date that is not an OLE date is written as 0, and
// with thumbnailBytes given (the size of the thumbnail block written with
// it) a thumbnail pointing outside the block is written as none.
QByteArray SerialiseCatalogRecord(const CatalogRecord &record, int64_t thumbnailBytes = -1);

// Parses and validates a serialised record; thumbnailBytes is the size of
// the thumbnail block that thumbnail positions must fall inside.  On failure
// returns false, and record may be half filled.
bool ParseCatalogRecord(const QByteArray &bytes, int64_t thumbnailBytes, CatalogRecord &record);

// Writes the catalog file: the whole file goes to a temporary file beside
// path, which replaces path only when complete and flushed.  A record whose
// folders do not form a tree (see the reader) is refused: it could not be
// read back.  With
// thumbnailDataPath set its bytes are stored as the thumbnail block; with
// deleteThumbnails set that file is deleted after the catalog is safely
// written.  Returns false with the reason when anything failed; the old
// catalog and the thumbnail data file are then untouched.
bool WriteCatalogFile(const QString &path, const CatalogRecord &record, const QString &thumbnailDataPath,
                      bool deleteThumbnails, CatalogFileStatus *status = nullptr);

// Reads and validates a catalog file.  Unless skipThumbnails is set, the
// thumbnail block is copied to a new temporary file ("TMQ" prefix in the
// private temporary folder) whose path goes to thumbnailDataPath; the
// caller owns it.  On failure returns false with the reason; record and
// thumbnailDataPath are left unchanged and no temporary file remains.
bool ReadCatalogFile(const QString &path, CatalogRecord &record, QString &thumbnailDataPath,
                     bool skipThumbnails, CatalogFileStatus *status = nullptr);

// The storage of ReadCatalogBody, kept by a reader between catalogs so that
// going through many of them allocates its memory once.
struct CatalogBodyBuffers {
    QByteArray body; // the expanded body of the catalog read last
    ZlibExpander stream; // or its stream, from OpenCatalogBody
    QByteArray compressed;
    QByteArray head; // its outer header as stored
    // The outer header's texts alone are not all UTF-8.
    bool headNeedsWindows1252 = false;
};

// Decodes a header as stored (CatalogBodyBuffers::head) with the texts'
// encoding decided for the whole catalog.
bool DecodeCatalogHeader(const QByteArray &stored, bool windows1252, CatalogHeader &header);

// Reads the tag, the header and the expanded body (the serialised record)
// into buffers.body without parsing it: for readers that walk it
// themselves, such as the search.  The same checks as ReadCatalogFile up to
// the expansion; on failure buffers.body is empty.
bool ReadCatalogBody(const QString &path, CatalogHeader &header, CatalogBodyBuffers &buffers,
                     CatalogFileStatus *status = nullptr);

// The same checks as ReadCatalogBody, without expanding the body: its
// stream (held in buffers.compressed) is started in buffers.stream, whose
// first window is expanded; a fault later on is the reader's to find.
bool OpenCatalogBody(const QString &path, CatalogHeader &header, CatalogBodyBuffers &buffers,
                     CatalogFileStatus *status = nullptr);

// Reads only the tag and the header.  False when the file cannot be read,
// is shorter than tag and header, or a text runs past its end; magic and
// version are returned as found.
bool ReadCatalogTagAndHeader(const QString &path, QByteArray &magic, int16_t &version, CatalogHeader &header);

// True when path is a catalog of format ZKAT 4 and, when it has a password,
// the user entered it.  showMessage shows the format message on a wrong
// format; refusePassword refuses a catalog with a password without asking.
// The password prompt repeats after each wrong entry until it is right or
// empty (Cancel).
bool CheckCatalogFile(const QString &path, bool showMessage, bool refusePassword, Prompts &prompts,
                      const QByteArray &cipherKey);

// Volume name + " <" + volume label + ">" from the header ("" when the
// header cannot be read).
QString ReadCatalogVolumeText(const QString &path);

// The header test in the wording of the earlier format generation: true
// for version 4; otherwise the matching box ("previous version" for another
// magic, "Unable to set compatible version." below 5, "next version" from
// 5 on) and false.  The caller's wait cursor is dropped before a box.
bool CheckCatalogVersion(const QString &path, const QString &displayName, Prompts &prompts);

} // namespace tamso
