/*
 * Checks the shell routines the companion programs share: save dialog, delete, move, open, and
 * their message and about boxes. The fixture puts a scripted set of prompts and a recording
 * desktop in place of the real ones, so a routine takes its answers from lists filled beforehand
 * and leaves its questions, messages and desktop calls in logs. Files are real and live in a
 * temporary folder, so the tests can also look at what was moved or left. The box tests show real
 * widgets and measure them at two font sizes.
 */
#include "companion/companion_shell.h"
#include "companion/frmabout.h"
#include "platform/desktop.h"
#include "tests/test_trash.h"
#include "tests/uncut_texts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tamso;
using namespace tamso::companion;

namespace {

void Write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

class CompanionShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The routines reach the prompts and the desktop through these global settings, which
        // point at members of the fixture. TearDown resets them before the members are destroyed,
        // so no pointer to a dead object remains for the next test.
        SetPrompts(&prompts);
        SetDesktop(&desktop);
        SetProgramTitle("Test Title");
        trash = tamso::test::TestTrash();
    }
    void TearDown() override
    {
        SetPrompts(nullptr);
        SetDesktop(nullptr);
    }
    QTemporaryDir dir;
    QString trash;
    ScriptedCompanionPrompts prompts;
    RecordingDesktop desktop;
};

} // namespace

// The filter "Pictures|*.jpg;*.png" becomes "Pictures (*.jpg *.png)", and the first pattern
// supplies the default suffix, jpg. The colon in "a:b" is replaced because it is not allowed in
// the suggested name. The folder goes in as the start folder and comes back as the folder of the
// chosen file.
TEST_F(CompanionShell, SaveDialogGetsQtFilterSuffixAndCleanNameAndUpdatesFolder)
{
    QString folder = "/start";
    prompts.saveFiles = {"/chosen/dir/report.txt"};
    EXPECT_EQ(ShowSaveDialog(nullptr, "Text Document (*.txt)|*.txt", "a:b", folder, "Save As"),
              "/chosen/dir/report.txt");
    EXPECT_EQ(prompts.asked, QStringList{"ChooseSaveFile Text Document (*.txt) a_b /start Save As txt"});
    EXPECT_EQ(folder, "/chosen/dir");

    // Cancel leaves the folder alone.
    EXPECT_EQ(ShowSaveDialog(nullptr, "Pictures|*.jpg;*.png", "", folder, "Save As"), "");
    EXPECT_EQ(prompts.asked.last(), "ChooseSaveFile Pictures (*.jpg *.png)  /chosen/dir Save As jpg");
    EXPECT_EQ(folder, "/chosen/dir");
}

TEST_F(CompanionShell, DeleteFilesAsksThenTrashes)
{
    const QString a = dir.path() + "/a", b = dir.path() + "/b";
    Write(a, "a");
    Write(b, "b");
    prompts.deleteAnswers = {false, true};
    const FileOpsResult declined = DeleteFiles(nullptr, {a, b});
    // Declining is reported for the whole call, and nothing has been touched by then.
    EXPECT_TRUE(declined.cancelled);
    EXPECT_TRUE(QFileInfo::exists(a));

    const FileOpsResult done = DeleteFiles(nullptr, {a, b, dir.path() + "/missing"});
    // Results stand in the order of the paths given. One missing file does not stop the others,
    // and it is included in the count of 3 that the question names.
    ASSERT_EQ(done.items.size(), 3u);
    EXPECT_EQ(done.items[0].outcome, ItemOutcome::Done);
    EXPECT_EQ(done.items[1].outcome, ItemOutcome::Done);
    EXPECT_EQ(done.items[2].outcome, ItemOutcome::Failed);
    EXPECT_TRUE(QFileInfo::exists(trash + "/files/a"));
    EXPECT_EQ(prompts.asked, (QStringList{"ConfirmDelete trash 2", "ConfirmDelete trash 3"}));
    // The missing file is reported; it was never offered for permanent delete.
    ASSERT_EQ(prompts.messages.size(), 1);
    EXPECT_TRUE(prompts.messages[0].contains("/missing"));
}

TEST_F(CompanionShell, MoveFilesAsksOnClash)
{
    const QString s = dir.path() + "/s/x", t = dir.path() + "/t/x";
    Write(s, "new");
    Write(t, "old");
    prompts.clashAnswers = {ClashAnswer::Skip};
    // Sources and targets are parallel lists, and a target is the full path of the new file, not
    // its folder.
    const FileOpsResult r = MoveFiles(nullptr, {s}, {t});
    EXPECT_EQ(r.items[0].outcome, ItemOutcome::Skipped);
    EXPECT_EQ(prompts.asked, QStringList{"AskClash " + s + " " + t});
    EXPECT_TRUE(QFileInfo::exists(s));
}

TEST_F(CompanionShell, OpenRoutinesGoThroughTheDesktop)
{
    ShellOpen("r.txt", "/d");
    desktop.openResult = OpenResult::NoAssociation;
    ShellOpenOrChoose("/d/odd.xyz");
    ShellOpen("/d/odd.xyz");
    desktop.openResult = OpenResult::Failed;
    ShellOpenOrChoose("/d/f");
    OpenExplorer(nullptr, "/d");
    ShowFileProperties(nullptr, "/d/f");
    EXPECT_EQ(desktop.calls, (QStringList{"Open /d/r.txt", "Open /d/odd.xyz", "OpenWith /d/odd.xyz",
                                          "Open /d/odd.xyz", "Open /d/f", "ShowFolder /d",
                                          "ShowProperties /d/f"}));
    ASSERT_EQ(prompts.messages.size(), 2);
    EXPECT_TRUE(prompts.messages[0].startsWith("Cannot open /d/odd.xyz\r\n\r\n"));
    EXPECT_EQ(prompts.messages[1], "Cannot open /d/f\r\n\r\nUnknown error.");
}

TEST_F(CompanionShell, ToggleToolbarFlatTwiceRestores)
{
    QToolBar bar;
    bar.addAction("one");
    auto *button = bar.findChildren<QToolButton *>().value(0);
    ASSERT_NE(button, nullptr);
    // Gives the button a known raised state, so the first toggle must turn it flat and the second
    // must bring it back.
    button->setAutoRaise(false);
    ToggleToolbarFlat(&bar);
    EXPECT_TRUE(button->autoRaise());
    ToggleToolbarFlat(&bar);
    EXPECT_FALSE(button->autoRaise());
}

TEST_F(CompanionShell, AboutText)
{
    frmAbout about(nullptr, "Zandrel Duplicated Files Finder", "1.0.0");
    EXPECT_EQ(about.windowTitle(), "About");
    const QStringList lines = about.Label1->text().split("\r\n");
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "Zandrel Duplicated Files Finder");
    EXPECT_EQ(lines[1], "Version 1.0.0");
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(lines[3].startsWith("Author: "));
    EXPECT_TRUE(lines[4].startsWith("Homepage: "));
    EXPECT_TRUE(lines[5].startsWith("E-mail: "));
}

TEST_F(CompanionShell, AboutBoxShowsItsTextsWhole)
{
    tamso::test::AtTwoFontSizes([&](const char *size) {
        SCOPED_TRACE(size);
        frmAbout about(nullptr, "Zandrel Duplicated Files Finder", "1.2.3");
        // The box is shown first so that its layout has given the labels their final sizes before
        // they are measured.
        about.show();
        EXPECT_EQ(tamso::test::CutTexts(&about), QStringList());
    });
}

// A short message must not make the box so narrow that the window manager
// cuts the program's title ("Zandrel Dupl…Finder") in its title bar.
TEST_F(CompanionShell, MessageBoxesAreWideEnoughForTheirCaption)
{
    tamso::test::AtTwoFontSizes([&](const char *size) {
        SCOPED_TRACE(size);
        for (const char *title : {"Zandrel Duplicated Files Finder", "Zandrel File Splitter"}) {
            // Set before the box is made, because the box takes its caption from the program
            // title.
            SetProgramTitle(QString::fromLatin1(title));
            for (const QString &text : {QStringLiteral("Done."), QStringLiteral("Delete these files?\na\nb")}) {
                const auto box = MakeMessageBox(nullptr, QMessageBox::Information, text, QMessageBox::Yes | QMessageBox::No);
                box->show();
                // The caption is measured in bold, which needs more room than the normal font.
                // Four title bar heights are added to leave space for what else the bar holds
                // beside the text.
                QFont bold = box->font();
                bold.setBold(true);
                EXPECT_EQ(box->windowTitle(), QString::fromLatin1(title));
                EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(box->windowTitle())
                                            + 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight))
                    << title << " / " << text.toStdString();
                box->hide();
            }
        }
    });
}

// Widgets need a QApplication, so it is made before the tests run. The test below this function
// runs as well, since tests register themselves during static initialization, before main starts.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A message box wraps at blanks and after "/" only: a file name longer than
// the box would be cut off at its edge, so it is shown shortened.
TEST_F(CompanionShell, LongNamesInMessagesStayWhole)
{
    // The name has 204 characters, which is long for a box but within the 255 bytes that common
    // Linux file systems allow.
    const QString name = QString(200, u'n') + ".bin";
    const QString s = dir.path() + "/s/" + name;
    Write(s, "x");
    // Moved onto itself: refused, and said.
    const FileOpsResult r = MoveFiles(nullptr, {s}, {s});
    EXPECT_EQ(r.items[0].outcome, ItemOutcome::Failed);
    ASSERT_EQ(prompts.messages.size(), 1);
    const QString text = prompts.messages[0];
    // The middle is cut out and both ends stay, so the extension remains readable: 28 + 3 + 27 =
    // 58 characters, or 59 with the colon, which fits the limit of 60 below.
    EXPECT_TRUE(text.contains(QString(28, u'n') + "..." + QString(23, u'n') + ".bin: ")) << text.toStdString();
    // Splits where the box is able to wrap, so each piece is a stretch that has to fit on one
    // line.
    for (const QString &word : text.split(QRegularExpression(QStringLiteral("[\\s/]"))))
        EXPECT_LE(word.size(), 60) << text.toStdString();
}
