/*
 * Writes the fixed parts of a plain-text report to a device the caller has opened: a header block,
 * a footer and a short block for an aborted run. The caller's own lines belong between header and
 * footer. Text reaches the device through Line, and nothing is remembered between calls, so the
 * order of the blocks is up to the caller.
 */
#include "catalog/report_log.h"
#include "common/date_time_text.h"

#include "catalog/text_wrap.h"

#include <QStringList>

namespace tamso {

namespace {

// Counted from 1, so what stands before a value is kValueColumn - 1 = 34 characters wide.
constexpr int kValueColumn = 35;

// The line end is spelled out here, so the device must not be in text mode, which on Windows would
// add another CR.
void Line(QIODevice &file, const QString &text)
{
    file.write((text + QStringLiteral("\r\n")).toUtf8());
}

QString Rule()
{
    return QString(80, QLatin1Char('-'));
}

} // namespace

QString LogLabelLine(const QString &label, const QString &value)
{
    QString line = QStringLiteral("    ") + label;
    // "Name:" with its indent is 9 characters and gets 25 spaces; a label of 30 or more gets none.
    if (line.size() < kValueColumn - 1)
        line += QString(kValueColumn - 1 - line.size(), QLatin1Char(' '));
    return line + value;
}

void WriteLogHeader(QIODevice &file, const QString &reportName, bool withCatalog, const LogHeaderContext &context)
{
    Line(file, QStringLiteral("*** Tamsorin ") + context.versionText + QStringLiteral(" Log ***"));
    Line(file, Rule());
    Line(file, QString());
    Line(file, QStringLiteral("<<< General >>>"));
    Line(file, Rule());
    Line(file, QString());
    Line(file, LogLabelLine(QStringLiteral("Name:"), reportName));
    const QString generated = DateTimeText(context.now.date(), context.now.time(), context.locale);
    Line(file, LogLabelLine(QStringLiteral("Generated:"), generated));
    if (withCatalog) {
        const QString catalog = context.catalogPath.isEmpty() ? QStringLiteral("n/a") : context.catalogPath;
        QStringList lines;
        if (WrapText(catalog, context.pathSeparator, 45, lines)) {
            // value(0) yields an empty text for an empty list, where lines[0] would be out of
            // range.
            Line(file, LogLabelLine(QStringLiteral("Catalog:"), lines.value(0)));
            for (qsizetype i = 1; i < lines.size(); ++i)
                Line(file, QString(kValueColumn - 1, QLatin1Char(' ')) + lines[i]);
        } else {
            Line(file, LogLabelLine(QStringLiteral("Catalog:"), catalog));
        }
        Line(file, LogLabelLine(QStringLiteral("Volume:"),
                                context.volumeLabel.isEmpty() ? QStringLiteral("n/a") : context.volumeLabel));
    }
    Line(file, QString());
    Line(file, QString());
    Line(file, QStringLiteral("<<< Details >>>"));
    Line(file, Rule());
    Line(file, QString());
}

void WriteLogFooter(QIODevice &file)
{
    Line(file, QString());
    Line(file, Rule());
    Line(file, QStringLiteral("*** End of Log ***"));
    Line(file, QString());
}

void WriteLogAborted(QIODevice &file)
{
    Line(file, QString());
    Line(file, QStringLiteral("    Aborted."));
    Line(file, QString());
}

} // namespace tamso
