// The window helpers on Qt, offscreen: progress bar, input and
// confirmation windows, help window, and the models under Qt's own model
// checker.  No test enters a modal loop: windows are shown, driven with
// keys and clicks, and read back.
#include "common/widgets/cprogressbar.h"
#include "common/widgets/help_window.h"
#include "common/widgets/prompt_dialogs.h"
#include "common/widgets/qt_file_dialogs.h"
#include "scan/views/catalog_tree_model.h"
#include "scan/views/file_list_model.h"
#include "scan/views/file_list_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QDialog>
#include <QWindow>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

// Builds small catalogs, dialogs and help windows in memory or in temporary folders, drives them
// with keys, clicks and direct calls, and compares what they then show or answer. One
// QApplication, made by the test environment, serves the whole run, because Qt widgets cannot
// exist without it. Each test makes its own objects, so state shared between tests is limited to
// that application and its font, active window and message handler. Printing a QString as quoted
// text keeps failed comparisons readable; the function stands outside the namespace because
// googletest finds it through QString's own, global one.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tamso {
namespace {

// Googletest calls SetUp once before the first test and TearDown after the last, so the
// application outlives every widget the tests put on their stacks.
class App : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and not locals that end with SetUp.
        static int argc = 1;
        static char name[] = "shared_widgets_test";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
    }
    void TearDown() override { delete app; }
    QApplication *app = nullptr;
};
// The registration runs while globals are initialized, before the tests start. The variable is
// there to give the call a place to run; googletest takes ownership of the App and deletes it.
const auto *const kApp = ::testing::AddGlobalTestEnvironment(new App);

// Geometry is set before Create, so this also checks that the values are kept and applied when the
// bar is made.
TEST(cProgressBar, BarShowsClampedPositionsAndKeepsTwips)
{
    QWidget parent;
    cProgressBar bar;
    bar.SetLeft(150);
    bar.SetTop(300);
    bar.SetWidth(1500);
    bar.SetHeight(225);
    bar.SetMax(200);
    bar.Create(&parent);
    ASSERT_NE(bar.hWnd(), nullptr);
    // Positions are given at 15 units to the pixel: 150 / 15 = 10, 300 / 15 = 20, 1500 / 15 = 100
    // and 225 / 15 = 15.
    EXPECT_EQ(bar.hWnd()->geometry(), QRect(10, 20, 100, 15));
    EXPECT_DOUBLE_EQ(bar.Left(), 150);

    // A value of 0 or below goes to the bar as it is, so it reads back
    // scaled by the span.
    struct Case {
        // With a maximum of 200 the bar shows value * 100 / 200, rounded: 3 gives 1.5 and shows 2,
        // 199 gives 99.5 and shows 100. 500 is clamped to 100 on the bar but still reads back as
        // 500. -10 reads back as -10 * 200 / 100 = -20.
        double value;
        int shown;
        double readBack;
    } cases[] = {{50, 25, 50}, {0, 0, 0}, {-10, 0, -20}, {500, 100, 500}, {199, 100, 199}, {3, 2, 3}};
    for (const Case &c : cases) {
        bar.SetValue(c.value);
        EXPECT_EQ(bar.hWnd()->value(), c.shown) << c.value;
        EXPECT_DOUBLE_EQ(bar.Value(), c.readBack) << c.value;
    }
    // A new width waits for the next move.
    bar.SetWidth(3000);
    // The pending 3000 would be 200 pixels, yet the bar stays at 100 until SetTop runs; setting
    // the same top again is enough to apply it.
    EXPECT_EQ(bar.hWnd()->width(), 100);
    bar.SetTop(300);
    EXPECT_EQ(bar.hWnd()->width(), 200);
}

// Before Create there is no bar to act on, so the setters must cope with a null window, and Value
// must come from the stored number.
TEST(cProgressBar, WithoutWindowNothingHappens)
{
    cProgressBar bar;
    bar.SetValue(40);
    bar.SetVisible(true);
    bar.SetLeft(30);
    EXPECT_EQ(bar.hWnd(), nullptr);
    EXPECT_DOUBLE_EQ(bar.Value(), 40);
}

// How the user leaves the input window.
enum class Leave { OkButton, EnterKey, CancelButton, EscKey, CloseWindow };

// The answer is an optional: leaving by OK gives the text even when it is unchanged, while every
// way of cancelling gives nullopt, which a plain string could not tell from the default.
TEST(frmInputDialog, CancelIsToldApartFromAnUnchangedOk)
{
    struct Case {
        bool multiLine;
        Leave leave;
        const char *typed; // appended to the default text; nullptr = untouched
        std::optional<QString> answer;
    } cases[] = {
        {false, Leave::OkButton, nullptr, QString("old name")},
        {false, Leave::EnterKey, nullptr, QString("old name")},
        {false, Leave::EnterKey, "new", QString("new")},  // the default is selected, typing replaces it
        {false, Leave::CancelButton, "new", std::nullopt},
        {false, Leave::EscKey, "new", std::nullopt},
        {false, Leave::CloseWindow, nullptr, std::nullopt},
        {true, Leave::OkButton, nullptr, QString("old name")},
        {true, Leave::EnterKey, "x", std::nullopt},        // Enter makes a new line, the window stays
        {true, Leave::EscKey, nullptr, std::nullopt},
    };
    // A new dialog for each case, so that an answer left by the case before cannot pass for this
    // one's.
    for (const Case &c : cases) {
        frmInputDialog dialog;
        dialog.Setup("Name:", "Rename", "old name", c.multiLine, "Tamsorin");
        dialog.show();
        // The multi-line box and the single-line box are different classes; the cast gives both
        // branches the common type QWidget.
        QWidget *box = c.multiLine ? static_cast<QWidget *>(dialog.txtInput0) : dialog.txtInput1;
        if (c.typed)
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
        switch (c.leave) {
        case Leave::OkButton: QTest::mouseClick(dialog.cmdInput[0], Qt::LeftButton); break;
        case Leave::EnterKey: QTest::keyClick(box, Qt::Key_Return); break;
        case Leave::CancelButton: QTest::mouseClick(dialog.cmdInput[1], Qt::LeftButton); break;
        case Leave::EscKey: QTest::keyClick(box, Qt::Key_Escape); break;
        case Leave::CloseWindow: dialog.close(); break;
        }
        // For Enter in the multi-line box this reads the answer of a window that is still open,
        // which must be nullopt too.
        EXPECT_EQ(dialog.Answer(), c.answer) << c.multiLine << " " << int(c.leave);
        if (c.multiLine && c.leave == Leave::EnterKey) {
            EXPECT_TRUE(dialog.isVisible());
            // The default text was selected here as well, so the typed x replaced it before Enter
            // added the line break.
            EXPECT_EQ(dialog.txtInput0->toPlainText(), "x\n");
        } else {
            EXPECT_FALSE(dialog.isVisible()) << c.multiLine << " " << int(c.leave);
        }
    }
}

TEST(frmInputDialog, TabInTheCommentBoxMovesOnInsteadOfTypingATab)
{
    frmInputDialog dialog;
    dialog.Setup("Comment:", "Comment", "a", true, "Tamsorin");
    dialog.show();
    // Keyboard focus belongs to the active window, so the dialog is activated before its box is
    // given the focus that Tab should move on.
    QApplication::setActiveWindow(&dialog);
    dialog.txtInput0->setFocus();
    QTest::keyClick(dialog.txtInput0, Qt::Key_Tab);
    EXPECT_EQ(dialog.txtInput0->toPlainText(), "a");
    EXPECT_FALSE(dialog.txtInput0->hasFocus());
}

// The same dialog is set up twice, first for one line and then for several, so Setup has to swap
// the boxes and replace the title left by the first call.
TEST(frmInputDialog, EmptyPromptAndCaptionGetTheDefaults)
{
    frmInputDialog dialog;
    dialog.Setup("", "", "", false, "Tamsorin");
    EXPECT_EQ(dialog.lblPrompt->text(), "Enter the value below :");
    EXPECT_EQ(dialog.windowTitle(), "Tamsorin");
    // The dialog is not shown in this test, so isVisible would be false for both boxes; isHidden
    // tells which one was hidden on purpose.
    EXPECT_TRUE(dialog.txtInput0->isHidden());
    dialog.Setup("Comment:", "Edit Comment", "a", true, "Tamsorin");
    EXPECT_EQ(dialog.windowTitle(), "Edit Comment");
    EXPECT_TRUE(dialog.txtInput1->isHidden());
    EXPECT_EQ(dialog.txtInput0->textCursor().selectedText(), "a");
}

TEST(frmConfirmDialog, ButtonsKeysAndClosing)
{
    // The first four values double as indexes into cmdConfirm, so they must stay first and in
    // button order.
    enum Action { Button0, Button1, Button2, Button3, Enter, Esc, Close };
    struct Case {
        Action action;
        // Enter answers as button 2 does, and both Esc and closing the window answer as button 3
        // does.
        int answer;
    } cases[] = {{Button0, 0}, {Button1, 1}, {Button2, 2}, {Button3, 3}, {Enter, 2}, {Esc, 3}, {Close, 3}};
    for (const Case &c : cases) {
        frmConfirmDialog dialog;
        dialog.Setup("Replace the file?");
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        switch (c.action) {
        case Enter: QTest::keyClick(&dialog, Qt::Key_Return); break;
        case Esc: QTest::keyClick(&dialog, Qt::Key_Escape); break;
        case Close: dialog.close(); break;
        default: QTest::mouseClick(dialog.cmdConfirm[c.action], Qt::LeftButton); break;
        }
        EXPECT_EQ(dialog.Answer(), c.answer) << c.action;
        EXPECT_FALSE(dialog.isVisible()) << c.action;
    }
}

// Warnings and errors go into one list, so a test can check that nothing was reported, or count
// the reports, whatever their kind.
class RecordingSink : public MessageSink {
public:
    void ShowWarning(const QString &text) override { messages << text; }
    void ShowError(const QString &text) override { messages << text; }
    QStringList messages;
};

// Topic, contents and search are asked for in turn, and each must reuse the window the first
// request opened.
TEST(HelpCalls, TopicsContentsAndSearchInOneWindow)
{
    // The help object is given the sink's address, so the sink is declared first and is destroyed
    // last.
    RecordingSink sink;
    HelpCalls help(HelpPages(QStringLiteral(TAMSO_SOURCE_DIR) + "/resources/help"), &sink);
    help.CloseHelp(); // nothing opened: nothing to close
    EXPECT_EQ(help.Window(), nullptr);

    help.ShowHelpTopic(QString::fromLatin1(kHelpTopicCredits));
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_TRUE(help.Window()->browser->source().toLocalFile().endsWith("/html/intro_credits.htm"));
    EXPECT_EQ(help.Window()->browser->documentTitle(), "Credits");

    // Kept to compare addresses: a second window would show as a different pointer.
    HelpWindow *window = help.Window();
    help.ShowHelpContents();
    EXPECT_EQ(help.Window(), window);
    EXPECT_EQ(window->browser->documentTitle(), "Tamsorin Help");

    help.ShowHelpSearch();
    EXPECT_TRUE(window->lstFound->isVisible());
    window->ShowSearch("disc label serial");
    ASSERT_EQ(window->lstFound->count(), 1);
    EXPECT_EQ(window->lstFound->item(0)->text(), "Support questions");
    EXPECT_TRUE(sink.messages.isEmpty());

    help.CloseHelp();
    // No event loop runs here, so a window handed to deleteLater would stay alive. Sending the
    // deferred deletes by hand finishes the deletion before Window is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(help.Window(), nullptr);
}

TEST(HelpCalls, HelpAskedForFromAModalDialogTakesInputAboveIt)
{
    RecordingSink sink;
    HelpCalls help(HelpPages(QStringLiteral(TAMSO_SOURCE_DIR) + "/resources/help"), &sink);
    // A dialog's Help button: the dialog is modal and stays open.
    QDialog dialog;
    // Modal and shown, but not run with exec, so other windows are blocked while the test keeps
    // control.
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    help.ShowHelpContents();
    HelpWindow *window = help.Window();
    ASSERT_NE(window, nullptr);
    // The click below goes to the native window, which has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // A click that comes through the window system, as the user's does:
    // a window the modal dialog blocks would never see it.
    window->txtFind->clearFocus();
    QWindow *handle = window->windowHandle();
    // The click is sent to the QWindow, which counts from the window's corner, so the middle of
    // the box is mapped out of the box's own coordinates.
    const QPoint inBox = window->txtFind->mapTo(window, window->txtFind->rect().center());
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, inBox);
    EXPECT_TRUE(window->txtFind->hasFocus());
    EXPECT_EQ(handle->transientParent(), dialog.windowHandle()); // kept above the dialog
    help.CloseHelp();
}

// Esc closes the help window as it closes every dialog; a search that no
// page answers says so where the pages would be listed.
TEST(HelpCalls, EscClosesAndASearchWithoutPagesSaysSo)
{
    RecordingSink sink;
    HelpCalls help(HelpPages(QStringLiteral(TAMSO_SOURCE_DIR) + "/resources/help"), &sink);
    help.ShowHelpSearch();
    HelpWindow *window = help.Window();
    ASSERT_NE(window, nullptr);
    // The page shown at the start, to prove later that activating the "none" line does not move
    // away from it.
    const QString contents = window->browser->source().toLocalFile();

    struct Case {
        const char *words;
        QStringList listed;
    };
    const Case cases[] = {
        {"disc label serial", {"Support questions"}},
        {"zzqqxx", {"No help page holds these words."}},
        {"catalog zzqqxx", {"No help page holds these words."}},
        {"   ", {}},
    };
    // "catalog zzqqxx" finds nothing because a page has to hold every word asked for. Blank input
    // is no search at all, so it leaves the list empty without the "none" line.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        window->ShowSearch(QString::fromUtf8(c.words));
        QStringList listed;
        for (int row = 0; row < window->lstFound->count(); ++row)
            listed << window->lstFound->item(row)->text();
        EXPECT_EQ(listed, c.listed);
    }
    // The "none" line leads nowhere: Enter on it keeps the page shown.
    window->ShowSearch(QStringLiteral("zzqqxx"));
    QListWidgetItem *none = window->lstFound->item(0);
    EXPECT_FALSE(none->flags() & Qt::ItemIsSelectable);
    // The signal is sent by hand, so the handler runs whatever the item's flags say and has to
    // cope with a line that has no page.
    emit window->lstFound->itemActivated(none);
    EXPECT_EQ(window->browser->source().toLocalFile(), contents);

    // The key goes to the find box, where the user would be typing, and must still reach the
    // window.
    QTest::keyClick(window->txtFind, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(help.Window(), nullptr);
    EXPECT_TRUE(sink.messages.isEmpty());
}

// The window opens at the size of its page at the running font, inside the
// screen: a larger font makes it larger, never larger than the screen.
TEST(HelpCalls, TheWindowIsSizedByItsPageAndTheScreen)
{
    // Puts the application font back in its destructor, so it is restored even when an ASSERT
    // leaves the test early and later tests are not measured at a strange size.
    struct FontKept {
        const QFont font = QApplication::font();
        ~FontKept() { QApplication::setFont(font); }
    } kept;
    const QFont before = kept.font;
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QSize small;
    // The 7 point round has to come first, because it sets the size that the 9 and 30 point rounds
    // are compared with.
    for (const int points : {7, 9, 30}) {
        SCOPED_TRACE(points);
        QFont font = before;
        font.setPointSize(points);
        QApplication::setFont(font);
        RecordingSink sink;
        HelpCalls help(HelpPages(QStringLiteral(TAMSO_SOURCE_DIR) + "/resources/help"), &sink);
        help.ShowHelpContents();
        HelpWindow *window = help.Window();
        ASSERT_NE(window, nullptr);
        const QSize size = window->size();
        EXPECT_LE(size.width(), room.width());
        EXPECT_LE(size.height(), room.height());
        if (points == 7) {
            small = size;
            // The page fits across without a sideways scroll bar.
            EXPECT_FALSE(window->browser->horizontalScrollBar()->isVisible());
        } else {
            EXPECT_GT(size.width(), small.width());
        }
        help.CloseHelp();
        // The window has to be gone before the next font is set, so that each round opens a new
        // one and sizes it afresh.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The folder is empty, so each of the three requests reports exactly one message and none leaves a
// window behind.
TEST(HelpCalls, MissingHelpOpensNothing)
{
    QTemporaryDir dir;
    RecordingSink sink;
    HelpCalls help(HelpPages(dir.path()), &sink);
    help.ShowHelpContents();
    help.ShowHelpTopic(QString::fromLatin1(kHelpTopicSupport));
    help.ShowHelpSearch();
    EXPECT_EQ(sink.messages.size(), 3);
    EXPECT_EQ(help.Window(), nullptr);
}

TEST(CatalogModels, PassQtsModelChecks)
{
    CatalogRecord record;
    record.header.fileSystem = "FAT32";
    // Siblings are out of order on purpose (b before a) and one branch goes three levels deep.
    // Index 2 is E:\a\, the folder that gets the files below.
    for (const char *path : {"E:\\", "E:\\b\\", "E:\\a\\", "E:\\a\\x\\", "E:\\a\\x\\y\\", "E:\\c\\"})
    {
        FolderEntry folder;
        folder.path = QString::fromLatin1(path);
        record.folders.push_back(folder);
    }
    for (const char *name : {"one.txt", "two.zip"}) {
        FileEntry file;
        file.name = QString::fromLatin1(name);
        file.size = QStringLiteral("10");
        record.folders[2].files.push_back(file);
    }
    // The checker reports through qWarning; it must have nothing to say.
    static QStringList warnings;
    warnings.clear();
    // The handler has to be a plain function pointer, so the lambda captures nothing and writes to
    // a static list. The list is cleared first because it would outlive a repeated run of the
    // test.
    auto previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            warnings << msg;
    });
    CatalogTreeModel tree;
    // The checker is attached while the model is still empty, so it sees the signals of the first
    // SetCatalog too.
    QAbstractItemModelTester treeTester(&tree, QAbstractItemModelTester::FailureReportingMode::Warning);
    tree.SetCatalog(&record);
    FileListModel list;
    QAbstractItemModelTester listTester(&list, QAbstractItemModelTester::FailureReportingMode::Warning);
    // From here the models are filled, sorted, switched, refilled and emptied while watched; a
    // change without its proper begin and end signals would make the checker warn.
    list.SetFolder(tree, 2);
    list.sort(0, Qt::DescendingOrder);
    list.SetViewMode(ListViewMode::Icons);
    tree.SetCatalog(&record);
    list.SetFolder(tree, 0);
    list.sort(1, Qt::AscendingOrder);
    tree.Clear();
    list.Clear();
    // The earlier handler goes back before the check, so that messages of later tests are not
    // swallowed into this list.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST(FileListView, FiveViewsOverOneModel)
{
    CatalogRecord record;
    FolderEntry root;
    root.path = "/r/";
    for (const char *name : {"a.jpg", "b.txt", "c.zip"}) {
        FileEntry file;
        file.name = QString::fromLatin1(name);
        root.files.push_back(file);
    }
    record.folders.push_back(root);
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    FileListModel model;
    model.SetFolder(tree, 0);
    FileListView view(&model);
    QList<int> clicked;
    view.SetColumnClicked([&](int column) { clicked << column; });
    view.resize(400, 300);
    view.show();

    struct Case {
        ListViewMode mode;
        bool details;
        QListView::ViewMode listMode;
        // The 0 for Details is not compared, since the icon checks are skipped for that mode.
        int iconSide;
    } cases[] = {
        {ListViewMode::Icons, false, QListView::IconMode, 32},
        {ListViewMode::SmallIcons, false, QListView::ListMode, 16},
        {ListViewMode::List, false, QListView::ListMode, 16},
        {ListViewMode::Thumbnails, false, QListView::IconMode, 96},
        {ListViewMode::Details, true, QListView::ListMode, 0},
    };
    // Four modes share iconView and differ in its view mode and icon size; Details changes to
    // detailView. Details comes last so that the header is in sight for the click below.
    for (const Case &c : cases) {
        view.SetViewMode(c.mode);
        EXPECT_EQ(model.ViewMode(), c.mode);
        EXPECT_EQ(view.currentWidget() == view.detailView, c.details) << int(c.mode);
        EXPECT_EQ(view.CurrentView()->model(), &model);
        if (!c.details) {
            EXPECT_EQ(view.iconView->viewMode(), c.listMode) << int(c.mode);
            EXPECT_EQ(view.iconView->iconSize(), QSize(c.iconSide, c.iconSide)) << int(c.mode);
        }
    }
    EXPECT_EQ(view.detailView->header()->count(), 11);
    // The header takes its mouse events on its viewport. The point lies 5 pixels inside the left
    // edge of column 1, clear of column 0.
    QTest::mouseClick(view.detailView->header()->viewport(), Qt::LeftButton, {},
                      QPoint(view.detailView->header()->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(clicked, QList<int>{1});
}

// A listing made while the report view is scrolled to the right, the
// name column out of sight, keeps rows as high as the names with their
// pictures: the pictures of one row do not overlap the next.
TEST(FileListView, ReportRowsKeepTheirHeightWhenListedScrolledAside)
{
    // Stands in for the real picture source: every file gets the same 16 by 16 picture, so the
    // least row height is known.
    class Pictures : public ListImageSource {
    public:
        int IconIndex(const QString &) override { return 3; }
        int ThumbIndex(const QString &, double, double) override { return 3; }
        QIcon Image(int, ListViewMode) override
        {
            QPixmap picture(16, 16);
            picture.fill(Qt::red);
            return QIcon(picture);
        }
        void ClearThumbs() override {}
    } pictures;
    CatalogRecord record;
    FolderEntry root;
    root.path = "/music/";
    for (const char *name : {"01.mp3", "02.mp3", "03.mp3"}) {
        FileEntry file;
        file.name = QString::fromLatin1(name);
        file.title = QStringLiteral("A title long enough to need some room");
        root.files.push_back(file);
    }
    record.folders.push_back(root);
    CatalogTreeModel tree;
    tree.SetCatalog(&record);
    FileListModel model;
    // Set before the folder is listed, so the rows have their pictures from the first listing on.
    model.SetImageSource(&pictures);
    model.SetFolder(tree, 0);
    FileListView view(&model);
    view.SetViewMode(ListViewMode::Details);
    view.resize(260, 200);
    view.show();
    QApplication::processEvents();
    // Measured with the name column in sight; this is the height the rows must keep. It is at
    // least the picture's 16 pixels.
    const int height = view.detailView->visualRect(model.index(0, 0)).height();
    ASSERT_GE(height, 16);

    QScrollBar *across = view.detailView->horizontalScrollBar();
    across->setValue(across->maximum());
    QApplication::processEvents();
    // The column at the left edge of the view must be a later one than the first, otherwise the
    // scrolling did not hide the names and the test would prove nothing.
    ASSERT_GT(view.detailView->header()->visualIndexAt(0), 0) << "the name column is still in sight";
    // Lists the same folder again while scrolled aside, so any change in row height comes from the
    // scrolling alone.
    model.SetFolder(tree, 0);
    QApplication::processEvents();
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(view.detailView->visualRect(model.index(row, 0)).height(), height) << row;
}

// A missing path is cut back level by level: /gone/deeper/Catalogs under the base loses three
// parts and ends at the base. A path that names a file is kept whole, while an empty or relative
// one gives the home folder.
TEST(FileDialogs, StartInTheNearestFolderThatExists)
{
    QTemporaryDir dir;
    const QString base = dir.path();
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("Documents")));
    QFile list(base + QStringLiteral("/Documents/disc.tmc"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.close();
    struct Case {
        QString given;
        QString expected;
    };
    for (const Case &c : {Case{base + QStringLiteral("/Documents"), base + QStringLiteral("/Documents")},
                          Case{base + QStringLiteral("/Documents/"), base + QStringLiteral("/Documents")},
                          Case{base + QStringLiteral("/Documents/Catalogs"), base + QStringLiteral("/Documents")},
                          Case{base + QStringLiteral("/gone/deeper/Catalogs"), base},
                          Case{base + QStringLiteral("/Documents/disc.tmc"), base + QStringLiteral("/Documents/disc.tmc")},
                          Case{QString(), QDir::homePath()},
                          Case{QStringLiteral("Catalogs"), QDir::homePath()}})
        EXPECT_EQ(NearestExistingFolder(c.given), c.expected) << qPrintable(c.given);

    // The missing folder's name is not typed in as a file name.
    const auto dialog = MakeFileDialog(nullptr, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles,
                                       QStringLiteral("Add Catalogs"), base + QStringLiteral("/Documents/Catalogs"),
                                       QString(), {}, QString());
    // Qt's own dialog is asked for because its parts can be found as child widgets; a native one
    // would have none.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog->directory().absolutePath(), base + QStringLiteral("/Documents"));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().isEmpty()) << qPrintable(name->text());
}

TEST(FileDialogs, SaveAddsTheExtensionOfTheChosenFilter)
{
    QTemporaryDir dir;
    // Descriptions and patterns alternate, parted by bars, so this text makes three filters,
    // numbered 0 to 2 as in the list of types.
    const QStringList filters = BuildFilter(QStringLiteral(
        "Tamsorin Catalog File (*.tmc)|*.tmc|Text Document (*.txt)|*.txt|All Files (*.*)|*.*"));
    const auto dialog = MakeFileDialog(nullptr, QFileDialog::AcceptSave, QFileDialog::AnyFile, QStringLiteral("Save"),
                                       dir.path(), QString(), filters, QStringLiteral("tmc"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    struct Case {
        int filter;
        const char *name;
    };
    // The filter *.* names no extension, so report falls back to the default tmc. Choosing filter
    // 1 again afterwards shows that the fallback does not stick.
    for (const Case c : {Case{0, "report.tmc"}, Case{1, "report.txt"}, Case{2, "report.tmc"}, Case{1, "report.txt"}}) {
        // As the user picks it from the list of types.
        types->setCurrentIndex(c.filter);
        // Setting the index from code does not send the signals of a user's choice, so they are
        // sent by hand for the dialog to take up the filter.
        emit types->activated(c.filter);
        emit types->textActivated(types->itemText(c.filter));
        dialog->selectFile(QStringLiteral("report"));
        ASSERT_EQ(dialog->selectedFiles().size(), 1);
        EXPECT_EQ(QFileInfo(dialog->selectedFiles()[0]).fileName(), QLatin1String(c.name)) << c.filter;
    }
}

} // namespace
} // namespace tamso
