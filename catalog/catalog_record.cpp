#include "catalog/catalog_record.h"

namespace tamso {

int64_t CountFiles(const CatalogRecord &record)
{
    int64_t count = 0;
    for (const FolderEntry &folder : record.folders)
        count += static_cast<int64_t>(folder.files.size());
    return count;
}

void UpdateHeaderCounts(CatalogRecord &record)
{
    record.header.fileCount = static_cast<double>(CountFiles(record));
    record.header.lastFolderIndex = static_cast<double>(record.folders.size()) - 1;
}

} // namespace tamso
