// The frame of the plain-text reports written to the log file
// (tamsolog.txt in the settings folder, overwritten by each report): the
// opening block with program, report name, date and, for catalog reports,
// the catalog and its volume; the closing block; the "Aborted." block.
//
// Lines end with CR LF; labels stand at column 5 and values at column 35.
#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QLocale>
#include <QString>

namespace tamso {

inline constexpr char kLogFileName[] = "tamsolog.txt";

struct LogHeaderContext {
    QString versionText;
    QString catalogPath;  // "" when no catalog is open
    QString volumeLabel;  // of the open catalog
    QChar pathSeparator = QLatin1Char('/'); // of the catalog's paths
    QDateTime now;        // the report's date and time
    QLocale locale;       // for the general date format
};

// "    " + label padded to column 35 + value.
QString LogLabelLine(const QString &label, const QString &value);

void WriteLogHeader(QIODevice &file, const QString &reportName, bool withCatalog, const LogHeaderContext &context);
void WriteLogFooter(QIODevice &file);
void WriteLogAborted(QIODevice &file);

} // namespace tamso
