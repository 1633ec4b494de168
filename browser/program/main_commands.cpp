/*
 * Carries out the main window's search, log, volume label, defaults and help commands by filling
 * its hooks with lambdas that call back into this object. The search window is made on demand by
 * SearchWindow and held through a QPointer, so commands either create it or work only if it is
 * there. Commands that fill its list first check that no search is running, then load the opened
 * catalog, a favorites folder or the default list. Questions go through the main window's prompts
 * and links through a desktop that can be injected.
 */
#include "browser/program/main_commands.h"

#include "browser/main/frmmain.h"
#include "catalog/startup.h"
#include "platform/desktop.h"
#include "scan/volumes/drive_info.h"
#include "scan/volumes/window_helpers.h"

#include <QAction>
#include <QFileInfo>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <cerrno>
#include <cstring>

namespace tamso {

namespace {

// strerror answers in the encoding of the current locale, hence the local 8-bit conversion.
QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

MainCommands::MainCommands(frmMain &main, Desktop *desktop) : m_main(main), m_desktop(desktop)
{
    // Each lambda below captures this, so a hook may only be called while this object lives.
    MainHooks &h = m_main.hooks;
    h.searchWindow = [this] { mnuSearchDialog_Click(); };
    // Hands out the window as it is and never makes one: nullptr before the first use and after
    // the window has been destroyed.
    h.searchWindowHandle = [this]() -> QWidget * { return m_search.data(); };
    h.searchWindowCatalogMoved = [this](const QString &oldPath, const QString &newPath) {
        if (m_search)
            m_search->CatalogFileMoved(oldPath, newPath);
    };
    h.openSearchList = [this](const QString &path) {
        if (frmSearch *search = SearchWindow())
            search->OpenSearchList(path);
    };
    h.findInOpenedCatalog = [this] { mnuSearchCatalog_Click(); };
    h.findInDefaultList = [this] { mnuSearchDefault_Click(); };
    h.columnChooser = [this] { ShowColumnChooser(kMainColumns, &m_main); };
    h.viewLog = [this] { ViewLog(); };
    h.renameVolumeLabel = [this] { RenameVolumeLabel(); };
    h.extractThumbnails = [this] { ExtractThumbnails(); };
    h.setDefaults = [this] { SetInstallationDefaults(); };
    h.onlineHelp = [this] { OnlineHelp(); };
    h.sendFeedback = [this] { SendFeedbackMail(); };
    h.donate = [this] { OpenDonatePage(); };
    runDetails = [](frmDetails &dialog) { dialog.exec(); };
    // Called last, when the whole set of hooks is in place.
    m_main.HooksChanged();
}

MainCommands::~MainCommands()
{
    // Unload runs while the window is still whole. The pointer is read again for the delete, so a
    // window already destroyed is seen as null, and deleting null does nothing.
    if (m_search)
        m_search->Unload();
    delete m_search.data();
    MainHooks &h = m_main.hooks;
    h.searchWindow = nullptr;
    h.searchWindowHandle = nullptr;
    h.searchWindowCatalogMoved = nullptr;
    h.openSearchList = nullptr;
    h.findInOpenedCatalog = nullptr;
    h.findInDefaultList = nullptr;
    h.columnChooser = nullptr;
}

Desktop &MainCommands::TheDesktop() const
{
    // An injected desktop wins; otherwise the current one is looked up anew at each call.
    return m_desktop ? *m_desktop : CurrentDesktop();
}

Prompts &MainCommands::ThePrompts() const
{
    // Dereferenced without a check, so the main window's services must hold prompts before any
    // command runs.
    return *m_main.Services().prompts;
}

// --- the search window ---------------------------------------------------------------

frmSearch *MainCommands::SearchWindow(bool create)
{
    // The QPointer turns null when the window is destroyed, so the next call with create makes a
    // new one; without create the caller must expect nullptr.
    if (!m_search && create) {
        SearchServices services;
        services.main = &m_main;
        services.desktop = m_desktop;
        services.favoritesBrowser = [this](QWidget *owner, const QString &caption, bool allowNew) {
            // The member is read when the picker is wanted, so it may be set after the window was
            // made. With none set, the search window gets a default-constructed result.
            return favoritesBrowser ? favoritesBrowser(owner, caption, allowNew) : FavoritesBrowserResult();
        };
        services.columnChooser = [this](QWidget *owner) { ShowColumnChooser(kSearchColumns, owner); };
        // Unlike the picker above, these two pointers are copied now: setting searchPrompts or
        // searchDialogs later does not reach a window that already exists.
        services.prompts = searchPrompts;
        services.dialogs = searchDialogs;
        m_search = new frmSearch(std::move(services));
        if (searchWindowMade)
            searchWindowMade(*m_search);
    }
    return m_search.data();
}

void MainCommands::ShowSearch(frmSearch *search)
{
    if (search->isMinimized())
        RestoreAndActivate(search);
    else
        search->Show();
}

void MainCommands::mnuSearchDialog_Click()
{
    ShowSearch(SearchWindow());
}

void MainCommands::mnuSearchCatalog_Click()
{
    // A search running keeps its list: the window is only brought up.
    if (!SearchIdle()) {
        ShowSearch(SearchWindow());
        return;
    }
    // Tab 0 works on the opened catalog, any other tab on the folder selected in the favorites
    // tree.
    const bool foldersTab = m_main.CurrentTab() == 0;
    if (foldersTab && m_main.Catalog().catalogModified) {
        // Only Yes saves; any other answer still goes on to the search window. The question comes
        // before the path is tested below, so a catalog that gets its first file here is then
        // loaded as the opened one.
        if (ThePrompts().AskYesNo(MessageKind::Question,
                                  QStringLiteral("You have to save the opened catalog before you can search into.\r\n\r\n"
                                                 "Do you want to save it now?")) == Answer::Yes)
            m_main.SaveOpenCatalog();
    }
    // Override cursors stack, so each one set needs its own restore. It is taken off around the
    // message below and put back after it, leaving exactly one for the restore at the end.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    frmSearch *search = SearchWindow();
    search->SelectTab(0);
    if (foldersTab) {
        search->ListClear();
        if (m_main.Catalog().currentCatalogPath.isEmpty()) {
            // A catalog that has no file yet cannot be searched: say what
            // is searched in its place.
            if (m_main.TreeNodeCount() > 0) {
                QGuiApplication::restoreOverrideCursor();
                ThePrompts().ShowMessage(MessageKind::Information,
                                         QStringLiteral("The opened catalog is not saved in a file yet, so it cannot "
                                                        "be searched.\r\n\r\nThe default search list is loaded instead."));
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            }
            search->ListLoadDefault();
        } else {
            search->ListLoadOpened();
        }
    } else {
        search->ListClear();
        const int folder = m_main.favoritesTreeModel->FolderOf(m_main.TreeView2->currentIndex());
        search->ListAddFave(folder, true);
    }
    ShowSearch(search);
    QGuiApplication::restoreOverrideCursor();
}

void MainCommands::mnuSearchDefault_Click()
{
    frmSearch *search = SearchWindow();
    search->SelectTab(0);
    ShowSearch(search);
    // A running search keeps its list, but the window is still shown on its first tab.
    if (SearchIdle())
        search->ListLoadDefault();
}

void MainCommands::ShowColumnChooser(ColumnTarget target, QWidget *owner)
{
    // The search window is passed only for its own columns; for the main list the dialog gets
    // nullptr. The dialog lives on the stack, so runDetails must be finished with it when it
    // returns.
    frmDetails dialog(m_main, target == kSearchColumns ? m_search.data() : nullptr, target, owner);
    runDetails(dialog);
}

// --- Tools, Options, Extras, Help ------------------------------------------------------

void MainCommands::ViewLog()
{
    const QString path = m_main.Services().paths.logPath;
    // A missing log is caught first, so that the message can give the system's reason; a failed
    // open further down has only the path to show.
    if (!QFileInfo::exists(path)) {
        ThePrompts().ShowMessage(MessageKind::Critical,
                                 QStringLiteral("Unable to open ") + path + QStringLiteral("\r\n\r\n") + SystemText(ENOENT));
        return;
    }
    if (TheDesktop().Open(path) == OpenResult::Failed)
        ThePrompts().ShowMessage(MessageKind::Critical, QStringLiteral("Unable to open ") + path);
}

void MainCommands::RenameVolumeLabel()
{
    if (m_main.TreeNodeCount() == 0)
        return;
    // A reference into the open catalog's record, so the assignment below changes the catalog
    // itself. Only a missing answer keeps the old label; an empty text counts as a new one.
    CatalogHeader &header = m_main.Catalog().record.header;
    const std::optional<QString> answer =
        ThePrompts().InputText(QStringLiteral("Please enter the new volume label."),
                               QStringLiteral("Rename Volume Label"), header.volumeName, false);
    header.volumeName = answer.value_or(header.volumeName);
    m_main.RootNameChanged();
    m_main.CatalogChanged(true);
}

void MainCommands::ExtractThumbnails()
{
    ThePrompts().ShowMessage(MessageKind::Plain, QStringLiteral("Under construction .. ^^;  "));
}

void MainCommands::SetInstallationDefaults()
{
    if (!m_main.SaveConfirmed())
        return;
    // Asked after unsaved changes are settled, with No as the default button, so a stray Enter
    // resets nothing.
    if (ThePrompts().AskYesNo(MessageKind::Question,
                              QStringLiteral("Replace current settings with the original installation default settings?"),
                              QString(), Answer::No) != Answer::Yes)
        return;
    // Clears the check marks of the view modes before the reset; a name the menus do not know is
    // skipped.
    for (const char *name : {"mnuViewLvIcons", "mnuViewLvSmallIcons", "mnuViewLvList", "mnuViewLvDetail",
                             "mnuViewLvThumbnails"})
        if (QAction *item = m_main.Menus().Item(QLatin1String(name)))
            item->setChecked(false);
    if (m_search)
        m_search->close();
    m_main.ResetToDefaults();
}

void MainCommands::OnlineHelp()
{
    // The site constant ends without a slash, so the appended path brings its own.
    TheDesktop().OpenUrl(QLatin1String(kMakerSite) + QStringLiteral("/help/"));
}

QString MainCommands::FeedbackUrl() const
{
    const QString subject = QStringLiteral("Tamsorin ") + m_main.Services().paths.versionText + QStringLiteral(" - Feedback");
    // The subject is percent-encoded so that blanks survive in the address: " - Feedback" becomes
    // "%20-%20Feedback". The encoded text is pure ASCII, so reading it as Latin-1 loses nothing.
    return QStringLiteral("mailto:") + QLatin1String(kFeedbackAddress) + QStringLiteral("?subject=") +
           QString::fromLatin1(QUrl::toPercentEncoding(subject));
}

void MainCommands::SendFeedbackMail()
{
    TheDesktop().OpenUrl(FeedbackUrl());
}

void MainCommands::OpenDonatePage()
{
    if (ThePrompts().AskOkCancel(MessageKind::Information,
                                 QStringLiteral("Thank you in advance for your support! \r\n\r\nClick OK to continue ..")))
        TheDesktop().OpenUrl(QLatin1String(kMakerSite) + QStringLiteral("/donate.htm"));
}

} // namespace tamso
