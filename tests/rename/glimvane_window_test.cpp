/*
 * Drives the rename window through its widgets, on a settings file in a temporary folder, with
 * scripted prompts that record the messages. A window takes the ini path and an EXIF reader when
 * built, so stored settings are tested by writing the ini first, and saved ones by closing one
 * window and building another on the same path. Runs are started through the OK button, and their
 * outcome is read from the recorded messages and the files on disk. The file has its own main
 * because widgets need a QApplication.
 */
#include "exif_jpeg.h"
#include "rename/glimvane/exif_dates.h"
#include "rename/glimvane/frmmain.h"
#include "rename/rename_prompts.h"
#include "tests/uncut_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace glimvane;

namespace {

// gtest builds a new fixture for each test, so the message list and the folder start out empty
// every time.
class GlimvaneWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty root path.
        ASSERT_TRUE(m_dir.isValid());
        renamers::SetPrompts(&prompts);
    }
    // gtest calls TearDown before it destroys the fixture, so the pointer is taken back while
    // prompts still exists.
    void TearDown() override { renamers::SetPrompts(nullptr); }

    QString ini() const { return m_dir.path() + QStringLiteral("/gmv.ini"); }
    QString root() const { return m_dir.path() + u'/'; }
    // Call it before building the window that should see the text. The file is closed when f goes
    // out of scope, so the whole text is on disk by then.
    void writeIni(const QByteArray &text)
    {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Makes an empty file with its parent folders and returns its full path. Section 0 to -2 drops
    // the last part: "Photos/Trip/IMG_1.JPG" needs "Photos/Trip" under the root.
    QString touch(const QString &rel)
    {
        const QString p = root() + rel;
        QDir().mkpath(p.section(u'/', 0, -2));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return p;
    }

    renamers::ScriptedRenamePrompts prompts;
    QTemporaryDir m_dir;
};

// A reader that fails for whatever file it is given, so a run without force has no date to rename
// by.
ExifDateReader NoExif()
{
    return [](const QString &, ExifDateTags &) { return false; };
}

} // namespace

TEST_F(GlimvaneWindow, FirstStartDefaultsAndSettingsRoundTrip)
{
    {
        // No ini file exists yet, so the checks below see the design values.
        frmMain w(ini(), NoExif());
        EXPECT_TRUE(w.txtFolder->text().isEmpty());
        EXPECT_EQ(w.cmbTemplate->currentIndex(), 0);
        EXPECT_EQ(w.cmbTemplate->count(), 10);
        EXPECT_EQ(w.cmbType->currentText(), QStringLiteral("JPEG Image (*.jpg)"));
        EXPECT_FALSE(w.chkSubFolder->isChecked());
        EXPECT_FALSE(w.chkForce->isChecked());
        EXPECT_FALSE(w.chkOnTop->isChecked());
        EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Six digits, a separator and six digits make 13 characters.
        EXPECT_EQ(w.lblSample->text().size(), 13) << "a sample of YYMMDD-hhmmss";

        // The values set here differ from the defaults above, so the second window can only show
        // them if they were stored.
        w.txtFolder->setText(QStringLiteral("/photos/2008"));
        w.cmbTemplate->setCurrentIndex(9);
        w.cmbType->setCurrentIndex(1);
        w.chkSubFolder->setChecked(true);
        w.chkOnTop->setChecked(true);
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        w.close();
    }
    // The first window is closed and destroyed by now; this one knows its values from the ini
    // alone.
    frmMain again(ini(), NoExif());
    EXPECT_EQ(again.txtFolder->text(), QStringLiteral("/photos/2008"));
    EXPECT_EQ(again.cmbTemplate->currentIndex(), 9);
    // Template 9 is the long form, as in "2008-02-23 16-55-04": 10 for the date, 1 blank, 8 for
    // the time.
    EXPECT_EQ(again.lblSample->text().size(), 19) << "the sample follows the stored template";
    EXPECT_EQ(again.cmbType->currentIndex(), 1);
    EXPECT_TRUE(again.chkSubFolder->isChecked());
    EXPECT_FALSE(again.chkForce->isChecked());
    EXPECT_TRUE(again.chkOnTop->isChecked());
    again.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(again.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    again.close();
}

TEST_F(GlimvaneWindow, StoredValuesThatDoNotFit)
{
    struct Row {
        const char *name;
        QByteArray ini;
        int templ;
        int type;
        bool sub;
    };
    // The ten templates have indexes 0 to 9, so 10 is the first that does not fit. -1 does fit: it
    // is the combo box's own value for no selection. For the check box "yes", 5 and 1 all tick it,
    // 0 does not.
    const Row rows[] = {
        {"not a number", "[Settings]\nTemplate=abc\nFileType=x\nIncludeSubFolder=yes\n", 0, 0, true},
        {"index past the list", "[Settings]\nTemplate=10\nFileType=2\nIncludeSubFolder=5\n", 0, 0, true},
        {"no selection", "[Settings]\nTemplate=-1\nFileType=-1\nIncludeSubFolder=1\n", -1, -1, true},
        {"in range", "[Settings]\nTemplate=3\nFileType=1\nIncludeSubFolder=0\n", 3, 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        writeIni(row.ini);
        // The stored values are read while the window is built, so each row needs its own window.
        frmMain w(ini(), NoExif());
        EXPECT_EQ(w.cmbTemplate->currentIndex(), row.templ);
        EXPECT_EQ(w.cmbType->currentIndex(), row.type);
        EXPECT_EQ(w.chkSubFolder->isChecked(), row.sub) << "a value that does not fit leaves the design value";
    }
}

TEST_F(GlimvaneWindow, CommandLineAndDrops)
{
    const QString photo = touch("Photos/Trip/IMG_1.JPG");
    const QString other = touch("Photos/Other/x.jpg");
    // With a stored path, a line that is ignored can be told from one that empties the field.
    writeIni("[Settings]\nPath=/stored\n");
    struct Row {
        const char *name;
        QString line;
        QString expected;
    };
    // The command line gives the parent of whatever exists there, even for a folder; a dropped
    // folder further down is taken as it is.
    const Row rows[] = {
        {"a picture gives its folder", photo, root() + "Photos/Trip"},
        {"blanks around it are dropped", "  " + photo + "  ", root() + "Photos/Trip"},
        {"a folder gives the folder that holds it", root() + "Photos/Trip", root() + "Photos"},
        {"nothing there: the stored path stays", root() + "missing.jpg", "/stored"},
        {"empty: the stored path stays", "", "/stored"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        frmMain w(ini(), NoExif());
        w.TakeCommandLine(row.line);
        EXPECT_EQ(w.txtFolder->text(), row.expected);
    }

    frmMain w(ini(), NoExif());
    // The second path lies in Photos/Trip, so Photos/Other can only come from the first.
    w.DropPaths({other, photo});
    EXPECT_EQ(w.txtFolder->text(), root() + "Photos/Other") << "the first dropped file's folder";
    w.DropPaths({root() + "Photos/Trip"});
    EXPECT_EQ(w.txtFolder->text(), root() + "Photos/Trip") << "a dropped folder is used itself";
    w.DropPaths({});
    EXPECT_EQ(w.txtFolder->text(), root() + "Photos/Trip");
}

TEST_F(GlimvaneWindow, RunMessages)
{
    // Each of the four starts below must add just one message, in this order.
    frmMain w(ini(), NoExif());
    w.cmdOK->click();
    w.txtFolder->setText(root() + "missing");
    w.cmdOK->click();
    QDir().mkpath(root() + "empty");
    w.txtFolder->setText(root() + "empty");
    QTest::keyClick(w.txtFolder, Qt::Key_Return); // OK is the default button
    // The picture is found, but NoExif gives no date and force is off, so it keeps its name.
    touch("plain/a.jpg");
    w.txtFolder->setText(root() + "plain");
    w.cmdOK->click();
    EXPECT_EQ(prompts.messages,
              (QStringList{"Please select a folder.",
                           "The selected folder does not exists. Please select a different folder.",
                           "There are no files to rename.", "No file was renamed."}));
    EXPECT_FALSE(w.IsRunning());
}

TEST_F(GlimvaneWindow, RunRenamesTaggedPictures)
{
    if (!renamers_test::HaveExiftool())
        GTEST_SKIP() << "exiftool is not installed";
    QDir().mkpath(root() + "shots/sub");
    ASSERT_TRUE(renamers_test::MakeJpeg(root() + "shots/IMG_1.JPG", {"ModifyDate=2008:02:23 16:55:04"}));
    ASSERT_TRUE(renamers_test::MakeJpeg(root() + "shots/sub/IMG_2.JPG", {"DateTimeOriginal=2008:02:23 16:55:04"}));
    ASSERT_TRUE(renamers_test::MakeJpeg(root() + "shots/IMG_3.JPG", {}));

    frmMain w(ini(), MakeExifDateReader());
    w.txtFolder->setText(root() + "shots");
    w.chkSubFolder->setChecked(true);
    // The click returns after the run has ended, so the results can be checked at once.
    w.cmdOK->click();
    EXPECT_EQ(prompts.messages, QStringList{"The rename process is completed."});
    EXPECT_EQ(QDir(root() + "shots").entryList(QDir::Files, QDir::Name),
              (QStringList{"080223-165504.jpg", "IMG_3.JPG"}));
    // The same second in two folders is no clash: neither name gets a number added.
    EXPECT_EQ(QDir(root() + "shots/sub").entryList(QDir::Files), QStringList{"080223-165504.jpg"});
}

// Laid out by its contents: nothing is cut at a wider font, and the window
// starts in the middle of the screen.
TEST_F(GlimvaneWindow, TextsAreWholeAndTheWindowIsCentred)
{
    tamso::test::AtTwoFontSizes([&](const char *size) {
        SCOPED_TRACE(size);
        frmMain w(ini(), NoExif());
        w.show();
        EXPECT_EQ(tamso::test::CutTexts(&w), QStringList());
        ASSERT_NE(w.screen(), nullptr);
        // The distances in x and y are added: 2 and 2 pass, 3 and 2 do not.
        EXPECT_LE((w.geometry().center() - w.screen()->availableGeometry().center()).manhattanLength(), 4);
    });
}

// TEST_F registers its test before main starts, so the one written below main runs as well.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The settings file is the program's own: a read-only one is made writable
// and saved; one that cannot be written at all is said once at close.
TEST_F(GlimvaneWindow, SettingsSavedThroughAReadOnlyFileAndAFailureSaidOnce)
{
    writeIni("[Settings]\r\nPath=/old\r\n");
    // No one has write permission now, so saving needs the owner's permission put back first.
    ASSERT_TRUE(QFile::setPermissions(ini(), QFile::ReadOwner | QFile::ReadGroup));
    {
        frmMain w(ini(), NoExif());
        w.txtFolder->setText(QStringLiteral("/photos/new"));
        w.close();
    }
    EXPECT_TRUE(QFileInfo(ini()).permissions() & QFile::WriteOwner);
    frmMain again(ini(), NoExif());
    EXPECT_EQ(again.txtFolder->text(), QStringLiteral("/photos/new"));
    EXPECT_TRUE(prompts.messages.isEmpty());

    // A path below a plain file cannot be created whatever the permissions are, so this also fails
    // for root.
    const QString blocked = ini() + QStringLiteral("/gmv.ini"); // its folder is a file
    {
        frmMain w(blocked, NoExif());
        w.close();
    }
    // The list was empty before this window, so closing and destroying it together gave one
    // message.
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("The settings could not be saved to '") + blocked + u'\''
                                            + u'.'});
}
