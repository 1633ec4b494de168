// Field-level reading and writing shared by the record files (catalogs of
// every format, favorites lists, search lists): texts with a 16-bit byte
// length, dynamic arrays with their descriptor, OLE dates, currency, and the
// format tag that opens each file.
//
// Format notes:
//  - text: u16 byte length, then the bytes (UTF-8 written; UTF-8 or
//    Windows-1252 read).  A text longer than 65,535 bytes is cut at a
//    character boundary before its length is written.
//  - dynamic array: u16 number of dimensions; 0 for an array that was never
//    given elements (nothing follows); 1, then u32 element count and i32
//    lower bound 0, then the elements.  Other dimension counts and lower
//    bounds do not occur in our files and are refused.
//  - date: an OLE automation date (f64 days since 1899-12-30).
//  - currency: i64 holding the value times 10,000.
//  - format tag: a text (the magic, e.g. "TMF") and an i16 version.
#pragma once

#include "catalog/catalog_record.h"
#include "common/byte_cursor.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace tamso {

// Reads a text; an empty text leaves out as it was.
void ReadRecordText(ByteCursor &in, QString &out);
// Reads a text field as raw bytes (enciphered passwords are not text).
QByteArray ReadRecordBytes(ByteCursor &in);
void WriteRecordText(ByteWriter &out, const QString &text);

// Reads an array descriptor.  count is 0 for an empty array.  Fails the
// cursor when the descriptor is malformed or count elements of at least
// minElementBytes each cannot follow.
bool ReadArrayHead(ByteCursor &in, std::size_t minElementBytes, uint32_t &count);
// Writes a descriptor; count 0 writes the never-given-elements form.
void WriteArrayHead(ByteWriter &out, std::size_t count);

bool ReadFormatTag(ByteCursor &in, QByteArray &magic, int16_t &version);
void WriteFormatTag(ByteWriter &out, const char *magic, int16_t version);

// Magic texts compare without regard to case ("tmf" opens like "TMF").
bool MagicIs(const QByteArray &magic, const char *expected);

bool IsWholeNumber(double v);
// Reads a date; a value no OLE date can hold (NaN, out of range) fails the
// cursor.
double ReadOleDate(ByteCursor &in);

// Currency holds the value times 10,000; sizes are whole bytes, rounded
// half to even should a fraction ever be stored.
int64_t CurrencyToBytes(int64_t raw);
int64_t BytesToCurrency(int64_t bytes);

// The folder array must be a tree: every path ends with the separator, no
// path repeats, and each folder's parent came before it (folder 0 is the
// root).  The folder tree and everything that indexes folders by position
// depend on it.
bool FoldersFormTree(const std::vector<FolderEntry> &folders);

} // namespace tamso
