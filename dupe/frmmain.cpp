/*
 * Builds and runs the main window of a duplicate-file finder: folders are collected in an upper
 * list, a search fills a lower list with groups of duplicates, and menu, toolbar, mouse and
 * keyboard commands act on those rows. The Add Folder window hands paths to AddFolder, SearchNow
 * passes them to a DuplicateSearch, and AddResults flattens its groups into rows whose icons alone
 * mark where a group starts and ends. Selection, report and deletion walk the groups through those
 * icons. SetBusy brackets the long commands, and busy_ makes menu, toolbar, mouse and key handlers
 * drop new ones meanwhile. Deletion checks again on disk that a kept copy exists before a file
 * goes.
 */
#include "dupe/frmmain.h"
#include "common/date_time_text.h"

#include "companion/companion.h"
#include "companion/companion_shell.h"
#include "companion/frmabout.h"
#include "dupe/frmbrowse.h"
#include "dupe/frmprogress.h"
#include "platform/twips.h"
#include "platform/whole_file.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStorageInfo>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

#include <sys/stat.h>

namespace tamso::dupe {

// The inverse of busy_: true while the window is idle, and switched by SetBusy, which clears it
// when work starts and sets it again when work ends.
bool StopRequested = true;
// The folder last selected in the Add Folder window, empty when its tree has no valid current
// folder. It outlives that window, because SearchNow hands it to the search after the window has
// closed.
QString BrowsePath;

namespace {

using namespace tamso::companion;

// The item data role under which AddFolder stores a folder's path as its unique key, apart from
// the text shown in the column.
constexpr int kFolderKeyRole = Qt::UserRole;

// The least width of a folder or path column: 30 average characters at the view's own font. Set-up
// starts from it, and resizeEvent never goes below it however narrow the window is.
int MinimumPathWidth(const QWidget *view)
{
    return view->fontMetrics().averageCharWidth() * 30;
}

// Tells whether the name itself is present. lstat does not follow links, so a link whose target is
// gone still counts as existing. A lookup that fails for another reason, such as a folder that may
// not be read, gives false as well.
bool FileExists(const QString &path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Every row is a regular file when found; a folder or link now in its place
// is something else, never to be deleted in its stead.
bool IsRegularFile(const QString &path)
{
    // With lstat a link is reported as a link, so a link to a regular file gives false here while
    // FileExists gives true. DeleteCommand uses that difference to tell a replaced file from a
    // vanished one.
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Column widths from what the columns show at the running font: names of
// some length, the largest sizes, a date and time in the locale's form.
void SetColumnWidths(QTreeView *view, const ResultModel &model)
{
    // The view must already have its model, since a column has no width to set before the header
    // knows of it. Padding of three average characters keeps the text clear of the column edges.
    const QFontMetrics metrics = view->fontMetrics();
    const int padding = metrics.averageCharWidth() * 3;
    view->setColumnWidth(ResultModel::ColName, metrics.averageCharWidth() * 28);
    // A twelve-digit sample, so that sizes just short of 1,000,000,000,000 fit in whatever form
    // SizeText gives them.
    view->setColumnWidth(ResultModel::ColSize,
                         metrics.horizontalAdvance(model.SizeText(999999999999)) + padding);
    // The sample date has two digits in day, month, hour, minute and second, so real dates are not
    // longer for want of a digit.
    view->setColumnWidth(ResultModel::ColDate,
                         metrics.horizontalAdvance(model.DateText(QDateTime(QDate(2026, 12, 28), QTime(22, 58, 58))
                                                                      .toMSecsSinceEpoch())) +
                             padding);
    view->setColumnWidth(ResultModel::ColPath, MinimumPathWidth(view));
}

QString Version()
{
    const QStringList parts = QCoreApplication::applicationVersion().split(u'.');
    QStringList out;
    for (int i = 0; i < 3; ++i)
        out << QString::number(parts.value(i).toInt());
    return out.join(u'.');
}

} // namespace

// The order of the set-up calls matters: the menus take in actions that SetupActions makes, the
// name table needs the objects of all four set-up steps, and the opening size is added up from
// column widths that SetupLists has set.
frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    SetProgramTitle(QLatin1String(kAppTitle));
    setWindowTitle(QLatin1String(kAppTitle));
    setWindowIcon(ResultIconPicture(IconFirst));
    setObjectName(QStringLiteral("frmMain"));
    SetupActions();
    SetupMenus();
    SetupToolbar();
    SetupLists();

    // The pointers are copied into the table at this point, so an object created later than this
    // would be named through a pointer that is not yet set.
    const std::pair<QObject *, const char *> names[] = {
        {Toolbar1, "Toolbar1"}, {lvFolders, "lvFolders"}, {lvFiles, "lvFiles"}, {lvFake, "lvFake"},
        {mnuFile, "mnuFile"},   {mnuOpen, "mnuOpen"},     {mnuExplore, "mnuExplore"}, {mnuOpenWith, "mnuOpenWith"},
        {mnuNotepad, "mnuNotepad"}, {mnuWordpad, "mnuWordpad"}, {mnuChooseProgram, "mnuChooseProgram"},
        {mnuSelect, "mnuSelect"}, {mnuMoveTo, "mnuMoveTo"}, {mnuCopyTo, "mnuCopyTo"}, {mnuDelete, "mnuDelete"},
        {mnuProperties, "mnuProperties"}, {mnuExit, "mnuExit"}, {mnuNewSearch, "mnuNewSearch"},
        {mnuAddFolder, "mnuAddFolder"}, {mnuRemoveFolders, "mnuRemoveFolders"}, {mnuClearFolders, "mnuClearFolders"},
        {mnuSearchNow, "mnuSearchNow"}, {mnuSaveResults, "mnuSaveResults"}, {mnuClearResults, "mnuClearResults"},
        {mnuByContent, "mnuByContent"}, {mnuByName, "mnuByName"}, {mnuByNameAndSize, "mnuByNameAndSize"},
        {mnuSearchHidden, "mnuSearchHidden"}, {mnuAbout, "mnuAbout"}};
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));

    // The left panel carries the state text and takes the spare width through its stretch of 1;
    // the right panel holds the number of result rows and stays as wide as its text.
    statusPanel1_ = new QLabel(QStringLiteral("Add at least one folder"));
    statusPanel1_->setToolTip(QStringLiteral(" Status "));
    statusPanel2_ = new QLabel(QStringLiteral("0"));
    statusPanel2_->setToolTip(QStringLiteral(" Duplicated Files Found "));
    statusBar()->addWidget(statusPanel1_, 1);
    statusBar()->addWidget(statusPanel2_, 0);
    statusBar()->setSizeGripEnabled(true);

    // The window opens wide enough for every column of the result list
    // (no horizontal scroll bar, no cut header), at least at the form's size.
    int columns = lvFiles->frameWidth() * 2 + lvFiles->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    // The sum starts with both frame edges, room for a vertical scroll bar and 4 spare pixels, and
    // then adds each column's width.
    for (int c = 0; c < ResultModel::ColumnCount; ++c)
        columns += lvFiles->columnWidth(c);
    const QSize least = minimumSizeHint();
    // The width is the largest of three needs: the form's own size, the result columns, and what
    // the window's contents demand. The height has only the first and last of these to meet.
    resize(std::max({TwipsToPixels(8085), columns, least.width()}), std::max(TwipsToPixels(5490), least.height()));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ToggleToolbarFlat(Toolbar1);
    // The result list is still empty here, so the commands that act on rows start out disabled.
    CheckMenu();
}

frmMain::~frmMain()
{
    // An Add Folder window still open reports its closing to this window,
    // which is no longer there to hear it.
    for (frmBrowse *browse : findChildren<frmBrowse *>(Qt::FindDirectChildrenOnly)) {
        // The connection is cut before the delete, or the destroyed handler of AddFolderCommand
        // would run and touch the status bar and folder list. Left to the base class, the child
        // would be deleted after this class's own members had ended.
        browse->disconnect(this);
        delete browse;
    }
}

// --- Set-up ------------------------------------------------------------------

void frmMain::SetupActions()
{
    // Makes an action owned by the window that runs a member function. The busy_ test sits in the
    // connection, so a command set up here is dropped while another one is working and the member
    // functions need no such test of their own.
    auto make = [this](const char *text, void (frmMain::*slot)(), QKeySequence key = {}) {
        QAction *a = new QAction(QString::fromUtf8(text), this);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, slot] {
            if (!busy_)
                (this->*slot)();
        });
        return a;
    };
    mnuOpen = make("Open", &frmMain::OpenCommand);
    mnuExplore = make("Explore", &frmMain::ExploreCommand);
    // Both captions lead to the same command, which opens the file in the text editor.
    mnuNotepad = make("Notepad", &frmMain::TextEditorCommand);
    mnuWordpad = make("Wordpad", &frmMain::TextEditorCommand);
    mnuChooseProgram = make("Choose Program ..", &frmMain::ChooseProgramCommand);
    mnuSelectDuplicated = make("Duplicated Files", &frmMain::SelectDuplicatedFiles);
    mnuSelectEmpty = make("Empty Files", &frmMain::SelectEmptyFiles);
    mnuSelectSameDrive = make("Same Drive", &frmMain::SelectSameDrive);
    mnuSelectSamePath = make("Same Path", &frmMain::SelectSamePath);
    mnuSelectAll = make("All", &frmMain::SelectAll);
    mnuSelectInvert = make("Invert", &frmMain::SelectInvert);
    mnuSelectNone = make("None", &frmMain::SelectNone);
    mnuMoveTo = make("Move To Folder ..", &frmMain::MoveToFolder);
    mnuCopyTo = make("Copy To Folder ..", &frmMain::CopyToFolder);
    mnuDelete = make("Delete", &frmMain::DeleteCommand);
    mnuProperties = make("Properties", &frmMain::PropertiesCommand);
    // Made without the busy_ test of the others, because close() ends in closeEvent, which refuses
    // by itself while work is going on.
    mnuExit = new QAction(QStringLiteral("Exit"), this);
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    mnuNewSearch = make("New Search ..", &frmMain::NewSearch, QKeySequence(Qt::Key_F2));
    mnuAddFolder = make("Add Folder ..", &frmMain::AddFolderCommand);
    mnuRemoveFolders = make("Remove Folders", &frmMain::RemoveFolders);
    mnuClearFolders = make("Clear Folders", &frmMain::ClearFolders);
    mnuSearchNow = make("Search Now", &frmMain::SearchNow, QKeySequence(Qt::Key_F3));
    mnuSaveResults = make("Save Results ..", &frmMain::SaveResults, QKeySequence(Qt::Key_F4));
    mnuClearResults = make("Clear Results", &frmMain::ClearResultsCommand);
    mnuAbout = make("About", &frmMain::ShowAbout);

    // The three search modes are plain checkable actions without an action group; OptionClicked
    // keeps their marks in step. The hidden-files option stands alone and is read when a search
    // starts.
    mnuByContent = new QAction(QStringLiteral("Search by Content"), this);
    mnuByName = new QAction(QStringLiteral("Search by Name"), this);
    mnuByNameAndSize = new QAction(QStringLiteral("Search by Name and Size"), this);
    mnuSearchHidden = new QAction(QStringLiteral("Search Hidden Files/Folders"), this);
    for (QAction *a : {mnuByContent, mnuByName, mnuByNameAndSize, mnuSearchHidden})
        a->setCheckable(true);
    mnuByContent->setChecked(true);
    // The connection is to triggered, which a user's click emits but setChecked does not, so
    // OptionClicked can change the other marks without being called again for them.
    for (QAction *a : {mnuByContent, mnuByName, mnuByNameAndSize})
        connect(a, &QAction::triggered, this, [this, a] { OptionClicked(a); });
}

// Places the actions in their menus. The File menu also serves as the context menu of the result
// list: eventFilter pops it up on a right click, so an entry added here appears in both places.
void frmMain::SetupMenus()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->addAction(mnuOpen);
    mnuFile->addAction(mnuExplore);
    mnuOpenWith = new QMenu(QStringLiteral("Open with"), this);
    mnuOpenWith->addAction(mnuNotepad);
    mnuOpenWith->addAction(mnuWordpad);
    mnuOpenWith->addSeparator();
    mnuOpenWith->addAction(mnuChooseProgram);
    // addMenu returns the action that stands for the submenu. It is kept so that CheckMenu can
    // disable the submenu as a whole; the same is done for Select below.
    mnuOpenWithAction = mnuFile->addMenu(mnuOpenWith);
    mnuFile->addSeparator();
    mnuSelect = new QMenu(QStringLiteral("Select"), this);
    mnuSelect->addAction(mnuSelectDuplicated);
    mnuSelect->addAction(mnuSelectEmpty);
    mnuSelect->addSeparator();
    mnuSelect->addAction(mnuSelectSameDrive);
    mnuSelect->addAction(mnuSelectSamePath);
    mnuSelect->addSeparator();
    mnuSelect->addAction(mnuSelectAll);
    mnuSelect->addAction(mnuSelectInvert);
    mnuSelect->addAction(mnuSelectNone);
    mnuSelectAction = mnuFile->addMenu(mnuSelect);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuMoveTo);
    mnuFile->addAction(mnuCopyTo);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuDelete);
    mnuFile->addAction(mnuProperties);
    mnuFile->addSeparator();
    mnuFile->addAction(mnuExit);

    QMenu *search = menuBar()->addMenu(QStringLiteral("&Search"));
    search->addAction(mnuNewSearch);
    search->addSeparator();
    search->addAction(mnuAddFolder);
    search->addAction(mnuRemoveFolders);
    search->addAction(mnuClearFolders);
    search->addSeparator();
    search->addAction(mnuSearchNow);
    search->addSeparator();
    search->addAction(mnuSaveResults);
    search->addAction(mnuClearResults);

    QMenu *options = menuBar()->addMenu(QStringLiteral("Options"));
    options->addAction(mnuByContent);
    options->addAction(mnuByName);
    options->addAction(mnuByNameAndSize);
    options->addSeparator();
    options->addAction(mnuSearchHidden);

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(mnuAbout);
}

// Fills the toolbar from a table. Its buttons have actions of their own, which CheckMenu does not
// disable, so the commands behind them must cope with an empty result list: they return early when
// there are no rows or no current row.
void frmMain::SetupToolbar()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button {
        const char *caption, *key, *tip;
        QStyle::StandardPixmap picture;
        void (frmMain::*command)();
    };
    const Button buttons[] = {
        {"New", "new", "New", QStyle::SP_FileIcon, &frmMain::NewSearch},
        {"Add", "add", "Add", QStyle::SP_FileDialogNewFolder, &frmMain::AddFolderCommand},
        {"Remove", "remove", "Remove", QStyle::SP_DialogDiscardButton, &frmMain::RemoveFolders},
        {"Search", "search", "Search", QStyle::SP_FileDialogContentsView, &frmMain::SearchNow},
        {"Save", "save", "Save Results", QStyle::SP_DialogSaveButton, &frmMain::SaveResults},
        {"Delete", "delete", "Delete", QStyle::SP_TrashIcon, &frmMain::DeleteCommand},
        {"Move To", "moveto", "Move To", QStyle::SP_ArrowForward, &frmMain::MoveToFolder},
        {"Copy To", "copyto", "Copy To", QStyle::SP_FileLinkIcon, &frmMain::CopyToFolder},
        {"Properties", "properties", "Properties", QStyle::SP_FileDialogInfoView, &frmMain::PropertiesCommand},
    };
    for (const Button &b : buttons) {
        QAction *a = Toolbar1->addAction(style()->standardIcon(b.picture), QString::fromUtf8(b.caption));
        a->setToolTip(QString::fromUtf8(b.tip));
        a->setObjectName(QString::fromUtf8(b.key));
        // The member pointer is copied out of the table entry, so the connection keeps its own
        // value after the local table is gone.
        const auto command = b.command;
        connect(a, &QAction::triggered, this, [this, command] {
            if (!busy_)
                (this->*command)();
        });
    }
}

// The widgets are created without a parent and get their owner as they go into the stack, the
// splitter and finally the central widget.
void frmMain::SetupLists()
{
    lvFolders = new QTreeWidget;
    lvFolders->setColumnCount(2);
    lvFolders->setHeaderLabels({QStringLiteral("Folders to Compare"), QStringLiteral("Volume")});
    lvFolders->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    lvFolders->setRootIsDecorated(false);
    lvFolders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFolders->setColumnWidth(0, MinimumPathWidth(lvFolders));
    lvFolders->setColumnWidth(1, lvFolders->fontMetrics().averageCharWidth() * 20);
    lvFolders->header()->setSectionsClickable(true);
    lvFolders->header()->setSortIndicatorShown(false);
    // The direction is remembered in a dynamic property of the list. The property is unset at
    // first and reads as false, so the first click sorts descending, the second ascending, and so
    // on in turn.
    connect(lvFolders->header(), &QHeaderView::sectionClicked, this, [this] {
        // Any header flips the order; the key stays the folder column.
        const Qt::SortOrder order = lvFolders->property("descending").toBool() ? Qt::AscendingOrder : Qt::DescendingOrder;
        lvFolders->setProperty("descending", order == Qt::DescendingOrder);
        lvFolders->sortItems(0, order);
    });
    lvFolders->installEventFilter(this);

    results = new ResultModel(this);
    lvFiles = new QTreeView;
    lvFiles->setModel(results);
    lvFiles->setRootIsDecorated(false);
    lvFiles->setItemsExpandable(false);
    lvFiles->setUniformRowHeights(true);
    lvFiles->setAllColumnsShowFocus(true);
    lvFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view raises no context menu of its own; the right click is handled in eventFilter when
    // the button is released.
    lvFiles->setContextMenuPolicy(Qt::NoContextMenu);
    lvFiles->header()->setSectionsClickable(false); // the list keeps the search's order
    lvFiles->header()->setStretchLastSection(true);
    SetColumnWidths(lvFiles, *results);
    // Two filters are needed because key events reach the view itself while mouse events go to its
    // viewport.
    lvFiles->installEventFilter(this);
    lvFiles->viewport()->installEventFilter(this);
    connect(lvFiles, &QTreeView::doubleClicked, this, [this] {
        if (!busy_)
            OpenCommand();
    });

    // A second view with an empty model of its own, able to stand in for the result list while
    // that is covered. The model is a child of the view and goes with it.
    lvFake = new QTreeView;
    lvFake->setModel(new ResultModel(lvFake));
    lvFake->setRootIsDecorated(false);
    lvFake->header()->setStretchLastSection(true);

    // The first widget added to a stacked widget becomes the current one, so the real list is what
    // shows at the start.
    resultStack_ = new QStackedWidget;
    resultStack_->addWidget(lvFiles);
    resultStack_->addWidget(lvFake);

    // The divider keeps both lists at least 1000 twips tall.
    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->addWidget(lvFolders);
    splitter_->addWidget(resultStack_);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(TwipsToPixels(30) + 2);
    lvFolders->setMinimumHeight(TwipsToPixels(1000));
    resultStack_->setMinimumHeight(TwipsToPixels(1000));
    splitter_->setSizes({TwipsToPixels(1485), TwipsToPixels(2010)});
    setCentralWidget(splitter_);
}

// --- State -------------------------------------------------------------------

void frmMain::CheckMenu()
{
    // Enabling depends only on there being rows, not on a selection or a current row, so each
    // command still checks for those itself.
    const bool any = results->rowCount() > 0;
    for (QAction *a : {mnuOpen, mnuExplore, mnuOpenWithAction, mnuSelectAction, mnuMoveTo, mnuCopyTo, mnuDelete,
                       mnuProperties})
        a->setEnabled(any);
}

void frmMain::UpdateStatus()
{
    statusPanel1_->setText(lvFolders->topLevelItemCount() > 0 ? QStringLiteral("Ready")
                                                              : QStringLiteral("Add at least one folder"));
}

// Switches the working state. It compares the new value with the old busy_, which is why busy_ is
// assigned only near the end: the wait cursor is pushed on the change to busy and popped on the
// change back, so a repeated call does not unbalance Qt's stack of override cursors.
void frmMain::SetBusy(bool busy)
{
    CheckMenu();
    if (busy && !busy_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!busy && busy_ && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    statusPanel1_->setText(busy ? QStringLiteral("Working...") : QStringLiteral("Done"));
    busy_ = busy;
    StopRequested = !busy;
}

QString frmMain::StatusText(int panel) const
{
    return panel == 1 ? statusPanel1_->text() : statusPanel2_->text();
}

// Empties the list, zeroes the count and frees the previous search object. SearchNow calls this
// before it makes a new one.
void frmMain::ClearResults()
{
    results->Clear();
    statusPanel2_->setText(QStringLiteral("0"));
    search_.reset();
}

void frmMain::ClearResultsCommand()
{
    results->Clear();
    UpdateStatus();
}

// Looks only at the selected rows, since those are the ones a delete or move has just acted on.
// Rows stay in the list and change their icon, so the shape of the groups is kept.
void frmMain::MarkMissing()
{
    lvFiles->setUpdatesEnabled(false);
    for (int row : SelectedRows()) {
        const ResultRow &r = results->Row(row);
        // Adding 3 turns an icon into its missing form, so the missing icons must follow the
        // present ones in the same order, three places on. The test against IconFirstMissing keeps
        // a row already marked from being shifted a second time.
        if (r.Icon < IconFirstMissing && !FileExists(r.Key()))
            results->SetIcon(row, r.Icon + 3);
    }
    lvFiles->setUpdatesEnabled(true);
}

// Copies the column widths first, so that the headers do not jump when the empty list takes the
// place of the real one.
void frmMain::CoverResultList()
{
    for (int c = 0; c < ResultModel::ColumnCount; ++c)
        lvFake->setColumnWidth(c, lvFiles->columnWidth(c));
    resultStack_->setCurrentWidget(lvFake);
}

void frmMain::UncoverResultList()
{
    resultStack_->setCurrentWidget(lvFiles);
}

// Reads the marks in a fixed order: content first, then name and size, with name as the fallback.
// One mode therefore comes out for whatever combination of marks is set.
SearchMode frmMain::CurrentMode() const
{
    if (mnuByContent->isChecked())
        return SearchMode::ByContent;
    return mnuByNameAndSize->isChecked() ? SearchMode::ByNameAndSize : SearchMode::ByName;
}

void frmMain::OptionClicked(QAction *clicked)
{
    // The clicked mark has already flipped; the other two take its opposite.
    for (QAction *a : {mnuByContent, mnuByName, mnuByNameAndSize})
        if (a != clicked)
            a->setChecked(!clicked->isChecked());
}

// Gives the selected row numbers in ascending order. The selection model promises no order, so
// they are sorted here. It counts a row only when all its columns are selected.
QList<int> frmMain::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &i : lvFiles->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The row that has the list's focus, which need not be a selected one, or -1 when there is none.
int frmMain::CurrentRow() const
{
    const QModelIndex i = lvFiles->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// --- Folder list -------------------------------------------------------------

bool frmMain::AddFolder(const QString &folder, QWidget *messageOwner)
{
    // The paths are compared as exact strings, letter case included, with the key stored when each
    // item was added. A match adds nothing and returns false.
    for (int i = 0; i < lvFolders->topLevelItemCount(); ++i) {
        if (lvFolders->topLevelItem(i)->data(0, kFolderKeyRole).toString() == folder) {
            // The message belongs to the window that asked, so that it appears over the Add Folder
            // window when the call came from there, and over the main window otherwise.
            Prompts().ShowMessage(messageOwner ? messageOwner : this, QMessageBox::Warning,
                                  QStringLiteral("Key is not unique in collection."));
            return false;
        }
    }
    // The second column shows the name of the volume that holds the folder. The tree widget takes
    // ownership of the item when it is added below.
    auto *item = new QTreeWidgetItem({folder, QStorageInfo(folder).name()});
    item->setData(0, kFolderKeyRole, folder);
    item->setIcon(0, ResultIconPicture(IconFolder));
    item->setTextAlignment(1, Qt::AlignCenter);
    lvFolders->addTopLevelItem(item);
    return true;
}

void frmMain::AddFolderCommand()
{
    // The window deletes itself when closed, so no pointer to it is kept.
    auto *browse = new frmBrowse(this);
    // The main window takes no input while the Add Folder window is open.
    browse->setWindowModality(Qt::WindowModal);
    // show() returns at once, so the work to do after closing hangs on destroyed. The status text
    // is therefore brought up to date once, when the window goes, and not after each folder added.
    connect(browse, &QObject::destroyed, this, [this] {
        UpdateStatus();
        activateWindow();
        raise();
    });
    browse->show();
}

void frmMain::NewSearch()
{
    // Painting is held back while both lists are emptied, so the window is redrawn once with the
    // final state. It must be on again before the Add Folder window opens.
    setUpdatesEnabled(false);
    lvFolders->clear();
    ClearResults();
    UpdateStatus();
    setUpdatesEnabled(true);
    AddFolderCommand();
}

void frmMain::RemoveFolders()
{
    // The current row is selected first, so a row that only has the focus is removed too, together
    // with the selected ones.
    if (QTreeWidgetItem *current = lvFolders->currentItem())
        current->setSelected(true);
    // selectedItems returns a list of its own, and deleting an item takes it out of the tree, so
    // the loop does not disturb what it walks over.
    qDeleteAll(lvFolders->selectedItems());
    // The row that has become current is selected, so pressing Remove repeatedly works through the
    // list one folder at a time.
    if (QTreeWidgetItem *current = lvFolders->currentItem())
        current->setSelected(true);
    UpdateStatus();
}

void frmMain::ClearFolders()
{
    lvFolders->clear();
    UpdateStatus();
}

// --- Search ------------------------------------------------------------------

void frmMain::SearchNow()
{
    if (lvFolders->topLevelItemCount() == 0) {
        Prompts().ShowMessage(this, QMessageBox::Warning, QStringLiteral("Please add at least one folder."));
        return;
    }
    // From here to the end the order counts: the progress window is up before the state turns
    // busy, the old results go before the new search object is made, and the busy state ends
    // before the progress window is finished and released.
    auto *progress = new frmProgress(this);
    progress->show();
    SetBusy(true);
    ClearResults();
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor(); // the progress window is the busy sign
    QStringList folders;
    for (int i = 0; i < lvFolders->topLevelItemCount(); ++i)
        folders << lvFolders->topLevelItem(i)->text(0);
    const SearchMode mode = CurrentMode();
    // The mode is kept with the results, because the user may change the option afterwards while
    // DeleteCommand must compare files in the way they were found.
    resultMode_ = mode;
    search_ = std::make_unique<DuplicateSearch>(SearchOptions{mode, mnuSearchHidden->isChecked()}, progress);
    search_->Run(folders, BrowsePath);
    AddResults(*search_);
    // After a search by name, with or without size, the first row is made current and selected and
    // the list gets the focus. After a search by content this step is left out.
    if (mode != SearchMode::ByContent && results->rowCount() > 0) {
        const QModelIndex first = results->index(0, 0);
        lvFiles->setCurrentIndex(first);
        lvFiles->selectionModel()->select(first, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        lvFiles->setFocus();
    }
    // Counts all rows, the first file of each group included: groups of three and two files show
    // 5.
    statusPanel2_->setText(QString::number(results->rowCount()));
    // SetBusy(false) pops one override cursor. The one pushed at the start has already been
    // removed, so another is pushed here to give it something to pop.
    busy_ = true; // the cursor was already given back
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetBusy(false);
    progress->Finish();
    progress->deleteLater();
}

// Flattens the groups into rows in order. A group holds indexes into the list of found files, and
// the position in the group picks the icon: four files get first, further, further, last, and two
// get first, last. GroupEnd and the report find the groups again from these icons, so they must
// not be set otherwise.
void frmMain::AddResults(const DuplicateSearch &search)
{
    std::vector<ResultRow> rows;
    const auto &files = search.FoundFiles();
    for (const auto &group : search.Groups()) {
        for (size_t k = 0; k < group.size(); ++k) {
            const FoundFile &f = files[size_t(group[k])];
            const int icon = k == 0 ? IconFirst : (k + 1 == group.size() ? IconLast : IconFurther);
            rows.push_back({f.Name, f.Path, f.Size, f.Date, icon});
        }
    }
    results->Append(std::move(rows));
}

// --- Report ------------------------------------------------------------------

void frmMain::SaveResults()
{
    if (results->rowCount() == 0)
        return;
    QString folder;
    const QString file = ShowSaveDialog(this, QStringLiteral("Text Document (*.txt)|*.txt"), QString(), folder,
                                        QStringLiteral("Save As"));
    if (file.isEmpty())
        return;
    // The busy state begins only after the dialog has returned a name, so a cancelled dialog
    // leaves the status text alone.
    SetBusy(true);
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    QStringList lines{QStringLiteral("Duplicated Files Finder Report"),
                      QStringLiteral("Genereted on ") + tamso::DateTimeText(now.date(), now.time(), locale)};
    // The icon decides the mark in front of each path: a group of three is written as "+ ", "| "
    // and "+ ", with an empty line before its first file. A missing file is written just like a
    // present one.
    for (const ResultRow &row : results->Rows()) {
        switch (row.Icon) {
        case IconFirst:
        case IconFirstMissing:
            lines << QString() << QStringLiteral("+ ") + row.Key();
            break;
        case IconFurther:
        case IconFurtherMissing:
            lines << QStringLiteral("| ") + row.Key();
            break;
        case IconLast:
        case IconLastMissing:
            lines << QStringLiteral("+ ") + row.Key();
            break;
        default:
            break;
        }
    }
    lines << QString() << QStringLiteral("-->");
    QString error;
    // Lines end in carriage return and line feed, the last one too, and the text is stored as
    // UTF-8.
    const bool saved = WriteWholeFile(file, {(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()}, &error);
    SetBusy(false);
    if (!saved) { // the old file, if any, is untouched: never open it as the report
        Prompts().ShowMessage(this, QMessageBox::Critical,
                              QStringLiteral("Unable to save the report ") + file + QStringLiteral(".\n\n") + error);
        return;
    }
    ShellOpen(file);
}

// --- File commands -----------------------------------------------------------

void frmMain::OpenCommand()
{
    const int row = CurrentRow();
    // ClickedOnItem holds whether the last mouse press in the list hit a row. After a click on the
    // blank area the current row remains, and this test keeps the command from acting on it.
    if (ClickedOnItem && row >= 0)
        ShellOpenOrChoose(results->Row(row).Key());
}

void frmMain::ExploreCommand()
{
    const int row = CurrentRow();
    // Takes the row's folder, where the other file commands use the full path from Key().
    if (ClickedOnItem && row >= 0)
        OpenExplorer(nullptr, results->Row(row).Path);
}

void frmMain::TextEditorCommand()
{
    const int row = CurrentRow();
    if (ClickedOnItem && row >= 0)
        OpenInTextEditor(results->Row(row).Key());
}

void frmMain::ChooseProgramCommand()
{
    const int row = CurrentRow();
    if (row >= 0)
        OpenWith(results->Row(row).Key());
}

void frmMain::PropertiesCommand()
{
    const int row = CurrentRow();
    if (ClickedOnItem && row >= 0)
        ShowFileProperties(this, results->Row(row).Key());
}

// Finds the last row of the group that starts at start, which must be an existing row and the
// first of its group. It stops at a last icon, before the next first icon, or at the end of the
// list. With first, further, last, first, last, GroupEnd(0) is 2 and GroupEnd(3) is 4.
int frmMain::GroupEnd(int start) const
{
    const int n = results->rowCount();
    int end = start;
    while (end + 1 < n && results->Row(end).Icon != IconLast && results->Row(end).Icon != IconLastMissing &&
           results->Row(end + 1).Icon != IconFirst && results->Row(end + 1).Icon != IconFirstMissing)
        ++end;
    return end;
}

void frmMain::DeleteCommand()
{
    if (results->rowCount() == 0)
        return;
    // Set before the messages and the question appear, so that no other command, key or close
    // request gets through while they are up.
    SetBusy(true);
    // A file is deleted only while one of its group's files that stay is
    // still a copy of it: the file meant to be kept may have been removed or
    // rewritten since the search, or while the question was up.  So each
    // file is checked before it is offered and again right before it goes.
    const QList<int> selected = SelectedRows();
    // One flag per row, so that each group can be split into files to delete and files to keep
    // without searching the selection for each row.
    std::vector<bool> doomed(size_t(results->rowCount()), false);
    for (int row : selected)
        doomed[size_t(row)] = true;
    // What the second check needs later: the files of the group that stay, and the size its files
    // had when they were found.
    struct Group {
        QStringList kept;
        qint64 size;
    };
    std::vector<Group> groups;
    // Runs in step with paths: groupOf[i] is the index in groups of the group that paths[i]
    // belongs to.
    std::vector<size_t> groupOf; // per path to delete
    QStringList paths, refused, replaced;
    for (int start = 0; start < results->rowCount();) {
        const int end = GroupEnd(start);
        QStringList kept, gone;
        for (int row = start; row <= end; ++row)
            (doomed[size_t(row)] ? gone : kept) << results->Row(row).Key();
        if (!gone.isEmpty()) {
            const qint64 size = results->Row(start).Size;
            if (KeepsACopy(kept, gone, size, resultMode_)) {
                // A selected file has three possible fates: a regular file is offered for
                // deletion, something else under its name is reported as replaced, and a name that
                // no longer exists is passed over without a message.
                for (const QString &path : gone) {
                    if (IsRegularFile(path)) {
                        paths << path;
                        // The group itself is pushed only after this loop, so the present size is
                        // the index it will get: with two groups already stored, its files are
                        // noted under index 2.
                        groupOf.push_back(groups.size());
                    } else if (FileExists(path)) {
                        replaced << path;
                    }
                }
                groups.push_back({kept, size});
            } else {
                refused << gone;
            }
        }
        start = end + 1;
    }
    // Names at most ten files and sums up the rest: 13 files give ten lines and "... (3 more)".
    // The list is emptied afterwards, so the second round of messages tells only of files refused
    // since the first.
    auto showList = [this](const QString &why, QStringList &list) {
        if (list.isEmpty())
            return;
        Prompts().ShowMessage(
            this, QMessageBox::Warning,
            why + list.mid(0, 10).join(u'\n') +
                (list.size() > 10 ? QStringLiteral("\n... (%1 more)").arg(list.size() - 10) : QString()));
        list.clear();
    };
    auto showRefused = [&] {
        showList(QStringLiteral("These files were not deleted: no other file of their group still exists as their "
                                "duplicate.\n"),
                 refused);
        showList(QStringLiteral("These were not deleted: something other than the file found is now in its "
                                "place.\n"),
                 replaced);
    };
    // Said before the question, so the user knows which files are left out of it.
    showRefused();
    if (!paths.isEmpty()) {
        // The function passed in is the check made right before a file goes; it gets the file's
        // position in paths. Returning false holds that file back, and the reason is collected for
        // the messages that follow.
        DeleteFiles(this, paths, DeleteMode::ToTrash, [&](qsizetype i) {
            const Group &group = groups[groupOf[size_t(i)]];
            if (!IsRegularFile(paths[i])) {
                if (FileExists(paths[i]))
                    replaced << paths[i];
                return false;
            }
            // The file is checked on its own here, against the files of its group that were not
            // selected. Other files picked for deletion never count as the copy that stays.
            if (KeepsACopy(group.kept, {paths[i]}, group.size, resultMode_))
                return true;
            refused << paths[i];
            return false;
        });
        // Each item that is gone now is marked, also after a partial failure.
        MarkMissing();
    }
    showRefused();
    SetBusy(false);
    activateWindow();
}

void frmMain::TransferSelected(bool move)
{
    if (results->rowCount() == 0)
        return;
    // The folder dialog starts at the current row's folder, or without a starting folder if there
    // is no current row.
    const int current = CurrentRow();
    QString folder = BrowseForFolder(
        this,
        move ? QStringLiteral("Select the folder that you want to move selected files to.")
             : QStringLiteral("Select the folder that you want to copy selected files to."),
        current >= 0 ? results->Row(current).Path : QString());
    if (folder.isEmpty())
        return;
    // The target paths are made by joining folder and name, so the separator must be there:
    // "/home/x" becomes "/home/x/", and the root "/" stays as it is.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    SetBusy(true);
    QStringList sources, targets;
    for (int row : SelectedRows()) {
        const ResultRow &r = results->Row(row);
        // Files that have gone since the search are left out. Sources and targets are filled
        // together, so entries at the same position belong to one file.
        if (PathExists(r.Key())) {
            sources << r.Key();
            targets << folder + r.Name;
        }
    }
    if (!sources.isEmpty()) {
        if (move)
            MoveFiles(this, sources, targets);
        else
            CopyFiles(this, sources, targets);
        // A moved file keeps its row and its old path and gets the missing icon; the row does not
        // follow it to the new folder.
        MarkMissing();
    }
    SetBusy(false);
    activateWindow();
}

void frmMain::MoveToFolder() { TransferSelected(true); }
void frmMain::CopyToFolder() { TransferSelected(false); }

// --- Select ------------------------------------------------------------------

void frmMain::SelectRows(const std::vector<bool> &select)
{
    // The list gets the focus so that keys such as Delete act on the new selection.
    lvFiles->setFocus();
    lvFiles->setUpdatesEnabled(false);
    QItemSelection selection;
    const int last = ResultModel::ColumnCount - 1;
    // Neighbouring rows are gathered into one range, which keeps the selection small for long
    // lists: flags 0, 1, 1, 0, 1 give the ranges 1 to 2 and 4 to 4.
    for (int row = 0; row < int(select.size());) {
        if (!select[size_t(row)]) {
            ++row;
            continue;
        }
        int end = row;
        while (end + 1 < int(select.size()) && select[size_t(end + 1)])
            ++end;
        // The range spans all columns, since SelectedRows sees only rows that are selected across
        // their full width.
        selection.select(results->index(row, 0), results->index(end, last));
        row = end + 1;
    }
    // The new selection replaces the old one in a single step. With no flag set it is empty, and
    // that is how SelectNone clears the list.
    lvFiles->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    lvFiles->setUpdatesEnabled(true);
}

void frmMain::SelectDuplicatedFiles()
{
    const int n = results->rowCount();
    if (n == 0)
        return;
    // Every file of a group but one.  The one kept is the group's first file
    // that still exists, so that a group whose first file is already gone
    // never has all its remaining copies selected.
    std::vector<bool> select(size_t(n), false);
    for (int start = 0; start < n;) {
        const int end = GroupEnd(start);
        // If all files of the group are marked missing, the first row stays the one kept. If only
        // the first is missing, the second row is kept and the first is selected with the rest.
        int keep = start;
        for (int row = start; row <= end; ++row) {
            if (results->Row(row).Icon < IconFirstMissing) {
                keep = row;
                break;
            }
        }
        for (int row = start; row <= end; ++row)
            select[size_t(row)] = row != keep;
        start = end + 1;
    }
    SelectRows(select);
}

void frmMain::SelectEmptyFiles()
{
    const int n = results->rowCount();
    if (n == 0)
        return;
    std::vector<bool> select(static_cast<size_t>(n), false);
    // Uses the size recorded by the search; the files are not looked at again.
    for (int row = 0; row < n; ++row)
        select[size_t(row)] = results->Row(row).Size == 0;
    SelectRows(select);
}

void frmMain::SelectSameDrive()
{
    const int n = results->rowCount();
    const int current = CurrentRow();
    if (n == 0 || current < 0)
        return;
    // A drive is a mounted volume: compare the mount points.
    QHash<QString, QString> mountOf;
    // Remembers the mount point of each folder already asked for, so that many results in one
    // folder cost a single volume lookup.
    auto mount = [&mountOf](const QString &path) {
        auto it = mountOf.find(path);
        if (it == mountOf.end())
            it = mountOf.insert(path, QStorageInfo(path).rootPath());
        return *it;
    };
    const QString drive = mount(results->Row(current).Path);
    std::vector<bool> select(static_cast<size_t>(n), false);
    for (int row = 0; row < n; ++row)
        select[size_t(row)] = mount(results->Row(row).Path) == drive;
    SelectRows(select);
}

void frmMain::SelectSamePath()
{
    const int n = results->rowCount();
    const int current = CurrentRow();
    if (n == 0 || current < 0)
        return;
    // Only rows with exactly this folder match; files in its subfolders do not.
    const QString path = results->Row(current).Path;
    std::vector<bool> select(static_cast<size_t>(n), false);
    for (int row = 0; row < n; ++row)
        select[size_t(row)] = results->Row(row).Path == path;
    SelectRows(select);
}

void frmMain::SelectAll()
{
    if (results->rowCount() > 0)
        SelectRows(std::vector<bool>(size_t(results->rowCount()), true));
}

void frmMain::SelectInvert()
{
    const int n = results->rowCount();
    if (n == 0)
        return;
    // Starts with each row selected and switches off those that are selected now.
    std::vector<bool> select(size_t(n), true);
    for (int row : SelectedRows())
        select[size_t(row)] = false;
    SelectRows(select);
}

void frmMain::SelectNone()
{
    if (results->rowCount() > 0)
        SelectRows(std::vector<bool>(size_t(results->rowCount()), false));
}

void frmMain::ShowAbout()
{
    // The About window is made at its first use and kept for later ones. exec() returns only when
    // it is closed.
    if (!about_)
        about_ = new frmAbout(this, QLatin1String(kAppTitle), Version());
    about_->exec();
}

// --- Events ------------------------------------------------------------------

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // A press of any mouse button notes whether it hit a row, even while busy. The press comes
    // before the release, so the note is up to date when the File menu pops up and one of its
    // commands reads it.
    if (watched == lvFiles->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            ClickedOnItem = lvFiles->indexAt(mouse->position().toPoint()).isValid();
        } else if (event->type() == QEvent::MouseButtonRelease && !busy_) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::RightButton)
                mnuFile->popup(mouse->globalPosition().toPoint());
        }
    } else if (event->type() == QEvent::KeyRelease && !busy_ && (watched == lvFiles || watched == lvFolders)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // An exact comparison, so that a further modifier, as in Ctrl+Shift+A, does not count.
        const bool ctrlOnly = key->modifiers() == Qt::ControlModifier;
        if (watched == lvFiles && results->rowCount() > 0) {
            if (key->key() == Qt::Key_Delete)
                DeleteCommand();
            else if ((key->key() == Qt::Key_A || key->key() == Qt::Key_Control) && ctrlOnly)
                SelectAllItems(lvFiles);
        } else if (watched == lvFolders && lvFolders->topLevelItemCount() > 0) {
            // The Delete key removes the selected folders only. Unlike RemoveFolders it does not
            // first add the current row to them.
            if (key->key() == Qt::Key_Delete) {
                qDeleteAll(lvFolders->selectedItems());
                if (QTreeWidgetItem *current = lvFolders->currentItem())
                    current->setSelected(true);
            } else if ((key->key() == Qt::Key_A || key->key() == Qt::Key_Control) && ctrlOnly) {
                SelectAllItems(lvFolders);
            }
        }
    }
    // The event is passed on and not swallowed, so the lists still do their own handling of clicks
    // and keys.
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A minimized window has no useful width, so the columns keep theirs for when it is restored.
    if (isMinimized())
        return;
    // The folder and path columns take what the lists' insides give beside
    // the others, so that no scroll bar is needed across.
    const int inside = lvFolders->width() - lvFolders->frameWidth() * 2 -
                       lvFolders->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
    // With 600 pixels inside and a volume column of 120, the folder column gets 480. If the rest
    // is less than the minimum, the minimum wins.
    lvFolders->setColumnWidth(0, std::max(MinimumPathWidth(lvFolders), inside - lvFolders->columnWidth(1)));
    const int fixed = lvFiles->columnWidth(ResultModel::ColName) + lvFiles->columnWidth(ResultModel::ColSize) +
                      lvFiles->columnWidth(ResultModel::ColDate);
    // The inside is the list's width less both frame edges, the room for a vertical scroll bar and
    // 2 spare pixels. The scroll bar is allowed for even when it is not showing, so its appearance
    // does not push the columns out of view.
    const int filesInside = lvFiles->width() - lvFiles->frameWidth() * 2 -
                            lvFiles->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
    lvFiles->setColumnWidth(ResultModel::ColPath, std::max(MinimumPathWidth(lvFiles), filesInside - fixed));
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // An ignored close event leaves the window open, so a running search or file command is not
    // cut off. The Exit entry comes through here as well.
    if (busy_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace tamso::dupe
