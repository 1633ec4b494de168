// The main program's own dialogs, wired to the main window: the favorites
// folder picker and Add to Favorites, the new-catalog dialog, the options,
// the password prompts, the progress window, the tip of the day, the
// splash window and the About box.
//
// Every modal dialog is shown through `run`, which the program leaves at
// QDialog::exec and a test replaces with a script that presses the
// dialog's buttons, so no test waits in a modal loop.
#pragma once

#include "browser/favorites/frmfavorites.h"
#include "browser/dialogs/frmpass.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QDialog;

namespace tamso {

class frmMain;
class frmProgress;

class MainDialogs : public QObject {
    Q_OBJECT
public:
    explicit MainDialogs(frmMain &main);
    ~MainDialogs() override;

    // Shows a modal dialog and returns its result.
    std::function<int(QDialog &dialog)> run;

    // Sets the main window's hooks of the commands these dialogs serve.
    void ConnectHooks();

    // --- favorites -------------------------------------------------------
    FavoritesBrowserResult ShowFavoritesBrowser(QWidget *owner, const QString &caption, bool allowNewFolder);
    // The picker bound to this program's favorites, for other windows.
    FavoritesBrowserFn FavoritesBrowser();
    // Favorites > Add to Favorites for the open catalog.
    void AddToFavorites();

    // --- new catalog -------------------------------------------------------
    // File > New with the dialog: the new-catalog dialog, shown again while
    // its scan cannot start.  root: a drive to propose ("" for the last
    // path).  askSave: the open catalog's changes are offered for saving
    // after OK, before the new catalog replaces it (Cancel there ends the
    // dialog, and the open catalog stays).
    void ShowNewCatalog(const QString &root = QString(), bool askSave = false);
    // An inserted disc: the dialog on root, whose OK asks to save the open
    // catalog's changes first; the user has seen why before being asked.
    void NewCatalogOnDisc(const QString &root);
    // Closing the trays of the optical drives when the dialog loads, and
    // ejecting a catalogued disc; tests set their own.
    std::function<void()> closeTrays;
    std::function<bool(const QString &drive)> ejectMedia;

    // --- options, tips, About ----------------------------------------------
    // The options dialog on page tab (1 General ... 4 Paths; 0 the page it
    // opens with).
    void ShowOptions(int tab);
    // The tip of the day, with the tips file of the data folder.
    void ShowTip();
    void ShowAbout();

    // --- catalog properties ----------------------------------------------
    // File > Properties (the Summary page first) and Comments > Catalog
    // Description (the General page) for the open catalog.
    void ShowProperties(bool summary);
    // The properties of a catalog file of the favorites, read-only; false
    // when its header cannot be read.
    bool ShowCatalogInfo(const QString &path);

    // --- prompts -----------------------------------------------------------
    // "Set Password": the password typed (current shows in the boxes); ""
    // after Cancel.
    QString AskNewPassword(const QString &current);
    // Tools > Change Password on the open catalog.
    void ChangePassword();
    // The archive readers' password, next-volume and replace questions as
    // these windows, for the archive view and extraction.
    ArchivePrompts &ArchiveQuestions() { return *m_archivePrompts; }

    // --- progress ----------------------------------------------------------
    frmProgress &Progress() { return *m_progress; }

    frmMain &Main() { return m_main; }

private:
    int Run(QDialog &dialog);

    frmMain &m_main;
    bool m_mainGoing = false;
    frmProgress *m_progress;
    std::unique_ptr<QtArchivePrompts> m_archivePrompts;
};

} // namespace tamso
