/*
 * Checks listing and extraction of cabinets, both through the cUnCab class with its callbacks and
 * through the ListCab and ExtractArchive functions. The fixture has gcab pack three small files
 * with a known time, and its tests compare names, sizes, dates and bytes with those sources. The
 * other tests do without gcab: they use a bad path or write the cabinet with BuildCab, which lets
 * them choose the raw name bytes. Prompts are faked throughout, so an error that would be shown to
 * a user lands in a list the test can read.
 */
#include "scan/archives/cab_archive.h"

#include "archive_builders.h"
#include "archive_test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tamso;
using namespace tamso::testing;

namespace {

// One FileFound call, with its arguments in the order the callback gets them, so the braces in the
// lambda can fill it directly.
struct Found {
    QString name;
    double date;
    int64_t size;
    QString folder;
};

// A cabinet made by gcab (MSZIP) with files in two inner folders.
class CabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This must come before touch runs: the child process inherits TZ and reads the time it is
        // given in that zone.
        UseUtc();
        // A skip in SetUp also keeps the test body from running, so the tests may take cabPath for
        // granted.
        if (!HaveTool(QStringLiteral("gcab")))
            GTEST_SKIP() << "needs gcab";
        src = dir.filePath(QStringLiteral("src"));
        MakeTree(src, {{QStringLiteral("a.txt"), "alpha"},
                       {QStringLiteral("sub/b.txt"), "bravo!"},
                       {QStringLiteral("sub/deeper/a.txt"), "another alpha"}});
        // The seconds are even because a cabinet keeps DOS times, which count in steps of two
        // seconds; 58 survives the round trip exactly, where 59 could not.
        for (const char *f : {"a.txt", "sub/b.txt", "sub/deeper/a.txt"})
            ASSERT_TRUE(RunTool(src, QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2019-07-04 13:45:58"), QString::fromUtf8(f)}));
        cabPath = dir.filePath(QStringLiteral("t.cab"));
        // Running in src with relative names is what puts "sub" and "sub/deeper" into the cabinet
        // as inner folders, without the path of the temporary folder.
        ASSERT_TRUE(RunTool(src, QStringLiteral("gcab"), {QStringLiteral("-c"), QStringLiteral("-z"), cabPath, QStringLiteral("a.txt"),
                                                          QStringLiteral("sub/b.txt"), QStringLiteral("sub/deeper/a.txt")}));
    }

    QTemporaryDir dir;
    QString src, cabPath;
};

} // namespace

TEST_F(CabTest, GetInfoReportsEveryFileWithItsFolder)
{
    FakePrompts prompts;
    cUnCab cab(prompts);
    cab.CabName = cabPath;
    std::vector<Found> found;
    // GetInfo hands over name and folder apart; the folder ends in a backslash, or is empty for a
    // file at the top.
    cab.FileFound = [&](const QString &n, double d, int64_t s, const QString &p) { found.push_back({n, d, s, p}); };
    ASSERT_TRUE(cab.GetInfo(QString()));
    ASSERT_EQ(found.size(), 3u);
    const double date = Ole(2019, 7, 4, 13, 45, 58);
    EXPECT_EQ(found[0].name, QStringLiteral("a.txt"));
    EXPECT_EQ(found[0].folder, QString());
    EXPECT_EQ(found[1].name, QStringLiteral("b.txt"));
    EXPECT_EQ(found[1].folder, QStringLiteral("sub\\"));
    EXPECT_EQ(found[1].size, 6);
    EXPECT_DOUBLE_EQ(found[1].date, date);
    EXPECT_EQ(found[2].folder, QStringLiteral("sub\\deeper\\"));
    // The four files are the three sources below src and t.cab itself; a fifth would mean that
    // listing had written something.
    EXPECT_TRUE(FilesBelow(dir.path()).size() == 4) << "nothing was extracted";
    EXPECT_EQ(cab.FileCount(), 3);

    found.clear();
    // A filter names the inner folder too. It picks the deeper "a.txt", 13 bytes long, and not the
    // 5-byte one at the top.
    ASSERT_TRUE(cab.GetInfo(QStringLiteral("SUB\\DEEPER\\A.TXT")));
    ASSERT_EQ(found.size(), 1u) << "the named file alone, matched without regard to case";
    EXPECT_EQ(found[0].size, 13);
}

TEST_F(CabTest, ListingKeepsInnerFoldersSoEntriesCanBeExtractedLater)
{
    FakePrompts prompts;
    FileEntry file;
    // The sink fills the entry list of this FileEntry, so the paths checked below are those the
    // catalog would keep.
    CatalogEntrySink sink(file.archiveEntries);
    ASSERT_TRUE(ListCab(cabPath, sink, prompts).ok);
    ASSERT_EQ(file.archiveEntries.size(), 3u);
    EXPECT_EQ(file.archiveEntries[0].path, QStringLiteral("a.txt"));
    EXPECT_EQ(file.archiveEntries[2].path, QStringLiteral("sub\\deeper\\a.txt"));

    // The two "a.txt" entries stay apart: each one extracts its own bytes.
    QString out = dir.filePath(QStringLiteral("later"));
    // The listed path goes back in unchanged, with its backslashes, and comes out on disk as real
    // folders below the output folder.
    EXPECT_TRUE(ExtractArchive(kArchiveCab, cabPath, out, file.archiveEntries[2].path, prompts).ok);
    EXPECT_EQ(FilesBelow(out), QStringList{QStringLiteral("sub/deeper/a.txt")});
    EXPECT_EQ(ReadFile(out + QStringLiteral("/sub/deeper/a.txt")), QByteArray("another alpha"));

    // The same listing sent to a view must be framed by one begin and one end, whatever the number
    // of rows.
    RecordingView view;
    ASSERT_TRUE(ListCab(cabPath, view, prompts).ok);
    EXPECT_EQ(view.begun, 1);
    EXPECT_EQ(view.ended, 1);
    EXPECT_EQ(view.rows.size(), 3u);
}

TEST_F(CabTest, ExtractRecreatesFoldersAndHonoursCancel)
{
    FakePrompts prompts;
    cUnCab cab(prompts);
    cab.CabName = cabPath;
    QStringList before, after;
    // BeforeExtract gets the name as stored in the cabinet, AfterExtract the path on disk. Setting
    // cancel skips that one file: three names arrive before, two after, and Extract still reports
    // success.
    cab.BeforeExtract = [&](const QString &name, bool &cancel) {
        before << name;
        cancel = name == u"sub\\b.txt";
    };
    cab.AfterExtract = [&](const QString &name) { after << name; };
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(cab.Extract(QString(), out, QString()));
    EXPECT_EQ(before, (QStringList{QStringLiteral("a.txt"), QStringLiteral("sub\\b.txt"), QStringLiteral("sub\\deeper\\a.txt")}));
    EXPECT_EQ(after, (QStringList{out + QStringLiteral("/a.txt"), out + QStringLiteral("/sub/deeper/a.txt")}));
    EXPECT_EQ(FilesBelow(out), (QStringList{QStringLiteral("a.txt"), QStringLiteral("sub/deeper/a.txt")}));
    for (const QString &f : FilesBelow(out))
        EXPECT_EQ(ReadFile(out + u'/' + f), ReadFile(src + u'/' + f));

    // An output name; and "" as the output path means the cabinet's folder.
    cab.BeforeExtract = nullptr;
    // The callback is cleared first, or it would cancel this same entry again. With an output name
    // given, the inner folder "sub" is dropped and the file lands right beside t.cab. The call
    // after this one fails because "b.txt" lacks its folder; the full stored name is needed.
    ASSERT_TRUE(cab.Extract(QStringLiteral("sub\\b.txt"), QString(), QStringLiteral("renamed.txt")));
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("renamed.txt"))), QByteArray("bravo!"));

    // A name that is not in the cabinet is a failure, not a silent success.
    EXPECT_FALSE(cab.Extract(QStringLiteral("b.txt"), out, QString()));
    EXPECT_TRUE(prompts.errors.last().contains(QStringLiteral("b.txt")));
}

// Without a name both calls fail with the same description, yet together they show one message,
// and FileCount gives -1 instead of 0, so "not read" differs from "empty". A path that does not
// exist gets the system's text, with the failing method as its source.
TEST(CabArchive, EmptyCabNameIsTheClassError)
{
    FakePrompts prompts;
    cUnCab cab(prompts);
    EXPECT_FALSE(cab.GetInfo(QString()));
    EXPECT_EQ(cab.LastError().number, -2147219548LL);
    EXPECT_EQ(cab.LastError().description,
              QStringLiteral("You must set the CabName property before taking any action on the CabFile object."));
    EXPECT_EQ(cab.FileCount(), -1);
    EXPECT_FALSE(cab.Extract(QString(), QStringLiteral("/nonexistent"), QString()));
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(prompts.errors[0], cab.LastError().description);

    cab.CabName = QStringLiteral("/nonexistent/x.cab");
    EXPECT_FALSE(cab.GetInfo(QString()));
    EXPECT_EQ(cab.LastError().description, QStringLiteral("The system cannot find the file specified."));
    EXPECT_EQ(cab.LastError().source, QStringLiteral("CabFile.GetInfo"));
}

TEST(CabArchive, StopRequestEndsTheListing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.cab"));
    ASSERT_TRUE(WriteFile(path, BuildCab({Entry("a", "1"), Entry("b", "2"), Entry("c", "3")})));
    FakePrompts prompts;
    // The fake answers yes to the first poll already, so not one of the three entries may reach
    // the sink.
    prompts.stop = true;
    FileEntry file;
    CatalogEntrySink sink(file.archiveEntries);
    const ArchiveResult result = ListCab(path, sink, prompts);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(file.archiveEntries.empty());
    EXPECT_TRUE(prompts.errors.isEmpty()) << "a stop asked for is not an error to show";
}

// The names of one cabinet are read in one code page: Shift-JIS when every
// name that is not UTF-8 reads as Japanese, else Windows-1252.
TEST(CabArchive, NamesWithoutTheUtf8AttributeAreReadInTheArchiversCodePage)
{
    // The third case holds the first pair's bytes to another outcome. 0x95 0x5C is one Japanese
    // character in Shift-JIS, but a bullet and a backslash in Windows-1252. The second name
    // settles it: 0xFC before "l" is no Shift-JIS character, so both names are read as
    // Windows-1252.
    struct Case {
        const char *what;
        std::vector<std::pair<QByteArray, const char *>> names; // stored, expected
    } cases[] = {
        {"Windows-1252", {{"caf\xe9\\M\xfcller.txt", "caf\xc3\xa9\\M\xc3\xbcller.txt"}, {"plain.txt", "plain.txt"}}},
        {"Shift-JIS, second byte \"\\\"", {{"\x95\x5c.txt", "\xe8\xa1\xa8.txt"}, {"plain.txt", "plain.txt"}}},
        {"one archiver, one code page",
         {{"\x95\x5c.txt", "\xe2\x80\xa2\\.txt"}, {"caf\xe9\\M\xfcller.txt", "caf\xc3\xa9\\M\xc3\xbcller.txt"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        std::vector<BuildEntry> entries;
        for (const auto &[stored, expected] : c.names) {
            BuildEntry e = Entry(stored, "1");
            // Marks the name as raw bytes in the archiver's own code page, so that the reader has
            // to work out which one it is.
            e.nativeName = true;
            entries.push_back(e);
        }
        const QString path = dir.filePath(QStringLiteral("names.cab"));
        ASSERT_TRUE(WriteFile(path, BuildCab(entries)));
        FakePrompts prompts;
        FileEntry file;
        CatalogEntrySink sink(file.archiveEntries);
        ASSERT_TRUE(ListCab(path, sink, prompts).ok);
        ASSERT_EQ(file.archiveEntries.size(), c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(file.archiveEntries[i].path, QString::fromUtf8(c.names[i].second));
    }
}
