// The options dialog (Cancel stores nothing; OK stores every box, switches
// the grid lines and writes desktop entries that desktop-file-validate
// accepts, removing only our own), the tip of the day (tips files of 0, 1,
// 2 and many lines, a missing file), the shaped splash window and the
// About box (links, close label, Esc, drag).
#include "tests/browser/browser_rig.h"

#include "browser/dialogs/frmabout.h"
#include "browser/dialogs/frmconfig.h"
#include "browser/program/frmnew.h"
#include "browser/dialogs/frmtip.h"
#include "browser/program/main_dialogs.h"
#include "controls/list_view_helpers.h"
#include "platform/desktop_entry.h"
#include "tests/uncut_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <unistd.h>

namespace tamso::testing {

namespace {

// Points the desktop's data folder at a folder of the test.
class DataHome {
public:
    // The old value is read in the initializer list, before the body overwrites the variable, so
    // the destructor has something to put back.
    explicit DataHome(const QString &folder) : m_old(qgetenv("XDG_DATA_HOME"))
    {
        QDir().mkpath(folder);
        qputenv("XDG_DATA_HOME", folder.toUtf8());
    }
    // The variable belongs to the whole process, so the object must live until the last lookup of
    // the data folder in its test. Leaving the test's scope hands the earlier value to the next
    // one.
    ~DataHome() { qputenv("XDG_DATA_HOME", m_old); }

private:
    QByteArray m_old;
};

// Walks the whole tree below the folder and returns paths relative to it, sorted because a
// directory iterator promises no order. Empty subfolders add nothing, so an empty list means that
// no plain file was written.
QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Runs the options dialog without an event loop: the replaced run function hands the dialog to the
// test's script and returns the result that the script's clicks left behind. A test sets the
// script, calls the options hook and then looks at the window's settings.
class Options : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialogs = new MainDialogs(*rig.window);
        dialogs->ConnectHooks();
        // Captures the fixture, so a script can be swapped between two calls of the hook. A dialog
        // of another kind is answered as rejected and not counted.
        dialogs->run = [this](QDialog &d) {
            auto *config = qobject_cast<frmConfig *>(&d);
            if (!config)
                return int(QDialog::Rejected);
            ++shown;
            // Read before the script runs, because a script may move to another page.
            page = config->TabStrip1->currentIndex();
            if (script)
                script(*config);
            return config->result();
        };
    }

    MainRig rig;
    MainDialogs *dialogs = nullptr;
    // May stay empty: the dialog is then counted, its page noted, and its untouched result
    // returned.
    std::function<void(frmConfig &)> script;
    int shown = 0;
    // Zero-based index of the page that the last options dialog opened on; -1 until one has been
    // shown.
    int page = -1;
};

TEST_F(Options, CancelAndTheCloseBoxStoreNothing)
{
    DataHome home(rig.dir.filePath(QStringLiteral("data")));
    // A copy and not a reference, so it still holds the old values if the dialog writes to the
    // live settings.
    const AppSettings before = rig.window->Settings();
    for (const bool closeBox : {false, true}) {
        script = [closeBox](frmConfig &d) {
            // QDialog turns a close event into a rejection while it is visible, so the close box
            // pass needs the dialog on the screen.
            d.show();
            // Toggling makes each box differ from its stored flag whatever the default is, so a
            // dialog that stored as it went along would show up below.
            for (QCheckBox *box : d.findChildren<QCheckBox *>())
                box->toggle();
            d.cmbThumbQuality->setCurrentIndex(4);
            d.txtSave->setText(QStringLiteral("/elsewhere"));
            if (closeBox)
                d.close();
            else
                QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        };
        rig.window->hooks.options(1);
        EXPECT_EQ(rig.window->Settings().flags, before.flags);
        EXPECT_EQ(rig.window->Settings().savePath, before.savePath);
        // OK would write desktop entries below this folder; leaving the dialog in either of the
        // two other ways must not create a file there.
        EXPECT_TRUE(FilesBelow(rig.dir.filePath(QStringLiteral("data"))).isEmpty());
    }
}

TEST_F(Options, EachMenuItemOpensItsPageAndTheNewCatalogDialogTheCatalogPage)
{
    for (int tab = 0; tab <= 4; ++tab) {
        rig.window->hooks.options(tab);
        // Tab 0 stands for the dialog without a chosen page and gives the first one, as tab 1
        // does; from there the page is one less than the tab, so tab 4 gives page 3.
        EXPECT_EQ(page, tab == 0 ? 0 : tab - 1) << tab;
    }
    frmNew dialog(*rig.window, *dialogs, {});
    // The button reaches the same run function, since the new-catalog dialog was given the
    // fixture's dialogs object.
    QTest::mouseClick(dialog.cmdOptions, Qt::LeftButton);
    EXPECT_EQ(page, 1);
    // Five calls from the loop and one from the button.
    EXPECT_EQ(shown, 6);
}

TEST_F(Options, OkStoresEveryBoxAndTheFoldersAsTyped)
{
    DataHome home(rig.dir.filePath(QStringLiteral("data")));
    // The reference follows what OK stores, while the copy taken from it below keeps the values to
    // compare with.
    AppSettings &s = rig.window->Settings();
    // Every box the opposite of its default.
    const AppSettings defaults = s;
    script = [](frmConfig &d) {
        // Box gives null for a flag without a check box. The comparison below expects each flag
        // except ThumbQuality to have flipped, so a new flag that gets no box in the dialog makes
        // this test fail.
        for (int f = 0; f < kSettingFlagCount; ++f)
            if (QCheckBox *box = d.Box(SettingFlag(f)))
                box->toggle();
        d.cmbThumbQuality->setCurrentIndex(4);
        // The blanks and the missing folder are deliberate: the path has to be stored as typed,
        // neither trimmed nor checked for existence.
        d.txtOpen->setText(QStringLiteral(" /not/there "));
        d.txtCopy->setText(QStringLiteral("/copies"));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    };
    rig.window->hooks.options(0);
    for (int f = 0; f < kSettingFlagCount; ++f) {
        // ThumbQuality comes from the combo box and holds its index, 4; the other flags go from 1
        // to 0 or from 0 to 1.
        if (f == ThumbQuality)
            EXPECT_EQ(s.flags[f], 4);
        else
            EXPECT_EQ(s.flags[f], defaults.flags[f] ? 0 : 1) << f;
    }
    EXPECT_EQ(s.openPath, QStringLiteral(" /not/there "));
    EXPECT_EQ(s.copyPath, QStringLiteral("/copies"));
    // This box was not typed into, so OK must hand back the path it was filled with.
    EXPECT_EQ(s.savePath, defaults.savePath);
    // The grid lines follow at once.
    EXPECT_EQ(ListViewHasGridLines(rig.window->ListView1->detailView), s[ShowGrid] == 1);
    EXPECT_EQ(ListViewHasGridLines(rig.window->ListView2), s[ShowGrid] == 1);

    // The dialog shows what is stored.
    frmConfig again(s, nullptr, nullptr);
    // A second dialog built from the stored settings shows that loading is the reverse of storing,
    // flag by flag.
    for (int f = 0; f < kSettingFlagCount; ++f) {
        if (QCheckBox *box = again.Box(SettingFlag(f))) {
            EXPECT_EQ(box->isChecked(), s.flags[f] == 1) << f;
        }
    }
    EXPECT_EQ(again.cmbThumbQuality->currentText(), QStringLiteral("Best"));
    EXPECT_EQ(again.txtOpen->text(), s.openPath);
}

TEST_F(Options, OkWritesValidDesktopEntriesAndRemovesOnlyOurOwn)
{
    const QString data = rig.dir.filePath(QStringLiteral("data"));
    DataHome home(data);
    // Another program's entry for favorites lists.
    const QString foreign = data + QStringLiteral("/applications/other-tmf.desktop");
    QDir().mkpath(data + QStringLiteral("/applications"));
    {
        // The inner block closes the file at its end, so the entry is complete on disk before the
        // dialog looks at the folder.
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // It claims the same MIME type as our favorites entry, so a removal that went by type
        // instead of by file name would take it along.
        f.write("[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=application/x-tamso-favorites;\n");
    }
    AppSettings &s = rig.window->Settings();
    // Ticks or unticks the listed boxes and presses OK. The script holds the list by reference,
    // which works because the hook runs the script before apply returns; it must not be run again
    // after that.
    auto apply = [&](std::initializer_list<std::pair<SettingFlag, bool>> flags) {
        script = [&flags](frmConfig &d) {
            for (const auto &[flag, on] : flags)
                d.Box(flag)->setChecked(on);
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        };
        rig.window->hooks.options(3);
    };
    // Six boxes ticked, one desktop entry for each.
    apply({{ShellTMC, true}, {ShellTMS, true}, {ShellTMF, true}, {ShellFolders, true}, {ShellNFO, true}, {ShellFiles, true}});
    const QStringList ours = OurDesktopEntries();
    EXPECT_EQ(ours.size(), 6) << ours.join(u' ').toStdString();
    for (const QString &entry : ours) {
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {data + QStringLiteral("/applications/") + entry});
        // False as well when the validator cannot be started, so the tool has to be installed for
        // this test to pass.
        ASSERT_TRUE(validate.waitForFinished(20000));
        EXPECT_EQ(validate.exitCode(), 0) << entry.toStdString() << ": " << validate.readAll().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/mime/packages/tamso-tamso-catalog.xml")));

    // Five of the six go and the search entry stays, which shows that the boxes are handled
    // separately and that a second OK can undo the first.
    apply({{ShellTMC, false}, {ShellTMS, true}, {ShellTMF, false}, {ShellFolders, false}, {ShellNFO, false}, {ShellFiles, false}});
    EXPECT_EQ(OurDesktopEntries(), QStringList{QStringLiteral("tamso-tamso-search.desktop")});
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/mime/packages/tamso-tamso-catalog.xml")));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_EQ(s[ShellTMS], 1);
    EXPECT_EQ(s[ShellTMC], 0);
}

// --- two programs of one user ------------------------------------------------------

// The test program run again as one of two programs on one settings folder:
// the role and the folder come in these variables.
constexpr char kRoleVariable[] = "TAMSO_TEST_PROGRAM_ROLE";
constexpr char kHomeVariable[] = "TAMSO_TEST_PROGRAM_HOME";

// Starts this same executable in a role and waits for it. True means a normal end with exit code
// 0; a crash, a failed start, a timeout of five minutes or one of RunRole's error codes gives
// false.
bool RunProgram(const QString &role, const QString &home)
{
    // Copying the parent's environment is what carries the crash switch and the offscreen platform
    // down to the child.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kRoleVariable), role);
    environment.insert(QLatin1String(kHomeVariable), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    // A program that dies on purpose cannot remove its own temporary folders:
    // they go inside the home, which the test removes.
    const QString temp = home + QStringLiteral("/tmp");
    QDir().mkpath(temp);
    environment.insert(QStringLiteral("TMPDIR"), temp);
    QProcess program;
    program.setProcessEnvironment(environment);
    // The child's output goes straight to this program's, so its complaints can be read in the
    // test log.
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(), {});
    return program.waitForFinished(300000) && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
}

// "first": a program that runs while "second" (or "second-crash") starts,
// ticks an option, adds a favorites folder and ends (or dies right after the
// options' OK); then it changes an option of its own and exits.
int RunRole(const QString &role, const QString &home)
{
    // Both roles are given the same home, and with it the same settings and favorites files.
    MainRig rig(false, home);
    if (role == QLatin1String("first")) {
        // The presence of the variable counts, not its value, which is why the test removes it
        // instead of setting it to zero.
        const bool crash = qEnvironmentVariableIsSet("TAMSO_TEST_SECOND_CRASHES");
        // Blocks until the second program has ended, while this one keeps the settings it started
        // with. Code 2 tells a failed second program from an unexpected message (3) or a folder
        // that was not made (4).
        if (!RunProgram(crash ? QStringLiteral("second-crash") : QStringLiteral("second"), home))
            return 2;
        // Changed in memory without the dialog, so it reaches the file through the save on
        // closing.
        rig.window->Settings()[ShowGrid] = 1;
        rig.window->close();
        return rig.prompts.messages.isEmpty() ? 0 : 3;
    }
    auto *dialogs = new MainDialogs(*rig.window);
    dialogs->ConnectHooks();
    dialogs->run = [](QDialog &d) {
        if (auto *config = qobject_cast<frmConfig *>(&d)) {
            config->Box(ThumbPicture)->setChecked(true);
            QTest::mouseClick(config->cmdOK, Qt::LeftButton);
        }
        return d.result();
    };
    rig.window->hooks.options(2);
    // Leaves without closing the window or running destructors, so whatever the test finds in the
    // file later was written by OK itself.
    if (role == QLatin1String("second-crash"))
        ::_exit(0);
    rig.prompts.inputs = {QStringLiteral("Trip")};
    if (rig.window->FavoritesCmds().NewFavoritesFolder(0) < 0)
        return 4;
    rig.window->close();
    return rig.prompts.messages.isEmpty() ? 0 : 3;
}

// One program changes an option while another runs; the other exits last
// and keeps the change (and its own).  Options are in the file from OK on,
// so a program that dies afterwards loses none of them.
TEST(TwoPrograms, AnOptionChangedByOneSurvivesTheOthersExit)
{
    for (const bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "the second program dies" : "the second program exits");
        // A new home for each pass, so the second cannot pass on settings left by the first.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        if (crash)
            qputenv("TAMSO_TEST_SECOND_CRASHES", "1");
        else
            qunsetenv("TAMSO_TEST_SECOND_CRASHES");
        ASSERT_TRUE(RunProgram(QStringLiteral("first"), home.path()));
        // Taken away again at once, so no program started later inherits the switch.
        qunsetenv("TAMSO_TEST_SECOND_CRASHES");

        AppSettings read;
        QString last;
        LoadSettings(home.filePath(QStringLiteral("cfg/tamso.ini")), QStringLiteral("1.0"), home.filePath(QStringLiteral("docs")),
                     read, last);
        // ThumbPicture was stored by the second program and ShowGrid by the first, which wrote
        // last: the later save must not have put the older ThumbPicture back.
        EXPECT_EQ(read[ThumbPicture], 1);
        EXPECT_EQ(read[ShowGrid], 1);
        FavoritesList favorites;
        const bool haveFavorites = ReadFavoritesFile(home.filePath(QStringLiteral("cfg/tamso.tmf")), favorites);
        // Favorites are saved on exit, unlike the options, so the folder is expected exactly when
        // the second program ended normally. Index 0 is the root, hence the comparison with zero.
        EXPECT_EQ(haveFavorites && FindFavoritesFolder(favorites, QStringLiteral("Favorites\\Trip\\")) > 0, !crash);
    }
}

// --- tip of the day ---------------------------------------------------------------

struct ParseCase {
    const char *what;
    QByteArray bytes;
    QStringList tips;
};

TEST(TipOfTheDay, TipsAreTheFilesLines)
{
    // A line end closes a line and does not open another: the CR LF case yields two tips, not a
    // third empty one. Bytes that are not valid UTF-8, such as a lone E9, are read as
    // Windows-1252.
    const ParseCase cases[] = {
        {"empty", "", {}},
        {"one without a line end", "only", {"only"}},
        {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
        {"LF only, an empty line counts", "a\n\nb\n", {"a", "", "b"}},
        {"Windows-1252", "caf\xe9 \x80", {QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac")}},
        {"UTF-8", "caf\xc3\xa9", {QString::fromUtf8("caf\xc3\xa9")}},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(ParseTips(c.bytes), c.tips) << c.what;
}

TEST(TipOfTheDay, NextTipIsAnotherOneWheneverThereIsOne)
{
    // Tips are numbered from 1, so 0 stands for none.
    EXPECT_EQ(PickTipIndex(0, 0, 0.5), 0);
    // With a single tip there is no other to pick, so the current one comes again.
    for (const double r : {0.0, 0.5, 0.999999})
        EXPECT_EQ(PickTipIndex(1, 1, r), 1);
    // The random number runs from 0 up to just below 1; the largest value must not be rounded to a
    // tip past the last.
    for (const double r : {0.0, 0.5, 0.999999}) {
        EXPECT_EQ(PickTipIndex(2, 1, r), 2);
        EXPECT_EQ(PickTipIndex(2, 2, r), 1);
        for (int current = 1; current <= 7; ++current) {
            const int next = PickTipIndex(7, current, r);
            EXPECT_NE(next, current);
            EXPECT_GE(next, 1);
            EXPECT_LE(next, 7);
        }
        // Current 0 means that no tip has been shown yet, so none has to be left out.
        const int first = PickTipIndex(7, 0, r);
        EXPECT_GE(first, 1);
        EXPECT_LE(first, 7);
    }
    // Every other tip can come.
    QSet<int> seen;
    // The numbers are the middles of six equal parts, 0.083, 0.25 and so on to 0.917. Each part
    // must belong to one of the six other tips, so six draws give six different results and 3 is
    // left out.
    for (int i = 0; i < 6; ++i)
        seen << PickTipIndex(7, 3, (i + 0.5) / 6);
    EXPECT_EQ(seen, (QSet<int>{1, 2, 4, 5, 6, 7}));
}

TEST(TipOfTheDay, WindowWithFewOrManyTipsOrNoFile)
{
    QTemporaryDir dir;
    struct Case {
        int lines;
        bool nextEnabled;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{9, true}}) {
        SCOPED_TRACE(c.lines);
        const QString file = dir.filePath(QStringLiteral("tips%1.txt").arg(c.lines));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (int i = 1; i <= c.lines; ++i)
            out.write(QStringLiteral("Tip number %1\r\n").arg(i).toUtf8());
        out.close();
        // The dialog keeps a reference to this byte and writes the box's state into it when it
        // closes.
        uint8_t showTips = 1;
        frmTip tip(showTips, file, nullptr);
        EXPECT_EQ(tip.Tips().size(), c.lines);
        EXPECT_EQ(tip.cmdNextTip->isEnabled(), c.nextEnabled);
        EXPECT_TRUE(tip.chkLoadTipsAtStartup->isChecked());
        QString shown = tip.lblTipText->text();
        EXPECT_EQ(shown.isEmpty(), c.lines == 0);
        // Compares with the tip just before, not with all earlier ones: with two tips the texts
        // simply alternate.
        for (int click = 0; click < 5 && c.nextEnabled; ++click) {
            QTest::mouseClick(tip.cmdNextTip, Qt::LeftButton);
            EXPECT_NE(tip.lblTipText->text(), shown);
            shown = tip.lblTipText->text();
        }
        // Clicking a disabled Next Tip changes nothing (and never waits).
        if (!c.nextEnabled) {
            // Called directly, because a disabled button ignores the click. With no tip or one it
            // has to return instead of drawing until a different one comes.
            tip.PickNextTip();
            EXPECT_EQ(tip.lblTipText->text(), shown);
        }
        tip.chkLoadTipsAtStartup->setChecked(false);
        tip.show();
        tip.close(); // the close box
        EXPECT_EQ(showTips, 0);
    }

    // A missing file: a sentence in the tip's place, tips off, no Next.
    uint8_t showTips = 1;
    frmTip missing(showTips, dir.filePath(QStringLiteral("none.txt")), nullptr);
    EXPECT_EQ(missing.lblTipText->text(), QStringLiteral("That the TIPOFDAY.TXT file was not found?"));
    EXPECT_FALSE(missing.chkLoadTipsAtStartup->isChecked());
    EXPECT_FALSE(missing.cmdNextTip->isEnabled());
    // OK stores the box as it stands; it was unticked by the missing file, so the byte goes from 1
    // to 0.
    QTest::mouseClick(missing.cmdOK, Qt::LeftButton);
    EXPECT_EQ(showTips, 0);
    // Closing with the box ticked turns the tips on.
    frmTip again(showTips, dir.filePath(QStringLiteral("tips2.txt")), nullptr);
    again.chkLoadTipsAtStartup->setChecked(true);
    // Escape stores the box too: it is a way of closing here, not a cancel.
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_EQ(showTips, 1);
}

TEST(TipOfTheDay, TheProgramsTipsFileIsReadFromTheDataFolder)
{
    MainRig rig;
    auto *dialogs = new MainDialogs(*rig.window);
    dialogs->ConnectHooks();
    // The file must be in place before the hook runs. It is the real tips file, and the folder
    // path already ends with a separator.
    QFile::copy(QStringLiteral(TAMSO_SOURCE_DIR "/resources/tips/TIPOFDAY.TXT"),
                rig.paths.appFolder + QStringLiteral("TIPOFDAY.TXT"));
    int tips = 0;
    // Counts the tips while the dialog exists and returns without showing it. The cast is used
    // unchecked, so the hook must open a tip window.
    dialogs->run = [&](QDialog &d) {
        tips = int(qobject_cast<frmTip *>(&d)->Tips().size());
        return 0;
    };
    rig.window->hooks.showTip();
    // A lower bound, so tips can be added to the file without touching the test.
    EXPECT_GE(tips, 10);
}

TEST_F(Options, NoTextOfTheNewCatalogOptionsTipOrAboutWindowsIsCut)
{
    QTemporaryDir dir;
    const QString tips = dir.filePath(QStringLiteral("tips.txt"));
    QFile::copy(QStringLiteral(TAMSO_SOURCE_DIR "/resources/tips/TIPOFDAY.TXT"), tips);
    RecordingDesktop desktop;
    // The windows are built inside the callback, so each font size gets widgets laid out with that
    // size.
    test::AtLargerFontSizes([&](const char *size) {
        SCOPED_TRACE(size);
        std::vector<std::unique_ptr<QDialog>> windows;
        windows.push_back(std::make_unique<frmNew>(*rig.window, *dialogs, std::function<void()>{}));
        windows.push_back(std::make_unique<frmConfig>(rig.window->Settings(), nullptr, nullptr));
        uint8_t showTips = 0;
        windows.push_back(std::make_unique<frmTip>(showTips, tips, nullptr));
        windows.push_back(std::make_unique<frmAbout>(QStringLiteral("1.0.12"), QStringLiteral("https://www.tamsorin.net"),
                                                     desktop, nullptr));
        for (const auto &window : windows) {
            window->show();
            if (auto *config = qobject_cast<frmConfig *>(window.get())) {
                // Pages are numbered from 1 here. Each is brought to the front before it is
                // measured, since a page behind another has no settled layout.
                for (int page = 1; page <= 4; ++page) {
                    config->ShowTabPane(page);
                    EXPECT_EQ(test::CutTexts(config), QStringList()) << "page " << page;
                }
            } else {
                EXPECT_EQ(test::CutTexts(window.get()), QStringList()) << window->objectName().toStdString();
            }
            // The About box keeps its outline: its texts fit inside it.
            if (auto *about = qobject_cast<frmAbout *>(window.get())) {
                EXPECT_LE(about->minimumSizeHint().height(), about->height());
                EXPECT_LE(about->minimumSizeHint().width(), about->width());
            }
        }
    });
}

// --- splash and About -------------------------------------------------------------

TEST(ShapedWindows, SplashIsADiscAboveAllAndClosesItself)
{
    frmSplash splash(QStringLiteral("1.0"));
    EXPECT_FALSE(splash.mask().isEmpty());
    // The centre belongs to the shape and a point near the corner does not, which together tell a
    // disc from a full rectangle.
    EXPECT_TRUE(splash.mask().contains(QPoint(splash.width() / 2, splash.height() / 2)));
    EXPECT_FALSE(splash.mask().contains(QPoint(3, 3))) << "the corners are cut away";
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.Timer1->interval(), 500);
    splash.show();
    // Keeps the event loop running, without which the timer could not fire. It goes on as soon as
    // the window is gone; five seconds is just the limit for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 5000);
    EXPECT_EQ(splash.result(), QDialog::Accepted);
}

TEST(ShapedWindows, AboutOpensItsLinksClosesAndIsDragged)
{
    RecordingDesktop desktop;
    frmAbout about(QStringLiteral("1.2.3"), QStringLiteral("https://www.tamsorin.net"), desktop, nullptr);
    EXPECT_FALSE(about.mask().isEmpty());
    EXPECT_FALSE(about.mask().contains(QPoint(0, 0))) << "rounded corners";
    EXPECT_TRUE(about.Label1->text().startsWith(QStringLiteral("Tamsorin Version 1.2.3\n\n")));
    about.show();

    QTest::mouseClick(about.lblWeb, Qt::LeftButton);
    QTest::mouseClick(about.lblZandrel, Qt::LeftButton);
    QTest::mouseClick(about.lblContributor, Qt::LeftButton);
    // The calls are listed in the order of the clicks. In the mail links blanks and angle brackets
    // must arrive percent-encoded, as %20, %3C and %3E.
    EXPECT_EQ(desktop.calls,
              (QStringList{QStringLiteral("OpenUrl https://www.tamsorin.net"),
                           QStringLiteral("OpenUrl mailto:Tamsorin%20developers%3Cmakers@tamsorin.net%3E"),
                           QStringLiteral("OpenUrl mailto:Ilse%20Marrow%3Cilse.marrow@tamsorin.net%3E")}));
    // A release outside the label is no click.
    QTest::mouseRelease(about.lblWeb, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(desktop.calls.size(), 3);

    // Hovering a link underlines it; the close label lights up.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // The events are sent by hand, as no real pointer moves over an offscreen window.
    QApplication::sendEvent(about.lblWeb, &enter);
    EXPECT_TRUE(about.lblWeb->font().underline());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(about.lblWeb, &leave);
    EXPECT_FALSE(about.lblWeb->font().underline());
    QApplication::sendEvent(about.lblClose, &enter);
    EXPECT_EQ(about.lblClose->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_TRUE(about.lblClose->autoFillBackground());
    QApplication::sendEvent(about.lblClose, &leave);
    EXPECT_EQ(about.lblClose->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Dragged by its background.
    const QPoint start = about.pos();
    QTest::mousePress(&about, Qt::LeftButton, {}, QPoint(300, 180));
    // Built by hand so that the left button counts as held during the move. The global position is
    // worked out before the window moves.
    QMouseEvent move(QEvent::MouseMove, QPointF(340, 210), about.mapToGlobal(QPointF(340, 210)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(&about, &move);
    QTest::mouseRelease(&about, Qt::LeftButton, {}, QPoint(340, 210));
    // From (300, 180) to (340, 210) is 40 to the right and 30 down, and the window has to follow
    // by just that.
    EXPECT_EQ(about.pos(), start + QPoint(40, 30));

    QTest::mouseClick(about.lblClose, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    EXPECT_EQ(about.result(), QDialog::Accepted);

    frmAbout esc(QStringLiteral("1.0"), QStringLiteral("https://www.tamsorin.net"), desktop, nullptr);
    esc.show();
    QTest::keyClick(&esc, Qt::Key_Escape);
    EXPECT_FALSE(esc.isVisible());
}

} // namespace

} // namespace tamso::testing

int main(int argc, char **argv)
{
    // Must be set before the application object exists, because its constructor picks the
    // platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed style keeps the measured text sizes independent of the desktop's theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    // Comes after the application object, since a role opens windows, and before the test
    // framework, so a child plays its role instead of running the tests and starting children of
    // its own.
    if (const QString role = qEnvironmentVariable(tamso::testing::kRoleVariable); !role.isEmpty())
        return tamso::testing::RunRole(role, qEnvironmentVariable(tamso::testing::kHomeVariable));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
