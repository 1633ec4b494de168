// Field-level reading and writing shared by the record files (catalog,
// favorites list, search list): texts with a 16-bit byte length, dynamic
// arrays with their descriptor, and the format tag that opens each file.
//
// Format notes:
//  - text: u16 byte length, then the bytes (UTF-8 written; UTF-8 or
//    Windows-1252 read).  A text longer than 65,535 bytes is cut at a
//    character boundary before its length is written.
//  - dynamic array: u16 number of dimensions; 0 for an array that was never
//    given elements (nothing follows); 1, then u32 element count and i32
//    lower bound 0, then the elements.  Other dimension counts and lower
//    bounds do not occur in our files and are refused.
//  - format tag: a text (the magic, e.g. "TMF") and an i16 version.
#pragma once

#include "common/byte_cursor.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace tamso {

// Reads a text; on a short read the cursor fails and out is unchanged.
void ReadRecordText(ByteCursor &in, QString &out);
void WriteRecordText(ByteWriter &out, const QString &text);

// Reads an array descriptor.  count is 0 for an empty array.  Fails the
// cursor when the descriptor is malformed or count elements of at least
// minElementBytes each cannot follow.
bool ReadArrayHead(ByteCursor &in, std::size_t minElementBytes, uint32_t &count);
// Writes a descriptor; count 0 writes the never-given-elements form.
void WriteArrayHead(ByteWriter &out, uint32_t count);

bool ReadFormatTag(ByteCursor &in, QByteArray &magic, int16_t &version);
void WriteFormatTag(ByteWriter &out, const char *magic, int16_t version);

// Magic texts compare without regard to case ("tmf" opens like "TMF").
bool MagicIs(const QByteArray &magic, const char *expected);

} // namespace tamso
