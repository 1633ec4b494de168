/*
 * Checks how the command line is parsed, how program paths are made, and what start-up then does
 * with them. Text goes into ProcessCommandLine, which works on the fixture's settings, catalog
 * state and fake window and reaches the rest of the program through a host interface. The fake
 * host and the fake prompts write down the calls they get, so a table row can compare the complete
 * sequence, including calls that must not happen. The fakes keep state between calls, so tests
 * with several rows reset what they compare.
 */
#include "catalog/busy_state.h"
#include "catalog/favorites_list.h"
#include "catalog/open_catalog.h"
#include "catalog/recent_catalogs.h"
#include "catalog/settings.h"
#include "catalog/startup.h"

#include "tests/catalog/catalog_fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tamso {
namespace {

using testing::FakeMainWindow;
using testing::FakePrompts;
using Action = CommandLine::Action;

// The rows show how an argument is cut out: two characters of switch, one dropped as separator,
// the rest trimmed. An unknown switch such as "/x" quietly gives a normal start, while text
// without a leading slash, or "/s" with something after it, is reported as invalid. For "/c" a
// trailing separator is removed unless the path is a root, as with "/" and "D:\".
TEST(CommandLine, ParseTable)
{
    struct Case {
        const char *text;
        Action action;
        const char *argument;
    } cases[] = {
        {"", Action::NormalStart, ""},
        {"   ", Action::NormalStart, ""},
        {"/home/anna/x.tmc", Action::InvalidThenNormalStart, ""}, // a bare path is no switch
        {"/x", Action::NormalStart, ""},
        {"x.tmc", Action::InvalidThenNormalStart, ""},
        {"/o /home/anna/x.tmc", Action::Open, "/home/anna/x.tmc"},
        {"/O  /home/anna/x.tmc  ", Action::Open, "/home/anna/x.tmc"}, // capitals, two spaces: trimmed
        {"/o/home/anna/x.tmc", Action::Open, "home/anna/x.tmc"},      // no separator: first character lost
        {"/o /home/a b/x.tmc", Action::Open, "/home/a b/x.tmc"},
        {"/c /media/disc/", Action::CatalogFolder, "/media/disc"},
        {"/c D:\\", Action::CatalogFolder, "D:\\"},                 // a drive root keeps its separator
        {"/c D:\\Music\\", Action::CatalogFolder, "D:\\Music"},
        {"/c /", Action::CatalogFolder, "/"},
        {"/s", Action::SearchOnly, ""},
        {"/S", Action::SearchOnly, ""},
        {"/s x", Action::InvalidThenNormalStart, ""},
        {"/s ", Action::SearchOnly, ""}, // trimmed to "/s"
        {"/x /home/anna/x.tmc", Action::NormalStart, ""},
        {"/", Action::NormalStart, ""},
    };
    for (const Case &c : cases) {
        const CommandLine line = ParseCommandLine(c.text);
        EXPECT_EQ(line.action, c.action) << c.text;
        EXPECT_EQ(line.argument, c.argument) << c.text;
    }
    // The arguments are joined with single blanks and no quotes. That is enough because the parser
    // takes everything after the switch as one path, blanks included.
    EXPECT_EQ(CommandLineText({"/o", "/home/a b/x.tmc"}), "/o /home/a b/x.tmc");
}

TEST(CommandLine, VersionAndPaths)
{
    // A third number of zero is left out; any other is shown.
    EXPECT_EQ(VersionText(2, 5, 0), "2.5");
    EXPECT_EQ(VersionText(2, 5, 3), "2.5.3");
    // The folders are passed with their final slash, and the file names are simply expected behind
    // them.
    const ProgramPaths normal = InitPaths("/opt/tamso/", "/home/a/.config/tamso/", false, "1.0");
    EXPECT_EQ(normal.appTitle, "Tamsorin");
    EXPECT_EQ(normal.settingsPath, "/home/a/.config/tamso/tamso.ini");
    EXPECT_EQ(normal.logPath, "/home/a/.config/tamso/tamsolog.txt");
    EXPECT_FALSE(normal.folderTypeName.isEmpty());
    // This is state outside the returned paths, reached through a global accessor and read after
    // InitPaths has run.
    EXPECT_EQ(TheOpenCatalog().cabEntryCounter, -1);
    const ProgramPaths portable = InitPaths("/media/usb/tamso/", "/media/usb/tamso/", true, "1.0");
    EXPECT_EQ(portable.appTitle, "Tamsorin Portable");
}

// The rest of the program, recording what start-up asked of it.
class FakeHost : public StartupHost {
public:
    // Calls in the order they arrived, arguments included, so that an expected list fixes both the
    // order and the absence of further calls.
    QStringList log;
    // Stands for the file system: a path counts as present exactly when it is listed here,
    // whatever is on disk.
    QStringList existing;
    bool openSucceeds = true;
    // Neither pointer is owned. Both are null until the fixture's SetUp fills them in, and
    // OpenCatalog and GetSource use them without a check.
    OpenCatalogState *catalog = nullptr;
    FakeMainWindow *main = nullptr;

    // An empty string means that the path doesn't exist.
    QString LongPath(const QString &path) override { return existing.contains(path) ? path : QString(); }
    bool OpenCatalog(QString &path) override
    {
        // Logged before the outcome is decided, so a failed attempt shows up as well.
        log << "open " + path;
        if (openSucceeds)
            catalog->currentCatalogPath = path;
        return openSucceeds;
    }
    void ShowSearchWindow() override { log << "search window"; }
    void OpenSearchList(const QString &path) override { log << "search list " + path; }
    // Reports success without touching the disk; the log line is the only trace of the copy.
    bool CopyFileOver(const QString &source, const QString &target) override
    {
        log << "copy " + source + " -> " + target;
        return true;
    }
    void LoadFavorites() override { log << "load favorites"; }
    void GetSource(const QString &folder) override
    {
        log << "scan " + folder;
        // One tree node represents a scan that found something. With an empty folder name the tree
        // stays as it was, as after a scan that came to nothing.
        if (!folder.isEmpty())
            main->treeNodes = 1;
    }
    void ReclaimShellIntegration() override { log << "reclaim"; }
    void ShowTip() override { log << "tip"; }
    bool PathExists(const QString &path) override { return existing.contains(path); }
};

// The order of the members matters: they are constructed from top to bottom, so dir must come
// before paths, paths before recent, and startup after everything it is given. Destruction runs
// the other way, which ends startup before the objects it works on.
class StartupTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ProgramPaths paths = InitPaths("/opt/tamso/", dir.path() + "/", false, "1.0");
    AppSettings settings;
    OpenCatalogState catalog;
    FakeMainWindow main;
    FakePrompts prompts;
    RecentCatalogs recent{paths.settingsPath, nullptr};
    BusyState busy;
    FakeHost host;
    Startup startup{paths, settings, catalog, main, prompts, recent, busy, host};
    const QString otherFavorites = dir.filePath("other.tmf");
    const QString cutFavorites = dir.filePath("cut.tmf");
    const QString textFavorites = dir.filePath("notes.tmf");

    void SetUp() override
    {
        // Completes the fake host before any test can make it open or scan something.
        host.catalog = &catalog;
        host.main = &main;
        // Favorites lists are read before they take the place of the user's.
        FavoritesList list;
        // Gives the empty list its root before it is written, so that other.tmf is a well-formed
        // favorites file and can serve as the good example.
        EnsureFavoritesRoot(list);
        ASSERT_TRUE(WriteFavoritesFile(otherFavorites, list));
        QFile::copy(otherFavorites, cutFavorites);
        QFile cut(cutFavorites);
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        // The last byte alone is taken off, so cut.tmf starts like a proper list and can be told
        // apart just by reading it to its end.
        cut.resize(cut.size() - 1);
        cut.close();
        QFile text(textFavorites);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        // Has the extension of a favorites list but not its format, so the name alone must not be
        // enough to accept it.
        text.write("[Favorites]\n/c/x.tmc\n");
        text.close();
        // /c/missing.tmc and /media/none are left out on purpose. The user's own tamso.tmf is
        // listed as present although SetUp doesn't write it.
        host.existing = {"/c/x.tmc",     "/c/list.tms",  "/c/notes.txt", "/media/disc",
                         otherFavorites, cutFavorites,   textFavorites,  paths.settingsFolder + "tamso.tmf"};
        settings[OpenLast] = 1;
        // With reclaiming switched on, the "reclaim" entry in the log marks that a normal start
        // took place.
        settings[ShellReclaim] = 1;
    }
};

// In the expected calls, "reclaim" alone means that the text led to a normal start, with or
// without a warning first. The "/o", "/c" and valid "/s" rows lack it, so they take the place of a
// normal start. A folder that doesn't exist is still passed on, as a scan with an empty name.
TEST_F(StartupTest, ProcessCommandLineTable)
{
    struct Case {
        QString text;
        QStringList hostCalls;
        QStringList messages;
    } cases[] = {
        {"", {"reclaim"}, {}},
        {"x.tmc", {"reclaim"}, {"message warning: Invalid command line parameter."}},
        {"/o /c/x.tmc", {"open /c/x.tmc"}, {}},
        {"/o /c/list.tms", {"search window", "search list /c/list.tms"}, {}},
        {"/o " + otherFavorites,
         {"copy " + otherFavorites + " -> " + paths.settingsFolder + "tamso.tmf", "load favorites"},
         {}},
        // Not favorites lists: the user's list is neither replaced nor lost.
        {"/o " + cutFavorites, {}, {"message critical: Unsupported file format."}},
        {"/o " + textFavorites, {}, {"message critical: Unsupported file format."}},
        {"/o /c/notes.txt", {}, {"message critical: Unsupported file format."}},
        {"/o /c/missing.tmc", {}, {"message critical: Unsupported file format."}},
        {"/c /media/disc/", {"scan /media/disc"}, {}},
        {"/c /media/none/", {"scan "}, {}},
        {"/s", {"search window"}, {}},
        {"/s now", {"reclaim"}, {"message warning: Invalid command line parameter."}},
        {"/q", {"reclaim"}, {}},
    };
    for (const Case &c : cases) {
        // One Startup serves all the rows, so both logs are emptied and the tree is reset; a node
        // left from the "/c" row would otherwise make a later tree look filled.
        host.log.clear();
        prompts.log.clear();
        main.treeNodes = 0;
        startup.ProcessCommandLine(c.text);
        EXPECT_EQ(host.log, c.hostCalls) << c.text.toStdString();
        EXPECT_EQ(prompts.log, c.messages) << c.text.toStdString();
    }
    // The default favorites file itself is not copied over itself.
    host.log.clear();
    startup.ProcessCommandLine("/o " + paths.settingsFolder + "tamso.tmf");
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(StartupTest, OpenedCatalogMovesToTheTopOfTheRecentList)
{
    // Adding x and then y puts y on top. Opening x must bring it back to the first place, and the
    // empty third entry shows that it was moved and not added again.
    recent.AddRecentFile("/c/x.tmc");
    recent.AddRecentFile("/c/y.tmc");
    startup.ProcessCommandLine("/o /c/x.tmc");
    EXPECT_EQ(recent.Entry(0), "/c/x.tmc");
    EXPECT_EQ(recent.Entry(1), "/c/y.tmc");
    EXPECT_TRUE(recent.Entry(2).isEmpty());
    // The folder of the opened catalog is remembered, without a final slash.
    EXPECT_EQ(settings.openPath, "/c");
}

// The fake scan leaves one node in the tree, which is the case where a new catalog comes into
// being. It has no file yet, hence the title "Untitled" and the changed mark.
TEST_F(StartupTest, CatalogFolderThatScansBecomesUntitled)
{
    startup.ProcessCommandLine("/c /media/disc/");
    EXPECT_EQ(main.caption, "Tamsorin - Untitled");
    EXPECT_TRUE(main.loaded);
    EXPECT_TRUE(main.changed);
}

// The current catalog path is both input and result: before the call it holds the last catalog,
// and afterwards it must name a catalog that is really open or be empty. So a missing file, a
// failed open and the switched-off option all end with an empty path.
TEST_F(StartupTest, NormalStartReopensTheLastCatalog)
{
    struct Case {
        const char *name;
        int openLast;
        QString last;
        bool opens;
        QStringList calls;
        QString pathAfter;
    } cases[] = {
        {"last catalog reopened", 1, "/c/x.tmc", true, {"reclaim", "open /c/x.tmc"}, "/c/x.tmc"},
        {"missing last catalog is forgotten", 1, "/c/gone.tmc", true, {"reclaim"}, ""},
        {"failed open leaves no catalog", 1, "/c/x.tmc", false, {"reclaim", "open /c/x.tmc"}, ""},
        {"OpenLast off", 0, "/c/x.tmc", true, {"reclaim"}, ""},
    };
    for (const Case &c : cases) {
        host.log.clear();
        settings[OpenLast] = static_cast<uint8_t>(c.openLast);
        catalog.currentCatalogPath = c.last;
        host.openSucceeds = c.opens;
        startup.NormalStart();
        EXPECT_EQ(host.log, c.calls) << c.name;
        EXPECT_EQ(catalog.currentCatalogPath, c.pathAfter) << c.name;
        // The window has to appear even when the last catalog can't be opened.
        EXPECT_TRUE(main.visible) << c.name;
    }
}

// The fixture's SetUp switches reclaiming on, so its absence from the log is due to the portable
// paths alone. For tips the value matters and not merely that it is non-zero: 2 shows none, 1
// shows one.
TEST_F(StartupTest, PortableModeRegistersNothingAndTipsOnlyForOne)
{
    ProgramPaths portable = InitPaths("/m/", dir.path() + "/", true, "1.0");
    // A second Startup over the same fixture objects, differing from the fixture's own just in its
    // paths.
    Startup s{portable, settings, catalog, main, prompts, recent, busy, host};
    settings[OpenLast] = 0;
    settings[ShowTips] = 2;
    s.NormalStart();
    EXPECT_TRUE(host.log.isEmpty());
    settings[ShowTips] = 1;
    s.NormalStart();
    EXPECT_EQ(host.log, QStringList({"tip"}));
}

} // namespace
} // namespace tamso
