/*
 * Builds the main window's dialogs on the stack, shows them through one replaceable Run and reads
 * their outcome once they have closed. The constructor hands the window its progress window and
 * archive prompts; ConnectHooks then ties the menu commands to the methods here. The object is a
 * child of the main window and so may be destroyed during the window's own teardown, which a flag
 * records. The new-catalog path is the only one that loops, going back to the dialog until a scan
 * starts or the user gives up.
 */
#include "browser/program/main_dialogs.h"

#include "browser/dialogs/dialog_parts.h"
#include "browser/main/favorites_panel.h"
#include "browser/dialogs/frmabout.h"
#include "browser/dialogs/frmconfig.h"
#include "browser/main/frmmain.h"
#include "browser/program/frmnew.h"
#include "browser/dialogs/frmprogress.h"
#include "browser/favorites/frmproperties.h"
#include "browser/search/frmsearch.h"
#include "browser/dialogs/frmtip.h"
#include "browser/program/main_commands.h"
#include "catalog/busy_state.h"
#include "catalog/shell_integration.h"
#include "controls/list_view_helpers.h"
#include "platform/app_paths.h"
#include "platform/desktop.h"
#include "platform/media_tray.h"
#include "scan/volumes/drive_info.h"

#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeView>

namespace tamso {

MainDialogs::MainDialogs(frmMain &main) : QObject(&main), m_main(main)
{
    m_progress = new frmProgress(AppBusy(), &m_main);
    m_main.SetProgressWindow(m_progress);
    // The lambda goes through Run at the time of each question, so a `run` replaced later also
    // serves the archive prompts. The window receives a bare pointer; ownership stays here.
    m_archivePrompts = std::make_unique<QtArchivePrompts>(
        *m_main.Services().prompts, m_main.Services().dialogs, [this](QDialog &dialog) { return Run(dialog); },
        &m_main);
    m_main.SetArchivePrompts(m_archivePrompts.get());
    closeTrays = [] { LoadAllDiscs(OpticalDevices()); };
    ejectMedia = [](const QString &drive) { return EjectMedia(drive); };
    // Lets the destructor tell a window being torn down from one that lives on, since m_main must
    // not be used in the first case.
    connect(&main, &frmMain::TearingDown, this, [this] { m_mainGoing = true; });
}

MainDialogs::~MainDialogs()
{
    // Owned by the window, these dialogs usually go after it: its hooks are
    // cleared only while it is still there.
    if (m_mainGoing)
        return;
    m_main.SetProgressWindow(nullptr);
    // The archive prompts die with this object, so a window that outlives it must not keep the
    // pointer.
    m_main.SetArchivePrompts(nullptr);
}

int MainDialogs::Run(QDialog &dialog)
{
    // `run` is empty unless someone sets it, and then the dialog's own modal loop is used.
    return run ? run(dialog) : dialog.exec();
}

void MainDialogs::ConnectHooks()
{
    m_main.hooks.addToFavorites = [this] { AddToFavorites(); };
    m_main.hooks.changePassword = [this] { ChangePassword(); };
    m_main.hooks.newCatalogDialog = [this] { ShowNewCatalog(); };
    m_main.hooks.newCatalogOnDisc = [this](const QString &root) { NewCatalogOnDisc(root); };
    m_main.hooks.options = [this](int tab) { ShowOptions(tab); };
    m_main.hooks.showTip = [this] { ShowTip(); };
    m_main.hooks.about = [this] { ShowAbout(); };
    m_main.hooks.propertiesDialog = [this] { ShowProperties(true); };
    m_main.hooks.catalogDescription = [this] { ShowProperties(false); };
    // The favorites panel must exist by now, which is a condition for calling this method. Both
    // functions capture this.
    m_main.favoritesPanel->favoritesBrowser = FavoritesBrowser();
    m_main.favoritesPanel->showCatalogInfo = [this](const QString &path) { return ShowCatalogInfo(path); };
    m_main.HooksChanged();
}

FavoritesBrowserResult MainDialogs::ShowFavoritesBrowser(QWidget *owner, const QString &caption, bool allowNewFolder)
{
    // Without an owner the dialog is placed over the main window, so it always has a parent.
    frmFaveBrowse dialog(m_main.Favorites(), &m_main.FavoritesCmds(), owner ? owner : &m_main);
    dialog.Setup(caption, allowNewFolder);
    Run(dialog);
    // The code returned by Run is not used: the caller learns the choice from Result().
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
    // The help hook is tested when the button is pressed, so it may be set or cleared while the
    // dialog exists.
    dialog.help = [this] {
        if (m_main.hooks.help)
            m_main.hooks.help(QString());
    };
    Run(dialog);
    const int folder = dialog.AddedFolder();
    // A negative number means that no folder was added to, and the tree keeps its selection.
    if (folder < 0)
        return;
    // The main favorites tree shows the folder and its catalogs (and, on
    // the Favorites tab, says how many there are).
    m_main.favoritesPanel->SelectFolder(folder);
}

void MainDialogs::ShowNewCatalog(const QString &root, bool askSave)
{
    frmNew dialog(m_main, *this, closeTrays);
    dialog.ejectMedia = ejectMedia;
    if (!root.isEmpty()) {
        // The dialog has already proposed names for the path it loaded, so a new path needs a
        // fresh proposal.
        dialog.txtPath->setText(root);
        dialog.GetNewDiskInfo();
    }
    CentreOnOwner(&dialog, &m_main);
    // A scan that could not start brings the dialog back as it was.
    while (Run(dialog) == QDialog::Accepted) {
        // The open catalog's changes are not dropped unasked.
        if (askSave) {
            // Declining here leaves the loop before CreateCatalog, so the open catalog stays,
            // while Unload below still runs.
            if (!m_main.SaveConfirmed())
                break;
            // The question is put once. If the user saves and the scan then cannot start, the
            // dialog returns, and the next OK goes straight to CreateCatalog.
            askSave = false;
        }
        if (dialog.CreateCatalog())
            break;
    }
    // Reached from every way out of the loop: Cancel, a declined save and a finished
    // CreateCatalog.
    dialog.Unload();
}

void MainDialogs::NewCatalogOnDisc(const QString &root)
{
    ShowNewCatalog(root, true);
}

void MainDialogs::ShowOptions(int tab)
{
    frmConfig dialog(m_main.Settings(), m_main.Services().dialogs, &m_main);
    dialog.ShowTabPane(tab);
    dialog.applyGrid = [this](bool on) {
        ListViewSetGridLines(m_main.ListView1->detailView, on);
        ListViewSetGridLines(m_main.ListView2, on);
        // The hook gives the search window only if one exists, and qobject_cast turns a null
        // pointer into null, so the grid setting never creates the window.
        QWidget *search = m_main.hooks.searchWindowHandle ? m_main.hooks.searchWindowHandle() : nullptr;
        if (auto *window = qobject_cast<frmSearch *>(search)) {
            ListViewSetGridLines(window->ListView1, on);
            ListViewSetGridLines(window->ListView2, on);
        }
    };
    // Copied by value into the lambda, which then needs nothing from the window's services.
    const QString programFolder = m_main.Services().paths.appFolder;
    dialog.applyShell = [programFolder](const AppSettings &settings) { ApplyShellIntegration(settings, programFolder); };
    dialog.help = [this] {
        if (m_main.hooks.help)
            m_main.hooks.help(QString());
    };
    CentreOnOwner(&dialog, &m_main);
    // Written at once: a second program started now reads them, and a
    // crash does not lose them.
    if (Run(dialog) == QDialog::Accepted)
        m_main.WriteSettings();
}

void MainDialogs::ShowTip()
{
    // The file name is appended directly, so the data folder has to come with its trailing
    // separator.
    frmTip dialog(m_main.Settings()[ShowTips], DataFolder(m_main.Services().paths.appFolder) + QLatin1String(kTipsFileName),
                  &m_main);
    CentreOnOwner(&dialog, &m_main);
    Run(dialog);
}

void MainDialogs::ShowAbout()
{
    // The desktop from the services is preferred, with the current one as fallback, so the
    // reference is always bound.
    Desktop &desktop = m_main.Services().desktop ? *m_main.Services().desktop : CurrentDesktop();
    frmAbout dialog(m_main.Services().paths.versionText, QLatin1String(kMakerSite), desktop, &m_main);
    Run(dialog);
}

QString MainDialogs::AskNewPassword(const QString &current)
{
    frmPassNew dialog(*m_main.Services().prompts, current, &m_main);
    Run(dialog);
    // Run's result is dropped; the entered password alone tells the caller the outcome.
    return dialog.EnteredPassword();
}

void MainDialogs::ShowProperties(bool summary)
{
    if (m_main.TreeNodeCount() == 0)
        return;
    frmProperties dialog(m_main.Catalog(), m_main, &m_main);
    // Index 1 is the Summary page; otherwise the dialog stays on the page it opens with.
    if (summary)
        dialog.Tab1->setCurrentIndex(1);
    Run(dialog);
}

bool MainDialogs::ShowCatalogInfo(const QString &path)
{
    frmProperties dialog(m_main.Catalog(), m_main, &m_main);
    // The file is read before anything is shown, so on failure no dialog appears and the caller
    // gets false to act on.
    if (!dialog.ShowCatalogInfo(path))
        return false;
    Run(dialog);
    return true;
}

void MainDialogs::ChangePassword()
{
    if (m_main.TreeNodeCount() == 0)
        return;
    // The dialog works on the open catalog's header and reports a change through the callback,
    // which marks the catalog as changed; Run's result is therefore not looked at.
    frmPassChange dialog(*m_main.Services().prompts, m_main.Catalog().record.header, m_main.Settings().cipherKey,
                         [this] { m_main.CatalogChanged(true); }, &m_main);
    Run(dialog);
}

} // namespace tamso
