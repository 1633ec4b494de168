/*
 * Checks three operations on a favourites list: updating entries whose catalogs are missing,
 * re-pointing entries to catalogs found elsewhere, and exporting the list as HTML. OneFolder
 * builds the list and Touch puts empty files in a temporary folder, so the first two tests pair
 * listed paths with files that exist or don't. Prompts and the main window are fakes: answers are
 * queued before a call, messages and status texts read after it.
 */
#include "scan/operations/favorites_upkeep.h"

#include "tests/catalog/catalog_fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamso;
using namespace tamso::testing;

namespace {

void Touch(const QString &path)
{
    // Opening a file does not create its parent folders, so they are made first; dropping the last
    // part turns /t/moved/sub/b.tmc into /t/moved/sub.
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

FavoritesList OneFolder(const QStringList &paths)
{
    FavoritesList list;
    list.folders.push_back({QStringLiteral("Favorites\\"), {}, 0});
    for (const QString &p : paths)
        list.folders[0].items.push_back({p, 0});
    return list;
}

} // namespace

TEST(FavoritesUpkeep, UpdateAsksRemovesAndSearches)
{
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/gone/A.tmc");
    const QString b = dir.path() + QStringLiteral("/gone/B.tmc");
    const QString c = dir.path() + QStringLiteral("/here/C.tmc");
    Touch(c);
    Touch(dir.path() + QStringLiteral("/moved/sub/b.tmc"));
    Touch(dir.path() + QStringLiteral("/moved/myB.tmc")); // must not stand in for B.tmc

    // A: No (removed); B: Yes, found in moved/; C exists.
    FavoritesList list = OneFolder({a, b, c});
    FakePrompts prompts;
    // The first answer goes to the opening question, the next two to A and B in list order. C
    // exists, so no answer is queued for it.
    prompts.answers = {Answer::Yes /* OK */, Answer::No, Answer::Yes};
    FakeMainWindow main;
    FoundCatalogs finder;
    int browsed = 0;
    const bool done = UpdateFavorites(list, prompts, main, [&] { ++browsed; return dir.path() + QStringLiteral("/moved"); }, finder);
    EXPECT_TRUE(done);
    EXPECT_EQ(browsed, 1);
    // The found path takes B's place ahead of C, and b.tmc matches B.tmc although the case
    // differs.
    EXPECT_EQ(FolderCatalogs(list, 0), (QStringList{dir.path() + QStringLiteral("/moved/sub/b.tmc"), c}));
    EXPECT_EQ(prompts.messages.last(), QStringLiteral("The Favorites is updated."));
    EXPECT_EQ(main.status[1], QStringLiteral("Ready"));

    // The only catalog removed: the folder is left empty.
    FavoritesList single = OneFolder({a});
    prompts.answers = {Answer::Yes, Answer::No};
    EXPECT_TRUE(UpdateFavorites(single, prompts, main, [] { return QString(); }, finder));
    EXPECT_TRUE(IsFavoritesFolderEmpty(single.folders[0]));

    // Cancel ends at once, keeping what was done.
    FavoritesList cancelled = OneFolder({a, b});
    // Cancel is the answer for A, the first missing catalog, so nothing has been removed yet and
    // both entries stay.
    prompts.answers = {Answer::Yes, Answer::Cancel};
    EXPECT_FALSE(UpdateFavorites(cancelled, prompts, main, [] { return QString(); }, finder));
    EXPECT_EQ(cancelled.folders[0].items.size(), 2u);
}

TEST(FavoritesUpkeep, RelocateUsesOneWalk)
{
    QTemporaryDir dir;
    const QString old = dir.path() + QStringLiteral("/old/Disc.tmc");
    Touch(old); // still there, yet re-pointed
    Touch(dir.path() + QStringLiteral("/portable/Catalogs/disc.TMC"));
    // Three cases in one list: a name found under the new root in another case, an entry with no
    // path, which stays empty, and a name found nowhere, which keeps its old path.
    FavoritesList list = OneFolder({old, QString(), dir.path() + QStringLiteral("/nowhere/x.tmc")});
    FoundCatalogs finder;
    RelocateFavoritesCatalogs(list, dir.path() + QStringLiteral("/portable"), finder);
    EXPECT_EQ(list.folders[0].items[0].path, dir.path() + QStringLiteral("/portable/Catalogs/disc.TMC"));
    EXPECT_TRUE(list.folders[0].items[1].path.isEmpty());
    EXPECT_EQ(list.folders[0].items[2].path, dir.path() + QStringLiteral("/nowhere/x.tmc"));
}

TEST(FavoritesUpkeep, HtmlExportEscapesAndAlternatesRows)
{
    FavoritesList list = OneFolder({QStringLiteral("/c/a<b>.tmc"), QStringLiteral("/c/b&c.tmc"), QStringLiteral("/c/c.tmc")});
    list.folders.push_back({QStringLiteral("Favorites\\Empty\\"), {{QString(), 0}}, 0});
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/f.htm");
    ASSERT_TRUE(ExportFavoritesHtml(path, list, QStringLiteral("1.0"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html>\r\n<head>\r\n<title>Favorites List - [Tamsorin 1.0]</title>\r\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"file:///c/a%3Cb%3E.tmc\">/c/a&lt;b&gt;.tmc</a>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">/c/b&amp;c.tmc</a>")));
    // Three items give r1, r2, r1 and the second folder's single item gives r1 again: three r1 and
    // one r2. Alternation running on across folders would give two of each.
    EXPECT_EQ(html.count(QStringLiteral("<tr class=\"r1\">")), 3) << "each folder starts again with r1";
    EXPECT_EQ(html.count(QStringLiteral("<tr class=\"r2\">")), 1);
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"file:///\"></a>"))) << "an emptied folder gives one empty row";
    EXPECT_TRUE(html.endsWith(QStringLiteral("</body>\r\n</html>\r\n")));
    EXPECT_FALSE(ExportFavoritesHtml(dir.path() + QStringLiteral("/no/such/f.htm"), list, QStringLiteral("1.0"), QDateTime::currentDateTime()));
}
