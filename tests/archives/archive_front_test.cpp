/*
 * Checks the small helpers of the archive front with literal inputs and expected outputs, without
 * opening an archive. Tables of rows drive the tests of kinds and of entry names, so a new case is
 * one more row. The tests share no data, and the one that compares dates sets UTC for itself
 * first.
 */
#include "scan/archives/archive_front.h"

#include "archive_test_support.h"

#include <gtest/gtest.h>

using namespace tamso;
using namespace tamso::testing;

TEST(ArchiveFront, KindsWordsAndTypeTexts)
{
    struct Row {
        const char *path;
        int kind;
        const char *status;
        const char *type; // with "(system)" as the system's type name
    };
    // The kind comes from the extension of the last path part, in either case:
    // "folder.zip\inner.txt" and a bare "zip" are no archives. The double space in "Reading
    // archive..." is intended, since kArchiveNone has an empty word between the two spaces.
    const Row rows[] = {
        {"disc/Data.ZIP", kArchiveZip, "Reading Zip archive...", "ZIP Archive"},
        {"a.rar", kArchiveRar, "Reading Rar archive...", "RAR Archive"},
        {"a.cab", kArchiveCab, "Reading Cab archive...", "CAB Archive"},
        {"a.7z", kArchive7Zip, "Reading 7-Zip archive...", "7Z Archive"},
        {"x\\y.Ace", kArchiveAce, "Reading Ace archive...", "ACE Archive"},
        {"docs\\readme.nfo", kArchiveNone, "Reading  archive...", "VAV Ovovar File"},
        {"zip", kArchiveNone, "Reading  archive...", "(system)"},
        {"folder.zip\\inner.txt", kArchiveNone, "Reading  archive...", "(system)"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(ArchiveKindFromPath(QString::fromUtf8(r.path)), r.kind);
        EXPECT_EQ(ReadingArchiveStatus(r.kind), QString::fromUtf8(r.status));
        EXPECT_EQ(ArchiveEntryTypeText(QString::fromUtf8(r.path), QStringLiteral("(system)")), QString::fromUtf8(r.type));
    }
    // A number outside the known kinds gives an empty word.
    EXPECT_EQ(ArchiveKindWord(9), QString());
    EXPECT_EQ(ArchiveObjectsStatus(0), QStringLiteral("0 objects"));
}

TEST(ArchiveFront, EntryNamesAndPaths)
{
    EXPECT_EQ(GetEntryName(QStringLiteral("a\\b/c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(GetEntryName(QStringLiteral("a/b\\c.txt")), QStringLiteral("c.txt"));
    EXPECT_EQ(GetEntryName(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(StoredEntryPath(QStringLiteral("dir/sub/")), QStringLiteral("dir\\sub"));
    // The explicit length 5 carries the null and "cd" into the string; without it the conversion
    // would stop at the null and leave nothing to trim.
    EXPECT_EQ(TrimNulls(QString::fromUtf16(u"ab\0cd", 5)), QStringLiteral("ab"));
    EXPECT_EQ(AddBackslash(QStringLiteral("x")), QStringLiteral("x\\"));
    EXPECT_EQ(AddBackslash(QStringLiteral("x\\")), QStringLiteral("x\\"));
}

TEST(ArchiveFront, DosDatesAreTakenAsTheyAre)
{
    UseUtc();
    // 2019-07-04 13:45:58
    const uint16_t date = ((2019 - 1980) << 9) | (7 << 5) | 4;
    // DOS time counts seconds in steps of two, so 29 stands for 58.
    const uint16_t time = (13 << 11) | (45 << 5) | 29;
    EXPECT_DOUBLE_EQ(DosDateTimeToDate(date, time), Ole(2019, 7, 4, 13, 45, 58));
    EXPECT_EQ(DosDateTimeToDate(0, 0), 0) << "month 0 names no date";
    // The date half is a valid 1 January 1980, so the hour alone causes the 0.
    EXPECT_EQ(DosDateTimeToDate((1 << 5) | 1, 24 << 11), 0) << "hour 24";
    EXPECT_DOUBLE_EQ(UnixTimeToDate(86400), Ole(1970, 1, 2, 0, 0, 0));
    // Zero means no date here, not 1 January 1970, which is why the line before uses one full day.
    EXPECT_EQ(UnixTimeToDate(0), 0);
}

TEST(ArchiveFront, UnsafeEntryNamesAreRefused)
{
    struct Row {
        const char *name;
        const char *components; // "" = refused
    };
    // A ".." part refuses the whole name even where it would stay inside, as in "a/..", while dots
    // within a longer part are harmless. Single "." and empty parts are dropped, and a name with
    // nothing left counts as refused.
    const Row rows[] = {
        {"a/b.txt", "a|b.txt"},
        {"a\\b.txt", "a|b.txt"},
        {"./a//b", "a|b"},
        {"dir/", "dir"},
        {"../x", ""},
        {"..\\x", ""},
        {"a/../../x", ""},
        {"a/..", ""},
        {"/etc/passwd", ""},
        {"\\windows\\x", ""},
        {"C:\\x", ""},
        {"c:x", ""},
        {"", ""},
        {".", ""},
        {"name..with..dots", "name..with..dots"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Joining with "|" shows where the name was split; an empty list joins to "", the mark for
        // refused.
        EXPECT_EQ(SafeRelativeComponents(QString::fromUtf8(r.name)).join(u'|'), QString::fromUtf8(r.components));
    }
}

TEST(ArchiveFront, CatalogSinkAppendsToTheFileEntry)
{
    FileEntry file;
    CatalogEntrySink sink(file.archiveEntries);
    EXPECT_TRUE(sink.IntoCatalog());
    // The size is above 4294967295, so a cut to 32 bits on the way would show.
    sink.AddArchiveEntry(QStringLiteral("a\\b"), 5'000'000'000LL, 1.5);
    ASSERT_EQ(file.archiveEntries.size(), 1u);
    EXPECT_EQ(file.archiveEntries[0].size, 5'000'000'000LL);
}
