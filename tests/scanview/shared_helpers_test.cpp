// The window helpers' logic without windows: progress positions, dialog
// filters and start folders, help pages, and file operations and launching
// through fakes.
#include "common/file_dialogs.h"
#include "common/help_pages.h"
#include "common/message_sink.h"
#include "common/progress_range.h"
#include "common/shell_ops.h"
#include "platform/desktop.h"
#include "tests/test_trash.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <deque>

namespace tamso {
namespace {

TEST(ProgressRange, PositionsAndReadBack)
{
    // The percentage is the value times 100 over max minus min, and the minimum is not taken off
    // the value: 50 in 50..150 gives 50, not 0. Only the bar is held to 0..100. Reading back turns
    // the percentage into a share of the span, so 150 percent of 10 gives 15, and 5 percent of an
    // empty span gives 0.
    struct Case {
        double min, max, value;
        double percent; // unclamped
        int bar;        // what the bar shows
        double readBack;
    } cases[] = {
        {0, 200, 50, 25, 25, 50},
        {0, 0, 5, 5, 5, 0},          // no span: the value is the position
        {0, 100, 0, 0, 0, 0},
        {0, 100, -7, -7, 0, -7},     // below the range: empty bar
        {0, 10, 15, 150, 100, 15},   // beyond the maximum: full bar
        {0, 8, 1, 12.5, 12, 1},      // halves to even
        {0, 8, 3, 37.5, 38, 3},
        {50, 150, 50, 50, 50, 50},   // the minimum only sets the span
    };
    for (const Case &c : cases) {
        ProgressRange range;
        range.SetMin(c.min);
        range.SetMax(c.max);
        range.SetValue(c.value);
        EXPECT_DOUBLE_EQ(range.Percent(), c.percent) << c.max << " " << c.value;
        EXPECT_EQ(range.BarPosition(), c.bar) << c.max << " " << c.value;
        EXPECT_DOUBLE_EQ(range.Value(), c.readBack) << c.max << " " << c.value;
    }
}

TEST(FileDialogs, FilterAndDefaultExtension)
{
    // The filter text is label and pattern in turn, parted by bars. A label that already ends with
    // its pattern in brackets does not get it twice, and semicolons between patterns become
    // spaces. The extension is taken from behind the first dot of the whole text, label included,
    // so "Playlist (v2.0)" yields "0". A star behind that dot, or no dot, yields none.
    struct Case {
        const char *filter;
        QStringList qt;
        const char *extension;
    } cases[] = {
        {"Catalog Files (*.tmc)|*.tmc", {"Catalog Files (*.tmc)"}, "tmc"},
        {"Text|*.txt|All Files|*.*", {"Text (*.txt)", "All Files (*.*)"}, "txt"},
        {"Pictures|*.jpg;*.png", {"Pictures (*.jpg *.png)"}, "jpg"},
        {"All Files|*.*", {"All Files (*.*)"}, ""},
        {"Playlist (v2.0)|*.m3u", {"Playlist (v2.0) (*.m3u)"}, "0"},
        {"Everything|*", {"Everything (*)"}, ""},
        {"", {}, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BuildFilter(QString::fromLatin1(c.filter)), c.qt) << c.filter;
        EXPECT_EQ(GetDefaultExtension(QString::fromLatin1(c.filter)), QString::fromLatin1(c.extension)) << c.filter;
    }
}

// Plays a user who gives prepared answers in order and cancels once they run out. Each call is
// noted as one line of its arguments, parted by bars, so a test can compare what reached the
// dialog.
class ScriptedDialogs : public FileDialogProvider {
public:
    QString OpenFile(const QString &title, const QString &folder, const QString &name, const QStringList &filters,
                     const QString &suffix) override
    {
        asked << QStringList{"open", title, folder, name, filters.join(';'), suffix}.join('|');
        return Next();
    }
    QString SaveFile(const QString &title, const QString &folder, const QString &name, const QStringList &filters,
                     const QString &suffix) override
    {
        asked << QStringList{"save", title, folder, name, filters.join(';'), suffix}.join('|');
        return Next();
    }
    QStringList OpenFiles(const QString &title, const QString &folder, const QStringList &, const QString &) override
    {
        asked << QStringList{"multi", title, folder}.join('|');
        // The choice is good for one call. Without a refill the next call returns an empty list,
        // which counts as cancelled.
        QStringList out = multi;
        multi.clear();
        return out;
    }
    QString Folder(const QString &title, const QString &initial) override
    {
        asked << QStringList{"folder", title, initial}.join('|');
        return Next();
    }
    QString Next()
    {
        // Taking the front of an empty deque is undefined, so running out is turned into an empty
        // answer here.
        if (answers.empty())
            return {};
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<QString> answers;
    QStringList multi;
    QStringList asked;
};

TEST(FileDialogs, StartFolderFollowsAChoiceOnlyAndNamesAreSanitized)
{
    ScriptedDialogs dialogs;
    QString start = "/home/anna";
    // The empty first answer is a cancel, which must leave the start folder alone. The second
    // moves it to the folder of the chosen file.
    dialogs.answers = {"", "/media/disc/catalogs/one.tmc"};
    EXPECT_EQ(ShowOpenDialog(dialogs, "Catalog Files|*.tmc", start, "Open Catalog", "x.tmc"), "");
    EXPECT_EQ(start, "/home/anna");
    EXPECT_EQ(ShowOpenDialog(dialogs, "Catalog Files|*.tmc", start, "Open Catalog", ""),
              "/media/disc/catalogs/one.tmc");
    EXPECT_EQ(start, "/media/disc/catalogs");
    EXPECT_EQ(dialogs.asked.first(), "open|Open Catalog|/home/anna|x.tmc|Catalog Files (*.tmc)|tmc");

    dialogs.answers = {"/out/report.txt"};
    // The start folder carries over from the open dialog. The colon and the question mark in the
    // proposed name each become an underscore, while the space stays.
    EXPECT_EQ(ShowSaveDialog(dialogs, "Text|*.txt", "Disc: what?", start, "Save"), "/out/report.txt");
    EXPECT_EQ(dialogs.asked.last(), "save|Save|/media/disc/catalogs|Disc_ what_|Text (*.txt)|txt");
    EXPECT_EQ(start, "/out");

    QStringList paths{"untouched"};
    // No files were prepared, so this is a cancel, and the caller's list must survive it. The next
    // call replaces the list instead of adding to it.
    EXPECT_FALSE(ShowOpenMultiDialog(dialogs, paths, "Any|*.*", "Add", "/m"));
    EXPECT_EQ(paths, QStringList{"untouched"});
    dialogs.multi = {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"};
    EXPECT_TRUE(ShowOpenMultiDialog(dialogs, paths, "Any|*.*", "Add", "/m"));
    EXPECT_EQ(paths, QStringList({"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}));

    // A closing slash is cut off, except from "/", where it is the whole path. The last answer is
    // a cancel and comes back empty.
    dialogs.answers = {"/media/disc/", "/", ""};
    EXPECT_EQ(BrowseForFolder(dialogs, "Pick", "/media"), "/media/disc");
    EXPECT_EQ(BrowseForFolder(dialogs, "Pick", ""), "/");
    EXPECT_EQ(BrowseForFolder(dialogs, "Pick", ""), "");
}

// Keeps the messages in order, with a first word that tells warnings from errors.
class RecordingSink : public MessageSink {
public:
    void ShowWarning(const QString &text) override { messages << "warning " + text; }
    void ShowError(const QString &text) override { messages << "error " + text; }
    QStringList messages;
};

// Makes the parent folders as needed. A failed assertion ends only this helper, not the test that
// called it. The file is closed on return, so the bytes are on hand for the next reader.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(HelpPages, TopicsStayInsideTheHelpFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/help";
    WriteFile(folder + "/index.htm", "<html><title>Contents</title><body>Start here</body></html>");
    WriteFile(folder + "/html/info_eula.htm", "<html><title>Licence</title><body>Terms &amp; warranty</body></html>");
    // This page really exists, and "../../secret.htm" leads to it from the html folder. An empty
    // result below therefore means that the way out was refused, not that nothing was found.
    WriteFile(dir.path() + "/secret.htm", "outside");
    HelpPages pages(folder);
    RecordingSink sink;
    EXPECT_TRUE(pages.HelpAvailable(&sink));
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_EQ(pages.TopicPage("info_eula.htm"), folder + "/html/info_eula.htm");
    for (const char *bad : {"../../secret.htm", "/etc/passwd", "..", "", "missing.htm", "sub\\x.htm"})
        EXPECT_EQ(pages.TopicPage(QString::fromLatin1(bad)), "") << bad;

    // The words are looked for one by one and without regard to case, as an ampersand stands
    // between them on the page. The next search has that ampersand in plain form, though the page
    // writes it as an entity.
    auto hits = pages.Search("TERMS warranty");
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].title, "Licence");
    EXPECT_TRUE(pages.Search("terms & warranty").size() == 1);
    EXPECT_TRUE(pages.Search("nowhere").isEmpty());
    // Words in markup are not page text.
    EXPECT_TRUE(pages.Search("html").isEmpty());
}

TEST(HelpPages, MissingHelpIsToldOnEveryCall)
{
    QTemporaryDir dir;
    HelpPages pages(dir.path() + "/nothing");
    RecordingSink sink;
    EXPECT_FALSE(pages.HelpAvailable(&sink));
    EXPECT_FALSE(pages.HelpAvailable(&sink));
    ASSERT_EQ(sink.messages.size(), 2);
    EXPECT_TRUE(sink.messages[0].startsWith("error Unable to initialize the help system.\n\n"));
}

TEST(HelpPages, ShippedPagesHoldEveryTopicTheProgramAsksFor)
{
    // Reads the pages from the source tree, so a topic constant without its page fails here. No
    // sink is needed while the help is present.
    HelpPages pages(QStringLiteral(TAMSO_SOURCE_DIR) + "/resources/help");
    EXPECT_TRUE(pages.HelpAvailable(nullptr));
    for (const char *topic : {kHelpTopicSupport, kHelpTopicCredits, kHelpTopicLicence})
        EXPECT_FALSE(pages.TopicPage(QString::fromLatin1(topic)).isEmpty()) << topic;
}

// Answers clashes in the prepared order and cancels when none is left, so an unexpected question
// makes the operation fail instead of replacing a file. Only the target is noted.
class ScriptedClash : public FileOpsPrompt {
public:
    ClashAnswer AskClash(const QString &, const QString &target) override
    {
        asked << target;
        ClashAnswer a = answers.empty() ? ClashAnswer::Cancel : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    }
    std::deque<ClashAnswer> answers;
    QStringList asked;
};

TEST(ShellOps, CopyMoveRenameIntoFolderOrPairsAskingOnClashes)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    WriteFile(d + "/a.txt", "A");
    WriteFile(d + "/b.txt", "B");
    WriteFile(d + "/out/b.txt", "old B");
    ScriptedClash prompt;

    // Into one folder: b.txt clashes and is skipped, so the batch is not
    // all done and the old file stays.
    prompt.answers = {ClashAnswer::Skip};
    EXPECT_FALSE(FileOperation(ShellOperation::Copy, {d + "/a.txt", d + "/b.txt"}, {d + "/out"}, 0, &prompt));
    // One question only: a.txt has no namesake in the folder and is copied without asking.
    EXPECT_EQ(prompt.asked, QStringList{d + "/out/b.txt"});
    EXPECT_EQ(ReadFile(d + "/out/a.txt"), "A");
    EXPECT_EQ(ReadFile(d + "/out/b.txt"), "old B");

    // Without a prompt a clash is never replaced.
    EXPECT_FALSE(CopyFiles({d + "/b.txt"}, {d + "/out/b.txt"}, nullptr));
    EXPECT_EQ(ReadFile(d + "/out/b.txt"), "old B");

    prompt.answers = {ClashAnswer::Replace};
    EXPECT_TRUE(CopyFiles({d + "/b.txt"}, {d + "/out/b.txt"}, &prompt));
    EXPECT_EQ(ReadFile(d + "/out/b.txt"), "B");

    // The prepared answers are used up by now, so a clash from here on would be answered with
    // Cancel. Rename and move succeed because their targets are free.
    EXPECT_TRUE(FileOperation(ShellOperation::Rename, {d + "/a.txt"}, {d + "/renamed.txt"}, 0, &prompt));
    EXPECT_EQ(ReadFile(d + "/renamed.txt"), "A");
    EXPECT_FALSE(QFile::exists(d + "/a.txt"));

    // With this flag each source is paired with the target at the same place, and the target names
    // the file itself rather than a folder.
    EXPECT_TRUE(FileOperation(ShellOperation::Move, {d + "/renamed.txt"}, {d + "/moved.txt"}, kShellMultiDestFiles,
                              &prompt));
    EXPECT_EQ(ReadFile(d + "/moved.txt"), "A");

    // Mismatched lists do nothing.
    EXPECT_FALSE(FileOperation(ShellOperation::Copy, {d + "/moved.txt"}, {}, kShellMultiDestFiles, &prompt));
    // Without the flag too, one source cannot go to two targets.
    EXPECT_FALSE(FileOperation(ShellOperation::Copy, {d + "/moved.txt"}, {d + "/x", d + "/y"}, 0, &prompt));
}

TEST(ShellOps, DeleteToTrashOrForGood)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const QString trash = tamso::test::TestTrash();
    WriteFile(d + "/files/keep.txt", "K");
    WriteFile(d + "/files/gone.txt", "G");
    // Deleting needs no targets. The undo flag sends the file to the trash, where it keeps its
    // name and content.
    EXPECT_TRUE(FileOperation(ShellOperation::Delete, {d + "/files/keep.txt"}, {}, kShellAllowUndo, nullptr));
    EXPECT_FALSE(QFile::exists(d + "/files/keep.txt"));
    EXPECT_EQ(ReadFile(trash + "/files/keep.txt"), "K");
    EXPECT_TRUE(FileOperation(ShellOperation::Delete, {d + "/files/gone.txt"}, {}, 0, nullptr));
    EXPECT_FALSE(QFile::exists(d + "/files/gone.txt"));
    // Without the undo flag the file must be gone from both places; checking its old place alone
    // would not tell the two ways of deleting apart.
    EXPECT_FALSE(QFile::exists(trash + "/files/gone.txt"));
}

TEST(ShellOps, OpeningGoesThroughTheDesktopAndTellsFailures)
{
    RecordingDesktop desktop;
    // All opening calls below end in this recorder, so no real program is started.
    SetDesktop(&desktop);
    RecordingSink sink;
    QTemporaryDir dir;

    // With no arguments the file is opened as a document. Folder and name are joined with a single
    // slash, whether or not the folder already ends in one.
    ShellOpen("report.txt", {}, "/tmp/reports/", &sink);
    EXPECT_EQ(desktop.calls, QStringList{"Open /tmp/reports/report.txt"});
    EXPECT_TRUE(sink.messages.isEmpty());

    desktop.calls.clear();
    // Having no program for a file type is not an error here: the same path goes on to the
    // chooser, and the user gets no message.
    desktop.openResult = OpenResult::NoAssociation;
    ShellOpenOrChoose("data.xyz", {}, dir.path(), &sink);
    EXPECT_EQ(desktop.calls, QStringList({"Open " + dir.path() + "/data.xyz", "OpenWith " + dir.path() + "/data.xyz"}));
    EXPECT_TRUE(sink.messages.isEmpty());

    desktop.calls.clear();
    desktop.openResult = OpenResult::Failed;
    ShellOpen("missing.txt", {}, dir.path(), &sink);
    ASSERT_EQ(sink.messages.size(), 1);
    // The file was never made in the temporary folder, so the reason given after the blank line is
    // the system's text for a missing file.
    EXPECT_EQ(sink.messages[0], "error Unable to open " + dir.path() + "/missing.txt\n\n" + GetSystemErrorText(ENOENT));

    // A program with arguments is started through the desktop; one that
    // cannot be started is told.
    sink.messages.clear();
    desktop.calls.clear();
    desktop.result = false;
    // Arguments switch the call from Open to StartProgram. The recorded line holds the program
    // path alone, so the space and semicolon in the second argument have not become part of it.
    ShellOpen("no-such-program", {"/o", "a b; rm -rf x"}, dir.path(), &sink);
    EXPECT_EQ(desktop.calls, QStringList{"StartProgram " + dir.path() + "/no-such-program"});
    desktop.result = true;
    ASSERT_EQ(sink.messages.size(), 1);
    // Only the beginning is compared; the reason after the blank line is left open.
    EXPECT_TRUE(sink.messages[0].startsWith("error Unable to open " + dir.path() + "/no-such-program\n\n"));

    desktop.calls.clear();
    OpenWith("/x/a.doc");
    OpenExplorer("/x/");
    ShowFileProperties("/x/a.doc");
    EXPECT_EQ(desktop.calls, QStringList({"OpenWith /x/a.doc", "ShowFolder /x/", "ShowProperties /x/a.doc"}));
    // The recorder lives in this function, so it must be unhooked before the function returns, or
    // later tests would reach a dead object.
    SetDesktop(nullptr);
}

TEST(ShellOps, SystemErrorText)
{
    EXPECT_EQ(GetSystemErrorText(ENOENT), QString::fromLocal8Bit(strerror(ENOENT)));
    // A number the system does not know gets the fixed text. So does 0, which stands for no error
    // and for which strerror would describe success.
    EXPECT_EQ(GetSystemErrorText(987654), "Unknown error.");
    EXPECT_EQ(GetSystemErrorText(0), "Unknown error.");
}

} // namespace
} // namespace tamso
