// The favorites list: catalog files organised in a tree of folders below
// the root folder "Favorites", kept in a .tmf file ("TMF", version 2).
//
// A folder is known by its key: the names from the root down, each followed
// by "\" ("Favorites\Music\Rock\").  Folder 0 is the root.  The folder array
// is the model; the favorites tree shows folder k as node k + 1 and is built
// from parents found by key over the whole array, so a folder whose parent
// stands later in the array is still shown in its place.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tamso {

inline constexpr char kFavoritesMagic[] = "TMF";
inline constexpr int16_t kFavoritesVersion = 2;
inline constexpr char16_t kFavoritesRootKey[] = u"Favorites\\";

struct FavoritesItem {
    QString path;         // a catalog file; "" in an emptied folder
    int16_t reserved = 0; // always 0
};

struct FavoritesFolder {
    QString key;
    std::vector<FavoritesItem> items;
    int16_t mark = 0; // -1 while the folder is being deleted
};

struct FavoritesList {
    std::vector<FavoritesFolder> folders;
    int LastFolder() const { return static_cast<int>(folders.size()) - 1; }
};

struct FavoritesLocation {
    int32_t folder = -1;
    int32_t item = -1;
};

// Reads a favorites file.  False, with list unchanged, when the file does
// not exist, is not "TMF" version 2 (magic compared without regard to
// case), or is damaged anywhere.
bool ReadFavoritesFile(const QString &path, FavoritesList &list);
// The same over the bytes of a file.
bool ParseFavoritesList(const QByteArray &bytes, FavoritesList &list);

// Writes the list: root first with the key "Favorites\", the other folders
// in key order (without regard to case), so every folder follows its
// parent.  The list in memory keeps its order.  The old file is replaced
// only when the new one is complete; false with the reason otherwise.
bool WriteFavoritesFile(const QString &path, const FavoritesList &list, QString *error = nullptr);
// The bytes WriteFavoritesFile writes for list.
QByteArray FavoritesFileBytes(const FavoritesList &list);

// Folders 1 to the last in key order, without regard to case.
void SortFavoritesFolders(FavoritesList &list);

// An empty list becomes the root folder alone.
void EnsureFavoritesRoot(FavoritesList &list);

// The parent folder index of every folder (-1 for the root).  A folder whose
// parent key is nowhere in the list hangs below the root, so no folder is
// ever dropped from the tree.
std::vector<int> FavoritesParents(const FavoritesList &list);

// The last name of a key ("Rock" for "Favorites\Music\Rock\").
QString FavoritesFolderName(const QString &key);

// The first folder whose key equals key without regard to case; -1 if none.
int FindFavoritesFolder(const FavoritesList &list, const QString &key);

// True when the folder holds no catalog: no items, or one item with an
// empty path (what removing the last catalog leaves).
bool IsFavoritesFolderEmpty(const FavoritesFolder &folder);

// Adds a folder named name below parentKey; "" when the name is empty after
// trimming or a folder of that key exists.  The name is made safe for a key.
QString NewFavoritesFolder(FavoritesList &list, const QString &parentKey, const QString &name);

// Removes a folder and every folder below it.  The root empties the list to
// the root alone.
void DeleteFavoritesFolder(FavoritesList &list, int folder);

// Marks folder k and every folder whose key begins with its key.
void MarkFolderAndChildren(FavoritesList &list, int folder);
void ClearFolderMarks(FavoritesList &list);

// Puts path into folder k: the first item of an empty folder, else after
// the last item.  No duplicate test.
void AddCatalogToFolder(FavoritesList &list, int folder, const QString &path);

// Removes item j of folder k; a folder with one item becomes empty.
void RemoveCatalogFromFolder(FavoritesList &list, int folder, int item);

// Replaces the items of folder k by paths (an empty list empties it).
void SetFolderCatalogs(FavoritesList &list, int folder, const QStringList &paths);

// The non-empty catalog paths of folder k, in order.
QStringList FolderCatalogs(const FavoritesList &list, int folder);

// Whether any folder holds path, and where first.  Paths compare by the
// case rule of their style: a Windows path without regard to case, a POSIX
// path exactly (two names differing in case are two files here).
bool IsCatalogInFavorites(const FavoritesList &list, const QString &path);
FavoritesLocation LocateFavoritesCatalog(const FavoritesList &list, const QString &path);

} // namespace tamso
