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

} // namespace tamso
