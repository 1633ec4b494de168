#include "catalog/catalog_record.h"

namespace tamso {

QString CatalogRecord::FileField(int folder, int file, FileText field) const
{
    const FileEntry &f = File(folder, file);
    switch (field) {
    case FileText::Size: return f.size;
    case FileText::Comment: return f.comment;
    case FileText::PictureDate: return f.pictureDate;
    case FileText::Dimensions: return f.dimensions;
    case FileText::Duration: return f.duration;
    case FileText::Title: return f.title;
    case FileText::Artist: return f.artist;
    case FileText::Album: return f.album;
    }
    return QString();
}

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
