// File sizes as text for status lines, properties and file lists.
//
// Every function takes the locale explicitly: the numbers carry its digit
// grouping and decimal mark, and tests pin both en_US and de_DE.
//
// A stored size text (a file's size in a catalog) may carry the grouping of
// whichever locale wrote it, "1,234,567" or "1.234.567"; sizes are whole
// bytes, so reading one keeps its ASCII digits and ignores everything else.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace tamso {

// Number and unit: below 1,024 "<n> bytes"; up to and including 1,048,576
// "<n.nn> KB"; below 2^30 "<n.nn> MB"; below 2^40 "<n.nn> GB"; else TB.
// The KB range deliberately ends at 1,048,576 (shown as "1,024.00 KB").
QString FormatSize(int64_t bytes, const QLocale &locale);

// Whole kilobytes for file lists: "0 KB" for 0, "1 KB" up to 1,024 bytes,
// else bytes / 1,024 rounded (halves up) with digit grouping.
QString FormatSizeKB(QStringView sizeText, const QLocale &locale);

// The value of a stored size text from its ASCII digits alone; 0 when it has
// none; saturates at the largest value instead of wrapping.
uint64_t ParseSizeText(QStringView sizeText);

// The sort key of a size as a list shows it, in bytes, whatever its unit:
// "650.25 MB" < "1.20 GB", "999 bytes" < "1,000 bytes", "1,234 KB" > "999
// KB".  The number may use "." or "," as decimal mark or digit grouping
// (lists keep the locale of whoever wrote the catalog): with both marks the
// last one is the decimal mark; a single mark followed by exactly three
// digits groups them, otherwise it is the decimal mark.  Units: bytes, KB,
// MB, GB, TB (1,024 apart), none meaning bytes.  An empty text is 0.  A text
// that is not a size gives kUnreadableSizeKey, which sorts after every size,
// so the keys always compare consistently.  This is the one size key of
// every list that sorts a size text.
double SizeSortKey(QStringView sizeText);
inline constexpr double kUnreadableSizeKey = 1e300;

} // namespace tamso
