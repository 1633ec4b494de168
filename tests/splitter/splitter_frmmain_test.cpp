/*
 * Drives the splitter's main window as a user would and checks what comes of it: the boxes and
 * labels, the recorded prompts, the files on disk and the calls to the desktop. One QApplication
 * serves the whole run, while the fixture gives each of its tests an empty temporary folder, a
 * recording desktop and scripted prompts. A test queues its answers in the prompts first, then
 * clicks or types, then reads what was recorded, because a click returns only after the work is
 * done. Tests that depend on keyboard focus must wait for the window to become active. The
 * TabLinesAsTable tests need no window and check only the HTML of the confirmation.
 */
#include "splitter/frmmain.h"

#include "companion/companion_shell.h"
#include "platform/desktop.h"
#include "splitter/splitter_prompts.h"
#include "tests/uncut_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tamso;
using namespace tamso::splitter;

namespace {

// Holds the application outside the fixtures: gtest calls SetUp before the first test and TearDown
// after the last, so widgets can be made in any test.
class QtApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps referring to argc and argv as long as it lives, so they are static
        // and not locals that end with SetUp.
        static int argc = 1;
        static char name[] = "frmmain_test";
        static char *argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        // Text formatted with the default locale then reads the same on every machine, whatever
        // its regional settings.
        QLocale::setDefault(QLocale::c());
        companion::SetProgramTitle(QString::fromUtf16(kProgramTitle));
    }
    void TearDown() override { delete app_; }

private:
    QApplication *app_ = nullptr;
};
// The initialiser runs before main, which registers the environment in time for the run. gtest
// takes ownership of the object, so nothing here deletes it.
const auto *const kQtApp = ::testing::AddGlobalTestEnvironment(new QtApp);

// gtest builds a new fixture for each test, so files, recorded calls and queued answers do not
// carry over from one test to the next.
class frmMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here skips the test body, which could do nothing useful without a folder.
        ASSERT_TRUE(dir.isValid());
        SetDesktop(&desktop);
    }
    // The desktop is reached through a global pointer to a member of this fixture, so it is
    // withdrawn before the fixture is destroyed.
    void TearDown() override { SetDesktop(nullptr); }

    // Writes size bytes and returns the full path. The QFile closes on leaving the function, so
    // the content is on disk when the caller uses the path. EXPECT is used because gtest's ASSERT
    // macros work only in functions that return void.
    QString MakeFile(const QString &name, qint64 size)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        return path;
    }

    // Entry 7 of Combo1 is "Other size", the one that enables the size box and its unit. The unit
    // is an index into Combo2; 0 counts in bytes, so "1000" with unit 0 makes parts of 1000 bytes.
    static void UseOtherSize(frmMain &window, const char *text, int unit)
    {
        window.Combo1->setCurrentIndex(7);
        window.txtSize->setText(QString::fromUtf8(text));
        window.Combo2->setCurrentIndex(unit);
    }

    // Deletes the folder with all its files when the fixture goes.
    QTemporaryDir dir;
    RecordingDesktop desktop;
    ScriptedSplitterPrompts prompts;
};

TEST_F(frmMainTest, StartsWithTheFileOfTheCommandLine)
{
    // 1536 bytes are exactly 1.5 KB, and the label is expected to show the rounded "2 KB".
    const QString file = MakeFile(QStringLiteral("film.avi"), 1536);
    frmMain window(prompts);
    window.StartUp(file);
    window.activateWindow();
    // A widget reports focus only in an active window, so the focus check below would fail without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zandrel File Splitter"));
    EXPECT_EQ(window.txtFile->text(), file);
    // The proposed destination is the file's path without its extension: film.avi gives a folder
    // named film beside it.
    EXPECT_EQ(window.txtDest->text(), dir.filePath(QStringLiteral("film")));
    // The file box has the focus first, which shows the file's size.
    EXPECT_TRUE(window.txtFile->hasFocus());
    EXPECT_EQ(window.lblSize->text(), QStringLiteral("2 KB"));

    ASSERT_EQ(window.Combo1->count(), 8);
    EXPECT_EQ(window.Combo1->currentIndex(), 0);
    EXPECT_EQ(window.Combo1->itemText(0), QStringLiteral("Floppy 5\u00BC'' - 1.20 MB"));
    EXPECT_EQ(window.Combo1->itemText(7), QStringLiteral("Other size"));
    EXPECT_EQ(window.Combo2->currentText(), QStringLiteral("KB"));
    EXPECT_FALSE(window.txtSize->isEnabled());
    EXPECT_FALSE(window.Combo2->isEnabled());
    EXPECT_FALSE(window.chkDelete->isChecked());
    EXPECT_FALSE(window.chkExplore->isChecked());
    EXPECT_EQ(window.lblProgress->text(), QStringLiteral("Progress"));
    // The flag reads true while no split is running: here before the first one, and in later tests
    // again after a split has finished or been stopped.
    EXPECT_TRUE(window.StopRequested());
}

TEST_F(frmMainTest, CommandLinesThatNameNothingLeaveTheBoxesEmpty)
{
    // The file exists, so the quoted line below fails only because of its quotes, which StartUp
    // does not strip.
    const QString file = MakeFile(QStringLiteral("film.avi"), 10);
    for (const QString &line : {dir.filePath(QStringLiteral("missing.avi")), u'"' + file + u'"', QString()}) {
        SCOPED_TRACE(line.toStdString());
        frmMain window(prompts);
        window.StartUp(line);
        EXPECT_EQ(window.txtFile->text(), QString());
        EXPECT_EQ(window.txtDest->text(), QString());
        // Called directly, as this window is not waited on to become active and the focus may
        // never reach the file box. An empty box must give a size of zero and not an error.
        window.ShowFileSize();
        EXPECT_EQ(window.lblSize->text(), QStringLiteral("0 Bytes"));
    }
}

// The command line arrives as bytes.  A name that is not UTF-8 decodes to
// replacement characters, and a file that bears that decoded name must not
// be taken for it: the boxes stay empty as for a missing file.
TEST_F(frmMainTest, CommandLineIsTakenAsBytes)
{
    const QString film = MakeFile(QStringLiteral("my film.avi"), 10);
    const QString accented = MakeFile(QStringLiteral("caf\u00E9.avi"), 10);
    // What "caf\xE9.avi" (a Latin-1 name) decodes to.
    MakeFile(QStringLiteral("caf\uFFFD.avi"), 10);
    const QByteArray folder = QFile::encodeName(dir.path());
    // The arguments come without the program's name. A path that the shell split at a blank is
    // joined again: "<folder>/my" and "film.avi" must give "<folder>/my film.avi".
    struct Row {
        const char *name;
        QList<QByteArray> arguments;
        QString file;
    } rows[] = {
        {"one argument", {QFile::encodeName(film)}, film},
        {"split at the blank", {folder + "/my", "film.avi"}, film},
        {"UTF-8 name", {QFile::encodeName(accented)}, accented},
        {"name that is not UTF-8", {folder + "/caf\xE9.avi"}, QString()},
        {"no argument", {}, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        frmMain window(prompts);
        window.StartUp(CommandLinePath(row.arguments));
        EXPECT_EQ(window.txtFile->text(), row.file);
    }
}

// Enter presses the button that has the focus; from any other control it
// presses OK, the default button.
TEST_F(frmMainTest, EnterPressesTheFocusedButton)
{
    // 5000 bytes are less than the 1.20 MB selected at the start, so pressing OK leads to a single
    // warning and leaves the window open.
    const QString file = MakeFile(QStringLiteral("film.avi"), 5000);
    struct Row {
        const char *name;
        // A function and not a pointer to the widget, because each row makes its own window and
        // the control exists only from then on.
        QWidget *(*control)(frmMain &);
        // Exactly one of these is true in each row, so a key press that also triggered a second
        // button would be noticed.
        bool okPressed, fileDialogShown, closed;
    } rows[] = {
        {"file box", [](frmMain &w) -> QWidget * { return w.txtFile; }, true, false, false},
        {"check box", [](frmMain &w) -> QWidget * { return w.chkDelete; }, true, false, false},
        {"OK", [](frmMain &w) -> QWidget * { return w.cmdOK; }, true, false, false},
        {"file browse button", [](frmMain &w) -> QWidget * { return w.cmdBrowseFile; }, false, true, false},
        {"Close", [](frmMain &w) -> QWidget * { return w.cmdClose; }, false, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh prompts for each row keep the messages of one row out of the counts of the next.
        ScriptedSplitterPrompts scripted;
        frmMain window(scripted);
        window.StartUp(file);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget *control = row.control(window);
        control->setFocus();
        // keyClick delivers the key to the control whether or not it has the focus, so the focus
        // is made sure of first.
        ASSERT_TRUE(control->hasFocus());

        QTest::keyClick(control, Qt::Key_Return);
        // OK refuses the small file at once, which shows that it ran.
        EXPECT_EQ(scripted.messages,
                  row.okPressed ? QStringList{QStringLiteral("warning File 'film.avi' is smaller than selected split size.")}
                                : QStringList{});
        EXPECT_EQ(scripted.fileDialogs.size(), row.fileDialogShown ? 1 : 0);
        // The window is a local that is still read after Close, so closing may hide it but must
        // not delete it.
        EXPECT_EQ(window.isVisible(), !row.closed);
    }
}

TEST_F(frmMainTest, OtherSizeBoxTakesOnlyNumbers)
{
    frmMain window(prompts);
    window.StartUp(QString());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Choosing the last entry enables the box, its unit and its label, and moves the focus into
    // the box so that the user can type at once.
    window.Combo1->setCurrentIndex(7);
    EXPECT_TRUE(window.txtSize->isEnabled());
    EXPECT_TRUE(window.Combo2->isEnabled());
    EXPECT_TRUE(window.lblOtherSize->isEnabled());
    EXPECT_TRUE(window.txtSize->hasFocus());
    // Digits and the point stay; letters, the minus sign and the blank are dropped one by one as
    // they are typed.
    QTest::keyClicks(window.txtSize, QStringLiteral("1a.5-x "));
    EXPECT_EQ(window.txtSize->text(), QStringLiteral("1.5"));
    // Pasted text goes through the same filter, wherever it lands.
    window.txtSize->clear();
    // The comma is dropped and not turned into a point, so "-1,5 MB" becomes 15 and not 1.5.
    QApplication::clipboard()->setText(QStringLiteral("-1,5 MB"));
    window.txtSize->paste();
    EXPECT_EQ(window.txtSize->text(), QStringLiteral("15"));
    // With the cursor between 1 and 5, only the 0 of "a0 " is inserted, giving 105. The cursor
    // moves on by the one character kept, from 1 to 2, and not by the three that were pasted.
    window.txtSize->setCursorPosition(1);
    QApplication::clipboard()->setText(QStringLiteral("a0 "));
    window.txtSize->paste();
    EXPECT_EQ(window.txtSize->text(), QStringLiteral("105"));
    EXPECT_EQ(window.txtSize->cursorPosition(), 2);

    window.Combo1->setCurrentIndex(3);
    EXPECT_FALSE(window.txtSize->isEnabled());
    EXPECT_FALSE(window.Combo2->isEnabled());
    EXPECT_FALSE(window.lblOtherSize->isEnabled());
}

TEST_F(frmMainTest, BrowseButtonsFillTheBoxes)
{
    const QString bare = MakeFile(QStringLiteral("README"), 10);
    companion::ScriptedCompanionPrompts folders;
    // Folder dialogs are answered through this global, unlike the file dialogs, which use the
    // prompts handed to the window's constructor.
    companion::SetPrompts(&folders);
    frmMain window(prompts);

    // A name without an extension: the destination is the file's folder.
    prompts.files = {bare};
    // The one queued file answers this click; the next click finds the queue empty, which counts
    // as Cancel.
    window.cmdBrowseFile->click();
    EXPECT_EQ(prompts.fileDialogs, QStringList{QStringLiteral("Select File All Files (*.*)|*.*")});
    EXPECT_EQ(window.txtFile->text(), bare);
    // Without an extension to remove, the usual proposal would be the path of the file itself,
    // which cannot also be a folder.
    EXPECT_EQ(window.txtDest->text(), dir.path());
    window.cmdBrowseFile->click();  // Cancel keeps both boxes
    EXPECT_EQ(window.txtFile->text(), bare);

    folders.folders = {QStringLiteral("/media/stick")};
    window.cmdBrowseDest->click();
    ASSERT_FALSE(folders.asked.isEmpty());
    // The recorded call ends with the folder that the dialog starts from, here the destination
    // box's content at the time of the click.
    EXPECT_EQ(folders.asked[0], QStringLiteral("ChooseFolder Select the folder where you want to save the "
                                               "splitted files to. ") + dir.path());
    EXPECT_EQ(window.txtDest->text(), QStringLiteral("/media/stick"));
    window.cmdBrowseDest->click();  // Cancel
    EXPECT_EQ(window.txtDest->text(), QStringLiteral("/media/stick"));
    companion::SetPrompts(nullptr);
}

TEST_F(frmMainTest, OkRefusesBeforeSplitting)
{
    const QString file = MakeFile(QStringLiteral("film.avi"), 5000);
    // Each row must stop at its own check with one message. "0.4" in unit 0 comes to less than a
    // whole byte and is treated like zero. "3000" is harmless as a number; it is the unit that
    // takes the byte count out of range.
    struct Row {
        const char *name;
        QString file;
        const char *size;
        int unit;
        QString message;
    } rows[] = {
        {"no file", QString(), "1", 1, QStringLiteral("warning Please specify a file to split.")},
        {"missing file", dir.filePath(QStringLiteral("gone.avi")), "1", 1,
         QStringLiteral("critical File not found: ") + dir.filePath(QStringLiteral("gone.avi"))},
        {"zero size", file, "0", 1, QStringLiteral("warning Split size cannot be zero or empty.")},
        {"empty size", file, "", 2, QStringLiteral("warning Split size cannot be zero or empty.")},
        {"under one byte", file, "0.4", 0, QStringLiteral("warning Split size cannot be zero or empty.")},
        {"beyond a 32-bit count", file, "3000", 2, QStringLiteral("critical Error: Overflow.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedSplitterPrompts scripted;
        frmMain window(scripted);
        // The box is filled directly, because StartUp leaves it empty for a missing file and that
        // row would then test the wrong message.
        window.txtFile->setText(row.file);
        UseOtherSize(window, row.size, row.unit);
        window.cmdOK->click();
        EXPECT_EQ(scripted.messages, QStringList{row.message});
        // No question means that the refusal came before the confirmation.
        EXPECT_TRUE(scripted.questions.isEmpty());
    }
    // After all the rows the folder holds only the source: no refused run left a part or a batch
    // file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("film.avi")});
}

TEST_F(frmMainTest, OkSplitsIntoTheFilesFolderAndOpensIt)
{
    // 2500 bytes at 1000 a part need three parts, the last of them for the remaining 500 bytes.
    const QString file = MakeFile(QStringLiteral("film.avi"), 2500);
    frmMain window(prompts);
    window.StartUp(file);
    // With an empty destination the parts go into the folder of the source file.
    window.txtDest->clear();
    UseOtherSize(window, "1000", 0);
    window.chkExplore->setChecked(true);
    // The Yes to the confirmation has to be queued beforehand, since click runs the whole split
    // before it returns.
    prompts.answers = {true};

    window.cmdOK->click();
    ASSERT_EQ(prompts.questions.size(), 1);
    EXPECT_TRUE(prompts.questions[0].startsWith(QStringLiteral("information File name\t: film.avi\n")));
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("information Split file completed.")});
    // entryList sorts by name by default, so the order is fixed. The parentheses round the
    // expected list keep the macro from taking its commas as argument separators.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("film.avi"), QStringLiteral("film.avi.1"), QStringLiteral("film.avi.2"),
                           QStringLiteral("film.avi.3"), QStringLiteral("film.avi.bat")}));
    EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("Open ") + dir.path()});
    EXPECT_EQ(window.ProgressBar1->value(), 0);
    EXPECT_EQ(window.lblProgress->text(), QStringLiteral("Progress"));
    EXPECT_TRUE(window.StopRequested());
}

TEST_F(frmMainTest, TextsAreWholeAtTwoFontSizes)
{
    tamso::test::AtTwoFontSizes([&](const char *size) {
        SCOPED_TRACE(size);
        // A new window for each size, so that it is built and laid out with the font now set.
        // StartUp also shows it, which CutTexts relies on.
        frmMain window(prompts);
        window.StartUp(QString());
        EXPECT_EQ(tamso::test::CutTexts(&window), QStringList());
        // The widest part size and the busy caption fit too.
        for (int i = 0; i < window.Combo1->count(); ++i) {
            window.Combo1->setCurrentIndex(i);
            EXPECT_EQ(tamso::test::CutTexts(&window), QStringList());
        }
        // The caption is set by hand because it otherwise appears only while a split runs.
        window.lblProgress->setText(QStringLiteral("Progress  (Press Esc to stop)"));
        EXPECT_EQ(tamso::test::CutTexts(&window), QStringList());
    });
}

// The confirmation's tab-aligned lines are shown as a table, so that the
// values line up at any font; everything stays escaped.
TEST(TabLinesAsTable, TabLinesBecomeTableRows)
{
    // Covers the kinds of line that occur: a tab makes two cells, an empty line keeps its height
    // through a non-breaking space, and a line without a tab spans both columns. The file name
    // holds <, & and > to show that values are escaped.
    const QString html = TabLinesAsTable(QStringLiteral("File name\t: <a&b>.avi\nSplit count\t: 3\n\nGo on?"));
    EXPECT_EQ(html, QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">"
                                   "<tr><td style=\"white-space:pre\">File name&nbsp;&nbsp;</td>"
                                   "<td style=\"white-space:pre-wrap\">: &lt;a&amp;b&gt;.avi</td></tr>"
                                   "<tr><td style=\"white-space:pre\">Split count&nbsp;&nbsp;</td>"
                                   "<td style=\"white-space:pre-wrap\">: 3</td></tr>"
                                   "<tr><td colspan=\"2\" style=\"white-space:pre\">&nbsp;</td></tr>"
                                   "<tr><td colspan=\"2\" style=\"white-space:pre\">Go on?</td></tr></table>"));
}

// The confirmation names the file's folder and the destination in full; a
// long path wraps in its column within the box's width instead of running
// past the edge of the box, where it would be cut.
TEST(TabLinesAsTable, LongPathsWrapWithinTheWidth)
{
    QString path;
    for (int i = 0; i < 12; ++i)
        path += QStringLiteral("/Holiday films %1").arg(2000 + i);
    // The first path can wrap at its blanks. The second has none, so it must be broken elsewhere
    // to stay within the width.
    for (const QString &value : {path, path.simplified().remove(u' ')}) {
        SCOPED_TRACE(value.toStdString());
        QTextDocument document;
        document.setHtml(TabLinesAsTable(QStringLiteral("File name\t: film.avi\nDestination\t: ") + value));
        document.setTextWidth(400);
        // idealWidth grows beyond the set text width when a piece of text cannot be broken, so
        // this catches a path that sticks out.
        EXPECT_LE(document.idealWidth(), 400);
        // The path must read back unchanged, so wrapping may not put any characters into it.
        EXPECT_TRUE(document.toPlainText().contains(value));
    }
}

// Esc reaches the busy window, asks, and stops only on Yes; other keys are
// swallowed while the split runs.
TEST_F(frmMainTest, EscDuringSplitAsksBeforeStopping)
{
    const QString file = MakeFile(QStringLiteral("film.avi"), 2500);
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "Yes" : "No");
        ScriptedSplitterPrompts scripted;
        frmMain window(scripted);
        window.StartUp(file);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // A folder of its own for each round keeps the source file and the other round's parts out
        // of the counts below.
        const QString destination = dir.filePath(stop ? QStringLiteral("yes") : QStringLiteral("no"));
        window.txtDest->setText(destination);
        UseOtherSize(window, "1000", 0);
        // The first answer starts the split at the confirmation, the second goes to the question
        // that Esc raises.
        scripted.answers = {true, stop};

        // click does not return until the split is over, so the keys are posted beforehand and
        // wait in the queue until the running split processes events. X comes before Esc, so it
        // too arrives while the window is busy; if it got through, it would change the destination
        // box. Qt's event queue takes ownership of both events.
        QCoreApplication::postEvent(window.txtDest, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
        QCoreApplication::postEvent(window.txtDest, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        window.cmdOK->click();

        ASSERT_EQ(scripted.questions.size(), 2);
        EXPECT_EQ(scripted.questions[1],
                  QStringLiteral("question Are you sure you want to stop the splitting process?"));
        EXPECT_EQ(window.txtDest->text(), destination);
        if (stop) {
            EXPECT_EQ(scripted.messages, QStringList{QStringLiteral("critical Unable to split file ") + file +
                                                     QStringLiteral(".\n\nThe splitting was stopped by the user.")});
            // A stopped split must leave no files in the destination.
            EXPECT_TRUE(QDir(destination).entryList(QDir::Files).isEmpty());
        } else {
            EXPECT_EQ(scripted.messages, QStringList{QStringLiteral("information Split file completed.")});
            // Three parts and the batch file; the source lies in the folder above.
            EXPECT_EQ(QDir(destination).entryList(QDir::Files).size(), 4);
        }
        EXPECT_TRUE(window.StopRequested());
        EXPECT_EQ(window.lblProgress->text(), QStringLiteral("Progress"));

        // Idle again: Esc asks nothing.
        QTest::keyClick(window.txtDest, Qt::Key_Escape);
        EXPECT_EQ(scripted.questions.size(), 2);
    }
}

} // namespace
