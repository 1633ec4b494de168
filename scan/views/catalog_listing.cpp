/*
 * Loads an open catalog into the tree model and one folder into the list model, keeping status
 * text, progress and busy state in step. RetrieveDataTree sets the tree first and then lists
 * folder 0 through RetrieveDataList, which takes the catalog from the tree model. A null window,
 * null busy state or unset hook skips its step.
 */
#include "scan/views/catalog_listing.h"

#include "catalog/busy_state.h"
#include "common/services.h"
#include "scan/views/list_texts.h"

namespace tamso {

void CatalogListing::SetBusy(bool busy)
{
    // A span: a refresh inside a scan or an open must not end its busy state.
    if (!m_busy)
        return;
    if (busy)
        m_busy->BeginBusySpan();
    else
        m_busy->EndBusySpan();
}

void CatalogListing::Status(const QString &text)
{
    if (m_main)
        m_main->SetStatusText(1, text);
}

void CatalogListing::RetrieveDataTree(const CatalogRecord &record)
{
    SetBusy(true);
    Status(QString::fromLatin1(kBuildingTreeStatus));
    const double max = static_cast<double>(record.FolderCount());
    if (m_main) {
        m_main->Refresh();
        m_main->SetProgressMax(max);
        m_main->SetProgressValue(0);
        m_main->ShowProgress(true);
    }
    // The list holds a pointer to the record it shows, so it lets go before the tree changes. It
    // also stays empty when the new record has no folders.
    m_list.Clear();
    m_tree.SetCatalog(&record);
    if (m_main) {
        m_main->SetProgressValue(max);
        m_main->ShowProgress(false);
    }
    if (m_tree.FolderCount() > 0) {
        if (m_hooks.selectFolder)
            m_hooks.selectFolder(0);
        if (m_hooks.setAddress)
            m_hooks.setAddress(record.FolderPath(0));
        RetrieveDataList(0);
    }
    if (m_hooks.checkDiskStatus)
        m_hooks.checkDiskStatus();
    SetBusy(false);
}

void CatalogListing::RetrieveDataList(int folder)
{
    SetBusy(true);
    const CatalogRecord *record = m_tree.Catalog();
    qsizetype files = record && folder >= 0 && folder < m_tree.FolderCount()
                          ? static_cast<qsizetype>(record->FileCount(folder))
                          : 0;
    Status(ReadingStatusText(files));
    m_list.SetFolder(m_tree, folder);
    // SetFolder has just added up the sizes, so the total is read after it.
    if (m_busy)
        m_busy->TotalSize = m_list.TotalSize();
    if (m_list.ViewMode() == ListViewMode::Details && m_hooks.sortList)
        m_hooks.sortList();
    if (m_hooks.setArchiveViewKind)
        m_hooks.setArchiveViewKind(0);
    SetBusy(false);
}

} // namespace tamso
