#include "scan/volumes/file_search.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <time.h>

using namespace tamso;

namespace {

void Touch(const QDir &dir, const QString &relative)
{
    dir.mkpath(QFileInfo(dir.filePath(relative)).path());
    QFile f(dir.filePath(relative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// A tree with catalogs in plain, hidden and linked places.
class CatalogTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        root_ = QDir(tmp_.path());
        Touch(root_, "b.tmc");
        Touch(root_, "A.TMC");
        Touch(root_, ".hidden.tmc");
        Touch(root_, "notes.txt");
        Touch(root_, "tmc");              // no extension at all
        Touch(root_, "music/disc1.tmc");
        Touch(root_, "music/rock/disc2.Tmc");
        Touch(root_, ".trash/old.tmc");   // hidden folder: never searched
        Touch(root_, "zeta/z.tmc");
        ASSERT_TRUE(root_.mkpath("folder.tmc"));   // a folder is no catalog
        // A link back up the tree would make the walk endless.
        ASSERT_TRUE(QFile::link(root_.path(), root_.filePath("music/up")));
        ASSERT_EQ(::mkfifo(QFile::encodeName(root_.filePath("pipe.tmc")).constData(), 0600), 0);
    }

    QStringList Relative(const QStringList &found) const
    {
        QStringList out;
        for (const QString &f : found)
            out << f.mid(root_.path().size() + 1);
        return out;
    }

    QTemporaryDir tmp_;
    QDir root_;
};

} // namespace

TEST_F(CatalogTree, FindsCatalogsInListingOrder)
{
    QStringList found = {"kept"};   // the search only appends
    FindCatalogFiles(root_.path(), true, &found, [] { return false; });
    EXPECT_EQ(found.takeFirst(), u"kept");
    EXPECT_EQ(Relative(found), (QStringList{".hidden.tmc", "A.TMC", "b.tmc", "music/disc1.tmc",
                                             "music/rock/disc2.Tmc", "zeta/z.tmc"}));

    found.clear();
    FindCatalogFiles(root_.path() + "/", false, &found, {});
    EXPECT_EQ(Relative(found), (QStringList{".hidden.tmc", "A.TMC", "b.tmc"}));
}

TEST_F(CatalogTree, StopsAtOnceWhenAsked)
{
    // Not busy: the stop flag is already set, so the search ends at its
    // first entry.
    int asked = 0;
    QStringList found;
    FindCatalogFiles(root_.path(), true, &found, [&] {
        ++asked;
        return true;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(found.isEmpty());

    // A stop confirmed in the middle ends the recursion too.
    asked = 0;
    FindCatalogFiles(root_.path(), true, &found, [&] { return ++asked > 11; });
    EXPECT_EQ(Relative(found), (QStringList{".hidden.tmc", "A.TMC", "b.tmc"}));
}

TEST(FileSearch, CutAtNulAndFileSizes)
{
    struct Row {
        QString text;
        const char *cut;
    } rows[] = {
        {"plain", "plain"},
        {QString::fromUtf16(u"name\0rest", 9), "name"},
        {QString::fromUtf16(u"\0name", 5), ""},
        {"", ""},
    };
    for (Row &row : rows) {
        SCOPED_TRACE(row.cut);
        EXPECT_EQ(CutAtNul(&row.text), QString::fromUtf8(row.cut));
        EXPECT_EQ(row.text, QString::fromUtf8(row.cut));
    }
    EXPECT_EQ(CombineFileSize(705032704, 1), 5000000000.0);
    EXPECT_EQ(CombineFileSize(-1, 0), 4294967295.0);
    EXPECT_EQ(CombineFileSize(-1, -1), 18446744073709551615.0);
    EXPECT_EQ(CombineFileSize(0, 0), 0.0);
}

TEST(FileSearch, FileTimesUseTheOffsetOfTheirOwnDate)
{
    const QByteArray oldTz = qgetenv("TZ");
    struct Row {
        const char *name;
        const char *tz;
        qint64 unixSeconds;
        qint32 nanoseconds;
        double oleDate;
    } rows[] = {
        // 2019-06-05 10:00:00 UTC is 12:00 in summer time; the fraction of
        // a second is dropped.
        {"summer", "Europe/Berlin", 1559728800, 999999900, 43621.5},
        // 2019-01-15 11:00:00 UTC is 12:00 in winter time.
        {"winter", "Europe/Berlin", 1547550000, 0, 43480.5},
        // 1899-12-29 06:00: the day counts back, the time of day forward.
        {"before 1899-12-30", "UTC", -2209161600LL - 86400 + 6 * 3600, 0, -1.25},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        qputenv("TZ", row.tz);
        ::tzset();
        EXPECT_NEAR(FileTimeToLocalDate(FileTimeFromUnix(row.unixSeconds, row.nanoseconds)), row.oleDate,
                    1e-9);
    }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    ::tzset();
}
