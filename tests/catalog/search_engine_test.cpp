#include "catalog/search_engine.h"

#include "catalog/catalog_file.h"
#include "catalog/ole_date.h"
#include "catalog/password_cipher.h"
#include "catalog_fakes.h"
#include "tests/catalog/catalog_fixture.h"
#include "common/date_time_text.h"
#include "common/file_dialogs.h"
#include "platform/desktop.h"
#include "tests/qt_warnings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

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

// Damages a file: flips the bits of the byte back bytes from its end (inside
// a catalog's compressed body when back is small).
bool FlipByteFromEnd(const QString &path, qsizetype back)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    bytes[bytes.size() - back] = static_cast<char>(bytes[bytes.size() - back] ^ 0x55);
    return f.seek(0) && f.write(bytes) == bytes.size();
}

// Says stop from the call after the limit-th on.
struct StopAfter : SearchProgress {
    int calls = 0;
    int limit;
    explicit StopAfter(int n) : limit(n) {}
    void SetFolderRange(int) override {}
    void SetFolder(int) override {}
    bool ShouldStop() override { return ++calls > limit; }
};

QStringList Found(const SearchRequest &request, const CatalogRecord &record = Sample())
{
    std::vector<SearchResultRow> rows;
    SearchRecord(record, QStringLiteral("/cat/disc.tmc"), request, rows, nullptr);
    QStringList out;
    for (const auto &row : rows)
        out << row.entryPath();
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

TEST(SearchEngine, PassingOverEntriesNeverHidesAMatch)
{
    // Entries without the query's plain text are passed over unread, unless
    // their text is not ASCII: a Kelvin sign and a long s fold to ASCII
    // letters.  Text in a field not searched (the size) is no match.
    CatalogRecord r;
    FolderEntry folder;
    folder.path = QStringLiteral("/d/");
    for (int i = 0; i < 40; ++i)
        folder.files.push_back(File(qPrintable(QStringLiteral("filler%1.dat").arg(i)), "1"));
    folder.files.push_back(File("\u212Aelvin.txt", "1"));
    folder.files.push_back(File("Stra\u017F\u017Fe.txt", "1"));
    folder.files.push_back(File("abcholi", "day"));
    FileEntry zip = File("archive.zip", "1");
    zip.archiveEntries.push_back({QStringLiteral("deep/HOLIDAY.txt"), 1, 45000.0});
    folder.files.push_back(zip);
    FileEntry tune = File("t.mp3", "1");
    tune.album = QStringLiteral("Holiday Tunes");
    folder.files.push_back(tune);
    FileEntry noted = File("n.txt", "1");
    noted.comment = QStringLiteral("holiday notes");
    folder.files.push_back(noted);
    for (int i = 40; i < 80; ++i)
        folder.files.push_back(File(qPrintable(QStringLiteral("filler%1.dat").arg(i)), "holiday"));
    r.folders = {folder};
    UpdateHeaderCounts(r);

    const struct {
        const char *text;
        QStringList expected;
    } cases[] = {
        {"kelvin", {"/d/\u212Aelvin.txt"}},
        {"strasse", {"/d/Stra\u017F\u017Fe.txt"}},
        {"holiday", {"/d/archive.zip", "/d/t.mp3", "/d/n.txt"}},
        {"holiday or kelvin", {"/d/\u212Aelvin.txt", "/d/archive.zip", "/d/t.mp3", "/d/n.txt"}},
        {"abcholi day", {}},
        {"filler7*", {"/d/filler7.dat", "/d/filler70.dat", "/d/filler71.dat", "/d/filler72.dat", "/d/filler73.dat",
                      "/d/filler74.dat", "/d/filler75.dat", "/d/filler76.dat", "/d/filler77.dat", "/d/filler78.dat",
                      "/d/filler79.dat"}},
        // Patterns are passed over by their longest run of plain letters.
        {"*ler7?.dat", {"/d/filler70.dat", "/d/filler71.dat", "/d/filler72.dat", "/d/filler73.dat", "/d/filler74.dat",
                        "/d/filler75.dat", "/d/filler76.dat", "/d/filler77.dat", "/d/filler78.dat", "/d/filler79.dat"}},
        {"HO?IDAY*", {"/d/archive.zip", "/d/t.mp3", "/d/n.txt"}},
        {"str*e.t?t", {"/d/Stra\u017F\u017Fe.txt"}},
        {"k?lvin*", {"/d/\u212Aelvin.txt"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SearchRequest request;
        request.searchText = QString::fromUtf8(c.text);
        QStringList expected;
        for (const QString &e : c.expected)
            expected << e;
        EXPECT_EQ(Found(request, r), expected);
    }
}

TEST(SearchEngine, NamesHoldingTheQuerysTextAreNeverPassedOver)
{
    // Runs of entries with a name and a size only are passed over by
    // testing each name for the query's plain run.  These names put it at
    // the edges of that test: the first and the last entry, the last place
    // of names that take one and two vector loads, names shorter than it,
    // a run that goes on into the size's length (57 is "9"), ends and
    // middle that agree around a mismatch, either case, text beyond ASCII;
    // and a folder whose name holds it while its file's does not.  A query
    // of two groups looks ahead in the body instead and finds the same; so
    // does a catalog whose texts are Windows-1252.
    const QString pad31(31, u'y');
    CatalogRecord r;
    FolderEntry root;
    root.path = QStringLiteral("/d/");
    root.files.push_back(File("a_999990_first.txt", "1"));
    root.files.push_back(File("x_9999", qPrintable(QString(57, u'1'))));
    root.files.push_back(File("_9a9b9_c.txt", "1"));
    root.files.push_back(File("_9999", "1"));
    root.files.push_back(File("\u00E9_999993_x.txt", "1"));
    root.files.push_back(File(qPrintable(pad31 + QStringLiteral("holiday")), "1"));
    root.files.push_back(File(qPrintable(pad31 + QStringLiteral("yholiday")), "1"));
    root.files.push_back(File(qPrintable(pad31 + QStringLiteral("holida")), "1"));
    root.files.push_back(File("HoLiDaY", "1"));
    root.files.push_back(File("holida", "y"));
    FileEntry noted = File("n.txt", "1");
    noted.comment = QStringLiteral("holiday notes");
    root.files.push_back(noted);
    FolderEntry held;
    held.path = QStringLiteral("/d/a_999994_b/");
    held.files.push_back(File("plain.txt", "1"));
    held.files.push_back(File("z_999995_last.txt", "1"));
    // Many names holding the run, one after another.
    FolderEntry many;
    many.path = QStringLiteral("/d/many/");
    QStringList manyHolidays;
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("%1_%2.jpg").arg(i % 2 ? "day" : "holiday").arg(i);
        many.files.push_back(File(qPrintable(name), "1"));
        if (i % 2 == 0)
            manyHolidays << many.path + name;
    }
    many.files.push_back(File("holiday_last.jpg", "1"));
    manyHolidays << QStringLiteral("/d/many/holiday_last.jpg");
    r.folders = {root, held, many};
    UpdateHeaderCounts(r);

    const QStringList rare = {"/d/a_999990_first.txt", "/d/\u00E9_999993_x.txt", "/d/a_999994_b/",
                              "/d/a_999994_b/z_999995_last.txt"};
    const QStringList holiday = QStringList{"/d/" + pad31 + "holiday", "/d/" + pad31 + "yholiday", "/d/HoLiDaY",
                                            "/d/n.txt"}
        + manyHolidays;
    const struct {
        const char *text;
        bool inFileName;
        QStringList expected;
    } cases[] = {
        {"*_99999?_*", true, rare},
        {"*_99999?_* or qqqq", true, rare},
        {"holiday", true, holiday},
        {"holiday or qqqq", true, holiday},
        {"holiday", false, {"/d/n.txt"}},
        {"_9999", true, {"/d/a_999990_first.txt", "/d/x_9999", "/d/_9999", "/d/\u00E9_999993_x.txt", "/d/a_999994_b/",
                         "/d/a_999994_b/z_999995_last.txt"}},
    };
    // The same record with its one name beyond ASCII in Windows-1252 ("\xE9\xE8"
    // in place of the two bytes of the UTF-8 "\u00E9"): every text is read so.
    QByteArray body1252 = SerialiseCatalogRecord(r);
    const qsizetype at = body1252.indexOf("\xC3\xA9_999993");
    ASSERT_GT(at, 0);
    body1252.replace(at, 2, QByteArray("\xE9\xE8"));
    CatalogHeader header = r.header;
    header.fileCount = static_cast<double>(CountFiles(r));
    header.lastFolderIndex = static_cast<double>(r.FolderCount()) - 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SearchRequest request;
        request.searchText = QString::fromUtf8(c.text);
        request.inFileName = c.inFileName;
        EXPECT_EQ(Found(request, r), c.expected);

        std::vector<SearchResultRow> rows;
        ASSERT_TRUE(SearchCatalogBody(body1252, header, QStringLiteral("/cat/old.tmc"), request, rows, nullptr));
        QStringList expected = c.expected;
        expected.replaceInStrings(QStringLiteral("\u00E9_999993"), QStringLiteral("\u00E9\u00E8_999993"));
        QStringList found;
        for (const auto &row : rows)
            found << row.entryPath();
        EXPECT_EQ(found, expected) << "Windows-1252";
    }
}

TEST(SearchEngine, StopsWhenAsked)
{
    StopAfter stop(3);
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
    tamso::test::QtWarnings warnings;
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
    EXPECT_EQ(warnings.Take().join(u'\n').toStdString(), "") << "a save handled its buffer after closing it";

    EXPECT_FALSE(SaveSearchResults(dir.path() + QStringLiteral("/missing/r.csv"), columns, rows, context));
}

// A saved table holds, field by field, the cells the list shows, quoted
// where they hold the separator, a quote or a line break: also for names
// that are not ASCII, catalogs in Windows-1252, empty fields and dates at
// the ends of a day.
TEST(SearchEngine, SavedTableHoldsTheCellsOfTheList)
{
    auto ole = [](int hh, int mm, int ss) {
        return OleDateFromDateTime(QDateTime(QDate(2020, 1, 2), QTime(hh, mm, ss)));
    };
    CatalogRecord record;
    record.header.volumeLabel = QStringLiteral("DISC;02");
    record.header.volumeName = QStringLiteral("Say \"hi\"");
    FolderEntry folder;
    folder.path = QStringLiteral("/m/M\u00FCller; \"x\"/");
    FileEntry plain = File("plain.txt", "0", ole(0, 0, 0));
    FileEntry quoted = File("semi;colon \"quoted\".mp3", "1,536", ole(23, 59, 59));
    quoted.comment = QStringLiteral("line one\r\nline two\nthree \"3\"");
    quoted.artist = QStringLiteral("\"");
    FileEntry accented = File("Caf\u00E9 \u2615.jpg", "4,404,019", ole(12, 0, 0));
    accented.pictureDate = QStringLiteral("2019:07:14 18:31:00");
    accented.dimensions = QStringLiteral("4000 x 3000");
    FileEntry undated = File("\"", "", 0);
    folder.files = {plain, quoted, accented, undated};
    record.folders = {folder};
    UpdateHeaderCounts(record);
    CatalogHeader header = record.header;

    const std::vector<SearchResultColumn> columns = {
        {"name", "Name"},       {"size", "Size"},         {"date", "Date Modified"}, {"path", "Path"},
        {"catalog", "Catalog"}, {"volume", "Volume"},     {"comment", "Comment"},    {"datepic", "Date Picture Taken"},
        {"title", "Title"},     {"artis", "Artist"},      {"album", "Album"},        {"dimensions", "Dimensions"},
        {"duration", "Duration"}, {"other", "Other; \"x\""}};
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    LogHeaderContext context;
    context.locale = en;
    QTemporaryDir dir;
    const struct {
        const char *name;
        QByteArray from, to; // stored bytes replaced (the same length)
    } cases[] = {{"UTF-8", {}, {}}, {"Windows-1252", "Caf\xC3\xA9", "Caf\xE9\xE8"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray body = SerialiseCatalogRecord(record);
        if (!c.from.isEmpty()) {
            const qsizetype at = body.indexOf(c.from);
            ASSERT_GT(at, 0);
            body.replace(at, c.to.size(), c.to);
        }
        SearchRequest request;
        request.searchText = QStringLiteral("*");
        std::vector<SearchResultRow> rows;
        ASSERT_TRUE(SearchCatalogBody(body, header, QStringLiteral("/cat/a;b.tmc"), request, rows, nullptr));
        ASSERT_EQ(rows.size(), 5u); // the folder and its four files

        QStringList lines;
        QStringList fields;
        for (const SearchResultColumn &column : columns)
            fields << CsvField(column.caption.toUpper());
        lines << fields.join(u';');
        for (const SearchResultRow &row : rows) {
            fields.clear();
            for (const SearchResultColumn &column : columns)
                fields << CsvField(SearchResultCell(row, column.key, en));
            lines << fields.join(u';');
        }
        const QString path = dir.path() + QStringLiteral("/r.csv");
        ASSERT_TRUE(SaveSearchResults(path, columns, rows, context));
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(saved.readAll()), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
}

// The picture date as the scan stores it, as older catalogs may hold it, and
// texts that are no date.
TEST(SearchEngine, PictureDateCell)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QString taken = DateTimeText(QDate(2019, 7, 14), QTime(16, 45, 30), en);
    const struct {
        const char *stored;
        QString shown;
    } cases[] = {
        {"2019/07/14 16:45:30", taken},
        {"2019:07:14 16:45:30", taken},
        {"2019-07-14 16:45:30", taken},
        {"", QString()},
        {"not a date", QString()},
        {"2019/13/40 16:45:30", QString()},
        {"2019/02/29 16:45:30", QString()},
        {"2019/07/14 24:00:00", QString()},
        {"2019/07/14 16:4x:30", QString()},
        {"2019/07-14 16:45:30", QString()},
        {"  2019:07:14 16:45:30 ", taken},
        {"2020/02/29 00:00:00", DateTimeText(QDate(2020, 2, 29), QTime(0, 0), en)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        CatalogRecord r = Sample();
        r.folders[2].files[0].pictureDate = QString::fromUtf8(c.stored);
        SearchRequest request;
        request.searchText = QStringLiteral("holiday_2009");
        std::vector<SearchResultRow> rows;
        ASSERT_TRUE(SearchRecord(r, QStringLiteral("/cat/disc.tmc"), request, rows, nullptr));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(SearchResultCell(rows[0], u"datepic", en), c.shown);
    }
}

TEST(SearchEngine, CatalogFilesAndDamage)
{
    QTemporaryDir dir;
    CatalogRecord record = Sample();
    record.folders[2].files.push_back(File("Ärger_über.txt", "10"));
    const QString path = dir.path() + QStringLiteral("/disc.tmc");
    ASSERT_TRUE(WriteCatalogFile(path, record, QString(), false));
    tamso::testing::FakePrompts prompts;
    SearchRequest r;
    r.searchText = QStringLiteral("ärger");
    std::vector<SearchResultRow> rows;
    ASSERT_TRUE(SearchCatalog(path, r, prompts, QByteArray(), rows, nullptr));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entryPath(), QString::fromUtf8("/media/cd/Photos/Ärger_über.txt"));
    EXPECT_EQ(rows[0].volumeLabel(), QStringLiteral("DISC01"));

    // A catalog whose body cannot be expanded adds no rows at all.
    ASSERT_TRUE(FlipByteFromEnd(path, 20));
    rows.clear();
    r.searchText = QStringLiteral("holiday");
    EXPECT_FALSE(SearchCatalog(path, r, prompts, QByteArray(), rows, nullptr));
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(SearchCatalog(dir.path() + QStringLiteral("/missing.tmc"), r, prompts, QByteArray(), rows, nullptr));
}

TEST(SearchEngine, AStopDoesNotLetADamagedCatalogThrough)
{
    // The body is expanded as the search goes: stopped before it reaches a
    // fault near the end of the stream, the search still expands and checks
    // the rest, and the catalog gives no rows, as when it is not stopped.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.tmc"));
    CatalogRecord record;
    record.header.volumeLabel = QStringLiteral("BIG");
    FolderEntry folder;
    folder.path = QStringLiteral("/big/");
    for (int i = 0; i < 3000; ++i)
        folder.files.push_back(File(qPrintable(QStringLiteral("holiday_%1.jpg").arg(i)), qPrintable(QString::number(i * 7919))));
    record.folders = {folder};
    UpdateHeaderCounts(record);
    ASSERT_TRUE(WriteCatalogFile(path, record, QString(), false));
    SearchRequest r;
    r.searchText = QStringLiteral("holiday");
    tamso::testing::FakePrompts prompts;
    for (const std::size_t window : {std::size_t(0), std::size_t(64)}) {
        SCOPED_TRACE(window);
        std::vector<SearchResultRow> rows;
        StopAfter stop(2); // at the 1,024th entry
        CatalogSearch search(r);
        if (window > 0)
            search.SetBodyWindow(window);
        ASSERT_TRUE(search.SearchFile(path, prompts, QByteArray(), rows, &stop));
        EXPECT_EQ(rows.size(), 1023u) << "stopped before the end: the rows so far";
    }
    ASSERT_TRUE(FlipByteFromEnd(path, 20));
    for (const std::size_t window : {std::size_t(0), std::size_t(64)}) {
        SCOPED_TRACE(window);
        std::vector<SearchResultRow> rows;
        StopAfter stop(2);
        CatalogSearch search(r);
        if (window > 0)
            search.SetBodyWindow(window);
        EXPECT_FALSE(search.SearchFile(path, prompts, QByteArray(), rows, &stop));
        EXPECT_TRUE(rows.empty());
    }
}

namespace {

// Catalog and entry of every row, in order.
QStringList Listed(const std::vector<SearchResultRow> &rows)
{
    QStringList out;
    for (const auto &row : rows)
        out << QFileInfo(row.catalogPath()).fileName() + u':' + row.entryPath();
    return out;
}

// A catalog of n files in one folder, every seventh called holiday.
CatalogRecord Numbered(int n, const QString &label)
{
    CatalogRecord r;
    r.header.volumeLabel = label;
    FolderEntry folder;
    folder.path = QStringLiteral("/media/") + label + u'/';
    for (int i = 0; i < n; ++i)
        folder.files.push_back(File(qPrintable(QStringLiteral("%1_%2.jpg").arg(i % 7 ? "day" : "holiday").arg(i)), "10"));
    r.folders = {folder};
    UpdateHeaderCounts(r);
    return r;
}

} // namespace

TEST(SearchEngine, RowsKeepTheirCatalogsMatchesWhileAnyRowHoldsThem)
{
    // Rows of two catalogs, copied, assigned, moved and let go of in every
    // way a list does: each row reads its own catalog's texts until the
    // last row of that catalog lets go.  Matches freed too early, or never,
    // are what the address and leak checks find here.
    SearchRequest request;
    request.searchText = QStringLiteral("holiday");
    std::vector<SearchResultRow> rows;
    ASSERT_TRUE(SearchRecord(Numbered(40, QStringLiteral("A")), QStringLiteral("/cat/a.tmc"), request, rows, nullptr));
    ASSERT_TRUE(SearchRecord(Numbered(30, QStringLiteral("B")), QStringLiteral("/cat/b.tmc"), request, rows, nullptr));
    const QStringList listed = Listed(rows);
    ASSERT_EQ(listed.size(), 6 + 5);
    EXPECT_EQ(listed.front(), QStringLiteral("a.tmc:/media/A/holiday_0.jpg"));
    EXPECT_EQ(listed.back(), QStringLiteral("b.tmc:/media/B/holiday_28.jpg"));

    // The originals let go together; the copies still read.
    std::vector<SearchResultRow> copies = rows;
    SearchResultRow::Clear(rows);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(Listed(copies), listed);

    // Rows of the two catalogs in turn, so that every run of one catalog is
    // a single row.
    std::vector<SearchResultRow> mixed;
    QStringList mixedListed;
    for (std::size_t i = 0; i < 5; ++i) {
        mixed.push_back(copies[i]);
        mixed.push_back(copies[6 + i]);
        mixedListed << listed[static_cast<qsizetype>(i)] << listed[static_cast<qsizetype>(6 + i)];
    }
    SearchResultRow assigned;
    assigned = copies.front();
    SearchResultRow moved = std::move(copies.back());
    copies.back() = copies.front();
    const SearchResultRow &same = mixed.front();
    mixed.front() = same;
    mixed.back() = std::move(mixed.back());
    copies.clear();
    EXPECT_EQ(Listed(mixed), mixedListed);
    SearchResultRow::Clear(mixed);

    EXPECT_EQ(Listed({assigned, moved}), QStringList({listed.front(), listed.back()}));
    moved = std::move(assigned);
    EXPECT_EQ(Listed({moved}), QStringList(listed.front()));
    EXPECT_TRUE(assigned.catalogPath().isEmpty()); // a moved-from row holds nothing
}

TEST(SearchEngine, ManyCatalogsGiveTheRowsOfOneByOne)
{
    // Good, damaged, missing and password-protected catalogs side by side:
    // searching them together gives the rows of searching them one by one,
    // in catalog order, and says of each in order whether it was searched.
    QTemporaryDir dir;
    const QByteArray key(kDefaultCipherKey);
    QStringList paths;
    auto put = [&](const QString &name, CatalogRecord record) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteCatalogFile(path, record, QString(), false));
        paths << path;
        return path;
    };
    put("a.tmc", Sample());
    const QString damaged = put("b.tmc", Numbered(500, "B"));
    paths << dir.filePath("missing.tmc");
    CatalogRecord locked = Numbered(300, "L");
    locked.header.password = EncipherPassword(QStringLiteral("Secret"), key);
    put("locked.tmc", locked);
    for (int i = 0; i < 6; ++i)
        put(QStringLiteral("n%1.tmc").arg(i), Numbered(2000 + 100 * i, QStringLiteral("N%1").arg(i)));
    ASSERT_TRUE(FlipByteFromEnd(damaged, 30));

    for (bool skipProtected : {true, false}) {
        SCOPED_TRACE(skipProtected ? "protected skipped" : "password given");
        SearchRequest r;
        r.searchText = QStringLiteral("holiday");
        r.skipProtected = skipProtected;
        tamso::testing::FakePrompts one;
        one.passwords = {QStringLiteral("Secret")};
        std::vector<SearchResultRow> expected;
        std::vector<bool> expectedSearched;
        for (const QString &path : paths)
            expectedSearched.push_back(SearchCatalog(path, r, one, key, expected, nullptr));

        tamso::testing::FakePrompts many;
        many.passwords = {QStringLiteral("Secret")};
        std::vector<SearchResultRow> rows;
        std::vector<bool> searched;
        std::vector<qsizetype> order;
        CatalogSearch search(r);
        // Told of the catalogs that fail their check, in order, on this thread.
        std::vector<qsizetype> failed;
        const std::thread::id caller = std::this_thread::get_id();
        search.OnCheckFailed([&](qsizetype i) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            failed.push_back(i);
        });
        const int count = search.SearchFiles(paths, many, key, rows, nullptr, [&](qsizetype i, bool ok) {
            order.push_back(i);
            searched.push_back(ok);
        });
        EXPECT_EQ(failed, skipProtected ? (std::vector<qsizetype>{2, 3}) : (std::vector<qsizetype>{2}))
            << "the missing catalog, and the locked one when skipped; the damaged one passes its check";
        EXPECT_EQ(Listed(rows), Listed(expected));
        EXPECT_EQ(searched, expectedSearched);
        EXPECT_EQ(count, std::count(searched.begin(), searched.end(), true));
        EXPECT_EQ(order.size(), static_cast<std::size_t>(paths.size()));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        EXPECT_EQ(searched[1], false) << "damaged";
        EXPECT_EQ(searched[2], false) << "missing";
        EXPECT_EQ(searched[3], !skipProtected) << "locked";
        EXPECT_EQ(many.passwordPrompts.size(), one.passwordPrompts.size());
    }
}

TEST(SearchEngine, ASearchLetsGoOfTheRowsItReplacesAndGathersInTheirRoom)
{
    // One catalog (searched on the calling thread alone) and several (side
    // by side); a room a cleared list would keep, and one larger than that.
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        paths << dir.filePath(QStringLiteral("c%1.tmc").arg(i));
        ASSERT_TRUE(WriteCatalogFile(paths.back(), Numbered(300 + 10 * i, QStringLiteral("C%1").arg(i)), QString(),
                                     false));
    }
    const struct {
        int catalogs;
        bool largeRoom;
    } cases[] = {{1, false}, {4, false}, {4, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.catalogs << " catalogs, large room " << c.largeRoom);
        const QStringList searched = paths.mid(0, c.catalogs);
        tamso::testing::FakePrompts prompts;
        SearchRequest all;
        all.searchText = QStringLiteral("jpg");
        std::vector<SearchResultRow> rows;
        CatalogSearch(all).SearchFiles(searched, prompts, QByteArray(), rows, nullptr);
        ASSERT_GE(rows.size(), 300u);
        if (c.largeRoom)
            rows.reserve(kMostRowRoomKept / sizeof(SearchResultRow) + 1);
        const SearchResultRow *room = rows.data();
        const SearchResultRow kept = rows.back(); // a row shown elsewhere, still held
        const QString keptPath = kept.entryPath();

        SearchRequest fewer;
        fewer.searchText = QStringLiteral("holiday");
        std::vector<SearchResultRow> expected;
        for (const QString &path : searched)
            SearchCatalog(path, fewer, prompts, QByteArray(), expected, nullptr);
        std::vector<SearchResultRow> next;
        {
            CatalogSearch search(fewer);
            search.ReplaceRows(std::move(rows));
            search.SearchFiles(searched, prompts, QByteArray(), next, nullptr);
        }
        EXPECT_EQ(Listed(next), Listed(expected));
        EXPECT_EQ(next.data() == room, !c.largeRoom);
        // The row kept still reads its catalog's matches (the address check
        // sees them freed too early; the leak check, rows never let go of).
        EXPECT_EQ(kept.entryPath(), keptPath);
    }

    // A search that never runs still lets go of the rows it was to replace.
    std::vector<SearchResultRow> rows;
    SearchRequest all;
    all.searchText = QStringLiteral("jpg");
    tamso::testing::FakePrompts prompts;
    CatalogSearch(all).SearchFiles(paths, prompts, QByteArray(), rows, nullptr);
    const SearchResultRow kept = rows.front();
    const QString keptPath = kept.entryPath();
    for (const QString &text : {QString(), QStringLiteral("holiday")}) {
        std::vector<SearchResultRow> copies = rows;
        SearchRequest request;
        request.searchText = text;
        CatalogSearch search(request);
        search.ReplaceRows(std::move(copies));
        if (!text.isEmpty()) {
            tamso::testing::FakePrompts stopped;
            StopAfter never(0); // stopped before the first check
            std::vector<SearchResultRow> none;
            EXPECT_EQ(search.SearchFiles(paths, stopped, QByteArray(), none, &never), 0);
            EXPECT_TRUE(none.empty());
        }
    }
    EXPECT_EQ(kept.entryPath(), keptPath);
}

TEST(SearchEngine, CatalogFilesGiveTheRowsOfTheirRecords)
{
    // Read from their files, side by side, catalogs give the rows their
    // records give in memory, in order, whatever the query: a small one, one
    // whose stream and one whose header are longer than what the readers
    // take in their first read, one of long texts, long paths and many
    // archive entries, one of many folders, one in Windows-1252, and
    // damaged ones that give nothing.  The bodies are expanded a window at
    // a time: windows of a few dozen bytes end inside every kind of field.
    QTemporaryDir dir;
    struct Catalog {
        QString path;
        CatalogRecord record;
        bool damaged = false;
    };
    std::vector<Catalog> catalogs;
    auto put = [&](const char *name, const CatalogRecord &record) {
        catalogs.push_back({dir.filePath(QString::fromLatin1(name)), record});
        EXPECT_TRUE(WriteCatalogFile(catalogs.back().path, record, QString(), false));
        return catalogs.back().path;
    };
    put("a.tmc", Sample());
    CatalogRecord big = Numbered(40000, QStringLiteral("BIG"));
    for (std::size_t i = 0; i < big.folders[0].files.size(); ++i) // sizes zlib cannot shrink much
        big.folders[0].files[i].size = QString::number((i * 2654435761u) % 1000003u);
    put("big.tmc", big);
    CatalogRecord longHead = Numbered(300, QStringLiteral("HEAD"));
    longHead.header.volumeName = QString(40000, u'v');
    longHead.header.description = QString(40000, u'd');
    put("head.tmc", longHead);
    const QString flipped = put("flipped.tmc", Numbered(500, QStringLiteral("F")));
    ASSERT_TRUE(FlipByteFromEnd(flipped, 30));
    catalogs.back().damaged = true;
    const QString cut = put("cut.tmc", Numbered(500, QStringLiteral("C")));
    {
        QFile file(cut);
        ASSERT_TRUE(file.resize(file.size() - 40));
    }
    catalogs.back().damaged = true;
    put("n.tmc", Numbered(3000, QStringLiteral("N")));
    CatalogRecord texts = Sample();
    {
        FolderEntry deep;
        deep.path = QStringLiteral("/media/cd/Music/") + QString(3000, u'n') + u'/';
        deep.comment = QString(4000, u'c') + QStringLiteral(" holiday");
        deep.date = 45100.0;
        FileEntry song = File("song.mp3", "4,000,000");
        song.comment = QString(5000, u'x') + QStringLiteral("holiday");
        song.title = QStringLiteral("Rock Title");
        song.artist = QString(300, u'a');
        song.album = QStringLiteral("Beach Album");
        for (int i = 0; i < 200; ++i)
            song.archiveEntries.push_back({QStringLiteral("inner/%1_%2.txt").arg(i == 199 ? "holiday" : "part").arg(i),
                                          i, 45000.0 + i});
        deep.files.push_back(song);
        deep.files.push_back(File("after_holiday.txt", "1"));
        texts.folders.push_back(deep);
        UpdateHeaderCounts(texts);
    }
    put("texts.tmc", texts);
    CatalogRecord folders;
    folders.header.volumeLabel = QStringLiteral("FOLDERS");
    {
        FolderEntry root;
        root.path = QStringLiteral("/f/");
        folders.folders.push_back(root);
        for (int i = 0; i < 300; ++i) {
            FolderEntry f;
            f.path = QStringLiteral("/f/%1_%2/").arg(i % 5 ? "dir" : "holiday").arg(i, 3, 10, QLatin1Char('0'));
            f.files.push_back(File(qPrintable(QStringLiteral("file_%1.txt").arg(i)), "1"));
            folders.folders.push_back(f);
        }
        UpdateHeaderCounts(folders);
    }
    put("folders.tmc", folders);
    {
        // A file as the Windows program writes it: a comment in Windows-1252.
        tamso::testing::CatalogFixture old;
        old.rootComment = QByteArray(3000, 'r') + "caf\xE9 holiday";
        catalogs.push_back({dir.filePath(QStringLiteral("old.tmc")), tamso::testing::CatalogFixture::Expected()});
        catalogs.back().record.folders[0].comment = QString(3000, u'r') + QStringLiteral("caf\u00E9 holiday");
        QFile file(catalogs.back().path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old.File()), old.File().size());
    }
    QStringList paths;
    for (const Catalog &c : catalogs)
        paths << c.path;

    const char *queries[] = {"holiday", "*_1?3.*", "ay_19", "holiday_2?9?.jpg", "zzzq", "rock or beach", "café"};
    for (const std::size_t window : {std::size_t(0), std::size_t(64), std::size_t(333)})
    for (const char *query : queries) {
        SCOPED_TRACE(query);
        SCOPED_TRACE(window);
        SearchRequest r;
        r.searchText = QString::fromLatin1(query);
        std::vector<SearchResultRow> expected;
        std::vector<bool> expectedSearched;
        for (const Catalog &c : catalogs) {
            expectedSearched.push_back(!c.damaged);
            if (!c.damaged)
                SearchRecord(c.record, c.path, r, expected, nullptr);
        }
        tamso::testing::FakePrompts prompts;
        std::vector<SearchResultRow> rows;
        std::vector<bool> searched;
        CatalogSearch search(r);
        if (window > 0)
            search.SetBodyWindow(window);
        search.SearchFiles(paths, prompts, QByteArray(), rows, nullptr,
                           [&](qsizetype, bool ok) { searched.push_back(ok); });
        EXPECT_EQ(Listed(rows).join(u'\n').toStdString(), Listed(expected).join(u'\n').toStdString());
        EXPECT_EQ(searched, expectedSearched);
        for (std::size_t i = 0; i < rows.size() && i < expected.size(); ++i)
            EXPECT_EQ(rows[i].volumeName(), expected[i].volumeName()) << i;
    }
}

TEST(SearchEngine, ManyCatalogsStopInOrder)
{
    // A stop keeps what was found before it, in order, and drops every
    // catalog after the one being searched when it came.
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 8; ++i) {
        paths << dir.filePath(QStringLiteral("n%1.tmc").arg(i));
        ASSERT_TRUE(WriteCatalogFile(paths.back(), Numbered(3000, QStringLiteral("N%1").arg(i)), QString(), false));
    }
    SearchRequest r;
    r.searchText = QStringLiteral("holiday");
    tamso::testing::FakePrompts prompts;
    std::vector<SearchResultRow> all;
    CatalogSearch(r).SearchFiles(paths, prompts, QByteArray(), all, nullptr);
    ASSERT_EQ(all.size(), 8u * 429u);

    for (int limit : {0, 8, 9, 12}) {
        SCOPED_TRACE(limit);
        StopAfter stop(limit);
        std::vector<SearchResultRow> rows;
        std::vector<bool> searched;
        CatalogSearch(r).SearchFiles(paths, prompts, QByteArray(), rows, &stop,
                                     [&](qsizetype, bool ok) { searched.push_back(ok); });
        EXPECT_EQ(searched.size(), 8u);
        const QStringList got = Listed(rows);
        EXPECT_EQ(got, Listed(all).mid(0, got.size())) << "not a beginning of the full list";
        if (limit < 8) { // stopped among the checks: nothing searched
            EXPECT_TRUE(rows.empty());
        }
    }
}

TEST(SearchEngine, SavingTheResultListFromTheWindow)
{
    // Cancel, a save the user opens, one left closed, and a folder that does
    // not exist: the dialog, the question, the status texts, the save folder
    // and what is opened.
    SearchRequest r;
    r.searchText = QStringLiteral("friends");
    std::vector<SearchResultRow> rows;
    ASSERT_TRUE(SearchRecord(Sample(), QStringLiteral("/cat/disc.tmc"), r, rows, nullptr));
    const std::vector<SearchResultColumn> columns = {{"name", "Name"}, {"artis", "Artist"}};
    LogHeaderContext context;
    QTemporaryDir dir;
    const QString saved = dir.filePath("found.csv");
    const QString unwritable = dir.filePath("missing/found.csv");
    const QString question = QStringLiteral("yesno information: The Search Results is successfuly saved as ") + saved
        + QStringLiteral("\r\n\r\nDo you want to open the saved file?");
    struct Case {
        const char *name;
        QString chosen;
        Answer open;
        bool result;
        QStringList prompts;
        QStringList status;
        QStringList opened;
    } cases[] = {
        {"cancel", QString(), Answer::No, false, {}, {}, {}},
        {"saved and opened", saved, Answer::Yes, true, {question}, {"status Saving...", "status 1 Files"},
         {"Open " + saved}},
        {"saved, left closed", saved, Answer::No, true, {question}, {"status Saving...", "status 1 Files"}, {}},
        {"folder missing", unwritable, Answer::Yes, false, {}, {"status Saving...", "status 1 Files"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(saved);
        tamso::testing::FakeFileDialogs dialogs;
        dialogs.answers = {c.chosen};
        tamso::testing::FakePrompts prompts;
        prompts.answers = {c.open};
        tamso::testing::FakeSearchWindow window;
        RecordingDesktop desktop;
        SetDesktop(&desktop);
        QString saveFolder = QStringLiteral("/start");
        const bool result = SaveSearchResults({dialogs, prompts, saveFolder, &window, nullptr}, columns, rows, context);
        SetDesktop(nullptr);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialogs.asked, QStringList{"save|Save Search Results As|/start|Search Results|Comma Separated Values "
                                             "(*.csv);Text Document (*.txt)|csv"});
        EXPECT_EQ(window.log, c.status);
        EXPECT_EQ(desktop.calls, c.opened);
        if (c.chosen == unwritable) {
            ASSERT_EQ(prompts.messages.size(), 1);
            EXPECT_TRUE(prompts.messages[0].startsWith("Unable to save the search results as " + unwritable));
        } else {
            EXPECT_EQ(prompts.log, c.prompts);
        }
        EXPECT_EQ(QFile::exists(saved), c.chosen == saved);
        EXPECT_EQ(saveFolder, c.chosen.isEmpty() ? QStringLiteral("/start") : QFileInfo(c.chosen).path());
    }
}

// A saved list holds, byte for byte, the cells the window shows: the file
// is checked against SearchResultCell's texts joined and encoded here, for
// files and folders, texts to quote, sizes and dates of every kind, a
// catalog in UTF-8 and one in Windows-1252, under locales that group
// numbers differently.
TEST(SearchEngine, SavedResultsHoldTheCellsAsShown)
{
    CatalogRecord record = Sample();
    FolderEntry more;
    more.path = QString::fromUtf8("/media/cd/Über; \"Café\"/");
    more.date = 44000.75;
    more.comment = QStringLiteral("line one\r\nline two");
    struct Made {
        const char *name, *size;
        double date;
    } made[] = {
        {"Caféx holiday.txt", "0", 45000.0},
        {"holiday ☕ 🎵.mp3", "1,024", 45123.999988426},
        {"holiday \"quoted\".doc", "1025", 0},
        {"\xEF\xBB\xBFholiday bom.txt", "99999999999999999999999", 43000.5},
        {"holiday big.iso", "4.404.019.123", 1e12},
    };
    for (const Made &m : made)
        more.files.push_back(File(m.name, m.size, m.date));
    more.files[0].comment = QStringLiteral("a; b");
    more.files[0].pictureDate = QStringLiteral("2019:07:14 16:45:30");
    more.files[0].dimensions = QStringLiteral("4000 x 3000");
    more.files[1].duration = QStringLiteral("00:03:41");
    more.files[1].title = QString::fromUtf8("Ünïcode title");
    more.files[1].album = QStringLiteral("A\nB");
    more.files[2].pictureDate = QStringLiteral("not a date");
    more.files[3].pictureDate = QStringLiteral(" 2019/02/29 10:00:00 "); // no such day
    more.files[4].pictureDate = QStringLiteral("2020-02-29 00:00:00\t");
    record.folders.push_back(more);
    UpdateHeaderCounts(record);

    SearchRequest request;
    request.searchText = QStringLiteral("holiday");
    std::vector<SearchResultRow> rows;
    ASSERT_TRUE(SearchRecord(record, QStringLiteral("/cat/disc.tmc"), request, rows, nullptr));
    // The same catalog with one name in Windows-1252 ("Caf\xE9\xE8x" in
    // place of "Caf\xC3\xA9x"): every text of it is read as Windows-1252.
    QByteArray body = SerialiseCatalogRecord(record);
    const qsizetype at = body.indexOf("Caf\xC3\xA9x");
    ASSERT_GT(at, 0);
    body.replace(at, 6, QByteArray("Caf\xE9\xE8x"));
    CatalogHeader header = record.header;
    header.fileCount = static_cast<double>(CountFiles(record));
    header.lastFolderIndex = static_cast<double>(record.FolderCount()) - 1;
    const std::size_t utf8Rows = rows.size();
    ASSERT_TRUE(SearchCatalogBody(body, header, QStringLiteral("/cat/old;disc.tmc"), request, rows, nullptr));
    ASSERT_GT(rows.size(), utf8Rows);
    ASSERT_GE(utf8Rows, 8u); // files and folders of both kinds are among them

    const std::vector<SearchResultColumn> columns = {
        {"NAME", "Name"},         {"size", "Größe"},          {"date", "Date Modified"},    {"path", "Path"},
        {"catalog", "Catalog"},   {"volume", "Volume"},       {"comment", "Comment"},       {"datepic", "Date Picture Taken"},
        {"dimensions", "Dimensions"}, {"duration", "Duration"}, {"title", "Title; \"quoted\""}, {"artis", "Artist"},
        {"album", "Album"},       {"unknown", "A caption far too long for its place"}};
    QTemporaryDir dir;
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Spanish, QLocale::Spain),
                                  QLocale(QLocale::Hindi, QLocale::India), QLocale(QLocale::Arabic, QLocale::Egypt)}) {
        SCOPED_TRACE(locale.name().toStdString());
        LogHeaderContext context;
        context.versionText = QStringLiteral("1.0");
        context.locale = locale;
        context.now = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));

        QString csv;
        for (std::size_t i = 0; i < columns.size(); ++i)
            csv += (i > 0 ? QStringLiteral(";") : QString()) + CsvField(columns[i].caption.toUpper());
        csv += QStringLiteral("\r\n");
        QString report;
        for (const SearchResultRow &row : rows) {
            report += QStringLiteral("  < ") + row.name() + QStringLiteral(" >\r\n");
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const QString cell = SearchResultCell(row, columns[i].key, locale);
                csv += (i > 0 ? QStringLiteral(";") : QString()) + CsvField(cell);
                if (i == 0)
                    continue;
                QString line = QStringLiteral("    ") + columns[i].caption + u':';
                if (line.size() > 34)
                    line += QStringLiteral("\r\n") + QString(34, u' ');
                report += line.leftJustified(34, u' ') + cell + QStringLiteral("\r\n");
            }
            csv += QStringLiteral("\r\n");
            report += QStringLiteral("\r\n");
        }
        QByteArray expectedReport;
        {
            QBuffer buffer(&expectedReport);
            buffer.open(QIODevice::WriteOnly);
            WriteLogHeader(buffer, QStringLiteral("Search Report"), false, context);
            buffer.write(report.toUtf8());
            WriteLogFooter(buffer);
        }
        const QString csvPath = dir.filePath("found.csv");
        ASSERT_TRUE(SaveSearchResults(csvPath, columns, rows, context));
        QFile savedCsv(csvPath);
        ASSERT_TRUE(savedCsv.open(QIODevice::ReadOnly));
        EXPECT_EQ(savedCsv.readAll(), csv.toUtf8());
        const QString txtPath = dir.filePath("found.txt");
        ASSERT_TRUE(SaveSearchResults(txtPath, columns, rows, context));
        QFile savedTxt(txtPath);
        ASSERT_TRUE(savedTxt.open(QIODevice::ReadOnly));
        EXPECT_EQ(savedTxt.readAll(), expectedReport);
    }
}
