/*
 * Carries out the user's favorites commands on the list that m_env refers to, then brings the tree
 * and catalog-list models into step with it. Folder indexes from the views are checked before use,
 * and most of the work on keys and items is left to the free functions of the favorites list.
 * m_shown ties the catalog rows to one folder, so the commands that take row numbers mean rows of
 * that folder. Loading and saving share m_defaultFileBytes, which decides whether the default file
 * needs writing at all.
 */
#include "catalog/favorites_commands.h"

#include "catalog/busy_state.h"
#include "catalog/favorites_model.h"
#include "catalog/search_list.h"
#include "common/services.h"
#include "common/disk_helpers.h"
#include "common/file_dialogs.h"
#include "common/path_helpers.h"
#include "platform/whole_file.h"

#include <QFileInfo>

#include <algorithm>

namespace tamso {

namespace {

// The sign is tested before the cast, since -1 as size_t would be a huge number. With three
// folders, 0 to 2 pass and -1 and 3 do not.
bool ValidFolder(const FavoritesList &list, int folder)
{
    return folder >= 0 && static_cast<std::size_t>(folder) < list.folders.size();
}

// The key of a folder called name below the folder with parentKey.
QString ChildKey(const QString &parentKey, const QString &name)
{
    // The backslash is added after the name is sanitized, because it is the separator that ends a
    // key and not part of the name. " Rock " below "Favorites\" gives "Favorites\Rock\", built the
    // same way as in tamso::NewFavoritesFolder so that the two compare equal.
    return CombinePath(parentKey, SanitizeFileName(name.trimmed()) + u'\\', PathStyle::Windows);
}

} // namespace

// The list and the prompts are held by reference, so both must outlive this object. The tree,
// catalogs, dialogs and busy pointers may be null and are tested where they are used.
FavoritesCommands::FavoritesCommands(FavoritesEnvironment environment) : m_env(std::move(environment)) {}

void FavoritesCommands::SetBusy(bool busy)
{
    // A span: these commands also run inside longer operations.
    if (!m_env.busy)
        return;
    // Spans nest, so each true needs its false: DropCatalogsOnFolder opens one and
    // RemoveSelectedCatalogs opens another inside it. The commands therefore do their early
    // returns before the span begins.
    if (busy)
        m_env.busy->BeginBusySpan();
    else
        m_env.busy->EndBusySpan();
}

void FavoritesCommands::RebuildTree()
{
    // The root must exist before the tree is built and before a caller shows folder 0.
    EnsureFavoritesRoot(m_env.list);
    if (m_env.tree)
        m_env.tree->Rebuild();
}

bool FavoritesCommands::LoadFavorites(const QString &path)
{
    const bool isDefault = path.isEmpty();
    // A failed read leaves the list as it was, so the steps below work on either the new list or
    // the old one, not on a mixture.
    const bool read = ReadFavoritesFile(isDefault ? m_env.defaultPath : path, m_env.list);
    if (!read && isDefault && QFileInfo::exists(m_env.defaultPath)) {
        // The list is written back over the default file at exit: a file
        // that cannot be read is kept beside it, so that the favorites it
        // holds are not lost with it.
        const QString aside = m_env.defaultPath + QStringLiteral(".damaged");
        // QFile::rename does not replace an existing file, so an earlier ".damaged" copy has to go
        // first.
        QFile::remove(aside);
        QFile::rename(m_env.defaultPath, aside);
    }
    // When a named file cannot be read, the list, the tree and the folder shown all stay as they
    // were.
    if (read || isDefault) {
        RebuildTree();
        ShowFavoritesFolder(0);
    }
    // The default file's bytes are remembered even after a failed read, so an unchanged list
    // counts as saved while that file exists. A named file read into the list clears them, and the
    // next default save writes.
    if (isDefault)
        m_defaultFileBytes = FavoritesFileBytes(m_env.list);
    else if (read)
        m_defaultFileBytes.reset();
    return read;
}

bool FavoritesCommands::SaveFavorites(const QString &path)
{
    const QString target = path.isEmpty() ? m_env.defaultPath : path;
    const bool toDefault = path.isEmpty();
    // These bytes come from a sorted copy, so resorting the folders alone does not count as a
    // change.
    QByteArray bytes = FavoritesFileBytes(m_env.list);
    // An empty optional equals no byte array, so after a reset this test fails and the file is
    // written.
    if (toDefault && m_defaultFileBytes == bytes && QFileInfo::exists(target))
        return true;
    if (QFileInfo::exists(target) && !ClearReadOnly(target, m_env.messages))
        return false; // the sink has said why
    QString error;
    if (WriteWholeFile(target, {bytes}, &error)) {
        // Remembered only once the write has succeeded: after a failure the old value stays and
        // the next save tries again. Saving to a named file says nothing about the default one.
        if (toDefault)
            m_defaultFileBytes = std::move(bytes);
        return true;
    }
    // At exit the system's reason alone ("No such file or directory.") came
    // with nothing to say what had not been saved.
    m_env.prompts.ShowMessage(MessageKind::Warning, QStringLiteral("The favorites could not be saved to '") + target
                                                        + QStringLiteral("': ") + error + u'.');
    return false;
}

void FavoritesCommands::ShowFavoritesFolder(int folder)
{
    if (!ValidFolder(m_env.list, folder))
        return;
    SetBusy(true);
    // Set together with the rows, because removing and dropping read the model's rows as the
    // catalogs of m_shown.
    m_shown = folder;
    std::vector<CatalogListRow> rows;
    for (const QString &catalog : FolderCatalogs(m_env.list, folder))
        rows.push_back(ReadCatalogListRow(catalog));
    // The count is taken before rows is moved into the model, after which its size can no longer
    // be relied on.
    const bool sort = rows.size() >= 2;
    if (m_env.catalogs) {
        m_env.catalogs->SetRows(std::move(rows));
        if (sort)
            m_env.catalogs->sort(CatalogListModel::kCatalogColumn, Qt::AscendingOrder);
    }
    SetBusy(false);
}

int FavoritesCommands::NewFavoritesFolder(int parent)
{
    if (!ValidFolder(m_env.list, parent))
        return -1;
    const std::optional<QString> typed = m_env.prompts.InputText(
        QStringLiteral("Tamsorin will create the following folder for you. "
                       "You can use this folder to organize shortcuts on your Favorites list."),
        QStringLiteral("New Folder"), QString(), false);
    if (!typed || typed->trimmed().isEmpty())
        return -1;
    // A copy, not a reference: adding a folder may reallocate the array that holds the key.
    const QString parentKey = m_env.list.folders[static_cast<std::size_t>(parent)].key;
    // The tamso:: prefix reaches the free function; the bare name would find this member. Blank
    // names were turned away above, so an empty result here means the key is taken.
    if (tamso::NewFavoritesFolder(m_env.list, parentKey, *typed).isEmpty()) {
        m_env.prompts.ShowMessage(MessageKind::Warning, QStringLiteral("A folder named '")
                                      + SanitizeFileName(typed->trimmed())
                                      + QStringLiteral("' exists already in this folder."));
        return -1;
    }
    RebuildTree();
    // The new folder is appended and rebuilding the tree does not reorder the list, so it is the
    // last one.
    return m_env.list.LastFolder();
}

bool FavoritesCommands::DeleteFavoritesFolder(int folder)
{
    if (!ValidFolder(m_env.list, folder))
        return false;
    const QString key = m_env.list.folders[static_cast<std::size_t>(folder)].key;
    const QString name = folder == 0 ? QStringLiteral("Favorites") : FavoritesFolderName(key);
    if (m_env.prompts.AskYesNo(MessageKind::Warning, QStringLiteral("This will delete the '") + name
                                   + QStringLiteral("' folder and all its contents.\r\n\r\n"
                                                    "Are you sure you want to continue?"),
                               QString(), Answer::No)
        != Answer::Yes)
        return false;
    SetBusy(true);
    // The parent is noted by key before the deletion, because indexes above a removed folder move
    // down.
    const QString parentKey = folder == 0 ? QString() : GetParentFolder(key, true, PathStyle::Windows);
    tamso::DeleteFavoritesFolder(m_env.list, folder);
    RebuildTree();
    SetBusy(false);
    // For "Favorites\Music\Rock\" this looks up "Favorites\Music\"; if the list has no such
    // folder, the root is shown. Showing a folder also replaces an m_shown that the deletion may
    // have made stale.
    const int parent = folder == 0 ? 0 : FindFavoritesFolder(m_env.list, parentKey);
    ShowFavoritesFolder(parent < 0 ? 0 : parent);
    return true;
}

void FavoritesCommands::ChangeKeys(int folder, const QString &newKey)
{
    // Copied because the loop rewrites this folder's own key as well, while the folders after it
    // still need the old prefix.
    const QString oldKey = m_env.list.folders[static_cast<std::size_t>(folder)].key;
    // The closing backslash keeps "Favorites\Music\" from matching "Favorites\Musical\". Renamed
    // to "Favorites\Audio\", the child "Favorites\Music\Rock\" keeps its tail "Rock\" and becomes
    // "Favorites\Audio\Rock\".
    for (FavoritesFolder &f : m_env.list.folders)
        if (f.key.startsWith(oldKey, Qt::CaseInsensitive))
            f.key = newKey + f.key.mid(oldKey.size());
    // Renaming and moving keep every folder's number; the tree only sorts
    // again, so that an edit or a drop that brought us here ends on a
    // model it still belongs to.
    if (m_env.tree)
        m_env.tree->Relayout();
}

bool FavoritesCommands::RenameFavoritesFolder(int folder, const QString &name)
{
    if (folder <= 0 || !ValidFolder(m_env.list, folder) || name.trimmed().isEmpty())
        return false;
    const QString key = m_env.list.folders[static_cast<std::size_t>(folder)].key;
    const QString newKey = ChildKey(GetParentFolder(key, true, PathStyle::Windows), name);
    // A change of case alone, "rock" to "Rock", skips the search, which would find the folder
    // itself and refuse the name.
    if (newKey.compare(key, Qt::CaseInsensitive) != 0 && FindFavoritesFolder(m_env.list, newKey) >= 0)
        return false;
    ChangeKeys(folder, newKey);
    return true;
}

bool FavoritesCommands::MoveFavoritesFolder(int folder, int target)
{
    if (folder <= 0 || !ValidFolder(m_env.list, folder) || !ValidFolder(m_env.list, target))
        return false;
    const QString key = m_env.list.folders[static_cast<std::size_t>(folder)].key;
    const QString targetKey = m_env.list.folders[static_cast<std::size_t>(target)].key;
    if (targetKey.startsWith(key, Qt::CaseInsensitive))
        return false; // onto itself or a folder below it
    // Only the last name is carried over: "Favorites\Music\Rock\" dropped on "Favorites\Jazz\"
    // becomes "Favorites\Jazz\Rock\".
    const QString newKey = ChildKey(targetKey, FavoritesFolderName(key));
    if (FindFavoritesFolder(m_env.list, newKey) >= 0)
        return false; // already there, or a namesake is
    ChangeKeys(folder, newKey);
    return true;
}

void FavoritesCommands::ResortFavoritesFolders()
{
    SetBusy(true);
    // Sorting gives folders new numbers, so the tree is built anew here, where a rename or move
    // only lays it out again.
    SortFavoritesFolders(m_env.list);
    RebuildTree();
    SetBusy(false);
}

int FavoritesCommands::AddCatalogsDialog(int folder)
{
    if (!ValidFolder(m_env.list, folder) || !m_env.dialogs)
        return 0;
    QStringList chosen;
    if (!ShowOpenMultiDialog(*m_env.dialogs, chosen, QStringLiteral("Tamsorin Catalog Files (*.tmc)|*.tmc"),
                             QStringLiteral("Add Catalogs"), m_env.openPath))
        return 0;
    SetBusy(true);
    int added = 0;
    for (const QString &path : chosen) {
        // The whole list is searched, not just this folder, and it includes what this loop has
        // added, so a path chosen twice goes in once.
        if (tamso::IsCatalogInFavorites(m_env.list, path))
            continue;
        AddCatalogToFolder(m_env.list, folder, path);
        ++added;
    }
    ShowFavoritesFolder(folder);
    SetBusy(false);
    return added;
}

void FavoritesCommands::RemoveSelectedCatalogs(const std::vector<int> &rows)
{
    if (!m_env.catalogs || !ValidFolder(m_env.list, m_shown))
        return;
    SetBusy(true);
    std::vector<CatalogListRow> kept;
    QStringList paths;
    // A reference into the model, so SetRows may come only after the last row has been read from
    // it.
    const std::vector<CatalogListRow> &shown = m_env.catalogs->Rows();
    for (std::size_t r = 0; r < shown.size(); ++r) {
        if (std::find(rows.begin(), rows.end(), static_cast<int>(r)) != rows.end())
            continue;
        paths << shown[r].path;
        kept.push_back(shown[r]);
    }
    // The folder takes over the order in which the rows are shown, sorting included. With no rows
    // left it keeps one item with an empty path.
    SetFolderCatalogs(m_env.list, m_shown, paths);
    m_env.catalogs->SetRows(std::move(kept));
    SetBusy(false);
}

void FavoritesCommands::DropCatalogsOnFolder(int target, const std::vector<int> &rows)
{
    // Dropping catalogs on the folder they are shown from would append them
    // and then remove them with the rows: they would be lost.
    if (!m_env.catalogs || !ValidFolder(m_env.list, target) || target == m_shown)
        return;
    SetBusy(true);
    const std::vector<CatalogListRow> &shown = m_env.catalogs->Rows();
    // Adding changes the list but not the model, so the same row numbers still fit when
    // RemoveSelectedCatalogs gets them next.
    for (std::size_t r = 0; r < shown.size(); ++r)
        if (std::find(rows.begin(), rows.end(), static_cast<int>(r)) != rows.end())
            AddCatalogToFolder(m_env.list, target, shown[r].path);
    RemoveSelectedCatalogs(rows);
    SetBusy(false);
}

bool FavoritesCommands::IsCatalogInFavorites(const QString &path, bool showMessage)
{
    if (!tamso::IsCatalogInFavorites(m_env.list, path))
        return false;
    if (showMessage)
        m_env.prompts.ShowMessage(MessageKind::Information,
                                  QStringLiteral("The specified catalog already exists in the Favorites."));
    return true;
}

} // namespace tamso
