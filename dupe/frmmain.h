// The duplicate finder's window: the folders to compare, the result list
// with its commands, the search options and the report.
#pragma once

#include "dupe/dupe_search.h"
#include "dupe/result_model.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QTreeView;
class QTreeWidget;

namespace tamso::companion {
class frmAbout;
}

namespace tamso::dupe {

inline constexpr char kAppTitle[] = "Zandrel Duplicated Files Finder";

// True while no search runs and after Cancel; the search stops at its next
// yield once it is set.
extern bool StopRequested;
// The folder last selected in the Add Folder window ("" before any).
extern QString BrowsePath;

class frmBrowse;
class frmProgress;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // Commands (the menus, toolbar and keys end here).
    void NewSearch();
    void AddFolderCommand();
    void RemoveFolders();
    void ClearFolders();
    void SearchNow();
    void SaveResults();
    void ClearResultsCommand();
    void OpenCommand();
    void ExploreCommand();
    void TextEditorCommand();
    void ChooseProgramCommand();
    void PropertiesCommand();
    void DeleteCommand();
    void MoveToFolder();
    void CopyToFolder();
    void SelectDuplicatedFiles();
    void SelectEmptyFiles();
    void SelectSameDrive();
    void SelectSamePath();
    void SelectAll();
    void SelectInvert();
    void SelectNone();
    void ShowAbout();

    // Adds a folder to the folder list; a folder already listed shows the
    // failure message (over messageOwner, else this window) and adds
    // nothing.  True when added.
    bool AddFolder(const QString &folder, QWidget *messageOwner = nullptr);

    void CheckMenu();
    void UpdateStatus();
    void SetBusy(bool busy);
    void ClearResults();
    void MarkMissing();
    void CoverResultList();
    void UncoverResultList();

    SearchMode CurrentMode() const;
    QString StatusText(int panel) const;
    bool ClickedOnItem = false;

    QToolBar *Toolbar1;
    QTreeWidget *lvFolders;
    QTreeView *lvFiles;
    QTreeView *lvFake;
    ResultModel *results;

    QMenu *mnuFile;
    QAction *mnuOpen, *mnuExplore, *mnuNotepad, *mnuWordpad, *mnuChooseProgram;
    QMenu *mnuOpenWith, *mnuSelect;
    QAction *mnuOpenWithAction, *mnuSelectAction;
    QAction *mnuSelectDuplicated, *mnuSelectEmpty, *mnuSelectSameDrive, *mnuSelectSamePath, *mnuSelectAll,
        *mnuSelectInvert, *mnuSelectNone;
    QAction *mnuMoveTo, *mnuCopyTo, *mnuDelete, *mnuProperties, *mnuExit;
    QAction *mnuNewSearch, *mnuAddFolder, *mnuRemoveFolders, *mnuClearFolders, *mnuSearchNow, *mnuSaveResults,
        *mnuClearResults;
    QAction *mnuByContent, *mnuByName, *mnuByNameAndSize, *mnuSearchHidden;
    QAction *mnuAbout;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetupActions();
    void SetupMenus();
    void SetupToolbar();
    void SetupLists();
    void OptionClicked(QAction *clicked);
    QList<int> SelectedRows() const;
    int CurrentRow() const;
    void SelectRows(const std::vector<bool> &select);
    void TransferSelected(bool move);
    void AddResults(const DuplicateSearch &search);
    // The last row of the group that starts at row start.
    int GroupEnd(int start) const;

    QStackedWidget *resultStack_;
    QSplitter *splitter_;
    QLabel *statusPanel1_;
    QLabel *statusPanel2_;
    std::unique_ptr<DuplicateSearch> search_;
    companion::frmAbout *about_ = nullptr;
    bool busy_ = false;
    SearchMode resultMode_ = SearchMode::ByContent; // how the listed groups were found
};

} // namespace tamso::dupe
