// The commands that meet the disc again, offscreen: an inserted disc opens
// its catalog from the favorites or the new-catalog dialog; comments
// written into the rows of the file list and removed from the whole
// catalog.
#include "tests/browser/browser_rig.h"

#include "browser/disc/disc_commands.h"
#include "browser/disc/frmdisc.h"
#include "archive_builders.h"
#include "catalog/settings.h"
#include "common/shell_ops.h"
#include "scan/views/archive_entry_model.h"
#include "scan/volumes/drive_info.h"
#include "tests/uncut_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace tamso::testing {

namespace {

// A disc mounted at mountPoint with a label and a serial.
MountedVolume Mounted(const QString &mountPoint, const QString &label, quint32 serial, bool hasSerial = true)
{
    // A volume whose serial could not be read is made with hasSerial false; the arrival code is
    // expected to pass over such a disc.
    MountedVolume volume;
    volume.drive.mountPoint = mountPoint;
    volume.drive.driveType = drive_types::kRemovable;
    volume.volume.label = label;
    volume.volume.fileSystem = QStringLiteral("FAT32");
    volume.volume.serial = serial;
    volume.volume.hasSerial = hasSerial;
    return volume;
}

// The header keeps the serial as text, so it is given here as the catalog would store it, for
// example "-5" for a serial with the top bit set.
CatalogRecord CatalogOfSerial(const QString &serialText)
{
    CatalogRecord record = TestCatalog();
    record.header.serialNumber = serialText;
    return record;
}

// The archive readers' questions: Cancel to all, replace questions
// answered from a script (Yes to all when it is used up); errors and
// replace questions are kept.
struct NoArchivePrompts : ArchivePrompts {
    QString AskArchivePassword(const QString &, const QString &) override { return {}; }
    QString AskNextVolume(const QString &) override { return {}; }
    // Notes the question before answering it, so a test can check both the number and the wording.
    // Answers are used from the front, one for each question.
    ReplaceAnswer ConfirmReplace(const QString &message) override
    {
        replaceQuestions << message;
        return replaceAnswers.isEmpty() ? ReplaceAnswer::YesToAll : replaceAnswers.takeFirst();
    }
    bool AskYesNo(const QString &) override { return false; }
    void ShowError(const QString &message) override { errors << message; }
    QStringList errors;
    QList<ReplaceAnswer> replaceAnswers;
    QStringList replaceQuestions;
};

// Plays an inserted disc: the tests fill the list of mounted volumes, call Arrive and then look at
// the prompts asked, the catalog opened and the paths handed to the new-catalog hook. The hook is
// replaced by a recorder, so no real dialog opens.
class ArrivalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frmMain &w = *rig.window;
        // Both switches start on; the tests turn off the one whose absence they want to see.
        w.Settings()[AutoIndex] = 1;
        w.Settings()[LookFave] = 1;
        w.hooks.newCatalogOnDisc = [this](const QString &path) { newCatalogs << path; };
        // Favorites: the root and the first folder hold no catalog of the
        // disc (a missing file, a catalog of another disc, a file that is
        // no catalog); the third folder holds it.
        FavoritesList &favorites = w.Favorites();
        // Starts from an empty list, so no default folder can add a catalog that the test does not
        // know about.
        favorites.folders.clear();
        favorites.folders.push_back({QStringLiteral("Favorites\\"), {}, 0});
        favorites.folders.push_back({QStringLiteral("Favorites\\Empty\\"), {}, 0});
        favorites.folders.push_back({QStringLiteral("Favorites\\Other\\"), {}, 0});
        favorites.folders.push_back({QStringLiteral("Favorites\\Discs\\"), {}, 0});
        // No such file is created, so the search has to get past an entry that cannot be read.
        AddCatalogToFolder(favorites, 2, rig.dir.filePath(QStringLiteral("gone.tmc")));
        AddCatalogToFolder(favorites, 2, rig.WriteCatalog(QStringLiteral("other.tmc"), CatalogOfSerial("999")));
        QFile junk(rig.dir.filePath(QStringLiteral("junk.tmc")));
        junk.open(QIODevice::WriteOnly);
        junk.write("ZKAT");
        // Closed before the search, so the bytes are on disk when the file is opened as a catalog.
        junk.close();
        AddCatalogToFolder(favorites, 2, junk.fileName());
        // The text is the signed form of the disc's serial: 0xFFFFFFFB is 4294967291, and less
        // 4294967296 that gives -5. A comparison with the unsigned number would miss the match.
        matching = rig.WriteCatalog(QStringLiteral("found.tmc"), CatalogOfSerial("-5"));
        AddCatalogToFolder(favorites, 3, matching);
        rig.volumes = {Mounted(QStringLiteral("/media/u/Holiday Disc/"), QStringLiteral("Holiday Disc"), 0xFFFFFFFB)};
        w.show();
        w.activateWindow();
        // Whether an arrival is taken depends on the state of the program's windows, so each test
        // begins with the main window active and nothing in front of it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // Reports the first volume of the list as just mounted, so the list must not be empty.
    void Arrive() { rig.window->hooks.discArrived(rig.volumes.front().drive); }

    MainRig rig;
    NoArchivePrompts archivePrompts;
    // Takes references to the window and the prompts, so it is declared after both; members are
    // destroyed in reverse order, and it goes first.
    DiscCommands disc{*rig.window, archivePrompts};
    QString matching;
    QStringList newCatalogs;
};

// The place the test catalog recorded for its disc when it was scanned. Tests that mount the disc
// elsewhere compare against it to tell recorded paths from current ones.
const QString kRootPath = QStringLiteral("/media/test/DISC/");
// The prompt log writes the kind of question, its icon and then its text.
const QString kQuestion = QStringLiteral("yesno question: Do you want to open the inserted disk catalog?");

TEST_F(ArrivalTest, ACatalogInTheThirdFavoritesFolderIsOfferedAndOpened)
{
    frmMain &w = *rig.window;
    rig.prompts.answers = {Answer::Yes};
    Arrive();
    // One entry in the log: the missing file, the other disc's catalog and the junk file were
    // passed over without a message.
    EXPECT_EQ(rig.prompts.log, QStringList{kQuestion});
    EXPECT_EQ(w.Catalog().currentCatalogPath, matching);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tamsorin - found.tmc"));
    EXPECT_TRUE(newCatalogs.isEmpty());
    EXPECT_EQ(w.StatusText(1).isEmpty(), false);
    // The search marks the program busy and changes the cursor; both must be back to normal once
    // the catalog is open.
    EXPECT_FALSE(AppBusy().IsBusy());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The disc of the open catalog again: nothing is asked or shown.
    rig.prompts.log.clear();
    Arrive();
    EXPECT_TRUE(rig.prompts.log.isEmpty());
    EXPECT_TRUE(newCatalogs.isEmpty());
    EXPECT_EQ(w.StatusText(1), QStringLiteral("Ready"));
}

TEST_F(ArrivalTest, NoToTheQuestionOpensNothingAndShowsNoNewCatalogDialog)
{
    // The catalog is found and then declined, which must end the arrival: falling through to the
    // new-catalog dialog would offer to scan a disc that is already catalogued.
    rig.prompts.answers = {Answer::No};
    Arrive();
    EXPECT_EQ(rig.prompts.log, QStringList{kQuestion});
    EXPECT_TRUE(rig.window->Catalog().currentCatalogPath.isEmpty());
    EXPECT_TRUE(newCatalogs.isEmpty());
    EXPECT_EQ(rig.window->StatusText(1), QStringLiteral("Ready"));
}

TEST_F(ArrivalTest, AnUnknownDiscOrLookFaveOffShowsTheNewCatalogDialogOnTheMountPoint)
{
    frmMain &w = *rig.window;
    // The path keeps its case: a mount point is a POSIX path.
    w.Settings()[LookFave] = 0;
    Arrive();
    // The disc has a matching catalog among the favorites, but with LookFave off nobody looks, so
    // no question comes and the path goes straight to the new-catalog hook.
    EXPECT_EQ(newCatalogs, QStringList{"/media/u/Holiday Disc/"});
    EXPECT_TRUE(rig.prompts.log.isEmpty());

    w.Settings()[LookFave] = 1;
    // Serial 77 matches neither -5 nor 999, so the search runs to its end and then falls back to
    // the dialog.
    rig.volumes = {Mounted(QStringLiteral("/media/u/NEW/"), QStringLiteral("NEW"), 77)};
    Arrive();
    EXPECT_EQ(newCatalogs, (QStringList{"/media/u/Holiday Disc/", "/media/u/NEW/"}));
    EXPECT_TRUE(rig.prompts.log.isEmpty());
}

TEST_F(ArrivalTest, IgnoredWhileBusyWithADialogOpenWithoutAutoIndexOrWithoutAReadableVolume)
{
    frmMain &w = *rig.window;
    // With the search off, an arrival that got through would leave its path in the recorder at
    // once, so an empty recorder proves that it was ignored.
    w.Settings()[LookFave] = 0;
    // One reason to ignore an arrival, with the step that sets it up and the step that takes it
    // back. The steps are undone so that each case is tested on its own.
    struct Case {
        const char *name;
        std::function<void()> before, after;
    };
    // Shared by two steps: the first makes the dialog and the second deletes it, so it has to live
    // outside both.
    QDialog *dialog = nullptr;
    const Case cases[] = {
        {"busy", [] { AppBusy().SetBusy(true); }, [] { AppBusy().SetBusy(false); }},
        {"dialog open",
         [&] {
             dialog = new QDialog(&w);
             dialog->setModal(true);
             dialog->show();
             dialog->activateWindow();
             // Waits until the dialog really is the active window, since activation comes through
             // events.
             ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
         },
         [&] {
             delete dialog;
             w.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
         }},
        {"AutoIndex off", [&] { w.Settings()[AutoIndex] = 0; }, [&] { w.Settings()[AutoIndex] = 1; }},
        {"no serial",
         [&] { rig.volumes = {Mounted(QStringLiteral("/media/u/X/"), QString(), 0, false)}; },
         [&] { rig.volumes = {Mounted(QStringLiteral("/media/u/Holiday Disc/"), QString(), 5)}; }},
    };
    for (const Case &c : cases) {
        c.before();
        Arrive();
        EXPECT_TRUE(newCatalogs.isEmpty()) << c.name;
        EXPECT_TRUE(rig.prompts.log.isEmpty()) << c.name;
        c.after();
    }
    // The unreadable volume still leaves "Ready".
    EXPECT_EQ(w.StatusText(1), QStringLiteral("Ready"));
    // The counter-check: with all obstacles gone the same call is taken, and exactly once. Without
    // it the cases above could pass because of a fixture that ignores everything.
    Arrive();
    EXPECT_EQ(newCatalogs.size(), 1);
}

TEST_F(ArrivalTest, AnArrivalWhileTheQuestionIsOpenIsLeftAlone)
{
    int nested = 0;
    // Runs while the question is on the screen, as a second disc mounted at that moment would.
    rig.prompts.whileAsking = [&] {
        // Just the first question sets off the second arrival. The counter is not reset, so the
        // later arrival in this test brings none of its own, and a broken guard cannot recurse
        // without end.
        if (nested++ == 0)
            Arrive();
    };
    rig.prompts.answers = {Answer::No};
    Arrive();
    // One question in spite of two arrivals: the inner one was dropped and not put off until
    // later.
    EXPECT_EQ(rig.prompts.log, QStringList{kQuestion});
    EXPECT_TRUE(newCatalogs.isEmpty());
    // Once the first is over, the next arrival is taken again.
    rig.prompts.answers = {Answer::No};
    Arrive();
    // The count grows from one to two, so the guard is released when an arrival ends, even one
    // that ended with No.
    EXPECT_EQ(rig.prompts.log.count(kQuestion), 2);
}

// The test catalog with count more empty files in its first folder.
CatalogRecord CatalogWithManyFiles(int count)
{
    // The extra files go behind those the folder already has, so the old files keep their indexes.
    CatalogRecord record = TestCatalog();
    std::vector<FileEntry> &files = record.folders[0].files;
    // Reserves the full size at once, so the vector does not move its entries again and again
    // while it grows.
    files.reserve(files.size() + count);
    for (int i = 0; i < count; ++i) {
        FileEntry file;
        // Padded to six digits, as in f000007.dat or f199999.dat, so the names are all different
        // and sorting them as text gives the order of the numbers.
        file.name = QStringLiteral("f%1.dat").arg(i, 6, 10, QLatin1Char('0'));
        file.size = QStringLiteral("0");
        file.date = 45000.0;
        files.push_back(std::move(file));
    }
    // The header stores totals, which have to be counted anew after files are added and before the
    // catalog is written.
    UpdateHeaderCounts(record);
    return record;
}

void ShowEveryListColumn(frmMain &w)
{
    // The model takes a QVector while the table of columns is a std::vector, so the columns are
    // copied over.
    const std::vector<ListColumn> &all = MainListColumns();
    w.listModel->SetColumns(QVector<ListColumn>(all.begin(), all.end()));
}

// Selects every row of the list at once, as Ctrl+A does.
void SelectEveryListRow(frmMain &w)
{
    // Needs at least one row, since the selection runs from the first cell to the last.
    FileListModel &list = *w.listModel;
    QItemSelectionModel &selection = *w.ListView1->SelectionModel();
    // Sets the current row without selecting anything, because commands read the current row
    // besides the selection.
    selection.setCurrentIndex(list.index(0, 0), QItemSelectionModel::NoUpdate);
    // One range over all rows and columns, passed in a single call; selecting row by row would
    // send a change signal for each of them.
    selection.select(QItemSelection(list.index(0, 0), list.index(list.rowCount() - 1, list.columnCount() - 1)),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// --- comments -------------------------------------------------------------------------

class CommentsTest : public ::testing::Test {
protected:
    // Keeps the path of the opened file, so a test can save, close and open the same catalog
    // again.
    void SetUp() override { path = rig.Open(); }

    void ShowCommentColumn()
    {
        // The first column holds the names and stays in front, because Row looks for a name in
        // column 0.
        QVector<ListColumn> columns{MainListColumns().front()};
        for (const ListColumn &column : MainListColumns())
            if (column.key == QLatin1String("comment"))
                columns.append(column);
        rig.window->listModel->SetColumns(columns);
    }
    // Searches the rows as the view orders them. An unknown name is recorded as a failure and
    // gives -1; the test itself goes on.
    int Row(const QString &name) const
    {
        for (int row = 0; row < rig.window->listModel->rowCount(); ++row)
            if (rig.window->listModel->CellText(row, 0) == name)
                return row;
        ADD_FAILURE() << name.toStdString();
        return -1;
    }
    // Selects the rows by name; the last one is the current row.
    void Select(const QStringList &names)
    {
        QItemSelectionModel &selection = *rig.window->ListView1->SelectionModel();
        // Starts from nothing, so rows left selected by an earlier step cannot receive a comment.
        selection.clear();
        // Each call adds a row to the selection and makes it the current one. The order of the
        // names therefore decides whose comment the input box opens with.
        for (const QString &name : names)
            selection.setCurrentIndex(rig.window->listModel->index(Row(name), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Reads what the view displays, while Record gives what the catalog holds; the tests check
    // both to see that they agree. The comment column has to be shown for this.
    QString CommentCell(const QString &name) const
    {
        const int column = rig.window->listModel->ColumnOfKey(QStringLiteral("comment"));
        return rig.window->listModel->data(rig.window->listModel->index(Row(name), column)).toString();
    }
    // Looks the record up anew on each call, so it can be used again after another catalog has
    // been opened.
    const CatalogRecord &Record() const { return rig.window->Catalog().record; }

    MainRig rig;
    NoArchivePrompts archivePrompts;
    DiscCommands disc{*rig.window, archivePrompts};
    QString path;
};

TEST_F(CommentsTest, OneTextGoesIntoEverySelectedFolderAndFile)
{
    // Covers a folder and a file in one selection, because their comments are kept in different
    // places of the record: Music is folder 1, and b.txt is file 0 of folder 0.
    frmMain &w = *rig.window;
    ShowCommentColumn();
    Select({QStringLiteral("Music"), QStringLiteral("b.txt")});
    // The line break is typed as CR LF and expected back unchanged in the record and in the cell.
    rig.prompts.inputs = {QStringLiteral("first line\r\nsecond line")};
    w.hooks.addComment();
    // The brackets hold the text the box opens with, empty here because the current row has no
    // comment yet; "multi" marks a box of several lines.
    EXPECT_EQ(rig.prompts.log.last(),
              "input Comment: Please enter your comment for the selected files/folders below. [] multi");
    EXPECT_EQ(Record().FolderComment(1), "first line\r\nsecond line");
    EXPECT_EQ(Record().FileField(0, 0, FileText::Comment), "first line\r\nsecond line"); // b.txt
    EXPECT_EQ(Record().FileField(0, 1, FileText::Comment), "");                        // a&b;c.txt
    EXPECT_EQ(CommentCell(QStringLiteral("b.txt")), "first line\r\nsecond line");
    EXPECT_TRUE(w.Catalog().catalogModified);

    // Cancel, and OK with the current row's comment as it came, leave every
    // row and the changed flag alone.
    w.CatalogChanged(false);
    // The row named last, b.txt, is current, so its comment fills the box although the other
    // selected row has none.
    Select({QStringLiteral("a&b;c.txt"), QStringLiteral("b.txt")});
    // A null string plays Cancel, while an empty string that is not null, used further down, is OK
    // with nothing typed. The second answer repeats the text the box opened with.
    rig.prompts.inputs = {QString(), QStringLiteral("first line\r\nsecond line")};
    w.hooks.addComment();
    w.hooks.addComment();
    EXPECT_TRUE(rig.prompts.log.last().endsWith("[first line\r\nsecond line] multi"));
    // OK without an edit must not spread the current row's comment over the rest of the selection.
    EXPECT_EQ(Record().FileField(0, 1, FileText::Comment), "");
    EXPECT_FALSE(w.Catalog().catalogModified);

    // An empty text removes the comments.
    rig.prompts.inputs = {QStringLiteral("")};
    Select({QStringLiteral("Music"), QStringLiteral("b.txt")});
    w.hooks.addComment();
    // The folder and the file were both cleared by the one empty text, and this time the catalog
    // counts as changed.
    EXPECT_EQ(Record().FolderComment(1), "");
    EXPECT_EQ(Record().FileField(0, 0, FileText::Comment), "");
    EXPECT_TRUE(w.Catalog().catalogModified);
}

TEST_F(CommentsTest, EveryRowOfAHugeSelectedFolderTakesTheTextAtOnce)
{
    frmMain &w = *rig.window;
    constexpr int kFiles = 200000;
    // Number of files the folder had before the extra ones, and so the index of the first extra
    // file.
    const int before = static_cast<int>(TestCatalog().folders[0].files.size());
    CatalogRecord record = CatalogWithManyFiles(kFiles);
    // Written to a file and opened through the command line, so the model works on a catalog as
    // loaded and not on one built in memory.
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("huge.tmc"), record));
    // Every column shown: a selected row is a cell in each of them.
    ShowEveryListColumn(*rig.window);
    FileListModel &list = *w.listModel;
    // More rows than extra files, since the folder's own files and subfolders are listed too. The
    // check keeps the timing below from passing on a short list.
    ASSERT_GT(list.rowCount(), kFiles);

    // Ctrl+A (the status bar sums up the selection), then the comment.
    QElapsedTimer timer;
    // The clock covers the selection as well as the comment, because the status bar's sum is part
    // of what the user waits for.
    timer.start();
    SelectEveryListRow(w);
    rig.prompts.inputs = {QStringLiteral("bulk")};
    w.hooks.addComment();
    // Cell by cell against the rows gathered so far this took over a minute
    // with the window frozen; it takes well under a second.
    EXPECT_LT(timer.elapsed(), 20000);
    // Samples the first old file, the first extra one, one from the middle and the last, instead
    // of comparing all of them.
    for (const int file : {0, before, before + kFiles / 2, before + kFiles - 1})
        EXPECT_EQ(Record().FileField(0, file, FileText::Comment), "bulk") << file;
    EXPECT_EQ(Record().FolderComment(1), "bulk"); // Music
    EXPECT_EQ(Record().FolderComment(3), "bulk"); // Photos
    EXPECT_EQ(Record().FolderComment(2), "");     // Music/DISC is not listed
    EXPECT_EQ(CommentCell(QStringLiteral("f199999.dat")), "bulk");
    EXPECT_TRUE(w.Catalog().catalogModified);
}

TEST_F(CommentsTest, ACommentLongerThanACatalogKeepsIsCutWhenWrittenAndSavedAsShown)
{
    frmMain &w = *rig.window;
    ShowCommentColumn();
    // 40,000 two-byte characters: 80,000 bytes, where a catalog keeps 65,535.
    const QString typed(40000, QChar(0x00E9));
    // 32,767 characters of two bytes are 65,534 bytes. One more would make 65,536, over the limit,
    // so the cut falls between characters and leaves one byte unused.
    const QString kept(32767, QChar(0x00E9));
    Select({QStringLiteral("Music"), QStringLiteral("b.txt")});
    rig.prompts.inputs = {typed};
    w.hooks.addComment();
    EXPECT_EQ(rig.prompts.log.last(), "message warning: The comment is longer than the 65,535 bytes that a catalog "
                                      "keeps of it: only its start is kept.");
    // The record already holds the shortened text before saving, so the user sees what will be
    // kept and not a longer text that would shrink later.
    EXPECT_EQ(Record().FileField(0, 0, FileText::Comment), kept);
    EXPECT_EQ(Record().FolderComment(1), kept);
    EXPECT_EQ(CommentCell(QStringLiteral("b.txt")), kept);
    EXPECT_TRUE(w.Catalog().catalogModified);

    // Saved and opened again, the comments are the ones shown.
    w.SaveOpenCatalog();
    // The flag must be down before the catalog is closed, since closing a changed catalog asks
    // about saving.
    ASSERT_FALSE(w.Catalog().catalogModified);
    w.CloseOpenCatalog();
    rig.CommandLine(QStringLiteral("/o ") + path);
    // Checks that the catalog really was loaded again before its comments are read by index.
    ASSERT_EQ(Record().FolderCount(), 4);
    EXPECT_EQ(Record().FileField(0, 0, FileText::Comment), kept);
    EXPECT_EQ(Record().FolderComment(1), kept);

    // A comment that fits is written whole, without a word.
    const QString fits(32767, QChar(0x00E9));
    Select({QStringLiteral("a&b;c.txt")});
    rig.prompts.log.clear();
    // 65,534 bytes and one for the x make 65,535, exactly the limit, which still fits.
    rig.prompts.inputs = {fits + u'x'};
    w.hooks.addComment();
    EXPECT_EQ(Record().FileField(0, 1, FileText::Comment), fits + u'x');
    EXPECT_EQ(rig.prompts.log.size(), 1); // the comment box only
}

TEST_F(CommentsTest, HiddenColumnNoRowAndArchiveView)
{
    frmMain &w = *rig.window;
    // The comment column hidden: the box opens empty, the catalog changes.
    w.listModel->SetColumns({MainListColumns().front()});
    // One row with no comment yet, which is selected and current.
    Select({QStringLiteral("b.txt")});
    rig.prompts.inputs = {QStringLiteral("note")};
    w.hooks.addComment();
    // The box takes its text from the list's cell, so with the column hidden it opens empty;
    // writing goes to the record and does not need the column.
    EXPECT_TRUE(rig.prompts.log.last().endsWith("[] multi"));
    EXPECT_EQ(Record().FileField(0, 0, FileText::Comment), "note");
    // The box opens empty again: OK on it removes the comment it did not show.
    w.CatalogChanged(false);
    rig.prompts.inputs = {QStringLiteral("")};
    w.hooks.addComment();
    EXPECT_TRUE(rig.prompts.log.last().endsWith("[] multi"));
    EXPECT_EQ(Record().FileField(0, 0, FileText::Comment), "");
    EXPECT_TRUE(w.Catalog().catalogModified);

    // No row, through the menu, F2 or the popup: a warning and no change.
    w.CatalogChanged(false);
    w.ListView1->SelectionModel()->clear();
    // The command looks at the current row too, so none may be left for the warning to come.
    w.ListView1->SelectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    rig.prompts.log.clear();
    w.hooks.addComment();
    w.HandleKey(Qt::Key_F2, {});
    // Twice the same warning, once from the hook and once from the F2 key, so both ways share one
    // check.
    EXPECT_EQ(rig.prompts.log.count("message warning: There is no selected file or folder in the listview."), 2);
    EXPECT_FALSE(w.Catalog().catalogModified);

    // An archive's entries take no comment.
    w.archiveModel->BeginArchiveView();
    // The view is built by hand: entries go in between the begin and the end call, then the list
    // is switched over to them and the kind is set, as the program does when it lists an archive.
    w.archiveModel->AddArchiveEntry(QStringLiteral("inside.txt"), 1, 45000);
    w.archiveModel->EndArchiveView(kRootPath + QStringLiteral("bundle.zip"));
    w.ListView1->ShowArchive(true);
    w.SetArchiveViewKind(kArchiveZip);
    // An entry is current, so the refusal below comes from the archive view and not from a missing
    // row.
    w.ListView1->SelectionModel()->setCurrentIndex(w.archiveModel->index(0, 0), QItemSelectionModel::ClearAndSelect);
    rig.prompts.log.clear();
    w.hooks.addComment();
    EXPECT_EQ(rig.prompts.log, QStringList{"message warning: Unable to add comment into an archived file or folder."});
    // A refused comment must not mark the catalog as changed.
    EXPECT_FALSE(w.Catalog().catalogModified);
}

// On the favorites tab the file list is out of sight: the menu item and F2
// bring it back before asking, so that no comment goes into rows the user
// cannot see.
TEST_F(CommentsTest, FromTheFavoritesTabTheFileListIsShownFirst)
{
    frmMain &w = *rig.window;
    // The two ways in are driven as the user would use them, the menu item by its name and the key
    // through the window's key handler.
    const struct {
        const char *entry;
        std::function<void()> run;
    } entries[] = {
        {"menu", [&w] { w.Menus().Item(QStringLiteral("mnuCommentsAdd"))->trigger(); }},
        {"F2", [&w] { w.HandleKey(Qt::Key_F2, {}); }},
    };
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.entry);
        // Selected again in each pass and before the tab is switched: the selection in the hidden
        // list has to survive the switch.
        Select({QStringLiteral("b.txt")});
        w.SelectTab(1);
        // The comment is the name of the way in, so the second pass writes a different text and
        // cannot pass on what the first one left.
        rig.prompts.inputs = {QLatin1String(entry.entry)};
        entry.run();
        // Tab 0 is the one with the file list, and the command must have brought it to the front.
        EXPECT_EQ(w.CurrentTab(), 0);
        EXPECT_EQ(Record().FileField(0, 0, FileText::Comment), entry.entry);
        EXPECT_EQ(CommentCell(QStringLiteral("b.txt")), entry.entry);
    }
}

TEST_F(CommentsTest, DeleteAllReachesPastAFolderWithoutFiles)
{
    frmMain &w = *rig.window;
    CatalogRecord record = TestCatalog();
    record.folders[1].files.clear(); // Music holds no file
    record.folders[1].comment = QStringLiteral("music");
    record.folders[2].comment = QStringLiteral("deep folder");
    record.folders[2].files[0].comment = QStringLiteral("deep file");
    record.folders[3].files[1].comment = QStringLiteral("photo");
    // Clearing the folder changed the totals, so they are counted anew before the file is written.
    UpdateHeaderCounts(record);
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("notes.tmc"), record));
    ShowCommentColumn();

    rig.prompts.answers = {Answer::No};
    // Declined first, to see that the question comes before any change; the photo's comment in the
    // last folder is the witness.
    w.hooks.deleteAllComments();
    EXPECT_EQ(rig.prompts.log.last(), "yesno warning: This will remove all comments in the 'notes.tmc' "
                                      "catalog.\r\n\r\nAre you sure you want to continue?");
    EXPECT_EQ(Record().FileField(3, 1, FileText::Comment), "photo");
    EXPECT_FALSE(w.Catalog().catalogModified);

    rig.prompts.answers = {Answer::Yes};
    w.hooks.deleteAllComments();
    // Walks the whole record, since the loop being tested has to go on past Music, which has a
    // comment and no files, into the folders behind it.
    for (int folder = 0; folder < Record().FolderCount(); ++folder) {
        EXPECT_EQ(Record().FolderComment(folder), "") << folder;
        for (int file = 0; file < Record().FileCount(folder); ++file)
            EXPECT_EQ(Record().FileField(folder, file, FileText::Comment), "") << folder << " " << file;
    }
    // The list shows the change without being opened again.
    EXPECT_EQ(CommentCell(QStringLiteral("Music")), "");
    EXPECT_TRUE(w.Catalog().catalogModified);
    EXPECT_FALSE(AppBusy().IsBusy());
}

TEST_F(CommentsTest, GetAllCommentsAsksWithOkAndCancel)
{
    // One answer for each of the two calls below.
    rig.prompts.answers = {Answer::No, Answer::Yes};
    rig.window->hooks.getAllComments();
    // After the first answer the log holds the question and nothing more, so No ended the command
    // there.
    EXPECT_EQ(rig.prompts.log, QStringList{"okcancel plain: This will populate all comments in the 'disc.tmc' catalog."});
    rig.window->hooks.getAllComments();
    // The report was made: it says how many comments it found.
    EXPECT_EQ(rig.prompts.log.last(), "message information: There is no comment found in this catalog.");
}

// --- the archive view ----------------------------------------------------------------

class ArchiveViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.Open();
        // The disc, mounted elsewhere now, with a real archive on it.
        mount = rig.dir.filePath(QStringLiteral("mnt")) + QLatin1Char('/');
        QDir().mkpath(mount);
        // Three entries: one in a subfolder, one at the top and one whose path leads out of the
        // target folder. The last is there to be listed but refused when it is extracted.
        ASSERT_TRUE(WriteFile(mount + QStringLiteral("bundle.zip"),
                              BuildZip({Entry("docs/readme.txt", "read me"), Entry("top.txt", "top"),
                                        Entry("../evil.txt", "outside")})));
        // An extract dialog goes to the test's function if there is one, and the result it was
        // left with is returned. Dialogs of another kind come back untouched.
        disc.run = [this](QDialog &dialog) {
            auto *extract = qobject_cast<frmExtract *>(&dialog);
            if (extract && answerExtract)
                answerExtract(*extract);
            return dialog.result();
        };
    }
    // Kept out of SetUp: a test that does not call it runs without the disc and sees the messages
    // for that.
    void Mount()
    {
        rig.volumes = {TestDiscMountedAt(mount)};
    }
    // Sorted, so the comparison does not depend on the order in which the archive is read.
    QStringList ArchiveRows() const
    {
        QStringList rows;
        for (int row = 0; row < rig.window->archiveModel->rowCount(); ++row)
            rows << rig.window->archiveModel->EntryPath(row);
        rows.sort();
        return rows;
    }
    // Looks an entry up by its path as the view holds it, with backslashes. A missing entry is
    // recorded as a failure and gives -1.
    int ArchiveRow(const QString &entry) const
    {
        for (int row = 0; row < rig.window->archiveModel->rowCount(); ++row)
            if (rig.window->archiveModel->EntryPath(row) == entry)
                return row;
        ADD_FAILURE() << entry.toStdString();
        return -1;
    }
    // Makes the row current and drops any other selection, as a plain click does.
    void SelectListRow(const QString &name)
    {
        rig.window->ListView1->SelectionModel()->setCurrentIndex(
            rig.window->listModel->index(rig.ListNames().indexOf(name), 0), QItemSelectionModel::ClearAndSelect);
    }
    // Selects the list rows of these names and no other.
    void SelectListRows(std::initializer_list<const char *> names)
    {
        QItemSelectionModel &selection = *rig.window->ListView1->SelectionModel();
        // This also takes away the current row, and the select calls do not set a new one:
        // commands tested with this helper have to work from the selection alone.
        selection.clear();
        for (const char *name : names)
            selection.select(rig.window->listModel->index(rig.ListNames().indexOf(QLatin1String(name)), 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // bundle.zip in the root folder of the open catalog, file 3, the one the tests pass to the
    // listing hook. The reference points into the record, so ask for it again after another
    // catalog is opened.
    FileEntry &Bundle() { return rig.window->Catalog().record.folders[0].files[3]; }

    MainRig rig;
    NoArchivePrompts archivePrompts;
    DiscCommands disc{*rig.window, archivePrompts};
    QString mount;
    // Runs in place of the user while the extract dialog exists; checks on its widgets belong in
    // here, since the dialog is gone afterwards.
    std::function<void(frmExtract &)> answerExtract;
};

TEST_F(ArchiveViewTest, AStoredListingIsShownWithoutTheDisc)
{
    frmMain &w = *rig.window;
    // An entry without a name (a hostile archive's) is neither a row nor
    // counted.
    Bundle().archiveEntries = {{QStringLiteral("docs\\readme.txt"), 7, 45000.5}, {QString(), 5, 0}, {QStringLiteral("top.txt"), 3, 0}};
    // Taken before the listing, to be found in the back history once the address has changed.
    const QString before = rig.Address();
    w.hooks.showArchiveListing(0, 3);
    EXPECT_TRUE(rig.prompts.log.isEmpty()); // no disc was looked for
    EXPECT_EQ(w.ArchiveViewKind(), kArchiveZip);
    EXPECT_TRUE(w.ListView1->ShowsArchive());
    // Three entries stored, two shown: the one without a name is left out here and in the count of
    // the status bar.
    EXPECT_EQ(ArchiveRows(), (QStringList{"docs\\readme.txt", "top.txt"}));
    // The address is the recorded path of the disc, because the listing came from the catalog and
    // no mounted volume was consulted.
    EXPECT_EQ(rig.Address(), kRootPath + QStringLiteral("bundle.zip"));
    EXPECT_EQ(w.StatusText(1), QStringLiteral("2 objects"));
    EXPECT_EQ(w.BackHistory().last(), before);
    EXPECT_FALSE(AppBusy().IsBusy());
    // A long operation that ends meanwhile counts the rows shown: the
    // archive's entries, not the folder's.
    AppBusy().SetBusy(true);
    AppBusy().SetBusy(false);
    EXPECT_TRUE(w.StatusText(1).startsWith(QStringLiteral("2 objects (Size: "))) << w.StatusText(1).toStdString();

    // Opening an entry needs the disc: without it, the message and nothing
    // is opened.
    w.hooks.openArchiveEntry(ArchiveRow(QStringLiteral("top.txt")));
    EXPECT_TRUE(rig.prompts.messages.contains(QLatin1String(kSourceNotFoundMessage)));
    // The message alone would not be enough: nothing may have been passed to the desktop either.
    EXPECT_TRUE(rig.desktop.calls.isEmpty());
}

// Forward from an archive's entries records the archive's address, which
// names no folder: Back over it goes on to the folder before it, and the
// address bar always names the folder that is listed.
TEST_F(ArchiveViewTest, BackOverAnArchivesAddressListsTheFolderBeforeIt)
{
    frmMain &w = *rig.window;
    Bundle().archiveEntries = {{QStringLiteral("top.txt"), 3, 0}};
    const QString root = rig.Address();
    // Goes to Music and back first, so the forward history holds Music when the archive is listed.
    w.TreeView1->setCurrentIndex(w.treeModel->IndexOfFolder(1));
    const QString music = rig.Address();
    ASSERT_NE(music, root);
    w.GoBack();
    ASSERT_EQ(rig.Address(), root);
    w.hooks.showArchiveListing(0, 3);
    ASSERT_EQ(w.ArchiveViewKind(), kArchiveZip);
    // The address of the archive itself, which the next step forward puts into the back history.
    const QString archive = rig.Address();

    // One press of a button and everything that must hold after it: the address, the folder listed
    // and both histories.
    struct Step {
        const char *action;
        QString address;
        int listedFolder;
        QStringList back;
        QStringList forward;
    };
    // Forward from the archive leaves root and archive behind it. Back then drops the archive's
    // address, lands on root and keeps just Music ahead. The last Forward repeats the first, now
    // without the archive in the history.
    const Step steps[] = {
        {"forward", music, 1, {root, archive}, {}},
        {"back", root, 0, {}, {music}},
        {"forward", music, 1, {root}, {}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.action);
        if (QLatin1String(step.action) == QLatin1String("back"))
            w.GoBack();
        else
            w.GoForward();
        EXPECT_EQ(rig.Address(), step.address);
        EXPECT_EQ(w.ListedFolder(), step.listedFolder);
        // The tree's selection has to agree with the folder that the list shows.
        EXPECT_EQ(w.SelectedFolder(), step.listedFolder);
        EXPECT_EQ(w.ArchiveViewKind(), 0);
        EXPECT_FALSE(w.ListView1->ShowsArchive());
        EXPECT_EQ(w.BackHistory(), step.back);
        EXPECT_EQ(w.ForwardHistory(), step.forward);
        EXPECT_FALSE(AppBusy().IsBusy());
    }
}

TEST_F(ArchiveViewTest, ItsColumnsSortByTheirOwnKindWhateverColumnsTheFileListShows)
{
    frmMain &w = *rig.window;
    // The file list without its Size column: the archive view still has one.
    MainLayout layout;
    layout.columns = {{0, 2200}, {2, 2000}, {3, 1750}};
    w.ApplyLayout(layout);
    // The sizes tell sorting by number from sorting as text: as numbers the order is 7, 45, 300,
    // as text it would be 300, 45, 7.
    Bundle().archiveEntries = {{QStringLiteral("a.txt"), 300, 0}, {QStringLiteral("b.txt"), 7, 0},
                               {QStringLiteral("c.txt"), 45, 0}};
    QHeaderView *header = w.ListView1->detailView->header();
    // Both views share one header, so its sort column and direction are noted to see that they
    // come back.
    const int folderSort = header->sortIndicatorSection();
    const Qt::SortOrder folderOrder = header->sortIndicatorOrder();
    w.hooks.showArchiveListing(0, 3);
    ASSERT_TRUE(w.ListView1->ShowsArchive());
    // The entries come in the archive's order: no column claims to sort them.
    EXPECT_FALSE(header->isSortIndicatorShown() && header->sortIndicatorSection() >= 0);

    w.show();
    // A point just inside the left edge of the size column and halfway down the header, in the
    // coordinates of its viewport, where the click is sent.
    const QPoint onSize(header->sectionViewportPosition(ArchiveEntryModel::kSizeColumn) + 4, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, onSize);
    QStringList order;
    for (int row = 0; row < w.archiveModel->rowCount(); ++row)
        order << w.archiveModel->EntryPath(row);
    EXPECT_EQ(order, (QStringList{"b.txt", "c.txt", "a.txt"})); // 7, 45, 300 bytes
    EXPECT_EQ(header->sortIndicatorSection(), int(ArchiveEntryModel::kSizeColumn));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    // The folders come back sorted as they were, under their own header.
    w.TreeNodeClick(0);
    // Listing a folder leaves the archive view; the sort set by the click above must not carry
    // over to the files.
    EXPECT_FALSE(w.ListView1->ShowsArchive());
    EXPECT_EQ(header->sortIndicatorSection(), folderSort);
    EXPECT_EQ(header->sortIndicatorOrder(), folderOrder);
}

TEST_F(ArchiveViewTest, ALongStoredListingOfACatalogFileIsShownWhole)
{
    frmMain &w = *rig.window;
    // The listing as the catalog file stores it (not an edited record).
    constexpr int kEntries = 200000;
    // Writing the record and opening it again makes the listing come from the stored form, which
    // is the path whose speed is measured.
    CatalogRecord record = TestCatalog();
    std::vector<ArchiveEntry> &entries = record.folders[0].files[3].archiveEntries;
    entries.reserve(kEntries);
    // A thousand entries for each folder name: entry 199,999 is f199999.txt in d199, since 199999
    // / 1000 is 199.
    for (int i = 0; i < kEntries; ++i)
        entries.push_back({QStringLiteral("d%1\\f%2.txt").arg(i / 1000).arg(i), i, 45000.0 + i});
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("listed.tmc"), record));
    // Checked before the clock starts, so the time is not taken on a listing that was lost on the
    // way.
    ASSERT_EQ(w.Catalog().record.ArchiveEntryCount(0, 3), kEntries);
    QElapsedTimer timer;
    timer.start();
    w.hooks.showArchiveListing(0, 3);
    // Read in one pass this takes well under a second; entry by entry it
    // took minutes with the window frozen.
    EXPECT_LT(timer.elapsed(), 30000);
    // The number of rows, the last path and the status text together show that nothing was dropped
    // at the end.
    ASSERT_EQ(w.archiveModel->rowCount(), kEntries);
    EXPECT_EQ(ArchiveRows().size(), kEntries);
    EXPECT_EQ(w.archiveModel->EntryPath(kEntries - 1), QStringLiteral("d199\\f199999.txt"));
    EXPECT_EQ(w.StatusText(1), QStringLiteral("200000 objects"));
}

TEST_F(ArchiveViewTest, EscDuringALongStoredListingKeepsTheRowsSoFar)
{
    frmMain &w = *rig.window;
    // Events are pumped only every few tens of milliseconds, so the listing
    // must take several times that for the stop to land part-way.
    constexpr int kEntries = 2000000;
    // All entries are alike, as this test is about the number of rows and not about their names.
    std::vector<ArchiveEntry> entries(kEntries, ArchiveEntry{QStringLiteral("x.txt"), 1, 0});
    Bundle().archiveEntries = entries;
    // The stop question answered Yes as soon as events run.
    QTimer::singleShot(0, &w, [] { AppBusy().SetIdleFlag(true); });
    // Returns when the listing has noticed the stop flag, which the timer sets the first time
    // events are handled.
    w.hooks.showArchiveListing(0, 3);
    const int shown = w.archiveModel->rowCount();
    // More than none and fewer than all: the stop took effect in the middle, and the rows read by
    // then were kept.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, kEntries);
    // The status counts the rows that are shown, not the entries stored in the catalog.
    EXPECT_EQ(w.StatusText(1), QString::number(shown) + QStringLiteral(" objects"));
    EXPECT_FALSE(AppBusy().IsBusy());
}

TEST_F(ArchiveViewTest, ALiveListingThenAnEntryExtractedAndOpenedAndATraversalEntryRefused)
{
    frmMain &w = *rig.window;
    // Without the disc: the message, no archive view.
    w.hooks.showArchiveListing(0, 3);
    EXPECT_TRUE(rig.prompts.messages.contains(QLatin1String(kSourceNotFoundMessage)));
    // A failed search for the disc must leave the folder's view alone, with no half-opened archive
    // view.
    EXPECT_EQ(w.ArchiveViewKind(), 0);
    EXPECT_FALSE(w.ListView1->ShowsArchive());

    Mount();
    w.hooks.showArchiveListing(0, 3);
    ASSERT_TRUE(w.ListView1->ShowsArchive());
    // The view shows backslashes although the archive stores slashes. The entry that leads outside
    // is listed like the others; it is stopped when someone tries to open it.
    EXPECT_EQ(ArchiveRows(), (QStringList{"..\\evil.txt", "docs\\readme.txt", "top.txt"}));
    // A listing read from the disc carries the path where the disc is now, unlike a stored one,
    // which shows the recorded path.
    EXPECT_EQ(rig.Address(), mount + QStringLiteral("bundle.zip"));
    EXPECT_EQ(w.StatusText(1), QStringLiteral("3 objects"));

    // The address bar edited meanwhile changes nothing about the archive.
    w.txtAddress->setText(QStringLiteral("/somewhere/else.zip"));
    w.hooks.openArchiveEntry(ArchiveRow(QStringLiteral("docs\\readme.txt")));
    // The entry's folder is kept below the temporary folder, with the separators turned back into
    // slashes.
    const QString extracted = disc.TemporaryExtractFolder() + QStringLiteral("/docs/readme.txt");
    EXPECT_EQ(rig.desktop.calls, QStringList{QStringLiteral("Open ") + extracted});
    EXPECT_EQ(ReadFile(extracted), QByteArray("read me"));
    // The copy goes into the program's temporary area and not next to the archive on the disc.
    EXPECT_TRUE(disc.TemporaryExtractFolder().startsWith(rig.paths.tempFolder));
    EXPECT_EQ(w.StatusText(1), QStringLiteral("3 objects")); // still the archive's count
    // Opened again, the copy in the program's own folder is replaced
    // without a question.
    ASSERT_TRUE(WriteFile(extracted, "stale"));
    // The stale text written just before must be gone afterwards, which shows that the entry was
    // extracted again and the old copy not reused.
    w.hooks.openArchiveEntry(ArchiveRow(QStringLiteral("docs\\readme.txt")));
    EXPECT_EQ(ReadFile(extracted), QByteArray("read me"));
    EXPECT_TRUE(archivePrompts.replaceQuestions.isEmpty());

    // An entry that would leave the folder is refused and opens nothing.
    rig.desktop.calls.clear();
    w.hooks.openArchiveEntry(ArchiveRow(QStringLiteral("..\\evil.txt")));
    // The desktop log was emptied before the call, so any entry in it would come from the refused
    // file.
    EXPECT_TRUE(rig.desktop.calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(rig.paths.tempFolder + QStringLiteral("evil.txt")));
    EXPECT_FALSE(AppBusy().IsBusy());

    // A listed folder ends the archive view.
    w.TreeNodeClick(3);
    EXPECT_EQ(w.ArchiveViewKind(), 0);
    EXPECT_FALSE(w.ListView1->ShowsArchive());
}

TEST_F(ArchiveViewTest, EscDuringALiveListingKeepsTheRowsSoFar)
{
    frmMain &w = *rig.window;
    std::vector<BuildEntry> entries;
    // Enough entries for the listing to run over several ticks of the timer below.
    for (int i = 0; i < 60000; ++i)
        entries.push_back(Entry(QByteArray("f") + QByteArray::number(i) + ".txt", "x"));
    // Takes the place of the small archive that the fixture wrote under the same name.
    ASSERT_TRUE(WriteFile(mount + QStringLiteral("bundle.zip"), BuildZip(entries)));
    Mount();
    // The stop question answered Yes once the listing runs (finding the
    // disc lets events run before it begins).
    QTimer stopper;
    // Checked on each tick, because the flag should be set while the listing is busy and not
    // during the search for the disc before it.
    QObject::connect(&stopper, &QTimer::timeout, [] {
        if (AppBusy().IsBusy())
            AppBusy().SetIdleFlag(true);
    });
    stopper.start(5);
    w.hooks.showArchiveListing(0, 3);
    // Stopped at once, so it cannot set the flag for some later operation.
    stopper.stop();
    const int shown = w.archiveModel->rowCount();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 60000);
    // The stopped listing stays open as an archive view and is not thrown away.
    EXPECT_TRUE(w.ListView1->ShowsArchive());
    EXPECT_EQ(w.StatusText(1), QString::number(shown) + QStringLiteral(" objects"));
    EXPECT_FALSE(AppBusy().IsBusy());
}

TEST_F(ArchiveViewTest, AnArchiveGoneFromTheDiscSaysSo)
{
    frmMain &w = *rig.window;
    // The disc itself is found here, so what fails is the opening of the file, with a message that
    // names the path and gives a reason below it.
    Mount();
    QFile::remove(mount + QStringLiteral("bundle.zip"));
    w.hooks.showArchiveListing(0, 3);
    ASSERT_FALSE(rig.prompts.log.isEmpty());
    EXPECT_TRUE(rig.prompts.log.last().startsWith(QStringLiteral("message critical: Unable to open ") + mount
                                                  + QStringLiteral("bundle.zip\r\n\r\n")));
    EXPECT_EQ(w.ArchiveViewKind(), 0);
    EXPECT_EQ(rig.ListNames().size(), 6); // the folder's rows stay
}

// --- extraction ----------------------------------------------------------------------

TEST(Extract, TitlesByArchiveKind)
{
    // The last row is the fallback: a file of no known kind gets the Zip title, and its subtitle
    // writes "Archive" with a capital, unlike the row for real Zip files.
    const struct {
        int kind;
        const char *title, *subtitle;
    } cases[] = {
        {kArchiveZip, "Extract Zip Archive", "Tamsorin will extract the selected Zip archive."},
        {kArchiveRar, "Extract Rar Archive", "Tamsorin will extract the selected Rar archive."},
        {kArchiveCab, "Extract Cab Archive", "Tamsorin will extract the selected Cab archive."},
        {kArchive7Zip, "Extract 7-Zip Archive", "Tamsorin will extract the selected 7-Zip archive."},
        {kArchiveAce, "Extract Ace Archive", "Tamsorin will extract the selected Ace archive."},
        {kArchiveNone, "Extract Zip Archive", "Tamsorin will extract the selected Zip Archive."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ExtractTitle(c.kind), QLatin1String(c.title)) << c.kind;
        EXPECT_EQ(ExtractSubtitle(c.kind), QLatin1String(c.subtitle)) << c.kind;
    }
}

TEST(Extract, TheWriteTestUsesAFileOfItsOwn)
{
    QTemporaryDir dir;
    // A user's file of the name the test once used stays as it is.
    ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("~.tmp")), "user data"));
    // An empty result means that the folder can be written to. Here three levels are missing and
    // would have to be made.
    EXPECT_EQ(WriteTestFolder(dir.filePath(QStringLiteral("not/yet/there"))), QString());
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("~.tmp"))), QByteArray("user data"));
    // The test of the folder cleans up after itself: neither its own file nor the folders it made
    // are left, just the user's file from before.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"~.tmp"});
    // A place where nothing can be made (even by root), a relative path,
    // and a file in the way.
    EXPECT_FALSE(WriteTestFolder(QStringLiteral("/proc/tamso-nothing/here")).isEmpty());
    // Refused because it would depend on the program's current folder.
    EXPECT_FALSE(WriteTestFolder(QStringLiteral("relative/folder")).isEmpty());
    // The path goes through the existing file ~.tmp, so no folder can be made below it.
    EXPECT_FALSE(WriteTestFolder(dir.filePath(QStringLiteral("~.tmp/below"))).isEmpty());
}

TEST(Extract, AFileAlreadyInTheTargetIsReplacedOnlyWhenTheUserSaysSo)
{
    QTemporaryDir dir;
    // The target will hold an a.txt but no b.txt, so the first entry raises the question and the
    // second shows whether the extraction went on.
    const std::vector<BuildEntry> entries{Entry("a.txt", "new a"), Entry("b.txt", "new b")};
    // Two kinds of archive, because the rules for replacing have to be the same for both.
    const struct {
        int kind;
        const char *name;
        QByteArray bytes;
    } archives[] = {{kArchiveZip, "pack.zip", BuildZip(entries)}, {kArchiveCab, "pack.cab", BuildCab(entries)}};
    // No skips the one file, goes on to b.txt and counts as success. Yes replaces it. Cancel ends
    // the whole extraction before b.txt and counts as failure.
    const struct {
        ReplaceAnswer answer;
        const char *a;     // a.txt afterwards
        bool bWritten;     // b.txt extracted
        bool succeeded;
    } answers[] = {
        {ReplaceAnswer::No, "mine", true, true},
        {ReplaceAnswer::Yes, "new a", true, true},
        {ReplaceAnswer::Cancel, "mine", false, false},
    };
    for (const auto &archive : archives) {
        const QString path = dir.filePath(QLatin1String(archive.name));
        ASSERT_TRUE(WriteFile(path, archive.bytes));
        for (const auto &c : answers) {
            // A target for each archive and answer, so no case finds the files of an earlier one.
            const QString target = dir.filePath(QStringLiteral("out-%1-%2").arg(archive.kind).arg(int(c.answer)));
            QDir().mkpath(target);
            ASSERT_TRUE(WriteFile(target + QStringLiteral("/a.txt"), "mine"));
            NoArchivePrompts prompts;
            prompts.replaceAnswers = {c.answer};
            // The services hold plain pointers to the prompts and the busy state, so both have to
            // outlive the dialog.
            frmExtract::Services services;
            services.prompts = &prompts;
            services.busy = &AppBusy();
            frmExtract dialog(std::move(services), archive.kind, nullptr);
            // No entry is named, so the whole archive is meant.
            dialog.SetArchive(path, QString());
            dialog.txtExtract->setText(target);
            const std::string what = std::string(archive.name) + " answer " + std::to_string(int(c.answer));
            // The handler is called directly and its return value tells success from failure; the
            // dialog need not be shown.
            EXPECT_EQ(dialog.cmdOK_Click(), c.succeeded) << what;
            // Exactly one question, naming a.txt: a file that is not there yet is written without
            // asking.
            EXPECT_EQ(prompts.replaceQuestions,
                      QStringList{QStringLiteral("This folder already contains a file named 'a.txt'.\n\n"
                                                 "Do you want to replace the existing file?")})
                << what;
            EXPECT_EQ(ReadFile(target + QStringLiteral("/a.txt")), QByteArray(c.a)) << what;
            EXPECT_EQ(QFileInfo::exists(target + QStringLiteral("/b.txt")), c.bWritten) << what;
            // Saying No or Cancel is the user's choice and must not be reported as an error.
            EXPECT_TRUE(prompts.errors.isEmpty()) << what;
            // Also after Cancel, where the extraction is left early.
            EXPECT_FALSE(AppBusy().IsBusy());
        }
    }
}

TEST(Extract, AFileThatIsNoArchiveSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fake.zip"));
    ASSERT_TRUE(WriteFile(path, "not an archive"));
    NoArchivePrompts prompts;
    frmExtract::Services services;
    services.prompts = &prompts;
    services.busy = &AppBusy();
    frmExtract dialog(std::move(services), kArchiveZip, nullptr);
    dialog.SetArchive(path, QString());
    EXPECT_FALSE(dialog.cmdOK_Click());
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors.front().startsWith(QStringLiteral("Unable to open the '") + path));
    // The proposed target is named after the archive without its extension; it must not be left
    // behind empty when the archive cannot be opened.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("fake"))));
    EXPECT_FALSE(AppBusy().IsBusy());
}

// An archive named with 200 characters: the dialog keeps the width it has
// for a short name, so its buttons stay on the screen, and its label shows
// both ends of the name, the tip the whole of it.
TEST(Extract, ALongArchiveNameKeepsTheDialogOnTheScreen)
{
    // The markup in the name is part of the test: a tip that took it for formatting would lose it
    // from the text.
    const QString longName = QString(200, u'Z') + QStringLiteral("<b>end.zip");
    // Filled by the pass with the short name, so that one has to stay first in the list.
    QSize shortSize;
    for (const QString &name : {QStringLiteral("bundle.zip"), longName}) {
        SCOPED_TRACE(name.toStdString());
        NoArchivePrompts prompts;
        frmExtract::Services services;
        services.prompts = &prompts;
        services.busy = &AppBusy();
        frmExtract dialog(std::move(services), kArchiveZip, nullptr);
        dialog.SetArchive(QStringLiteral("/media/disc/") + name, QString());
        const QString text = dialog.lblExtract->text();
        // For the short name the first three characters are "bun" and the last seven "dle.zip";
        // the long one may be cut between these two ends but not at them.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Extract '") + name.left(3))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(name.right(7) + QStringLiteral("' to:"))) << text.toStdString();
        if (name == longName) {
            EXPECT_LE(dialog.width(), shortSize.width());
            // A text document turns the tip back into what the user reads, so the comparison
            // covers the escaping too.
            QTextDocument tip;
            tip.setHtml(dialog.lblExtract->toolTip());
            EXPECT_EQ(tip.toPlainText(), name);
        } else {
            shortSize = dialog.size();
            EXPECT_EQ(text, QStringLiteral("Extract 'bundle.zip' to:"));
        }
    }
}

TEST_F(ArchiveViewTest, ExtractTheWholeArchiveFromTheFileList)
{
    frmMain &w = *rig.window;
    Mount();
    // A folder inside the test's own, not created beforehand: the extraction has to make it.
    const QString target = rig.dir.filePath(QStringLiteral("out"));
    int shown = 0;
    bool extracted = true;
    // Plays the user, and checks the dialog as it opens before changing anything in it.
    answerExtract = [&](frmExtract &dialog) {
        ++shown;
        EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Extract Zip Archive"));
        EXPECT_EQ(dialog.lblExtract->text(), QStringLiteral("Extract 'bundle.zip' to:"));
        EXPECT_EQ(dialog.lblArcFile->text(), mount + QStringLiteral("bundle.zip"));
        // The proposed folder lies beside the archive and takes its name without the extension.
        EXPECT_EQ(dialog.txtExtract->text(), mount + QStringLiteral("bundle"));
        // From the file list no entry is chosen, so the choice "just the selected one" is off and
        // the whole archive is set.
        EXPECT_FALSE(dialog.optUnZip[1]->isEnabled());
        EXPECT_TRUE(dialog.optUnZip[0]->isChecked());
        dialog.txtExtract->setText(target);
        dialog.chkOpenExplorer->setChecked(true);
        extracted = dialog.cmdOK_Click();
    };
    SelectListRow(QStringLiteral("bundle.zip"));
    w.hooks.popupCommand(QStringLiteral("mnuPopListExtractTo"));
    EXPECT_EQ(shown, 1);
    // Everything that stays inside the target is there; the entry that
    // would leave it is refused and named, and the extraction counts as
    // failed, so no file manager opens.
    EXPECT_EQ(ReadFile(target + QStringLiteral("/docs/readme.txt")), QByteArray("read me"));
    EXPECT_EQ(ReadFile(target + QStringLiteral("/top.txt")), QByteArray("top"));
    // Where the entry would have landed: ../evil.txt, seen from the target, is the test folder
    // itself.
    EXPECT_FALSE(QFileInfo::exists(rig.dir.filePath(QStringLiteral("evil.txt"))));
    EXPECT_FALSE(extracted);
    // One error for the refused entry, although the two others were written.
    ASSERT_EQ(archivePrompts.errors.size(), 1);
    EXPECT_TRUE(archivePrompts.errors.front().contains(QLatin1String("evil.txt")));
    // The box for opening the folder was ticked, but it counts after a success only.
    EXPECT_TRUE(rig.desktop.calls.isEmpty());
    EXPECT_EQ(w.ArchiveViewKind(), 0);
    EXPECT_FALSE(AppBusy().IsBusy());
}

TEST_F(ArchiveViewTest, ExtractOneEntryFromTheArchiveViewAndAnUnwritableTarget)
{
    frmMain &w = *rig.window;
    Mount();
    w.hooks.showArchiveListing(0, 3);
    ASSERT_TRUE(w.ListView1->ShowsArchive());
    // The entry chosen here is what the dialog must show as the one to extract.
    w.ListView1->SelectionModel()->setCurrentIndex(w.archiveModel->index(ArchiveRow(QStringLiteral("docs\\readme.txt")), 0),
                                                   QItemSelectionModel::ClearAndSelect);
    const QString target = rig.dir.filePath(QStringLiteral("one"));
    answerExtract = [&](frmExtract &dialog) {
        EXPECT_EQ(dialog.lblArcName->text(), QStringLiteral("docs\\readme.txt"));
        // Opened on an entry, the dialog starts with the choice for that entry alone, the reverse
        // of the file list's case.
        EXPECT_TRUE(dialog.optUnZip[1]->isChecked());
        // Nothing can be made there: the dialog stays, nothing happens.
        dialog.txtExtract->setText(QStringLiteral("/proc/tamso-nothing/here"));
        EXPECT_FALSE(dialog.cmdOK_Click());
        // The result is still at its start value, so the dialog was not closed and a second try is
        // possible.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_FALSE(AppBusy().IsBusy());
        ASSERT_EQ(archivePrompts.errors.size(), 1);
        EXPECT_TRUE(archivePrompts.errors.front().endsWith(QLatin1Char('.')));
        // The same dialog is used again with a good folder, so a failed attempt must not leave
        // anything that blocks the next.
        dialog.txtExtract->setText(target);
        dialog.chkOpenExplorer->setChecked(true);
        EXPECT_TRUE(dialog.cmdOK_Click());
    };
    w.hooks.popupCommand(QStringLiteral("mnuPopArcExtractTo"));
    EXPECT_EQ(ReadFile(target + QStringLiteral("/docs/readme.txt")), QByteArray("read me"));
    // The second entry of the archive must stay out; docs/readme.txt keeps its subfolder.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/top.txt")));
    // After a success the ticked box opens the target, passed with a trailing separator.
    EXPECT_EQ(rig.desktop.calls, QStringList{QStringLiteral("ShowFolder ") + target + QLatin1Char('/')});
    // The archive view stays.
    EXPECT_TRUE(w.ListView1->ShowsArchive());
    EXPECT_EQ(w.ArchiveViewKind(), kArchiveZip);
}

// --- the actions on the disc ---------------------------------------------------------

class DiscActionsTest : public ArchiveViewTest {
protected:
    void SetUp() override
    {
        // The base class creates the mount folder and its archive, so it has to run before files
        // are added there.
        ArchiveViewTest::SetUp();
        QDir().mkpath(mount + QStringLiteral("Music"));
        // Each file contains its own relative path, so a copy can be traced back to its source by
        // reading it.
        for (const char *name : {"b.txt", "my disc.nfo", "Music/song.mp3"})
            ASSERT_TRUE(WriteFile(mount + QLatin1String(name), name));
    }
    void SelectTree(int folder) { rig.window->TreeView1->setCurrentIndex(rig.window->treeModel->IndexOfFolder(folder)); }
    void Popup(const char *item) { rig.window->hooks.popupCommand(QLatin1String(item)); }
    // A popup item chosen with a tree folder (-1: as it is) and a list row
    // ("": as it is) selected first.
    void PopupOn(int treeFolder, const char *row, const char *item)
    {
        // The tree comes first, because choosing a folder there fills the list anew and would undo
        // a row chosen before.
        if (treeFolder >= 0)
            SelectTree(treeFolder);
        if (*row)
            SelectListRow(QLatin1String(row));
        Popup(item);
    }
};

TEST_F(DiscActionsTest, EveryActionReachesTheFileWhereTheDiscIsNow)
{
    // The disc is mounted at another place than the recorded one, and the expected calls all use
    // the current place.
    Mount();
    struct Case {
        const char *item;
        int treeFolder;   // -1: keep
        const char *row;  // "" keep
        QString call;
    };
    // The rows build on each other: the third goes back to the root folder, and the list rows
    // after it rely on that. Folders are passed with a trailing separator, and the list's file
    // manager item opens the folder that holds the file.
    const Case cases[] = {
        {"mnuPopTreeExplorer", 1, "", "ShowFolder " + mount + "Music/"},
        {"mnuPopTreeProperties", 1, "", "ShowProperties " + mount + "Music/"},
        {"mnuPopTreeExplorer", 0, "", "ShowFolder " + mount},
        {"mnuPopListExplorer", -1, "b.txt", "ShowFolder " + mount},
        {"mnuPopListNotepad", -1, "b.txt", "OpenInTextEditor " + mount + "b.txt"},
        {"mnuPopListWordpad", -1, "b.txt", "OpenInTextEditor " + mount + "b.txt"},
        {"mnuPopListProperties", -1, "Music", "ShowProperties " + mount + "Music/"},
        {"mnuPopListChoose", -1, "b.txt", "OpenWith " + mount + "b.txt"},
        {"mnuPopListNFO", -1, "my disc.nfo", "StartProgram " + rig.paths.appFolder + "brivant"},
        {"mnuPopListSplitFile", -1, "my disc.nfo", "StartProgram " + rig.paths.appFolder + "splitter"},
    };
    for (const Case &c : cases) {
        // Both logs are emptied for each case, so the check sees the calls of one command.
        rig.desktop.calls.clear();
        rig.desktop.starts.clear();
        PopupOn(c.treeFolder, c.row, c.item);
        // One call and no more, which also shows that the disc was found without a detour.
        EXPECT_EQ(rig.desktop.calls, QStringList{c.call}) << c.item;
        // The companions get the file as one argument, blanks and all.
        if (!rig.desktop.starts.isEmpty()) {
            EXPECT_EQ(rig.desktop.starts.front().arguments, QStringList{mount + QStringLiteral("my disc.nfo")}) << c.item;
        }
    }
    EXPECT_TRUE(rig.prompts.log.isEmpty());
}

TEST_F(DiscActionsTest, ADesktopThatStartsNothingSaysSo)
{
    frmMain &w = *rig.window;
    Mount();
    // No file manager, editor or program chooser answers.
    rig.desktop.result = false;
    // Opening reports its outcome through a value of its own, apart from the yes or no of the
    // other desktop calls, so both are set to fail.
    rig.desktop.openResult = OpenResult::Failed;
    // The second row names folder 0 to get back from Music to the root, where b.txt is listed; the
    // rows with -1 stay there.
    const struct {
        const char *item;
        int treeFolder;   // -1: keep
        const char *row;  // "" keep
        QString path;
    } cases[] = {
        {"mnuPopTreeExplorer", 1, "", mount + "Music/"},
        {"mnuPopListExplorer", 0, "b.txt", mount},
        {"mnuPopListNotepad", -1, "b.txt", mount + "b.txt"},
        {"mnuPopListWordpad", -1, "b.txt", mount + "b.txt"},
        {"mnuPopListChoose", -1, "b.txt", mount + "b.txt"},
        {"mnuPopListProperties", -1, "b.txt", mount + "b.txt"},
        {"mnuPopTreeProperties", 1, "", mount + "Music/"},
    };
    for (const auto &c : cases) {
        rig.prompts.log.clear();
        PopupOn(c.treeFolder, c.row, c.item);
        // The text names the very path that was passed on, and there is a single message for each
        // failed command.
        EXPECT_EQ(rig.prompts.log, QStringList{QStringLiteral("message critical: ") + NothingStartedText(c.path)})
            << c.item;
    }

    // An archive entry extracted for opening, which nothing opens.
    SelectTree(0);
    // Listing and extracting work as before; what fails is the last step, handing the file to the
    // desktop.
    w.hooks.showArchiveListing(0, 3);
    ASSERT_TRUE(w.ListView1->ShowsArchive());
    rig.prompts.log.clear();
    w.hooks.openArchiveEntry(ArchiveRow(QStringLiteral("top.txt")));
    ASSERT_EQ(rig.prompts.log.size(), 1);
    // The message names the extracted copy, as that is the file which could not be opened.
    EXPECT_TRUE(rig.prompts.log.front().startsWith(QStringLiteral("message critical: Unable to open ")
                                                   + disc.TemporaryExtractFolder() + QStringLiteral("/top.txt\r\n")));
    EXPECT_FALSE(AppBusy().IsBusy());
}

TEST_F(DiscActionsTest, CopyToFolderIntoAFolderBelowTheCopiedOneIsRefused)
{
    Mount();
    // The chosen folder lies inside the folder being copied: copying it
    // would copy the copy again, without end.
    const QString inside = mount + QStringLiteral("Music/inside");
    QDir().mkpath(inside);
    // Scripts the folder dialog, so the command goes straight on to the copy.
    rig.dialogs.answers = {inside};
    // The file is selected along with the folder to see that refusing one item does not stop the
    // others.
    SelectListRows({"Music", "b.txt"});
    Popup("mnuPopListCopyTo");
    // One message for the refused folder, with its path on the disc; the file was copied without a
    // word.
    EXPECT_EQ(rig.prompts.log,
              QStringList{QStringLiteral("message critical: Unable to copy\r\n\r\n") + mount
                          + QStringLiteral("Music: The destination folder is a subfolder of the source folder.")});
    // The file went in; the folder holds nothing else.
    EXPECT_EQ(QDir(inside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"b.txt"});

    // The same from the folder tree, into the folder itself.
    rig.prompts.log.clear();
    // The target is the source itself, which gets the same refusal as a folder below it.
    rig.dialogs.answers = {mount + QStringLiteral("Music")};
    SelectTree(1);
    Popup("mnuPopTreeCopyTo");
    ASSERT_EQ(rig.prompts.log.size(), 1);
    EXPECT_TRUE(rig.prompts.log.front().endsWith(QStringLiteral("The destination folder is a subfolder of the source folder.")));
    // Unchanged: the song and the folder made at the start, and no Music inside Music.
    EXPECT_EQ(QDir(mount + QStringLiteral("Music")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"inside", "song.mp3"}));
}

TEST_F(DiscActionsTest, WithoutTheDiscOnlyTheMessageAndTheCataloguedPathsOnTheClipboard)
{
    // No Mount in this test, so the commands that need the disc have nothing to find.
    SelectListRow(QStringLiteral("b.txt"));
    // Items of the file list and of the tree, which all have to end in the same single warning.
    for (const char *item : {"mnuPopListExplorer", "mnuPopListNotepad", "mnuPopListNFO", "mnuPopTreeExplorer",
                             "mnuPopListCopyTo"}) {
        rig.prompts.log.clear();
        Popup(item);
        EXPECT_EQ(rig.prompts.log, QStringList{QStringLiteral("message warning: ") + QLatin1String(kSourceNotFoundMessage)})
            << item;
    }
    EXPECT_TRUE(rig.desktop.calls.isEmpty());
    EXPECT_TRUE(rig.desktop.starts.isEmpty());
    SelectTree(0);
    Popup("mnuPopTreeCopyPath");
    // Copying a path needs no disc: the recorded place of the catalogued disc goes to the
    // clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kRootPath);
    Popup("mnuPopListCopyShortcut");
    // b.txt is still selected, since choosing the root in the tree left the list on the same
    // folder.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kRootPath + QStringLiteral("b.txt"));

    // Properties say which disc they need.
    const struct {
        const char *item;
        int treeFolder;
        QString path;
    } properties[] = {
        {"mnuPopListProperties", -1, kRootPath + QStringLiteral("b.txt")},
        {"mnuPopTreeProperties", 1, kRootPath + QStringLiteral("Music/")},
    };
    for (const auto &c : properties) {
        rig.prompts.log.clear();
        PopupOn(c.treeFolder, "", c.item);
        // Built by the same function as the message and then checked for the volume label, so the
        // user learns which disc to insert.
        const QString text = DiscNeededText(c.path, rig.window->Catalog().record.header.volumeLabel);
        EXPECT_TRUE(text.contains(QStringLiteral("\"DISC\""))) << text.toStdString();
        EXPECT_EQ(rig.prompts.log, QStringList{QStringLiteral("message warning: ") + text}) << c.item;
    }
    EXPECT_TRUE(rig.desktop.calls.isEmpty());
}

TEST_F(DiscActionsTest, CopyToFolderFromTheListAndTheWholeDiscFromTheRoot)
{
    frmMain &w = *rig.window;
    Mount();
    const QString target = rig.dir.filePath(QStringLiteral("copies"));
    QDir().mkpath(target);
    rig.dialogs.answers = {target};
    // Copied before the command runs, because a successful choice overwrites the setting.
    const QString startIn = w.Settings().copyPath;
    SelectListRows({"Music", "b.txt"});
    Popup("mnuPopListCopyTo");
    // The dialog log holds its kind, its title and the folder it starts in, which is the one used
    // last.
    EXPECT_EQ(rig.dialogs.asked.last(),
              QStringLiteral("folder|Select the folder where you want to copy the selected files and folders to.|")
                  + startIn);
    EXPECT_EQ(ReadFile(target + QStringLiteral("/b.txt")), QByteArray("b.txt"));
    EXPECT_EQ(ReadFile(target + QStringLiteral("/Music/song.mp3")), QByteArray("Music/song.mp3"));
    // The chosen folder is remembered for the next time, here with a separator added.
    EXPECT_EQ(w.Settings().copyPath, target + QLatin1Char('/'));

    // The root node copies the disc's whole contents into the folder.
    const QString whole = rig.dir.filePath(QStringLiteral("whole"));
    QDir().mkpath(whole);
    rig.dialogs.answers = {whole};
    SelectTree(0);
    Popup("mnuPopTreeCopyTo");
    // Starts in the folder that the copy from the list remembered a moment ago.
    EXPECT_EQ(rig.dialogs.asked.last(), QStringLiteral("folder|Select the folder where you want to copy the '")
                                            + kRootPath + QStringLiteral("' folder to.|") + target + QLatin1Char('/'));
    // The archive lies directly in the chosen folder: copying the root brings its contents and no
    // folder named after the disc.
    EXPECT_EQ(ReadFile(whole + QStringLiteral("/bundle.zip")).isEmpty(), false);
    EXPECT_EQ(ReadFile(whole + QStringLiteral("/Music/song.mp3")), QByteArray("Music/song.mp3"));
    EXPECT_EQ(w.Settings().copyPath, whole);
    EXPECT_TRUE(rig.prompts.log.isEmpty());
}

TEST_F(DiscActionsTest, CopyToFolderOfAHugeSelectedFolderAsksForTheTargetAtOnce)
{
    constexpr int kFiles = 200000;
    // The extra files exist in the catalog alone; none is needed on the disc, as the copy is
    // cancelled before it begins.
    CatalogRecord record = CatalogWithManyFiles(kFiles);
    rig.CommandLine(QStringLiteral("/o ") + rig.WriteCatalog(QStringLiteral("huge.tmc"), record));
    Mount();
    // Every column shown: a selected row is a cell in each of them.
    ShowEveryListColumn(*rig.window);
    FileListModel &list = *rig.window->listModel;
    ASSERT_GT(list.rowCount(), kFiles);

    QElapsedTimer timer;
    timer.start();
    SelectEveryListRow(*rig.window);
    // Noted before the command, so the check below counts the dialogs of this command and no
    // earlier ones.
    const qsizetype asked = rig.dialogs.asked.size();
    Popup("mnuPopListCopyTo"); // the folder dialog is cancelled
    // Gathering the rows cell by cell froze the window for minutes before
    // the dialog came; it takes well under a second.
    EXPECT_LT(timer.elapsed(), 20000);
    // Exactly one dialog, and without a scripted answer it counts as cancelled.
    ASSERT_EQ(rig.dialogs.asked.size(), asked + 1);
    EXPECT_TRUE(rig.dialogs.asked.last().startsWith(
        QStringLiteral("folder|Select the folder where you want to copy the selected files and folders to.")));
}

// --- update and verify ------------------------------------------------------------------

TEST(Update, BackupKeptOrDeletedByTheChecksAndTheOutcome)
{
    QTemporaryDir dir;
    const QString catalog = dir.filePath(QStringLiteral("disc.tmc"));
    const QString backup = dir.filePath(QStringLiteral("Backup of disc.tmc"));
    // The backup lies beside the catalog and has the file's name with "Backup of " in front.
    EXPECT_EQ(frmUpdate::BackupPath(catalog), backup);
    // The first two values are the boxes in the dialog, the next two what the update reports back,
    // and the last whether the backup file exists afterwards.
    const struct {
        bool backup, deleteBackup, updated, complete;
        bool backupAfter;
    } cases[] = {
        {true, true, true, true, false},  // made, and gone after the update
        {true, false, true, true, true},  // made and kept
        {true, true, false, true, true},  // a failed update keeps it
        {false, true, true, true, false}, // none made, none deleted
        // A scan that could not read a folder: the backup still holds its
        // files and their comments, so it stays, and the user is told.
        {true, true, true, false, true},
        {true, false, true, false, true},
    };
    for (const auto &c : cases) {
        // Catalog and backup are put back to the start for each case, as one case may leave a
        // backup that the next must not find.
        ASSERT_TRUE(WriteFile(catalog, "catalog"));
        QFile::remove(backup);
        FakePrompts prompts;
        QStringList updates;
        frmUpdate::Services services;
        services.prompts = &prompts;
        // Stands in for the real scan: it looks at the disk while the dialog is in the middle of
        // its work, and reports through the pointer whether everything could be read.
        services.update = [&](const QString &path, const QString &source, bool *complete) {
            // The backup is there while the update runs.
            EXPECT_EQ(QFileInfo::exists(backup), c.backup);
            updates << path + QLatin1Char('|') + source;
            *complete = c.complete;
            return c.updated;
        };
        // The arguments are the catalog file, the place recorded in it and the place where its
        // disc was found now.
        frmUpdate dialog(std::move(services), catalog, QStringLiteral("/media/x/DISC/"), dir.path() + QLatin1Char('/'),
                         nullptr);
        dialog.chkBackup->setChecked(c.backup);
        // Whether to delete the backup is a question just when one is made, so the second box
        // follows the first.
        EXPECT_EQ(dialog.chkDeleteBackup->isEnabled(), c.backup);
        // Set from code even while the box is disabled: the fourth case checks that a tick left
        // there does no harm without a backup.
        dialog.chkDeleteBackup->setChecked(c.deleteBackup);
        EXPECT_EQ(dialog.cmdOK_Click(), c.updated);
        // Called once, with the place found now and not with the recorded one.
        EXPECT_EQ(updates, QStringList{catalog + QLatin1Char('|') + dir.path() + QLatin1Char('/')});
        EXPECT_EQ(QFileInfo::exists(backup), c.backupAfter)
            << c.backup << c.deleteBackup << c.updated << c.complete;
        // Kept against the user's choice only with a word why.
        if (c.backup && c.deleteBackup && c.updated && !c.complete) {
            // This is the fifth case: backup made, deletion asked for, updated but not complete.
            // The sixth keeps its backup by the user's own choice and gets no message.
            ASSERT_EQ(prompts.log.size(), 1);
            EXPECT_EQ(prompts.log.front(), "message warning: The backup " + backup
                                               + " is kept: the scan could not read everything, and the backup still "
                                                 "holds what the updated catalog lacks.");
        } else {
            EXPECT_TRUE(prompts.log.isEmpty());
        }
    }

    // A backup that cannot be made (a folder stands at its name) stops the
    // update with a message.
    QFile::remove(backup);
    // A folder under the backup's name makes the copy impossible, also for a user whom permissions
    // would not stop.
    ASSERT_TRUE(QDir().mkpath(backup));
    FakePrompts prompts;
    bool updated = false;
    frmUpdate::Services services;
    services.prompts = &prompts;
    // Notes the call and reports success, so a dialog that went on without its backup would be
    // noticed in two ways.
    services.update = [&](const QString &, const QString &, bool *) { return updated = true; };
    frmUpdate dialog(std::move(services), catalog, QStringLiteral("/media/x/DISC/"), dir.path() + QLatin1Char('/'),
                     nullptr);
    EXPECT_FALSE(dialog.cmdOK_Click());
    // The order matters: the backup is made first, and the catalog is not touched unless that
    // worked.
    EXPECT_FALSE(updated);
    ASSERT_EQ(prompts.log.size(), 1);
    EXPECT_TRUE(prompts.log.front().startsWith("message critical: Unable to create the backup " + backup));
}

TEST(Update, WithoutTheDiscManualIsChosenAndAFolderMustExist)
{
    QTemporaryDir dir;
    FakePrompts prompts;
    QStringList sources;
    frmUpdate::Services services;
    services.prompts = &prompts;
    services.update = [&](const QString &, const QString &source, bool *) {
        sources << source;
        return true;
    };
    // The empty fourth argument says that the disc was not found.
    frmUpdate dialog(std::move(services), dir.filePath(QStringLiteral("disc.tmc")), QStringLiteral("/media/x/DISC/"),
                     QString(), nullptr);
    EXPECT_TRUE(dialog.optManual->isChecked());
    EXPECT_FALSE(dialog.optAuto->isEnabled());
    EXPECT_FALSE(dialog.txtAuto->isEnabled());
    // The recorded place is still shown, though disabled, so the user can see where the disc used
    // to be.
    EXPECT_EQ(dialog.txtAuto->text(), QStringLiteral("/media/x/DISC/"));
    // No catalog file exists in this test, so there is nothing a backup could be made from.
    dialog.chkBackup->setChecked(false);
    // Nothing typed and a folder that does not exist get the same warning, and the dialog can be
    // used again after each.
    for (const QString &typed : {QString(), dir.filePath(QStringLiteral("missing"))}) {
        dialog.txtManual->setText(typed);
        EXPECT_FALSE(dialog.cmdOK_Click());
        EXPECT_EQ(prompts.log.last(), "message warning: The system cannot find the source file or disk.");
    }
    // Both refusals came before the update was called.
    EXPECT_TRUE(sources.isEmpty());
    // A folder typed without its trailing separator, with blanks around it,
    // and one whose name ends with a blank (as the folder browser gives it).
    const QString blank = dir.filePath(QStringLiteral("ends with a blank "));
    ASSERT_TRUE(QDir().mkpath(blank));
    // The source always reaches the update with a separator at its end. Blanks around the second
    // path are dropped, while the third, which exists with its blank, keeps it: " " there is part
    // of the name.
    const struct {
        QString typed, source;
    } cases[] = {
        {dir.path(), dir.path() + QLatin1Char('/')},
        {QStringLiteral("  ") + dir.path() + QStringLiteral(" "), dir.path() + QLatin1Char('/')},
        {blank, blank + QLatin1Char('/')},
    };
    for (const auto &c : cases) {
        sources.clear();
        dialog.txtManual->setText(c.typed);
        EXPECT_TRUE(dialog.cmdOK_Click()) << c.typed.toStdString();
        EXPECT_EQ(sources, QStringList{c.source});
    }
}

// Updates and verifies the test catalog against the mounted folder. The base classes provide the
// disc's files, the comments are set here, and the dialogs are answered by functions that a test
// can replace.
class UpdateFromDiscTest : public DiscActionsTest {
protected:
    void SetUp() override
    {
        DiscActionsTest::SetUp();
        frmMain &w = *rig.window;
        // Kept apart, so the tests can read the file whatever the window has open later.
        catalogPath = w.Catalog().currentCatalogPath;
        // Comments on the catalogued disc, which is mounted elsewhere now.
        CatalogRecord &record = w.Catalog().record;
        // Written straight into the record without raising the changed flag, so an update does not
        // begin with the question about saving.
        record.SetFileComment(0, 0, QStringLiteral("b comment")); // b.txt
        record.SetFolderComment(1, QStringLiteral("music comment"));
        Mount();
        answerUpdate = [](frmUpdate &dialog) { dialog.cmdOK_Click(); };
        // Takes the place of the base class's function, so extract dialogs are no longer answered
        // here. A test that opens the verify dialog must set answerVerify first, as an empty
        // function would throw.
        disc.run = [this](QDialog &dialog) {
            if (auto *update = qobject_cast<frmUpdate *>(&dialog))
                answerUpdate(*update);
            if (auto *verify = qobject_cast<frmVerify *>(&dialog))
                answerVerify(*verify);
            return dialog.result();
        };
    }
    // Finds a folder by the last part of its path or a file by its name, in whichever folder comes
    // first. "(none)" means that the name is not in the catalog, which differs from an entry whose
    // comment is empty.
    QString Comment(const QString &name) const
    {
        const CatalogRecord &record = rig.window->Catalog().record;
        for (int folder = 0; folder < record.FolderCount(); ++folder) {
            if (record.FolderPath(folder).endsWith(QLatin1Char('/') + name + QLatin1Char('/')))
                return record.FolderComment(folder);
            for (int file = 0; file < record.FileCount(folder); ++file)
                if (record.FileName(folder, file) == name)
                    return record.FileField(folder, file, FileText::Comment);
        }
        return QStringLiteral("(none)");
    }

    QString catalogPath;
    std::function<void(frmUpdate &)> answerUpdate;
    std::function<void(frmVerify &)> answerVerify;
};

TEST_F(UpdateFromDiscTest, AutomaticUpdateFromTheDiscMountedElsewhereKeepsTheComments)
{
    frmMain &w = *rig.window;
    answerUpdate = [&](frmUpdate &dialog) {
        EXPECT_TRUE(dialog.optAuto->isChecked());
        // The disc was recognised at its new place, which the dialog fills in for the automatic
        // choice.
        EXPECT_EQ(dialog.txtAuto->text(), mount);
        EXPECT_TRUE(dialog.cmdOK_Click());
    };
    rig.prompts.answers = {Answer::Yes}; // keep the comments
    w.UpdateCatalogInit();
    // The catalog now records the place of the scan and no longer the old one.
    EXPECT_EQ(w.Catalog().record.FolderPath(0), mount);
    EXPECT_EQ(Comment(QStringLiteral("b.txt")), "b comment");
    EXPECT_EQ(Comment(QStringLiteral("Music")), "music comment");
    // Empty and not "(none)": the song was found by the scan and simply had no comment to carry
    // over.
    EXPECT_EQ(Comment(QStringLiteral("song.mp3")), "");
    EXPECT_TRUE(rig.prompts.messages.contains("The " + catalogPath + " catalog is successfully updated."));
    // The scan was complete and the update worked, so the backup made on the way is gone.
    EXPECT_FALSE(QFileInfo::exists(frmUpdate::BackupPath(catalogPath)));
    // The updated catalog is already in its file, so there is nothing left to save.
    EXPECT_FALSE(w.Catalog().catalogModified);
    EXPECT_FALSE(AppBusy().IsBusy());
}

TEST_F(UpdateFromDiscTest, AFailedWriteKeepsTheBackup)
{
    frmMain &w = *rig.window;
    // Many more files now: the new catalog outgrows a file-size limit the
    // old one and its backup stay below.
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(WriteFile(mount + QStringLiteral("Music/%1-%2.txt").arg(i).arg(i * 7919 % 104729, 6, 10, QLatin1Char('0')), ""));
    // The bytes of the old file, to be found again both in the catalog and in the backup.
    const QByteArray before = ReadFile(catalogPath);
    // The old catalog has to stay below 16,384 bytes, or making the backup would already fail
    // under the limit and the test would check something else.
    ASSERT_LT(before.size(), 16 * 1024);
    // By default this signal ends the process when a file would grow past the limit; ignored, the
    // write returns an error that the program can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    // Lowers the soft limit alone, so the old value can be restored without special rights.
    limit.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool updated = true;
    answerUpdate = [&](frmUpdate &dialog) { updated = dialog.cmdOK_Click(); };
    rig.prompts.answers = {Answer::Yes};
    w.UpdateCatalogInit();
    // Lifted before the checks, so no file written later is caught by it.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(updated);
    EXPECT_EQ(ReadFile(frmUpdate::BackupPath(catalogPath)), before);
    // The failed write must not have damaged the old catalog: it is still there byte for byte.
    EXPECT_EQ(ReadFile(catalogPath), before);
    EXPECT_FALSE(rig.prompts.messages.contains("The " + catalogPath + " catalog is successfully updated."));
    EXPECT_FALSE(AppBusy().IsBusy());
    // What the scan found is open and not in its file: it is still to be saved.
    EXPECT_TRUE(w.Catalog().catalogModified);
}

// The disc's folder gone between the dialog and the scan (the disc taken
// out, the folder moved): the scan says so and reads nothing, and the update
// is no success: the catalog file, its comments and the backup stay as
// they were.
TEST_F(UpdateFromDiscTest, AScanThatCouldNotStartIsNoUpdate)
{
    frmMain &w = *rig.window;
    // Kept to compare the catalog and its backup with the file from before the attempt.
    const QByteArray before = ReadFile(catalogPath);
    const QString moved = rig.dir.filePath(QStringLiteral("moved"));
    bool updated = true;
    // The folder is moved after the dialog has found the disc and before OK is pressed, which is
    // the moment the test is about.
    answerUpdate = [&](frmUpdate &dialog) {
        ASSERT_TRUE(dialog.optAuto->isChecked());
        ASSERT_TRUE(QDir().rename(mount, moved));
        updated = dialog.cmdOK_Click();
    };
    rig.prompts.answers = {Answer::Yes}; // keep the comments
    w.UpdateCatalogInit();
    EXPECT_FALSE(updated);
    EXPECT_FALSE(rig.prompts.messages.contains("The " + catalogPath + " catalog is successfully updated."))
        << rig.prompts.messages.join('\n').toStdString();
    // An empty scan must not be written over the good catalog.
    EXPECT_EQ(ReadFile(catalogPath), before);
    EXPECT_EQ(ReadFile(frmUpdate::BackupPath(catalogPath)), before);
    // The window still shows the old catalog with its folders, not an empty one.
    EXPECT_GT(w.TreeNodeCount(), 0);
    EXPECT_EQ(Comment(QStringLiteral("b.txt")), "b comment");
    EXPECT_FALSE(AppBusy().IsBusy());
}

TEST_F(UpdateFromDiscTest, UnsavedChangesKeptWhenTheUpdateIsCancelled)
{
    frmMain &w = *rig.window;
    // A comment typed, then Update: No to saving first, then Cancel.
    CatalogRecord &record = w.Catalog().record;
    // The setter changes the record alone; the line after it raises the flag that makes the update
    // ask about saving.
    record.SetFolderComment(0, QStringLiteral("typed, not saved"));
    w.CatalogChanged(true);
    bool shown = false;
    answerUpdate = [&](frmUpdate &) { shown = true; }; // closed without OK
    // One answer, for the question whether to save first; the dialog itself is closed without OK.
    rig.prompts.answers = {Answer::No};
    w.UpdateCatalogInit();
    // Shows that the update went as far as its dialog, so the checks below are about the cancelled
    // dialog and not about an earlier stop.
    ASSERT_TRUE(shown);
    // No to saving means not now: the typed comment has to be still there when the update does not
    // take place.
    EXPECT_EQ(record.FolderComment(0), QStringLiteral("typed, not saved"));
    EXPECT_TRUE(w.Catalog().catalogModified); // so closing still asks
}

TEST_F(UpdateFromDiscTest, VerifyListsWhatIsGoneAndManualNeedsTheCataloguedDisc)
{
    frmMain &w = *rig.window;
    // Gone from the disc but still in the catalog, so it must turn up in the report.
    QFile::remove(mount + QStringLiteral("b.txt"));
    // Another volume with the catalogued folders on it but another serial.
    MountedVolume other = rig.volumes.front();
    other.drive.mountPoint = rig.dir.filePath(QStringLiteral("other/"));
    // The serial is what tells the two volumes apart, as the rest is copied from the real disc.
    other.volume.serial = 99;
    QDir().mkpath(other.drive.mountPoint);
    rig.volumes.append(other);
    // Goes from the automatic choice to the wrong drive and then to the right one, all in the same
    // dialog.
    answerVerify = [&](frmVerify &dialog) {
        EXPECT_TRUE(dialog.optAuto->isChecked());
        EXPECT_EQ(dialog.txtAuto->text(), mount);
        // Both mounted volumes are offered; the wrong one is turned down when OK is pressed and
        // not hidden from the list.
        EXPECT_EQ(dialog.Drive1->count(), 2);
        dialog.optManual->setChecked(true);
        dialog.Drive1->setCurrentIndex(dialog.Drive1->findData(other.drive.mountPoint));
        // Refused because of the serial, with the message for a missing disc, and the dialog stays
        // open for another choice.
        EXPECT_FALSE(dialog.cmdOK_Click());
        EXPECT_EQ(rig.prompts.log.last(), QStringLiteral("message warning: ") + QLatin1String(kSourceNotFoundMessage));
        dialog.Drive1->setCurrentIndex(dialog.Drive1->findData(mount));
        EXPECT_TRUE(dialog.cmdOK_Click());
    };
    rig.prompts.answers = {Answer::No}; // not the log now
    w.hooks.verifyDialog();
    // The report is read from the file, since the question about showing it was answered with No.
    const QString log = QString::fromUtf8(ReadFile(rig.paths.logPath));
    EXPECT_TRUE(log.contains(QLatin1String("< b.txt >"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("< z.jpg >")));
    EXPECT_FALSE(log.contains(QLatin1String("song.mp3")));  // on the disc
    EXPECT_FALSE(log.contains(QLatin1String("bundle.zip")));
    // b.txt, a&b;c.txt, deep.txt, z.jpg and a.jpg.
    EXPECT_TRUE(rig.prompts.log.last().startsWith(QStringLiteral("yesno warning: There 5 files are no longer exist")))
        << rig.prompts.log.last().toStdString();
}

TEST(Portable, FolderChosenCreatedAndBuilt)
{
    QTemporaryDir dir;
    FakePrompts prompts;
    FakeFileDialogs dialogs;
    QStringList builds;
    frmPortable::Services services;
    services.prompts = &prompts;
    services.dialogs = &dialogs;
    // Records the folder and the two choices in place of a real build; the flags appear as 1 or 0.
    services.build = [&](const QString &folder, bool extras, bool favorites) {
        builds << folder + QStringLiteral("|%1|%2").arg(extras).arg(favorites);
    };
    frmPortable dialog(std::move(services), nullptr);
    // The window has no close box, so it is left through its buttons.
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // The path cannot be typed; it comes from the folder dialog, which is why the test goes
    // through the browse button.
    EXPECT_TRUE(dialog.txtPath->isReadOnly());
    EXPECT_FALSE(dialog.cmdOK_Click());
    EXPECT_EQ(prompts.log.last(), "message warning: Please specify a folder.");
    dialogs.answers = {QStringLiteral("/proc/tamso-nothing")};
    dialog.cmdBrowse_Click();
    // The chosen folder gets a subfolder for the program, so the files do not mix with what is
    // already there.
    EXPECT_EQ(dialog.txtPath->text(), QStringLiteral("/proc/tamso-nothing/Tamsorin Portable"));
    // Nothing can be created at this place, so the warning comes and the build is not started.
    EXPECT_FALSE(dialog.cmdOK_Click());
    EXPECT_TRUE(prompts.log.last().startsWith(QStringLiteral("message warning: ")));
    EXPECT_TRUE(builds.isEmpty());
    // Neither a nor b exists, so OK has to make three levels before the build is called.
    dialogs.answers = {dir.filePath(QStringLiteral("a/b"))};
    dialog.cmdBrowse_Click();
    dialog.chkExtras->setChecked(false);
    EXPECT_TRUE(dialog.cmdOK_Click());
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("a/b/Tamsorin Portable"))).isDir());
    // Extras were unticked and favorites left as they came, which is ticked, hence 0 and 1.
    EXPECT_EQ(builds, QStringList{dir.filePath(QStringLiteral("a/b/Tamsorin Portable")) + QStringLiteral("|0|1")});
}

// The status line and the disc's picture, unseen.
struct QuietDiskStatus : DiskStatusView {
    void PumpMessages() override {}
    void SetStatusText(const QString &) override {}
    void SetWaitCursor(bool) override {}
    void ShowDiskStatusPicture(int, const QString &) override {}
    void ShowWarning(const QString &) override {}
};

// --- every dialog's texts whole --------------------------------------------------------

TEST(DiscDialogs, NoTextIsCut)
{
    // Prompts, services and dialogs are all made inside the callback, so each size is measured on
    // fresh windows.
    tamso::test::AtLargerFontSizes([&](const char *size) {
        FakePrompts prompts;
        FakeFileDialogs dialogs;
        NoArchivePrompts archivePrompts;
        frmExtract::Services extractServices;
        extractServices.prompts = &archivePrompts;
        extractServices.busy = &AppBusy();
        frmExtract extract(extractServices, kArchive7Zip, nullptr);
        // A long path, a long archive name and an entry, so the labels that are filled at run time
        // are measured as well as the fixed ones.
        extract.SetArchive(QStringLiteral("/media/anna/HOLIDAY 2019/Pictures/a rather long archive name.7z"),
                           QStringLiteral("folder\\picture.jpg"));
        frmUpdate::Services updateServices;
        updateServices.prompts = &prompts;
        updateServices.dialogs = &dialogs;
        frmUpdate update(updateServices, QStringLiteral("/home/anna/disc.tmc"), QStringLiteral("/media/anna/DISC/"),
                         QStringLiteral("/media/anna/DISC/"), nullptr);
        frmVerify::Services verifyServices;
        verifyServices.prompts = &prompts;
        // Declared before the verify dialog that gets its address, so it is still there when the
        // dialog is destroyed.
        QuietDiskStatus view;
        verifyServices.view = &view;
        MountedVolume volume;
        volume.drive.mountPoint = QStringLiteral("/media/anna/DISC/");
        volume.volume.label = QStringLiteral("DISC");
        frmVerify verify(verifyServices, SourceDisk{QStringLiteral("/media/anna/DISC/"), 3, QStringLiteral("DISC"), QString()},
                         {volume}, nullptr);
        frmPortable::Services portableServices;
        portableServices.prompts = &prompts;
        portableServices.dialogs = &dialogs;
        frmPortable portable(portableServices, nullptr);
        // An empty list means that no text was cut in any of the four; otherwise the cut texts
        // appear in the failure with the font size.
        EXPECT_EQ(tamso::test::CutTextsOfEach({&extract, &update, &verify, &portable}), QStringList()) << size;
    });
}

} // namespace

} // namespace tamso::testing

int main(int argc, char **argv)
{
    // Set before the application object is made, because the platform is chosen in its
    // constructor; the tests then run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // One style on all machines, so sizes and header positions do not follow the user's theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
