// The main window's Tools, Options, Extras, Search and Help commands that
// this part of the program serves: the search window (made on first use,
// one at a time) and the ways the main window fills it, the column chooser
// of both lists, the companion programs, the log, the volume name, the
// reset to installation defaults and the links to the maker's pages.
//
// MainCommands sets the main window's hooks (it lives no longer than the
// window, and is not its child: the search window it owns is put away
// before the main window's parts); dialogs of other windows are
// reached through the factories here, so tests answer them without a modal
// loop.
#pragma once

#include "browser/search/frmdetails.h"
#include "browser/search/frmsearch.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace tamso {

class Desktop;
class frmMain;

inline constexpr char kMakerSite[] = "https://www.tamsorin.net";
inline constexpr char kFeedbackAddress[] = "feedback@tamsorin.net";

class MainCommands : public QObject {
    Q_OBJECT
public:
    explicit MainCommands(frmMain &main, Desktop *desktop = nullptr);
    ~MainCommands() override;

    // The folder picker of the favorites (owner, caption, new folder
    // allowed).
    std::function<FavoritesBrowserResult(QWidget *owner, const QString &caption, bool allowNewFolder)> favoritesBrowser;
    // The search window's own questions and file dialogs (the main
    // window's when none), and what is done with a search window just made
    // (the program makes it their owner).
    Prompts *searchPrompts = nullptr;
    FileDialogProvider *searchDialogs = nullptr;
    std::function<void(frmSearch &search)> searchWindowMade;
    // Shows the column chooser modally; tests set their own.
    std::function<void(frmDetails &dialog)> runDetails;

    // The search window, made when it is not there (create) or nullptr.
    frmSearch *SearchWindow(bool create = true);

    void mnuSearchDialog_Click();
    void mnuSearchCatalog_Click();
    void mnuSearchDefault_Click();
    void ShowColumnChooser(ColumnTarget target, QWidget *owner);

    void ViewLog();
    void RenameVolumeLabel();
    void ExtractThumbnails();
    void SetInstallationDefaults();
    void OnlineHelp();
    void SendFeedbackMail();
    void OpenDonatePage();

    // The address of the feedback mail.
    QString FeedbackUrl() const;

private:
    Desktop &TheDesktop() const;
    Prompts &ThePrompts() const;
    void ShowSearch(frmSearch *search);

    frmMain &m_main;
    Desktop *m_desktop;
    QPointer<frmSearch> m_search;
};

} // namespace tamso
