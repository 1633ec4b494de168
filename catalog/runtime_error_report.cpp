/*
 * Handles an unexpected error by saving the user's work, closing the catalog, asking whether to
 * mail a report and then ending the program. ShowRuntimeErrorReport runs these steps in a fixed
 * order and builds the mail link only after a Yes. The actions that reach outside come in as
 * callbacks of the context, and an unset one is skipped.
 */
#include "catalog/runtime_error_report.h"

#include "catalog/busy_state.h"
#include "catalog/open_catalog.h"
#include "common/services.h"

#include <QStringList>

namespace tamso {

namespace {

// Shared by the dialog's title and the mail's subject, so both name the same program and version.
QString ReportTitle(const RuntimeErrorReportContext &context)
{
    return context.appTitle + QLatin1Char(' ') + context.versionText + QStringLiteral(" - Runtime Error");
}

} // namespace

QUrl RuntimeErrorMailLink(int16_t number, const QString &source, const QString &description,
                          const RuntimeErrorReportContext &context)
{
    QStringList lines;
    lines << QStringLiteral("Application : ") + context.appTitle << QStringLiteral("Version: ") + context.versionText
          << QString() << QStringLiteral("Error Number: ") + QString::number(number)
          << QStringLiteral("Error Source: ") + source << QStringLiteral("Error Description: ") + description
          << QString() << QStringLiteral("Operating System: ") + context.systemName
          << QStringLiteral("Physical Memory: ") + context.physicalMemory;
    // Both branches end with an empty item, so the joined body closes with a line break whether or
    // not disk figures are known.
    if (context.haveDiskSpace) {
        lines << QStringLiteral("Disk Space: ") + context.diskTotal << QStringLiteral("Disk Used: ") + context.diskUsed
              << QStringLiteral("Disk Free: ") + context.diskFree << QString();
    } else {
        lines << QString();
    }
    // Every field is encoded whole, so '&', '#', '?' or '%' in a message
    // cannot cut the mail short or start a field of their own.
    const QByteArray link = "mailto:" + QUrl::toPercentEncoding(context.supportAddress, "@") + "?subject="
        + QUrl::toPercentEncoding(ReportTitle(context)) + "&body=" + QUrl::toPercentEncoding(lines.join("\r\n"));
    // The link is already percent-encoded (each CR LF of the body is %0D%0A by now), so it is
    // parsed as encoded text; building the QUrl from plain text could reinterpret the escapes.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

void ShowRuntimeErrorReport(int16_t number, const QString &source, const QString &description,
                            OpenCatalogState &catalog, MainWindow *mainWindow, Prompts &prompts,
                            const RuntimeErrorReportContext &context)
{
    // The program ends below; keep what the user has not saved yet.
    if (mainWindow && catalog.catalogModified)
        mainWindow->SaveConfirmed();
    if (context.saveFavorites)
        context.saveFavorites();
    if (context.saveSettings)
        context.saveSettings();

    // Closing must follow the saves above, which still need the open catalog. The busy state is
    // cleared next, before the user is asked anything.
    CloseCatalog(catalog, mainWindow, context.appTitle, &AppBusy().TotalSize);
    if (AppBusy().IsBusy())
        AppBusy().SetBusy(false);

    const QString text = QStringLiteral("Number\t\t:  ") + QString::number(number) + QStringLiteral("\r\nSource\t\t:  ")
        + source + QStringLiteral("\r\nDescription\t:  ") + description
        + QStringLiteral("\r\n\r\nSend this error to the author?");
    // Any answer other than Yes leads to the apology, and no link is opened.
    if (prompts.AskYesNo(MessageKind::Critical, text, ReportTitle(context)) == Answer::Yes) {
        if (context.openUrl)
            context.openUrl(RuntimeErrorMailLink(number, source, description, context));
    } else {
        prompts.ShowMessage(MessageKind::Information, QStringLiteral("I am terribly sorry for the inconvenience..."),
                            QStringLiteral("^^;"));
    }
    // Reached after either answer. Where the callback returns, as in tests, this function returns
    // normally with the catalog already closed.
    if (context.endProgram)
        context.endProgram();
}

} // namespace tamso
