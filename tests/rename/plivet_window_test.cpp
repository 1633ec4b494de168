/*
 * Drives the renaming window and its Help window through their real widgets and checks both what
 * the user sees and what ends up on disc. Each test builds a frmMain on a settings path inside a
 * temporary folder. Questions, messages and file dialogs go to one scripted prompt object, which
 * hands out answers queued beforehand and records the texts. The usual order is therefore to
 * create files, fill the list, queue an answer, click, and then compare list columns, recorded
 * prompts and folder listing. Settings are loaded by an explicit LoadSettings call, which tests
 * about other matters leave out.
 */
#include "rename/plivet/frmhelp.h"
#include "rename/plivet/frmmain.h"
#include "rename/rename_prompts.h"
#include "tests/uncut_texts.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QToolBar>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace plivet;

namespace {

// Gives each test its own folder, settings path and prompt script. GoogleTest builds a new fixture
// object per test, so no files or answers carry over from one test to the next.
class PlivetWindow : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no test goes on to write
    // files without a valid temporary folder. The prompts are installed before any window exists.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        renamers::SetPrompts(&prompts);
        QDir().mkpath(files());
    }
    // The installed pointer refers to a member of this fixture, so it is taken back before the
    // fixture is destroyed.
    void TearDown() override { renamers::SetPrompts(nullptr); }

    QString ini() const { return m_dir.path() + QStringLiteral("/plivet.ini"); }
    QString files() const { return m_dir.path() + QStringLiteral("/files/"); }
    // Creates a file and returns its full path. Without content the file holds its own name, so
    // after a rename the bytes still tell which file it was.
    QString add(const QString &name, const QByteArray &content = {})
    {
        QFile f(files() + name);
        // NewOnly makes the open fail when the name is already there, so a test that loops must
        // clear the folder before it adds the same file again.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        f.write(content.isEmpty() ? name.toUtf8() : content);
        return files() + name;
    }
    // Hidden files are included so that a leftover whose name starts with a dot would show up.
    // Sorting by name makes the result comparable with a fixed list.
    QStringList listing() const { return QDir(files()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // A settings file that cannot be opened reads as empty, so the searches for its entries fail
    // in the calling test.
    QByteArray iniText() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeIni(const QByteArray &text)
    {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Reads one column from top to bottom: 0 holds the present names, 1 the names a run would
    // give.
    static QStringList column(const frmMain &w, int c)
    {
        QStringList out;
        for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
            out << w.ListView1->topLevelItem(i)->text(c);
        return out;
    }

    renamers::ScriptedRenamePrompts prompts;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PlivetWindow, FirstStartDefaultsAndSettingsRoundTrip)
{
    {
        // The settings file does not exist yet, so the values checked after LoadSettings are the
        // defaults. The inner block ends the window's life before the file is read back.
        frmMain w(ini());
        w.LoadSettings();
        EXPECT_EQ(w.txtTemplate->text(), QStringLiteral("File [###] (*)"));
        EXPECT_TRUE(w.txtDest->text().isEmpty());
        EXPECT_EQ(w.chkOnTop->checkState(), Qt::Checked);
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(w.txtStart->text(), QStringLiteral("0"));
        EXPECT_FALSE(w.chkCopy->isChecked());

        w.txtTemplate->setText(QStringLiteral("Trip ##"));
        w.txtDest->setText(QStringLiteral("/media/out"));
        w.chkOnTop->click();
        EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // At 15 twips to the pixel, x 150 is stored as 2250 and y 90 as 1350, the two numbers
        // searched for below.
        w.move(150, 90);
        w.close();
    }
    const QByteArray text = iniText();
    // Written in a fixed order, positions in twips.
    const qsizetype onTop = text.indexOf("OnTop=0"), left = text.indexOf("Left=2250"), top = text.indexOf("Top=1350"),
                    templ = text.indexOf("Template=Trip ##"), saveIn = text.indexOf("SaveIn=/media/out");
    // indexOf gives -1 for a missing entry. Testing the first position against 0 is enough,
    // because the strict chain then forces the other four to be present as well.
    EXPECT_TRUE(onTop >= 0 && onTop < left && left < top && top < templ && templ < saveIn) << text.toStdString();

    // A second window on the same path shows that the saved values are also read back, with the
    // twips turned into pixels again.
    frmMain again(ini());
    again.LoadSettings();
    EXPECT_EQ(again.txtTemplate->text(), QStringLiteral("Trip ##"));
    EXPECT_EQ(again.txtDest->text(), QStringLiteral("/media/out"));
    EXPECT_EQ(again.chkOnTop->checkState(), Qt::Unchecked);
    EXPECT_EQ(again.pos(), QPoint(150, 90));
}

TEST_F(PlivetWindow, StoredOnTopOfTwoStaysGrayed)
{
    writeIni("[Settings]\r\nOnTop=2\r\nLeft=abc\r\n");
    frmMain w(ini());
    // The position is taken before loading, since the window has no fixed starting place to
    // compare with.
    const QPoint before = w.pos();
    w.LoadSettings();
    // The stored number is not Qt's own: Qt::PartiallyChecked is 1 and Qt::Checked is 2. A plain
    // cast of the stored 2 would therefore check the box instead of graying it.
    EXPECT_EQ(w.chkOnTop->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.pos().x(), before.x()) << "an unreadable Left is skipped";
    // A click on the grayed box checks it.
    w.chkOnTop->click();
    EXPECT_EQ(w.chkOnTop->checkState(), Qt::Checked);
}

TEST_F(PlivetWindow, TypedKeys)
{
    frmMain w(ini());
    struct Row {
        const char *name;
        QLineEdit *box;
        QString keys;
        QString expected;
        int messages;
    };
    // Both boxes drop a refused key and keep the rest, but only the template box reports it, once
    // per key: slash and quote give two messages. In the start box "1a2" silently becomes "12".
    const Row rows[] = {
        {"template takes letters, star and hash", w.txtTemplate, "H*#", "H*#", 0},
        {"template refuses a question mark", w.txtTemplate, "a?b", "ab", 1},
        {"template refuses slash and quote", w.txtTemplate, "/\"", "", 2},
        {"start takes digits and a point", w.txtStart, "1.5", "1.5", 0},
        {"start swallows letters", w.txtStart, "1a2", "12", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Messages are cleared per row so that each count covers that row's keys alone.
        prompts.messages.clear();
        row.box->clear();
        // Real key events are needed here; setText does not type and so would not exercise the key
        // filter.
        QTest::keyClicks(row.box, row.keys);
        EXPECT_EQ(row.box->text(), row.expected);
        EXPECT_EQ(prompts.messages.size(), row.messages);
    }
    EXPECT_TRUE(prompts.messages.isEmpty() ||
                prompts.messages.last().startsWith("Template cannot contain any of the following characters:"));
    // With the paste shortcut swallowed the box still holds just "7", so a single Backspace must
    // empty it. An inserted character would leave something behind.
    w.txtStart->setText(QStringLiteral("7"));
    QTest::keyClick(w.txtStart, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w.txtStart, Qt::Key_Backspace);
    EXPECT_TRUE(w.txtStart->text().isEmpty()) << "Ctrl+V swallowed, Backspace passes";
}

TEST_F(PlivetWindow, DropPreviewAndRename)
{
    // The three files hold their own names as content, which the last check of this test relies
    // on.
    const QString a = add("IMG_1.jpg"), b = add("IMG_2.jpg"), c = add("IMG_3.txt");
    QDir().mkpath(files() + "folder");
    frmMain w(ini());
    w.txtTemplate->setText(QStringLiteral("IMG_#"));
    w.txtStart->setText(QStringLiteral("2"));

    w.DropPaths({files() + "folder"});
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
    // The folder and the second mention of the first file are dropped without using up a number:
    // the three files left get 2, 3 and 4 in the order they were dropped.
    w.DropPaths({a, b, files() + "folder", c, a});
    EXPECT_EQ(column(w, 0), (QStringList{"IMG_1.jpg", "IMG_2.jpg", "IMG_3.txt"}));
    // Renumbering one up: every new name but the last is an old one.
    EXPECT_EQ(column(w, 1), (QStringList{"IMG_2.jpg", "IMG_3.jpg", "IMG_4.txt"}));

    // Declining must leave the list filled and the window idle, so that the same run can be
    // started again right away.
    prompts.answers = {QMessageBox::No};
    w.cmdRename->click();
    EXPECT_EQ(prompts.questions.last(), QStringLiteral("Are you sure you want to rename 3 files?"));
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 3);
    EXPECT_FALSE(w.IsBusy());

    prompts.answers = {QMessageBox::Yes};
    w.cmdRename->click();
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);
    EXPECT_TRUE(prompts.messages.isEmpty()) << prompts.messages.join('\n').toStdString();
    EXPECT_EQ(listing(), (QStringList{"IMG_2.jpg", "IMG_3.jpg", "IMG_4.txt"}));
    // The listing alone could not show two files that swapped places. The content can: the file
    // now called IMG_2.jpg must be the one that was IMG_1.jpg, although that target name was still
    // taken when the run began.
    QFile moved(files() + "IMG_2.jpg");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), QByteArray("IMG_1.jpg"));
}

// The list shows the names a run gives after every change of the template,
// the start number and the options: the question before a rename never
// shows names that will not be used.
TEST_F(PlivetWindow, ThePreviewFollowsEveryChangeBeforeTheQuestion)
{
    // Each case changes the window after the file is already listed and names the one result
    // expected. Starting from "File [000] (IMG_0001).jpg", start 7 gives "File [007]
    // (IMG_0001).jpg"; forcing lower case also lowers the letters that come from the template.
    const struct {
        const char *change;
        std::function<void(frmMain &)> apply;
        const char *newName;
    } cases[] = {
        {"template and start",
         [](frmMain &w) {
             w.txtTemplate->setText(QStringLiteral("Trip ###"));
             w.txtStart->setText(QStringLiteral("1"));
         },
         "Trip 001.jpg"},
        {"start", [](frmMain &w) { w.txtStart->setText(QStringLiteral("7")); }, "File [007] (IMG_0001).jpg"},
        {"remove extension", [](frmMain &w) { w.chkRemove->click(); }, "File [000] (IMG_0001)"},
        {"force lower case", [](frmMain &w) { w.chkForce->click(); }, "file [000] (img_0001).jpg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        // Every pass adds IMG_0001.jpg again, and add() fails on an existing name, so the renamed
        // file of the pass before has to go first.
        for (const QString &f : QDir(files()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(files() + f);
        frmMain w(ini());
        w.txtTemplate->setText(QStringLiteral("File [###] (*)"));
        w.txtStart->setText(QStringLiteral("0"));
        w.DropPaths({add("IMG_0001.jpg")});
        // Pins the name before the change. Without it a case could pass although the list had
        // shown the new name from the start.
        ASSERT_EQ(column(w, 1), QStringList{"File [000] (IMG_0001).jpg"});
        c.apply(w);
        // Answering No first freezes the state the question was asked in, so the list can be read.
        // Answering Yes then shows that the disc gets exactly the name that was listed.
        prompts.answers = {QMessageBox::No};
        w.cmdRename->click();
        EXPECT_EQ(column(w, 1), QStringList{QString::fromLatin1(c.newName)}) << "what the question showed";
        prompts.answers = {QMessageBox::Yes};
        w.cmdRename->click();
        EXPECT_EQ(listing(), QStringList{QString::fromLatin1(c.newName)});
    }
}

TEST_F(PlivetWindow, RefusedRunsChangeNothing)
{
    struct Row {
        const char *name;
        QString templ;
        QStringList files;
        QString messageStart;
    };
    // Each row breaks a run in one way and gives the start of the message. In the last row the old
    // name has 254 bytes; "*_copy_#" adds the seven of "_copy_0", which makes 261 with the
    // extension. The message shows 30 and 26 letters around three dots, so that word stays far
    // below the 80 characters checked further down.
    const Row rows[] = {
        {"template without a number", "copy", {"a.jpg", "b.jpg"}, "No file was renamed:\na.jpg and b.jpg would both be named copy.jpg."},
        {"name of a file outside the list", "keep#", {"a.jpg", "keep1.jpg"}, "No file was renamed:\na.jpg: a file named keep1.jpg"},
        {"pasted slash", "../x#", {"a.jpg"}, "No file was renamed:\na.jpg: \"../x0.jpg\" cannot be a file name"},
        {"empty name", "*", {".jpg"}, "No file was renamed:\n.jpg: The new name is empty."},
        // Found before the short name moved, and said with the long one
        // shortened, which a message box could not wrap.
        {"name too long for the file system", "*_copy_#", {QString(250, u'L') + ".jpg", "short.jpg"},
         "No file was renamed:\n" + QString(30, u'L') + "..." + QString(26, u'L')
             + ".jpg: the new name is too long for the file system (261 bytes, at most 255)."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString &f : QDir(files()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(files() + f);
        QStringList paths;
        for (const QString &f : row.files)
            paths << add(f);
        prompts.messages.clear();
        frmMain w(ini());
        // setText stands for a paste: it gets the slash past the key filter, so the refusal has to
        // come from the run itself.
        w.txtTemplate->setText(row.templ);
        // Only the row with the bare star removes extensions. The name ".jpg" has nothing before
        // its extension, so nothing at all is left of it.
        w.chkRemove->setChecked(row.templ == u"*");
        // For this row only a.jpg is dropped and numbering starts at 1, so the new name keep1.jpg
        // meets a file that is on disc but not in the list.
        if (row.templ == u"keep#") {
            w.DropPaths({paths[0]});
            w.txtStart->setText(QStringLiteral("1"));
        } else {
            w.DropPaths(paths);
        }
        // Yes is queued in case the run asks, so a refusal cannot be mistaken for a declined
        // question.
        prompts.answers = {QMessageBox::Yes};
        w.cmdRename->click();
        ASSERT_EQ(prompts.messages.size(), 1);
        EXPECT_TRUE(prompts.messages[0].startsWith(row.messageStart)) << prompts.messages[0].toStdString();
        // A message box wraps only between words; a longer word is cut off.
        for (const QString &word : prompts.messages[0].split(QRegularExpression(QStringLiteral("\\s"))))
            EXPECT_LT(word.size(), 80) << prompts.messages[0].toStdString();
        EXPECT_GT(w.ListView1->topLevelItemCount(), 0) << "the list stays";
        // The listing comes sorted by name while the row gives the order of dropping, so the
        // expected names are sorted too.
        QStringList expected = row.files;
        expected.sort();
        EXPECT_EQ(listing(), expected);
    }
}

TEST_F(PlivetWindow, CopyMode)
{
    const QString a = add("a.jpg");
    frmMain w(ini());
    // Copy mode makes the window taller. The size is kept to check at the end that leaving the
    // mode restores it exactly.
    const QSize renameSize = w.size();
    w.chkCopy->click();
    EXPECT_EQ(w.cmdRename->text(), QStringLiteral("Copy"));
    EXPECT_TRUE(w.txtDest->isEnabled());
    EXPECT_GT(w.size().height(), renameSize.height());

    w.txtTemplate->setText(QStringLiteral("n#"));
    w.DropPaths({a});
    // An empty destination is reported before anything is asked, which is why no question may have
    // been recorded.
    w.cmdRename->click();
    EXPECT_EQ(prompts.messages, QStringList{"Please specify copy destination."});
    EXPECT_TRUE(prompts.questions.isEmpty());

    // The test does not create this folder, so finding n0.jpg inside it later also shows that the
    // copy made it.
    const QString dest = m_dir.path() + QStringLiteral("/out");
    w.txtDest->setText(dest);
    // The copy question is answered with Ok, unlike the rename question, which takes Yes.
    prompts.answers = {QMessageBox::Ok};
    w.cmdRename->click();
    EXPECT_EQ(prompts.questions.last(), QStringLiteral("This will copy 1 files to the '%1' folder.").arg(dest));
    EXPECT_TRUE(QFile::exists(dest + "/n0.jpg"));
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);

    w.chkCopy->click();
    EXPECT_EQ(w.cmdRename->text(), QStringLiteral("Rename"));
    EXPECT_EQ(w.size(), renameSize);
    EXPECT_EQ(w.txtDest->text(), dest) << "leaving copy mode keeps the Save-in text";
}

TEST_F(PlivetWindow, MoveRemoveAndOptions)
{
    frmMain w(ini());
    w.txtTemplate->setText(QStringLiteral("#"));
    w.chkRemove->click();
    // With extensions removed, the option to force lower case is no longer offered.
    EXPECT_FALSE(w.chkForce->isEnabled());
    w.DropPaths({add("a"), add("b"), add("c")});
    EXPECT_EQ(column(w, 1), (QStringList{"0", "1", "2"}));

    w.ListView1->setCurrentItem(w.ListView1->topLevelItem(0));
    w.MoveItemUp(); // first: nothing
    EXPECT_EQ(column(w, 0), (QStringList{"a", "b", "c"}));
    // Swapping does not renumber: "a" takes its new name 0 along to the second row, which gives 1,
    // 0, 2.
    w.MoveItemDown();
    EXPECT_EQ(column(w, 0), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(column(w, 1), (QStringList{"1", "0", "2"})) << "new names move with their entries";
    // The moved entry stays current, so pressing the button repeatedly keeps moving the same file.
    EXPECT_EQ(w.ListView1->currentItem()->text(0), QStringLiteral("a"));
    w.ListView1->setCurrentItem(w.ListView1->topLevelItem(2));
    w.MoveItemDown(); // last: nothing
    EXPECT_EQ(column(w, 0), (QStringList{"b", "a", "c"}));

    // The current entry is still the last one, "c", because the refused move before left the
    // selection alone.
    w.RemoveSelectedFile();
    EXPECT_EQ(column(w, 0), (QStringList{"b", "a"}));
    prompts.answers = {QMessageBox::No};
    w.RemoveAllFiles();
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 2);
    prompts.answers = {QMessageBox::Yes};
    w.RemoveAllFiles();
    EXPECT_EQ(prompts.questions.last(), QStringLiteral("Remove all files from the list?"));
    EXPECT_EQ(w.ListView1->topLevelItemCount(), 0);

    // The preview form puts the picture beside the list, so the window becomes wider than it is
    // high.
    w.ToolbarButton("preview")->trigger();
    EXPECT_GT(w.width(), w.height());
}

TEST_F(PlivetWindow, AddFilesSkipsListedOnes)
{
    const QString a = add("a.jpg"), b = add("b.txt");
    frmMain w(ini());
    w.txtTemplate->setText(QStringLiteral("#"));
    // One inner list per dialog. The second returns a file already listed ahead of a new one, and
    // the new one must still get number 1; the empty list is what a cancelled dialog returns.
    prompts.files = {{a}, {b, a}, {}};
    w.ToolbarButton("add")->trigger();
    w.ToolbarButton("add")->trigger();
    w.ToolbarButton("add")->trigger(); // Cancel
    EXPECT_EQ(prompts.questions, (QStringList{"ChooseFiles Select Files", "ChooseFiles Select Files",
                                              "ChooseFiles Select Files"}));
    EXPECT_EQ(column(w, 0), (QStringList{"a.jpg", "b.txt"}));
    EXPECT_EQ(column(w, 1), (QStringList{"0.jpg", "1.txt"}));
    EXPECT_FALSE(w.IsBusy());
}

TEST_F(PlivetWindow, PicturePreview)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString jpeg = files() + "pic.jpg";
    ASSERT_TRUE(image.save(jpeg, "JPEG"));
    const QString text = add("notes.txt");
    frmMain w(ini());
    w.DropPaths({jpeg, text});
    // The signal is emitted directly, so the check does not depend on where the row is drawn or
    // whether the window is visible.
    emit w.ListView1->itemClicked(w.ListView1->topLevelItem(0), 0);
    EXPECT_FALSE(w.Image1->pixmap().isNull());
    // Selecting a file that is no picture must clear the previous one; otherwise the red image
    // would seem to belong to the text file.
    emit w.ListView1->itemClicked(w.ListView1->topLevelItem(1), 0);
    EXPECT_TRUE(w.Image1->pixmap().isNull());

    // A named pipe dropped on the list shows no picture and does not wait
    // for a writer.  The alarm only ends a run that hangs.
    const QString pipe = files() + "pipe.jpg";
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. The picture extension keeps the name from ruling the file out.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    w.DropPaths({pipe});
    ASSERT_EQ(w.ListView1->topLevelItemCount(), 3);
    // If the click blocked, SIGALRM would end the process after 60 seconds. alarm(0) cancels it so
    // that later tests are not hit.
    alarm(60);
    emit w.ListView1->itemClicked(w.ListView1->topLevelItem(2), 0);
    alarm(0);
    EXPECT_TRUE(w.Image1->pixmap().isNull());
}

// Every form (narrow and wide, rename and copy mode) and the Help window
// show their texts whole, also at a wider font; all six tool bar buttons
// show.
TEST_F(PlivetWindow, TextsAreWholeInEveryForm)
{
    // The body runs once per font size with a new window each time. An ASSERT in the lambda leaves
    // only that run, not the whole test.
    tamso::test::AtTwoFontSizes([&](const char *size) {
        SCOPED_TRACE(size);
        frmMain w(ini());
        w.show();
        EXPECT_EQ(tamso::test::CutTexts(&w), QStringList());
        for (const char *key : {"add", "remove", "clear", "up", "down", "preview"}) {
            QWidget *button = w.Toolbar1->widgetForAction(w.ToolbarButton(QString::fromLatin1(key)));
            ASSERT_NE(button, nullptr) << key;
            EXPECT_TRUE(button->isVisible()) << key;
            // A button that no longer fits is moved out of the bar's own area, so its geometry is
            // compared with the bar as well as its visibility.
            EXPECT_TRUE(w.Toolbar1->rect().contains(button->geometry())) << key;
        }
        // Both switches together give the largest form, wide and in copy mode, so the second look
        // for cut texts covers the controls they bring in.
        w.ToolbarButton("preview")->trigger();
        w.chkCopy->click();
        EXPECT_TRUE(w.txtDest->isVisible());
        EXPECT_TRUE(w.Frame1->isVisible());
        EXPECT_EQ(tamso::test::CutTexts(&w), QStringList());

        frmHelp help(&w, false);
        help.show();
        EXPECT_EQ(tamso::test::CutTexts(&help), QStringList());
        EXPECT_TRUE(help.Label2[1]->text().endsWith("Use * to insert original filename in pattern."));
    });
}

// A message box with a short text stays wide enough for the program title
// in its title bar: "2 of 4 files could not be renamed" once cut the
// caption to "Zandrel Adv...ced Rename".
TEST_F(PlivetWindow, MessageBoxesAreWideEnoughForTheirCaption)
{
    renamers::SetProgramTitle(QStringLiteral("Zandrel Advanced Rename"));
    tamso::test::AtTwoFontSizes([&](const char *size) {
        SCOPED_TRACE(size);
        frmMain w(ini());
        for (const QString &text : {QStringLiteral("OK"), QStringLiteral("2 of 4 files could not be renamed:\nr.txt")}) {
            const auto box = renamers::MakeMessageBox(&w, QMessageBox::Warning, text, QMessageBox::Ok);
            box->show();
            // The caption is measured in bold, because title bars are often drawn that way and
            // bold text is wider.
            QFont bold = box->font();
            bold.setBold(true);
            const int caption = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Zandrel Advanced Rename"));
            // Four title bar heights are allowed on top of the caption, as room for the icon and
            // buttons that share the bar.
            EXPECT_GE(box->width(), caption + 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight))
                << text.toStdString();
            box->hide();
        }
    });
}

// Widgets need a QApplication before the first form is built. The test defined below this function
// runs too, since tests register themselves before main starts.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The settings file is the program's own: a read-only one is made writable
// and saved; one that cannot be written at all is said once at close.
TEST_F(PlivetWindow, SettingsSavedThroughAReadOnlyFileAndAFailureSaidOnce)
{
    writeIni("[Settings]\r\nTemplate=old\r\n");
    ASSERT_TRUE(QFile::setPermissions(ini(), QFile::ReadOwner | QFile::ReadGroup));
    {
        frmMain w(ini());
        w.LoadSettings();
        w.txtTemplate->setText(QStringLiteral("new [#]"));
        w.close();
    }
    // The permission bit is checked as well as the text, because a privileged user could write a
    // read-only file without changing its rights.
    EXPECT_TRUE(QFileInfo(ini()).permissions() & QFile::WriteOwner);
    EXPECT_TRUE(iniText().contains("Template=new [#]"));
    EXPECT_TRUE(prompts.messages.isEmpty());

    // A path below a regular file cannot be created by any user, so this save fails even when the
    // tests run with full rights.
    const QString blocked = ini() + QStringLiteral("/plivet.ini"); // its folder is a file
    {
        frmMain w(blocked);
        w.LoadSettings();
        w.close();
    }
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("The settings could not be saved to '") + blocked + u'\''
                                            + u'.'});
}
