/*
 * Drives the duplicate finder's main, folder and progress windows through their actions and
 * buttons, then checks the result rows, status texts, questions asked and files left on disk. The
 * fixture builds a small tree in a temporary folder and installs scripted prompts and a recording
 * desktop through global setters, so no real dialog is needed and answers must be queued before
 * the action that asks for them. Rows are compared as an icon number plus a path below the tree's
 * root, which shows both the grouping and what has happened to each file. The program brings its
 * own main because widgets need a QApplication before the first test runs.
 */
#include "companion/companion_shell.h"
#include "dupe/frmbrowse.h"
#include "dupe/frmmain.h"
#include "dupe/frmprogress.h"
#include "platform/desktop.h"
#include "tests/test_trash.h"
#include "tests/uncut_texts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace tamso;
using namespace tamso::dupe;

namespace {

// Missing parent folders are created first, and an existing file is truncated, so tests also use
// this to rewrite a file. A failed ASSERT returns from this helper only; the calling test goes on.
void Write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class DupeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path() + "/tree";
        trash = tamso::test::TestTrash();
        // Both setters take the address of a fixture member, so TearDown must reset them before
        // the fixture is destroyed.
        companion::SetPrompts(&prompts);
        SetDesktop(&desktop);
        // Walking order: a/x.txt a/y.doc b/x.txt b/y.doc c/u.txt c/x.txt
        Write(root + "/a/x.txt", "dup");
        // "dup" and "two" are both three bytes long, so size alone cannot separate the x.txt group
        // from the y.doc group.
        Write(root + "/a/y.doc", "two");
        Write(root + "/b/x.txt", "dup");
        Write(root + "/b/y.doc", "two");
        Write(root + "/c/u.txt", "unique");
        Write(root + "/c/x.txt", "dup");
    }
    void TearDown() override
    {
        companion::SetPrompts(nullptr);
        SetDesktop(nullptr);
    }

    // Clicks Add twice on purpose, so each call leaves one "Key is not unique in collection."
    // message in prompts.messages.
    void AddFolderThroughBrowser(frmMain &w, const QString &folder)
    {
        w.mnuAddFolder->trigger();
        auto *browse = w.findChild<frmBrowse *>();
        ASSERT_NE(browse, nullptr);
        browse->SelectFolder(folder);
        ASSERT_TRUE(browse->cmdAdd->isEnabled());
        browse->cmdAdd->click();
        browse->cmdAdd->click(); // already listed: refused with a message
        browse->cmdClose->click();
        // Deferred deletions wait for an event loop, and none is running here, so they are
        // delivered by hand before the test goes on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList Rows(const frmMain &w) const
    {
        QStringList out;
        // Cuts the root and its slash off each key: with root "/t/tree" (7 characters),
        // "/t/tree/a/x.txt" is cut at 8 and icon 2 gives "2 a/x.txt". The temporary folder's
        // changing name thus stays out of the expected lists.
        for (const ResultRow &r : w.results->Rows())
            out << QString::number(r.Icon) + ' ' + r.Key().mid(root.size() + 1);
        return out;
    }

    QList<int> Selected(const frmMain &w) const
    {
        QList<int> rows;
        for (const QModelIndex &i : w.lvFiles->selectionModel()->selectedRows())
            rows << i.row();
        // The selection model returns rows in no promised order; sorting makes the lists
        // comparable.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    void SelectOnly(frmMain &w, int row)
    {
        // The Rows flag widens the selection to every column; selectedRows() reports a row only
        // when all its columns are selected.
        w.lvFiles->selectionModel()->select(w.results->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Declared first, hence destroyed last; its destructor removes the whole tree.
    QTemporaryDir dir;
    QString root, trash;
    companion::ScriptedCompanionPrompts prompts;
    RecordingDesktop desktop;
};

} // namespace

TEST_F(DupeWindow, AddSearchSelectDeleteAndReport)
{
    frmMain w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Zandrel Duplicated Files Finder");
    EXPECT_EQ(w.StatusText(1), "Add at least one folder");
    EXPECT_FALSE(w.mnuDelete->isEnabled());

    AddFolderThroughBrowser(w, root);
    ASSERT_EQ(w.lvFolders->topLevelItemCount(), 1);
    EXPECT_EQ(w.lvFolders->topLevelItem(0)->text(0), root);
    EXPECT_EQ(prompts.messages, QStringList{"Key is not unique in collection."});
    EXPECT_EQ(w.StatusText(1), "Ready");

    w.mnuSearchNow->trigger();
    // Within a group the first file has icon 2, the last 4 and those between 3. c/u.txt has no
    // copy and does not appear.
    EXPECT_EQ(Rows(w), (QStringList{"2 a/x.txt", "3 b/x.txt", "4 c/x.txt", "2 a/y.doc", "4 b/y.doc"}));
    EXPECT_EQ(w.StatusText(1), "Done");
    EXPECT_EQ(w.StatusText(2), "5");
    EXPECT_TRUE(w.mnuDelete->isEnabled());
    EXPECT_TRUE(w.lvFiles->isVisible());
    // The stop flag is up again once the search has ended; SetBusy(true) lowers it for the next
    // one.
    EXPECT_TRUE(StopRequested);

    // The first file of the first group goes first; then Duplicated Files
    // must keep the group's first remaining copy.
    SelectOnly(w, 0);
    // One yes for each of the two deletes that follow.
    prompts.deleteAnswers = {true, true};
    w.mnuDelete->trigger();
    EXPECT_FALSE(QFileInfo::exists(root + "/a/x.txt"));
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/x.txt"));
    w.mnuSelectDuplicated->trigger();
    // Row 0 is already gone from the disk but still gets selected. Row 1 is now the first
    // remaining copy of its group and row 3 the first of the other, so both stay unselected.
    EXPECT_EQ(Selected(w), (QList<int>{0, 2, 4}));

    w.mnuDelete->trigger();
    // A deleted file's icon goes up by 3: 2 became 5 in row 0, and 4 became 7 in rows 2 and 4. Row
    // 0 was selected again for the second delete and must stay at 5, not be counted twice.
    EXPECT_EQ(Rows(w), (QStringList{"5 a/x.txt", "3 b/x.txt", "7 c/x.txt", "2 a/y.doc", "7 b/y.doc"}));
    EXPECT_TRUE(QFileInfo::exists(root + "/b/x.txt"));
    EXPECT_TRUE(QFileInfo::exists(root + "/a/y.doc"));
    EXPECT_FALSE(QFileInfo::exists(root + "/b/y.doc"));
    EXPECT_EQ(w.StatusText(1), "Done");

    const QString report = dir.path() + "/report.txt";
    prompts.saveFiles = {report};
    w.mnuSaveResults->trigger();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "Duplicated Files Finder Report");
    EXPECT_TRUE(lines[1].startsWith("Genereted on "));
    // The marks tell the place in the group, not the file's fate: "+" for the first and last, "|"
    // for those between, so the kept a/y.doc and the deleted b/y.doc look alike. The final empty
    // string comes from the line break after "-->".
    EXPECT_EQ(lines.mid(2), (QStringList{"", "+ " + root + "/a/x.txt", "| " + root + "/b/x.txt",
                                         "+ " + root + "/c/x.txt", "", "+ " + root + "/a/y.doc",
                                         "+ " + root + "/b/y.doc", "", "-->", ""}));
    EXPECT_EQ(desktop.calls.last(), "Open " + report);

    // A report that cannot be written says why and opens nothing.
    const QString nowhere = dir.path() + "/missing/report.txt";
    prompts.saveFiles = {nowhere};
    prompts.messages.clear();
    const qsizetype calls = desktop.calls.size();
    w.mnuSaveResults->trigger();
    EXPECT_EQ(prompts.messages, QStringList{"Unable to save the report " + nowhere + ".\n\nNo such file or directory"});
    EXPECT_EQ(desktop.calls.size(), calls);
}

TEST_F(DupeWindow, OptionsAndSearchByName)
{
    frmMain w;
    EXPECT_EQ(w.CurrentMode(), SearchMode::ByContent);
    w.mnuByName->trigger(); // checks it
    EXPECT_EQ(w.CurrentMode(), SearchMode::ByName);
    EXPECT_FALSE(w.mnuByContent->isChecked());
    EXPECT_FALSE(w.mnuByNameAndSize->isChecked());
    w.mnuByName->trigger(); // unchecking checks both others
    EXPECT_TRUE(w.mnuByContent->isChecked());
    EXPECT_TRUE(w.mnuByNameAndSize->isChecked());
    // With content and name-and-size both checked, content decides the mode.
    EXPECT_EQ(w.CurrentMode(), SearchMode::ByContent);

    w.mnuSearchNow->trigger();
    EXPECT_EQ(prompts.messages, QStringList{"Please add at least one folder."});
    // Without a folder the search stops at the message, before any progress window is created.
    EXPECT_EQ(w.findChild<frmProgress *>(), nullptr);

    w.mnuByName->trigger();
    // c is added before a, so the results must follow the order of adding, not the alphabet. u.txt
    // and y.doc each occur once in these two folders and drop out.
    ASSERT_TRUE(w.AddFolder(root + "/c"));
    ASSERT_TRUE(w.AddFolder(root + "/a"));
    w.mnuSearchNow->trigger();
    EXPECT_EQ(Rows(w), (QStringList{"2 c/x.txt", "4 a/x.txt"}));
    EXPECT_EQ(Selected(w), QList<int>{0}); // a search by name selects the first item

    // Clear Results empties the list but keeps the count.
    w.mnuClearResults->trigger();
    EXPECT_EQ(w.results->rowCount(), 0);
    EXPECT_EQ(w.StatusText(2), "2");
}

TEST_F(DupeWindow, ProgressWindowCoversListAndCancelsAtOnce)
{
    frmMain w;
    w.show();
    // The list shares a stacked widget with lvFake, which takes its place while the progress
    // window is up.
    auto *stack = qobject_cast<QStackedWidget *>(w.lvFiles->parentWidget());
    ASSERT_NE(stack, nullptr);
    w.SetBusy(true);
    EXPECT_FALSE(StopRequested);
    auto *progress = new frmProgress(&w);
    progress->show();
    EXPECT_EQ(stack->currentWidget(), w.lvFake);
    EXPECT_EQ(progress->lblStatus->text(), "Initializing...");

    // Escape must neither hide the window nor stop the search: the Yield that follows still
    // returns false, meaning go on.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(progress, &esc);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(progress->Yield({"Scanning...", "/x", "", 0, 0}));
    EXPECT_EQ(progress->lblStatus->text(), "Scanning...");

    progress->cmdCancel->click();
    EXPECT_TRUE(StopRequested);
    // Yield passes the cancel on: it returns true from the first call after the click, which tells
    // the search to stop.
    EXPECT_TRUE(progress->Yield({"Scanning...", "/x", "", 0, 0}));
    progress->Finish();
    EXPECT_EQ(stack->currentWidget(), w.lvFiles);
    // Deleted before the main window goes; Qt then takes it off its parent's list of children, so
    // it is not deleted twice.
    delete progress;
    w.SetBusy(false);
}

TEST_F(DupeWindow, MoveAsksOnClashAndMarksMovedFiles)
{
    frmMain w;
    ASSERT_TRUE(w.AddFolder(root));
    w.mnuSearchNow->trigger();
    const QString target = dir.path() + "/target";
    Write(target + "/y.doc", "already here");
    // The current row decides which folder the question offers. Row 3 gives a/, while row 1, the
    // first selected row in list order, would give b/.
    w.lvFiles->setCurrentIndex(w.results->index(3, 0));
    w.lvFiles->selectionModel()->select(w.results->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    w.lvFiles->selectionModel()->select(w.results->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    prompts.folders = {target};
    // One answer is enough: only y.doc already exists in the target, x.txt does not.
    prompts.clashAnswers = {ClashAnswer::Skip};
    w.mnuMoveTo->trigger();
    EXPECT_EQ(prompts.asked.value(0),
              "ChooseFolder Select the folder that you want to move selected files to. " + root + "/a/");
    // The moved file goes from icon 3 to 6; the skipped a/y.doc keeps its 2 and stays where it
    // was.
    EXPECT_EQ(Rows(w), (QStringList{"2 a/x.txt", "6 b/x.txt", "4 c/x.txt", "2 a/y.doc", "4 b/y.doc"}));
    EXPECT_TRUE(QFileInfo::exists(target + "/x.txt"));
    QFile kept(target + "/y.doc");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "already here");
}

// The file meant to be kept was removed or rewritten after the search:
// deleting the other copies would lose the last one.
TEST_F(DupeWindow, DeleteRefusesGroupsThatWouldKeepNoCopy)
{
    Write(root + "/d/z.bin", "zzzz");
    Write(root + "/e/z.bin", "zzzz");
    frmMain w;
    ASSERT_TRUE(w.AddFolder(root));
    w.mnuSearchNow->trigger();
    ASSERT_EQ(Rows(w), (QStringList{"2 a/x.txt", "3 b/x.txt", "4 c/x.txt", "2 a/y.doc", "4 b/y.doc", "2 d/z.bin",
                                    "4 e/z.bin"}));
    w.mnuSelectDuplicated->trigger();
    ASSERT_EQ(Selected(w), (QList<int>{1, 2, 4, 6}));
    // The new text is also three bytes long, so a comparison of sizes would not notice the change.
    Write(root + "/a/x.txt", "new"); // rewritten, same size
    ASSERT_TRUE(QFile::remove(root + "/a/y.doc"));
    prompts.deleteAnswers = {true};
    w.mnuDelete->trigger();
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(prompts.messages[0], "These files were not deleted: no other file of their group still exists as "
                                   "their duplicate.\n" +
                                       root + "/b/x.txt\n" + root + "/c/x.txt\n" + root + "/b/y.doc");
    // The question counts only what is left after the refusals: four files selected, three
    // refused, one to delete.
    EXPECT_EQ(prompts.asked, QStringList{"ConfirmDelete trash 1"});
    EXPECT_TRUE(QFileInfo::exists(root + "/b/x.txt"));
    EXPECT_TRUE(QFileInfo::exists(root + "/c/x.txt"));
    EXPECT_TRUE(QFileInfo::exists(root + "/b/y.doc"));
    EXPECT_FALSE(QFileInfo::exists(root + "/e/z.bin"));
    EXPECT_TRUE(QFileInfo::exists(root + "/d/z.bin"));

    // Every file of a group selected: none would stay.
    prompts.messages.clear();
    w.mnuSelectAll->trigger();
    w.mnuDelete->trigger();
    // The list of questions has not grown: with nothing left to delete, the user is not asked at
    // all.
    EXPECT_EQ(prompts.asked, QStringList{"ConfirmDelete trash 1"});
    EXPECT_TRUE(QFileInfo::exists(root + "/d/z.bin"));
}

namespace {

// Runs an action while the delete question is up, as a user would in another
// window, then answers Yes.
class PromptsActingDuringQuestion : public companion::ScriptedCompanionPrompts {
public:
    bool ConfirmDelete(QWidget *owner, const QStringList &paths, DeleteMode mode) override
    {
        // Calling an empty std::function throws, so the hook is optional. It runs before the
        // scripted answer is given, when the window has already chosen its files but deleted none.
        if (duringQuestion)
            duringQuestion();
        return ScriptedCompanionPrompts::ConfirmDelete(owner, paths, mode);
    }
    std::function<void()> duringQuestion;
};

} // namespace

// The kept file of a group was removed, or rewritten, while the delete
// question was up: the copies the user agreed to delete were the last ones
// left, and went anyway.
TEST_F(DupeWindow, DeleteLooksAgainAfterTheQuestion)
{
    Write(root + "/d/z.bin", "zzzz");
    Write(root + "/e/z.bin", "zzzz");
    PromptsActingDuringQuestion acting;
    // Takes the place of the fixture's prompts. It is declared before the window so that it
    // outlives it, and the fixture's own are put back at the end.
    companion::SetPrompts(&acting);
    frmMain w;
    ASSERT_TRUE(w.AddFolder(root));
    w.mnuSearchNow->trigger();
    const QStringList rows{"2 a/x.txt", "3 b/x.txt", "4 c/x.txt", "2 a/y.doc", "4 b/y.doc", "2 d/z.bin", "4 e/z.bin"};
    ASSERT_EQ(Rows(w), rows);
    w.mnuSelectDuplicated->trigger();
    ASSERT_EQ(Selected(w), (QList<int>{1, 2, 4, 6}));
    acting.duringQuestion = [&] {
        ASSERT_TRUE(QFile::remove(root + "/a/x.txt"));
        // Again the same size with other content, so b/y.doc no longer has a duplicate.
        Write(root + "/a/y.doc", "TWO");
        // A folder now stands where a selected file was.
        ASSERT_TRUE(QFile::remove(root + "/e/z.bin"));
        // Write creates e/z.bin as the parent folder of "inside", which is why the file of that
        // name had to be removed first.
        Write(root + "/e/z.bin/inside", "keep me");
    };
    acting.deleteAnswers = {true};
    w.mnuDelete->trigger();
    // All four files still passed the check made before the question; the changes come only while
    // it is up, so the refusals below must come from a second check after the answer.
    EXPECT_EQ(acting.asked, QStringList{"ConfirmDelete trash 4"});
    for (const char *name : {"b/x.txt", "c/x.txt", "b/y.doc", "e/z.bin/inside"})
        EXPECT_TRUE(QFileInfo::exists(root + '/' + name)) << name;
    EXPECT_EQ(acting.messages,
              (QStringList{"These files were not deleted: no other file of their group still exists as their "
                           "duplicate.\n" +
                               root + "/b/x.txt\n" + root + "/c/x.txt\n" + root + "/b/y.doc",
                           "These were not deleted: something other than the file found is now in its place.\n" +
                               root + "/e/z.bin"}));
    // No icon has changed, so nothing was marked as deleted.
    EXPECT_EQ(Rows(w), rows);
    companion::SetPrompts(&prompts);
}

namespace {

// Window activation is granted by the platform some time after the request, so tests poll for it,
// processing events for up to five seconds. The condition is evaluated once more at the end, so a
// change in the last round still counts.
bool WaitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

TEST_F(DupeWindow, AddFolderWindowOpensAtHomeAndKeepsTheFocus)
{
    // Makes sure that the home folder exists and has a folder below it.
    QDir().mkpath(QDir::homePath() + "/Music");
    frmMain w;
    w.show();
    ASSERT_TRUE(w.AddFolder(root));
    w.mnuAddFolder->trigger();
    auto *browse = w.findChild<frmBrowse *>();
    ASSERT_NE(browse, nullptr);
    auto *model = qobject_cast<QFileSystemModel *>(browse->picBrowse->model());
    ASSERT_NE(model, nullptr);
    // The home folder is chosen, and it and every folder above it are open.
    for (QModelIndex i = model->index(QDir::homePath()); i.isValid(); i = i.parent())
        EXPECT_TRUE(browse->picBrowse->isExpanded(i)) << model->filePath(i).toStdString();
    EXPECT_EQ(BrowsePath, QDir::homePath());
    EXPECT_TRUE(browse->cmdAdd->isEnabled());

    ASSERT_TRUE(WaitFor([&] { return browse->isActiveWindow(); }));
    browse->SelectFolder(root);
    // Takes the focus away from the browser first, so the check after the refused Add proves that
    // it was given back.
    w.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return w.isActiveWindow(); }));
    browse->cmdAdd->click(); // already listed
    EXPECT_EQ(prompts.messages, QStringList{"Key is not unique in collection."});
    EXPECT_TRUE(WaitFor([&] { return browse->isActiveWindow(); }));
    EXPECT_TRUE(browse->picBrowse->hasFocus());
    browse->cmdClose->click();
}

// The main window opens wide enough for every result column (no scroll
// bar across, no cut header); its other windows show their texts whole.
TEST_F(DupeWindow, TextsAndColumnsAreWholeAtTwoFontSizes)
{
    tamso::test::AtTwoFontSizes([&](const char *size) {
        SCOPED_TRACE(size);
        frmMain w;
        w.show();
        ASSERT_TRUE(w.AddFolder(root));
        w.mnuSearchNow->trigger();
        // Lets pending layout and resize events run before any width is measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(tamso::test::CutTexts(&w), QStringList());
        EXPECT_FALSE(w.lvFiles->horizontalScrollBar()->isVisible());
        const QFontMetrics header = w.lvFiles->header()->fontMetrics();
        for (int c = 0; c < ResultModel::ColumnCount; ++c) {
            const QString title = w.results->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            EXPECT_GE(w.lvFiles->columnWidth(c), header.horizontalAdvance(title)) << title.toStdString();
        }
        for (int row = 0; row < w.results->rowCount(); ++row) {
            const QString date = w.results->data(w.results->index(row, ResultModel::ColDate), Qt::DisplayRole).toString();
            EXPECT_GE(w.lvFiles->columnWidth(ResultModel::ColDate), w.lvFiles->fontMetrics().horizontalAdvance(date));
        }

        w.mnuAddFolder->trigger();
        auto *browse = w.findChild<frmBrowse *>();
        ASSERT_NE(browse, nullptr);
        EXPECT_EQ(tamso::test::CutTexts(browse), QStringList());
        browse->cmdClose->click();

        // Lives on the stack although it has a parent: declared after the main window, it is
        // destroyed first and leaves the parent's list in time.
        frmProgress progress(&w);
        progress.show();
        // A folder shortened to 57 characters, as the search shows it.
        progress.Yield({"Comparing...", "/home/anna/Pictures/Holidays 2019/Portugal/.../Day 03/a/", "a file name.txt",
                        1, 2});
        EXPECT_EQ(tamso::test::CutTexts(&progress), QStringList());
        progress.Finish();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Every button's picture fills the bar's picture size: a small one
        // sits lower than the others and lifts its caption out of line.
        for (QAction *action : w.Toolbar1->actions()) {
            if (action->isSeparator())
                continue;
            // actualSize() never exceeds the size asked for and is smaller when the icon has no
            // picture that large, so equality means the picture fills the space.
            EXPECT_EQ(action->icon().actualSize(w.Toolbar1->iconSize()), w.Toolbar1->iconSize())
                << action->text().toStdString();
        }
    });
}

int main(int argc, char **argv)
{
    // Must exist before any widget is created and stay alive until the last test has finished.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
