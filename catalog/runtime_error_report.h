// The last resort of the scan and of the file list: an unexpected error
// ends the program after offering to mail a report.
//
// Before anything is thrown away the user is offered to save a changed
// catalog, and the favorites and settings are saved, so an error in the
// file list does not cost the user the edits of the session.
#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>

namespace tamso {

class MainWindow;
class Prompts;
struct OpenCatalogState;

struct RuntimeErrorReportContext {
    QString appTitle;
    QString versionText;
    QString supportAddress;
    QString systemName;     // the operating system's name
    QString physicalMemory; // text of the physical memory
    bool haveDiskSpace = false;
    QString diskTotal, diskUsed, diskFree;

    std::function<void()> saveFavorites;
    std::function<void()> saveSettings;
    std::function<void(const QUrl &)> openUrl;
    // Ends the program; never returns in the program (tests record it).
    std::function<void()> endProgram;
};

// The mail link of the report, every field percent-encoded.
QUrl RuntimeErrorMailLink(int16_t number, const QString &source, const QString &description,
                          const RuntimeErrorReportContext &context);

void ShowRuntimeErrorReport(int16_t number, const QString &source, const QString &description,
                            OpenCatalogState &catalog, MainWindow *mainWindow, Prompts &prompts,
                            const RuntimeErrorReportContext &context);

} // namespace tamso
