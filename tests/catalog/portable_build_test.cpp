/*
 * Builds portable copies from a small tree of programs, shared files, settings and catalogs in a
 * temporary folder, and reads the results back from disk. The fixture lays out that tree and a
 * favorites list anew before each of its tests. One test follows the whole copy, including the
 * rewritten favorites; others leave parts out or stop the build, through a callback or through
 * BusyState. The last looks at which libraries a program would have to bring along.
 */
#include "catalog/portable_build.h"

#include "catalog/busy_state.h"
#include "catalog/favorites_list.h"
#include "catalog_fakes.h"
#include "platform/app_paths.h"
#include "tests/test_bytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamso;

namespace {

using tamso::test::ReadAll;

// Makes the parent folders first: for /a/b/c.txt the section without its last part is /a/b.
void Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

class PortableBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path();
        sources = {root + QStringLiteral("/bin/"), root + QStringLiteral("/share/"), root + QStringLiteral("/cfg/")};
        // Each file holds its own text, so a copy can be traced to its source.
        Write(root + QStringLiteral("/bin/tamso"), "main");
        Write(root + QStringLiteral("/bin/dupe"), "dupe");
        Write(root + QStringLiteral("/cfg/tamso.tmf"), "fav");
        Write(root + QStringLiteral("/share/help/index.html"), "help");
        Write(root + QStringLiteral("/share/TIPOFDAY.TXT"), "tips");
        Write(root + QStringLiteral("/one/disc.tmc"), "one");
        Write(root + QStringLiteral("/two/disc.tmc"), "two");
        // The list holds a repeat, a name clash and a missing file: /one/disc.tmc is in both
        // folders, /two/disc.tmc has the same file name, and /gone/lost.tmc is never written.
        favorites.folders.push_back({QStringLiteral("Favorites\\"), {{root + QStringLiteral("/one/disc.tmc"), 0}}, 0});
        favorites.folders.push_back({QStringLiteral("Favorites\\X\\"),
                                     {{root + QStringLiteral("/one/disc.tmc"), 0},
                                      {root + QStringLiteral("/two/disc.tmc"), 0},
                                      {root + QStringLiteral("/gone/lost.tmc"), 0}},
                                     0});
        target = root + QStringLiteral("/portable");
        QDir().mkpath(target);
    }
    QTemporaryDir dir;
    QString root, target;
    PortableSources sources;
    FavoritesList favorites;
};

} // namespace

TEST_F(PortableBuild, CopiesProgramsListsAndEveryCatalogOnce)
{
    tamso::testing::FakeProgressWindow progress;
    const PortableBuildResult result = BuildPortable(target, true, true, sources, favorites, &progress, {});
    // A favorite whose catalog is missing does not count as a failure.
    EXPECT_TRUE(result.ok()) << qPrintable(result.failed.join(u','));
    EXPECT_EQ(ReadAll(target + QStringLiteral("/tamso")), "main");
    EXPECT_EQ(ReadAll(target + QStringLiteral("/dupe")), "dupe");
    EXPECT_EQ(ReadAll(target + QStringLiteral("/help/index.html")), "help");
    EXPECT_EQ(ReadAll(target + QStringLiteral("/TIPOFDAY.TXT")), "tips") << "the tips file the copy's tip window reads";
    EXPECT_TRUE(QFile::exists(target + u'/' + QLatin1String(kPortableMarker)));
    EXPECT_EQ(ReadAll(target + QStringLiteral("/Catalogs/disc.tmc")), "one");
    EXPECT_EQ(ReadAll(target + QStringLiteral("/Catalogs/disc (2).tmc")), "two") << "same name, different catalog";
    // Three list entries point at existing catalogs, but two of them at the same one.
    EXPECT_EQ(QDir(target + QStringLiteral("/Catalogs")).entryList(QDir::Files).size(), 2);
    // The copied favorites point each item at its own copy; a catalog that
    // was not there keeps its path.
    FavoritesList copied;
    ASSERT_TRUE(ReadFavoritesFile(target + QStringLiteral("/tamso.tmf"), copied));
    ASSERT_EQ(copied.folders.size(), 2u);
    ASSERT_EQ(copied.folders[1].items.size(), 3u);
    EXPECT_EQ(copied.folders[0].items[0].path, target + QStringLiteral("/Catalogs/disc.tmc"));
    EXPECT_EQ(copied.folders[1].items[0].path, target + QStringLiteral("/Catalogs/disc.tmc"));
    EXPECT_EQ(copied.folders[1].items[1].path, target + QStringLiteral("/Catalogs/disc (2).tmc"));
    EXPECT_EQ(copied.folders[1].items[2].path, root + QStringLiteral("/gone/lost.tmc"));
    EXPECT_EQ(PortableBuildMessage(result, target), QStringLiteral("Created Tamsorin Portable in '") + target + QStringLiteral("'."));
}

TEST_F(PortableBuild, WithoutExtrasOrCatalogs)
{
    // Neither a progress window nor a stop function is given; the build has to run without them.
    const PortableBuildResult result = BuildPortable(target, false, false, sources, favorites, nullptr, {});
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/dupe")));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Catalogs")));
}

TEST_F(PortableBuild, StopEndsWithoutMarker)
{
    int asked = 0;
    // The first two questions are answered no and the third yes, so the stop comes with the build
    // under way.
    const PortableBuildResult result = BuildPortable(target, true, true, sources, favorites, nullptr, [&] { return ++asked > 2; });
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.ok());
    // An unfinished folder must not carry the marker of a portable copy.
    EXPECT_FALSE(QFile::exists(target + u'/' + QLatin1String(kPortableMarker)));
}

TEST_F(PortableBuild, RunsBusyAndStopsWhenTheUserConfirmsAStop)
{
    // Without a stop of the caller's the build runs while busy, however
    // idle the program was before it.
    BusyState busy;
    tamso::testing::FakeProgressWindow progress;
    const PortableBuildResult result = BuildPortable(target, true, true, sources, favorites, &progress, {}, &busy);
    EXPECT_TRUE(result.ok());
    EXPECT_GT(result.copied, 0);
    // The build has to undo its busy state before it returns; the same object serves the second
    // build below.
    EXPECT_FALSE(busy.IsBusy());
    EXPECT_TRUE(busy.IdleFlag());

    // A confirmed stop (IdleFlag) ends it before the next file.
    struct StoppingProgress : tamso::testing::FakeProgressWindow {
        // A local struct cannot use the variable busy of the enclosing function, so it is handed a
        // pointer.
        BusyState *busy = nullptr;
        void SetItem(const QString &item) override
        {
            tamso::testing::FakeProgressWindow::SetItem(item);
            EXPECT_TRUE(busy->IsBusy());
            busy->SetIdleFlag(true);
        }
    } stopping;
    stopping.busy = &busy;
    QTemporaryDir other;
    const PortableBuildResult stopped = BuildPortable(other.path(), true, true, sources, favorites, &stopping, {}, &busy);
    EXPECT_TRUE(stopped.cancelled);
    // The flag is set while the first file is announced; that file is still copied, and the build
    // stops before the second.
    EXPECT_EQ(stopped.copied, 1);
    EXPECT_FALSE(busy.IsBusy());
}

// The link to the running program is resolved to its real path first. A program that does not
// exist gives an empty list too, so an empty result does not prove that a file was read.
TEST(PortableLibraries, SystemLibrariesStayBehind)
{
    // Our own test program links only Debian's libraries.
    EXPECT_TRUE(NonSystemLibraries(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).isEmpty());
    EXPECT_TRUE(NonSystemLibraries(QStringLiteral("/nonexistent/program")).isEmpty());
}
