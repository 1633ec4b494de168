/*
 * Gives one way to read and edit a catalog whose folders are held either as a CatalogStore of
 * serialised bytes or as plain FolderEntry vectors. Each CatalogRecord reader asks Compact() first
 * and goes to the store if there is one, otherwise to the expanded entries. Comments edited on a
 * compact list sit in two overlay maps, which the comment readers consult before the stored text.
 * Items() is the one-way step from compact to expanded, and Appendable() leads back to an empty
 * store. A scan calls BeginAppending, then AppendFolder, BeginFile and CommitFile in turn, and
 * ends with FinishAppending.
 */
#include "catalog/catalog_record.h"

#include "catalog/catalog_store.h"

namespace tamso {

namespace {

std::size_t Index(int i)
{
    return static_cast<std::size_t>(i);
}

} // namespace

// --- FolderList ---------------------------------------------------------------

std::size_t FolderList::size() const
{
    return m_store ? static_cast<std::size_t>(m_store->FolderCount()) : m_items.size();
}

void FolderList::clear()
{
    m_store.reset();
    m_windows1252 = false;
    m_folderComments.clear();
    m_fileComments.clear();
    m_items.clear();
}

// The store knows nothing of the overlay, so each folder is decoded first and the edited comments
// are laid over the result. The list itself stays compact.
std::vector<FolderEntry> FolderList::ExpandedCopy() const
{
    if (!m_store)
        return m_items;
    std::vector<FolderEntry> folders;
    folders.reserve(size());
    for (int k = 0; k < m_store->FolderCount(); ++k) {
        FolderEntry &folder = folders.emplace_back(m_store->Folder(k));
        if (const auto it = m_folderComments.find(static_cast<uint32_t>(k)); it != m_folderComments.end())
            folder.comment = it->second;
    }
    for (const auto &[file, comment] : m_fileComments) {
        // Overlay keys are file numbers across the whole catalog, while files is indexed within
        // its folder. If folder 2 starts at file 3, an edit for file 4 goes to its files[1].
        const int k = m_store->FolderOfFile(file);
        folders[static_cast<std::size_t>(k)].files[file - m_store->FirstFile(k)].comment = comment;
    }
    return folders;
}

// Expands a compact list on first use and then returns the same vector each time. It is const
// because const readers also come through here; the members it changes are mutable. The overlay
// can be dropped since ExpandedCopy has already merged it.
std::vector<FolderEntry> &FolderList::Items() const
{
    if (m_store) {
        // The scan's last file is stored before the folders are expanded.
        if (m_store->appending())
            m_store->CommitFile();
        m_items = ExpandedCopy();
        // Taken before the store is released, because windows1252() answers from this member
        // afterwards.
        m_windows1252 = m_store->windows1252();
        m_store.reset();
        m_folderComments.clear();
        m_fileComments.clear();
    }
    return m_items;
}

// The cheap tests come first: the same store with equal overlays is equal without decoding.
// Different overlays on one store prove nothing, as an edit may repeat the stored comment, so
// those are decoded and compared in full.
bool FolderList::operator==(const FolderList &other) const
{
    if (m_store && m_store == other.m_store && m_folderComments == other.m_folderComments
        && m_fileComments == other.m_fileComments)
        return true;
    if (size() != other.size())
        return false;
    if (!m_store && !other.m_store)
        return m_items == other.m_items;
    return ExpandedCopy() == other.ExpandedCopy();
}

// Returns a store that belongs to this list alone. An expanded list loses its entries here, so
// callers that must not lose them check Compact() beforehand.
CatalogStore &FolderList::Appendable()
{
    if (!m_store) {
        m_store = std::make_shared<CatalogStore>();
        m_windows1252 = false;
        m_items = std::vector<FolderEntry>();
        m_folderComments.clear();
        m_fileComments.clear();
    } else if (m_store.use_count() > 1) {
        // Without its own copy, appending here would also change every other list holding this
        // store. The overlays stay, as the file numbers are the same in the copy.
        m_store = std::make_shared<CatalogStore>(*m_store); // a copy shares it
    }
    return *m_store;
}

// Replaces whatever the list held, including overlay edits, whose numbers refer to the former
// catalog. A null store leaves an empty expanded list.
void FolderList::Adopt(std::shared_ptr<CatalogStore> store)
{
    m_items = std::vector<FolderEntry>();
    m_folderComments.clear();
    m_fileComments.clear();
    m_store = std::move(store);
    m_windows1252 = m_store && m_store->windows1252();
}

bool FolderList::windows1252() const
{
    return m_store ? m_store->windows1252() : m_windows1252;
}

// --- CatalogRecord ------------------------------------------------------------

uint32_t CatalogRecord::FileNumber(int folder, int file) const
{
    return folders.Compact()->FirstFile(folder) + static_cast<uint32_t>(file);
}

QString CatalogRecord::FolderPath(int folder) const
{
    if (const CatalogStore *store = folders.Compact())
        return store->FolderPath(folder);
    return (*folders.Expanded())[Index(folder)].path;
}

double CatalogRecord::FolderDate(int folder) const
{
    if (const CatalogStore *store = folders.Compact())
        return store->FolderDate(folder);
    return (*folders.Expanded())[Index(folder)].date;
}

QString CatalogRecord::FolderComment(int folder) const
{
    if (const CatalogStore *store = folders.Compact()) {
        const auto &edits = folders.FolderCommentEdits();
        // The lookup goes by key, not by text, so a comment edited to be empty still hides the
        // stored one.
        if (!edits.empty())
            if (const auto it = edits.find(static_cast<uint32_t>(folder)); it != edits.end())
                return it->second;
        return store->FolderComment(folder);
    }
    return (*folders.Expanded())[Index(folder)].comment;
}

int CatalogRecord::FileCount(int folder) const
{
    if (const CatalogStore *store = folders.Compact())
        return store->FileCount(folder);
    return static_cast<int>((*folders.Expanded())[Index(folder)].files.size());
}

QString CatalogRecord::FileName(int folder, int file) const
{
    if (const CatalogStore *store = folders.Compact())
        return store->FileName(FileNumber(folder, file));
    return File(folder, file).name;
}

QString CatalogRecord::FileField(int folder, int file, FileText field) const
{
    if (const CatalogStore *store = folders.Compact()) {
        const uint32_t n = FileNumber(folder, file);
        if (field == FileText::Comment) {
            const auto &edits = folders.FileCommentEdits();
            if (!edits.empty())
                if (const auto it = edits.find(n); it != edits.end())
                    return it->second;
        }
        return store->FileField(n, field);
    }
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

double CatalogRecord::FileDate(int folder, int file) const
{
    if (const CatalogStore *store = folders.Compact())
        return store->FileDate(FileNumber(folder, file));
    return File(folder, file).date;
}

double CatalogRecord::ThumbnailPosition(int folder, int file) const
{
    if (const CatalogStore *store = folders.Compact()) {
        double position = 0, length = 0;
        // Thumbnail() reports 0 and 0 for a pointer outside the thumbnail block, so a compact
        // record shows such a file as having no picture.
        store->Thumbnail(FileNumber(folder, file), position, length);
        return position;
    }
    return File(folder, file).thumbnailPosition;
}

double CatalogRecord::ThumbnailLength(int folder, int file) const
{
    if (const CatalogStore *store = folders.Compact()) {
        double position = 0, length = 0;
        store->Thumbnail(FileNumber(folder, file), position, length);
        return length;
    }
    return File(folder, file).thumbnailLength;
}

int CatalogRecord::ArchiveEntryCount(int folder, int file) const
{
    if (const CatalogStore *store = folders.Compact())
        return store->ArchiveEntryCount(FileNumber(folder, file));
    return static_cast<int>(File(folder, file).archiveEntries.size());
}

// On a compact record each call walks the entries before the one asked for; ArchiveEntries reads a
// whole listing in a single pass.
ArchiveEntry CatalogRecord::ArchiveEntryAt(int folder, int file, int entry) const
{
    if (const CatalogStore *store = folders.Compact())
        return store->ArchiveEntryAt(FileNumber(folder, file), entry);
    return File(folder, file).archiveEntries[Index(entry)];
}

std::vector<ArchiveEntry> CatalogRecord::ArchiveEntries(int folder, int file) const
{
    if (const CatalogStore *store = folders.Compact())
        return store->ArchiveEntries(FileNumber(folder, file));
    return File(folder, file).archiveEntries;
}

int64_t CatalogRecord::TotalFileCount() const
{
    if (const CatalogStore *store = folders.Compact())
        return store->TotalFiles();
    int64_t count = 0;
    for (const FolderEntry &folder : *folders.Expanded())
        count += static_cast<int64_t>(folder.files.size());
    return count;
}

void CatalogRecord::SetFolderComment(int folder, const QString &comment)
{
    if (folders.Compact()) {
        folders.EditFolderComment(static_cast<uint32_t>(folder), comment);
        return;
    }
    (*folders.Expanded())[Index(folder)].comment = comment;
}

void CatalogRecord::SetFileComment(int folder, int file, const QString &comment)
{
    if (const CatalogStore *store = folders.Compact()) {
        const uint32_t n = FileNumber(folder, file);
        // The pending file has no bytes in the store yet, so its comment goes into the entry
        // itself and is written with it by CommitFile.
        if (store->IsPendingFile(n)) {
            folders.Appendable().PendingFile().comment = comment;
            return;
        }
        folders.EditFileComment(n, comment);
        return;
    }
    (*folders.Expanded())[Index(folder)].files[Index(file)].comment = comment;
}

// The sign tests come before Index(), which would turn -1 into a huge number, and the folder is
// checked before FileCount uses it. The pending entry is one object reused for each file, so a
// pointer to it shows an emptied entry after CommitFile.
FileEntry *CatalogRecord::EditableFile(int folder, int file)
{
    if (folder < 0 || file < 0 || Index(folder) >= folders.size() || file >= FileCount(folder))
        return nullptr;
    if (const CatalogStore *store = folders.Compact(); store && store->IsPendingFile(FileNumber(folder, file)))
        return &folders.Appendable().PendingFile();
    // On a compact record this expands all folders, which also ends appending.
    return &folders[Index(folder)].files[Index(file)];
}

void CatalogRecord::BeginAppending(const QString &rootPath)
{
    // Drops the overlay too; old edits would otherwise attach to new files with the same numbers.
    folders.clear();
    folders.Appendable().BeginAppending(rootPath);
}

void CatalogRecord::ReserveForAppending(std::size_t bytes, std::size_t fileCount, std::size_t folderCount)
{
    // The test keeps Appendable() from discarding an expanded record or copying a shared store for
    // nothing.
    if (const CatalogStore *store = folders.Compact(); store && store->appending())
        folders.Appendable().ReserveForAppending(bytes, fileCount, folderCount);
}

void CatalogRecord::AppendFolder(const QString &path, double date)
{
    folders.Appendable().AppendFolder(path, date);
}

FileEntry &CatalogRecord::BeginFile()
{
    return folders.Appendable().BeginFile();
}

void CatalogRecord::CommitFile()
{
    folders.Appendable().CommitFile();
}

void CatalogRecord::FinishAppending()
{
    if (const CatalogStore *store = folders.Compact(); store && store->appending())
        folders.Appendable().FinishAppending();
}

int64_t CountFiles(const CatalogRecord &record)
{
    return record.TotalFileCount();
}

void UpdateHeaderCounts(CatalogRecord &record)
{
    record.header.fileCount = static_cast<double>(CountFiles(record));
    // Converted to double before the subtraction, so an empty list gives -1 and not a wrapped
    // unsigned number; 3 folders give 2.
    record.header.lastFolderIndex = static_cast<double>(record.folders.size()) - 1;
}

} // namespace tamso
