// The playlist generator, the folder-tree text, printing and the two
// wizards, each from the main window's command.
#include "tests/browser/browser_rig.h"

#include "browser/export/export_jobs.h"
#include "browser/export/export_commands.h"
#include "browser/export/frmexport.h"
#include "browser/export/frmplaylist.h"
#include "browser/export/frmprint.h"
#include "browser/export/frmtree.h"
#include "browser/export/frmwizard.h"
#include "catalog/catalog_store.h"
#include "common/file_times.h"
#include "controls/small_controls.h"
#include "platform/app_paths.h"
#include "scan/operations/old_formats.h"
#include "scan/views/catalog_tree_model.h"
#include "tests/catalog/catalog_fixture.h"
#include "tests/scan/operations/old_format_bytes.h"
#include "tests/uncut_texts.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

namespace tamso::testing {

namespace {

// A file that cannot be opened reads as empty, just like a file with no bytes. Tests that care
// whether a file exists check that separately or compare against known content.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens a main window through the rig and connects the export commands to its hooks, so that a
// test starts a command as the window would. The tests then set commands->run, which receives the
// dialog in place of a user: the test works its controls and returns the result the command goes
// on with.
class ExportTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts hold sizes grouped with commas, such as "4,883 KB", so the default
        // locale is fixed and the machine's own settings do not matter.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        rig.Open();
        // The commands take a reference to the window, so rig.Open() has to come first; the hooks
        // do nothing for these commands until ConnectHooks() has run.
        commands = new ExportCommands(*rig.window, nullptr);
        commands->ConnectHooks();
    }

    MainRig rig;
    ExportCommands *commands = nullptr;
};

// An entry with no title gets a null string for it, so a test names a title just where it wants
// one.
FileEntry Song(const QString &name, const QString &size, const QString &title = QString())
{
    FileEntry f = File(name, size);
    f.title = title;
    return f;
}

} // namespace

// --- playlists -----------------------------------------------------------------------

TEST(Playlist, M3uAndPlsByteForByte)
{
    // The three entries cover a Windows folder, a name with no extension and a non-ASCII name with
    // its extension in upper case. Each folder path already ends in its separator, so the written
    // path is the folder followed directly by the name.
    const QList<PlaylistEntry> entries = {
        {QStringLiteral("01 Intro.mp3"), QStringLiteral("E:\\Music\\")},
        {QStringLiteral("no extension"), QStringLiteral("/media/anna/CD/Rock/")},
        {QStringLiteral("Café.MP3"), QStringLiteral("/media/anna/CD/")},
    };
    // The title is the name without its extension, and a name that has none is kept whole. The
    // text is UTF-8, so the é becomes the two bytes C3 A9, and each line, the last included, ends
    // in CR LF.
    EXPECT_EQ(BuildM3uPlaylist(entries), QByteArray("#EXTM3U\r\n"
                                                    "#EXTINF:0,01 Intro\r\n"
                                                    "E:\\Music\\01 Intro.mp3\r\n"
                                                    "#EXTINF:0,no extension\r\n"
                                                    "/media/anna/CD/Rock/no extension\r\n"
                                                    "#EXTINF:0,Caf\xC3\xA9\r\n"
                                                    "/media/anna/CD/Caf\xC3\xA9.MP3\r\n"));
    // Entries are numbered from 1 and each has three lines sharing that number. The count at the
    // end has to match the last number, here 3, and the length is written as 0.
    EXPECT_EQ(BuildPlsPlaylist(entries), QByteArray("[playlist]\r\n"
                                                    "File1=E:\\Music\\01 Intro.mp3\r\n"
                                                    "Title1=01 Intro\r\n"
                                                    "Length1=0\r\n"
                                                    "File2=/media/anna/CD/Rock/no extension\r\n"
                                                    "Title2=no extension\r\n"
                                                    "Length2=0\r\n"
                                                    "File3=/media/anna/CD/Caf\xC3\xA9.MP3\r\n"
                                                    "Title3=Caf\xC3\xA9\r\n"
                                                    "Length3=0\r\n"
                                                    "NumberOfEntries = 3\r\n"
                                                    "Version = 2\r\n"));
}

// A line break in a name would cut an entry in two: the path line keeps it
// percent-encoded as a file URL, the title line as a blank.  Other odd
// characters are written as they are.
TEST(Playlist, NamesWithLineBreaksStayOneEntry)
{
    // The first entry has a line break in its name, the second a CR LF in its folder and the third
    // none at all. This shows that the name and the folder are both looked at, and that the path
    // and the title are treated separately.
    const QList<PlaylistEntry> entries = {
        {QStringLiteral("new\nline.mp3"), QStringLiteral("/media/anna/CD/")},
        {QStringLiteral("a.mp3"), QStringLiteral("/media/anna/CD/two\r\nlines %/")},
        {QStringLiteral("-rf;$x \"q\" #1.mp3"), QStringLiteral("/media/anna/CD/")},
    };
    // Once a path is written as a URL, all of it is encoded: in the second entry CR LF becomes
    // %0D%0A, the blank %20 and the percent sign %25, while its title "a" needs no change. The
    // third entry has no line break and stays a plain path, although its quotes and # would look
    // different in a URL.
    EXPECT_EQ(BuildM3uPlaylist(entries), QByteArray("#EXTM3U\r\n"
                                                    "#EXTINF:0,new line\r\n"
                                                    "file:///media/anna/CD/new%0Aline.mp3\r\n"
                                                    "#EXTINF:0,a\r\n"
                                                    "file:///media/anna/CD/two%0D%0Alines%20%25/a.mp3\r\n"
                                                    "#EXTINF:0,-rf;$x \"q\" #1\r\n"
                                                    "/media/anna/CD/-rf;$x \"q\" #1.mp3\r\n"));
    EXPECT_EQ(BuildPlsPlaylist(entries), QByteArray("[playlist]\r\n"
                                                    "File1=file:///media/anna/CD/new%0Aline.mp3\r\n"
                                                    "Title1=new line\r\n"
                                                    "Length1=0\r\n"
                                                    "File2=file:///media/anna/CD/two%0D%0Alines%20%25/a.mp3\r\n"
                                                    "Title2=a\r\n"
                                                    "Length2=0\r\n"
                                                    "File3=/media/anna/CD/-rf;$x \"q\" #1.mp3\r\n"
                                                    "Title3=-rf;$x \"q\" #1\r\n"
                                                    "Length3=0\r\n"
                                                    "NumberOfEntries = 3\r\n"
                                                    "Version = 2\r\n"));
}

TEST(Playlist, NamesAndSizes)
{
    // The locale is handed to PlaylistSizeText, so this test does not depend on the default locale
    // that the fixture sets for others.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    struct NameCase {
        const char *name;
        bool mp3;
    } names[] = {{"a.mp3", true}, {"B.MP3", true}, {"c.Mp3", true}, {"d.mp3.bak", false}, {"e.mp2", false},
                 {"mp3", false}};
    // The name has to end in ".mp3" in any mix of cases. "d.mp3.bak" fails because the extension
    // is not the last one, and "mp3" because it has no dot.
    for (const NameCase &c : names)
        EXPECT_EQ(IsMp3Name(QString::fromUtf8(c.name)), c.mp3) << c.name;
    struct SizeCase {
        const char *stored;
        const char *shown;
    } sizes[] = {{"0", "1 KB"}, {"", "1 KB"}, {"1,023", "1 KB"}, {"1,024", "1 KB"}, {"1,048,576", "1,024 KB"}};
    // Sizes are stored as grouped text and shown in units of 1,024 bytes: "1,048,576" gives 1,024
    // KB. Anything below one unit, an empty size included, is shown as 1 KB and not as 0.
    for (const SizeCase &c : sizes)
        EXPECT_EQ(PlaylistSizeText(QString::fromLatin1(c.stored), us), QString::fromLatin1(c.shown)) << c.stored;
}

TEST_F(ExportTools, PlaylistListsTheMp3FilesFiltersAndWritesTheChosenFormat)
{
    CatalogRecord catalog = TestCatalog(QStringLiteral("E:\\"));
    // Two of these four files belong in the playlist. "rock.mp3.bak" and "old.mp2" are there to be
    // left out, the first although its name contains ".mp3" and would match the filter used below.
    catalog.folders[1].files = {Song(QStringLiteral("Rock Song.MP3"), QStringLiteral("5,000,000"), QStringLiteral("Loud")),
                                Song(QStringLiteral("jazz night.mp3"), QStringLiteral("10")),
                                Song(QStringLiteral("rock.mp3.bak"), QStringLiteral("1")),
                                Song(QStringLiteral("old.mp2"), QStringLiteral("1"))};
    catalog.folders[3].files.push_back(Song(QStringLiteral("Other ROCK.mp3"), QStringLiteral("2,048")));
    const char *paths[] = {"E:\\", "E:\\Music\\", "E:\\Music\\DISC\\", "E:\\Photos\\"};
    // The folders get Windows paths with backslashes, because the playlist lines expected below
    // are built from these paths as they stand.
    for (int f = 0; f < 4; ++f)
        catalog.folders[size_t(f)].path = QString::fromLatin1(paths[f]);
    rig.window->Catalog().record = catalog;

    const QString m3u = rig.dir.filePath(QStringLiteral("list.M3U"));
    const QString pls = rig.dir.filePath(QStringLiteral("list.m3u8"));
    // Both queues are used up in order by the two successful runs of Generate. "list.M3U" selects
    // the M3U format in spite of its upper case, whereas "list.m3u8" does not count as M3U and
    // gets the PLS text.
    rig.dialogs.answers = {m3u, pls};
    rig.prompts.answers = {Answer::No, Answer::Yes};
    // The dialog arrives by its base type. The cast to a reference throws if the command opened
    // some other window, so the test cannot go on with the wrong one.
    commands->run = [&](QDialog &d) {
        auto &window = dynamic_cast<frmPlayList &>(d);
        EXPECT_EQ(window.ItemCount(), 3);
        QStringList names;
        for (int row = 0; row < window.ItemCount(); ++row) {
            names << window.model->item(row, 0)->text();
            EXPECT_TRUE(window.IsTicked(row));
        }
        EXPECT_EQ(names, (QStringList{QStringLiteral("Rock Song.MP3"), QStringLiteral("jazz night.mp3"),
                                      QStringLiteral("Other ROCK.mp3")}));
        // 5,000,000 / 1,024 is 4,882.8, shown as 4,883 KB, and the 10 bytes of the second song are
        // shown as the smallest size, 1 KB.
        EXPECT_EQ(window.model->item(0, 1)->text(), QStringLiteral("4,883 KB"));
        EXPECT_EQ(window.model->item(1, 1)->text(), QStringLiteral("1 KB"));

        // Each filter alone decides the ticks, whatever came before.
        rig.prompts.inputs = {QStringLiteral("rock"), QStringLiteral("JAZZ")};
        // "rock" matches "Rock Song.MP3" and "Other ROCK.mp3", so case does not count. The next
        // filter, "JAZZ", has to clear these two ticks as well as set the one on row 1.
        window.mnuSelectFilter_Click();
        EXPECT_TRUE(window.IsTicked(0));
        EXPECT_FALSE(window.IsTicked(1));
        EXPECT_TRUE(window.IsTicked(2));
        window.mnuSelectFilter_Click();
        EXPECT_FALSE(window.IsTicked(0));
        EXPECT_TRUE(window.IsTicked(1));
        EXPECT_FALSE(window.IsTicked(2));

        window.mnuSelectNone_Click();
        // With nothing ticked, Generate stops at the message before it asks for a file name. That
        // leaves both queued names for the two runs further down.
        window.mnuFileGenerate_Click();
        EXPECT_EQ(rig.prompts.messages.last(), QStringLiteral("Unable to generate Mp3 Playlist.\r\n\r\n"
                                                              "You must select at least one MP3 file to continue."));
        // Inverting an empty selection ticks all three rows. Clearing row 1 then leaves the two
        // rock songs, which are the ones the written files must hold.
        window.mnuSelectInvert_Click();
        window.SetTicked(1, false);
        // The order becomes 10 bytes, 2,048 bytes, 5,000,000 bytes. The ticks have to move with
        // their rows, since the jazz song that was unticked as row 1 is now row 0.
        window.ListView1_ColumnClick(1); // by size, the smallest first
        EXPECT_EQ(window.model->item(0, 0)->text(), QStringLiteral("jazz night.mp3"));
        EXPECT_EQ(window.model->item(1, 0)->text(), QStringLiteral("Other ROCK.mp3"));
        window.mnuFileGenerate_Click(); // M3U, not played
        window.mnuFileGenerate_Click(); // anything else: PLS, played
        window.accept();
        return window.result();
    };
    // The hook returns after the dialog code above has run to its end, so both files are complete
    // when they are read.
    rig.window->hooks.playlist();
    // The entries follow the sorted list, not the catalog: "Other ROCK" comes from the later
    // folder but is the smaller file, so it is written first.
    EXPECT_EQ(ReadAll(m3u), QByteArray("#EXTM3U\r\n#EXTINF:0,Other ROCK\r\nE:\\Photos\\Other ROCK.mp3\r\n"
                                       "#EXTINF:0,Rock Song\r\nE:\\Music\\Rock Song.MP3\r\n"));
    EXPECT_TRUE(ReadAll(pls).startsWith("[playlist]\r\nFile1=E:\\Photos\\Other ROCK.mp3\r\n"));
    EXPECT_TRUE(ReadAll(pls).endsWith("NumberOfEntries = 2\r\nVersion = 2\r\n"));
    // A single call proves that No to playing the first list left it alone, while Yes opened the
    // second.
    EXPECT_EQ(rig.desktop.calls, QStringList{QStringLiteral("Open ") + pls});
}

TEST_F(ExportTools, PlaylistPathsFollowTheFoundDisc)
{
    // The window is used here without the command, so just the services this test needs are filled
    // in.
    PlaylistServices services;
    services.prompts = &rig.prompts;
    // Stands in for a disc found at another mount point. "/media/test/DISC/" is 17 characters
    // long, so mid(17) of "/media/test/DISC/Music/" is "Music/", which is put behind the new root.
    // A folder outside that root comes back unchanged.
    services.rebase = [](const QString &folder) {
        return folder.startsWith(QStringLiteral("/media/test/DISC/"))
                   ? QStringLiteral("/run/media/x/DISC/") + folder.mid(17)
                   : folder;
    };
    frmPlayList window(services, rig.window.get());
    window.FillPlaylist(TestCatalog());
    ASSERT_EQ(window.ItemCount(), 1);
    // Rows are ticked as soon as they are filled in, so the entry is there without a click. The
    // moved path must appear both in the entry that gets written and in the folder column the user
    // sees.
    EXPECT_EQ(window.TickedEntries().front().folderPath, QStringLiteral("/run/media/x/DISC/Music/"));
    EXPECT_EQ(window.model->item(0, 5)->text(), QStringLiteral("/run/media/x/DISC/Music/"));
}

// --- folder tree text --------------------------------------------------------------------

namespace {

// The lines of the tree text between its heading and its closing rule.
QStringList TreeLines(const QByteArray &text)
{
    const QStringList lines = QString::fromUtf8(text).split(QStringLiteral("\r\n"));
    // The heading is looked for as a whole line, so the position does not depend on how many lines
    // come before it.
    const qsizetype start = lines.indexOf(QStringLiteral("<<< Directory Structure >>>"));
    QStringList tree;
    // The tree begins three lines after its heading and ends at the first empty line or at the end
    // of the text. Folder lines are kept with their leading blanks, as the tests compare the
    // indentation.
    for (qsizetype i = start + 3; i < lines.size() && !lines[i].isEmpty(); ++i)
        tree << lines[i];
    return tree;
}

} // namespace

TEST_F(ExportTools, TreeTextWritesEachScopeAndAsksBeforeReplacing)
{
    // The save path is the folder in which the dialog proposes its file; pointing it at the rig's
    // own directory keeps the test from writing elsewhere.
    rig.window->Settings().savePath = rig.dir.path();
    rig.window->Catalog().record.header.volumeLabel = QStringLiteral("MY:DISC?");
    // The colon and the question mark of the label each become an underscore. The label's own last
    // underscore and the one that joins the next part give the double underscore in the middle.
    const QString target = rig.dir.filePath(QStringLiteral("MY_DISC__DISC_FolderTree.txt"));
    // The scope is the index of the option button to choose, and the indent is the number of
    // blanks for each level. Whether Music is expanded in the window's tree is set apart from
    // these, to show which scope looks at it.
    struct Case {
        int scope;
        int indent;
        bool expandMusic;
        QStringList lines;
    };
    // Music starts at 4 blanks and its subfolder at 4 plus the indent: 6 for indent 2, 7 for
    // indent 3, and 4 again for indent 0. Scope 1 lists DISC even when Music is collapsed in the
    // window, while scope 2 follows what is expanded there.
    const Case cases[] = {
        {1, 2, true, {QStringLiteral("    Music"), QStringLiteral("      DISC")}},
        {2, 3, true, {QStringLiteral("    Music"), QStringLiteral("       DISC")}},
        {2, 3, false, {QStringLiteral("    Music")}},
        {1, 0, false, {QStringLiteral("    Music"), QStringLiteral("    DISC")}},
    };
    QTreeView *tree = rig.window->TreeView1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scope * 100 + c.indent);
        // Folder 1 is Music. It has to be the current item before the dialog opens, because scopes
        // 1 and 2 write the tree from the selected folder down.
        const QModelIndex music = rig.window->treeModel->IndexOfFolder(1);
        tree->setCurrentIndex(music);
        tree->setExpanded(music, c.expandMusic);
        rig.prompts.answers = {Answer::Yes, Answer::No}; // replace, do not open
        commands->run = [&](QDialog &d) {
            auto &dialog = dynamic_cast<frmTree &>(d);
            EXPECT_EQ(dialog.Path(), target);
            // The check runs for each case after the previous one chose another scope and indent,
            // so it also shows that a new dialog starts from the first option and an indent of 3
            // and does not remember the last choice.
            EXPECT_TRUE(dialog.Option1[0]->isChecked());
            EXPECT_EQ(dialog.Indent(), 3);
            dialog.Option1[c.scope]->setChecked(true);
            dialog.VScroll1->setValue(c.indent);
            // OK closes the dialog when it accepts the choices. The file itself is written by the
            // command afterwards, which is why it is read once the hook has returned.
            dialog.cmdOK_Click();
            return dialog.result();
        };
        rig.window->hooks.saveTreeDialog();
        EXPECT_EQ(TreeLines(ReadAll(target)), c.lines);
    }
    // All folders: the root, then every folder one level further in.
    rig.prompts.answers = {Answer::Yes, Answer::No};
    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmTree &>(d);
        // No option is touched, so the first one, all folders, stays chosen. With indent 1, Music
        // and Photos stand at 5 blanks and DISC, one level deeper, at 6.
        dialog.VScroll1->setValue(1);
        dialog.cmdOK_Click();
        return dialog.result();
    };
    rig.window->hooks.saveTreeDialog();
    const QStringList all = TreeLines(ReadAll(target));
    // The size has to be right before mid(1) leaves out the root line, whose own text is not
    // compared here.
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all.mid(1), (QStringList{QStringLiteral("     Music"), QStringLiteral("      DISC"),
                                       QStringLiteral("     Photos")}));

    // No to the replace question leaves the file and keeps the dialog open.
    const QByteArray before = ReadAll(target);
    rig.prompts.answers = {Answer::No};
    rig.prompts.log.clear();
    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmTree &>(d);
        dialog.Option1[1]->setChecked(true);
        dialog.cmdOK_Click();
        // A result of 0 means the dialog was not accepted: the refusal came inside cmdOK_Click,
        // with the dialog still there for another name.
        EXPECT_EQ(dialog.result(), 0);
        return 0;
    };
    rig.window->hooks.saveTreeDialog();
    EXPECT_EQ(rig.prompts.log, QStringList{QStringLiteral("yesno warning: File ") + target +
                                           QStringLiteral(" already exists.\r\n\r\nDo you want to repalce it?")});
    EXPECT_EQ(ReadAll(target), before);
}

TEST_F(ExportTools, TreeTextNeverReplacesACatalogOrListFile)
{
    const QString open = rig.window->Catalog().currentCatalogPath;
    const QString favorites = rig.dir.filePath(QStringLiteral("tamso.tmf"));
    const QString searchList = rig.dir.filePath(QStringLiteral("Music.TMS"));
    // Both files get some content, so that a replaced or emptied file would differ from the bytes
    // read before the attempt.
    for (const QString &path : {favorites, searchList}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("list");
    }
    // The targets cover the open catalog, a favorites file, a search list with its extension in
    // upper case and a catalog name that does not exist yet. The last one shows that the name's
    // extension is enough for the refusal, whether or not there is a file to lose.
    for (const QString &target : {open, favorites, searchList, rig.dir.filePath(QStringLiteral("new.tmc"))}) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray before = ReadAll(target);
        // These answers are queued but must stay unused: the log below holds the one warning and
        // no question, so the refusal comes before the user is asked about replacing.
        rig.prompts.answers = {Answer::Yes, Answer::No}; // would replace, would not open
        rig.prompts.log.clear();
        commands->run = [&](QDialog &d) {
            auto &dialog = dynamic_cast<frmTree &>(d);
            dialog.txtFile->setText(target);
            dialog.cmdOK_Click();
            EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
            return 0;
        };
        rig.window->hooks.saveTreeDialog();
        EXPECT_EQ(rig.prompts.log, QStringList{QStringLiteral("message warning: A catalog, favorites or search list "
                                                              "file cannot be the target of an export.")});
        EXPECT_EQ(ReadAll(target), before);
    }
}

TEST_F(ExportTools, TreeTextThatCannotBeWrittenShowsTheDialogAgain)
{
    const QString blocked = rig.dir.filePath(QStringLiteral("folder.txt"));
    // A folder with the target's name passes for an existing file, so the replace question comes
    // up, and then the write fails because a folder cannot be opened for writing.
    QDir().mkpath(blocked);
    const QString good = rig.dir.filePath(QStringLiteral("good.txt"));
    int shown = 0;
    rig.prompts.answers = {Answer::Yes, Answer::No}; // replace the "file", then do not open
    // Runs once for each time the dialog is shown. The first time it names the blocked target and
    // the write fails after OK; the command then shows the dialog again, and the second name
    // succeeds.
    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmTree &>(d);
        dialog.txtFile->setText(++shown == 1 ? blocked : good);
        dialog.cmdOK_Click();
        return dialog.result();
    };
    rig.window->hooks.saveTreeDialog();
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(ReadAll(good).contains("<<< Directory Structure >>>"));
    EXPECT_EQ(rig.prompts.messages.size(), 1) << "the write's own warning";

    // A failed write then Cancel: nothing is being saved any more.
    shown = 0;
    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmTree &>(d);
        // The second showing is cancelled without touching a control, so the command ends with
        // nothing written.
        if (++shown > 1)
            return int(QDialog::Rejected);
        dialog.txtFile->setText(blocked);
        dialog.cmdOK_Click();
        return dialog.result();
    };
    rig.prompts.answers = {Answer::Yes};
    rig.window->hooks.saveTreeDialog();
    EXPECT_EQ(shown, 2);
    // The status text set for the save has to be taken back on this way out too, not just after a
    // successful write.
    EXPECT_EQ(rig.window->StatusText(1), QStringLiteral("Ready"));
}

TEST_F(ExportTools, TreeTextKeepsCrLfLineEndsForATypedDescription)
{
    const QString target = rig.dir.filePath(QStringLiteral("tree.txt"));
    // The description holds a bare line feed, as a multi-line text field gives it, while the rest
    // of the report uses CR LF.
    rig.window->Catalog().record.header.description = QStringLiteral("first line\nsecond line");
    rig.prompts.answers = {Answer::No}; // do not open
    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmTree &>(d);
        dialog.txtFile->setText(target);
        dialog.cmdOK_Click();
        return dialog.result();
    };
    rig.window->hooks.saveTreeDialog();
    const QByteArray text = ReadAll(target);
    // The 4 blanks stand before the first line of the description alone; its second line starts at
    // the margin.
    EXPECT_TRUE(text.contains("\r\n    first line\r\nsecond line\r\n")) << text.constData();
    // If each LF is part of a CR LF pair the two counts are equal; one bare LF makes the first
    // count larger.
    EXPECT_EQ(text.count('\n'), text.count("\r\n")) << "every line ends in CR LF";
}

// In "A:B?_Photos" the colon and the question mark are replaced one for one and the existing
// underscore stays, which gives "A_B__Photos" before the fixed ending.
TEST(TreeText, DefaultNames)
{
    EXPECT_EQ(FolderTreeName(QStringLiteral("DATA")), QStringLiteral("DATA_FolderTree"));
    EXPECT_EQ(FolderTreeName(QStringLiteral("A:B?_Photos")), QStringLiteral("A_B__Photos_FolderTree"));
}

// --- printing ---------------------------------------------------------------------------

TEST_F(ExportTools, PrintingToPdfPutsTheListingOnTwoPages)
{
    // A catalog long enough for two pages.
    CatalogRecord catalog = TestCatalog();
    // The names run from "picture 000.jpg" to "picture 024.jpg", the number padded to three
    // digits. The last of them is looked for in the printed text to show that the listing got that
    // far.
    for (int i = 0; i < 25; ++i)
        catalog.folders[3].files.push_back(File(QStringLiteral("picture %1.jpg").arg(i, 3, 10, QChar(u'0')), QStringLiteral("1,000")));
    // The files were added straight to the folder, so the counts in the header have to be brought
    // up to date before the catalog is put into the window.
    UpdateHeaderCounts(catalog);
    rig.window->Catalog().record = catalog;
    const QString pdf = rig.dir.filePath(QStringLiteral("out.pdf"));
    // The chosen printer is kept outside the dialog and would carry over from one run to the next.
    // It is cleared here so that the list starts with nothing chosen, and reset at the end of the
    // test for those that follow.
    SetCurrentPrinter(QString());
    // The names and the printer both come from the test, so no real printer is needed. The printer
    // writes a PDF file whatever name it is asked for, and the name is checked to be the one
    // chosen in the dialog.
    commands->printerNames = [] { return QStringList{QStringLiteral("Office"), QStringLiteral("PDF")}; };
    commands->makePrinter = [&](const QString &name) {
        EXPECT_EQ(name, QStringLiteral("PDF"));
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };
    QStringList statuses;
    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmPrint &>(d);
        // With no printer remembered, none is preselected. The first name in the list is not taken
        // by default.
        EXPECT_EQ(dialog.cmbPrinter->currentIndex(), -1);
        dialog.cmbPrinter->setCurrentIndex(1);
        // The loop starts at 1 and leaves the first box as it is. Just detail 1 stays ticked,
        // which is why the sizes must be in the printed text and the modification dates must not.
        for (int i = 1; i < kExportDetailCount; ++i)
            dialog.chkDetails[i]->setChecked(i == 1); // the names and sizes
        dialog.cmdOK_Click();
        return dialog.result();
    };
    // Yes stands for OK in the question that names the catalog and the printer.
    rig.prompts.answers = {Answer::Yes};
    rig.window->hooks.printDialog();
    EXPECT_EQ(CurrentPrinter(), QStringLiteral("PDF"));
    EXPECT_EQ(rig.prompts.log.value(0), QStringLiteral("okcancel plain: This will print the 'disc.tmc' catalog on 'PDF'."));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess pdftotext;
    // Needs the pdftotext program on the machine. "-layout" keeps the text in its place on the
    // page and "-" sends it to standard output, where it is read.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // The program ends each page with a form feed, so two of them mean two pages, with no further
    // page left empty at the end.
    EXPECT_EQ(text.count(u'\f'), 2) << "two pages";
    EXPECT_TRUE(text.contains(QStringLiteral("<<< Disk Contents >>>")));
    EXPECT_TRUE(text.contains(QStringLiteral("< picture 024.jpg >")));
    EXPECT_TRUE(text.contains(QStringLiteral("File Size:")));
    EXPECT_FALSE(text.contains(QStringLiteral("Date modified:")));
    EXPECT_TRUE(rig.prompts.messages.isEmpty()) << rig.prompts.messages.join(u'|').toStdString();

    // The next opening has the printer of this run chosen; Cancel in the
    // question prints nothing.
    QFile::remove(pdf);
    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmPrint &>(d);
        // This is a new dialog, so the printer and the ticks it shows must have been kept from the
        // last run and not in the window itself.
        EXPECT_EQ(dialog.cmbPrinter->currentText(), QStringLiteral("PDF"));
        EXPECT_FALSE(dialog.chkDetails[2]->isChecked());
        EXPECT_TRUE(dialog.chkDetails[1]->isChecked());
        dialog.cmdOK_Click();
        return dialog.result();
    };
    rig.prompts.answers = {Answer::No};
    rig.window->hooks.printDialog();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    ResetCurrentPrinter();
}

TEST(Printing, PageNumbersAndStop)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
    QByteArray lines;
    // 400 short lines are more than the printing gets through before it is stopped, so the run
    // ends by the stop and not by the end of the text.
    for (int i = 0; i < 400; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    QBuffer text(&lines);
    text.open(QIODevice::ReadOnly);
    QList<int> pages;
    int asked = 0;
    PrintCallbacks callbacks;
    callbacks.pageStarted = [&pages](int page) { pages << page; };
    // Answers false 150 times and true at the 151st call. The final count of 151 therefore shows
    // both that the stop was reached and that the printing did not ask again after it.
    callbacks.stopRequested = [&asked] { return ++asked > 150; };
    QString error;
    // A stop that was asked for is no failure: the call still returns true and leaves no error to
    // report.
    ASSERT_TRUE(PrintTextReport(printer, text, callbacks, &error)) << error.toStdString();
    ASSERT_GE(pages.size(), 2);
    // The callback gets page numbers that start at 1 and go up by one, with none left out or given
    // twice.
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i], i + 1);
    EXPECT_EQ(asked, 151) << "the stop ends the printing at once";
}

// --- wizards ----------------------------------------------------------------------------

namespace {

// The test catalog as made on Windows, at root ("D:\\", "\\\\server\\music\\").
CatalogRecord WindowsCatalog(const QString &root)
{
    // "/x/" is just a root of known length: mid(3) cuts it off, so "/x/Music/DISC/" at "D:\\"
    // becomes "D:\\Music\\DISC\\", and the root folder, with nothing left, becomes the root
    // itself.
    CatalogRecord record = TestCatalog(QStringLiteral("/x/"));
    for (FolderEntry &folder : record.folders)
        folder.path = root + folder.path.mid(3).replace(u'/', u'\\');
    return record;
}

// Runs the wizards without a main window, on catalogs written into a temporary folder. The fakes
// supply the chosen files and the answers, and the tests then judge a run by the files on disk as
// well as by what the window shows.
class Wizards : public ::testing::Test {
protected:
    // The wizard gets pointers to the fixture's own members, so a test can change the answers and
    // the files to choose after the wizard is made.
    WizardServices Services()
    {
        return WizardServices{&prompts, &dialogs, &openPath, QByteArray()};
    }
    // Writes a catalog in the current format. Using a name a second time in one test replaces the
    // earlier file.
    QString Catalog(const QString &name, const CatalogRecord &record)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteCatalogFile(path, record, QString(), false));
        return path;
    }
    // Writes the bytes as they are, for catalogs in an older format, damaged ones and ones whose
    // exact bytes matter. The file is closed when the function returns, so the content is complete
    // for the caller.
    QString Raw(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Reads the catalog back from disk, so the checks see what was really saved and not a record
    // still in memory.
    static CatalogRecord Read(const QString &path)
    {
        CatalogRecord record;
        QString none;
        EXPECT_TRUE(ReadCatalogFile(path, record, none, true));
        return record;
    }
    // Keeps the order of the folders; the tests rely on the root being at index 0 and Music at
    // index 1.
    static QStringList Paths(const CatalogRecord &record)
    {
        QStringList paths;
        for (const FolderEntry &f : record.folders)
            paths << f.path;
        return paths;
    }

    QTemporaryDir dir;
    FakePrompts prompts;
    FakeFileDialogs dialogs;
    QString openPath;
};

} // namespace

TEST_F(Wizards, LetterWizardMovesDrivesAndRootsAndLeavesTheRestAlone)
{
    const QString windows = Catalog(QStringLiteral("win.tmc"), WindowsCatalog(QStringLiteral("D:\\")));
    const QString posix = Catalog(QStringLiteral("posix.tmc"), TestCatalog(QStringLiteral("/media/anna/DISC/")));
    const QString share = Catalog(QStringLiteral("share.tmc"), WindowsCatalog(QStringLiteral("\\\\server\\music\\")));
    const QString old = Raw(QStringLiteral("old.tmc"), old_format_bytes::Container(old_format_bytes::Format2()));
    // Read-only for everyone, to show that the wizard can still rewrite a catalog it has to
    // change.
    chmod(QFile::encodeName(windows).constData(), 0444);
    const QByteArray shareBytes = ReadAll(share), oldBytes = ReadAll(old);

    frmWizLetter wizard(Services(), nullptr);
    dialogs.multi = {windows, posix, share, old};
    // The rows keep the order of the chosen files: 0 Windows, 1 POSIX, 2 share, 3 older format.
    // The checks below go by these numbers.
    wizard.cmdAdd_Click();
    EXPECT_EQ(wizard.lblCount->text(), QStringLiteral("4"));
    // The letter and the root are for different catalogs: the letter replaces the drive in Windows
    // paths, the root replaces the start of paths that begin with a slash. One run can therefore
    // hold both kinds.
    wizard.Combo1->setCurrentText(QStringLiteral("E"));
    wizard.txtRoot->setText(QStringLiteral("/mnt/disc"));
    // In the second round both catalogs already have the wanted letter or root. They must still
    // end as done, with their paths unchanged, and not count as failures.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        prompts.messages.clear();
        wizard.cmdOK_Click();
        EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("The changing process is completed.")});
        EXPECT_EQ(wizard.IconAt(0), kIconDone);
        EXPECT_EQ(wizard.IconAt(1), kIconDone);
        EXPECT_EQ(wizard.IconAt(2), kIconFailed) << "a share has no drive letter";
        EXPECT_EQ(wizard.IconAt(3), kIconFailed) << "an older format needs the migration";
        // No message for them: their rows tell why.
        for (int row = 0; row < 4; ++row) {
            const QString tip = wizard.model->item(row, 0)->toolTip();
            // The tooltip must be empty exactly for the rows marked done, so a failed row without
            // a reason fails the test as much as a done row with one.
            EXPECT_EQ(tip.isEmpty(), wizard.IconAt(row) == kIconDone) << row << " " << tip.toStdString();
        }
        EXPECT_TRUE(wizard.model->item(3, 0)->toolTip().contains(QStringLiteral("not a catalog of the current format")));
        EXPECT_EQ(Paths(Read(windows)), (QStringList{QStringLiteral("E:\\"), QStringLiteral("E:\\Music\\"),
                                                     QStringLiteral("E:\\Music\\DISC\\"), QStringLiteral("E:\\Photos\\")}));
        EXPECT_EQ(Paths(Read(posix)).value(1), QStringLiteral("/mnt/disc/Music/"));
        // The root was typed without a slash at its end. One has to be put in, or "Music" would
        // run into "disc".
        EXPECT_EQ(Paths(Read(posix)).value(0), QStringLiteral("/mnt/disc/"));
        EXPECT_EQ(ReadAll(share), shareBytes);
        EXPECT_EQ(ReadAll(old), oldBytes);
        EXPECT_FALSE(wizard.cmdOK->isEnabled()) << "only Reset and Close after a run";
        EXPECT_FALSE(wizard.cmdAdd->isEnabled());
        EXPECT_EQ(wizard.cmdCancel->text(), QStringLiteral("Close"));
        // Reset brings the wizard back to where a run can start, which the second round depends
        // on; the list itself is kept.
        wizard.cmdReset_Click();
        EXPECT_TRUE(wizard.cmdOK->isEnabled());
        EXPECT_EQ(wizard.IconAt(0), kIconListed);
        EXPECT_TRUE(wizard.model->item(2, 0)->toolTip().isEmpty()) << "Reset clears the reasons";
    }
    EXPECT_TRUE(QFileInfo(windows).isWritable()) << "the read-only catalog was made writable and rewritten";
}

TEST_F(Wizards, ListEditingAndCounts)
{
    const QString a = Catalog(QStringLiteral("a.tmc"), TestCatalog());
    const QString b = Catalog(QStringLiteral("b.tmc"), TestCatalog());
    const QString c = Catalog(QStringLiteral("c.tmc"), TestCatalog());
    frmWizLetter wizard(Services(), nullptr);
    prompts.log.clear();
    // With an empty list OK does not even report completion, so the log stays empty.
    wizard.cmdOK_Click(); // nothing listed: nothing happens
    EXPECT_TRUE(prompts.log.isEmpty());
    dialogs.multi = {a};
    wizard.cmdAdd_Click();
    // The second choice includes "a" again. It is skipped and keeps its first place, so the list
    // is a, b, c and holds 3 rows.
    dialogs.multi = {b, a, c};
    wizard.cmdAdd_Click();
    ASSERT_EQ(wizard.Count(), 3);
    EXPECT_EQ(wizard.PathAt(0), a);
    EXPECT_EQ(wizard.PathAt(2), c);
    EXPECT_EQ(wizard.ListView1->currentIndex().row(), 2) << "the last row added ends selected";
    EXPECT_EQ(wizard.model->item(2, 1)->text(), dir.path());
    wizard.ListView1->selectAll();
    wizard.cmdRemove_Click();
    // Removing the last rows leaves the count blank, whereas Clear writes "0". The two ways to an
    // empty list differ in what they show.
    EXPECT_EQ(wizard.lblCount->text(), QString());
    wizard.cmdClear_Click();
    EXPECT_EQ(wizard.lblCount->text(), QStringLiteral("0"));
}

TEST_F(Wizards, TabFollowsTheWindowAndMigrationGoesOnToOkAfterAdd)
{
    frmWizLetter letter(Services(), nullptr);
    frmWizMigration migration(Services(), nullptr);
    // The order lists the controls by object name as Tab should reach them. The last field names
    // the control that has the focus after Add.
    struct Case {
        WizardWindow *wizard;
        QStringList order;
        const char *focusAfterAdd; // "" where Add leaves the focus alone
    } cases[] = {
        {&letter,
         {"ListView1", "cmdAdd", "cmdRemove", "cmdClear", "Combo1", "txtRoot", "cmdOK", "cmdReset", "cmdCancel"},
         ""},
        {&migration,
         {"ListView1", "cmdAdd", "cmdRemove", "cmdClear", "chkBackup", "chkFileDate", "cmdOK", "cmdReset",
          "cmdCancel"},
         "cmdOK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wizard->objectName().toStdString());
        QStringList chain;
        QWidget *w = c.wizard->ListView1;
        // The focus chain is a ring, so the walk ends when it is back at the list; the test has to
        // come after the step, because the walk also starts there. Widgets that are not in the
        // expected order, such as labels and inner parts, are passed over.
        do {
            if (c.order.contains(w->objectName()) && !chain.contains(w->objectName()))
                chain << w->objectName();
            w = w->nextInFocusChain();
        } while (w != c.wizard->ListView1);
        EXPECT_EQ(chain, c.order);

        // The focus is put on the list first, so that a wizard that leaves it alone can be told
        // from one that moves it.
        c.wizard->ListView1->setFocus();
        dialogs.multi = {Catalog(QStringLiteral("a.tmc"), TestCatalog())};
        c.wizard->cmdAdd_Click();
        const QString expected = *c.focusAfterAdd ? QString::fromLatin1(c.focusAfterAdd) : QStringLiteral("ListView1");
        // focusWidget() gives the child that has or would get the focus within its window, so the
        // check works although the wizard is not shown.
        ASSERT_NE(c.wizard->focusWidget(), nullptr);
        EXPECT_EQ(c.wizard->focusWidget()->objectName(), expected);
    }
}

TEST_F(Wizards, AStopLeavesTheCatalogUnchangedAndTheRunNotCompleted)
{
    const QString path = Catalog(QStringLiteral("win.tmc"), WindowsCatalog(QStringLiteral("D:\\")));
    const QByteArray before = ReadAll(path);
    // Lists the unpacked thumbnail files in the private temp folder. The lists from before and
    // after the run are compared, so files that were already there do no harm.
    const auto unpacked = [] {
        return QDir(PrivateTempFolder()).entryList({QStringLiteral("TMQ*")}, QDir::Files);
    };
    const QStringList unpackedBefore = unpacked();
    frmWizLetter wizard(Services(), nullptr);
    dialogs.multi = {path};
    wizard.cmdAdd_Click();
    wizard.Combo1->setCurrentText(QStringLiteral("F"));
    int pumps = 0;
    prompts.answers = {Answer::Yes};
    // The wizard calls this again and again while it works, which lets the test act in the middle
    // of a run. By the third call a catalog is being processed, which IsRunning() confirms.
    wizard.pump = [&] {
        // While the catalog is in hand: a close is refused, Cancel stops.
        if (++pumps == 3) {
            EXPECT_TRUE(wizard.IsRunning());
            // The close is refused with the critical message and the run goes on. Only the Cancel
            // after it asks the question, and the queued Yes then stops the run.
            wizard.close();
            wizard.cmdCancel_Click();
        }
    };
    wizard.cmdOK_Click();
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(wizard.IconAt(0), kIconFailed);
    EXPECT_TRUE(wizard.model->item(0, 0)->toolTip().contains(QStringLiteral("left as it was")));
    // The log is compared whole, so it also proves that no message of completion followed the
    // stop.
    EXPECT_EQ(prompts.log, (QStringList{QStringLiteral("message critical: The changing process is not completed yet.\r\n\r\n"
                                                       "Unable to perform requested operation."),
                                        QStringLiteral("yesno question: Are you sure you want to stop the current process?")}));
    EXPECT_FALSE(wizard.IsRunning());
    EXPECT_EQ(unpacked(), unpackedBefore) << "the catalog's unpacked thumbnails are gone";
}

TEST_F(Wizards, SortingDuringARunNeitherRepeatsNorSkipsACatalog)
{
    const QStringList names = {QStringLiteral("a.tmc"), QStringLiteral("b.tmc"), QStringLiteral("c.tmc")};
    QStringList paths;
    // The three catalogs all start on D:, so each needs a real change and one that was skipped
    // would still show its old root.
    for (const QString &name : names)
        paths << Catalog(name, WindowsCatalog(QStringLiteral("D:\\")));
    frmWizLetter wizard(Services(), nullptr);
    dialogs.multi = paths;
    wizard.cmdAdd_Click();
    wizard.Combo1->setCurrentText(QStringLiteral("E"));
    bool sorted = false;
    wizard.pump = [&] {
        // Once the first catalog is done, the user clicks the name column
        // twice: the list would turn to c, b, a.
        if (!sorted && wizard.IconAt(0) == kIconDone) {
            sorted = true;
            wizard.ListView1_ColumnClick(0);
            wizard.ListView1_ColumnClick(0);
        }
    };
    wizard.cmdOK_Click();
    ASSERT_TRUE(sorted);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(wizard.PathAt(row).toStdString());
        EXPECT_EQ(wizard.IconAt(row), kIconDone);
    }
    // The icons alone could be set on the wrong rows, so the files are checked too: each must have
    // moved to E:.
    for (const QString &path : paths)
        EXPECT_EQ(Paths(Read(path)).value(0), QStringLiteral("E:\\")) << path.toStdString();
    // Once the run is over the list sorts again.
    wizard.ListView1_ColumnClick(0);
    // The first click sorts upwards and the second turns the order round, so c comes to the top.
    // During the run the same two clicks had to leave the rows in place.
    wizard.ListView1_ColumnClick(0);
    EXPECT_EQ(wizard.PathAt(0), paths[2]);
}

TEST_F(Wizards, AReadOnlyCatalogStaysReadOnlyUnlessItIsRewritten)
{
    // A valid catalog is written once and its bytes are taken, to be used whole for one case and
    // cut in half for another.
    const QByteArray whole = [this] {
        return ReadAll(Catalog(QStringLiteral("whole.tmc"), WindowsCatalog(QStringLiteral("D:\\"))));
    }();
    // Empty bytes mean that a catalog already on E: is written for the case; otherwise the bytes
    // given are used. The result and the rewriting are listed apart, because a catalog that needs
    // no change is done without being written.
    struct Case {
        const char *name;
        QByteArray bytes;
        StepResult result;
        bool rewritten;
    } cases[] = {
        {"damaged.tmc", whole.left(whole.size() / 2), StepResult::Failed, false},
        {"already on E.tmc", {}, StepResult::Done, false},
        {"on D.tmc", whole, StepResult::Done, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.bytes.isEmpty()
                                 ? Catalog(QString::fromLatin1(c.name), WindowsCatalog(QStringLiteral("E:\\")))
                                 : Raw(QString::fromLatin1(c.name), c.bytes);
        const QByteArray before = ReadAll(path);
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
        // The null pointer is for the reason of a failure, which a caller may leave out.
        EXPECT_EQ(ChangeCatalogRoot(path, RootChange{QChar(u'E'), QString()}, StepHooks(), nullptr), c.result);
        EXPECT_EQ(ReadAll(path) != before, c.rewritten);
        // The owner's write permission must be gained just in the case that changes the bytes. A
        // damaged catalog or one already on E: stays read-only.
        EXPECT_EQ(bool(QFile::permissions(path) & QFileDevice::WriteOwner), c.rewritten)
            << "made writable only when rewritten";
    }

    // A conversion whose backup cannot be written leaves the older catalog
    // as it was, read-only too.
    const QByteArray old = old_format_bytes::Container(old_format_bytes::Format2());
    const QString path = Raw(QStringLiteral("old.tmc"), old);
    // With a folder in its place the backup file cannot be created. The conversion has to fail at
    // that point, before it touches the catalog or its permissions.
    ASSERT_TRUE(QDir().mkpath(MigrationBackupPath(path))); // a folder where the backup goes
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    QString reason;
    EXPECT_FALSE(ConvertCatalog(path, true, StepHooks(), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_FALSE(QFile::permissions(path) & QFileDevice::WriteOwner);
}

TEST_F(Wizards, ANewRootThatIsNoFullPathLeavesTheCatalogAlone)
{
    const QString path = Catalog(QStringLiteral("posix.tmc"), TestCatalog(QStringLiteral("/media/anna/DISC/")));
    const QByteArray before = ReadAll(path);
    // None of these starts with a slash: two are relative, one starts with a tilde, which is not
    // expanded, and one is a Windows path. The catalog has POSIX paths, so the root counts here
    // and the letter does not.
    for (const char *root : {"mnt/disc", "~/disc", "E:\\Music", "disc/"}) {
        SCOPED_TRACE(root);
        QString reason;
        EXPECT_EQ(ChangeCatalogRoot(path, RootChange{QChar(u'E'), QString::fromUtf8(root)}, StepHooks(), &reason),
                  StepResult::Failed);
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(ReadAll(path), before);
    }
    // The same catalog with a full path succeeds, which shows that the failures above came from
    // the root and not from the file.
    EXPECT_EQ(ChangeCatalogRoot(path, RootChange{QChar(u'E'), QStringLiteral("/mnt/disc")}, StepHooks(), nullptr),
              StepResult::Done);
    EXPECT_EQ(Paths(Read(path)).value(1), QStringLiteral("/mnt/disc/Music/"));
}

TEST_F(Wizards, TheLetterWizardsCaptionKeepsALongCatalogNameReadable)
{
    // The first name fits into the caption and must appear unchanged. The second is too long for
    // it and has to be shortened in the middle, so that its start and its extension both stay
    // visible.
    struct Case {
        QString name;
        bool whole;
    } cases[] = {
        {QStringLiteral("disc.tmc"), true},
        {QStringLiteral("A catalog with a rather long name of the sort people give their music discs, "
                        "Volume 1 (Remastered Deluxe Edition).tmc"),
         false},
    };
    frmWizLetter wizard(Services(), nullptr);
    // The wizard has to be shown and its events handled so that the layout gives the frame its
    // real width; the shortening and the check below both depend on that width.
    wizard.show();
    QApplication::processEvents();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The previous case leaves the wizard in its state after a run, where just Reset and Close
        // are on offer. Reset comes first, then the list is emptied, so that the caption counts
        // 1/1 for each case.
        wizard.cmdReset_Click();
        wizard.cmdClear_Click();
        dialogs.multi = {Catalog(c.name, TestCatalog())};
        wizard.cmdAdd_Click();
        wizard.cmdOK_Click();
        const QString title = wizard.Frame1->title();
        const QString head = QStringLiteral("Changing 1/1  ~  ");
        if (c.whole) {
            EXPECT_EQ(title, head + c.name);
        }
        // The first 8 and the last 12 characters of the name are required for both cases; for the
        // short name they follow from the exact match above.
        EXPECT_TRUE(title.startsWith(head + c.name.left(8))) << title.toStdString();
        EXPECT_TRUE(title.endsWith(c.name.right(12))) << title.toStdString();
        EXPECT_LE(wizard.Frame1->fontMetrics().horizontalAdvance(title), wizard.Frame1->width())
            << "the caption is drawn whole: " << title.toStdString();
    }
}

TEST_F(Wizards, MigrationConvertsEachOlderFormatWithBackupAndDates)
{
    // One catalog for each of three older formats. The bytes are kept beside the name, because the
    // backup is compared with them later.
    struct Format {
        const char *name;
        QByteArray bytes;
    } formats[] = {
        {"one.tmc", old_format_bytes::Container("Tamsorin 2\r\n1|C:\\|\r\n")},
        {"two.tmc", old_format_bytes::Container(old_format_bytes::Format2())},
        {"three.tmc", old_format_bytes::Format3()},
    };
    QStringList paths;
    for (const Format &f : formats)
        paths << Raw(QString::fromLatin1(f.name), f.bytes);
    const QString current = Catalog(QStringLiteral("current.tmc"), TestCatalog());
    const QByteArray currentBytes = ReadAll(current);
    // The catalog of the current format becomes the fourth row, to show what the wizard does with
    // a file it should not convert.
    paths << current;
    // The three times are separated by semicolons. The checks use section 2, the last of them,
    // which is the one the wizard is asked to keep.
    const QString times = QStringLiteral("1601,1,1,1,0,0,0,0;2001,5,2,1,12,0,0,0;2002,6,0,2,13,30,0,0");
    for (const QString &p : paths)
        SetFileTimes(p, times);
    const QString writeTime = GetFileTimes(paths[0]).section(u';', 2);
    // Makes sure that the file system stored the time exactly. Without this a later mismatch could
    // not be blamed on the conversion.
    ASSERT_EQ(writeTime, times.section(u';', 2));

    frmWizMigration wizard(Services(), nullptr);
    // By default a backup is made and the file date is not kept, so the test ticks the date box
    // itself.
    EXPECT_TRUE(wizard.chkBackup->isChecked());
    EXPECT_FALSE(wizard.chkFileDate->isChecked());
    wizard.chkFileDate->setChecked(true);
    dialogs.multi = paths;
    wizard.cmdAdd_Click();
    wizard.cmdOK_Click();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(formats[i].name);
        EXPECT_EQ(wizard.IconAt(i), kIconDone);
        QByteArray magic;
        int16_t version = 0;
        CatalogHeader header;
        ASSERT_TRUE(ReadCatalogTagAndHeader(paths[i], magic, version, header));
        // All three end in version 4, whichever format they started from; none stops at a version
        // in between.
        EXPECT_EQ(version, 4);
        EXPECT_EQ(ReadAll(MigrationBackupPath(paths[i])), formats[i].bytes);
        EXPECT_EQ(GetFileTimes(paths[i]).section(u';', 2), writeTime) << "Keep File Date";
    }
    EXPECT_EQ(MigrationBackupPath(paths[1]), dir.filePath(QStringLiteral("_ backup of two.tmc")));
    // A current catalog is no older format: reported, never replaced.
    EXPECT_EQ(wizard.IconAt(3), kIconFailed);
    EXPECT_EQ(ReadAll(current), currentBytes);
    EXPECT_FALSE(QFileInfo::exists(MigrationBackupPath(current)));
    // The current catalog brings up a message of its own but does not end the run, which still
    // reports completion.
    EXPECT_EQ(prompts.messages, (QStringList{QStringLiteral("Unable to set compatible version."),
                                             QStringLiteral("The converting process is completed.")}));
}

TEST_F(Wizards, MigrationShowsItsProgressInTheDrawnFrame)
{
    frmWizMigration wizard(Services(), nullptr);
    ASSERT_NE(wizard.cFrame1, nullptr);
    // A wizard has either the drawn frame or the group box, and the pointer for the other is null.
    // Code that deals with both wizards has to check which one is there.
    EXPECT_EQ(wizard.Frame1, nullptr);
    EXPECT_TRUE(wizard.findChildren<QGroupBox *>().isEmpty()) << "no plain group box";
    EXPECT_EQ(wizard.cFrame1->objectName(), QStringLiteral("cFrame1"));
    EXPECT_EQ(wizard.cFrame1->Caption(), QStringLiteral("Progress"));
    // The labels are looked up inside the frame by object name, so they must be its children and
    // not merely lie over it.
    auto *current = wizard.cFrame1->findChild<QLabel *>(QStringLiteral("Label2"));
    auto *overall = wizard.cFrame1->findChild<QLabel *>(QStringLiteral("Label3"));
    ASSERT_TRUE(current && overall);
    EXPECT_EQ(current->text(), QStringLiteral("Current Catalog :"));
    EXPECT_EQ(overall->text(), QStringLiteral("Overall Progress :"));
    EXPECT_TRUE(wizard.cFrame1->isAncestorOf(wizard.Progress1));
    EXPECT_TRUE(wizard.cFrame1->isAncestorOf(wizard.Progress2));

    // The caption in blue over a gap in the rounded border, the bars below
    // the caption.
    wizard.show();
    QApplication::processEvents();
    const QImage image = wizard.cFrame1->grab().toImage();
    const QRect caption = wizard.cFrame1->CaptionRect();
    int blue = 0;
    // Counts the pixels in the exact caption color. Smoothed edges of letters have other colors,
    // so one match is enough and no number is expected.
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x)
            blue += image.pixel(x, y) == cFrame::kCaptionColor;
    EXPECT_GT(blue, 0);
    // The sample lies 20 pixels from the right edge to keep clear of the rounded corner. The
    // second one is taken in the middle of the bottom line for the same reason.
    EXPECT_EQ(image.pixel(wizard.cFrame1->width() - 20, wizard.cFrame1->BorderTop()), cFrame::kBorderColor);
    EXPECT_EQ(image.pixel(wizard.cFrame1->width() / 2, wizard.cFrame1->height() - 1), cFrame::kBorderColor);
    // The bar's position is translated into the frame's coordinates first, as the bar need not be
    // a direct child of the frame.
    EXPECT_GT(wizard.Progress1->mapTo(wizard.cFrame1, QPoint(0, 0)).y(), caption.bottom());

    // The letter wizard keeps its group box, whose caption names each catalog.
    frmWizLetter letter(Services(), nullptr);
    ASSERT_NE(letter.Frame1, nullptr);
    EXPECT_EQ(letter.cFrame1, nullptr);
    EXPECT_TRUE(letter.Frame1->isAncestorOf(letter.Progress1));
}

// A catalog the Windows program wrote keeps its code page through the
// letter wizard: the file is the one it was, but for the drive letter of
// its folder paths (é, € and the five bytes the code page leaves undefined
// in a name, a comment, a folder and the label).
TEST_F(Wizards, TheLetterWizardKeepsAWindowsCatalogInItsCodePage)
{
    const QByteArray odd("\xE9\x80\x81\x8D\x8F\x90\x9D", 7);
    tamso::testing::CatalogFixture original;
    // The bytes are built here and written raw, so the catalog does not pass through this
    // program's own writer before the wizard changes it.
    original.rootFileName = "Caf" + odd + ".jpg";
    original.rootComment = "comment " + odd;
    original.outerLabel = original.innerLabel = "DISC\xE9\x80";
    original.paths = {"D:\\", "D:\\Caf\xE9\\", "D:\\Caf\xE9\\" + odd + "\\"};
    tamso::testing::CatalogFixture expected = original;
    // Just the first byte of each path changes, from D to E. The comparison below covers the whole
    // file, so a text turned into UTF-8, which would also be longer, makes it fail.
    for (QByteArray &path : expected.paths)
        path[0] = 'E';
    const QString path = Raw(QStringLiteral("win.tmc"), original.File());
    ASSERT_EQ(ChangeCatalogRoot(path, RootChange{QChar(u'E'), QString()}, StepHooks(), nullptr), StepResult::Done);
    EXPECT_EQ(ReadAll(path), expected.File());
}

// Catalogs of the older formats whose texts came from Windows (Windows-1252)
// stay in that code page when they are imported and saved, and when the
// migration converts them; the oldest format counts a file it found no
// folder for.
TEST_F(Wizards, OlderWindowsCatalogsKeepTheirCodePage)
{
    // In Windows-1252 these bytes are an é, a t, another é, a blank and a euro sign before the
    // extension. Bytes above 7F show whether a text was converted on the way.
    const QByteArray name("\xE9t\xE9 \x80.mp3");
    struct Format {
        const char *file;
        QByteArray bytes;
        double fileCount;
    } formats[] = {
        {"one.tmc",
         old_format_bytes::Container("Tamsorin 2\r\n0|CD-ROM|CAF\xC9|CDFS|1|2|3\r\n1|C:\\|\r\n"
                                     "1|C:\\Caf\xE9\\||\x80 comment\r\n2|C:\\Caf\xE9\\" + name + "|1,234||\r\n"
                                     "2|C:\\Nowhere\\orphan.txt|5||\r\n"),
         2},
        {"two.tmc", old_format_bytes::Container(old_format_bytes::Format2(name)), 1},
        {"three.tmc", old_format_bytes::Format3(1, 3, name), 1},
    };
    for (const Format &f : formats) {
        SCOPED_TRACE(f.file);
        // Each format goes two ways: imported and saved under a new name, and converted in place
        // without a backup. Both results are then put through the same checks.
        const QString imported = Raw(QStringLiteral("imported.tmc"), f.bytes);
        const QString saved = dir.filePath(QStringLiteral("saved.tmc"));
        CatalogRecord record;
        QString thumbnails;
        ASSERT_TRUE(ImportOldCatalog(imported, record, thumbnails, nullptr, {}));
        ASSERT_TRUE(WriteCatalogFile(saved, record, thumbnails, true));
        const QString converted = Raw(QString::fromLatin1(f.file), f.bytes);
        ASSERT_TRUE(ConvertCatalog(converted, false, StepHooks(), nullptr));
        for (const QString &path : {saved, converted}) {
            CatalogRecord back;
            QString none;
            ASSERT_TRUE(ReadCatalogFile(path, back, none, true));
            // The store is there when the folders are held in their compact form. The test needs
            // it to look at the stored bytes, which the texts of the record would hide.
            const CatalogStore *store = back.folders.Compact();
            ASSERT_NE(store, nullptr);
            EXPECT_TRUE(store->windows1252());
            // If the name had been turned into UTF-8, each é would be the two bytes C3 A9, and
            // this search for the single bytes would not find it.
            EXPECT_NE(store->ArrayBytes().find(name.toStdString()), std::string_view::npos) << "the name's own bytes";
            EXPECT_EQ(back.header.fileCount, f.fileCount);
            QByteArray magic;
            int16_t version = 0;
            CatalogHeader header;
            ASSERT_TRUE(ReadCatalogTagAndHeader(path, magic, version, header));
            // The count is also read through the short way that takes the header alone, and has to
            // agree with the count from the full read.
            EXPECT_EQ(header.fileCount, f.fileCount);
        }
    }
}

TEST_F(ExportTools, WizardCommandsAskFirstAndOfferToReopenAChangedCatalog)
{
    // Cancel in the question: no wizard.
    int shown = 0;
    // Counts the call and returns 0. No dialog is worked here, as the count itself is what the
    // test looks at.
    commands->run = [&](QDialog &) { return ++shown, 0; };
    rig.prompts.answers = {Answer::No};
    rig.window->hooks.driveLetterWizard();
    rig.prompts.answers = {Answer::No};
    rig.window->hooks.migrationWizard();
    EXPECT_EQ(shown, 0);

    // A wizard that rewrote the open catalog: reopened on Yes.
    const QString open = rig.window->Catalog().currentCatalogPath;
    commands->run = [&](QDialog &) {
        CatalogRecord moved = TestCatalog(QStringLiteral("/media/test/MOVED/"));
        // The short wait gives the rewritten file a later modification time than the one it was
        // opened with.
        QTest::qWait(20);
        EXPECT_TRUE(WriteCatalogFile(open, moved, QString(), false));
        return 0;
    };
    // The first Yes starts the wizard, the second answers the question about reopening.
    rig.prompts.answers = {Answer::Yes, Answer::Yes};
    rig.window->hooks.driveLetterWizard();
    EXPECT_EQ(rig.prompts.log.last(), QStringLiteral("yesno warning: The contents in the 'disc.tmc' catalog has changed."
                                                     "\r\n\r\nDo you want to reopen the catalog?"));
    // The moved root can come from the file alone, so finding it in the window's record proves
    // that the catalog was read again.
    EXPECT_EQ(rig.window->Catalog().record.folders.front().path, QStringLiteral("/media/test/MOVED/"));
}

TEST_F(ExportTools, TheLetterWizardLetsUnsavedWorkBeSavedBeforeItCanRewriteTheCatalog)
{
    // The open catalog has a description not yet saved; the wizard moves
    // the catalog's root and the user reopens it.
    struct Case {
        const char *name;
        Answer saveAnswer;
        bool wizardShown;
        const char *descriptionAfter; // of the catalog in the window afterwards
    } cases[] = {
        {"saved first", Answer::Yes, true, "typed"},
        {"not saved", Answer::No, true, ""},
        {"cancelled", Answer::Cancel, false, "typed"},
    };
    const QString open = rig.window->Catalog().currentCatalogPath;
    const CatalogRecord original = TestCatalog();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes back the mark for unsaved changes that the previous case may have left, so that
        // closing the catalog below asks nothing and uses up no answer.
        rig.window->CatalogChanged(false);
        // Puts the file back to its first state, since an earlier case moved its root and may have
        // saved the description.
        ASSERT_TRUE(WriteCatalogFile(open, original, QString(), false));
        rig.window->CloseOpenCatalog();
        QString path = open;
        ASSERT_TRUE(rig.window->OpenCatalog(path));
        rig.window->Catalog().record.header.description = QStringLiteral("typed");
        rig.window->CatalogChanged(true);
        bool shown = false;
        commands->run = [&](QDialog &) {
            shown = true;
            // The wizard works on the file as it is now.
            CatalogRecord moved;
            QString none;
            // Reads the file at the moment the wizard would. If the user saved first, the
            // description is already in it and goes through the rewrite; if not, the file has none
            // to keep.
            EXPECT_TRUE(ReadCatalogFile(open, moved, none, true));
            for (FolderEntry &folder : moved.folders)
                folder.path.replace(QStringLiteral("/media/test/DISC/"), QStringLiteral("/media/test/MOVED/"));
            QTest::qWait(20);
            EXPECT_TRUE(WriteCatalogFile(open, moved, QString(), false));
            return 0;
        };
        rig.prompts.log.clear();
        // The answers are used in this order: start the wizard, save the changes, reopen the
        // catalog. After Cancel to the save question the third is left over.
        rig.prompts.answers = {Answer::Yes, c.saveAnswer, Answer::Yes};
        rig.window->hooks.driveLetterWizard();
        EXPECT_EQ(shown, c.wizardShown);
        // The save question must be the second entry, after the one that starts the wizard and
        // before the wizard is shown.
        EXPECT_TRUE(rig.prompts.log.value(1).contains(QStringLiteral("Do you want to save the changes?")))
            << rig.prompts.log.join(u'|').toStdString();
        // Saved first, "typed" comes back from the file. Not saved, the reopened file has no
        // description. Cancelled, the window still holds the unsaved text and the old root.
        EXPECT_EQ(rig.window->Catalog().record.header.description, QString::fromLatin1(c.descriptionAfter));
        EXPECT_EQ(rig.window->Catalog().record.folders.front().path,
                  c.wizardShown ? QStringLiteral("/media/test/MOVED/") : QStringLiteral("/media/test/DISC/"));
    }
    // Nothing unsaved: no save question before the wizard.
    rig.window->CatalogChanged(false);
    rig.prompts.log.clear();
    rig.prompts.answers = {Answer::Yes};
    // This wizard leaves the file alone, so the single entry in the log also shows that there is
    // no question about reopening when nothing changed.
    commands->run = [](QDialog &) { return 0; };
    rig.window->hooks.driveLetterWizard();
    EXPECT_EQ(rig.prompts.log.size(), 1) << rig.prompts.log.join(u'|').toStdString();
}

// --- every window's texts whole ------------------------------------------------------

TEST_F(ExportTools, NoTextIsCut)
{
    // The windows are made anew inside the function for each font size, so that their layout
    // starts from that font.
    tamso::test::AtLargerFontSizes([&](const char *size) {
        ExportDialogServices services;
        services.prompts = &rig.prompts;
        services.dialogs = &rig.dialogs;
        services.settingsPath = rig.paths.settingsPath;
        QString save = rig.dir.path();
        frmExport exportDialog(services, QStringLiteral("DISC"), rig.window.get());
        frmExportBatch batch(services, rig.window.get());
        frmPrint print(rig.paths.settingsPath, {QStringLiteral("Office printer on the second floor")}, rig.window.get());
        frmTree tree(rig.prompts, rig.dialogs, save, QStringLiteral("DISC_FolderTree"), rig.window.get());
        WizardServices wizardServices{&rig.prompts, &rig.dialogs, nullptr, QByteArray()};
        frmWizLetter letter(wizardServices, rig.window.get());
        frmWizMigration migration(wizardServices, rig.window.get());
        PlaylistServices playlistServices;
        frmPlayList playlist(playlistServices, rig.window.get());
        CatalogRecord songs = TestCatalog(QStringLiteral("E:\\"));
        // The text has an accented capital, underscores and letters that reach below the line, the
        // parts that are lost first when a row is too low.
        songs.folders[1].files = {Song(QStringLiteral("01_going_quietly.mp3"), QStringLiteral("1,024"),
                                       QStringLiteral("\u00c9t\u00e9 gypsy"))};
        playlist.FillPlaylist(songs);
        // Gives back the texts that do not fit their controls, so a failure names them; an empty
        // list means that everything is shown whole.
        EXPECT_EQ(tamso::test::CutTextsOfEach({&exportDialog, &batch, &print, &tree, &letter, &migration, &playlist}),
                  QStringList())
            << size;
        // A row holds its text and, below it, the grid line: underscores
        // and descenders are not drawn over.
        playlist.show();
        QApplication::processEvents();
        const QRect row = playlist.ListView1->visualRect(playlist.model->index(0, 0));
        // The height must be greater than that of the font and not just equal to it, so that at
        // least one pixel is left for the grid line.
        EXPECT_GT(row.height(), playlist.ListView1->fontMetrics().height()) << size;
        playlist.hide();
    });
}

} // namespace tamso::testing
