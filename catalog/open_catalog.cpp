/*
 * Holds the program-wide catalog state, builds the main window's caption and returns both state
 * and window to empty on closing. CloseCatalog() detaches the views first, then clears the data,
 * and only then tells the window, so whatever the window reads back is already the empty state.
 */
#include "catalog/open_catalog.h"

#include "common/services.h"

#include <QFileInfo>

namespace tamso {

OpenCatalogState &TheOpenCatalog()
{
    static OpenCatalogState state;
    return state;
}

QString MainWindowCaption(const QString &appTitle, bool catalogOpen, const QString &catalogPath)
{
    if (!catalogOpen)
        return appTitle;
    if (catalogPath.isEmpty())
        return appTitle + QStringLiteral(" - Untitled");
    return appTitle + QStringLiteral(" - ") + QFileInfo(catalogPath).fileName();
}

void CloseCatalog(OpenCatalogState &state, MainWindow *mainWindow, const QString &appTitle, int64_t *totalSize)
{
    // The views let go of the record before it empties: a repaint while the
    // window is told the rest would otherwise read folders that are gone.
    if (mainWindow)
        mainWindow->ClearCatalogView();
    // Closed before the removal below, since Windows refuses to delete a file that is still open.
    if (state.thumbnailFile) {
        state.thumbnailFile->close();
        state.thumbnailFile.reset();
    }
    if (!state.thumbnailDataPath.isEmpty())
        QFile::remove(state.thumbnailDataPath);

    // One empty folder is put back, as in the constructor, so that folderCount 0 is a usable
    // index.
    state.record.folders.clear();
    state.record.folders.shrink_to_fit();
    state.record.folders.emplace_back();
    state.thumbnailBuffer = QByteArray();
    state.thumbnailDataPath.clear();
    state.thumbnailDataSize = 0;
    state.lastThumbnailPosition = 0;

    state.folderCount = 0;
    state.fileCount = 0;
    state.currentFileIndex = 0;
    state.currentCatalogPath.clear();
    state.catalogModified = false;
    if (totalSize)
        *totalSize = 0;

    // Without a window the state has still been emptied in full.
    if (!mainWindow)
        return;
    mainWindow->ShowDiskStatusIdle();
    mainWindow->SetCaption(MainWindowCaption(appTitle, false));
    mainWindow->SetStatusPanelsVisible(false);
    mainWindow->CatalogLoaded(false);
    mainWindow->CatalogChanged(false);
    mainWindow->Refresh();
    mainWindow->ShowProgress(false);
    mainWindow->SetStatusText(1, QStringLiteral("Ready"));
}

} // namespace tamso
