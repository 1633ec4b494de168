// A catalog rendered as a file for people: a plain-text report, a
// semicolon-separated table, an RTF document or an HTML page.
//
// The writers read the catalog as it is (no copy is made) and stream what
// they render a megabyte at a time into the target (a file is written from
// one buffer while the next fills; a large catalog's files are rendered a
// few thousand at a time by up to four helper threads, and a handful of
// such parts wait at most), so a catalog of a million files costs little
// more memory than the catalog itself.  Everything is written
// as UTF-8 with CR LF line ends: the HTML page declares UTF-8, the RTF
// document keeps to ASCII and writes other characters as Unicode escapes.
//
// The target is replaced only when the whole document was written; a write
// that fails leaves the old file as it was and says why.
#pragma once

#include "catalog/catalog_record.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QString>

#include <array>

namespace tamso {

// The file details an export writes besides the name, in this order.
enum class ExportDetail : int {
    Name = 0, // always written
    Size,
    Date,
    Comment,
    PictureDate,
    Dimensions,
    Duration,
    Title,
    Artist,
    Album,
};
inline constexpr int kExportDetailCount = 10;

struct ExportDetailFlags {
    std::array<bool, kExportDetailCount> on{true, true, true, true, true, true, true, true, true, true};

    bool Has(ExportDetail detail) const { return on[static_cast<int>(detail)]; }
    void Set(ExportDetail detail, bool value) { on[static_cast<int>(detail)] = value; }
};

enum class ExportFormat { Text, Csv, Rtf, Html };

// The writer a target path asks for by its extension, without regard to
// case: "htm" the HTML page, "csv" the table, "rtf" the RTF document,
// anything else (also "html" and "txt") the plain-text report.
ExportFormat ExportFormatForPath(const QString &path);

// True for targets an export must never write over: catalogs, favorites
// and search lists, by their extension in any case.
bool IsProtectedExportTarget(const QString &path);

struct ExportContext {
    QLocale locale;         // digit grouping and date texts
    QString versionText;    // "1.0" and the like, for the generator line
    QDateTime generatedAt;  // the moment named in the generator line
};

// The locale's grouped whole number; 0 gives "" (a file of 0 bytes reads
// " bytes" in the reports).
QString GroupedNumberText(uint64_t value, const QLocale &locale);

// Writes the document to device (already open for writing).  False when
// the device refused a write, with the device's reason in error.
bool WriteExport(const CatalogRecord &catalog, ExportFormat format, const ExportDetailFlags &flags,
                 const ExportContext &context, QIODevice &device, QString *error = nullptr);

// Writes the document as the new content of path.  Refuses protected
// targets; on any failure the old file is untouched and error says why.
bool WriteExportFile(const CatalogRecord &catalog, ExportFormat format, const ExportDetailFlags &flags,
                     const ExportContext &context, const QString &path, QString *error = nullptr);

} // namespace tamso
