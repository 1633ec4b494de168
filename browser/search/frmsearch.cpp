/*
 * Searches a list of catalogs for a text and shows the hits on a second tab, from which they can
 * be opened, located, copied or saved. RunSearch() checks the input, builds a request and calls
 * the search directly, without going back to the event loop. The window still answers because the
 * search calls Progress::ShouldStop(), which lets queued events run through PumpMessages().
 * SearchIdle() is false meanwhile, and keys, closing and the column chooser go by it. m_list holds
 * the catalogs and listModel shows a copy, so a change goes to m_list first and then to the model.
 */
#include "browser/search/frmsearch.h"

#include "browser/dialogs/dialog_parts.h"
#include "browser/main/frmmain.h"
#include "browser/dialogs/grid_delegate.h"
#include "catalog/busy_state.h"
#include "catalog/catalog_file.h"
#include "catalog/favorites_model.h"
#include "catalog/ole_date.h"
#include "catalog/settings.h"
#include "catalog/startup.h"
#include "common/date_time_text.h"
#include "common/file_dialogs.h"
#include "common/shell_ops.h"
#include "common/size_text.h"
#include "controls/list_view_helpers.h"
#include "controls/rebar.h"
#include "controls/sb_panel.h"
#include "controls/toolbar.h"
#include "controls/toolbar_pictures.h"
#include "platform/desktop.h"
#include "platform/file_ops.h"
#include "platform/rebase_path.h"
#include "platform/twips.h"
#include "scan/views/search_result_model.h"
#include "scan/volumes/window_helpers.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace tamso {

namespace {

constexpr char kIdleCaption[] = "Tamsorin - Search";
constexpr char kEnterText[] = "Please enter the word or phrase to find.";
constexpr char kNotFound[] = "The system cannot find the source file or disk.";

int Px(double twips)
{
    return StoredTwipsToPixels(twips);
}

// One entry of the search list's toolbar. A null key makes a separator; any other key is what
// ListToolbarClick() compares.
struct ListButton {
    const char *key;
    const char *tooltip;
};

// The order counts twice: it is the order on the bar, and BuildBars() numbers the pictures by it,
// passing over the separators. So "loadlast" takes picture 2 and "loaddefault" picture 3. A button
// put in between needs its picture at the same place in the set.
const ListButton kListButtons[] = {
    {"loadfave", "Load from Favorites"},  {"loadopened", "Load opened catalog"}, {"loadlast", "Load last list"},
    {nullptr, nullptr},
    {"loaddefault", "Load default list"}, {"setdefault", "Set as default list"},
    {nullptr, nullptr},
    {"new", "New list"},                  {"add", "Add catalogs"},              {"remove", "Remove selected catalogs"},
    {nullptr, nullptr},
    {"loadlist", "Load list"},            {"savelist", "Save list"},
    {nullptr, nullptr},
    {"switchmain", "Switch to main window"},
};

// Digits and "." only, typed or pasted.
class SizeValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Judges characters, not numbers: an empty box and "1.2.3" are accepted here, and
    // BuildRequest() turns them away when it converts the text. Invalid makes the line edit refuse
    // the input, so a letter or a minus sign does not get into the box.
    State validate(QString &input, int &) const override
    {
        for (QChar c : input)
            if (!c.isDigit() && c != u'.')
                return Invalid;
        return Acceptable;
    }
};

} // namespace

// The search's progress: the bar, and the window kept answering (Esc above
// all) by letting queued events run every few milliseconds, never per file.
class frmSearch::Progress : public SearchProgress {
public:
    explicit Progress(frmSearch &window) : m_window(window) {}
    void SetFolderRange(int lastFolder) override { m_window.SetProgressMax(lastFolder); }
    // The bar moves when the window breathes: a value set here would
    // repaint it at once, catalog after catalog.
    void SetFolder(int folder) override { m_window.m_pendingProgress = folder; }
    // The events run first and the flag is read afterwards, so an Esc confirmed during this very
    // call stops the search now and not one call later.
    bool ShouldStop() override
    {
        m_window.PumpMessages();
        return m_window.m_stopRequested;
    }

private:
    frmSearch &m_window;
};

// The prompts of a running search: a box lets events run, so the window
// takes its busy look before anything is asked.
class frmSearch::BusyPrompts : public Prompts {
public:
    // The real prompts are picked once, when the search starts. Each method below takes the busy
    // look first and then hands its arguments on unchanged. ShowBusyLook() does nothing once the
    // look is on, so several questions in one search draw it once. A method added to Prompts needs
    // the same order here.
    explicit BusyPrompts(frmSearch &window) : m_window(window), m_prompts(window.ThePrompts()) {}
    void ShowMessage(MessageKind kind, const QString &text, const QString &title = QString()) override
    {
        m_window.ShowBusyLook();
        m_prompts.ShowMessage(kind, text, title);
    }
    Answer AskYesNo(MessageKind kind, const QString &text, const QString &title, Answer defaultButton) override
    {
        m_window.ShowBusyLook();
        return m_prompts.AskYesNo(kind, text, title, defaultButton);
    }
    Answer AskYesNoCancel(MessageKind kind, const QString &text, const QString &title, Answer defaultButton) override
    {
        m_window.ShowBusyLook();
        return m_prompts.AskYesNoCancel(kind, text, title, defaultButton);
    }
    bool AskOkCancel(MessageKind kind, const QString &text, const QString &title, Answer defaultButton) override
    {
        m_window.ShowBusyLook();
        return m_prompts.AskOkCancel(kind, text, title, defaultButton);
    }
    QString AskCatalogPassword(const QString &description) override
    {
        m_window.ShowBusyLook();
        return m_prompts.AskCatalogPassword(description);
    }
    std::optional<QString> InputText(const QString &prompt, const QString &caption, const QString &defaultText,
                                     bool multiLine) override
    {
        m_window.ShowBusyLook();
        return m_prompts.InputText(prompt, caption, defaultText, multiLine);
    }
    int ConfirmDialog(const QString &message) override
    {
        m_window.ShowBusyLook();
        return m_prompts.ConfirmDialog(message);
    }

private:
    frmSearch &m_window;
    Prompts &m_prompts;
};

// The steps depend on each other. The menus come first, because BuildBars() makes the menu bar
// from frmMenuSearch. Connect() needs the menu items and controls to exist, and RestoreLayout()
// sets check boxes and result columns made before it. The filter on the application goes in near
// the end, since eventFilter() reads controls such as cbSearch and panOptions. services.main must
// be set, as paths, settings and catalog are taken from it.
frmSearch::frmSearch(SearchServices services, QWidget *parent)
    : QMainWindow(parent), m_services(std::move(services))
{
    Q_ASSERT(m_services.main);
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QLatin1String(kIdleCaption));
    // Deletion is left to closeEvent(), which calls deleteLater() once it has decided that the
    // window may go.
    setAttribute(Qt::WA_DeleteOnClose, false);

    BuildMenus();
    BuildBars();
    BuildOptions();
    BuildStatusBar();
    Connect();
    RestoreLayout();
    SelectTab(0);
    qApp->installEventFilter(this);
    m_sinceLastPump.start();
}

// Taken off first, so that events sent while the child widgets are torn down no longer pass
// through a half-destroyed window.
frmSearch::~frmSearch()
{
    qApp->removeEventFilter(this);
}

// Here and in the two methods below, a service given for this window wins over the general one.
// Dialogs() and ThePrompts() fall back to those of the main window, which must then be set.
Desktop &frmSearch::TheDesktop() const
{
    return m_services.desktop ? *m_services.desktop : CurrentDesktop();
}

FileDialogProvider &frmSearch::Dialogs() const
{
    return m_services.dialogs ? *m_services.dialogs : *m_services.main->Services().dialogs;
}

Prompts &frmSearch::ThePrompts() const
{
    return m_services.prompts ? *m_services.prompts : *m_services.main->Services().prompts;
}

const ProgramPaths &frmSearch::Paths() const
{
    return m_services.main->Services().paths;
}

// --- building ------------------------------------------------------------------

void frmSearch::BuildMenus()
{
    // A hidden widget that carries the menu actions; CreateMenubar() gets it later to make the
    // visible bar. Its children are found by name like those of the rest of the window.
    frmMenuSearch = new QWidget(this);
    frmMenuSearch->setObjectName(QStringLiteral("frmMenuSearch"));
    frmMenuSearch->hide();
    // The name goes on the menu and on its action: MenuItem() looks for actions, and would not
    // find a top-level entry by the name of the menu alone.
    auto top = [this](const char *name, const QString &caption) {
        auto *menu = new QMenu(caption, frmMenuSearch);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        frmMenuSearch->addAction(menu->menuAction());
        return menu;
    };
    auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    QMenu *file = top("mnuFile", QStringLiteral("&File"));
    // The text after the tab is shown as a key hint and registers no shortcut. The key itself is
    // dealt with in HandleKey(), so a key changed there has to be changed in the caption too.
    item(file, "mnuFileNew", QStringLiteral("&New Search\tCtrl+N"));
    file->addSeparator();
    item(file, "mnuFileExit", QStringLiteral("E&xit"));
    QMenu *view = top("mnuView", QStringLiteral("&View"));
    QAction *gridSeparator = view->addSeparator();
    QAction *grid = item(view, "mnuViewGrid", QStringLiteral("&Gridline"));
    grid->setVisible(false);
    gridSeparator->setVisible(false);
    item(view, "mnuViewColumns", QStringLiteral("&Choose Column Details .."));
    QMenu *list = top("mnuList", QStringLiteral("&List"));
    item(list, "mnuListFave", QStringLiteral("Load from &Favorites .."));
    item(list, "mnuListOpened", QStringLiteral("Load &Opened Catalog"));
    item(list, "mnuListLast", QStringLiteral("Load &Last List"));
    list->addSeparator();
    item(list, "mnuListDefault", QStringLiteral("Load &Default List"));
    item(list, "mnuListSetDefault", QStringLiteral("&Set as Default List"));
    list->addSeparator();
    item(list, "mnuListNew", QStringLiteral("&New List"));
    item(list, "mnuListAdd", QStringLiteral("&Add Catalogs"));
    item(list, "mnuListRemove", QStringLiteral("&Remove Catalogs"));
    list->addSeparator();
    item(list, "mnuListLoad", QStringLiteral("Load L&ist .."));
    item(list, "mnuListSave", QStringLiteral("Sa&ve List .."));
    QMenu *results = top("mnuResults", QStringLiteral("&Results"));
    item(results, "mnuResultsSave", QStringLiteral("&Save Results .."));
    item(results, "mnuResultsClear", QStringLiteral("&Clear Results"));
    QMenu *help = top("mnuHelp", QStringLiteral("&Help"));
    item(help, "mnuHelpContents", QStringLiteral("&Contents\tF1"));

    // The popups of the two lists.
    mnuPopUp1 = new QMenu(this);
    mnuPopUp1->setObjectName(QStringLiteral("mnuPopUp1"));
    item(mnuPopUp1, "mnuPopListAdd", QStringLiteral("Add .."));
    item(mnuPopUp1, "mnuPopListRemove", QStringLiteral("Remove"));
    item(mnuPopUp1, "mnuPopListRemoveAll", QStringLiteral("Remove All"));
    mnuPopUp2 = new QMenu(this);
    mnuPopUp2->setObjectName(QStringLiteral("mnuPopUp2"));
    item(mnuPopUp2, "mnuPopOpen", QStringLiteral("Open\tEnter"));
    item(mnuPopUp2, "mnuPopLocate", QStringLiteral("Locate in Tamsorin\tCtrl+Enter"));
    mnuPopUp2->addSeparator();
    item(mnuPopUp2, "mnuPopExplorer", QStringLiteral("Locate in Explorer\tCtrl+Shift+Enter"));
    item(mnuPopUp2, "mnuPopChoose", QStringLiteral("Choose Program .."));
    mnuPopUp2->addSeparator();
    item(mnuPopUp2, "mnuPopCopyTo", QStringLiteral("Copy to Folder .."));
    item(mnuPopUp2, "mnuPopCopyPath", QStringLiteral("Copy Path"));
    mnuPopUp2->addSeparator();
    item(mnuPopUp2, "mnuPopSave", QStringLiteral("Save Results .."));
    item(mnuPopUp2, "mnuPopClear", QStringLiteral("Clear Results"));
    mnuPopUp2->addSeparator();
    item(mnuPopUp2, "mnuPopColumns", QStringLiteral("Choose Column Details .."));
    mnuPopUp2->addSeparator();
    item(mnuPopUp2, "mnuPopProperties", QStringLiteral("Properties"));
}

// Looks through the whole object tree of the window, so it reaches the menu bar and both popups,
// and a name must not occur twice among them. An unknown name gives null. The popup methods and
// RunSearch() count on their items being there, so renaming an item means renaming it there as
// well.
QAction *frmSearch::MenuItem(const QString &name) const
{
    return findChild<QAction *>(name);
}

// Goes through the menu bar from left to right, with the entries under a menu set in by two
// blanks: "&File", then "  &New Search\tCtrl+N" and "  E&xit". Separators and hidden entries, such
// as the grid item, are passed over.
QStringList frmSearch::MenuCaptions() const
{
    QStringList captions;
    for (QAction *top : frmMenuSearch->actions()) {
        captions << top->text();
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->isVisible())
                    captions << QStringLiteral("  ") + a->text();
    }
    return captions;
}

// Stacks the bars, the tabs and the pages from top to bottom in one layout, and makes both lists
// with their models. A page has the same index as its tab, 0 for the scope and 1 for the results,
// and SelectTab() relies on that. Tabs and pages must therefore be added in the same order.
void frmSearch::BuildBars()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    cReBar1 = new cReBar(central);
    cReBar1->setObjectName(QStringLiteral("cReBar1"));
    cReBar1->CreateRebar(central);
    outer->addWidget(cReBar1);

    cToolbar1 = new cToolbar(this, QStringLiteral("cToolbar1"));
    cToolbar1->CreateMenubar(frmMenuSearch);

    cToolbar2 = new cToolbar(this, QStringLiteral("cToolbar2"));
    cToolbar2->SetImageSource(cToolbar::ImageLists);
    cToolbar2->SetImageList(ToolbarPictures(ToolbarSet::SearchList), cToolbar::TB_SETIMAGELIST);
    cToolbar2->SetImageList(ToolbarPictures(ToolbarSet::SearchList, true), cToolbar::TB_SETDISABLEDIMAGELIST);
    cToolbar2->CreateToolbar(16, true, true, true);
    // Counts the buttons alone; separators carry no picture and get -1.
    int image = 0;
    for (const ListButton &b : kListButtons) {
        if (!b.key)
            cToolbar2->AddButton(QString(), -1, {}, 0, QString(), cToolbar::BTNS_SEP);
        else
            cToolbar2->AddButton(QLatin1String(b.tooltip), image++, {}, 0, QString(), cToolbar::BTNS_AUTOSIZE,
                                 QLatin1String(b.key));
    }
    cToolbar2->SetAutosizeButtonPadding(10);

    cbSearch = new QComboBox(central);
    cbSearch->setObjectName(QStringLiteral("cbSearch"));
    cbSearch->setEditable(true);
    // Keeps Qt from adding the typed text on Enter; RunSearch() fills the drop-down from m_history
    // itself.
    cbSearch->setInsertPolicy(QComboBox::NoInsert);
    // The drop-down offers the texts used before; typing never completes
    // one of them, or Enter would search a longer text than the one typed.
    cbSearch->setCompleter(nullptr);
    cbSearch->setMinimumContentsLength(24);
    cbSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbSearch->setMinimumWidth(Px(3000));

    cToolbar3 = new cToolbar(this, QStringLiteral("cToolbar3"));
    cToolbar3->SetImageSource(cToolbar::ImageLists);
    // The search bar's pictures: catalog (the status icon), search now,
    // search web.
    QList<QPixmap> normal = ToolbarPictures(ToolbarSet::SearchBar);
    QList<QPixmap> disabled = ToolbarPictures(ToolbarSet::SearchBar, true);
    cToolbar3->SetImageList(normal, cToolbar::TB_SETIMAGELIST);
    cToolbar3->SetImageList(disabled, cToolbar::TB_SETDISABLEDIMAGELIST);
    cToolbar3->CreateToolbar(16, true, true, false);
    cToolbar3->AddControl(cbSearch, {}, QStringLiteral("combosearch"));
    cToolbar3->SetControlStretch(QStringLiteral("combosearch"), true);
    cToolbar3->AddButton(QString(), -1, {}, 0, QString(), cToolbar::BTNS_SEP);
    cToolbar3->AddButton(QStringLiteral("Search Now"), 1, {}, 0, QStringLiteral(" Search Now"),
                         cToolbar::BTNS_AUTOSIZE, QStringLiteral("searchnow"));
    cToolbar3->AddButton(QString(), -1, {}, 0, QString(), cToolbar::BTNS_SEP);
    cToolbar3->AddButton(QStringLiteral("Search Web"), 2, {}, 0, QStringLiteral(" Search Web"),
                         cToolbar::BTNS_AUTOSIZE, QStringLiteral("searchweb"));

    cReBar1->AddBandByHwnd(cToolbar1->hWnd(), QString(), true, false, QStringLiteral("menubar"));
    cReBar1->AddBandByHwnd(cToolbar2->hWnd(), QString(), true, false, QStringLiteral("standardbar"));
    cReBar1->AddBandByHwnd(cToolbar3->hWnd(), QStringLiteral("Search"), true, false, QStringLiteral("searchbar"));

    // The tabs over the two pages: the search list with the options beside
    // it, and the results over the whole width.
    Tab1 = new QTabBar(central);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    Tab1->addTab(QStringLiteral("Search Scope"));
    Tab1->addTab(QStringLiteral("Search Results"));
    Tab1->setExpanding(false);
    Tab1->setDrawBase(true);
    outer->addWidget(Tab1);

    pages = new QStackedWidget(central);
    pages->setObjectName(QStringLiteral("pages"));
    auto *scope = new QWidget(pages);
    scope->setObjectName(QStringLiteral("scopePage"));
    auto *scopeLayout = new QHBoxLayout(scope);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    scopeLayout->setSpacing(2);
    listModel = new CatalogListModel(this);
    // Every listed catalog shows the catalog picture of the search bar.
    const QList<QPixmap> searchBarPictures = ToolbarPictures(ToolbarSet::SearchBar);
    if (!searchBarPictures.isEmpty())
        listModel->SetRowIcon(QIcon(searchBarPictures.front()));
    ListView1 = new QTreeView(scope);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(listModel);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(false);
    // One width for each of the five columns, raised where the header text needs more. The model
    // has to be set before this, since a header without a model has no sections to resize.
    const double listWidths[] = {2200, 1000, 2000, 2500, 2500};
    for (int c = 0; c < 5; ++c)
        ListView1->header()->resizeSection(c, std::max(Px(listWidths[c]), ListView1->header()->sectionSizeHint(c)));
    scopeLayout->addWidget(ListView1, 1);
    panOptions = new cSBPanel(scope);
    panOptions->setObjectName(QStringLiteral("panOptions"));
    panOptions->setScrollBars(2);
    scopeLayout->addWidget(panOptions, 0);
    pages->addWidget(scope);

    resultModel = new SearchResultModel(this);
    // Folders and files show the pictures of the main window's file list.
    resultModel->SetImageSource(&m_services.main->ListImages());
    // A search finds hundreds of thousands of rows: the results are a report
    // table, which does no work for the rows out of sight.
    ListView2 = new ReportTableView(pages);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setModel(resultModel);
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView2->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView2->horizontalHeader()->setSectionsClickable(true);
    pages->addWidget(ListView2);
    outer->addWidget(pages, 1);
    setCentralWidget(central);

    for (QAbstractItemView *view : std::initializer_list<QAbstractItemView *>{ListView1, ListView2}) {
        view->setItemDelegate(new GridLineDelegate(view));
        ListViewSetGridLines(view, m_services.main->Settings()[ShowGrid] == 1);
    }
}

// Builds the option frames inside the scrolling panel. The index of a frame is its slot in Frame1
// and part of its object name, not its place on screen: from top to bottom they are 0, 1, 4, 2, 3.
// The ticks set here are starting values; RestoreLayout() later replaces those that the settings
// know.
void frmSearch::BuildOptions()
{
    QWidget *contents = panOptions->Contents();
    auto *column = new QVBoxLayout(contents);
    column->setContentsMargins(Px(210) / 2, 4, Px(210) / 2, 4);
    auto frame = [&](int index, const QString &caption) {
        auto *box = new QGroupBox(caption, contents);
        box->setObjectName(QStringLiteral("Frame1_%1").arg(index));
        Frame1[static_cast<std::size_t>(index)] = box;
        column->addWidget(box);
        return box;
    };
    auto check = [](QWidget *parent, const char *name, const QString &caption, bool on) {
        auto *box = new QCheckBox(caption, parent);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
        return box;
    };

    // Search Method
    QGroupBox *method = frame(0, QStringLiteral("Search Method"));
    auto *m = new QVBoxLayout(method);
    // Both radio buttons have the same parent, so Qt treats them as one group and switching one on
    // switches the other off.
    optSearch[0] = new QRadioButton(QStringLiteral("Normal search"), method);
    optSearch[0]->setObjectName(QStringLiteral("optSearch_0"));
    optSearch[0]->setChecked(true);
    chkWholeword = check(method, "chkWholeword", QStringLiteral("Search whole word "), false);
    optSearch[1] = new QRadioButton(QStringLiteral("Similarity search"), method);
    optSearch[1]->setObjectName(QStringLiteral("optSearch_1"));
    Slider1 = new QSlider(Qt::Horizontal, method);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    // Ten steps of ten percent: 7 stands for 70, and BuildRequest() multiplies by 10 just as the
    // label does. The first text of the label is written out below, because the slider's signal is
    // not connected before Connect(); it has to agree with the starting value.
    Slider1->setRange(0, 10);
    Slider1->setValue(7);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setPageStep(1);
    lblSimilar = new QLabel(QStringLiteral("70 % and above"), method);
    lblSimilar->setObjectName(QStringLiteral("lblSimilar"));
    // The label works as a button: a click on it puts the slider back to 7, in eventFilter().
    lblSimilar->setCursor(Qt::PointingHandCursor);
    lblSimilar->installEventFilter(this);
    m->addWidget(optSearch[0]);
    auto *indent = new QHBoxLayout;
    indent->addSpacing(16);
    indent->addWidget(chkWholeword);
    m->addLayout(indent);
    m->addWidget(optSearch[1]);
    m->addWidget(Slider1);
    m->addWidget(lblSimilar);

    // Search In
    QGroupBox *in = frame(1, QStringLiteral("Search In"));
    auto *i = new QVBoxLayout(in);
    chkFilename = check(in, "chkFilename", QStringLiteral("File name"), true);
    chkFoldername = check(in, "chkFoldername", QStringLiteral("Folder name"), true);
    chkComment = check(in, "chkComment", QStringLiteral("Comment"), true);
    chkMp3 = check(in, "chkMp3", QStringLiteral("MP3 (ID3) Tag"), true);
    chkArchive = check(in, "chkArchive", QStringLiteral("Zip, 7-Zip, Rar, Ace, Cab"), true);
    for (QCheckBox *b : {chkFilename, chkFoldername, chkComment, chkMp3, chkArchive})
        i->addWidget(b);

    // Search Options
    QGroupBox *opts = frame(4, QStringLiteral("Search Options"));
    auto *o = new QVBoxLayout(opts);
    chkSkipPassword = check(opts, "chkSkipPassword", QStringLiteral("Skip password protected catalogs"), true);
    chkClearResults = check(opts, "chkClearResults", QStringLiteral("Clear previous search results"), true);
    o->addWidget(chkSkipPassword);
    o->addWidget(chkClearResults);

    // The order has to match the filter kinds, as BuildRequest() takes the index in the box for
    // the kind. The "any" text is put in front for each box, so " Equal" has index 1 and "
    // Between" index 4.
    const QStringList kinds{QStringLiteral(" Equal"), QStringLiteral(" At least"), QStringLiteral(" At most"),
                            QStringLiteral(" Between")};
    // File Size
    QGroupBox *size = frame(2, QStringLiteral("File Size"));
    auto *s = new QGridLayout(size);
    cbSize = new QComboBox(size);
    cbSize->setObjectName(QStringLiteral("cbSize"));
    cbSize->addItems(QStringList{QStringLiteral(" Any size")} + kinds);
    txtSize1 = new QLineEdit(QStringLiteral("0"), size);
    txtSize1->setObjectName(QStringLiteral("txtSize1"));
    txtSize2 = new QLineEdit(QStringLiteral("0"), size);
    txtSize2->setObjectName(QStringLiteral("txtSize2"));
    for (QLineEdit *box : {txtSize1, txtSize2}) {
        box->setAlignment(Qt::AlignRight);
        // Both boxes start disabled because the choice above starts at " Any size"; SizeChoice()
        // enables them as needed.
        box->setEnabled(false);
        box->setValidator(new SizeValidator(box));
        box->installEventFilter(this);
    }
    s->addWidget(cbSize, 0, 0, 1, 3);
    s->addWidget(txtSize1, 1, 0);
    s->addWidget(txtSize2, 1, 1);
    auto *kb = new QLabel(QStringLiteral("KB"), size);
    kb->setObjectName(QStringLiteral("lblKB"));
    s->addWidget(kb, 1, 2);

    // Date Modified
    QGroupBox *date = frame(3, QStringLiteral("Date Modified"));
    auto *d = new QGridLayout(date);
    cbDate = new QComboBox(date);
    cbDate->setObjectName(QStringLiteral("cbDate"));
    cbDate->addItems(QStringList{QStringLiteral(" Any date")} + kinds);
    txtDate1 = new QDateEdit(QDate::currentDate(), date);
    txtDate1->setObjectName(QStringLiteral("txtDate1"));
    txtDate2 = new QDateEdit(QDate::currentDate(), date);
    txtDate2->setObjectName(QStringLiteral("txtDate2"));
    for (QDateEdit *box : {txtDate1, txtDate2}) {
        box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        box->setToolTip(QStringLiteral("DD/MM/YYYY"));
        box->setCalendarPopup(true);
        box->setEnabled(false);
    }
    d->addWidget(cbDate, 0, 0, 1, 2);
    d->addWidget(txtDate1, 1, 0);
    d->addWidget(txtDate2, 1, 1);

    // The frames in their order down the panel.
    for (int index : {0, 1, 4, 2, 3})
        column->addWidget(Frame1[static_cast<std::size_t>(index)]);
    column->addStretch(1);
    panOptions->Relayout();
    // As wide as its widest frame, plus the scroll bar.
    panOptions->setFixedWidth(std::max(column->minimumSize().width(), Px(3825)) +
                              panOptions->verticalScrollBar()->sizeHint().width() + 2 * panOptions->frameWidth());
}

void frmSearch::BuildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    m_findIcon = new QLabel(StatusBar1);
    m_findIcon->setObjectName(QStringLiteral("imgFind"));
    const QList<QPixmap> pictures = ToolbarPictures(ToolbarSet::SearchBar);
    if (!pictures.isEmpty())
        m_findIcon->setPixmap(pictures.front());
    StatusBar1->addWidget(m_findIcon);
    m_panel1 = new QLabel(QStringLiteral("Ready"), StatusBar1);
    m_panel1->setObjectName(QStringLiteral("StatusPanel1"));
    m_panel1->setTextFormat(Qt::PlainText); // it names the catalog being searched
    StatusBar1->addWidget(m_panel1, 1);
    m_panel2 = new QWidget(StatusBar1);
    m_panel2->setObjectName(QStringLiteral("StatusPanel2"));
    m_panel2->setFixedWidth(Px(2000));
    StatusBar1->addPermanentWidget(m_panel2);
    ProgressBar1.SetWidth(1905);
    ProgressBar1.SetHeight(225);
    ProgressBar1.SetLeft(40);
    ProgressBar1.SetTop(30);
    ProgressBar1.Create(m_panel2);
    if (QProgressBar *bar = ProgressBar1.hWnd()) {
        bar->setObjectName(QStringLiteral("ProgressBar1"));
        bar->setTextVisible(false);
    }
    // Bar and panel stay hidden until ShowBusyLook() calls for them, so a quick search does not
    // show them at all.
    ProgressBar1.SetVisible(false);
    m_panel2->setVisible(false);
}

void frmSearch::Connect()
{
    // Connects a menu item by its name and passes over a name that is not found. The popups have
    // items of their own under other names, so a command that stands in the menu bar and in a
    // popup is connected once for each.
    auto on = [this](const char *name, auto &&slot) {
        if (QAction *a = MenuItem(QLatin1String(name)))
            connect(a, &QAction::triggered, this, slot);
    };
    on("mnuFileNew", [this] { NewSearch(); });
    on("mnuFileExit", [this] { close(); });
    // The chooser is kept out while a search runs, because applying its choice empties and
    // rebuilds the model to which the search will add its rows.
    on("mnuViewColumns", [this] {
        if (m_services.columnChooser && SearchIdle())
            m_services.columnChooser(this);
    });
    on("mnuListFave", [this] { LoadListFromFavorites(); });
    on("mnuListOpened", [this] { ListLoadOpened(); });
    on("mnuListLast", [this] { ListLoadLast(); });
    on("mnuListDefault", [this] { ListLoadDefault(); });
    on("mnuListSetDefault", [this] { SetAsDefaultSearchList(); });
    on("mnuListNew", [this] { ListClear(); });
    on("mnuListAdd", [this] { ListAdd(); });
    on("mnuListRemove", [this] { RemoveSelectedListCatalogs(); });
    on("mnuListLoad", [this] { OpenSearchList(QString()); });
    on("mnuListSave", [this] { SaveSearchList(QString()); });
    on("mnuResultsSave", [this] { SaveResults(); });
    on("mnuResultsClear", [this] { ClearResults(); });
    on("mnuHelpContents", [this] {
        if (m_services.main->hooks.help)
            m_services.main->hooks.help(QString());
    });
    on("mnuPopListAdd", [this] { ListAdd(); });
    on("mnuPopListRemove", [this] { RemoveSelectedListCatalogs(); });
    on("mnuPopListRemoveAll", [this] { ListClear(); });
    on("mnuPopOpen", [this] { OpenResult(); });
    on("mnuPopLocate", [this] { LocateResultInMain(); });
    on("mnuPopExplorer", [this] { LocateResultInExplorer(); });
    on("mnuPopChoose", [this] { ChooseProgramForResult(); });
    on("mnuPopCopyTo", [this] { CopyResultToFolder(); });
    on("mnuPopCopyPath", [this] { CopyResultPath(); });
    on("mnuPopSave", [this] { SaveResults(); });
    on("mnuPopClear", [this] { ClearResults(); });
    on("mnuPopColumns", [this] {
        if (m_services.columnChooser && SearchIdle())
            m_services.columnChooser(this);
    });
    on("mnuPopProperties", [this] { ResultProperties(); });

    // The buttons are told apart by key, so moving one along the bar does not change what it does.
    connect(cToolbar2, &cToolbar::ButtonClick, this, [this](int index) { ListToolbarClick(cToolbar2->ButtonKey(index)); });
    connect(cToolbar3, &cToolbar::ButtonClick, this, [this](int index) {
        const QString key = cToolbar3->ButtonKey(index);
        if (key == QLatin1String("searchnow"))
            RunSearch();
        else if (key == QLatin1String("searchweb"))
            SearchWeb();
    });
    connect(Tab1, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ShowListPopup(ListView1->viewport()->mapToGlobal(pos)); });
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ShowResultsPopup(ListView2->viewport()->mapToGlobal(pos)); });
    connect(ListView1, &QAbstractItemView::doubleClicked, this, [this] { OpenSelectedListCatalog(); });
    connect(ListView2, &QAbstractItemView::doubleClicked, this, [this] { OpenResult(); });
    // A second click on the same column turns the order round, and another column starts
    // ascending. The sorted rows are copied back to m_list because removing and opening take a row
    // of the view as an index into m_list.rows. If the model alone were sorted, they would act on
    // another catalog than the selected one.
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_list.rows.empty())
            return;
        m_listSortOrder = column == m_listSortColumn && m_listSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                              : Qt::AscendingOrder;
        m_listSortColumn = column;
        listModel->sort(column, m_listSortOrder);
        // Sorted once: rows added later go to the end.
        m_list.rows = listModel->Rows();
    });
    // Turns the order in the same way as the list above. The results live in the model alone, so
    // nothing has to be copied back. The status is set before the sort, which holds the window up.
    // With 2500 rows a click on the size column asks for patience, while a click on most others
    // says just "Sorting...".
    connect(ListView2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int rows = resultModel->rowCount();
        const QString key = column < static_cast<int>(resultModel->Columns().size())
                                ? resultModel->Columns()[static_cast<std::size_t>(column)].key
                                : QString();
        m_resultSortOrder = column == m_resultSortColumn && m_resultSortOrder == Qt::AscendingOrder
                                ? Qt::DescendingOrder
                                : Qt::AscendingOrder;
        m_resultSortColumn = column;
        const bool slow = rows > 2000 && (key == QLatin1String("size") || key == QLatin1String("date"));
        SetStatusText(slow ? QStringLiteral("Sorting...  Please wait") : QStringLiteral("Sorting..."));
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        resultModel->sort(column, m_resultSortOrder);
        QGuiApplication::restoreOverrideCursor();
        SetStatusText(QString::number(resultModel->rowCount()) + QStringLiteral(" objects found"));
    });

    // Options and their interlocks.
    connect(optSearch[1], &QRadioButton::toggled, this, [this](bool on) {
        // Similarity and whole word exclude each other from both sides: similarity clears and
        // disables the whole-word box, and ticking whole word selects the normal search. Clearing
        // the box does nothing in the handler below, so the two do not call each other in a
        // circle.
        if (on)
            chkWholeword->setChecked(false);
        chkWholeword->setEnabled(!on);
    });
    connect(chkWholeword, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            optSearch[0]->setChecked(true);
    });
    // Taking hold of the slider or moving it by key or click selects the similarity search.
    // setValue(), as used by NewSearch() and the label, raises neither of these two signals: it
    // changes the percentage text through valueChanged and leaves the method as it is.
    connect(Slider1, &QSlider::sliderPressed, this, [this] { optSearch[1]->setChecked(true); });
    connect(Slider1, &QSlider::actionTriggered, this, [this] { optSearch[1]->setChecked(true); });
    connect(Slider1, &QSlider::valueChanged, this,
            [this](int value) { lblSimilar->setText(QString::number(value * 10) + QStringLiteral(" % and above")); });
    connect(cbSize, &QComboBox::activated, this, [this](int index) { SizeChoice(index); });
    connect(cbDate, &QComboBox::activated, this, [this](int index) { DateChoice(index); });
    // With strong focus the wheel alone does not focus a control. Combo boxes and date boxes take
    // the focus from the wheel by default; eventFilter() would then find a focused control and let
    // the wheel change its value.
    for (QWidget *control : std::initializer_list<QWidget *>{cbSize, cbDate, txtDate1, txtDate2, Slider1})
        control->setFocusPolicy(Qt::StrongFocus);
    cbSearch->installEventFilter(this);
    if (cbSearch->lineEdit())
        cbSearch->lineEdit()->installEventFilter(this);
    ListView1->installEventFilter(this);
    ListView2->installEventFilter(this);
}

// Runs when the user picks a kind, and from NewSearch(). The first box is in use for all kinds but
// "any", the second for " Between" alone: " At most" enables txtSize1 and leaves txtSize2
// disabled. The focus moves to the first bound, ready for typing.
void frmSearch::SizeChoice(int index)
{
    txtSize1->setEnabled(index != kFilterAny);
    txtSize2->setEnabled(index == kFilterBetween);
    if (index != kFilterAny)
        txtSize1->setFocus();
}

// The same rule as in SizeChoice(), for the two dates.
void frmSearch::DateChoice(int index)
{
    txtDate1->setEnabled(index != kFilterAny);
    txtDate2->setEnabled(index == kFilterBetween);
    if (index != kFilterAny)
        txtDate1->setFocus();
}

// --- layout in the settings ----------------------------------------------------------

void frmSearch::RestoreLayout()
{
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1280, 1024);
    const SearchLayout layout =
        RestoreSearchLayout(Paths().settingsPath, PixelsToTwips(screen.width()), PixelsToTwips(screen.height()));
    // A missing or smaller size becomes 12000 by 9000 twips, so a stored width of 8000 is raised
    // to 12000. The screen has the last word: where it is smaller, resize() gets the available
    // size.
    const int width = Px(std::max(layout.width.value_or(12000), 12000.0));
    const int height = Px(std::max(layout.height.value_or(9000), 9000.0));
    resize(std::min(width, screen.width()), std::min(height, screen.height()));
    // The place is used when both coordinates are stored. It comes after resize(), because size()
    // is part of the rectangle that is fitted to the screen.
    if (layout.left && layout.top)
        move(KeptOnDesktop(QRect(QPoint(Px(*layout.left), Px(*layout.top)), size()), screen).topLeft());
    // State 2 is maximized, as SaveLayout() writes it. A window that was minimized, state 1, opens
    // normal.
    if (layout.state && *layout.state == 2)
        setWindowState(Qt::WindowMaximized);
    // The order is that of snapshot.boxes in SaveLayout(), with the archive before the MP3 tag,
    // unlike the order on screen. The two lists must change together, or ticks would come back on
    // the wrong boxes.
    QCheckBox *boxes[] = {chkFilename, chkFoldername, chkComment, chkArchive, chkMp3, chkSkipPassword, chkClearResults};
    for (std::size_t i = 0; i < layout.boxes.size(); ++i)
        boxes[i]->setChecked(layout.boxes[i]);
    ApplyResultColumns();
}

// Rebuilds the result columns from the settings, at the start and after the column chooser. The
// rows are cleared on the way, which is why the chooser asks beforehand. Columns and widths are
// collected side by side, so entry i of both belongs to the same section of the header.
void frmSearch::ApplyResultColumns()
{
    // The screen size is passed as 0, since just the columns of the layout are used here.
    const SearchLayout layout = RestoreSearchLayout(Paths().settingsPath, 0, 0);
    const std::vector<ListColumn> &all = SearchListColumns();
    // The Name column always comes first, with its stored width; a width
    // that is missing or 0 takes the default.
    std::vector<SearchResultColumn> columns;
    std::vector<int> widths;
    columns.push_back({all.front().key, all.front().caption});
    double nameWidth = all.front().defaultWidth;
    // Takes the width of the entry with index 0, wherever it stands in the stored order. The
    // second loop leaves that entry out, so Name is not added twice, and it also leaves out
    // indexes beyond the known columns, which would reach past the end of the table.
    for (const ShownColumn &c : layout.columns)
        if (c.index == 0 && c.width > 0)
            nameWidth = c.width;
    widths.push_back(Px(nameWidth));
    for (const ShownColumn &c : layout.columns) {
        if (c.index <= 0 || c.index >= static_cast<int>(all.size()))
            continue;
        const ListColumn &column = all[static_cast<std::size_t>(c.index)];
        columns.push_back({column.key, column.caption});
        widths.push_back(Px(c.width > 0 ? c.width : column.defaultWidth));
    }
    // The model gets its columns before the widths are set, as the sections of the header and
    // their size hints come from the model.
    resultModel->Clear();
    resultModel->SetColumns(columns);
    // The stored widths were made for a narrower font: a header or a date
    // never shows cut.
    const QFontMetrics metrics(ListView2->font());
    const int dateWidth =
        metrics.horizontalAdvance(DateTimeText(QDate(2028, 12, 28), QTime(23, 58, 58), QLocale())) + 16;
    // Sizes are shown in KB: a film of several gigabytes reads whole.
    const int sizeWidth = metrics.horizontalAdvance(FormatSizeKB(u"10000000000", QLocale())) + 16;
    QHeaderView *header = ListView2->horizontalHeader();
    // A column gets the largest of its stored width, the need of its header and, for dates and
    // sizes, the sample text. A stored width of 60 pixels with a header of 75 and a date text of
    // 130 gives 130.
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) {
        int width = std::max(widths[static_cast<std::size_t>(i)], header->sectionSizeHint(i));
        const QString &key = columns[static_cast<std::size_t>(i)].key;
        if (key == QLatin1String("date") || key == QLatin1String("datepic"))
            width = std::max(width, dateWidth);
        if (key == QLatin1String("size"))
            width = std::max(width, sizeWidth);
        header->resizeSection(i, width);
    }
    // No column has the number -1, so the next click on a header sorts ascending, whichever column
    // it is.
    m_resultSortColumn = -1;
}

void frmSearch::SaveLayout()
{
    SearchSnapshot snapshot;
    snapshot.state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    // For a maximized or minimized window this is the size and place it goes back to, which would
    // be lost if the present geometry were stored. The plain geometry stands in where Qt has no
    // normal one.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    // The place is the frame's, as move() takes it back at the next start;
    // the inner place would move the window down by its title bar each time.
    const QPoint frameOffset = geometry().topLeft() - pos();
    // With the frame at 100, 100, a border of 8 and a title bar of 30, geometry() starts at 108,
    // 130 and the offset is 8, 30. Taking it off gives 100, 100 again.
    snapshot.left = PixelsToTwips(normal.left() - frameOffset.x());
    snapshot.top = PixelsToTwips(normal.top() - frameOffset.y());
    snapshot.width = PixelsToTwips(normal.width());
    snapshot.height = PixelsToTwips(normal.height());
    const auto &columns = resultModel->Columns();
    // Section i shows column i of the model, as ApplyResultColumns() laid them out. The key goes
    // along with the width, so a width stays tied to its column whatever the position.
    for (std::size_t i = 0; i < columns.size(); ++i)
        snapshot.shownColumns.push_back(
            {columns[i].key, PixelsToTwips(ListView2->horizontalHeader()->sectionSize(static_cast<int>(i)))});
    snapshot.boxes = {chkFilename->isChecked(), chkFoldername->isChecked(), chkComment->isChecked(),
                      chkArchive->isChecked(),  chkMp3->isChecked(),        chkSkipPassword->isChecked(),
                      chkClearResults->isChecked()};
    SaveSearchLayout(Paths().settingsPath, snapshot);
}

// --- tabs, status and progress ---------------------------------------------------------

void frmSearch::SelectTab(int tab)
{
    // setCurrentIndex() raises currentChanged, whose handler calls this method again with the tab
    // now current. That inner call switches the page, so this one has to return. A tab that is
    // current already raises no signal and goes straight on to the page.
    if (Tab1->currentIndex() != tab) {
        Tab1->setCurrentIndex(tab); // comes back here
        return;
    }
    pages->setCurrentIndex(tab);
    // The focus goes to the list of the page, so Enter and the other keys of the list work without
    // a click. RunSearch() needs this too: its Esc arrives by way of ListView2.
    if (tab == 0)
        ListView1->setFocus();
    else
        ListView2->setFocus();
}

int frmSearch::CurrentTab() const
{
    return Tab1->currentIndex();
}

// A minimized window is just restored and activated. Otherwise the window is shown first and then
// fitted to the screen, before it is raised above the others.
void frmSearch::Show()
{
    if (isMinimized()) {
        RestoreAndActivate(this);
        return;
    }
    show();
    KeepInsideScreenAtFirstShow(this);
    raise();
    activateWindow();
}

// A last folder of 0 still makes a maximum of 1, so that the bar has something to fill.
void frmSearch::SetProgressMax(double max)
{
    ProgressBar1.SetMax(std::max(max, 1.0));
}

// A value past the maximum is cut to it: 12 with a maximum of 10 shows as 10.
void frmSearch::SetProgressValue(double value)
{
    ProgressBar1.SetValue(std::min(value, ProgressBar1.Max()));
}

void frmSearch::SetStatusText(const QString &text)
{
    m_panel1->setText(text);
    // A sort or a save holds the window while it works: what it says
    // beforehand ("Sorting...  Please wait", "Saving...") is shown now,
    // not only once the work is done.
    if (m_panel1->isVisible())
        m_panel1->repaint();
}

QString frmSearch::StatusText() const
{
    return m_panel1->text();
}

// Called by the search over and over, it returns at once until m_pumpMs have passed since the last
// time. Then the busy look and the latest status and progress are put up, and queued events run.
// Values that came in between are gone, as newer ones replaced them while they waited. A null text
// and -1 mean that nothing is waiting. The clock restarts after the events, so a question that was
// on screen does not use up the next interval.
void frmSearch::PumpMessages()
{
    if (m_sinceLastPump.elapsed() < m_pumpMs)
        return;
    ShowBusyLook();
    if (!m_pendingStatus.isNull()) {
        SetStatusText(m_pendingStatus);
        m_pendingStatus = QString();
    }
    if (m_pendingProgress >= 0) {
        SetProgressValue(m_pendingProgress);
        m_pendingProgress = -1;
    }
    // Keys and clicks are handled inside this call, so HandleKey(), closeEvent() and the menu
    // commands can run in the middle of a search. That is why so many of them ask SearchIdle().
    QCoreApplication::processEvents();
    m_sinceLastPump.restart();
}

// Goes from Due to On once in a search. RunSearch() sets Due at the start and Off at the end, and
// the first pump or question in between brings the look up; a search that ends before either is
// not drawn busy at all. The state changes before the drawing, so a call made from within finds
// nothing left to do.
void frmSearch::ShowBusyLook()
{
    if (m_busyLook != BusyLook::Due)
        return;
    m_busyLook = BusyLook::On;
    SetSearchBusyUI(true);
    ShowSearchProgress(true);
}

// Override cursors are stacked: two calls with true need two with false before the normal cursor
// is back. With nothing on the stack, false does nothing.
void frmSearch::SetWaitCursor(bool wait)
{
    if (wait)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void frmSearch::ShowWarning(const QString &message)
{
    ThePrompts().ShowMessage(MessageKind::Warning, message);
}

// The bar goes back to its minimum before it appears, or it would come up with the end of the
// search before.
void frmSearch::ShowSearchProgress(bool show)
{
    if (show)
        ProgressBar1.SetValue(ProgressBar1.Min());
    m_panel2->setVisible(show);
    ProgressBar1.SetVisible(show);
}

// --- the search list -----------------------------------------------------------------

void frmSearch::RefreshListModel()
{
    // The model shows what it was given last, so a change to m_list.rows becomes visible with this
    // call and not earlier. Methods that add many paths call it once at the end.
    listModel->SetRows(m_list.rows);
}

// A row out of range is ignored, and callers count on it: SelectListRow(0) does nothing after the
// last catalog was removed, and neither does rowCount() - 1, which is -1 for an empty list.
void frmSearch::SelectListRow(int row)
{
    if (row < 0 || row >= listModel->rowCount())
        return;
    const QModelIndex index = listModel->index(row, 0);
    ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    ListView1->scrollTo(index);
}

QStringList frmSearch::ListPaths() const
{
    return m_list.Paths();
}

// The number of rows before and after tells whether the path went in. False means that the list is
// as it was, and the model is then left alone.
bool frmSearch::AddCatalogToSearchList(const QString &path)
{
    const std::size_t before = m_list.rows.size();
    m_list.Add(path);
    if (m_list.rows.size() == before)
        return false;
    RefreshListModel();
    return true;
}

// The sort column is forgotten along with the rows, so that the first click on a header of the
// next list sorts ascending.
void frmSearch::ListClear()
{
    if (m_list.rows.empty())
        return;
    m_list.rows.clear();
    m_listSortColumn = -1;
    RefreshListModel();
}

// Keeps a listed catalog in the list under its new path. The model is given the rows again when
// Follow() reports a change.
void frmSearch::CatalogFileMoved(const QString &oldPath, const QString &newPath)
{
    if (m_list.Follow(oldPath, newPath))
        RefreshListModel();
}

// Replaces the list with the catalog open in the main window; if none is open, the list stays. A
// list of two or more is first written as the last list, so that ListLoadLast() can bring it back.
// A single entry is not written: using this command twice would otherwise replace the longer list
// with one catalog. A failed write is counted and does not hold up the change.
void frmSearch::ListLoadOpened()
{
    const QString current = m_services.main->Catalog().currentCatalogPath;
    if (current.isEmpty())
        return;
    if (m_list.rows.size() > 1 && !WriteSearchListFile(Paths().settingsFolder + QLatin1String(kLastSearchListName), m_list.Paths()))
        CountFailedSettingsWrite();
    ListClear();
    AddCatalogToSearchList(current);
}

// A missing last list is passed over without a word, whereas a missing default list brings up a
// message.
void frmSearch::ListLoadLast()
{
    const QString path = Paths().settingsFolder + QLatin1String(kLastSearchListName);
    if (QFileInfo::exists(path))
        OpenSearchList(path);
}

void frmSearch::ListLoadDefault()
{
    const QString path = Paths().settingsFolder + QLatin1String(kDefaultSearchListName);
    if (!QFileInfo::exists(path)) {
        ThePrompts().ShowMessage(MessageKind::Warning, QStringLiteral("Please define a default search list first."));
        return;
    }
    OpenSearchList(path);
}

// Adds the catalogs of a favorites folder and, with recurse, of the folders below it. A folder
// number outside the favorites does nothing. The model is refreshed once after the walk.
void frmSearch::ListAddFave(int folder, bool recurse)
{
    const FavoritesList &favorites = m_services.main->Favorites();
    if (folder < 0 || folder > favorites.LastFolder())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<int> parents = FavoritesParents(favorites);
    // The folder, then (with recurse) its subfolders depth first, each in
    // the list's order.
    std::vector<int> pending{folder};
    while (!pending.empty()) {
        const int f = pending.back();
        pending.pop_back();
        for (const QString &path : FolderCatalogs(favorites, f))
            m_list.Add(path);
        if (!recurse)
            break;
        // Goes from the last folder down to the first, because the folder pushed last is taken off
        // first. With 1 and 3 under 0, and 2 under 1: 0 pushes 3 and then 1; 1 comes off and
        // pushes 2; the order is 0, 1, 2, 3. Pushing upwards would visit 3 before 1.
        for (int child = favorites.LastFolder(); child >= 0; --child)
            if (parents[static_cast<std::size_t>(child)] == f)
                pending.push_back(child);
    }
    RefreshListModel();
    QGuiApplication::restoreOverrideCursor();
}

// A cancelled dialog changes nothing. Afterwards the last row is selected, which brings the end of
// the list into view, and the focus goes to the search box, where the text is typed next.
void frmSearch::ListAdd()
{
    QStringList paths;
    if (!ShowOpenMultiDialog(Dialogs(), paths, QStringLiteral("Tamsorin Catalog Files (*.tmc)|*.tmc"),
                             QStringLiteral("Add Catalogs"), m_services.main->Settings().openPath))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString &path : paths)
        m_list.Add(path);
    RefreshListModel();
    QGuiApplication::restoreOverrideCursor();
    SelectListRow(listModel->rowCount() - 1);
    cbSearch->setFocus();
}

// Clearing and adding are separate answers of the picker: with ClearList off, the folder's
// catalogs join those already listed. An empty key, or one that is not found in the favorites,
// adds nothing. ListAddFave() sets a wait cursor inside this one; both are taken back in turn, so
// the cursor stack comes out even.
void frmSearch::LoadListFromFavorites()
{
    if (!m_services.favoritesBrowser)
        return;
    const FavoritesBrowserResult pick = m_services.favoritesBrowser(
        this,
        QStringLiteral("Please select a folder. Tip: press SHIFT and click OK to add catalogs without clearing the "
                       "search list."),
        false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (pick.ClearList) {
        m_list.rows.clear();
        RefreshListModel();
    }
    if (!pick.FolderKey.isEmpty()) {
        const int folder = FindFavoritesFolder(m_services.main->Favorites(), pick.FolderKey);
        if (folder >= 0)
            ListAddFave(folder, pick.Recurse);
    }
    QGuiApplication::restoreOverrideCursor();
}

// An empty list and no stored default end in a warning. An empty list with a stored default offers
// to remove that file, with No as the preset answer because the file is deleted. A list with
// catalogs replaces a stored default after a question, and is written without one where no default
// exists.
void frmSearch::SetAsDefaultSearchList()
{
    const QString path = Paths().settingsFolder + QLatin1String(kDefaultSearchListName);
    const bool present = QFileInfo::exists(path);
    if (m_list.rows.empty()) {
        if (!present) {
            ThePrompts().ShowMessage(MessageKind::Warning, QLatin1String(kEmptySearchListMessage));
            return;
        }
        if (ThePrompts().AskYesNo(MessageKind::Question, QStringLiteral("Remove current Default Search List?"),
                                  QString(), Answer::No) == Answer::Yes)
            QFile::remove(path);
        return;
    }
    if (present && ThePrompts().AskYesNo(MessageKind::Question, QStringLiteral("Replace current Default Search List?"))
                       != Answer::Yes)
        return;
    SaveSearchList(path);
}

// Erases from the bottom up, because erasing a row moves those below it. With rows 1 and 3 of five
// selected, 3 goes first and 1 is still in its place; the other way round, the former row 4 would
// go instead of 3. The numbers come from the view and fit m_list.rows because both are kept in the
// same order.
void frmSearch::RemoveSelectedListCatalogs()
{
    QList<int> rows;
    for (const QModelIndex &index : ListView1->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty())
        return;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        if (row < static_cast<int>(m_list.rows.size()))
            m_list.rows.erase(m_list.rows.begin() + row);
    RefreshListModel();
    SelectListRow(0);
}

void frmSearch::SelectAllListCatalogs()
{
    if (CurrentTab() != 0)
        return;
    ListView1->setFocus();
    ListView1->selectAll();
}

// Without a current row the first catalog is taken. The path is copied before the main window
// takes over, so it holds even if the list changes while the catalog opens.
void frmSearch::OpenSelectedListCatalog()
{
    if (m_list.rows.empty())
        return;
    const QModelIndex current = ListView1->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (row >= static_cast<int>(m_list.rows.size()))
        return;
    const QString path = m_list.rows[static_cast<std::size_t>(row)].path;
    SwitchToMainWindow();
    m_services.main->OpenCatalogFile(path);
}

void frmSearch::SwitchToMainWindow()
{
    frmMain *main = m_services.main;
    if (main->isMinimized()) {
        RestoreAndActivate(main);
        return;
    }
    main->show();
    main->raise();
    main->activateWindow();
}

// The qualified name reaches the free function; without tamso:: the call would find this method.
// The menu and the toolbar pass an empty path, the last and default lists that of their file. On
// success the sort column is forgotten, as the rows no longer follow a sort made here; on failure
// the model is not touched.
bool frmSearch::OpenSearchList(const QString &path)
{
    AppSettings &settings = m_services.main->Settings();
    SearchListFiles files{ThePrompts(), Dialogs(), settings.openPath, settings.savePath};
    if (!tamso::OpenSearchList(files, path, m_list))
        return false;
    m_listSortColumn = -1;
    RefreshListModel();
    return true;
}

bool frmSearch::SaveSearchList(const QString &path)
{
    AppSettings &settings = m_services.main->Settings();
    SearchListFiles files{ThePrompts(), Dialogs(), settings.openPath, settings.savePath};
    return tamso::SaveSearchList(files, path, m_list);
}

// The scope tab comes up first, whatever the key, so that the list is in view while it changes. A
// key that matches nothing has no other effect.
void frmSearch::ListToolbarClick(const QString &key)
{
    SelectTab(0);
    if (key == QLatin1String("loadfave"))
        LoadListFromFavorites();
    else if (key == QLatin1String("loadopened"))
        ListLoadOpened();
    else if (key == QLatin1String("loadlast"))
        ListLoadLast();
    else if (key == QLatin1String("loaddefault"))
        ListLoadDefault();
    else if (key == QLatin1String("setdefault"))
        SetAsDefaultSearchList();
    else if (key == QLatin1String("new"))
        ListClear();
    else if (key == QLatin1String("add"))
        ListAdd();
    else if (key == QLatin1String("remove"))
        RemoveSelectedListCatalogs();
    else if (key == QLatin1String("loadlist"))
        OpenSearchList(QString());
    else if (key == QLatin1String("savelist"))
        SaveSearchList(QString());
    else if (key == QLatin1String("switchmain"))
        SwitchToMainWindow();
}

// The two removing items are set anew each time the popup opens, which saves the methods that
// change the list from keeping them up to date. Adding stays possible with an empty list.
void frmSearch::ShowListPopup(const QPoint &globalPos)
{
    const bool rows = !m_list.rows.empty();
    MenuItem(QStringLiteral("mnuPopListRemove"))->setEnabled(rows);
    MenuItem(QStringLiteral("mnuPopListRemoveAll"))->setEnabled(rows);
    mnuPopUp1->popup(globalPos);
}

// --- searching -----------------------------------------------------------------------

bool frmSearch::ValidateSearch()
{
    // The checks stop at the first one that fails, so the user gets one message at a time:
    // catalogs, then the text, then the places to look in.
    if (m_list.rows.empty()) {
        ThePrompts().ShowMessage(MessageKind::Warning, QStringLiteral("Please add at least one catalog to look in."));
        return false;
    }
    if (cbSearch->currentText().isEmpty()) {
        ThePrompts().ShowMessage(MessageKind::Warning, QLatin1String(kEnterText));
        cbSearch->setFocus();
        return false;
    }
    if (!chkFilename->isChecked() && !chkFoldername->isChecked() && !chkComment->isChecked() &&
        !chkMp3->isChecked() && !chkArchive->isChecked()) {
        ThePrompts().ShowMessage(MessageKind::Warning,
                                 QStringLiteral("Please select at least one option in the 'Search In' tab."));
        return false;
    }
    return true;
}

// Turns the controls into a request, and tells the user what is wrong where that fails. After
// false the request is half filled and must not be used. The focus is then on the box that needs
// correcting.
bool frmSearch::BuildRequest(SearchRequest &request)
{
    request = SearchRequest();
    request.searchText = cbSearch->currentText();
    // Three methods from two controls: similarity if its button is on, else whole word if ticked,
    // else wildcard. The threshold is filled in for all three; with the slider at 7 it is 70.
    if (optSearch[1]->isChecked())
        request.method = MatchMethod::Similarity;
    else
        request.method = chkWholeword->isChecked() ? MatchMethod::WholeWord : MatchMethod::Wildcard;
    request.threshold = Slider1->value() * 10;
    request.inFileName = chkFilename->isChecked();
    request.inFolderName = chkFoldername->isChecked();
    request.inComment = chkComment->isChecked();
    request.inArchive = chkArchive->isChecked();
    request.inMp3 = chkMp3->isChecked();
    request.skipProtected = chkSkipPassword->isChecked();

    // A size box must hold a number of kilobytes; the second of " Between"
    // must not be below the first.
    auto sizeOf = [this](QLineEdit *box, int64_t &kb) {
        bool ok = false;
        const double value = box->text().toDouble(&ok);
        if (!ok || value < 0 || value > 9.0e15) {
            ThePrompts().ShowMessage(MessageKind::Warning, QStringLiteral("Please enter a valid file size in KB."));
            box->setFocus();
            SelectAllText(box);
            return false;
        }
        kb = static_cast<int64_t>(std::floor(value));
        return true;
    };
    request.size.kind = cbSize->currentIndex();
    // The second bound is read for " Between" alone, so a text left in the disabled box does not
    // hold up a search. Equal bounds are allowed.
    if (request.size.kind != kFilterAny) {
        if (!sizeOf(txtSize1, request.size.bound1KB))
            return false;
        if (request.size.kind == kFilterBetween) {
            if (!sizeOf(txtSize2, request.size.bound2KB))
                return false;
            if (request.size.bound2KB < request.size.bound1KB) {
                ThePrompts().ShowMessage(MessageKind::Warning,
                                         QStringLiteral("The second file size must not be smaller than the first."));
                txtSize2->setFocus();
                return false;
            }
        }
    }
    request.date.kind = cbDate->currentIndex();
    if (request.date.kind != kFilterAny) {
        // Both bounds stand for the start of their day, at midnight. The dates are compared for "
        // Between" alone, so for the other kinds the date in the disabled second box does not
        // matter.
        request.date.bound1 = OleDateFromDateTime(QDateTime(txtDate1->date(), QTime(0, 0)));
        request.date.bound2 = OleDateFromDateTime(QDateTime(txtDate2->date(), QTime(0, 0)));
        if (request.date.kind == kFilterBetween && txtDate2->date() < txtDate1->date()) {
            ThePrompts().ShowMessage(MessageKind::Warning,
                                     QStringLiteral("The second date must not be before the first."));
            txtDate2->setFocus();
            return false;
        }
    }
    return true;
}

// Goes from the checks to the request, the search and then the rows and the focus, and returns
// when the search is over. SearchIdle() is false from just before the search until its rows are in
// the model.
void frmSearch::RunSearch()
{
    // Never inside a running search (a key or a click let through while it
    // breathes).
    if (!SearchIdle())
        return;
    if (!ValidateSearch())
        return;
    SearchRequest request;
    if (!BuildRequest(request))
        return;
    const QString text = cbSearch->currentText();
    // A text searched before keeps its place in the history and is not added again. The comparison
    // heeds case, so "Abc" and "abc" are two entries.
    if (!m_history.contains(text))
        m_history << text;
    // Refilling the box would lose what was typed: clear() empties it, and addItems() makes the
    // first entry current. So the text was read beforehand and is put back last. With "abc"
    // searched earlier and "def" typed now, the drop-down holds both and the box shows "def".
    cbSearch->clear();
    cbSearch->addItems(m_history);
    cbSearch->setCurrentIndex(-1);
    cbSearch->setEditText(text);

    // Also gives ListView2 the focus. SetSearchBusyUI() leaves the pages enabled, so Esc has a
    // widget to arrive at when the search box is disabled.
    SelectTab(1);
    MenuItem(QStringLiteral("mnuViewColumns"))->setEnabled(false);
    MenuItem(QStringLiteral("mnuPopColumns"))->setEnabled(false);

    // A copy, because events run during the search: n and the positions in listed hold even if
    // m_list changes meanwhile.
    const QStringList listed = m_list.Paths();
    const int n = static_cast<int>(listed.size());
    if (!text.isEmpty() && n > 0) {
        // Set before anything can pump or ask, as ShowBusyLook() acts on this state alone.
        m_busyLook = BusyLook::Due;
        BusyPrompts prompts(*this);
        // The list is emptied now; its rows are let go of while the search
        // runs, and the new rows take their room.
        std::vector<SearchResultRow> replaced;
        // With the box off, replaced stays empty and the new hits are added behind the old ones.
        // The count at the end covers both: 40 kept and 25 new give "65 objects found".
        if (chkClearResults->isChecked())
            replaced = resultModel->TakeRows();
        // From here on Esc asks whether to stop, and a second search, closing and the column
        // chooser are turned away. A stop left over from an earlier search is cleared at the same
        // time, or this one would end at its first pump.
        SearchIdle() = false;
        m_stopRequested = false;

        // The status follows the catalogs when the window breathes, not on
        // every catalog.
        auto scanning = [&](qsizetype k) {
            // k counts from 0 and the text from 1: the first of three catalogs reads 1/3. The
            // callback after a catalog passes index + 1, which equals n after the last one and
            // then changes nothing.
            if (k < n)
                m_pendingStatus = (QStringLiteral("Press Esc to stop .. Scanning ") + QString::number(k + 1) +
                                   QLatin1Char('/') + QString::number(n) + QStringLiteral("  ~  ") + listed[k]);
        };
        std::vector<SearchResultRow> found;
        // The window shows that it searches when it first breathes: a
        // search over by then shows its rows without the busy window drawn
        // in between.
        scanning(0);
        // Written to the label directly, without the immediate repaint that SetStatusText() makes.
        m_panel1->setText(m_pendingStatus);
        // The wait for the first pump begins now. Otherwise the idle time since the last pump
        // would count, and the busy look would come up at once.
        m_sinceLastPump.restart();
        Progress progress(*this);
        CatalogSearch search(request);
        search.ReplaceRows(std::move(replaced));
        // A catalog that went away is said in its turn, when its check
        // fails; the files are not looked at once more beforehand.
        search.OnCheckFailed([&](qsizetype k) {
            const QString &path = listed[k];
            if (QFileInfo::exists(path))
                return; // unreadable, not a catalog or no password: passed over without a word
            // The status names the catalog while the message is up.
            scanning(k);
            SetStatusText(m_pendingStatus);
            const QFileInfo info(path);
            prompts.ShowMessage(MessageKind::Warning, QStringLiteral("The '") + info.fileName() +
                                                          QStringLiteral("' catalog is no longer exists in '") +
                                                          QDir::toNativeSeparators(info.absolutePath()) +
                                                          QStringLiteral("'."));
        });
        // The hits gather in found and go to the model in one step below, after a stop as well as
        // at the regular end. The model does not change while events run in between.
        search.SearchFiles(listed, prompts, m_services.main->Settings().cipherKey, found, &progress,
                           [&](qsizetype index, bool) { scanning(index + 1); });
        // Throws away what was still waiting for a pump, so that it does not turn up in the next
        // search.
        m_pendingStatus = QString();
        m_pendingProgress = -1;
        resultModel->Append(found);
        // Read before the state goes to Off. If the busy look was not put on, the two calls that
        // take it back are left out, as they would redraw the window for nothing.
        const bool busyShown = m_busyLook == BusyLook::On;
        m_busyLook = BusyLook::Off;
        if (busyShown)
            ShowSearchProgress(false);
        // Shown with the rows when the window paints next, once and no
        // longer busy: painted now, the whole window would be drawn still
        // busy and then again.
        m_panel1->setText(QString::number(resultModel->rowCount()) + QStringLiteral(" objects found"));
        SearchIdle() = true;
        MenuItem(QStringLiteral("mnuViewColumns"))->setEnabled(true);
        MenuItem(QStringLiteral("mnuPopColumns"))->setEnabled(true);
        if (busyShown)
            SetSearchBusyUI(false);
    } else {
        MenuItem(QStringLiteral("mnuViewColumns"))->setEnabled(true);
        MenuItem(QStringLiteral("mnuPopColumns"))->setEnabled(true);
    }
    // Comes last because cbSearch is disabled during the busy look, and a disabled widget does not
    // take the focus. Without rows the user is back at the text for another try; otherwise the
    // first row is selected, so that Enter opens it.
    if (resultModel->rowCount() == 0) {
        cbSearch->setFocus();
    } else {
        ListView2->setFocus();
        const QModelIndex first = resultModel->index(0, 0);
        ListView2->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
        ListView2->scrollTo(first);
    }
}

// Switches the controls between searching and idle, while the pages stay enabled throughout. Going
// idle enables all the buttons of both bars, whatever they were before, so a button that is to
// stay disabled would need handling of its own.
void frmSearch::SetSearchBusyUI(bool busy)
{
    setWindowTitle(busy ? QStringLiteral("Searching ..") : QLatin1String(kIdleCaption));
    SetResizable(this, !busy);
    for (cToolbar *bar : {cToolbar2, cToolbar3})
        for (int i = 0; i < bar->ButtonCount(); ++i)
            bar->SetButtonEnabled(i, !busy);
    if (QWidget *menuBar = cToolbar1->hWnd())
        menuBar->setEnabled(!busy);
    Tab1->setEnabled(!busy);
    cbSearch->setEnabled(!busy);
    update();
}

// Puts the text, the search places, the filters and the results back to the start, unless a search
// runs. setCurrentIndex() does not raise activated, which is for choices made by the user, so
// SizeChoice(0) and DateChoice(0) are called here to disable the bounds. The search box gets the
// focus last, after SelectTab(0) has given it to the list.
void frmSearch::NewSearch()
{
    if (!SearchIdle())
        return;
    cbSearch->setEditText(QString());
    SelectTab(0);
    Slider1->setValue(7);
    optSearch[0]->setChecked(true);
    for (QCheckBox *b : {chkFilename, chkFoldername, chkComment, chkMp3, chkArchive})
        b->setChecked(true);
    cbSize->setCurrentIndex(0);
    cbDate->setCurrentIndex(0);
    SizeChoice(0);
    DateChoice(0);
    txtSize1->setText(QStringLiteral("0"));
    txtSize2->setText(QStringLiteral("0"));
    txtDate1->setDate(QDate::currentDate());
    txtDate2->setDate(QDate::currentDate());
    resultModel->Clear();
    SetStatusText(QStringLiteral("Ready"));
    cbSearch->setFocus();
}

// --- the results -----------------------------------------------------------------------

int frmSearch::SelectedResultRow() const
{
    // The selected row comes first, and the current one stands in when nothing is selected. -1
    // means neither; callers pass it on, and the range checks in ResolveResultPath() and elsewhere
    // turn it away.
    const QModelIndexList rows = ListView2->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        return rows.front().row();
    const QModelIndex current = ListView2->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Finds where a result lies now: the catalog is read again to learn its disc, the disc is looked
// for among the mounted volumes, and the catalogued path is moved to its mount point. It counts as
// found if it exists there. On failure the text goes to discNeeded if the caller gave one;
// otherwise a message is shown here, so callers add none. A row out of range returns false with
// neither.
bool frmSearch::ResolveResultPath(int row, QString &path, QString *discNeeded)
{
    if (row < 0 || row >= resultModel->rowCount())
        return false;
    const SearchResultRow &result = resultModel->Rows()[static_cast<std::size_t>(row)];
    const QString catalogued = result.entryPath();
    // The disc of the row's catalog, known by its label and serial, wherever
    // it is mounted now: another disc holding the same path is not it.
    CatalogRecord record;
    QString thumbs;
    bool found = false;
    if (ReadCatalogFile(result.catalogPath(), record, thumbs, true) && !record.folders.empty()) {
        const SourceDisk disk = SourceDiskOf(record);
        SourceDrive drive;
        const VolumeList volumes = m_services.main->Services().volumes ? m_services.main->Services().volumes()
                                                                        : VolumeList();
        if (FindSourceDrive(disk, volumes, this, false, &drive)) {
            const QString rebased =
                RebasePath(catalogued, drive.volumeRoot, drive.mountPoint, DetectPathStyle(disk.rootFolder));
            if (!rebased.isEmpty() && QFileInfo::exists(rebased)) {
                path = rebased;
                found = true;
            }
        }
    }
    if (!found && discNeeded)
        *discNeeded = DiscNeededText(catalogued, record.header.volumeLabel);
    else if (!found)
        ThePrompts().ShowMessage(MessageKind::Warning, QLatin1String(kNotFound));
    return found;
}

void frmSearch::OpenResult()
{
    QString path;
    if (!ResolveResultPath(SelectedResultRow(), path))
        return;
    Desktop &desktop = TheDesktop();
    const tamso::OpenResult result = desktop.Open(path);
    // A file without a program leads to the chooser, and the message follows if that does not
    // start either. Apart from these two outcomes nothing is said.
    if (result == tamso::OpenResult::NoAssociation) {
        // A desktop without a chooser says so, as the main window does.
        if (!desktop.OpenWith(path))
            ThePrompts().ShowMessage(MessageKind::Critical, NothingStartedText(path));
    } else if (result == tamso::OpenResult::Failed) {
        ThePrompts().ShowMessage(MessageKind::Critical, QStringLiteral("Unable to open ") + path);
    }
}

// Works from the catalog alone and does not call ResolveResultPath(), so the disc need not be
// mounted. The main window comes up first; then the catalog, the folder and the row are found in
// that order, each within the one before.
void frmSearch::LocateResultInMain()
{
    const int row = SelectedResultRow();
    if (row < 0 || row >= resultModel->rowCount())
        return;
    // A copy, not a reference: opening the catalog can bring up a question and let events run, and
    // the result rows might change under a reference.
    const SearchResultRow result = resultModel->Rows()[static_cast<std::size_t>(row)];
    frmMain *main = m_services.main;
    if (main->isMinimized())
        RestoreAndActivate(main);
    else
        main->show();
    // A catalog that is open already is not loaded again. If opening fails or is declined, the
    // method ends here, since folder and row would be looked for in the wrong catalog.
    if (result.catalogPath() != main->Catalog().currentCatalogPath) {
        // The main window asks about a changed catalog before it replaces it.
        if (!main->OpenCatalogFile(result.catalogPath()))
            return;
    }
    main->SelectTab(0);
    const int folder = main->treeModel->FindFolder(result.folderPath());
    if (folder >= 0 && folder != main->SelectedFolder()) {
        const QModelIndex node = main->treeModel->IndexOfFolder(folder);
        main->TreeView1->setCurrentIndex(node);
        main->TreeView1->scrollTo(node);
    }
    // Covers the cases where the files on show are not yet those of the folder, for example when
    // its tree node was current already. If selecting the node has listed the folder, it is not
    // listed a second time.
    if (folder >= 0 && main->ListedFolder() != folder)
        main->TreeNodeClick(folder);
    // The row of the same name in the file list: the one spelt alike, else
    // the first that differs only in case.  A folder catalogued here may
    // hold "Readme" and "README" side by side.
    QAbstractItemView *view = main->ListView1->detailView;
    view->clearSelection();
    const QString name = result.name();
    int found = -1;
    // Looking for "README" among "Readme" and "README": row 0 is noted as a near match, then row 1
    // fits exactly, takes its place and ends the loop. With "Readme" alone, row 0 remains the
    // answer.
    for (int r = 0; r < main->listModel->rowCount(); ++r) {
        const QString text = main->listModel->CellText(r, 0);
        if (text == name) {
            found = r;
            break;
        }
        if (found < 0 && text.compare(name, Qt::CaseInsensitive) == 0)
            found = r;
    }
    if (found >= 0) {
        const QModelIndex index = main->listModel->index(found, 0);
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(index);
    }
    main->GetAddress();
    main->raise();
    main->activateWindow();
    main->ListView1->setFocus();
}

void frmSearch::LocateResultInExplorer()
{
    QString path;
    if (!ResolveResultPath(SelectedResultRow(), path))
        return;
    // The folder that holds the entry is shown; for a result that is itself a folder, this is its
    // parent.
    const QString folder = QFileInfo(path).absolutePath();
    if (!TheDesktop().ShowFolder(folder))
        ThePrompts().ShowMessage(MessageKind::Critical, NothingStartedText(folder));
}

void frmSearch::ChooseProgramForResult()
{
    // ResolveResultPath() has told the user already when it fails, so the message here is for a
    // chooser that did not start.
    QString path;
    if (ResolveResultPath(SelectedResultRow(), path) && !TheDesktop().OpenWith(path))
        ThePrompts().ShowMessage(MessageKind::Critical, NothingStartedText(path));
}

void frmSearch::CopyResultToFolder()
{
    // The row is read once and serves for the path and the name, so both belong to the same result
    // even after the dialogs in between.
    const int row = SelectedResultRow();
    QString path;
    if (!ResolveResultPath(row, path))
        return;
    AppSettings &settings = m_services.main->Settings();
    const QString name = resultModel->Rows()[static_cast<std::size_t>(row)].name();
    const QString start = CopyStartFolder(settings.copyPath, m_services.main->Services().documentsFolder,
                                          QFileInfo(path).absolutePath());
    const QString folder = BrowseForFolder(
        Dialogs(), QStringLiteral("Select the folder where you want to copy '") + name + QStringLiteral("' to."), start);
    if (folder.isEmpty())
        return;
    FileOps ops(m_services.main->Services().fileOpsPrompt);
    // The copy is named after the entry as it is spelt on the disc, while the dialog above shows
    // the catalogued name.
    const FileOpsResult result = ops.Copy({path}, {QDir(folder).filePath(QFileInfo(path).fileName())});
    (void)result; // a clash or a failure was said by the copy itself
    // Remembered as soon as a folder was chosen, whatever came of the copy, so that the next copy
    // can start from it.
    settings.copyPath = folder;
}

// Takes the path as it was catalogued and does not look for the disc, so it also works for a disc
// that is not mounted.
void frmSearch::CopyResultPath()
{
    const int row = SelectedResultRow();
    if (row < 0 || row >= resultModel->rowCount())
        return;
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(resultModel->Rows()[static_cast<std::size_t>(row)].entryPath());
}

void frmSearch::SaveResults()
{
    AppSettings &settings = m_services.main->Settings();
    SearchResultsSaving with{Dialogs(), ThePrompts(), settings.savePath, this, nullptr};
    LogHeaderContext context;
    context.versionText = Paths().versionText;
    context.now = QDateTime::currentDateTime();
    const auto &rows = resultModel->Rows();
    // The wait cursor lasts for the whole saving call and is taken back right after it. The
    // columns come from the model, so a column that is not shown is not passed on.
    SetWaitCursor(true);
    tamso::SaveSearchResults(with, resultModel->Columns(), rows, context);
    SetWaitCursor(false);
    SetStatusText(QString::number(rows.size()) + QStringLiteral(" Files"));
}

void frmSearch::ClearResults()
{
    resultModel->Clear();
    SetStatusText(QStringLiteral("0 Files"));
}

// Handing over discNeeded keeps ResolveResultPath() from showing its own message, and the text
// that names the disc is shown here instead. If it is empty after a failure, no row was chosen,
// and nothing is said.
void frmSearch::ResultProperties()
{
    QString path, discNeeded;
    if (!ResolveResultPath(SelectedResultRow(), path, &discNeeded)) {
        if (!discNeeded.isEmpty())
            ThePrompts().ShowMessage(MessageKind::Warning, discNeeded);
        return;
    }
    if (!TheDesktop().ShowProperties(path))
        ThePrompts().ShowMessage(MessageKind::Critical, NothingStartedText(path));
}

QString frmSearch::WebSearchUrl(const QString &text) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(m_services.webSearchHost);
    url.setPath(QStringLiteral("/search"));
    // Every character that means something in an address is encoded; a
    // blank becomes "+".
    QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text, " "));
    // A plus sign in the text is %2B by now, so the pluses put in here stand for blanks alone:
    // "C++ & co" becomes "C%2B%2B+%26+co". In the other order the new pluses would be encoded as
    // well.
    encoded.replace(u' ', u'+');
    // The query is joined on as text after toString(), so it keeps the encoding made above.
    return url.toString() + QStringLiteral("?q=") + encoded;
}

// Blanks at both ends are cut off, so a box with nothing but blanks counts as empty. The text does
// not enter the history, which belongs to RunSearch().
void frmSearch::SearchWeb()
{
    const QString text = cbSearch->currentText().trimmed();
    if (text.isEmpty())
        ThePrompts().ShowMessage(MessageKind::Warning, QLatin1String(kEnterText));
    else
        TheDesktop().OpenUrl(WebSearchUrl(text));
    cbSearch->setFocus();
}

// The items that act on a row or on the whole result need rows; the column chooser needs an idle
// search instead and can be used with an empty list. The popup may open during a search, since the
// pages stay enabled.
void frmSearch::ShowResultsPopup(const QPoint &globalPos)
{
    const bool rows = resultModel->rowCount() > 0;
    for (const char *name : {"mnuPopOpen", "mnuPopLocate", "mnuPopExplorer", "mnuPopChoose", "mnuPopCopyTo",
                             "mnuPopCopyPath", "mnuPopSave", "mnuPopClear", "mnuPopProperties"})
        MenuItem(QLatin1String(name))->setEnabled(rows);
    MenuItem(QStringLiteral("mnuPopColumns"))->setEnabled(SearchIdle());
    mnuPopUp2->popup(globalPos);
}

// --- keys and closing ------------------------------------------------------------------

bool frmSearch::HandleKey(QObject *target, int key, Qt::KeyboardModifiers modifiers)
{
    // Keeps Shift, Ctrl and Alt and drops the rest: Enter on the number pad comes with the keypad
    // modifier and would otherwise fail the tests for no modifier. Throughout the method, true
    // means that the key is used up and false lets it go on to the widget.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool idle = SearchIdle();
    // The question comes up from inside PumpMessages(), so the search stands still until it is
    // answered. m_escAsking swallows a further Esc that reaches the window meanwhile, so the
    // question is not asked twice. Yes sets the flag that ShouldStop() reads right after the pump;
    // with No the search goes on. When no search runs, Esc is left to the widget.
    if (key == Qt::Key_Escape && mods == Qt::NoModifier && !idle) {
        if (m_escAsking)
            return true;
        m_escAsking = true;
        const Answer answer = ThePrompts().AskYesNo(MessageKind::Question, QLatin1String(kStopQuestion));
        m_escAsking = false;
        if (answer == Answer::Yes)
            m_stopRequested = true;
        return true;
    }
    // During a search F1 is swallowed and no help opens.
    if (key == Qt::Key_F1 && mods == Qt::NoModifier) {
        if (idle && m_services.main->hooks.help)
            m_services.main->hooks.help(QString());
        return true;
    }
    if (key == Qt::Key_Tab && mods == Qt::ControlModifier) {
        SelectTab(CurrentTab() == 0 ? 1 : 0);
        return true;
    }
    if (key == Qt::Key_A && mods == Qt::ControlModifier) {
        // In a text box (the search box among them) it selects the box's
        // text: the typing goes on there.
        if (IsTextBox(target)) {
            SelectAllText(static_cast<QWidget *>(target));
            return true;
        }
        if (CurrentTab() == 0) {
            SelectAllListCatalogs();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_N && mods == Qt::ControlModifier) {
        NewSearch();
        return true;
    }
    // The combo box and its line edit are two objects, and the key may arrive at either. While a
    // search runs, Enter is swallowed, so it neither starts another search nor reaches the box.
    const bool inSearchBox = target == cbSearch || (cbSearch->lineEdit() && target == cbSearch->lineEdit());
    if (inSearchBox && enter) {
        if (!idle)
            return true;
        if (mods == Qt::NoModifier)
            RunSearch();
        else if (mods == Qt::ControlModifier)
            SearchWeb();
        return true;
    }
    if (target == ListView1 && enter && mods == Qt::NoModifier) {
        OpenSelectedListCatalog();
        return true;
    }
    // Enter with other modifiers, such as Shift alone, does nothing here but is still swallowed,
    // so the view does not act on it either.
    if (target == ListView2 && enter) {
        if (mods == Qt::NoModifier)
            OpenResult();
        else if (mods == Qt::ControlModifier)
            LocateResultInMain();
        else if (mods == (Qt::ControlModifier | Qt::ShiftModifier))
            LocateResultInExplorer();
        return true;
    }
    return false;
}

// Sees the events of the whole program, as it is installed on the application. The tests narrow
// that down for keys: the object must be a widget, lie in this window and be visible, so what is
// typed in a dialog over the window stays with the dialog. Wheel events for the option controls
// also come this way, as those have no filter of their own.
bool frmSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this && widget->isVisible()) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (HandleKey(watched, key->key(), key->modifiers()))
                return true;
        }
    }
    if (event->type() == QEvent::FocusIn && (watched == txtSize1 || watched == txtSize2 ||
                                             (cbSearch->lineEdit() && watched == cbSearch->lineEdit()))) {
        QWidget *box = static_cast<QWidget *>(watched);
        // Put off until the pending events are done: the click that brought the focus also sets
        // the cursor, which would undo a selection made now. The box is the context of the timer,
        // so nothing runs if it is destroyed first.
        QTimer::singleShot(0, box, [box] { SelectAllText(box); });
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == lblSimilar)
        Slider1->setValue(7);
    // The wheel over the option panel scrolls the panel: a list, date box or
    // the slider that the pointer passes over is changed only once it has
    // the focus.
    if (event->type() == QEvent::Wheel) {
        for (QWidget *control : std::initializer_list<QWidget *>{cbSize, cbDate, txtDate1, txtDate2, Slider1}) {
            if (watched == control && !control->hasFocus()) {
                // The event goes to the scroll bar and ends here, so the control under the pointer
                // does not see it and the filter keeps its value.
                QCoreApplication::sendEvent(panOptions->verticalScrollBar(), event);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Saves what the next start needs, and runs before the window is hidden. A list of fewer than two
// catalogs is not written, so the longer list stored earlier stays available as the last list.
void frmSearch::Unload()
{
    SaveLayout();
    if (m_list.rows.size() >= 2 && !WriteSearchListFile(Paths().settingsFolder + QLatin1String(kLastSearchListName), m_list.Paths()))
        CountFailedSettingsWrite();
}

void frmSearch::closeEvent(QCloseEvent *event)
{
    // A running search keeps the window.
    if (!SearchIdle()) {
        event->ignore();
        return;
    }
    Unload();
    hide();
    frmMain *main = m_services.main;
    event->accept();
    // Ending the program is put off to the event loop, so closeEvent() has returned before the
    // main window is asked. The order there matters: QueryUnload() may refuse, and Shutdown()
    // comes after its consent and before the window closes.
    if (!main->isVisible()) {
        // Started for the search alone: the program ends with it.
        QTimer::singleShot(0, main, [main] {
            if (main->QueryUnload()) {
                main->Shutdown();
                main->close();
                QCoreApplication::quit();
            }
        });
    } else if (main->isMinimized()) {
        RestoreAndActivate(main);
    } else {
        main->raise();
        main->activateWindow();
    }
    // Deletes the window once control is back in the event loop; deleted here, it would vanish
    // under the event being handled. Whoever holds a pointer to the window must not use it after
    // the close.
    deleteLater();
}

} // namespace tamso
