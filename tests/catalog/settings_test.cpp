#include "catalog/recent_catalogs.h"
#include "common/services.h"
#include "catalog/settings.h"
#include "common/cregini.h"
#include "tests/test_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace tamso {
namespace {

using tamso::test::ReadAll;

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini = dir.filePath("tamso.ini");
};

TEST_F(SettingsTest, SkeletonIsByteExact)
{
    ASSERT_TRUE(WriteIniSkeleton(ini));
    EXPECT_EQ(ReadAll(ini), "[General]\r\n\r\n[Options_General]\r\n\r\n[Options_Catalog]\r\n\r\n[Options_Shell]\r\n\r\n"
                            "[Options_Paths]\r\n\r\n[Main_Window]\r\n\r\n[Main_ToolBar]\r\n\r\n[Main_StatusBar]\r\n\r\n"
                            "[Main_TreeView]\r\n\r\n[Main_ListView]\r\n\r\n[RecentFiles]\r\n\r\n[New_Catalog]\r\n\r\n"
                            "[Export_Details]\r\n\r\n[Search_Window]\r\n\r\n[Search_Options]\r\n\r\n[Search_ListView]\r\n");
}

TEST_F(SettingsTest, LoadTable)
{
    struct Case {
        const char *name;
        QByteArray file;
        int showSplash, showTips, thumbQuality;
        const char *lastCatalog;
        bool rebuilt;
    } cases[] = {
        {"missing file: defaults and a new skeleton", QByteArray(), 1, 0, 2, "", true},
        {"same version keeps values",
         "[General]\r\nAplication=Tamsorin\r\nVersion=1.0\r\n[Options_General]\r\nShowSplash=0\r\nShowTips=1\r\n"
         "[Options_Catalog]\r\nThumbQuality=5\r\n[Options_Paths]\r\nLastCatalog=/home/a/x.tmc\r\n",
         0, 1, 5, "/home/a/x.tmc", false},
        {"other version resets everything",
         "[General]\r\nAplication=Tamsorin\r\nVersion=0.9\r\n[Options_General]\r\nShowSplash=0\r\n"
         "[Options_Paths]\r\nLastCatalog=/home/a/x.tmc\r\n",
         1, 0, 2, "", true},
        {"title in other case resets", "[General]\r\nAplication=tamsorin\r\nVersion=1.0\r\n", 1, 0, 2, "", true},
        {"a flag that is not a number keeps its earlier value",
         "[General]\r\nAplication=Tamsorin\r\nVersion=1.0\r\n[Options_General]\r\nShowSplash=yes\r\nShowTips=300\r\n",
         7, 7, 2, "", false},
    };
    for (const Case &c : cases) {
        QFile::remove(ini);
        if (!c.file.isNull())
            WriteAll(ini, c.file);
        AppSettings s;
        s[ShowSplash] = 7;
        s[ShowTips] = 7;
        QString last = "unset";
        LoadSettings(ini, "1.0", "/home/a/Documents", s, last);
        EXPECT_EQ(s[ShowSplash], c.showSplash) << c.name;
        EXPECT_EQ(s[ShowTips], c.showTips) << c.name;
        EXPECT_EQ(s[ThumbQuality], c.thumbQuality) << c.name;
        EXPECT_EQ(last, c.lastCatalog) << c.name;
        EXPECT_EQ(s.openPath, "/home/a/Documents/Catalogs") << c.name;
        EXPECT_EQ(s.cipherKey, "larkspine") << c.name;
        EXPECT_EQ(ReadAll(ini) == SettingsSkeleton(), c.rebuilt) << c.name;
    }
}

// Runs check where a file without read permission really cannot be read:
// in a child process, which gives up root's rights first when the test runs
// as root.  True when check returned true there.
bool InChildThatHonoursPermissions(const std::function<bool()> &check)
{
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsNotRebuilt)
{
    // The user's settings, in a folder anyone may write to, so that the
    // file could be replaced; only reading it is not allowed.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    const QByteArray mine = "[General]\r\nAplication=Tamsorin\r\nVersion=1.0\r\n[Options_General]\r\nShowSplash=0\r\n"
                            "[Options_Paths]\r\nLastCatalog=/home/a/x.tmc\r\n";
    WriteAll(ini, mine);
    // Owned by whoever runs the child, who could change its permissions.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(QFile::encodeName(ini).constData(), 65534, 65534), 0);
    }
    ASSERT_TRUE(QFile::setPermissions(ini, QFileDevice::Permissions()));
    // Defaults for the run; the save at exit fails (and says so) rather
    // than replace the file or change its permissions.
    const bool defaultsLoadedAndSaveRefused = InChildThatHonoursPermissions([&] {
        AppSettings s;
        QString last = "unset";
        LoadSettings(ini, "1.0", "/home/a/Documents", s, last);
        return s[ShowSplash] == 1 && last.isEmpty() && !SaveSettings(ini, "1.0", s, last);
    });
    EXPECT_TRUE(defaultsLoadedAndSaveRefused);
    // Owner, group and other bits: the "user" bits tell what this process may do.
    EXPECT_EQ(QFileInfo(ini).permissions() & QFileDevice::Permissions(0x7077), QFileDevice::Permissions());
    ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(ReadAll(ini), mine);
}

TEST_F(SettingsTest, SaveThenLoadRoundTrips)
{
    AppSettings s;
    QString unused;
    LoadSettings(ini, "1.0", "/docs", s, unused);
    s[IndexHidden] = 1;
    s[ShellTMF] = 1;
    s.savePath = "/home/a/Saved Catalogs";
    s.cipherKey = "ourownkey";
    SaveSettings(ini, "1.0", s, "/home/a/new.tmc");
    AppSettings back;
    QString last;
    LoadSettings(ini, "1.0", "/docs", back, last);
    EXPECT_EQ(back.flags, s.flags);
    EXPECT_EQ(back.savePath, s.savePath);
    EXPECT_EQ(back.cipherKey, "ourownkey");
    EXPECT_EQ(last, "/home/a/new.tmc");
    // The shell keys are written in their own order.
    const QByteArray text = ReadAll(ini);
    EXPECT_LT(text.indexOf("ShellTMF="), text.indexOf("ShellTMS="));
}

// Only the default catalogs folder is made on its first use (its missing
// documents folder with it); a missing folder of the user's own stays
// missing, so that its caller can say so.
TEST_F(SettingsTest, OnlyTheDefaultCatalogsFolderIsMadeWhenMissing)
{
    const QString docs = dir.filePath("home/Documents");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
    struct Case {
        QString folder;
        QString documents;
        bool made;
    };
    const Case cases[] = {
        {docs + "/Catalogs", docs, true},
        {docs + "/Catalogs/", docs, true},
        {docs + "//Catalogs", docs + "/", true},
        {docs + "/Catalogs/Old", docs, false},
        {docs + "/catalogs", docs, false},
        {docs, docs, false},
        {dir.filePath("home/Catalogs"), docs, false},
        {"/Catalogs", QString(), false},
        {QString(), docs, false},
        {dir.filePath("elsewhere"), docs, true}, // there already
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        QDir(dir.filePath("home")).removeRecursively();
        EXPECT_EQ(MakeDefaultCatalogsFolder(c.folder, c.documents), c.made);
        EXPECT_EQ(!c.folder.isEmpty() && QFileInfo(c.folder).isDir(), c.made);
        if (c.folder != dir.filePath("elsewhere")) {
            EXPECT_EQ(QFileInfo(docs).isDir(), c.made);
        }
    }
    // A file where the folder would go: nothing is made, and it says so.
    ASSERT_TRUE(QDir().mkpath(docs));
    WriteAll(docs + "/Catalogs", "not a folder");
    EXPECT_FALSE(MakeDefaultCatalogsFolder(docs + "/Catalogs", docs));
    EXPECT_TRUE(QFileInfo(docs + "/Catalogs").isFile());
}

TEST_F(SettingsTest, MainLayoutRestoreTable)
{
    struct Case {
        const char *name;
        QByteArray sections;
        double width, treeWidth;
        std::optional<int> view;
        std::vector<int> columns;
    } cases[] = {
        {"defaults", "", 12000, 3540, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"too narrow window and tree are widened", "[Main_Window]\r\nWidth=8000\r\n[Main_TreeView]\r\nWidth=1000\r\n",
         12000, 2730, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"second column hidden", "[Main_ListView]\r\nColumn=1;0;1;1;1;1;1;1;1;1;1\r\n", 12000, 3540, 3,
         {0, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"short Column list shows the rest; short Width list drops them",
         "[Main_ListView]\r\nColumn=1;0\r\nWidth=100;200;300\r\n", 12000, 3540, 3, {0, 2}},
        {"thumbnails view", "[Main_ListView]\r\nView=4\r\n", 12000, 3540, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"unknown view left alone", "[Main_ListView]\r\nView=5\r\n", 12000, 3540, std::nullopt,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case &c : cases) {
        WriteAll(ini, c.sections);
        const MainLayout layout = RestoreMainLayout(ini, 28800, 18000);
        EXPECT_EQ(layout.left, 28800 / 2 - 6000) << c.name;
        EXPECT_EQ(layout.width, c.width) << c.name;
        EXPECT_EQ(layout.treeWidth, c.treeWidth) << c.name;
        EXPECT_EQ(layout.view, c.view) << c.name;
        std::vector<int> columns;
        for (const ShownColumn &col : layout.columns)
            columns.push_back(col.index);
        EXPECT_EQ(columns, c.columns) << c.name;
    }
}

TEST_F(SettingsTest, MainLayoutSaveKeepsNormalGeometry)
{
    WriteAll(ini, "[Main_Window]\r\nLeft=1\r\nTop=2\r\nWidth=13000\r\nHeight=9500\r\nState=0\r\n");
    MainSnapshot maximised;
    maximised.state = 2;
    maximised.left = 99;
    maximised.shownColumns = {{"name", 2500.5}}; // Size hidden: its stored width stays
    SaveMainLayout(ini, maximised);
    MainLayout layout = RestoreMainLayout(ini, 28800, 18000);
    EXPECT_EQ(layout.state, 2);
    EXPECT_EQ(layout.left, 1);
    EXPECT_EQ(layout.columns.at(0).width, 2500.5);
    EXPECT_EQ(layout.columns.at(1).width, 1000);

    MainSnapshot minimised;
    minimised.state = 1;
    minimised.left = 55;
    SaveMainLayout(ini, minimised);
    layout = RestoreMainLayout(ini, 28800, 18000);
    EXPECT_EQ(layout.state, 2);
    EXPECT_EQ(layout.left, 1);
}

TEST_F(SettingsTest, SearchLayoutRoundTrips)
{
    SearchSnapshot s;
    s.left = 10;
    s.top = 20;
    s.width = 15000;
    s.height = 9000;
    s.boxes = {true, false, true, false, true, false, true};
    s.shownColumns = {{"artis", 1234}};
    SaveSearchLayout(ini, s);
    const SearchLayout layout = RestoreSearchLayout(ini, 28800, 18000);
    EXPECT_EQ(layout.left, 10);
    EXPECT_EQ(layout.width, 15000);
    EXPECT_EQ(layout.boxes, s.boxes);
    EXPECT_EQ(layout.columns.at(11).width, 1234);
}

class RecordingMenu : public RecentMenu {
public:
    QStringList items{"", "", "", ""};
    void SetRecentItem(int index, const QString &caption, bool visible, bool enabled) override
    {
        items[index] = visible ? caption + (enabled ? "" : " (disabled)") : QString();
    }
};

TEST_F(SettingsTest, RecentCatalogsSequence)
{
    RecordingMenu menu;
    RecentCatalogs recent(ini, &menu);
    recent.LoadRecentFiles();
    EXPECT_EQ(menu.items, QStringList({"(Empty) (disabled)", "", "", ""}));

    recent.AddRecentFile("/c/one.tmc");
    EXPECT_EQ(menu.items, QStringList({"/c/one.tmc", "", "", ""}));
    for (const char *p : {"/c/two.tmc", "/c/three.tmc", "/c/four.tmc", "/c/five.tmc"})
        recent.AddRecentFile(p);
    EXPECT_EQ(menu.items, QStringList({"/c/five.tmc", "/c/four.tmc", "/c/three.tmc", "/c/two.tmc"}));
    recent.AddRecentFile("/c/four.tmc"); // already listed: unchanged
    EXPECT_EQ(menu.items[0], "/c/five.tmc");
    recent.AddRecentFile("/c/FOUR.tmc"); // another file on Linux
    EXPECT_EQ(menu.items[0], "/c/FOUR.tmc");
    recent.AddRecentFile("D:\\CATS\\X.TMC");
    recent.AddRecentFile("d:\\cats\\x.tmc"); // a Windows path: the same file
    EXPECT_EQ(menu.items[0], "D:\\CATS\\X.TMC");

    recent.RemoveRecentFile(0);
    EXPECT_EQ(menu.items, QStringList({"/c/FOUR.tmc", "/c/five.tmc", "/c/four.tmc", ""}));
    recent.MoveToTop("/c/four.tmc");
    EXPECT_EQ(menu.items, QStringList({"/c/four.tmc", "/c/FOUR.tmc", "/c/five.tmc", ""}));

    RecordingMenu again;
    RecentCatalogs reread(ini, &again);
    reread.LoadRecentFiles();
    EXPECT_EQ(again.items, menu.items);

    recent.ClearRecentFiles();
    EXPECT_EQ(menu.items, QStringList({"(Empty) (disabled)", "", "", ""}));
}

// Every writer of the settings file, between start and exit or at exit: a
// file the user made read-only is made writable and takes the new value,
// whoever runs this (root may write a read-only file, an ordinary user may
// not); a file that cannot be written at all is counted, so that the program
// says so once instead of losing the settings without a word.
TEST_F(SettingsTest, EveryWriterMakesAReadOnlyFileWritableAndAFailureIsCounted)
{
    struct Writer {
        const char *name;
        std::function<bool(const QString &)> write;
        const char *section, *key, *value; // what the file holds afterwards
    };
    const Writer writers[] = {
        {"settings",
         [](const QString &path) {
             AppSettings settings;
             settings.openPath = "/media/discs";
             return SaveSettings(path, "1.0", settings, QString());
         },
         "Options_Paths", "OpenPath", "/media/discs"},
        {"main layout",
         [](const QString &path) {
             MainSnapshot snapshot;
             snapshot.treeWidth = 3000;
             return SaveMainLayout(path, snapshot);
         },
         "Main_TreeView", "Width", "3000"},
        {"search layout",
         [](const QString &path) {
             SearchSnapshot snapshot;
             snapshot.boxes[0] = true;
             return SaveSearchLayout(path, snapshot);
         },
         "Search_Options", "Filename", "1"},
        {"recent list",
         [](const QString &path) {
             RecentCatalogs recent(path, nullptr);
             const int before = FailedSettingsWrites();
             recent.AddRecentFile("/c/one.tmc");
             return FailedSettingsWrites() == before;
         },
         "RecentFiles", "1", "/c/one.tmc"},
        {"column chooser",
         [](const QString &path) { return WriteSettingsKey(path, "Main_ListView", "Column", "1,1,0"); },
         "Main_ListView", "Column", "1,1,0"},
        // The skeleton replaces the file: no key is left.
        {"skeleton", [](const QString &path) { return WriteIniSkeleton(path); }, "General", "Version", "missing"},
    };
    const QString blocked = dir.filePath("tamso.ini") + "/tamso.ini"; // its folder is a file
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(WriteIniSkeleton(ini));
        ASSERT_TRUE(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const int failed = FailedSettingsWrites();
        EXPECT_TRUE(w.write(ini));
        EXPECT_TRUE(QFileInfo(ini).permissions() & QFile::WriteOwner);
        cRegINI reader;
        reader.SetFileName(ini);
        reader.SetAppName(QString::fromLatin1(w.section));
        EXPECT_EQ(reader.GetINI(QString::fromLatin1(w.key), "missing"), QString::fromLatin1(w.value));
        EXPECT_EQ(FailedSettingsWrites(), failed);

        EXPECT_FALSE(w.write(blocked));
        if (QLatin1String(w.name) != QLatin1String("skeleton")) { // it says so itself
            EXPECT_GT(FailedSettingsWrites(), failed);
        }
    }
}

} // namespace
} // namespace tamso
