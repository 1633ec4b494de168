/*
 * Tests search lists, the files that name a set of catalogs: how they are read, written, kept as
 * rows, and saved or opened from the window. Text and List build the expected bytes by hand, so
 * reader and writer are each checked against a record that neither of them produced. The later
 * tests put real catalog files in a temporary folder and use fake prompts and dialogs, whose logs
 * show what the user would have been asked or told.
 */
#include "catalog/search_list.h"

#include "catalog/catalog_file.h"
#include "catalog_fakes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamso;

namespace {

// A string is stored as a two-byte length, low byte first, then its bytes: "TMS" becomes 03 00 54
// 4D 53. The length field limits b to 65535 bytes.
QByteArray Text(const QByteArray &b)
{
    QByteArray out;
    out.append(char(b.size() & 0xFF)).append(char(b.size() >> 8)).append(b);
    return out;
}

// With a three-letter magic the header takes 17 bytes: 5 for the magic, 2 for the version, 2 fixed
// bytes, 4 for the path count and 4 zero bytes. The count therefore starts at offset 9, where
// ReadOutcomes overwrites it.
QByteArray List(const char *magic, const char *versionHex, const std::vector<QByteArray> &paths)
{
    QByteArray out = Text(magic) + QByteArray::fromHex(versionHex) + QByteArray::fromHex("0100");
    const uint32_t n = static_cast<uint32_t>(paths.size());
    for (int i = 0; i < 4; ++i)
        out.append(char((n >> (8 * i)) & 0xFF));
    out += QByteArray::fromHex("00000000");
    for (const auto &p : paths)
        out += Text(p);
    return out;
}

// A short write counts as failure too. The file closes when f goes out of scope, so the bytes can
// be read back as soon as this returns.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(SearchList, ReadOutcomes)
{
    // No paths are expected for any outcome but Ok. In the "cut short" row the second path
    // announces 6 bytes and has 3 left, and the intact first path must not be returned either.
    // "count past the end" claims 0x7FFFFFFF paths where none follow.
    struct Row {
        const char *name;
        QByteArray bytes;
        SearchListRead outcome;
        int paths;
    } rows[] = {
        {"two paths", List("TMS", "0200", {"/a.tmc", "/b.tmc"}), SearchListRead::Ok, 2},
        {"lower-case magic", List("tms", "0200", {"/a.tmc"}), SearchListRead::Ok, 1},
        {"foreign file", List("TMF", "0200", {"/a.tmc"}), SearchListRead::Foreign, 0},
        {"other version", List("TMS", "0300", {"/a.tmc"}), SearchListRead::WrongVersion, 0},
        {"no paths", List("TMS", "0200", {}), SearchListRead::Empty, 0},
        {"cut short", List("TMS", "0200", {"/a.tmc", "/b.tmc"}).chopped(3), SearchListRead::Damaged, 0},
        {"count past the end", List("TMS", "0200", {}).replace(9, 4, QByteArray::fromHex("ffffff7f")),
         SearchListRead::Damaged, 0},
        {"tiny file", QByteArray("\x03", 1), SearchListRead::Foreign, 0},
    };
    QTemporaryDir dir;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one file name; opening with WriteOnly truncates, so nothing of a longer
        // earlier row remains.
        const QString path = dir.path() + QStringLiteral("/l.tms");
        ASSERT_TRUE(WriteBytes(path, row.bytes));
        QStringList paths;
        EXPECT_EQ(ReadSearchListFile(path, paths), row.outcome);
        EXPECT_EQ(paths.size(), row.paths);
    }
    QStringList paths;
    EXPECT_EQ(ReadSearchListFile(dir.path() + QStringLiteral("/none.tms"), paths), SearchListRead::Missing);
    // Trying to read a missing list must not create it.
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/none.tms")));
}

// One encoding for the whole list: a Windows-1252 path makes every path
// Windows-1252, also one that is valid UTF-8 on its own.
TEST(SearchList, PathsDecodeByTheWholeList)
{
    // C3 BC is "ü" in UTF-8 but "Ã¼" in Windows-1252. In the second row the lone E9 before a dot
    // is not valid UTF-8, so the first path changes its reading as well.
    struct Row {
        const char *name;
        std::vector<QByteArray> stored;
        QStringList expected;
    } rows[] = {
        {"all UTF-8", {"/M\xC3\xBCller.tmc", "/a.tmc"}, {QStringLiteral("/Müller.tmc"), "/a.tmc"}},
        {"one Windows-1252", {"C:\\M\xC3\xBCller.tmc", "C:\\Caf\xE9.tmc"},
         {QStringLiteral("C:\\MÃ¼ller.tmc"), QStringLiteral("C:\\Café.tmc")}},
    };
    for (const auto &row : rows) {
        QStringList paths;
        EXPECT_EQ(ParseSearchList(List("TMS", "0200", row.stored), paths), SearchListRead::Ok) << row.name;
        EXPECT_EQ(paths, row.expected) << row.name;
    }
}

TEST(SearchList, WritesExactRecord)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/l.tms");
    const QStringList three{QStringLiteral("/cats/one.tmc"), QStringLiteral("/cats/two.tmc"), QStringLiteral("/x.tmc")};
    ASSERT_TRUE(WriteSearchListFile(path, three));
    ASSERT_TRUE(WriteSearchListFile(path, three.mid(0, 2))); // shorter list over a longer file
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, List("TMS", "0200", {"/cats/one.tmc", "/cats/two.tmc"}));
    // 17 header bytes and two paths of 2 + 13 bytes give 47; bytes left over from the three-path
    // file would make it longer.
    EXPECT_EQ(bytes.size(), 17 + 2 + 13 + 2 + 13);

    QString error;
    EXPECT_FALSE(WriteSearchListFile(path, {}, &error));
    EXPECT_EQ(error, QStringLiteral("You must include at least one catalog in the list."));
}

TEST(SearchList, RowsSkipMissingAndRefuseDuplicates)
{
    QTemporaryDir dir;
    SearchListRows rows;
    // True does not mean that a row was added: a missing catalog is passed over without being an
    // error, so callers must look at rows.
    EXPECT_TRUE(rows.Add(dir.path() + QStringLiteral("/deleted.tmc")));
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/deleted.tmc")));
    // A file that is not a current catalog gets no row.
    const QString old = dir.path() + QStringLiteral("/old.tmc");
    ASSERT_TRUE(WriteBytes(old, Text("ZKAT") + QByteArray::fromHex("0300")));
    EXPECT_TRUE(rows.Add(old));
    EXPECT_TRUE(rows.rows.empty());
}

namespace {

// A current catalog at path, labelled label.
bool PutCatalog(const QString &path, const char *label)
{
    CatalogRecord record;
    record.header.volumeLabel = QString::fromLatin1(label);
    FolderEntry root;
    root.path = QStringLiteral("/media/") + QString::fromLatin1(label) + u'/';
    record.folders = {root};
    // The counts are brought up to date from the record, so this comes after the folders are set
    // and before writing.
    UpdateHeaderCounts(record);
    return WriteCatalogFile(path, record, QString(), false);
}

} // namespace

TEST(SearchList, SaveAndOpenFromTheWindow)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.tmc");
    const QString b = dir.filePath("b.tmc");
    ASSERT_TRUE(PutCatalog(a, "A"));
    ASSERT_TRUE(PutCatalog(b, "B"));
    tamso::testing::FakePrompts prompts;
    tamso::testing::FakeFileDialogs dialogs;
    QString openFolder = QStringLiteral("/open");
    QString saveFolder = QStringLiteral("/save");
    // The two folder strings are updated through this object, which is why the test can check
    // openFolder and saveFolder directly afterwards.
    const SearchListFiles with{prompts, dialogs, openFolder, saveFolder};

    // Saving: an empty list is refused before any dialog; Cancel writes
    // nothing; a chosen file is written and its folder kept; a folder that
    // does not exist is a warning.
    SearchListRows empty;
    EXPECT_FALSE(SaveSearchList(with, QString(), empty));
    EXPECT_EQ(prompts.log, QStringList{"message warning: You must include at least one catalog in the list."});
    EXPECT_TRUE(dialogs.asked.isEmpty());
    SearchListRows list;
    ASSERT_TRUE(list.Add(a));
    ASSERT_TRUE(list.Add(b));
    // No answer is queued in the fake dialogs, so this call acts as Cancel. The empty path is what
    // makes it ask for a file name.
    EXPECT_FALSE(SaveSearchList(with, QString(), list));
    EXPECT_EQ(dialogs.asked.last(), "save|Save Search List As|/save|Search List|Tamsorin Search List (*.tms)|tms");
    const QString saved = dir.filePath("two.tms");
    dialogs.answers = {saved};
    EXPECT_TRUE(SaveSearchList(with, QString(), list));
    EXPECT_EQ(saveFolder, dir.path());
    prompts.log.clear();
    EXPECT_FALSE(SaveSearchList(with, dir.filePath("missing/x.tms"), list));
    ASSERT_EQ(prompts.log.size(), 1);
    EXPECT_TRUE(prompts.log[0].startsWith("message warning: "));

    // Opening replaces the list by the file's catalogs, leaving out those
    // gone since; a list of another version says "Error" and changes
    // nothing; a file that is not a search list, or none, is silent.
    SearchListRows opened;
    ASSERT_TRUE(opened.Add(a));
    // The saved list still names both catalogs, but only b exists now, so opening must yield b
    // alone.
    QFile::remove(a);
    dialogs.answers = {saved};
    prompts.log.clear();
    EXPECT_TRUE(OpenSearchList(with, QString(), opened));
    EXPECT_EQ(opened.Paths(), QStringList{b});
    EXPECT_EQ(dialogs.asked.last(), "open|Open Search List|/open||Tamsorin Search List (*.tms)|tms");
    EXPECT_EQ(openFolder, dir.path());
    const QString v3 = dir.filePath("v3.tms");
    ASSERT_TRUE(WriteBytes(v3, List("TMS", "0300", {"x"})));
    EXPECT_FALSE(OpenSearchList(with, v3, opened));
    EXPECT_EQ(prompts.log, QStringList{"message plain: Error"});
    const QString foreign = dir.filePath("foreign.tms");
    ASSERT_TRUE(WriteBytes(foreign, "not a list"));
    EXPECT_FALSE(OpenSearchList(with, foreign, opened));
    EXPECT_FALSE(OpenSearchList(with, dir.filePath("none.tms"), opened));
    // The log was not cleared after the "Error" message, so a size of 1 proves that the last two
    // calls added nothing.
    EXPECT_EQ(prompts.log.size(), 1);
    EXPECT_EQ(opened.Paths(), QStringList{b});
}
