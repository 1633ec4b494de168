// The one open catalog and the state that goes with it.
//
// The scan and the content readers fill the FileEntry at currentFileIndex
// of the FolderEntry at folderCount; the thumbnail maker appends to the
// thumbnail data file; closing (CloseCatalog) is the one place that empties
// all of it.
#pragma once

#include "catalog/catalog_record.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

namespace tamso {

class MainWindow;

struct OpenCatalogState {
    CatalogRecord record;
    // Path of the catalog file; "" when the catalog has no file of its own.
    QString currentCatalogPath;
    bool catalogModified = false;
    // Index of the last folder (-1 while a catalog is being read), the
    // number of files, and during a scan the file being filled.
    double folderCount = 0;
    double fileCount = 0;
    double currentFileIndex = 0;
    // Where the cabinet handler appends the next archive entry; -1 outside
    // a scan.
    int32_t cabEntryCounter = -1;
    // The thumbnail data file of the open catalog ("" when none), the bytes
    // the current scan appended to it, the file while a scan appends, the
    // position of the last thumbnail and the one-thumbnail buffer.
    QString thumbnailDataPath;
    int64_t thumbnailDataSize = 0;
    std::unique_ptr<QFile> thumbnailFile;
    double lastThumbnailPosition = 0;
    QByteArray thumbnailBuffer;

    OpenCatalogState() { record.folders.emplace_back(); }
};

// The program's open catalog.
OpenCatalogState &TheOpenCatalog();

// The main window's caption, the one rule for every command: appTitle
// while no catalog is open, appTitle + " - Untitled" for a catalog without
// a file (a new scan, an import, a file that vanished), appTitle + " - " +
// the file name for a catalog with a file.
QString MainWindowCaption(const QString &appTitle, bool catalogOpen, const QString &catalogPath = QString());

// Empties the open catalog: closes and deletes its thumbnail data file,
// leaves one empty folder (the header keeps its values until the next scan
// or read), resets the counters and the path, and returns the main window
// (when given) to its empty state with the caption appTitle and "Ready".
// Does not change the busy state.  totalSize is the file list's total.
void CloseCatalog(OpenCatalogState &state, MainWindow *mainWindow, const QString &appTitle,
                  int64_t *totalSize = nullptr);

} // namespace tamso
