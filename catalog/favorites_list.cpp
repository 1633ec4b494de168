/*
 * Keeps the favorites as a flat array of folders whose tree exists only in their keys: a folder
 * lies below another when its key begins with the other's. Reading fills a separate list that
 * replaces the caller's only when all of it was read, and writing sorts a copy, so the order in
 * memory stays. Folder 0 is the root by position, and sorting and deleting leave it in place. The
 * functions that take a folder index do nothing, or return nothing, when it is out of range.
 */
#include "catalog/favorites_list.h"

#include "catalog/record_io.h"
#include "common/path_helpers.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace tamso {

namespace {

// Smallest stored item (empty path + reserved) and folder (empty key, empty
// item array, mark): they bound the counts read from a file.
constexpr std::size_t kMinItemBytes = 2 + 2;
// Six bytes at least: 600 bytes can hold no more than 100 folders, so a larger count must be
// damage and should not size the array.
constexpr std::size_t kMinFolderBytes = 2 + 2 + 2;
// The file is read into memory whole, so its size is limited to 1 GiB before that happens.
constexpr qint64 kMaxFavoritesFileBytes = qint64(1) << 30;

QString RootKey() { return QString::fromUtf16(kFavoritesRootKey); }

bool KeyLess(const FavoritesFolder &a, const FavoritesFolder &b)
{
    // A key that is the beginning of another sorts before it, which is what puts a parent ahead of
    // its children: "Favorites\Music\" before "Favorites\Music\Rock\".
    return a.key.compare(b.key, Qt::CaseInsensitive) < 0;
}

// The key of the folder holding key: "Favorites\Music\" for
// "Favorites\Music\Rock\"; "" for the root.
QString ParentKey(const QString &key)
{
    return GetParentFolder(key, true, PathStyle::Windows);
}

} // namespace

bool ReadFavoritesFile(const QString &path, FavoritesList &list)
{
    // Only a regular file: opening a FIFO so named would wait for a writer.
    QFile file(path);
    // The size is tested before readAll, so an oversized file is turned away without being loaded.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxFavoritesFileBytes)
        return false;
    return ParseFavoritesList(file.readAll(), list);
}

bool ParseFavoritesList(const QByteArray &bytes, FavoritesList &list)
{
    FavoritesList read;
    const bool parsed = ReadWithTextRule([&](RecordTextRule &rule) {
        ByteCursor in(bytes);
        QByteArray magic;
        int16_t version = 0;
        if (!ReadFormatTag(in, magic, version) || !MagicIs(magic, kFavoritesMagic) || version != kFavoritesVersion)
            return false;
        uint32_t folderCount = 0;
        if (!ReadArrayHead(in, kMinFolderBytes, folderCount))
            return false;
        // Begins from an empty list, so that if this function is run again under another text rule
        // nothing is left from the earlier run.
        read = FavoritesList();
        read.folders.resize(folderCount);
        for (FavoritesFolder &folder : read.folders) {
            ReadRecordText(in, folder.key, rule);
            uint32_t itemCount = 0;
            if (!ReadArrayHead(in, kMinItemBytes, itemCount))
                return false;
            folder.items.resize(itemCount);
            for (FavoritesItem &item : folder.items) {
                ReadRecordText(in, item.path, rule);
                item.reserved = in.I16();
            }
            folder.mark = in.I16();
            // The reads of texts and numbers above are not tested one by one; this test after the
            // folder's last field stands for them and stops the loop before the next folder.
            if (!in.ok())
                return false;
        }
        return true;
    });
    if (!parsed)
        return false;
    // The caller's list is touched only here, after the parse succeeded, which is what lets a
    // failed load go on with the old one.
    list = std::move(read);
    return true;
}

QByteArray FavoritesFileBytes(const FavoritesList &list)
{
    // Sorting a copy matters because folder indexes in memory are held by the tree and the
    // commands.
    FavoritesList sorted = list;
    EnsureFavoritesRoot(sorted);
    // Written whatever key folder 0 has in memory. The line above makes sure that there is a
    // folder 0, even for an empty list.
    sorted.folders[0].key = RootKey();
    SortFavoritesFolders(sorted);

    QByteArray bytes;
    ByteWriter out(bytes);
    WriteFormatTag(out, kFavoritesMagic, kFavoritesVersion);
    WriteArrayHead(out, sorted.folders.size());
    for (const FavoritesFolder &folder : sorted.folders) {
        WriteRecordText(out, folder.key);
        WriteArrayHead(out, folder.items.size());
        for (const FavoritesItem &item : folder.items) {
            WriteRecordText(out, item.path);
            out.I16(item.reserved);
        }
        out.I16(folder.mark);
    }
    return bytes;
}

bool WriteFavoritesFile(const QString &path, const FavoritesList &list, QString *error)
{
    return WriteWholeFile(path, {FavoritesFileBytes(list)}, error);
}

void SortFavoritesFolders(FavoritesList &list)
{
    // The size test also keeps begin() + 1 from being formed on an empty list. The sort is stable,
    // so of two folders with the same key the earlier stays first and FindFavoritesFolder still
    // finds it.
    if (list.folders.size() > 2)
        std::stable_sort(list.folders.begin() + 1, list.folders.end(), KeyLess);
}

void EnsureFavoritesRoot(FavoritesList &list)
{
    // A list with folders is left alone, even when folder 0 has some other key: the root is known
    // by its position.
    if (list.folders.empty()) {
        FavoritesFolder root;
        root.key = RootKey();
        list.folders.push_back(std::move(root));
    }
}

std::vector<int> FavoritesParents(const FavoritesList &list)
{
    QHash<QString, int> byKey;
    byKey.reserve(static_cast<qsizetype>(list.folders.size()));
    // QHash::insert replaces the value of a key already there, hence the backward count: if
    // folders 3 and 5 share a key, 5 goes in first and 3 then takes its place.
    for (int k = static_cast<int>(list.folders.size()) - 1; k >= 0; --k)
        byKey.insert(list.folders[static_cast<std::size_t>(k)].key.toCaseFolded(), k); // first one wins
    std::vector<int> parents(list.folders.size(), 0);
    if (!parents.empty())
        parents[0] = -1;
    for (std::size_t k = 1; k < list.folders.size(); ++k) {
        // Walk up until an existing folder is found; a folder can never be
        // its own ancestor, since each step shortens the key (and a step
        // that did not would end the walk at the root).
        const QString &own = list.folders[k].key;
        QString key = ParentKey(own);
        qsizetype previous = own.size();
        int parent = 0;
        // For "Favorites\Music\Rock\Live\" with no "Rock" folder, the first step looks for
        // "Favorites\Music\Rock\" and fails, the second finds "Favorites\Music\" and stops. If no
        // step succeeds, parent stays 0 and the folder hangs below the root.
        while (!key.isEmpty() && key.size() < previous) {
            const auto it = byKey.constFind(key.toCaseFolded());
            if (it != byKey.cend() && static_cast<std::size_t>(*it) != k) {
                parent = *it;
                break;
            }
            previous = key.size();
            key = ParentKey(key);
        }
        parents[k] = parent;
    }
    return parents;
}

QString FavoritesFolderName(const QString &key)
{
    return GetFileName(key, PathStyle::Windows);
}

int FindFavoritesFolder(const FavoritesList &list, const QString &key)
{
    for (std::size_t k = 0; k < list.folders.size(); ++k)
        if (list.folders[k].key.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(k);
    return -1;
}

bool IsFavoritesFolderEmpty(const FavoritesFolder &folder)
{
    return folder.items.empty() || (folder.items.size() == 1 && folder.items[0].path.isEmpty());
}

QString NewFavoritesFolder(FavoritesList &list, const QString &parentKey, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QString key = CombinePath(parentKey, SanitizeFileName(trimmed) + u'\\', PathStyle::Windows);
    if (FindFavoritesFolder(list, key) >= 0)
        return QString();
    // Must come before the push: in an empty list the new folder would otherwise become folder 0
    // and be taken for the root.
    EnsureFavoritesRoot(list);
    FavoritesFolder folder;
    folder.key = key;
    list.folders.push_back(std::move(folder));
    return key;
}

void MarkFolderAndChildren(FavoritesList &list, int folder)
{
    if (folder < 0 || static_cast<std::size_t>(folder) >= list.folders.size())
        return;
    // The key's closing backslash limits the match to real descendants: "Favorites\Music\" marks
    // "Favorites\Music\Rock\" but not "Favorites\Musical\".
    const QString key = list.folders[static_cast<std::size_t>(folder)].key;
    list.folders[static_cast<std::size_t>(folder)].mark = -1;
    for (FavoritesFolder &f : list.folders)
        if (f.key.startsWith(key, Qt::CaseInsensitive))
            f.mark = -1;
}

void ClearFolderMarks(FavoritesList &list)
{
    for (FavoritesFolder &f : list.folders)
        f.mark = 0;
}

void DeleteFavoritesFolder(FavoritesList &list, int folder)
{
    if (folder < 0 || static_cast<std::size_t>(folder) >= list.folders.size())
        return;
    // The root cannot be removed, so its items and all other folders go and a new, empty root
    // takes its place.
    if (folder == 0) {
        list.folders.clear();
        EnsureFavoritesRoot(list);
        return;
    }
    // A mark read from a file (a delete that never finished) is not ours:
    // only the folder deleted now and its children go.
    ClearFolderMarks(list);
    MarkFolderAndChildren(list, folder);
    list.folders[0].mark = 0; // the root stays whatever its key
    // The folders left keep their order but close up: with 2 and 3 removed, folder 4 becomes
    // folder 2. Indexes held from before must be looked up again.
    std::erase_if(list.folders, [](const FavoritesFolder &f) { return f.mark == -1; });
}

void AddCatalogToFolder(FavoritesList &list, int folder, const QString &path)
{
    if (folder < 0 || static_cast<std::size_t>(folder) >= list.folders.size())
        return;
    FavoritesFolder &f = list.folders[static_cast<std::size_t>(folder)];
    // An emptied folder may hold one item with an empty path. It is overwritten rather than
    // followed, so that no blank entry stays ahead of the first catalog.
    if (IsFavoritesFolderEmpty(f)) {
        f.items.assign(1, FavoritesItem{path, 0});
        return;
    }
    f.items.push_back(FavoritesItem{path, 0});
}

void RemoveCatalogFromFolder(FavoritesList &list, int folder, int item)
{
    if (folder < 0 || static_cast<std::size_t>(folder) >= list.folders.size())
        return;
    FavoritesFolder &f = list.folders[static_cast<std::size_t>(folder)];
    if (f.items.empty())
        return;
    // The last item gives way to one with an empty path instead of leaving none;
    // AddCatalogToFolder later overwrites it.
    if (f.items.size() == 1) {
        f.items.assign(1, FavoritesItem{});
        return;
    }
    if (item >= 0 && static_cast<std::size_t>(item) < f.items.size())
        f.items.erase(f.items.begin() + item);
}

void SetFolderCatalogs(FavoritesList &list, int folder, const QStringList &paths)
{
    if (folder < 0 || static_cast<std::size_t>(folder) >= list.folders.size())
        return;
    FavoritesFolder &f = list.folders[static_cast<std::size_t>(folder)];
    f.items.clear();
    for (const QString &p : paths)
        f.items.push_back(FavoritesItem{p, 0});
    // Leaves the same single empty item as RemoveCatalogFromFolder, so a folder looks alike in the
    // file whichever way it was emptied.
    if (f.items.empty())
        f.items.push_back(FavoritesItem{});
}

QStringList FolderCatalogs(const FavoritesList &list, int folder)
{
    QStringList out;
    if (folder < 0 || static_cast<std::size_t>(folder) >= list.folders.size())
        return out;
    // Empty paths are skipped, so a position in the result need not be the item's number in the
    // folder.
    for (const FavoritesItem &item : list.folders[static_cast<std::size_t>(folder)].items)
        if (!item.path.isEmpty())
            out << item.path;
    return out;
}

FavoritesLocation LocateFavoritesCatalog(const FavoritesList &list, const QString &path)
{
    for (std::size_t k = 0; k < list.folders.size(); ++k) {
        const auto &items = list.folders[k].items;
        // The case rule comes from the path sought, not from the stored one: "C:\Music\a.tmc"
        // finds "c:\music\A.TMC". Stored empty paths are passed over, so an emptied folder does
        // not match.
        for (std::size_t j = 0; j < items.size(); ++j)
            if (!items[j].path.isEmpty() && PathsEqual(items[j].path, path, DetectPathStyle(path)))
                return {static_cast<int32_t>(k), static_cast<int32_t>(j)};
    }
    return {};
}

bool IsCatalogInFavorites(const FavoritesList &list, const QString &path)
{
    // A location that was not found keeps its default folder of -1, so 0, the root, counts as
    // found.
    return LocateFavoritesCatalog(list, path).folder >= 0;
}

} // namespace tamso
