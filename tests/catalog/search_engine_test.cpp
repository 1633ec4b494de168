#include "catalog/search_engine.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamso;

namespace {

FileEntry File(const char *name, const char *size, double date = 45000.5)
{
    FileEntry f;
    f.name = QString::fromUtf8(name);
    f.size = QString::fromUtf8(size);
    f.date = date;
    return f;
}

// A small catalog: root, Music/ and Photos/; every matching rule has a file
// that only it can find.
CatalogRecord Sample()
{
    CatalogRecord r;
    r.header.volumeLabel = QStringLiteral("DISC01");
    r.header.volumeName = QStringLiteral("Holidays");
    FolderEntry root;
    root.path = QStringLiteral("/media/cd/");
    root.files.push_back(File("readme.txt", "1,200"));
    FolderEntry music;
    music.path = QStringLiteral("/media/cd/Music/");
    music.date = 44000.25;
    music.comment = QStringLiteral("rock collection");
    FileEntry song = File("track01.mp3", "3000000000");
    song.title = QStringLiteral("Holiday Song");
    song.artist = QStringLiteral("Band; Friends");
    music.files.push_back(song);
    FileEntry zip = File("backup.zip", "2048");
    zip.archiveEntries.push_back({QStringLiteral("old/holiday.doc"), 100, 30000.0});
    zip.archiveEntries.push_back({QStringLiteral("new/holiday.doc"), 100, 46000.0});
    music.files.push_back(zip);
    FolderEntry photos;
    photos.path = QStringLiteral("/media/cd/Photos/");
    photos.date = 45000.0;
    FileEntry pic = File("holiday_2009.jpg", "5,000");
    pic.comment = QStringLiteral("beach");
    photos.files.push_back(pic);
    r.folders = {root, music, photos};
    UpdateHeaderCounts(r);
    return r;
}

QStringList Found(const SearchRequest &request, const CatalogRecord &record = Sample())
{
    std::vector<SearchResultRow> rows;
    SearchRecord(record, QStringLiteral("/cat/disc.tmc"), request, rows, nullptr);
    QStringList out;
    for (const auto &row : rows)
        out << row.entryPath;
    return out;
}

} // namespace

TEST(SearchEngine, FieldsAndFilters)
{
    struct Row {
        const char *name;
        SearchRequest request;
        QStringList expected;
    };
    auto req = [](const char *text) {
        SearchRequest r;
        r.searchText = QString::fromUtf8(text);
        return r;
    };
    std::vector<Row> rows;
    rows.push_back({"file name, folder row first", req("holiday"),
                    {"/media/cd/Music/track01.mp3", "/media/cd/Music/backup.zip", "/media/cd/Photos/holiday_2009.jpg"}});
    {
        SearchRequest r = req("holiday");
        r.inMp3 = false;
        r.inArchive = false;
        rows.push_back({"name only", r, {"/media/cd/Photos/holiday_2009.jpg"}});
    }
    rows.push_back({"folder name", req("photos"), {"/media/cd/Photos/"}});
    rows.push_back({"folder comment", req("rock"), {"/media/cd/Music/"}});
    rows.push_back({"file comment", req("beach"), {"/media/cd/Photos/holiday_2009.jpg"}});
    rows.push_back({"tag with separator", req("friends"), {"/media/cd/Music/track01.mp3"}});
    {
        // The first entry whose path matches decides: old/holiday.doc is
        // from 1982 and fails, though new/holiday.doc would pass.
        SearchRequest r = req("holiday.doc");
        r.date.kind = kFilterAtLeast;
        r.date.bound1 = 45500;
        rows.push_back({"archive first match decides", r, {}});
    }
    {
        SearchRequest r = req("track");
        r.size.kind = kFilterAtLeast;
        r.size.bound1KB = 2929687; // 3,000,000,000 bytes = 2,929,687 KB + 512
        rows.push_back({"size at least exact KB", r, {"/media/cd/Music/track01.mp3"}});
        r.size.kind = kFilterEqual;
        r.size.bound1KB = 2929688;
        rows.push_back({"size equal next KB fails", r, {}});
    }
    {
        SearchRequest r = req("media");
        r.inFileName = false;
        r.size.kind = kFilterAtMost;
        r.size.bound1KB = 100000000;
        rows.push_back({"no folder rows with a size filter", r, {}});
    }
    {
        SearchRequest r = req("holiday_2009");
        r.date.kind = kFilterAtMost;
        r.date.bound1 = 45000; // file is 45000.5 (12:00 that day)
        rows.push_back({"at most the day itself fails later that day", r, {}});
        r.date.kind = kFilterEqual;
        rows.push_back({"equal is the same day", r, {"/media/cd/Photos/holiday_2009.jpg"}});
    }
    rows.push_back({"blank text", req("   "), {}});

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Found(row.request), row.expected);
    }
}

TEST(SearchEngine, StopsWhenAsked)
{
    struct StopAfter : SearchProgress {
        int calls = 0;
        int limit;
        explicit StopAfter(int n) : limit(n) {}
        void SetFolderRange(int) override {}
        void SetFolder(int) override {}
        bool ShouldStop() override { return ++calls > limit; }
    } stop(3);
    SearchRequest r;
    r.searchText = QStringLiteral("a");
    std::vector<SearchResultRow> rows;
    EXPECT_TRUE(SearchRecord(Sample(), QStringLiteral("x.tmc"), r, rows, &stop));
    EXPECT_EQ(stop.calls, 4);
}

TEST(SearchEngine, CellsAndSavedResults)
{
    SearchRequest r;
    r.searchText = QStringLiteral("friends");
    std::vector<SearchResultRow> rows;
    ASSERT_TRUE(SearchRecord(Sample(), QStringLiteral("/cat/disc.tmc"), r, rows, nullptr));
    ASSERT_EQ(rows.size(), 1u);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(SearchResultCell(rows[0], u"VOLUME", en), QStringLiteral("Holidays <DISC01>"));
    EXPECT_EQ(SearchResultCell(rows[0], u"catalog", en), QStringLiteral("disc.tmc"));
    EXPECT_EQ(SearchResultCell(rows[0], u"path", en), QStringLiteral("/media/cd/Music/"));
    EXPECT_EQ(SearchResultCell(rows[0], u"size", en), QStringLiteral("2,929,688 KB"));
    EXPECT_EQ(SearchResultCell(rows[0], u"unknown", en), QString());

    QTemporaryDir dir;
    const std::vector<SearchResultColumn> columns = {{"name", "Name"}, {"artis", "Artist"}};
    LogHeaderContext context;
    context.versionText = QStringLiteral("1.0");
    context.locale = en;
    context.now = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    const QString csv = dir.path() + QStringLiteral("/r.csv");
    ASSERT_TRUE(SaveSearchResults(csv, columns, rows, context));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("NAME;ARTIST\r\ntrack01.mp3;\"Band; Friends\"\r\n"));

    const QString txt = dir.path() + QStringLiteral("/r.txt");
    ASSERT_TRUE(SaveSearchResults(txt, columns, rows, context));
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    const QByteArray report = t.readAll();
    EXPECT_TRUE(report.startsWith("*** Tamsorin 1.0 Log ***\r\n"));
    EXPECT_TRUE(report.contains("Search Report\r\n"));
    EXPECT_TRUE(report.contains("\r\n  < track01.mp3 >\r\n    Artist:                       Band; Friends\r\n\r\n"));

    const QString other = dir.path() + QStringLiteral("/r.dat");
    ASSERT_TRUE(SaveSearchResults(other, columns, rows, context));
    EXPECT_EQ(QFile(other).size(), 0);

    EXPECT_FALSE(SaveSearchResults(dir.path() + QStringLiteral("/missing/r.csv"), columns, rows, context));
}
