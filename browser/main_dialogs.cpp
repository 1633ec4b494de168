/*
 * Opens the main window's secondary dialogs and connects them to its hooks. ConnectHooks fills the
 * hooks with lambdas that capture this object, so it must live as long as they can be called. The
 * modal dialogs are built on the stack for each call, shown through Run, and asked for their
 * result before they go out of scope. The progress window is different: it is created once and
 * handed to the main window.
 */
#include "browser/main_dialogs.h"

#include "browser/favorites_panel.h"
#include "browser/frmmain.h"
#include "browser/frmprogress.h"
#include "browser/frmproperties.h"
#include "catalog/busy_state.h"

#include <QDialog>
#include <QTabWidget>
#include <QTreeView>

namespace tamso {

MainDialogs::MainDialogs(frmMain &main) : QObject(&main), m_main(main)
{
    m_progress = new frmProgress(AppBusy(), &m_main);
    m_main.SetProgressWindow(m_progress);
    m_archivePrompts = std::make_unique<QtArchivePrompts>(
        *m_main.Services().prompts, m_main.Services().dialogs, [this](QDialog &dialog) { return Run(dialog); },
        &m_main);
}

MainDialogs::~MainDialogs()
{
    m_main.SetProgressWindow(nullptr);
}

int MainDialogs::Run(QDialog &dialog)
{
    // When the run callback is set it replaces exec entirely and its return value is used, so
    // dialogs can be driven without a modal loop.
    return run ? run(dialog) : dialog.exec();
}

void MainDialogs::ConnectHooks()
{
    m_main.hooks.addToFavorites = [this] { AddToFavorites(); };
    m_main.hooks.changePassword = [this] { ChangePassword(); };
    m_main.hooks.propertiesDialog = [this] { ShowProperties(true); };
    m_main.hooks.catalogDescription = [this] { ShowProperties(false); };
    m_main.favoritesPanel->favoritesBrowser = FavoritesBrowser();
    m_main.favoritesPanel->showCatalogInfo = [this](const QString &path) { return ShowCatalogInfo(path); };
    // Comes last, once the hooks above are filled in.
    m_main.HooksChanged();
}

FavoritesBrowserResult MainDialogs::ShowFavoritesBrowser(QWidget *owner, const QString &caption, bool allowNewFolder)
{
    frmFaveBrowse dialog(m_main.Favorites(), &m_main.FavoritesCmds(), owner ? owner : &m_main);
    dialog.Setup(caption, allowNewFolder);
    Run(dialog);
    // The result is read whatever Run returned, so callers must judge by the result itself whether
    // a folder was chosen.
    return dialog.Result();
}

FavoritesBrowserFn MainDialogs::FavoritesBrowser()
{
    return [this](QWidget *owner, const QString &caption, bool allowNewFolder) {
        return ShowFavoritesBrowser(owner, caption, allowNewFolder);
    };
}

void MainDialogs::AddToFavorites()
{
    Prompts &prompts = *m_main.Services().prompts;
    frmFaveAdd dialog(m_main.Favorites(), m_main.FavoritesCmds(), prompts, m_main.Catalog().currentCatalogPath,
                      &m_main);
    dialog.help = [this] {
        if (m_main.hooks.help)
            m_main.hooks.help(QString());
    };
    Run(dialog);
    // A negative number means there is no added folder to show, so the main tree keeps its
    // selection.
    const int folder = dialog.AddedFolder();
    if (folder < 0)
        return;
    // The main favorites tree shows the folder and its catalogs.
    m_main.TreeView2->setCurrentIndex(m_main.favoritesTreeModel->IndexOfFolder(folder));
    m_main.FavoritesCmds().ShowFavoritesFolder(folder);
}

void MainDialogs::ShowProperties(bool summary)
{
    if (m_main.TreeNodeCount() == 0)
        return;
    frmProperties dialog(m_main.Catalog(), m_main, &m_main);
    // True opens the tab at index 1; false leaves the dialog on the tab it starts with.
    if (summary)
        dialog.Tab1->setCurrentIndex(1);
    Run(dialog);
}

bool MainDialogs::ShowCatalogInfo(const QString &path)
{
    frmProperties dialog(m_main.Catalog(), m_main, &m_main);
    // The dialog is filled before it is shown, so a failure returns false without a window
    // appearing. The tree may be empty here, since the catalog is named by path.
    if (!dialog.ShowCatalogInfo(path))
        return false;
    Run(dialog);
    return true;
}

void MainDialogs::ChangePassword()
{
    if (m_main.TreeNodeCount() == 0)
        return;
    frmPassChange dialog(*m_main.Services().prompts, m_main.Catalog().record.header, m_main.Settings().cipherKey,
                         [this] { m_main.CatalogChanged(true); }, &m_main);
    Run(dialog);
}

} // namespace tamso
