// The favorites commands of the main window and its dialogs.
//
// They change the favorites list, ask and tell the user through the prompt
// and file-dialog interfaces, and bring the tree and catalog-list models
// up to date; the views only pass on what the user picked.  A folder is
// named by its index in the list, as the tree model's items carry it.
#pragma once

#include "catalog/favorites_list.h"

#include <QByteArray>
#include <QString>

#include <optional>

#include <vector>

namespace tamso {

class BusyState;
class CatalogListModel;
class FavoritesTreeModel;
class FileDialogProvider;
class MessageSink;
class Prompts;

struct FavoritesEnvironment {
    FavoritesList &list;
    Prompts &prompts;
    FileDialogProvider *dialogs = nullptr;
    FavoritesTreeModel *tree = nullptr;   // rebuilt when folders change
    CatalogListModel *catalogs = nullptr; // the catalogs of the folder shown
    BusyState *busy = nullptr;
    MessageSink *messages = nullptr;      // what clearing a read-only flag has to say
    QString defaultPath;                  // tamso.tmf in the program folder
    QString openPath;                     // the setting OpenPath, where Add Catalogs starts
};

class FavoritesCommands {
public:
    explicit FavoritesCommands(FavoritesEnvironment environment);

    // Reads a favorites file ("" for the default one) into the list.  The
    // tree is rebuilt and the root shown when the file was read, and always
    // for the default file (at start-up without one, the root alone).
    bool LoadFavorites(const QString &path);
    // Writes the list ("" for the default file).  A read-only file is made
    // writable first; a failure is shown as a warning and the old file stays.
    // The default file, when it is there, is left alone while the list is
    // what this program last read from it or wrote to it: another program
    // running beside this one may have changed the file since, and those
    // changes stay.
    bool SaveFavorites(const QString &path);

    // Fills the catalog list with folder k's catalogs (header columns read
    // from each file), sorted by name, and remembers k as the folder shown.
    void ShowFavoritesFolder(int folder);
    int ShownFolder() const { return m_shown; }

    // Asks for a name and adds a folder below parent; the new folder's
    // index, or -1 (Cancel, an empty name, or the name taken there, which a
    // warning says).
    int NewFavoritesFolder(int parent);
    // Asks, then removes the folder and every folder below it; for the root
    // the list becomes the root alone.  Shows the parent afterwards.
    bool DeleteFavoritesFolder(int folder);
    // What editing a folder's name in the tree does: the folder's key and
    // the keys of the folders below it change.  False when the name is
    // empty, the root is asked for, or the name is taken there.
    bool RenameFavoritesFolder(int folder, const QString &name);
    // What dragging a folder onto another does: it moves, with the folders
    // below it, under target.  False for the root, a target at or below the
    // folder, or a name taken there.
    bool MoveFavoritesFolder(int folder, int target);

    // "Resort Folders": the folders in key order, without regard to case
    // (parents before their children), and the tree rebuilt from them.
    void ResortFavoritesFolders();

    // Where "Add Catalogs" starts (the setting OpenPath).
    void SetOpenPath(const QString &folder) { m_env.openPath = folder; }

    // "Add Catalogs": the catalogs chosen are added to folder k, leaving out
    // those the favorites hold already.  Returns how many were added.
    int AddCatalogsDialog(int folder);
    // Removes rows of the catalog list (the shown folder's); the folder
    // keeps the remaining rows' catalogs in list order.
    void RemoveSelectedCatalogs(const std::vector<int> &rows);
    // Moves the catalogs of rows of the shown folder to target.
    void DropCatalogsOnFolder(int target, const std::vector<int> &rows);
    // Whether the favorites hold path; with showMessage a catalog found is
    // also said in a message.
    bool IsCatalogInFavorites(const QString &path, bool showMessage);

private:
    void SetBusy(bool busy);
    void RebuildTree();
    // Replaces the key prefix of folder and the folders below it.
    void ChangeKeys(int folder, const QString &newKey);

    FavoritesEnvironment m_env;
    int m_shown = 0;
    // The list as the default file holds it, as far as this program knows;
    // none after another file was read into the list.
    std::optional<QByteArray> m_defaultFileBytes;
};

} // namespace tamso
