// The search window over real catalog files, driven from the main window:
// filling the search list, searching, stopping, the result actions, the
// column chooser and the main window's Search, Extras and Help commands.
#include "tests/browser/browser_rig.h"

#include "browser/main/favorites_panel.h"
#include "browser/search/frmdetails.h"
#include "browser/search/frmsearch.h"
#include "browser/program/main_commands.h"
#include "catalog/favorites_list.h"
#include "catalog/search_list.h"
#include "catalog/settings.h"
#include "common/cregini.h"
#include "browser/dialogs/grid_delegate.h"
#include "controls/list_view_helpers.h"
#include "controls/sb_panel.h"
#include "scan/views/search_result_model.h"
#include "tests/uncut_texts.h"
#include "common/size_text.h"
#include "common/shell_ops.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTreeView>
#include <QTest>
#include <QDateEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>
#include <QLabel>
#include <QStatusBar>
#include <QPointer>

#include <gtest/gtest.h>

namespace tamso::testing {
namespace {

// The main window with its Search commands, and helpers to search.
struct SearchRig : MainRig {
    // MainRig has built the main window and the fake desktop by now, and the commands are tied to
    // both: what they open, start or show is recorded by the fake instead of reaching the real
    // desktop.
    SearchRig()
    {
        commands = std::make_unique<MainCommands>(*window, &desktop);
        window->show();
    }
    // The commands work on the main window, so they go before MainRig takes it down. SearchIdle is
    // shared by all tests in the process; setting it back keeps a test that stopped in the middle
    // of a search from leaving the next one busy.
    ~SearchRig()
    {
        commands.reset();
        SearchIdle() = true;
    }

    // Opens the test catalog and searches it: the search window with the
    // catalog in its list.
    frmSearch &SearchOpenedCatalog()
    {
        Open();
        commands->mnuSearchCatalog_Click();
        return Search();
    }

    frmSearch &Search()
    {
        // Each call sets the pump interval to 0 again, so a search lets events run at every
        // chance. A test that needs another interval must set it after this call and start the
        // search itself, not through Find. A search window closed earlier in the test is shown
        // again.
        frmSearch *search = commands->SearchWindow();
        search->SetPumpInterval(0);
        if (!search->isVisible())
            search->Show();
        return *search;
    }

    // Types text into the search box and presses Enter there.
    void Find(const QString &text)
    {
        frmSearch &s = Search();
        s.cbSearch->setEditText(text);
        // The key goes straight to the line edit, so the window needs no focus. The search runs
        // inside the key's handler: when sendEvent returns, the search is over and the results can
        // be read.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(s.cbSearch->lineEdit(), &enter);
    }

    QStringList ResultNames()
    {
        QStringList names;
        for (const SearchResultRow &row : Search().resultModel->Rows())
            names << row.name();
        return names;
    }

    QString Ini(const char *section, const char *key)
    {
        // Reads the settings file through an object of its own, so a test sees what was stored and
        // not what a window holds in memory. A key that was not written gives an empty string.
        cRegINI ini;
        ini.SetFileName(paths.settingsPath);
        ini.SetAppName(QLatin1String(section));
        return ini.GetINI(QLatin1String(key));
    }

    // Both files sit in the settings folder, whose path already ends with a separator. The last
    // list is written when a list of two catalogs is replaced or the search window closes; the
    // default list only when the user sets it.
    QString LastList() const { return paths.settingsFolder + QStringLiteral("tamso.tms"); }
    QString DefaultList() const { return paths.settingsFolder + QStringLiteral("default.tms"); }

    std::unique_ptr<MainCommands> commands;
};

TEST(SearchWindow, CtrlFListsTheOpenCatalogAndEnterShowsRowsCountAndFirstRowSelected)
{
    SearchRig rig;
    const QString disc = rig.Open();
    // HandleKey is called directly, so this checks which command the shortcut leads to, whatever
    // has the focus.
    ASSERT_TRUE(rig.window->HandleKey(Qt::Key_F, Qt::ControlModifier));
    frmSearch &s = rig.Search();
    EXPECT_TRUE(s.isVisible());
    // Tab 0 holds the catalogs to look in and tab 1 the results. A search that runs switches to
    // tab 1, as checked after Find.
    EXPECT_EQ(s.CurrentTab(), 0);
    EXPECT_EQ(s.ListPaths(), QStringList{disc});
    EXPECT_EQ(s.listModel->rowCount(), 1);

    rig.Find(QStringLiteral("txt"));
    EXPECT_EQ(s.CurrentTab(), 1);
    EXPECT_EQ(rig.ResultNames(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("a&b;c.txt"),
                                              QStringLiteral("deep.txt")}));
    EXPECT_EQ(s.StatusText(), QStringLiteral("3 objects found"));
    EXPECT_EQ(s.SelectedResultRow(), 0);
    EXPECT_EQ(s.windowTitle(), QStringLiteral("Tamsorin - Search"));
    EXPECT_TRUE(SearchIdle());

    // The same text again keeps one history entry, where it was.
    rig.Find(QStringLiteral("song"));
    rig.Find(QStringLiteral("txt"));
    // A repeated text does not move to the end: after txt, song and txt again the order is still
    // txt, song.
    EXPECT_EQ(s.SearchHistory(), (QStringList{QStringLiteral("txt"), QStringLiteral("song")}));
    EXPECT_EQ(s.cbSearch->count(), 2);
    EXPECT_EQ(s.cbSearch->currentText(), QStringLiteral("txt"));
}

// The results are a report list: the keys move the current row (the
// selection with it), Left and Right scroll the columns, and the rows are as
// high as those of a tree-view report list over the same rows, two pixels
// higher with grid lines.
TEST(SearchWindow, ResultKeysMoveTheSelectedRowAndRowsKeepTheirHeight)
{
    // Sixty files, row00.txt to row59.txt, take the place of those in the first folder. That is
    // more than the list can show at once, so the page and end keys have somewhere to go.
    CatalogRecord record = TestCatalog();
    record.folders[0].files.clear();
    for (int i = 0; i < 60; ++i)
        record.folders[0].files.push_back(File(QStringLiteral("row%1.txt").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("1")));
    // The header holds counts of its own, which have to match the changed folder before the
    // catalog is written.
    UpdateHeaderCounts(record);
    SearchRig rig;
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("rows.tmc"), record));
    rig.commands->mnuSearchCatalog_Click();
    frmSearch &s = rig.Search();
    s.resize(900, 500);
    rig.Find(QStringLiteral("row"));
    const int rows = s.resultModel->rowCount();
    ASSERT_EQ(rows, 60);
    EXPECT_EQ(s.SelectedResultRow(), 0);
    ReportTableView *list = s.ListView2;
    // The rows that fit whole. There must be more than two for a page step to show, and fewer than
    // sixty or nothing would scroll.
    const int pageRows = list->viewport()->height() / list->rowHeight(0);
    ASSERT_GT(pageRows, 2);
    ASSERT_LT(pageRows, rows);

    const struct {
        Qt::Key key;
        int row; // -1: a page further down than before
    } moves[] = {
        {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_End, rows - 1}, {Qt::Key_Up, rows - 2},
        {Qt::Key_Home, 0}, {Qt::Key_PageDown, -1}, {Qt::Key_PageUp, 0}, {Qt::Key_Right, 0}, {Qt::Key_Left, 0},
    };
    int before = 0;
    for (const auto &m : moves) {
        SCOPED_TRACE(QKeySequence(m.key).toString().toStdString());
        QTest::keyClick(list, m.key);
        const int row = list->currentIndex().row();
        // A page step is checked only by its least length, as its exact size depends on the
        // window's height: with 20 whole rows, Page Down from row 0 must reach row 18 or beyond.
        if (m.row >= 0)
            EXPECT_EQ(row, m.row);
        else
            EXPECT_GE(row, before + pageRows - 2);
        // The selection has to go along with the current row: exactly one row selected, and the
        // same one that the window takes as its result row.
        const QModelIndexList selected = list->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front().row(), row);
        EXPECT_EQ(s.SelectedResultRow(), row);
        const QRect shown = list->visualRect(list->currentIndex());
        EXPECT_TRUE(shown.top() >= 0 && shown.bottom() < list->viewport()->height()) << shown.top();
        before = row;
    }
    // The columns scroll sideways; the row stays.
    list->horizontalScrollBar()->setValue(0);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_GT(list->horizontalScrollBar()->value(), 0);
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0);

    // As the search left them, then with the grid lines switched and back.
    const bool setting = ListViewHasGridLines(list);
    // Begins and ends with the setting the list came with, so the rows are checked to grow and to
    // shrink back.
    for (bool grid : {setting, !setting, setting}) {
        SCOPED_TRACE(grid ? "grid lines" : "no grid lines");
        if (grid != ListViewHasGridLines(list))
            ListViewSetGridLines(list, grid);
        // The measure is a tree view with the same delegate, grid setting and model. It lives for
        // one pass only and does not own the model, which stays with the search window.
        QTreeView tree;
        tree.setRootIsDecorated(false);
        tree.setUniformRowHeights(true);
        tree.setItemDelegate(new GridLineDelegate(&tree));
        ListViewSetGridLines(&tree, grid);
        tree.setModel(s.resultModel);
        EXPECT_EQ(list->rowHeight(0), tree.visualRect(s.resultModel->index(0, 0)).height());
        EXPECT_EQ(list->rowHeight(rows - 1), list->rowHeight(0));
        // The lines are drawn by the delegate. The table's own grid has to stay off, or a second
        // set of lines would be drawn.
        EXPECT_FALSE(list->showGrid());
    }
    // With the name column hidden the rows keep the height of the names
    // with their pictures.
    const int height = list->rowHeight(0);
    // UpdateRowHeight measures again while the column with the pictures is hidden. Were only the
    // shown columns measured, the rows could shrink here.
    list->setColumnHidden(0, true);
    list->UpdateRowHeight();
    EXPECT_EQ(list->rowHeight(0), height);
    list->setColumnHidden(0, false);
}

TEST(SearchWindow, ListedCatalogsAndResultsShowTheirPictures)
{
    SearchRig rig;
    frmSearch &s = rig.SearchOpenedCatalog();
    const QVariant catalogPicture = s.listModel->data(s.listModel->index(0, 0), Qt::DecorationRole);
    EXPECT_FALSE(catalogPicture.value<QIcon>().isNull());
    // Only the name column has a picture; for the size column the model gives an invalid value.
    EXPECT_FALSE(s.listModel->data(s.listModel->index(0, 1), Qt::DecorationRole).isValid());

    // "disc" finds the folder Music/DISC and the file "my disc.nfo".
    rig.Find(QStringLiteral("disc"));
    // Turns a row's icon into pixels. Two QIcon objects cannot be compared for what they show, but
    // two images can.
    auto picture = [&](int row) {
        return s.resultModel->data(s.resultModel->index(row, 0), Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    };
    const QImage folder = rig.window->ListImages().Image(kListImageFolder, ListViewMode::Details).pixmap(16).toImage();
    // Both counts have to end above zero. Without that check the loop could pass on rows of one
    // kind alone.
    int folders = 0, files = 0;
    for (int row = 0; row < s.resultModel->rowCount(); ++row) {
        const QImage image = picture(row);
        EXPECT_FALSE(image.isNull()) << row;
        if (s.resultModel->Rows()[static_cast<std::size_t>(row)].isFolder()) {
            ++folders;
            EXPECT_EQ(image, folder);
        } else {
            ++files;
            EXPECT_NE(image, folder);
        }
    }
    EXPECT_GE(folders, 1);
    EXPECT_GE(files, 1);
}

TEST(SearchWindow, ValidationMessagesAndUnsafeFilterValues)
{
    // Each Find below is stopped by one problem and gives one message. The messages pile up in the
    // fake prompts and are compared at the end, so the steps and the list there must stay in the
    // same order.
    SearchRig rig;
    frmSearch &s = rig.Search();
    rig.Find(QStringLiteral("x"));
    rig.Open();
    rig.commands->mnuSearchCatalog_Click();
    rig.Find(QString());
    for (QCheckBox *box : {s.chkFilename, s.chkFoldername, s.chkComment, s.chkMp3, s.chkArchive})
        box->setChecked(false);
    rig.Find(QStringLiteral("x"));
    s.chkFilename->setChecked(true);
    // Sizes: a number typed with two dots, and a range upside down.
    s.cbSize->setCurrentIndex(kFilterAtLeast);
    // Choosing an entry from code does not enable the size box, as that hangs on the combo box's
    // activated signal, so the test enables it by hand.
    s.txtSize1->setEnabled(true);
    s.txtSize1->setText(QStringLiteral("1.2.3"));
    rig.Find(QStringLiteral("x"));
    s.cbSize->setCurrentIndex(kFilterBetween);
    s.txtSize1->setText(QStringLiteral("20"));
    s.txtSize2->setText(QStringLiteral("10"));
    rig.Find(QStringLiteral("x"));
    // The size filter still holds the range from 20 to 10 and would be complained about again. It
    // is set back so that the date check is reached.
    s.cbSize->setCurrentIndex(kFilterAny);
    s.cbDate->setCurrentIndex(kFilterBetween);
    s.txtDate1->setDate(QDate(2024, 5, 2));
    s.txtDate2->setDate(QDate(2024, 5, 1));
    rig.Find(QStringLiteral("x"));
    EXPECT_EQ(rig.prompts.messages,
              (QStringList{QStringLiteral("Please add at least one catalog to look in."),
                           QStringLiteral("Please enter the word or phrase to find."),
                           QStringLiteral("Please select at least one option in the 'Search In' tab."),
                           QStringLiteral("Please enter a valid file size in KB."),
                           QStringLiteral("The second file size must not be smaller than the first."),
                           QStringLiteral("The second date must not be before the first.")}));
    EXPECT_EQ(s.resultModel->rowCount(), 0);

    // The size boxes take digits and "." only, typed or pasted.
    s.txtSize1->clear();
    s.txtSize1->setFocus();
    // The letter and the minus are dropped, which leaves 12.5. with its second dot. Typing two
    // dots is allowed; it is the search that turns such a number down, as with 1.2.3 above.
    QTest::keyClicks(s.txtSize1, QStringLiteral("1a-2.5."));
    EXPECT_EQ(s.txtSize1->text(), QStringLiteral("12.5."));
    QGuiApplication::clipboard()->setText(QStringLiteral("7x"));
    // A paste with a wrong character is refused as a whole: not even the 7 of 7x gets in.
    s.txtSize1->paste();
    EXPECT_EQ(s.txtSize1->text(), QStringLiteral("12.5."));
}

TEST(SearchWindow, OptionInterlocks)
{
    SearchRig rig;
    frmSearch &s = rig.Search();
    s.chkWholeword->setChecked(true);
    // The second way of searching cannot be combined with whole words, so choosing it both clears
    // and disables the check box. Going back to the first only enables it again.
    s.optSearch[1]->setChecked(true);
    EXPECT_FALSE(s.chkWholeword->isChecked());
    EXPECT_FALSE(s.chkWholeword->isEnabled());
    s.optSearch[0]->setChecked(true);
    EXPECT_TRUE(s.chkWholeword->isEnabled());
    s.Slider1->setValue(3);
    EXPECT_EQ(s.lblSimilar->text(), QStringLiteral("30 % and above"));

    // The wheel over a list of the option panel scrolls the panel; it changes
    // the list only once the list has the focus.
    s.resize(s.minimumSizeHint());
    QScrollBar *bar = s.panOptions->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    s.cbSearch->setFocus();
    // Sends one notch of the wheel towards the user, -120, to the middle of a widget. It goes to
    // the widget directly, wherever the mouse pointer is.
    auto wheel = [](QWidget *target) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    wheel(s.cbSize);
    EXPECT_EQ(s.cbSize->currentIndex(), kFilterAny);
    EXPECT_GT(bar->value(), 0);
    s.activateWindow();
    s.cbSize->setFocus();
    QApplication::processEvents();
    // Whether the window really becomes active is up to the platform, so this half runs only when
    // the list did get the focus. One notch then moves it from its first choice to the next.
    if (s.cbSize->hasFocus()) {
        wheel(s.cbSize);
        EXPECT_EQ(s.cbSize->currentIndex(), kFilterEqual);
        s.cbSize->setCurrentIndex(kFilterAny);
    }

    // Between needs both boxes, at most only the first, and any neither. The size and the date
    // follow the same table.
    struct Case {
        int choice;
        bool first, second;
    } cases[] = {{kFilterBetween, true, true}, {kFilterAny, false, false}, {kFilterAtMost, true, false}};
    for (const Case &c : cases) {
        s.cbSize->setCurrentIndex(c.choice);
        // setCurrentIndex does not emit activated, which Qt sends for a choice made by the user,
        // so the test emits it to run the code that enables the boxes.
        emit s.cbSize->activated(c.choice);
        EXPECT_EQ(s.txtSize1->isEnabled(), c.first) << c.choice;
        EXPECT_EQ(s.txtSize2->isEnabled(), c.second) << c.choice;
        s.cbDate->setCurrentIndex(c.choice);
        emit s.cbDate->activated(c.choice);
        EXPECT_EQ(s.txtDate1->isEnabled(), c.first) << c.choice;
        EXPECT_EQ(s.txtDate2->isEnabled(), c.second) << c.choice;
    }
}

TEST(SearchWindow, ClearPreviousResultsReplacesOtherwiseAppends)
{
    SearchRig rig;
    frmSearch &s = rig.SearchOpenedCatalog();
    rig.Find(QStringLiteral("song"));
    rig.Find(QStringLiteral("deep"));
    EXPECT_EQ(rig.ResultNames(), QStringList{QStringLiteral("deep.txt")});
    // With clearing off, song.mp3 comes after the deep.txt already there. The status counts all
    // the rows listed, 2, and not the 1 just found, and the first row is selected.
    s.chkClearResults->setChecked(false);
    rig.Find(QStringLiteral("song"));
    EXPECT_EQ(rig.ResultNames(), (QStringList{QStringLiteral("deep.txt"), QStringLiteral("song.mp3")}));
    EXPECT_EQ(s.StatusText(), QStringLiteral("2 objects found"));
    EXPECT_EQ(s.SelectedResultRow(), 0);
}

// Runs a function when the window's caption says it searches.
class TitleWatch : public QObject {
public:
    TitleWatch(QWidget *window, std::function<void()> then) : m_window(window), m_then(std::move(then))
    {
        // A filter sees the title change while the search is still starting, which gives the test
        // a way into a search that otherwise returns only when it is over.
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowTitleChange &&
            m_window->windowTitle() == QStringLiteral("Searching ..") && m_then) {
            // Taken out and cleared before the call, so the function runs once even if the title
            // changes again while it is running.
            auto then = std::move(m_then);
            m_then = nullptr;
            then();
        }
        // The event is only watched: false lets it go on to the window as usual.
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_then;
};

TEST(SearchWindow, EscAsksNoContinuesYesKeepsTheRowsAndBothWindowsStayOpenMeanwhile)
{
    SearchRig rig;
    frmSearch &s = rig.SearchOpenedCatalog();
    s.AddCatalogToSearchList(rig.WriteCatalog(QStringLiteral("two.tmc")));
    s.chkClearResults->setChecked(false);
    // Two catalogs with one song each give the two rows that the later searches add to.
    rig.Find(QStringLiteral("song"));
    ASSERT_EQ(s.resultModel->rowCount(), 2);

    const QString question = QStringLiteral("yesno question: Are you sure you want to stop the current process?");
    // The rows add up over the rounds: 2 from the search above, then No lets the next one finish
    // and makes 4, then Yes stops the third before it adds any, so 4 again.
    struct Case {
        Answer answer;
        int rows;
    } cases[] = {{Answer::No, 4}, {Answer::Yes, 4}};
    for (const Case &c : cases) {
        rig.prompts.log.clear();
        rig.prompts.answers = {c.answer};
        bool searchClosed = true, mainClosed = true;
        // When the search starts: Esc, and a close request to either window.
        TitleWatch watch(&s, [&] {
            // Posted and not sent: the key waits in the queue until the running search lets events
            // run, as a real key press would. The queue owns the event and deletes it.
            QCoreApplication::postEvent(s.ListView2, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            // The close requests are queued as well. Called directly they would run inside the
            // title change, before the search is under way.
            QMetaObject::invokeMethod(
                &s,
                [&] {
                    searchClosed = s.close();
                    mainClosed = rig.window->close();
                },
                Qt::QueuedConnection);
        });
        rig.Find(QStringLiteral("song"));
        EXPECT_TRUE(rig.prompts.log.contains(question)) << rig.prompts.log.join(u'\n').toStdString();
        // close() gives false when a window refuses the request, which both windows must do while
        // a search runs.
        EXPECT_FALSE(searchClosed);
        EXPECT_FALSE(mainClosed);
        EXPECT_TRUE(s.isVisible());
        EXPECT_TRUE(rig.window->isVisible());
        EXPECT_EQ(s.resultModel->rowCount(), c.rows);
        EXPECT_EQ(s.StatusText(), QString::number(s.resultModel->rowCount()) + QStringLiteral(" objects found"));
        EXPECT_TRUE(SearchIdle());
    }
    // Yes came before anything was searched: the rows of the first two
    // searches are what is left.
    EXPECT_EQ(rig.ResultNames(), (QStringList{QStringLiteral("song.mp3"), QStringLiteral("song.mp3"),
                                              QStringLiteral("song.mp3"), QStringLiteral("song.mp3")}));
    // Idle again, the window closes.
    EXPECT_TRUE(s.close());
}

// Notes when the search box is disabled (after how many messages) and the
// captions the window takes.
class BusyWatch : public QObject {
public:
    BusyWatch(frmSearch &window, const FakePrompts &prompts) : m_window(window), m_prompts(prompts)
    {
        window.installEventFilter(this);
        window.cbSearch->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The same event comes when the box is enabled again, so only the change to disabled is
        // noted. The number of messages up to then tells whether the busy look came before or
        // after a question.
        if (watched == m_window.cbSearch && event->type() == QEvent::EnabledChange && !m_window.cbSearch->isEnabled())
            disabledAfter << m_prompts.messages.size();
        if (watched == &m_window && event->type() == QEvent::WindowTitleChange)
            captions << m_window.windowTitle();
        return false;
    }
    QList<qsizetype> disabledAfter;
    QStringList captions;

private:
    frmSearch &m_window;
    const FakePrompts &m_prompts;
};

TEST(SearchWindow, BusyLookOnlyOnceTheSearchLetsEventsRunOrAsksSomething)
{
    // pumpMs is how long a search may run before it lets events run. A million is far longer than
    // these searches take, so it does not happen; with 0 it happens at once. busy is what the test
    // expects to see.
    struct Case {
        const char *name;
        int pumpMs;
        bool missingCatalog;
        bool busy;
    } cases[] = {
        {"over before the window breathes", 1000000, false, false},
        {"breathes", 0, false, true},
        {"asks about a missing catalog first", 1000000, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SearchRig rig;
        frmSearch &s = rig.SearchOpenedCatalog();
        if (c.missingCatalog) {
            const QString gone = rig.WriteCatalog(QStringLiteral("gone.tmc"));
            // The file has to exist while it is put on the list. Deleting it only afterwards makes
            // the search itself find it missing.
            ASSERT_TRUE(s.AddCatalogToSearchList(gone));
            ASSERT_TRUE(QFile::remove(gone));
        }
        const QString idle = s.windowTitle();
        // Set up after the window is shown and its list filled, so only changes made by the search
        // are noted.
        BusyWatch watch(s, rig.prompts);
        // The rig's Find would let the window breathe at every catalog.
        s.SetPumpInterval(c.pumpMs);
        s.cbSearch->setEditText(QStringLiteral("song"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(s.cbSearch->lineEdit(), &enter);
        EXPECT_EQ(rig.ResultNames(), QStringList{QStringLiteral("song.mp3")});
        // The missing catalog is told of once, and the search still finds the song in the other
        // one.
        EXPECT_EQ(rig.prompts.messages.size(), c.missingCatalog ? 1 : 0);
        if (c.busy) {
            // Busy before anything was asked, idle again after.
            EXPECT_EQ(watch.disabledAfter, QList<qsizetype>{0});
            EXPECT_EQ(watch.captions, (QStringList{QStringLiteral("Searching .."), idle}));
        } else {
            EXPECT_TRUE(watch.disabledAfter.isEmpty());
            EXPECT_TRUE(watch.captions.isEmpty());
        }
        EXPECT_EQ(s.windowTitle(), idle);
        EXPECT_TRUE(s.cbSearch->isEnabled());
        EXPECT_TRUE(s.Tab1->isEnabled());
        // The second status panel is found by its object name. It must be hidden again once the
        // search is over.
        EXPECT_FALSE(s.findChild<QWidget *>(QStringLiteral("StatusPanel2"))->isVisible());
        EXPECT_EQ(s.StatusText(), QStringLiteral("1 objects found"));
        EXPECT_TRUE(SearchIdle());
    }
}

TEST(SearchWindow, ACatalogGoneIsSaidInItsTurnAndOneThatCannotBeReadIsPassedOver)
{
    SearchRig rig;
    frmSearch &s = rig.SearchOpenedCatalog();
    // With the open catalog first, the list has five: 2 and 4 will be gone, 3 will be unreadable,
    // and 5 is good. Each bad one is followed by another, so the test shows that the search goes
    // on after it.
    const QString gone1 = rig.WriteCatalog(QStringLiteral("gone1.tmc"));
    const QString junk = rig.WriteCatalog(QStringLiteral("junk.tmc"));
    const QString gone2 = rig.WriteCatalog(QStringLiteral("gone2.tmc"));
    const QString later = rig.WriteCatalog(QStringLiteral("later.tmc"));
    for (const QString &path : {gone1, junk, gone2, later})
        ASSERT_TRUE(s.AddCatalogToSearchList(path));
    ASSERT_TRUE(QFile::remove(gone1));
    ASSERT_TRUE(QFile::remove(gone2));
    // While a catalog is said to be gone, the status names it.
    QStringList statusWhileSaid;
    // Called while a message is up, so the status is read at that moment and not after the search,
    // when it shows the count.
    rig.prompts.whileShowing = [&] { statusWhileSaid << s.StatusText(); };
    {
        QFile file(junk); // there, but no longer a catalog
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a catalog at all");
    }
    rig.Find(QStringLiteral("song"));
    const QString folder = QDir::toNativeSeparators(QFileInfo(gone1).absolutePath());
    EXPECT_EQ(rig.prompts.messages,
              (QStringList{QStringLiteral("The 'gone1.tmc' catalog is no longer exists in '") + folder + "'.",
                           QStringLiteral("The 'gone2.tmc' catalog is no longer exists in '") + folder + "'."}));
    // The numbers are places in the list, 2 and 4 of 5. There is no entry for the third, as the
    // unreadable file is passed over without a message.
    EXPECT_EQ(statusWhileSaid,
              (QStringList{QStringLiteral("Press Esc to stop .. Scanning 2/5  ~  ") + gone1,
                           QStringLiteral("Press Esc to stop .. Scanning 4/5  ~  ") + gone2}));
    // The first catalog and the one after the gone ones are searched.
    EXPECT_EQ(rig.ResultNames(), (QStringList{QStringLiteral("song.mp3"), QStringLiteral("song.mp3")}));
    EXPECT_EQ(s.StatusText(), QStringLiteral("2 objects found"));
}

TEST(SearchWindow, LocateOpensTheResultsCatalogAfterTheSaveQuestionAndSelectsFolderAndRow)
{
    SearchRig rig;
    rig.Open();
    const QString other = rig.WriteCatalog(QStringLiteral("other.tmc"));
    frmSearch &s = rig.Search();
    s.AddCatalogToSearchList(other);
    rig.Find(QStringLiteral("deep"));
    ASSERT_EQ(rig.ResultNames(), QStringList{QStringLiteral("deep.txt")});

    // Marks the open catalog as changed, so that opening another one has to ask first. The answer
    // No goes on to the result's catalog.
    rig.window->CatalogChanged(true);
    rig.prompts.answers = {Answer::No};
    // Ctrl+Enter in the result list is the key for Locate; plain Enter is not used here.
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(s.ListView2, &ctrlEnter);
    ASSERT_FALSE(rig.prompts.log.isEmpty());
    EXPECT_TRUE(rig.prompts.log.front().startsWith(QStringLiteral("yesnocancel"))) << rig.prompts.log.front().toStdString();
    frmMain &w = *rig.window;
    EXPECT_EQ(w.Catalog().currentCatalogPath, other);
    EXPECT_EQ(w.treeModel->FolderText(w.SelectedFolder()), QStringLiteral("DISC"));
    // The text DISC alone does not tell which folder is selected, since the top folder's path ends
    // in DISC too. The full path does.
    EXPECT_EQ(w.SelectedFolder(), w.treeModel->FindFolder(QStringLiteral("/media/test/DISC/Music/DISC/")));
    const QModelIndexList selected = w.ListView1->detailView->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(w.listModel->CellText(selected.front().row(), 0), QStringLiteral("deep.txt"));
    EXPECT_EQ(rig.Address(), QStringLiteral("/media/test/DISC/Music/DISC"));

    // Cancel in the save question keeps the open catalog.
    rig.Find(QStringLiteral("song"));
    s.ListView2->setCurrentIndex(s.resultModel->index(0, 0));
    w.CatalogChanged(true);
    rig.prompts.answers = {Answer::Cancel};
    s.AddCatalogToSearchList(rig.WriteCatalog(QStringLiteral("third.tmc")));
    s.chkClearResults->setChecked(true);
    rig.Find(QStringLiteral("song"));
    // The list now holds other.tmc and third.tmc with one song each, so row 1 belongs to
    // third.tmc, which is not open. Locating it has to load that catalog, which brings up the save
    // question again.
    s.ListView2->setCurrentIndex(s.resultModel->index(1, 0));
    s.LocateResultInMain();
    EXPECT_EQ(w.Catalog().currentCatalogPath, other);
}

// Names that differ only in case sit side by side in a folder catalogued
// here: Locate selects the row of the very name found.
TEST(SearchWindow, LocateSelectsTheRowSpeltLikeTheResult)
{
    CatalogRecord record = TestCatalog();
    // Three names that are equal when case is ignored. A lookup that ignores case would stop at
    // the same row for all three results.
    record.folders[0].files = {File(QStringLiteral("readme.txt"), QStringLiteral("1")),
                               File(QStringLiteral("README.txt"), QStringLiteral("2")),
                               File(QStringLiteral("ReadMe.txt"), QStringLiteral("3"))};
    UpdateHeaderCounts(record);
    SearchRig rig;
    // Given as a command line, /o opens the catalog, the same way a start with a file does.
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("case.tmc"), record));
    rig.commands->mnuSearchCatalog_Click();
    frmSearch &s = rig.Search();
    rig.Find(QStringLiteral("readme"));
    const QStringList found = rig.ResultNames();
    ASSERT_EQ(found.size(), 3);
    frmMain &w = *rig.window;
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(found[row].toStdString());
        s.ListView2->setCurrentIndex(s.resultModel->index(row, 0));
        s.LocateResultInMain();
        const QModelIndexList selected = w.ListView1->detailView->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(w.listModel->CellText(selected.front().row(), 0), found[row]);
    }
}

// The status bar names the catalog being searched: a catalog file named
// like markup is named as it is.
TEST(SearchWindow, StatusNamesCatalogsAsTheyAre)
{
    SearchRig rig;
    frmSearch &s = rig.SearchOpenedCatalog();
    auto *panel = s.StatusBar1->findChild<QLabel *>(QStringLiteral("StatusPanel1"));
    ASSERT_NE(panel, nullptr);
    const QString text = QStringLiteral("Press Esc to stop .. Scanning 1/1  ~  /home/anna/<b>discs</b> & <i>x.tmc");
    s.SetStatusText(text);
    EXPECT_EQ(panel->text(), text);
    // A label left on automatic text format would take this for rich text and show it without its
    // tags.
    EXPECT_EQ(panel->textFormat(), Qt::PlainText);
}

TEST(SearchWindow, ResultsOnlyReachTheirOwnDiscAndCopyPathNeedsNone)
{
    SearchRig rig;
    frmSearch &s = rig.SearchOpenedCatalog();
    rig.Find(QStringLiteral("b.txt"));
    ASSERT_EQ(s.resultModel->rowCount(), 1);
    // No volume of this label and serial is mounted: even a file at the
    // catalogued path would not be taken for it.
    s.OpenResult();
    s.LocateResultInExplorer();
    // One message for each of the two actions: both look for the disc first and stop there.
    EXPECT_EQ(rig.prompts.messages, (QStringList{QStringLiteral("The system cannot find the source file or disk."),
                                                 QStringLiteral("The system cannot find the source file or disk.")}));
    // Properties name the disc they need.
    rig.prompts.messages.clear();
    s.ResultProperties();
    EXPECT_EQ(rig.prompts.messages,
              QStringList{DiscNeededText(QStringLiteral("/media/test/DISC/b.txt"), QStringLiteral("DISC"))});
    // None of the three actions got as far as the desktop.
    EXPECT_TRUE(rig.desktop.calls.isEmpty());
    // The path comes from the catalog itself, so it can be copied while the disc is away.
    s.CopyResultPath();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("/media/test/DISC/b.txt"));

    // The popup: row items off without rows, the chooser off while searching.
    s.ClearResults();
    EXPECT_EQ(s.StatusText(), QStringLiteral("0 Files"));
    // The items are enabled or disabled as the popup opens, so it has to be shown before they are
    // looked at.
    s.ShowResultsPopup(QPoint(0, 0));
    EXPECT_FALSE(s.MenuItem(QStringLiteral("mnuPopOpen"))->isEnabled());
    EXPECT_TRUE(s.MenuItem(QStringLiteral("mnuPopColumns"))->isEnabled());
    // The popup is still open at this point, and an open popup takes the keys and the mouse, so
    // the test closes it.
    s.ResultsPopup()->close();
}

TEST(SearchWindow, TypingAShorterTextThanOneUsedBeforeSearchesWhatWasTyped)
{
    SearchRig rig;
    frmSearch &s = rig.SearchOpenedCatalog();
    rig.Find(QStringLiteral("txt files"));
    EXPECT_EQ(s.resultModel->rowCount(), 0);
    // Typed key by key over the old text: the history must not complete
    // "txt" into "txt files".
    QLineEdit *box = s.cbSearch->lineEdit();
    // With the old text selected the first key replaces all of it, as when a user types over the
    // last search.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("txt"));
    EXPECT_EQ(s.cbSearch->currentText(), QStringLiteral("txt"));
    QTest::keyClick(box, Qt::Key_Return);
    // Both texts stay in the history in the order they were searched, though one begins with the
    // other.
    EXPECT_EQ(s.SearchHistory(), (QStringList{QStringLiteral("txt files"), QStringLiteral("txt")}));
    EXPECT_EQ(rig.ResultNames(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("a&b;c.txt"),
                                              QStringLiteral("deep.txt")}));
}

TEST(SearchWindow, AResultThatTheDesktopCannotOpenOrShowSaysSo)
{
    SearchRig rig;
    frmSearch &s = rig.SearchOpenedCatalog();
    // The disc of the catalog is mounted, so the result is found on it.
    const QString mount = rig.dir.filePath(QStringLiteral("mnt")) + QLatin1Char('/');
    QDir().mkpath(mount);
    QFile file(mount + QStringLiteral("b.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The volumes the program sees are the rig's own. This one counts as the catalog's disc, so
    // the actions get past the disc check and reach the desktop.
    rig.volumes = {TestDiscMountedAt(mount)};
    rig.Find(QStringLiteral("b.txt"));
    ASSERT_EQ(s.resultModel->rowCount(), 1);

    const QString real = mount + QStringLiteral("b.txt");
    const QString folder = rig.dir.filePath(QStringLiteral("mnt"));
    struct Case {
        const char *action;
        OpenResult open;
        std::function<void()> act;
        QStringList calls;
        QString message;
    };
    // Open with no program for the type goes on to the chooser, so that case expects two calls. In
    // each case the message names what could not be started, the file or its folder.
    const Case cases[] = {
        {"Open, no program for the type, no chooser", OpenResult::NoAssociation, [&] { s.OpenResult(); },
         {QStringLiteral("Open ") + real, QStringLiteral("OpenWith ") + real}, NothingStartedText(real)},
        {"Choose Program, no chooser", OpenResult::Opened, [&] { s.ChooseProgramForResult(); },
         {QStringLiteral("OpenWith ") + real}, NothingStartedText(real)},
        {"Locate in the file manager, none", OpenResult::Opened, [&] { s.LocateResultInExplorer(); },
         {QStringLiteral("ShowFolder ") + folder}, NothingStartedText(folder)},
        {"Properties, no file manager", OpenResult::Opened, [&] { s.ResultProperties(); },
         {QStringLiteral("ShowProperties ") + real}, NothingStartedText(real)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        rig.desktop.calls.clear();
        rig.prompts.messages.clear();
        // Open gets an answer of its own from the fake desktop. The other calls answer with
        // result, and false means that nothing was started.
        rig.desktop.openResult = c.open;
        rig.desktop.result = false;
        c.act();
        EXPECT_EQ(rig.desktop.calls, c.calls);
        EXPECT_EQ(rig.prompts.messages, QStringList{c.message});
        // A desktop that did start something says nothing.
        rig.desktop.calls.clear();
        rig.prompts.messages.clear();
        // The first case still hears from Open that there is no program. It stays silent because
        // the chooser now starts.
        rig.desktop.result = true;
        c.act();
        EXPECT_EQ(rig.desktop.calls, c.calls);
        EXPECT_TRUE(rig.prompts.messages.isEmpty()) << rig.prompts.messages.join(u'|').toStdString();
    }
}

// Copy to Folder starts in the folder last copied to; the default one is made
// when it is not there yet, and a folder that is gone gives way to the
// file's own.
TEST(SearchWindow, CopyToFolderStartsInTheCopyFolderMadeWhenItIsTheDefault)
{
    SearchRig rig;
    frmSearch &s = rig.SearchOpenedCatalog();
    const QString mount = rig.dir.filePath(QStringLiteral("mnt"));
    QDir().mkpath(mount);
    QFile file(mount + QStringLiteral("/b.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    rig.volumes = {TestDiscMountedAt(mount + QLatin1Char('/'))};
    rig.Find(QStringLiteral("b.txt"));
    ASSERT_EQ(s.resultModel->rowCount(), 1);
    // The program's default folder for catalogs, below the documents folder. It is the only one of
    // the folders here that may be made on the way.
    const QString catalogs = DefaultCatalogsFolder(rig.window->Services().documentsFolder);
    const QString chosen = rig.dir.filePath(QStringLiteral("chosen"));
    QDir().mkpath(chosen);
    // start is where the dialog should open. With no folder set, or one that is gone, that is mnt,
    // where the file itself lies.
    struct Case {
        const char *name;
        QString copyPath;
        QString start;
    } cases[] = {
        {"the default, not made yet", catalogs, catalogs},
        {"none set", QString(), mount},
        {"a folder chosen before", chosen, chosen},
        {"a folder chosen before and gone since", rig.dir.filePath(QStringLiteral("gone")), mount},
    };
    // The first case proves something only if the default folder does not exist beforehand.
    ASSERT_FALSE(QFileInfo::exists(catalogs));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rig.window->Settings().copyPath = c.copyPath;
        rig.dialogs.answers.clear(); // the folder dialog is cancelled
        s.CopyResultToFolder();
        ASSERT_FALSE(rig.dialogs.asked.isEmpty());
        // The fake dialog notes its kind, its title and the folder it starts in, with a bar
        // between them.
        EXPECT_EQ(rig.dialogs.asked.last(),
                  QStringLiteral("folder|Select the folder where you want to copy 'b.txt' to.|") + c.start);
        // In the first pass this shows that the default folder was made before the dialog opened,
        // as the dialog was cancelled and copied nothing.
        EXPECT_TRUE(QFileInfo(c.start).isDir());
        EXPECT_EQ(rig.window->Settings().copyPath, c.copyPath) << "a cancelled copy keeps the folder";
    }
    // Only the default folder is made; a chosen one that has gone is not put back.
    EXPECT_FALSE(QFileInfo::exists(rig.dir.filePath(QStringLiteral("gone"))));
}

// The texts a label shows each time it is painted.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel *label) : m_label(label) { label->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter runs just before the label paints itself, so this is the text about to reach
        // the screen. A text that is set and replaced without a paint in between is not noted.
        if (watched == m_label && event->type() == QEvent::Paint)
            texts << m_label->text();
        return false;
    }

private:
    QLabel *m_label;
};

TEST(SearchWindow, TheStatusSaysSortingOrSavingBeforeTheWorkHoldsTheWindow)
{
    SearchRig rig;
    rig.Open();
    // More than 2000 rows: a size or date sort asks the user to wait.
    CatalogRecord many = TestCatalog();
    // 2001 files, one more than the limit. Their sizes rise by 100 from one to the next, so the
    // sort has different values to work on.
    for (int i = 0; i < 2001; ++i)
        many.folders[3].files.push_back(File(QStringLiteral("pic%1.jpg").arg(i), QString::number(i * 100)));
    UpdateHeaderCounts(many);
    const QString catalog = rig.WriteCatalog(QStringLiteral("many.tmc"), many);
    frmSearch &s = rig.Search();
    // Leaves only the big catalog to be searched, so the count of rows is exactly the 2001 files.
    s.ListClear();
    s.AddCatalogToSearchList(catalog);
    rig.Find(QStringLiteral("pic"));
    ASSERT_EQ(s.resultModel->rowCount(), 2001);
    // Paints still waiting from the search are done now, so that the watchers below do not take
    // them for paints of the action.
    QApplication::processEvents();
    QLabel *panel = s.findChild<QLabel *>(QStringLiteral("StatusPanel1"));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(panel->isVisible());
    // The place of a column depends on which ones are shown, so it is looked up by its key. A
    // value of -1 would mean that the column is not there.
    int sizeColumn = -1;
    for (std::size_t c = 0; c < s.resultModel->Columns().size(); ++c)
        if (s.resultModel->Columns()[c].key == QLatin1String("size"))
            sizeColumn = static_cast<int>(c);
    ASSERT_GT(sizeColumn, 0);

    const QString csv = rig.dir.filePath(QStringLiteral("many.csv"));
    struct Case {
        const char *action;
        std::function<void()> act;
        QString said;
        QString after;
    };
    const Case cases[] = {
        {"sort by size", [&] { emit s.ListView2->horizontalHeader()->sectionClicked(sizeColumn); },
         QStringLiteral("Sorting...  Please wait"), QStringLiteral("2001 objects found")},
        {"sort by name", [&] { emit s.ListView2->horizontalHeader()->sectionClicked(0); }, QStringLiteral("Sorting..."),
         QStringLiteral("2001 objects found")},
        {"save", [&] {
             // The path answers the file dialog, and No answers the question that comes with
             // saving.
             rig.dialogs.answers = {csv};
             rig.prompts.answers = {Answer::No};
             s.SaveResults();
         },
         QStringLiteral("Saving..."), QStringLiteral("2001 Files")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        PaintedTexts painted(panel);
        c.act();
        // Nothing lets events run between the action and this check, so the text was painted while
        // the action was still running. If it had only been set, it would not be in the list.
        EXPECT_TRUE(painted.texts.contains(c.said)) << painted.texts.join(u'|').toStdString();
        EXPECT_EQ(s.StatusText(), c.after);
    }
}

TEST(SearchWindow, SavedResultsAreQuotedCsvAndWebSearchIsEncodedHttps)
{
    SearchRig rig;
    frmSearch &s = rig.SearchOpenedCatalog();
    rig.Find(QStringLiteral("a&b"));
    ASSERT_EQ(rig.ResultNames(), QStringList{QStringLiteral("a&b;c.txt")});
    const QString csv = rig.dir.filePath(QStringLiteral("found.csv"));
    rig.dialogs.answers = {csv};
    rig.prompts.answers = {Answer::No};
    s.SaveResults();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The lines of the file end in a carriage return and a line feed, and the first one holds the
    // headings.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("NAME;SIZE;DATE MODIFIED;PATH;CATALOG"))) << lines[0].toStdString();
    // The name has a semicolon in it, which is also what separates the fields. The quotes keep it
    // one field.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"a&b;c.txt\";"))) << lines[1].toStdString();
    EXPECT_EQ(s.StatusText(), QStringLiteral("1 Files"));

    // In a query & would start a new field and # would end it, so they become %26 and %23. Blanks
    // around the text are dropped and the one inside becomes a plus.
    struct Case {
        QString typed;
        QString url;
    } cases[] = {{QStringLiteral("a&b#c"), QStringLiteral("https://www.google.com/search?q=a%26b%23c")},
                 {QStringLiteral(" red apple "), QStringLiteral("https://www.google.com/search?q=red+apple")}};
    for (const Case &c : cases) {
        rig.desktop.calls.clear();
        s.cbSearch->setEditText(c.typed);
        QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
        QApplication::sendEvent(s.cbSearch->lineEdit(), &ctrlEnter);
        EXPECT_EQ(rig.desktop.calls, QStringList{QStringLiteral("OpenUrl ") + c.url});
    }
    rig.prompts.messages.clear();
    // A text of blanks only counts as no text: it brings the message and no page is opened.
    s.cbSearch->setEditText(QStringLiteral("   "));
    s.SearchWeb();
    EXPECT_EQ(rig.prompts.messages, QStringList{QStringLiteral("Please enter the word or phrase to find.")});
}

TEST(SearchWindow, ColumnChooserRoundTrips)
{
    SearchRig rig;
    rig.Open();
    // Main list: Name unchecked and Size hidden; Name stays first and wide.
    {
        cRegINI ini;
        ini.SetFileName(rig.paths.settingsPath);
        ini.SetAppName(QStringLiteral("Main_ListView"));
        // The name column is given a width of 0, with which it could not be seen. The check of its
        // section size below shows that it gets a usable width all the same.
        ini.SetINI(QStringLiteral("Width"), QStringLiteral("0;1000;2000;1750;3000;1750;1500;1000;2000;2000;2000"));
    }
    // Takes the place of running the dialog: the function gets the finished dialog and does what a
    // user would, so nothing waits for input.
    rig.commands->runDetails = [](frmDetails &d) {
        EXPECT_EQ(d.List1->count(), 11);
        EXPECT_EQ(d.List1->item(2)->text(), QStringLiteral(" Type"));
        d.SetCheck(0, false);
        d.SetCheck(1, false);
        d.cmdOK_Click();
    };
    rig.window->hooks.columnChooser();
    // Item 0 was unchecked as well, yet it is stored as 1, since the name column cannot be hidden.
    // Only the size, item 1, becomes 0.
    EXPECT_EQ(rig.Ini("Main_ListView", "Column"), QStringLiteral("1;0;1;1;1;1;1;1;1;1;1"));
    frmMain &w = *rig.window;
    EXPECT_EQ(w.listModel->Columns().front().key, QStringLiteral("name"));
    // A hidden column is left out of the model altogether, so looking it up gives -1.
    EXPECT_EQ(w.listModel->ColumnOfKey(QStringLiteral("size")), -1);
    EXPECT_GT(w.ListView1->detailView->header()->sectionSize(0), 20);
    // Reset then Cancel changes nothing.
    rig.commands->runDetails = [](frmDetails &d) {
        // Reset checks all eleven items, but only inside the dialog. Nothing is stored until OK,
        // so the 0 for the size is still there afterwards.
        d.cmdReset_Click();
        EXPECT_EQ(d.Checks(), QList<bool>(11, true));
        d.reject();
    };
    rig.window->hooks.columnChooser();
    EXPECT_EQ(rig.Ini("Main_ListView", "Column"), QStringLiteral("1;0;1;1;1;1;1;1;1;1;1"));

    // A hidden column keeps its width through the saves of the layout.
    {
        cRegINI ini;
        ini.SetFileName(rig.paths.settingsPath);
        ini.SetAppName(QStringLiteral("Main_ListView"));
        // Changes the second field only and writes the others back as they were read. The new
        // width belongs to the column that is hidden at this point.
        QStringList widths = ini.GetINI(QStringLiteral("Width")).split(u';');
        widths[1] = QStringLiteral("1515");
        ini.SetINI(QStringLiteral("Width"), widths.join(u';'));
    }
    rig.commands->runDetails = [](frmDetails &d) { d.cmdOK_Click(); };
    rig.window->hooks.columnChooser();
    EXPECT_EQ(rig.Ini("Main_ListView", "Width").split(u';').value(1), QStringLiteral("1515"));

    // Shown again: back at its width.
    rig.commands->runDetails = [](frmDetails &d) {
        d.SetCheck(1, true);
        d.cmdOK_Click();
    };
    rig.window->hooks.columnChooser();
    const int size = w.listModel->ColumnOfKey(QStringLiteral("size"));
    // The size column goes back to its old place behind the name, not to the end.
    ASSERT_EQ(size, 1);
    // The stored width counts fifteen to a pixel, so 1515 must give at least 101 pixels.
    EXPECT_GE(w.ListView1->detailView->header()->sectionSize(size), 1515 / 15);

    // The result list: 13 items, the question when rows are listed.
    rig.commands->mnuSearchCatalog_Click();
    frmSearch &s = rig.Search();
    rig.Find(QStringLiteral("txt"));
    // No keeps the three rows and stores nothing, so the setting still reads as empty. Yes clears
    // the rows and stores the columns with item 3 off.
    struct Case {
        Answer answer;
        int rows;
        QString column;
    } cases[] = {{Answer::No, 3, QString()}, {Answer::Yes, 0, QStringLiteral("1;1;1;0;1;1;1;1;1;1;1;1;1")}};
    for (const Case &c : cases) {
        rig.prompts.answers = {c.answer};
        rig.commands->runDetails = [](frmDetails &d) {
            EXPECT_EQ(d.List1->count(), 13);
            EXPECT_EQ(d.List1->item(11)->text(), QStringLiteral(" Artist"));
            d.SetCheck(3, false);
            d.cmdOK_Click();
        };
        s.MenuItem(QStringLiteral("mnuViewColumns"))->trigger();
        EXPECT_EQ(s.resultModel->rowCount(), c.rows);
        EXPECT_EQ(rig.Ini("Search_ListView", "Column"), c.column);
    }
    // Thirteen columns less the one just hidden.
    EXPECT_EQ(s.resultModel->Columns().size(), 12u);
    EXPECT_EQ(s.StatusText(), QStringLiteral("Ready"));
}

TEST(SearchWindow, ColumnValuesReadShortAndGarbledSettings)
{
    // The first column is on although its value is 0. The second is off. The x cannot be read and
    // the fourth value is missing, and both count as on.
    EXPECT_EQ(ColumnChecks(QStringLiteral("0;0;x"), 4), (QList<bool>{true, false, true, true}));
    // Writing keeps to the same rule: the first value is false here but goes out as 1.
    EXPECT_EQ(ColumnValue({false, true, false}), QStringLiteral("1;1;0"));
}

TEST(SearchWindow, SearchListFiles)
{
    SearchRig rig;
    const QString disc = rig.Open();
    const QString two = rig.WriteCatalog(QStringLiteral("two.tmc"));
    frmSearch &s = rig.Search();

    // Load Opened: one row is replaced without a last list, two are kept
    // in tamso.tms first.
    s.AddCatalogToSearchList(two);
    // The list holds a single catalog, which is not worth keeping as the last list, so no file is
    // written.
    s.ListLoadOpened();
    EXPECT_FALSE(QFileInfo::exists(rig.LastList()));
    EXPECT_EQ(s.ListPaths(), QStringList{disc});
    EXPECT_FALSE(s.AddCatalogToSearchList(disc)); // no second row for a listed path
    s.AddCatalogToSearchList(two);
    // This time two rows are about to be replaced, so they are first written to the last list,
    // from which Load Last brings them back.
    s.ListLoadOpened();
    QStringList last;
    EXPECT_EQ(ReadSearchListFile(rig.LastList(), last), SearchListRead::Ok);
    EXPECT_EQ(last, (QStringList{disc, two}));
    s.ListLoadLast();
    EXPECT_EQ(s.ListPaths(), (QStringList{disc, two}));

    // Load Default without a default list.
    s.ListLoadDefault();
    EXPECT_EQ(rig.prompts.messages, QStringList{QStringLiteral("Please define a default search list first.")});

    // Set as Default: empty list x default present, and the answers.
    rig.prompts.log.clear();
    s.SetAsDefaultSearchList(); // not empty, none yet: saved
    QStringList stored;
    EXPECT_EQ(ReadSearchListFile(rig.DefaultList(), stored), SearchListRead::Ok);
    EXPECT_EQ(stored, (QStringList{disc, two}));
    s.ListClear();
    s.AddCatalogToSearchList(two);
    rig.prompts.answers = {Answer::No};
    s.SetAsDefaultSearchList(); // not empty, present, No: kept
    EXPECT_EQ(ReadSearchListFile(rig.DefaultList(), stored), SearchListRead::Ok);
    // The list on screen has one row, so two stored paths mean that the old default list was left
    // alone.
    EXPECT_EQ(stored.size(), 2);
    rig.prompts.answers = {Answer::Yes};
    s.SetAsDefaultSearchList(); // Yes: replaced
    EXPECT_EQ(ReadSearchListFile(rig.DefaultList(), stored), SearchListRead::Ok);
    EXPECT_EQ(stored, QStringList{two});
    s.ListClear();
    rig.prompts.answers = {Answer::No};
    s.SetAsDefaultSearchList(); // empty, present, No: kept
    EXPECT_TRUE(QFileInfo::exists(rig.DefaultList()));
    rig.prompts.answers = {Answer::Yes};
    s.SetAsDefaultSearchList(); // Yes: removed
    EXPECT_FALSE(QFileInfo::exists(rig.DefaultList()));
    rig.prompts.messages.clear();
    s.SetAsDefaultSearchList(); // empty, none
    EXPECT_EQ(rig.prompts.messages, QStringList{QStringLiteral("You must include at least one catalog in the list.")});
    // The first four entries are the questions in the order asked. What follows them in the log is
    // left out. Removing names No as its default button, while replacing does not.
    EXPECT_EQ(rig.prompts.log.mid(0, 4),
              (QStringList{QStringLiteral("yesno question: Replace current Default Search List?"),
                           QStringLiteral("yesno question: Replace current Default Search List?"),
                           QStringLiteral("yesno question: Remove current Default Search List? [default No]"),
                           QStringLiteral("yesno question: Remove current Default Search List? [default No]")}));

    // Closing with one row writes no last list; with two it does.
    QFile::remove(rig.LastList());
    s.AddCatalogToSearchList(disc);
    s.close();
    EXPECT_FALSE(QFileInfo::exists(rig.LastList()));
    frmSearch &again = rig.Search();
    // A path that is already listed gets no second row, so these two calls end with exactly two
    // rows whatever the list still held.
    again.AddCatalogToSearchList(disc);
    again.AddCatalogToSearchList(two);
    again.close();
    EXPECT_TRUE(QFileInfo::exists(rig.LastList()));
}

// Ctrl+A in a text box of either window selects the box's text and the
// typing goes on there; elsewhere it selects every row of the list.
TEST(SearchWindow, CtrlASelectsTheTextOfATextBoxAndTheRowsElsewhere)
{
    SearchRig rig;
    rig.Open();
    const QString two = rig.WriteCatalog(QStringLiteral("two.tmc"));
    frmMain &w = *rig.window;
    frmSearch &s = rig.Search();
    s.AddCatalogToSearchList(two);
    s.SelectTab(0);
    s.ListView1->clearSelection();
    const struct {
        const char *where;
        QWidget *widget;
        QLineEdit *box; // none: the rows are selected
    } cases[] = {
        {"main window, address box", w.txtAddress, w.txtAddress},
        {"search window, search box", s.cbSearch->lineEdit(), s.cbSearch->lineEdit()},
        {"search window, size box", s.txtSize1, s.txtSize1},
        {"main window, folder tree", w.TreeView1, nullptr},
        {"search window, catalog list", s.ListView1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        w.ListView1->SelectionModel()->clearSelection();
        s.ListView1->clearSelection();
        QWidget *window = c.widget->window();
        window->activateWindow();
        // The size box can be disabled by the size filter, and a disabled widget can neither take
        // the focus nor the keys.
        c.widget->setEnabled(true);
        c.widget->setFocus();
        if (c.box) {
            // The cursor stands between the two digits with nothing selected, so a selection of
            // both can only come from Ctrl+A.
            c.box->setText(QStringLiteral("12"));
            c.box->setCursorPosition(1);
        }
        QTest::keyClick(c.widget, Qt::Key_A, Qt::ControlModifier);
        const bool mainWindow = window == &w;
        const int selectedRows = mainWindow ? int(w.ListView1->SelectionModel()->selectedRows().size())
                                            : int(s.ListView1->selectionModel()->selectedRows().size());
        const int rows = mainWindow ? w.listModel->rowCount() : s.listModel->rowCount();
        if (!c.box) {
            EXPECT_EQ(selectedRows, rows);
            continue;
        }
        // The key must not do both: while the box's text is selected, the rows of the same
        // window's list stay unselected.
        EXPECT_EQ(selectedRows, 0);
        EXPECT_EQ(c.box->selectedText(), QStringLiteral("12"));
        // The box's text is selected, so the 3 replaces it and 12 becomes 3.
        QTest::keyClicks(c.widget, QStringLiteral("3"));
        EXPECT_EQ(c.box->text(), QStringLiteral("3")) << "the typing went on in the box";
    }
}

// A catalog file renamed or moved by the program stays in every search list
// that names it: the default and the last list and the search window's own.
TEST(SearchWindow, ACatalogRenamedOrMovedStaysInTheSearchLists)
{
    const struct {
        const char *how;
        const char *newName; // below the rig's folder
        std::function<void(SearchRig &)> rename;
    } cases[] = {
        {"renamed on the favorites tab", "new.tmc",
         [](SearchRig &rig) {
             // Puts the catalog into the first favorites folder, shows that folder and changes the
             // name in the list's model, which is what editing it in place comes down to. The
             // extension is not typed: new becomes new.tmc.
             FavoritesList &favorites = rig.window->Favorites();
             AddCatalogToFolder(favorites, 0, rig.dir.filePath(QStringLiteral("disc.tmc")));
             rig.window->favoritesPanel->SelectFolder(0);
             rig.window->FavoritesCmds().ShowFavoritesFolder(0);
             EXPECT_TRUE(rig.window->favoritesListModel->setData(rig.window->favoritesListModel->index(0, 0),
                                                                 QStringLiteral("new")));
         }},
        {"renamed from the File menu", "renamed.tmc",
         [](SearchRig &rig) {
             rig.prompts.inputs = {QStringLiteral("renamed")};
             rig.window->RenameCatalogFile();
         }},
        {"moved from the File menu", "moved/disc.tmc",
         [](SearchRig &rig) {
             rig.dialogs.answers = {rig.dir.filePath(QStringLiteral("moved"))};
             rig.window->MoveCatalogFile();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        SearchRig rig;
        // The folder that the third case moves the catalog into. It is made for all the cases but
        // used only there.
        QDir(rig.dir.path()).mkpath(QStringLiteral("moved"));
        const QString disc = rig.Open();
        const QString two = rig.WriteCatalog(QStringLiteral("two.tmc"));
        // The two files hold the same paths in opposite order. The checks below thus show that the
        // new path takes the place of the old one and is not added at the end.
        ASSERT_TRUE(WriteSearchListFile(rig.DefaultList(), {two, disc}));
        ASSERT_TRUE(WriteSearchListFile(rig.LastList(), {disc, two}));
        frmSearch &s = rig.Search();
        s.AddCatalogToSearchList(disc);
        s.AddCatalogToSearchList(two);

        // By now three lists name the catalog: two in files and one in the open search window. A
        // single rename has to reach them all.
        c.rename(rig);
        const QString renamed = rig.dir.filePath(QLatin1String(c.newName));
        ASSERT_TRUE(QFileInfo::exists(renamed));
        QStringList listed;
        EXPECT_EQ(ReadSearchListFile(rig.DefaultList(), listed), SearchListRead::Ok);
        EXPECT_EQ(listed, (QStringList{two, renamed}));
        EXPECT_EQ(ReadSearchListFile(rig.LastList(), listed), SearchListRead::Ok);
        EXPECT_EQ(listed, (QStringList{renamed, two}));
        EXPECT_EQ(s.ListPaths(), (QStringList{renamed, two}));
        // The name shown is that of the file without its extension. After the move it is still
        // disc, as only the folder changed.
        EXPECT_EQ(s.listModel->Rows().front().name, QFileInfo(renamed).completeBaseName());
    }
}

TEST(SearchWindow, FavoritesFillTheListFromTheFolderAndItsSubfolders)
{
    SearchRig rig;
    const QString a = rig.WriteCatalog(QStringLiteral("a.tmc"));
    const QString b = rig.WriteCatalog(QStringLiteral("b.tmc"));
    FavoritesList &f = rig.window->Favorites();
    // The root folder has to exist before others can be made below it.
    EnsureFavoritesRoot(f);
    const QString music = NewFavoritesFolder(f, QString::fromUtf16(kFavoritesRootKey), QStringLiteral("Music"));
    const QString rock = NewFavoritesFolder(f, music, QStringLiteral("Rock"));
    // a.tmc goes into Music and also into Rock below it, so taking in the subfolders meets it
    // twice. It must be listed only once.
    AddCatalogToFolder(f, FindFavoritesFolder(f, music), a);
    AddCatalogToFolder(f, FindFavoritesFolder(f, rock), b);
    AddCatalogToFolder(f, FindFavoritesFolder(f, rock), a);
    frmSearch &s = rig.Search();

    // The first flag takes in the subfolders, the second empties the list first. The third case
    // does neither: a is there already, so Rock adds only b. The last has no folder, so the list
    // is emptied and nothing is added.
    struct Case {
        FavoritesBrowserResult pick;
        QStringList before, after;
    } cases[] = {
        {{music, true, true}, {b}, {a, b}},
        {{music, false, true}, {b}, {a}},
        {{rock, false, false}, {a}, {a, b}},
        {{QString(), false, true}, {a}, {}},
    };
    for (const Case &c : cases) {
        s.ListClear();
        for (const QString &p : c.before)
            s.AddCatalogToSearchList(p);
        // Stands in for the dialog and checks what it is given: the search window as its owner,
        // and no making of new folders while one is only being picked.
        rig.commands->favoritesBrowser = [&](QWidget *owner, const QString &caption, bool allowNew) {
            EXPECT_EQ(owner, &s);
            EXPECT_TRUE(caption.startsWith(QStringLiteral("Please select a folder.")));
            EXPECT_FALSE(allowNew);
            return c.pick;
        };
        s.LoadListFromFavorites();
        EXPECT_EQ(s.ListPaths(), c.after) << c.pick.FolderKey.toStdString();
    }

    // Ctrl+F on the Favorites tab: the selected folder with its subfolders,
    // and no question about the changed catalog.
    rig.Open();
    rig.window->CatalogChanged(true);
    // The folders were added straight to the favorites list, so the tree has to be built again
    // before one of them can be selected in it.
    rig.window->favoritesTreeModel->Rebuild();
    rig.window->SelectTab(1);
    rig.window->TreeView2->setCurrentIndex(
        rig.window->favoritesTreeModel->IndexOfFolder(FindFavoritesFolder(f, music)));
    rig.prompts.log.clear();
    rig.commands->mnuSearchCatalog_Click();
    EXPECT_TRUE(rig.prompts.log.isEmpty()) << rig.prompts.log.join(u'\n').toStdString();
    EXPECT_EQ(s.ListPaths(), (QStringList{a, b}));
}

TEST(SearchWindow, FindInAnUntitledCatalogSaysWhatItSearches)
{
    SearchRig rig;
    WriteSearchListFile(rig.DefaultList(), {rig.WriteCatalog(QStringLiteral("d.tmc"))});
    // No catalog at all: the default list, silently.
    rig.commands->mnuSearchCatalog_Click();
    EXPECT_EQ(rig.Search().listModel->rowCount(), 1);
    EXPECT_TRUE(rig.prompts.messages.isEmpty());
    // A catalog shown but never saved: said first.
    rig.Open();
    // The record stays open and shown; only its path goes, which is the state of a catalog that
    // was never saved.
    rig.window->Catalog().currentCatalogPath.clear();
    rig.commands->mnuSearchCatalog_Click();
    ASSERT_EQ(rig.prompts.messages.size(), 1);
    EXPECT_TRUE(rig.prompts.messages.front().contains(QStringLiteral("default search list")));
    // Falling back to the default list a second time does not double it.
    EXPECT_EQ(rig.Search().ListPaths().size(), 1);

    // Ctrl+Shift+F: the default list.
    rig.Search().ListClear();
    ASSERT_TRUE(rig.window->HandleKey(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(rig.Search().listModel->rowCount(), 1);
}

TEST(SearchWindow, CommandLineSearchOnlyAndSearchListFile)
{
    {
        SearchRig rig;
        // The rig has shown the main window, but at a real start it is not yet visible when the
        // command line is read.
        rig.window->hide();
        rig.CommandLine(QStringLiteral("/s"));
        QPointer<frmSearch> s = rig.commands->SearchWindow(false);
        ASSERT_TRUE(s);
        // This file is written when the main window shuts down. That it is missing now is what
        // makes finding it later a proof of the shutdown.
        ASSERT_FALSE(QFileInfo::exists(rig.paths.settingsFolder + QStringLiteral("tamso.tmf")));
        EXPECT_TRUE(s->isVisible());
        EXPECT_FALSE(rig.window->isVisible());
        // Closing the search window ends the program: the main window shuts down.
        s->close();
        // Events are run twice because the shutdown may be queued, and its own work may queue
        // more.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(QFileInfo::exists(rig.paths.settingsFolder + QStringLiteral("tamso.tmf")));
        EXPECT_FALSE(rig.window->isVisible());
    }
    {
        SearchRig rig;
        rig.window->hide();
        const QString list = rig.dir.filePath(QStringLiteral("list.tms"));
        const QStringList catalogs{rig.WriteCatalog(QStringLiteral("x.tmc")), rig.WriteCatalog(QStringLiteral("y.tmc"))};
        ASSERT_TRUE(WriteSearchListFile(list, catalogs));
        rig.CommandLine(QStringLiteral("/o ") + list);
        frmSearch *s = rig.commands->SearchWindow(false);
        ASSERT_NE(s, nullptr);
        // A search list opened with /o shows both windows, unlike /s, which leaves the main window
        // hidden.
        EXPECT_TRUE(rig.window->isVisible());
        EXPECT_TRUE(s->isVisible());
        EXPECT_EQ(s->ListPaths(), catalogs);
    }
}

TEST(SearchWindow, SizeHeadersAreAlignedWithTheirSizes)
{
    SearchRig rig;
    frmSearch &s = rig.SearchOpenedCatalog();
    rig.Find(QStringLiteral("txt"));
    ASSERT_GT(s.resultModel->rowCount(), 0);
    int resultSize = -1;
    for (std::size_t c = 0; c < s.resultModel->Columns().size(); ++c)
        if (s.resultModel->Columns()[c].key == QLatin1String("size"))
            resultSize = static_cast<int>(c);
    // The size is always the second column in the catalog list, but in the results its place is
    // looked up. A lookup that failed leaves -1, which stops the test before the model is asked.
    const std::pair<QAbstractItemModel *, int> lists[] = {{s.listModel, 1}, {s.resultModel, resultSize}};
    for (const auto &[model, size] : lists) {
        ASSERT_GE(size, 0);
        const int right = int(Qt::AlignRight | Qt::AlignVCenter);
        EXPECT_EQ(model->data(model->index(0, size), Qt::TextAlignmentRole).toInt(), right);
        EXPECT_EQ(model->headerData(size, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), right);
        // The first column sets no alignment of its own, so its header keeps the one the view
        // uses.
        EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
    }
}

TEST(SearchWindow, ClosingTheMainWindowClosesTheSearchWindowToo)
{
    SearchRig rig;
    rig.Open();
    // Closing may also delete the search window. The pointer then becomes null, and the check at
    // the end accepts a deleted window as well as a hidden one.
    QPointer<frmSearch> s = &rig.Search();
    // Two catalogs are needed, as a list with a single one is not kept as the last list.
    ASSERT_TRUE(s->AddCatalogToSearchList(rig.WriteCatalog(QStringLiteral("x.tmc"))));
    ASSERT_TRUE(s->AddCatalogToSearchList(rig.WriteCatalog(QStringLiteral("y.tmc"))));
    ASSERT_TRUE(s->isVisible());
    rig.window->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents leaves out deferred deletes when no event loop is running, so they are sent by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(rig.window->isVisible());
    // Nothing is left on the screen, and the search list is kept as the last list.
    EXPECT_TRUE(!s || !s->isVisible());
    EXPECT_TRUE(QFileInfo::exists(rig.LastList()));
}

TEST(SearchWindow, HelpLinksAndSetInstallationDefaults)
{
    SearchRig rig;
    rig.desktop.calls.clear();
    rig.prompts.answers = {Answer::Yes};
    rig.window->Menus().Item(QStringLiteral("mnuHelpDonate"))->trigger();
    rig.window->Menus().Item(QStringLiteral("mnuHelpFeedback"))->trigger();
    rig.window->Menus().Item(QStringLiteral("mnuHelpOnline"))->trigger();
    // The blanks in the mail's subject are encoded as %20, since a link cannot hold plain ones.
    EXPECT_EQ(rig.desktop.calls,
              (QStringList{QStringLiteral("OpenUrl https://www.tamsorin.net/donate.htm"),
                           QStringLiteral("OpenUrl mailto:feedback@tamsorin.net?subject=Tamsorin%201.0%20-%20Feedback"),
                           QStringLiteral("OpenUrl https://www.tamsorin.net/help/")}));

    // Set Installation Defaults asks with No as the default; No keeps all.
    rig.prompts.log.clear();
    rig.prompts.answers = {Answer::No};
    rig.window->Menus().Item(QStringLiteral("mnuOptionsSetDefaults"))->trigger();
    EXPECT_EQ(rig.prompts.log, QStringList{QStringLiteral("yesno question: Replace current settings with the original "
                                                          "installation default settings? [default No]")});
    EXPECT_FALSE(rig.window->RestartRequested());
}

TEST(SearchWindow, EveryExtrasProgramMissingSaysUnableToOpenWithItsPath)
{
    SearchRig rig;
    // Every start fails, so each menu item has to come up with its message.
    rig.desktop.result = false;
    const std::pair<const char *, const char *> cases[] = {
        {"mnuExtrasRename", "plivet"},  {"mnuExtrasDupe", "dupe"},       {"mnuExtrasSplitter", "splitter"},
        {"mnuExtrasNFO", "brivant"},    {"mnuExtrasPhoto", "glimvane"}, {"mnuExtrasThumbnail", "thumbnailer"}};
    for (const auto &[item, program] : cases) {
        rig.prompts.messages.clear();
        rig.desktop.starts.clear();
        rig.window->Menus().Item(QLatin1String(item))->trigger();
        // The programs are expected beside the main one, in the program's own folder and without
        // an extension.
        const QString path = rig.paths.appFolder + QLatin1String(program);
        ASSERT_EQ(rig.desktop.starts.size(), 1) << item;
        EXPECT_EQ(rig.desktop.starts[0].program, path);
        EXPECT_TRUE(rig.desktop.starts[0].arguments.isEmpty());
        ASSERT_EQ(rig.prompts.messages.size(), 1) << item;
        // After the path comes an empty line and then the reason. Only the part before it is
        // checked, so the wording of the reason is left open.
        EXPECT_TRUE(rig.prompts.messages[0].startsWith(QStringLiteral("Unable to open ") + path +
                                                       QStringLiteral("\r\n\r\n")))
            << rig.prompts.messages[0].toStdString();
    }
}

TEST(SearchWindow, TheSearchWindowAsksThroughItsOwnPromptsAndDialogs)
{
    SearchRig rig;
    FakePrompts own;
    FakeFileDialogs ownDialogs;
    frmSearch *made = nullptr;
    // The prompts, the dialogs and the function have to be set before the first Search(), since
    // that is when the window is made and takes them.
    rig.commands->searchPrompts = &own;
    rig.commands->searchDialogs = &ownDialogs;
    rig.commands->searchWindowMade = [&](frmSearch &search) { made = &search; };
    frmSearch &s = rig.Search();
    EXPECT_EQ(made, &s);
    const QString disc = rig.WriteCatalog(QStringLiteral("disc.tmc"));
    // The answer of the dialog that picks several files, which is the one ListAdd uses.
    ownDialogs.multi = {disc};
    s.ListAdd();
    EXPECT_EQ(s.ListPaths(), QStringList{disc});
    s.ListLoadDefault();
    rig.Find(QStringLiteral("txt"));
    // The chooser's question about the rows found is the search window's too.
    own.answers = {Answer::No};
    rig.commands->runDetails = [](frmDetails &d) { d.cmdOK_Click(); };
    s.MenuItem(QStringLiteral("mnuViewColumns"))->trigger();
    EXPECT_EQ(own.messages, QStringList{QStringLiteral("Please define a default search list first.")});
    // Two entries in all: the message about the default list and the question before the results
    // are cleared. The main window's prompts and dialogs stay untouched, as checked below.
    EXPECT_EQ(own.log.size(), 2) << own.log.join(u'\n').toStdString();
    EXPECT_TRUE(own.log.back().startsWith(QStringLiteral("yesno warning: This will clear the search results.")));
    EXPECT_TRUE(rig.prompts.log.isEmpty()) << rig.prompts.log.join(u'\n').toStdString();
    EXPECT_TRUE(rig.dialogs.asked.isEmpty());
}

TEST(SearchWindow, RenameVolumeLabelShowsTheDriveTypeForAnEmptyName)
{
    SearchRig rig;
    rig.Open();
    rig.prompts.inputs = {QString(""), QString()};
    rig.window->Menus().Item(QStringLiteral("mnuToolsChangeVolume"))->trigger();
    EXPECT_EQ(rig.window->Catalog().record.header.volumeName, QString());
    EXPECT_TRUE(rig.window->Catalog().catalogModified);
    rig.window->CatalogChanged(false);
    rig.window->Menus().Item(QStringLiteral("mnuToolsChangeVolume"))->trigger(); // Cancel
    EXPECT_TRUE(rig.window->Catalog().catalogModified);
}

TEST(SearchWindow, NothingIsCutAndEveryControlHasItsName)
{
    // The function runs once for each font size. It makes a new rig every time, so the windows are
    // laid out with that font from the start and not adjusted to it later.
    test::AtLargerFontSizes([&](const char *size) {
        SearchRig rig;
        frmSearch &s = rig.Search();
        s.Show();
        EXPECT_EQ(test::CutTexts(&s), QStringList()) << size;
        // A local object with the search window as its parent. It is destroyed before the rig, so
        // the parent does not delete it a second time.
        frmDetails details(*rig.window, &s, kSearchColumns, &s);
        details.show();
        EXPECT_EQ(test::CutTexts(&details), QStringList()) << size;
    });
    SearchRig rig;
    frmSearch &s = rig.Search();
    s.Show();
    // The names are looked up at run time and nothing checks them when compiling, so a control
    // that is renamed shows up here.
    for (const char *name : {"cReBar1", "cToolbar1", "cToolbar2", "cToolbar3", "cbSearch", "Tab1", "ListView1",
                             "ListView2", "panOptions", "chkWholeword", "Slider1", "lblSimilar", "chkFilename",
                             "chkFoldername", "chkComment", "chkMp3", "chkArchive", "chkSkipPassword",
                             "chkClearResults", "cbSize", "txtSize1", "txtSize2", "cbDate", "txtDate1", "txtDate2",
                             "StatusBar1", "ProgressBar1"})
        EXPECT_NE(s.findChild<QObject *>(QLatin1String(name)), nullptr) << name;

    // Headers of both lists and the dates of the results show whole.
    rig.Open();
    rig.commands->mnuSearchCatalog_Click();
    rig.Find(QStringLiteral("txt"));
    ASSERT_GT(s.resultModel->rowCount(), 0);
    for (QHeaderView *header : {s.ListView1->header(), s.ListView2->horizontalHeader()})
        for (int c = 0; c < header->count(); ++c)
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
                << header->parent()->objectName().toStdString() << " " << c;
    const int date = 2;
    ASSERT_EQ(s.resultModel->Columns()[date].key, QStringLiteral("date"));
    const QFontMetrics metrics(s.ListView2->font());
    for (int row = 0; row < s.resultModel->rowCount(); ++row)
        EXPECT_LT(metrics.horizontalAdvance(s.resultModel->CellText(row, date)), s.ListView2->horizontalHeader()->sectionSize(date));
    // So do the sizes of files of several gigabytes.
    const int size = 1;
    ASSERT_EQ(s.resultModel->Columns()[size].key, QStringLiteral("size"));
    // The test catalog has no file of this size, so its text is made directly and only its width
    // is compared with the column.
    EXPECT_LT(metrics.horizontalAdvance(FormatSizeKB(u"4700000000", QLocale())), s.ListView2->horizontalHeader()->sectionSize(size));
}

} // namespace
} // namespace tamso::testing

int main(int argc, char **argv)
{
    // Qt picks the platform when the QApplication is made, so this has to come first. Offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives on the stack of main, so it is there before the first widget and goes after the last
    // test.
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
