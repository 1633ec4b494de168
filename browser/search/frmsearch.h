// The search window: a list of catalog files (the search list, kept in
// .tms files), the search options beside it, a search box with the texts
// used before, and the result list on its own tab.  A search reads the
// listed catalogs (never the one open in the main window) side by side and
// shows what it found in one step when it ends or is stopped with Esc.
//
// One window exists at a time; the main window's Search commands and the
// command line make it.  Every question goes through the main window's
// prompts and file dialogs, the folder picker of the favorites and the
// column chooser through factories, so tests answer them from a script.
#pragma once

#include "browser/favorites/frmfavorites.h"
#include "catalog/search_engine.h"
#include "catalog/search_list.h"
#include "catalog/startup.h"
#include "common/services.h"
#include "common/widgets/cprogressbar.h"
#include "scan/views/report_table_view.h"
#include "scan/volumes/drive_info.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QStatusBar;
class QTabBar;
class QTreeView;

namespace tamso {

class CatalogListModel;
class Desktop;
class FileDialogProvider;
class SearchResultModel;
class cReBar;
class cSBPanel;
class cToolbar;
class frmMain;

struct SearchServices {
    frmMain *main = nullptr;                 // required: settings, favorites, locating results
    Desktop *desktop = nullptr;              // CurrentDesktop() when none
    // The favorites folder picker: owner, caption, whether it offers a new
    // folder.  None: Load from Favorites does nothing.
    std::function<FavoritesBrowserResult(QWidget *owner, const QString &caption, bool allowNewFolder)> favoritesBrowser;
    // The column chooser for the result list, modal over owner.
    std::function<void(QWidget *owner)> columnChooser;
    // The questions, messages and file dialogs of this window, over it;
    // the main window's when none.
    Prompts *prompts = nullptr;
    FileDialogProvider *dialogs = nullptr;
    // The host of the web search (https://<host>/search?q=...).
    QString webSearchHost = QStringLiteral("www.google.com");
};

class frmSearch : public QMainWindow, public SearchWindow, public DiskStatusView {
    Q_OBJECT
public:
    explicit frmSearch(SearchServices services, QWidget *parent = nullptr);
    ~frmSearch() override;

    // --- the search list ------------------------------------------------
    void ListLoadOpened();
    void ListLoadLast();
    // The catalogs of favorites folder `folder`, then with recurse those of
    // every folder below it.
    void ListAddFave(int folder, bool recurse);
    void ListLoadDefault();
    void ListAdd();
    void ListClear();
    // A catalog file the program renamed or moved: its rows name the new
    // path.
    void CatalogFileMoved(const QString &oldPath, const QString &newPath);
    // Adds one catalog (current format only, never twice); true when a row
    // was added.
    bool AddCatalogToSearchList(const QString &path);
    void LoadListFromFavorites();
    void SetAsDefaultSearchList();
    void RemoveSelectedListCatalogs();
    void SelectAllListCatalogs();
    void OpenSelectedListCatalog();
    void SwitchToMainWindow();
    bool OpenSearchList(const QString &path);
    bool SaveSearchList(const QString &path);
    QStringList ListPaths() const;

    // --- searching ------------------------------------------------------
    bool ValidateSearch();
    void RunSearch();
    void NewSearch();
    void SetSearchBusyUI(bool busy);
    void ShowSearchProgress(bool show);
    // The request the options make now; false (with the warning shown and
    // the box focused) when a size box does not hold a size.
    bool BuildRequest(SearchRequest &request);
    const QStringList &SearchHistory() const { return m_history; }
    // How long the search may go without letting the window breathe.
    void SetPumpInterval(int milliseconds) { m_pumpMs = milliseconds; }

    // --- the results ----------------------------------------------------
    // The catalogued file of result row `row` where it is now: on the disc
    // of its catalog (label and serial checked), wherever that is mounted.
    // Not found: the warning, or with discNeeded given, the text naming the
    // disc that is needed instead.
    bool ResolveResultPath(int row, QString &path, QString *discNeeded = nullptr);
    void OpenResult();
    void LocateResultInMain();
    void LocateResultInExplorer();
    void ChooseProgramForResult();
    void CopyResultToFolder();
    void CopyResultPath();
    void SaveResults();
    void ClearResults();
    void ResultProperties();
    void SearchWeb();
    // The address a web search for text opens.
    QString WebSearchUrl(const QString &text) const;
    // The result columns from the settings (Name first, always).
    void ApplyResultColumns();
    int SelectedResultRow() const;
    void ShowResultsPopup(const QPoint &globalPos);
    void ShowListPopup(const QPoint &globalPos);
    QMenu *ResultsPopup() const { return mnuPopUp2; }
    QMenu *ListPopup() const { return mnuPopUp1; }

    // --- the window -----------------------------------------------------
    // Where this window asks and tells.
    Prompts &ThePrompts() const;
    void SelectTab(int tab);
    int CurrentTab() const;
    QAction *MenuItem(const QString &name) const;
    QString StatusText() const;
    // The captions of the menu bar's menus and their shown items.
    QStringList MenuCaptions() const;
    // Writes the window's place, the option boxes and the result column
    // widths to the settings.
    void SaveLayout();
    // What closing the window keeps: the layout, and a list of two or more
    // catalogs as the last list.
    void Unload();
    bool HandleKey(QObject *target, int key, Qt::KeyboardModifiers modifiers);

    // --- SearchWindow -----------------------------------------------------
    void Show() override;
    void SetProgressMax(double max) override;
    void SetProgressValue(double value) override;
    void SetStatusText(const QString &text) override;

    // --- DiskStatusView (finding a result's disc) -------------------------
    void PumpMessages() override;
    void SetWaitCursor(bool wait) override;
    void ShowDiskStatusPicture(int, const QString &) override {}
    void ShowWarning(const QString &message) override;

    // --- controls -------------------------------------------------------
    cReBar *cReBar1;
    cToolbar *cToolbar1; // the menu bar
    cToolbar *cToolbar2; // the list tool bar
    cToolbar *cToolbar3; // the search bar
    QComboBox *cbSearch;
    QTabBar *Tab1;
    QStackedWidget *pages;
    QTreeView *ListView1;
    ReportTableView *ListView2;
    cSBPanel *panOptions;
    std::array<QGroupBox *, 5> Frame1{};
    std::array<QRadioButton *, 2> optSearch{};
    QCheckBox *chkWholeword;
    QSlider *Slider1;
    QLabel *lblSimilar;
    QCheckBox *chkFilename;
    QCheckBox *chkFoldername;
    QCheckBox *chkComment;
    QCheckBox *chkMp3;
    QCheckBox *chkArchive;
    QCheckBox *chkSkipPassword;
    QCheckBox *chkClearResults;
    QComboBox *cbSize;
    QLineEdit *txtSize1;
    QLineEdit *txtSize2;
    QComboBox *cbDate;
    QDateEdit *txtDate1;
    QDateEdit *txtDate2;
    QStatusBar *StatusBar1;
    cProgressBar ProgressBar1;
    QMenu *mnuPopUp1;
    QMenu *mnuPopUp2;

    CatalogListModel *listModel;
    SearchResultModel *resultModel;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Progress;
    class BusyPrompts;

    // A search puts the busy look on (the controls disabled, the bar shown)
    // only when the window first lets events run or asks something: a
    // search over before then never draws the busy window, nor the whole
    // window again without it.
    enum class BusyLook { Off, Due, On };
    void ShowBusyLook();

    void BuildMenus();
    void BuildBars();
    void BuildOptions();
    void BuildStatusBar();
    void Connect();
    void RestoreLayout();
    void ListToolbarClick(const QString &key);
    void RefreshListModel();
    void SelectListRow(int row);
    void SizeChoice(int index);
    void DateChoice(int index);
    QString LockedText(const QString &text) const;
    void BeforeRowAction();
    Desktop &TheDesktop() const;
    FileDialogProvider &Dialogs() const;
    const ProgramPaths &Paths() const;

    SearchServices m_services;
    QWidget *frmMenuSearch;
    SearchListRows m_list;
    QStringList m_history;
    QLabel *m_panel1 = nullptr;
    QWidget *m_panel2 = nullptr;
    QLabel *m_findIcon = nullptr;
    int m_pumpMs = 20;
    QString m_pendingStatus;
    int m_pendingProgress = -1; // the catalog the bar shows next, -1 when shown
    BusyLook m_busyLook = BusyLook::Off;
    QElapsedTimer m_sinceLastPump;
    int m_listSortColumn = -1;
    Qt::SortOrder m_listSortOrder = Qt::AscendingOrder;
    int m_resultSortColumn = -1;
    Qt::SortOrder m_resultSortOrder = Qt::AscendingOrder;
    bool m_escAsking = false;
    // Esc answered Yes: the search stops at its next breath.
    bool m_stopRequested = false;
};

} // namespace tamso
