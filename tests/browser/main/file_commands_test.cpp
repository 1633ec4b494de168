// The File menu's commands against the state each leaves behind: the
// catalog path, the caption, the recent list, the changed flag and the
// favorites, with the user's answers scripted.  No command replaces a file
// that is not its own.
#include "tests/browser/browser_rig.h"

#include "catalog/compression.h"
#include "catalog/favorites_list.h"
#include "scan/operations/old_formats.h"
#include "tests/test_trash.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace tamso::testing {

namespace {

// A file that cannot be opened reads as an empty array, so comparing the result with known
// non-empty content also fails when the file is gone.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a command leaves behind.
struct State {
    QString path;    // the open catalog's file, relative to the rig's folder; "-" none
    // The whole window title: "Tamsorin" alone with nothing open, "Tamsorin - disc.tmc" for a
    // catalog with a file, "Tamsorin - Untitled" for one without.
    QString caption;
    QString recent0; // the first recent entry, relative; "-" none
    bool changed;
    bool loaded;     // the tree shows a catalog
};

// Reads the live window, so it has to run after the command under test. The values are returned by
// position and must stay in the order of State's fields.
State Now(MainRig &rig)
{
    frmMain &w = *rig.window;
    // Paths under the rig's folder are shortened so that the expected values don't depend on where
    // that folder is: its moved/disc.tmc comes out as "moved/disc.tmc". An empty path becomes "-".
    auto relative = [&](const QString &path) {
        return path.isEmpty() ? QStringLiteral("-") : QDir(rig.dir.path()).relativeFilePath(path);
    };
    return {relative(w.Catalog().currentCatalogPath), w.windowTitle(), relative(w.Recent().Entry(0)),
            w.Catalog().catalogModified, w.TreeNodeCount() > 0};
}

// Uses EXPECT rather than ASSERT, so one run reports every field that differs. It also requires
// that the command has left the busy state, which State itself does not record.
void ExpectState(MainRig &rig, const State &expected)
{
    const State now = Now(rig);
    EXPECT_EQ(now.path, expected.path);
    EXPECT_EQ(now.caption, expected.caption);
    EXPECT_EQ(now.recent0, expected.recent0);
    EXPECT_EQ(now.changed, expected.changed);
    EXPECT_EQ(now.loaded, expected.loaded);
    EXPECT_FALSE(AppBusy().IsBusy());
}

// One command of the table: the set-up, the answers, the command and the
// state it must leave.
struct Row {
    const char *name;
    bool changedBefore;        // the open catalog holds unsaved changes
    std::vector<Answer> answers; // questions, in order
    std::vector<const char *> dialogs; // file and folder dialogs (relative paths, "" Cancel)
    std::vector<const char *> inputs;  // input window answers (nullptr Cancel)
    // Takes the window as an argument because the table is built before any rig exists.
    std::function<void(frmMain &)> command;
    State after;
};

// Each row runs one command in a rig of its own, with disc.tmc open and other.tmc second in the
// recent list, then compares the result with the row's state.
TEST(FileCommands, StateTable)
{
    // Called for its effect alone, ahead of the row that deletes a file; the returned path is not
    // needed here.
    test::TestTrash();
    // The initializers are positional: name, changed, questions, dialogs, inputs, command, state
    // after. Deleting expects other.tmc as the first recent entry because the entry for disc.tmc
    // goes with its file, while closing leaves that entry in place. Save as and rename add the
    // extension themselves: "copy of disc" becomes "copy of disc.tmc".
    const Row rows[] = {
        {"open another", false, {}, {"other.tmc"}, {}, [](frmMain &w) { w.OpenCatalogWithDialog(); },
         {"other.tmc", "Tamsorin - other.tmc", "other.tmc", false, true}},
        {"open, save question No", true, {Answer::No}, {"other.tmc"}, {},
         [](frmMain &w) { w.OpenCatalogWithDialog(); }, {"other.tmc", "Tamsorin - other.tmc", "other.tmc", false, true}},
        {"open, save question Cancel", true, {Answer::Cancel}, {"other.tmc"}, {},
         [](frmMain &w) { w.OpenCatalogWithDialog(); }, {"disc.tmc", "Tamsorin - disc.tmc", "disc.tmc", true, true}},
        {"open dialog cancelled", false, {}, {""}, {}, [](frmMain &w) { w.OpenCatalogWithDialog(); },
         {"disc.tmc", "Tamsorin - disc.tmc", "disc.tmc", false, true}},
        {"close", false, {}, {}, {}, [](frmMain &w) { w.CloseOpenCatalog(); }, {"-", "Tamsorin", "disc.tmc", false, false}},
        {"close, save question Yes", true, {Answer::Yes}, {}, {}, [](frmMain &w) { w.CloseOpenCatalog(); },
         {"-", "Tamsorin", "disc.tmc", false, false}},
        {"save without changes does nothing", false, {}, {}, {}, [](frmMain &w) { w.SaveOpenCatalog(); },
         {"disc.tmc", "Tamsorin - disc.tmc", "disc.tmc", false, true}},
        {"save", true, {}, {}, {}, [](frmMain &w) { w.SaveOpenCatalog(); },
         {"disc.tmc", "Tamsorin - disc.tmc", "disc.tmc", false, true}},
        {"save as", false, {}, {"copy of disc"}, {}, [](frmMain &w) { w.SaveOpenCatalogAs(); },
         {"copy of disc.tmc", "Tamsorin - copy of disc.tmc", "copy of disc.tmc", false, true}},
        {"save as over the open catalog's own file", true, {}, {"disc.tmc"}, {},
         [](frmMain &w) { w.SaveOpenCatalogAs(); }, {"disc.tmc", "Tamsorin - disc.tmc", "disc.tmc", false, true}},
        {"move", false, {}, {"moved"}, {}, [](frmMain &w) { w.MoveCatalogFile(); },
         {"moved/disc.tmc", "Tamsorin - disc.tmc", "moved/disc.tmc", false, true}},
        {"move cancelled", false, {}, {""}, {}, [](frmMain &w) { w.MoveCatalogFile(); },
         {"disc.tmc", "Tamsorin - disc.tmc", "disc.tmc", false, true}},
        {"copy", false, {}, {"moved"}, {}, [](frmMain &w) { w.CopyCatalogFile(); },
         {"disc.tmc", "Tamsorin - disc.tmc", "disc.tmc", false, true}},
        {"rename", false, {}, {}, {"renamed"}, [](frmMain &w) { w.RenameCatalogFile(); },
         {"renamed.tmc", "Tamsorin - renamed.tmc", "renamed.tmc", false, true}},
        {"rename typed with .tmc gets a second one", false, {}, {}, {"r.tmc"}, [](frmMain &w) { w.RenameCatalogFile(); },
         {"r.tmc.tmc", "Tamsorin - r.tmc.tmc", "r.tmc.tmc", false, true}},
        {"rename cancelled", false, {}, {}, {nullptr}, [](frmMain &w) { w.RenameCatalogFile(); },
         {"disc.tmc", "Tamsorin - disc.tmc", "disc.tmc", false, true}},
        {"rename to the same name", false, {}, {}, {"disc"}, [](frmMain &w) { w.RenameCatalogFile(); },
         {"disc.tmc", "Tamsorin - disc.tmc", "disc.tmc", false, true}},
        {"delete", false, {Answer::Yes}, {}, {}, [](frmMain &w) { w.DeleteCatalogFile(); },
         {"-", "Tamsorin", "other.tmc", false, false}},
        {"delete declined", false, {Answer::No}, {}, {}, [](frmMain &w) { w.DeleteCatalogFile(); },
         {"disc.tmc", "Tamsorin - disc.tmc", "disc.tmc", false, true}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        MainRig rig;
        // The move and copy rows pick this folder in their dialog, so it has to exist before the
        // command runs.
        QDir(rig.dir.path()).mkpath(QStringLiteral("moved"));
        rig.WriteCatalog(QStringLiteral("other.tmc"));
        // other.tmc second in the recent list, disc.tmc first.
        rig.window->Recent().AddRecentFile(rig.dir.filePath(QStringLiteral("other.tmc")));
        // Opened after other.tmc was added, which puts disc.tmc at the top of the recent list.
        rig.Open(QStringLiteral("disc.tmc"));
        // Marked only after the catalog is open, since a freshly opened catalog counts as
        // unchanged.
        if (row.changedBefore)
            rig.window->CatalogChanged(true);
        for (Answer a : row.answers)
            rig.prompts.answers.push_back(a);
        // An empty string in the table becomes a null QString, the cancelled dialog; any other
        // becomes an absolute path in this rig's folder.
        for (const char *d : row.dialogs)
            rig.dialogs.answers.push_back(*d ? rig.dir.filePath(QLatin1String(d)) : QString());
        // Only nullptr turns into a null QString, the cancelled window. An empty literal would
        // give an empty but non-null string, which is OK pressed with nothing typed.
        for (const char *i : row.inputs)
            rig.prompts.inputs.push_back(i ? QString::fromUtf8(i) : QString());
        row.command(*rig.window);
        ExpectState(rig, row.after);
        // An answer left over means that an expected question was not asked; the log then shows
        // which ones were.
        EXPECT_TRUE(rig.prompts.answers.empty()) << "questions asked: " << rig.prompts.log.join(u'\n').toStdString();
        // The state's catalog file exists (it was written, moved or kept).
        if (row.after.path != QLatin1String("-")) {
            EXPECT_TRUE(QFileInfo::exists(rig.dir.filePath(row.after.path)));
        }
    }
}

TEST(FileCommands, NewScansIntoAnUntitledCatalogAndACancelledBrowserChangesNothing)
{
    MainRig rig;
    frmMain &w = *rig.window;
    w.Settings()[ShowNew] = 0;
    // A folder on a mounted volume to catalog.
    const QString mount = rig.dir.filePath(QStringLiteral("mnt")) + QLatin1Char('/');
    // Creates both mnt and Sub below it, the two folders the scan should find.
    QDir().mkpath(mount + QStringLiteral("Sub"));
    {
        // The inner scope closes the file, so its byte is on disk before the scan.
        QFile file(mount + QStringLiteral("Sub/x.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    MountedVolume volume;
    volume.drive.mountPoint = mount;
    volume.drive.driveType = 3;
    volume.volume.label = QStringLiteral("NEWDISC");
    volume.volume.serial = 77;
    volume.volume.hasSerial = true;
    // The rig's volume list must name the mount point before a folder on it is picked.
    rig.volumes = {volume};
    rig.Open();
    // The folder browser cancelled: the open catalog stays as it was.
    rig.dialogs.answers = {QString()};
    w.StartNewCatalog();
    ExpectState(rig, {"disc.tmc", "Tamsorin - disc.tmc", "disc.tmc", false, true});
    // A scanned folder is an unsaved catalog of its own.
    rig.dialogs.answers = {mount};
    w.StartNewCatalog();
    // The new catalog has no file yet, so there is nothing to add to the recent list and disc.tmc
    // stays first.
    ExpectState(rig, {"-", "Tamsorin - Untitled", "disc.tmc", true, true});
    // The mounted folder itself and Sub make two.
    EXPECT_EQ(w.Catalog().record.folders.size(), 2u);
    EXPECT_EQ(w.CurrentTab(), 0);
    // Save is offered because the catalog has unsaved changes; Move is not, because there is no
    // file to move.
    EXPECT_TRUE(w.Menus().Item(QStringLiteral("mnuFileSave"))->isEnabled());
    EXPECT_FALSE(w.Menus().Item(QStringLiteral("mnuFileMove"))->isEnabled());
}

TEST(FileCommands, YesWithAFailedSaveKeepsTheWindowAndTheCatalog)
{
    MainRig rig;
    rig.Open();
    frmMain &w = *rig.window;
    w.show();
    // The catalog's file lives in a folder that is gone: the save fails.
    const QString gone = rig.dir.filePath(QStringLiteral("gone/disc.tmc"));
    // Sets the path directly, so the loaded catalog stays in memory while its save target lies in
    // a folder that was not created.
    w.Catalog().currentCatalogPath = gone;
    w.CatalogChanged(true);
    rig.prompts.answers = {Answer::Yes};
    // Cleared so that the comparison below sees only what the failed save reports.
    rig.prompts.messages.clear();
    // False tells the caller not to go on and discard the catalog.
    EXPECT_FALSE(w.SaveConfirmed());
    // The box says that the catalog was not saved, and where it was going.
    EXPECT_EQ(rig.prompts.messages,
              QStringList{QStringLiteral("Unable to save the catalog to ") + gone
                          + QStringLiteral(": No such file or directory.")});
    // The first Yes has been used up, so closing the window needs its own. close() returns false
    // when the window refuses to close.
    rig.prompts.answers = {Answer::Yes};
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Catalog().catalogModified);
    EXPECT_GT(w.TreeNodeCount(), 0);
    // Yes and then a cancelled save dialog: nothing was saved, nothing lost.
    w.Catalog().currentCatalogPath.clear();
    // With the path cleared, Yes leads to the save dialog, and the null answer cancels it.
    rig.prompts.answers = {Answer::Yes};
    rig.dialogs.answers = {QString()};
    w.CloseOpenCatalog();
    EXPECT_GT(w.TreeNodeCount(), 0);
    // No drops the changes.
    rig.prompts.answers = {Answer::No};
    EXPECT_TRUE(w.close());
}

TEST(FileCommands, MoveNeverAdoptsACatalogOfTheSameNameAtTheTarget)
{
    MainRig rig;
    const QString path = rig.Open();
    QDir(rig.dir.path()).mkpath(QStringLiteral("moved"));
    const QString theirs = rig.dir.filePath(QStringLiteral("moved/disc.tmc"));
    QFile other(theirs);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's catalog");
    // Closed before the command runs, so the text is on disk and can be compared afterwards.
    other.close();
    rig.dialogs.answers = {rig.dir.filePath(QStringLiteral("moved"))};
    rig.window->MoveCatalogFile(); // no clash prompt: the clash is skipped
    // The open catalog must keep its old path: taking over the target's would make the next save
    // overwrite the other file.
    EXPECT_EQ(rig.window->Catalog().currentCatalogPath, path);
    EXPECT_EQ(ReadAll(theirs), QByteArray("someone else's catalog"));
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(FileCommands, RenameRefusesBadNamesAndNeverOverwrites)
{
    // An empty answer ends the command silently; the other names are each refused with one
    // message. "other" is refused because with the extension added it is other.tmc, which exists.
    struct Case {
        const char *answer;
        bool refusedWithMessage;
    } cases[] = {{"", false}, {"a/b", true}, {".", true}, {"..", true}, {"other", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        MainRig rig;
        const QString theirs = rig.WriteCatalog(QStringLiteral("other.tmc"));
        // Kept to show that the refused rename left the other catalog's bytes alone.
        const QByteArray before = ReadAll(theirs);
        const QString path = rig.Open();
        rig.prompts.inputs = {QString::fromUtf8(c.answer)};
        rig.window->RenameCatalogFile();
        EXPECT_EQ(rig.window->Catalog().currentCatalogPath, path);
        EXPECT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(ReadAll(theirs), before);
        EXPECT_EQ(rig.prompts.messages.size(), c.refusedWithMessage ? 1 : 0);
    }
}

TEST(FileCommands, VanishedFileLeavesAnUnsavedCatalogAndDropsItsRecentEntry)
{
    // The four commands share one signature, so member pointers run them through the same checks.
    for (auto command : {&frmMain::MoveCatalogFile, &frmMain::CopyCatalogFile, &frmMain::RenameCatalogFile,
                         &frmMain::DeleteCatalogFile}) {
        MainRig rig;
        rig.WriteCatalog(QStringLiteral("other.tmc"));
        rig.window->Recent().AddRecentFile(rig.dir.filePath(QStringLiteral("other.tmc")));
        const QString path = rig.Open();
        // Removed behind the window's back while the catalog is still loaded.
        ASSERT_TRUE(QFile::remove(path));
        (rig.window.get()->*command)();
        // What is in memory is now the only copy, so it becomes untitled and changed. Dropping the
        // entry for disc.tmc moves other.tmc to the top.
        ExpectState(rig, {"-", "Tamsorin - Untitled", "other.tmc", true, true});
        EXPECT_EQ(rig.prompts.messages,
                  QStringList{QStringLiteral("The ") + path + QStringLiteral(" catalog is no longer exists.")});
        // The missing file is noticed before any folder is asked for.
        EXPECT_TRUE(rig.dialogs.asked.isEmpty());
    }
}

TEST(FileCommands, RenameMoveAndDeleteCarryTheFavoritesOnYes)
{
    test::TestTrash();
    MainRig rig;
    const QString path = rig.Open();
    frmMain &w = *rig.window;
    AddCatalogToFolder(w.Favorites(), 0, path);
    rig.prompts.inputs = {QStringLiteral("renamed")};
    // Answers the question whether the favorites should follow the rename.
    rig.prompts.answers = {Answer::Yes};
    w.RenameCatalogFile();
    const QString renamed = rig.dir.filePath(QStringLiteral("renamed.tmc"));
    EXPECT_TRUE(IsCatalogInFavorites(w.Favorites(), renamed));
    EXPECT_FALSE(IsCatalogInFavorites(w.Favorites(), path));
    // The recent entry took the new name where the old one stood.
    EXPECT_EQ(w.Recent().Entry(0), renamed);
    EXPECT_EQ(w.Recent().IndexOf(path), -1);

    QDir(rig.dir.path()).mkpath(QStringLiteral("moved"));
    rig.dialogs.answers = {rig.dir.filePath(QStringLiteral("moved"))};
    rig.prompts.answers = {Answer::No};
    w.MoveCatalogFile();
    const QString moved = rig.dir.filePath(QStringLiteral("moved/renamed.tmc"));
    EXPECT_EQ(w.Catalog().currentCatalogPath, moved);
    EXPECT_TRUE(IsCatalogInFavorites(w.Favorites(), renamed)); // No: the favorites keep the old path

    // Two questions this time: one for the deletion, one for the favorites.
    rig.prompts.answers = {Answer::Yes, Answer::Yes};
    // After the No above the favorites still hold the old path, so the new one is added to give
    // the deletion an entry to remove.
    AddCatalogToFolder(w.Favorites(), 0, moved);
    w.DeleteCatalogFile();
    EXPECT_FALSE(QFileInfo::exists(moved));
    EXPECT_FALSE(IsCatalogInFavorites(w.Favorites(), moved));
    // The file went to the trash under its own name instead of being erased.
    EXPECT_TRUE(QFileInfo::exists(test::TestTrash() + QStringLiteral("/files/renamed.tmc")));
}

TEST(FileCommands, RecentEntriesMoveToTheTopAndOpenByItemWhateverTheirText)
{
    MainRig rig;
    const QString amp = rig.WriteCatalog(QStringLiteral("Tom & Jerry.tmc"));
    const QString dots = rig.WriteCatalog(QStringLiteral("a.b.tmc"));
    const QString nodots = rig.WriteCatalog(QStringLiteral("ab.tmc"));
    frmMain &w = *rig.window;
    w.Recent().AddRecentFile(amp);
    w.Recent().AddRecentFile(dots);
    w.Recent().AddRecentFile(nodots); // ab, a.b, Tom & Jerry
    QAction *third = w.Menus().RecentItem(2);
    // Qt reads a single & in an action's text as a shortcut mark, so the menu shows it doubled.
    // The text thus differs from the path and cannot be used to find the file.
    EXPECT_EQ(third->text(), QString(amp).replace(QLatin1Char('&'), QStringLiteral("&&")));
    third->trigger();
    EXPECT_EQ(w.Catalog().currentCatalogPath, amp);
    EXPECT_EQ(w.Recent().Entry(0), amp);
    // The opened entry moves up from third place and the other two keep their order: Tom & Jerry,
    // ab, a.b.
    EXPECT_EQ(w.Recent().Entry(1), nodots);
    EXPECT_EQ(w.Recent().Entry(2), dots);
    // Paths that differ only in dots stay apart.
    w.Menus().RecentItem(2)->trigger();
    EXPECT_EQ(w.Catalog().currentCatalogPath, dots);
    // Opening the open catalog again changes nothing but the tab.
    w.SelectTab(1);
    EXPECT_FALSE(w.OpenCatalogFile(dots));
    EXPECT_EQ(w.CurrentTab(), 0);
    EXPECT_EQ(w.Recent().Entry(0), dots);
}

TEST(FileCommands, ImportKeepsTheSourcesPermissionsAndRefusesOtherFiles)
{
    MainRig rig;
    frmMain &w = *rig.window;
    const QString old = rig.dir.filePath(QStringLiteral("old.tmc"));
    QByteArray content("Tamsorin 2\r\n1|C:\\|\r\n");
    // CompressBytes works in place, so it gets a copy and content keeps its uncompressed size for
    // the prefix.
    QByteArray stream = content;
    ASSERT_EQ(CompressBytes(stream, -1), kZOk);
    // The file starts with four bytes holding the uncompressed length, here 12 + 8 = 20, followed
    // by the compressed stream.
    QByteArray file(4, '\0');
    const int32_t length = static_cast<int32_t>(content.size());
    memcpy(file.data(), &length, 4);
    file += stream;
    {
        QFile out(old);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    // Read-only for everybody, a mode that would show if the import rewrote or replaced the
    // source.
    ASSERT_EQ(chmod(QFile::encodeName(old).constData(), 0444), 0);
    rig.dialogs.answers = {old};
    w.ImportOlderCatalog();
    // The import is an unsaved catalog without a path, and the source does not enter the recent
    // list.
    ExpectState(rig, {"-", "Tamsorin - Untitled", "-", true, true});
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(old).constData(), &st), 0);
    // The mask strips the file type bits from the mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    // A current catalog is not an older one: nothing stays open.
    rig.prompts.answers = {Answer::No}; // the imported catalog is not saved
    rig.dialogs.answers = {rig.WriteCatalog(QStringLiteral("new.tmc"))};
    w.ImportOlderCatalog();
    // The imported catalog was given up before the new file was refused, so the window ends up
    // empty.
    ExpectState(rig, {"-", "Tamsorin", "-", false, false});
    EXPECT_TRUE(rig.prompts.messages.contains(QLatin1String(kUnableToSetCompatibleVersion)));
}

TEST(FileCommands, UnknownFileOnTheCommandLineAndMissingCatalogsAtStart)
{
    MainRig rig;
    // A missing file is reported with the same message as an unsupported one, and nothing is
    // opened.
    rig.CommandLine(QStringLiteral("/o ") + rig.dir.filePath(QStringLiteral("missing.tmc")));
    EXPECT_EQ(rig.prompts.messages, QStringList{QLatin1String(kUnsupportedFormat)});
    EXPECT_EQ(rig.window->windowTitle(), QStringLiteral("Tamsorin"));
    // The last catalog is gone: the program starts empty and forgets it.
    MainRig second;
    second.window->Settings()[OpenLast] = 1;
    // At start this path stands for the last catalog; with OpenLast set and an empty command line
    // it is the one tried.
    second.window->Catalog().currentCatalogPath = second.dir.filePath(QStringLiteral("gone.tmc"));
    second.CommandLine(QString());
    EXPECT_TRUE(second.window->Catalog().currentCatalogPath.isEmpty());
    EXPECT_EQ(second.window->TreeNodeCount(), 0);
}

} // namespace
} // namespace tamso::testing

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this must be set
    // first; the tests then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed style keeps the widgets from depending on the desktop's theme.
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
