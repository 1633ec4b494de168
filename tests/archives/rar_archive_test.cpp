/*
 * Checks listing, extraction, volume handling and error texts of the RAR reader against archives
 * built in memory, so no outside program is needed. A test writes the built bytes to a temporary
 * folder, calls ListRar or ExtractRar, and then looks at the sink or the files on disk as well as
 * at what the fake prompts were asked. Scripted answers stand in for the user; once they run out,
 * the fake answers No to a replacement and gives an empty name for a volume, which counts as a
 * cancel. ExtractRar changes the folder string it is given, so each call gets a named variable.
 */
#include "scan/archives/rar_archive.h"

#include "archive_builders.h"
#include "archive_test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tamso;
using namespace tamso::testing;

namespace {

// A folder and three files, one of them empty. Neither "docs" nor "empty.txt" has data, so a
// reader has to tell them apart by the directory flag and not by size. The seconds are even, as
// DOS times need.
std::vector<BuildEntry> TwoFilesAndAFolder()
{
    BuildEntry folder = Entry("docs", {}, DosDateTime(2018, 5, 6, 7, 8, 10));
    folder.directory = true;
    return {folder, Entry("docs\\report.txt", "quarterly figures", DosDateTime(2018, 5, 6, 7, 8, 10)),
            Entry("empty.txt", {}, DosDateTime(2018, 5, 6, 7, 8, 10)),
            Entry(QString::fromUtf8("caf\xc3\xa9.txt").toUtf8(), "coffee", DosDateTime(2019, 12, 31, 23, 59, 58))};
}

struct Format {
    const char *name;
    QByteArray (*build)(const std::vector<BuildEntry> &);
};
// BuildRar4 is also called with a Rar4Volume; this wrapper gives the table a plain function with
// the one signature that Format holds.
QByteArray Rar4(const std::vector<BuildEntry> &e) { return BuildRar4(e); }
const Format kFormats[] = {{"rar4", &Rar4}, {"rar5", &BuildRar5}};

} // namespace

TEST(RarArchive, ListingLeavesOutFoldersKeepsEmptyFilesAndLargeSizes)
{
    UseUtc();
    for (const Format &f : kFormats) {
        SCOPED_TRACE(f.name);
        QTemporaryDir dir;
        auto entries = TwoFilesAndAFolder();
        // Only the header claims 8 GiB; the entry itself carries no bytes, so the test stays
        // small.
        BuildEntry huge = Entry("disc.iso", {}, DosDateTime(2018, 5, 6, 7, 8, 10));
        huge.claimedSize = 4'294'967'296ULL * 2; // reads as 0 in 32 bits
        const QString path = dir.filePath(QStringLiteral("a.rar"));
        ASSERT_TRUE(WriteFile(path, f.build(entries)));
        FakePrompts prompts;
        RecordingView view;
        const ArchiveResult result = ListRar(path, view, prompts);
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.complete) << result.message.toStdString();
        EXPECT_EQ(view.begun, 1);
        EXPECT_EQ(view.ended, 1);
        // An empty file is a file the catalog must know of.
        ASSERT_EQ(view.rows.size(), 3u);
        // The folder comes first in the archive but gets no row, so row 0 is the second entry.
        // "quarterly figures" has 17 bytes.
        EXPECT_EQ(view.rows[0].path, QStringLiteral("docs\\report.txt"));
        EXPECT_EQ(view.rows[0].size, 17);
        EXPECT_DOUBLE_EQ(view.rows[0].date, Ole(2018, 5, 6, 7, 8, 10));
        EXPECT_EQ(view.rows[1].path, QStringLiteral("empty.txt"));
        EXPECT_EQ(view.rows[1].size, 0);
        EXPECT_EQ(view.rows[2].path, QString::fromUtf8("caf\xc3\xa9.txt"));
        EXPECT_DOUBLE_EQ(view.rows[2].date, Ole(2019, 12, 31, 23, 59, 58));

        // Sizes of 4 GiB and more, into the catalog.
        entries = {huge};
        // Listed from its header alone: the data is not there.
        ASSERT_TRUE(WriteFile(path, f.build(entries)));
        FileEntry file;
        CatalogEntrySink sink(file.archiveEntries);
        // The result is not checked, because the claimed data is absent and the listing need not
        // end well. What counts is that the entry was recorded with its full size before that.
        ListRar(path, sink, prompts);
        ASSERT_GE(file.archiveEntries.size(), 1u);
        EXPECT_EQ(file.archiveEntries[0].size, 8'589'934'592LL);
    }
}

// The ZIP lies inside the RAR byte for byte, with its own signature and three entries. A reader
// that searched the file for a ZIP would list a.txt, b.txt and c.txt; the right answer is the
// single entry inner.zip.
TEST(RarArchive, ARarThatStoresAZipListsTheRar)
{
    QTemporaryDir dir;
    const QByteArray zip = BuildZip({Entry("a.txt", "alpha"), Entry("b.txt", "beta"), Entry("c.txt", "gamma")});
    const QString path = dir.filePath(QStringLiteral("outer.rar"));
    ASSERT_TRUE(WriteFile(path, BuildRar4({Entry("inner.zip", zip)})));
    FakePrompts prompts;
    FileEntry file;
    CatalogEntrySink sink(file.archiveEntries);
    EXPECT_TRUE(ListArchive(kArchiveRar, path, sink, prompts).complete);
    ASSERT_EQ(file.archiveEntries.size(), 1u);
    EXPECT_EQ(file.archiveEntries[0].path, QStringLiteral("inner.zip"));
}

TEST(RarArchive, LinksAreListed)
{
    QTemporaryDir dir;
    BuildEntry link = Entry("latest", {}, DosDateTime(2018, 5, 6, 7, 8, 10));
    // A link has a target and no content of its own, yet it counts as an entry, and the listing is
    // still complete.
    link.linkTarget = "docs/report.txt";
    const QString path = dir.filePath(QStringLiteral("links.rar"));
    ASSERT_TRUE(WriteFile(path, BuildRar4({Entry("docs\\report.txt", "figures"), link})));
    FakePrompts prompts;
    FileEntry file;
    CatalogEntrySink sink(file.archiveEntries);
    const ArchiveResult result = ListRar(path, sink, prompts);
    EXPECT_TRUE(result.complete) << result.message.toStdString();
    ASSERT_EQ(file.archiveEntries.size(), 2u);
    EXPECT_EQ(file.archiveEntries[1].path, QStringLiteral("latest"));
}

TEST(RarArchive, NotARarFileGivesTheOpenBoxAndNoView)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.rar"));
    ASSERT_TRUE(WriteFile(path, "plain text"));
    FakePrompts prompts;
    RecordingView view;
    EXPECT_FALSE(ListRar(path, view, prompts).ok);
    // Failure to open comes before the view is begun, so a caller's earlier view is not replaced
    // by an empty one. The user sees exactly one message.
    EXPECT_EQ(view.begun + view.ended, 0);
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(prompts.errors[0], QStringLiteral("Unable to open the '") + path
                                     + QStringLiteral("' file : it does not appear to be a valid rar archive.\n\n"
                                                      "If you download this file, try downloading the file again."));
}

TEST(RarArchive, ExtractionOfAllAndOfOneReproducesTheBytes)
{
    for (const Format &f : kFormats) {
        SCOPED_TRACE(f.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.rar"));
        ASSERT_TRUE(WriteFile(path, f.build(TwoFilesAndAFolder())));
        FakePrompts prompts;
        QString all = dir.filePath(QStringLiteral("all"));
        EXPECT_TRUE(ExtractRar(path, all, QString(), prompts).ok) << prompts.errors.join(u'\n').toStdString();
        // ExtractRar leaves the folder string with a "/" at its end. The lines below depend on
        // that when they append a file name straight to it.
        EXPECT_TRUE(all.endsWith(u'/'));
        EXPECT_EQ(FilesBelow(all), (QStringList{QString::fromUtf8("caf\xc3\xa9.txt"), QStringLiteral("docs/report.txt"),
                                                QStringLiteral("empty.txt")}));
        EXPECT_EQ(ReadFile(all + QStringLiteral("docs/report.txt")), QByteArray("quarterly figures"));
        // The status text shows the bare file name, without the folder "docs".
        EXPECT_TRUE(prompts.status.contains(QStringLiteral("Extracting report.txt")));

        // Extracting one entry still recreates its folder below the output folder; it is not
        // flattened.
        QString one = dir.filePath(QStringLiteral("one"));
        EXPECT_TRUE(ExtractRar(path, one, QStringLiteral("docs\\report.txt"), prompts).ok);
        EXPECT_EQ(FilesBelow(one), QStringList{QStringLiteral("docs/report.txt")});

        QString wrongCase = dir.filePath(QStringLiteral("case"));
        EXPECT_FALSE(ExtractRar(path, wrongCase, QStringLiteral("DOCS\\report.txt"), prompts).ok)
            << "one entry is matched by its whole path, case and all";
    }
}

TEST(RarArchive, ExistingFilesBringTheReplaceQuestion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.rar"));
    ASSERT_TRUE(WriteFile(path, BuildRar4({Entry("one.txt", "new 1"), Entry("two.txt", "new 2"), Entry("three.txt", "new 3")})));
    // The answers are the script for one extraction over three old files, and questions is how
    // many times the user should have been asked. "Yes to all" is asked once and covers the other
    // two. In the last row No keeps one.txt and Cancel comes at two.txt, so three.txt is never
    // asked about and the call fails.
    struct Row {
        const char *name;
        std::deque<ReplaceAnswer> answers;
        int questions;
        const char *one, *two, *three;
        bool ok;
    };
    const std::vector<Row> rows = {
        {"yes, no, yes", {ReplaceAnswer::Yes, ReplaceAnswer::No, ReplaceAnswer::Yes}, 3, "new 1", "old", "new 3", true},
        {"yes to all answers the rest", {ReplaceAnswer::YesToAll}, 1, "new 1", "new 2", "new 3", true},
        {"cancel ends it", {ReplaceAnswer::No, ReplaceAnswer::Cancel}, 2, "old", "old", "old", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh folder for each row, since the row before may have replaced the old files.
        QTemporaryDir out;
        MakeTree(out.path(), {{QStringLiteral("one.txt"), "old"}, {QStringLiteral("two.txt"), "old"}, {QStringLiteral("three.txt"), "old"}});
        FakePrompts prompts;
        prompts.replaceAnswers = r.answers;
        QString dest = out.path();
        EXPECT_EQ(ExtractRar(path, dest, QString(), prompts).ok, r.ok);
        // The count matters beside the contents: a needless question would get the fake's default
        // No, which could pass unnoticed where "old" is expected.
        EXPECT_EQ(prompts.replaceAsked.size(), r.questions);
        EXPECT_EQ(prompts.replaceAsked.value(0), QStringLiteral("This folder already contains a file named 'one.txt'.\n\n"
                                                               "Do you want to replace the existing file?"));
        EXPECT_EQ(ReadFile(dest + QStringLiteral("one.txt")), QByteArray(r.one));
        EXPECT_EQ(ReadFile(dest + QStringLiteral("two.txt")), QByteArray(r.two));
        EXPECT_EQ(ReadFile(dest + QStringLiteral("three.txt")), QByteArray(r.three));
    }

    // One entry answered No stays untouched, and that is a success.
    QTemporaryDir out;
    MakeTree(out.path(), {{QStringLiteral("two.txt"), "old"}});
    // No answers are scripted, so the fake says No.
    FakePrompts prompts;
    QString dest = out.path();
    EXPECT_TRUE(ExtractRar(path, dest, QStringLiteral("two.txt"), prompts).ok);
    EXPECT_EQ(ReadFile(dest + QStringLiteral("two.txt")), QByteArray("old"));
}

TEST(RarArchive, AMissingVolumeIsAskedForAndTheAnswerIsUsed)
{
    UseUtc();
    QTemporaryDir dir;
    // 16 bytes repeated 64 times make 1024; the first volume holds 400 of them and the second the
    // other 624.
    const QByteArray big = QByteArray("0123456789abcdef").repeated(64);
    Rar4Volume first;
    first.volume = 0;
    first.entries = {Entry("a.txt", "first file", DosDateTime(2020, 2, 2, 2, 2, 2)), Entry("big.bin", big.left(400))};
    // The split entry appears in both volumes, marked as going on in the first and as continued in
    // the second. Both give the full size of 1024, while the checksum of the whole is set in the
    // second alone.
    first.lastContinues = true;
    first.fullSizeOfSplit = static_cast<uint64_t>(big.size());
    Rar4Volume second;
    second.volume = 1;
    second.entries = {Entry("big.bin", big.mid(400)), Entry("c.txt", "last file")};
    second.firstContinued = true;
    second.fullCrcOfSplit = Crc32(big);
    second.fullSizeOfSplit = static_cast<uint64_t>(big.size());
    const QString firstPath = dir.filePath(QStringLiteral("set.part1.rar"));
    ASSERT_TRUE(WriteFile(firstPath, BuildRar4(first)));
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    // The second volume gets another folder and another name, so that it cannot be found beside
    // the first and has to be asked for.
    const QString moved = dir.filePath(QStringLiteral("elsewhere/renamed.rar"));
    ASSERT_TRUE(WriteFile(moved, BuildRar4(second)));
    EXPECT_TRUE(IsRarVolume(firstPath));
    EXPECT_EQ(FindRarVolumes(firstPath), QStringList{firstPath});

    FakePrompts prompts;
    prompts.volumes = {moved};
    QString out = dir.filePath(QStringLiteral("out"));
    const ArchiveResult result = ExtractRar(firstPath, out, QString(), prompts);
    ASSERT_EQ(prompts.volumesAsked.size(), 1);
    // The question names the path where the volume was expected, worked out from part1. The answer
    // may be any path, and it is used even though its name does not fit the series.
    EXPECT_EQ(prompts.volumesAsked[0], dir.filePath(QStringLiteral("set.part2.rar")));
    EXPECT_TRUE(result.ok) << prompts.errors.join(u'\n').toStdString();
    EXPECT_EQ(ReadFile(out + QStringLiteral("a.txt")), QByteArray("first file"));
    EXPECT_EQ(ReadFile(out + QStringLiteral("big.bin")), big);
    EXPECT_EQ(ReadFile(out + QStringLiteral("c.txt")), QByteArray("last file"));

    // Cancel: the listing ends quietly but marked incomplete; an extraction
    // ends with the volume error.
    FakePrompts cancel;
    // Listing and extraction share one set of prompts, so the empty error list and the count of
    // one question must be checked before the extraction adds its own.
    FileEntry file;
    CatalogEntrySink sink(file.archiveEntries);
    const ArchiveResult listed = ListRar(firstPath, sink, cancel);
    EXPECT_TRUE(listed.ok);
    EXPECT_FALSE(listed.complete);
    EXPECT_TRUE(cancel.errors.isEmpty());
    EXPECT_EQ(cancel.volumesAsked.size(), 1);
    QString out2 = dir.filePath(QStringLiteral("out2"));
    EXPECT_FALSE(ExtractRar(firstPath, out2, QString(), cancel).ok);
    EXPECT_EQ(cancel.errors.value(0), QStringLiteral("Error [") + firstPath + QStringLiteral("] : Volume open error."));

    // With the volume found beside the first, nothing is asked.
    ASSERT_TRUE(QFile::copy(moved, dir.filePath(QStringLiteral("set.part2.rar"))));
    // The split file is one entry though it lies in two volumes, which makes three entries in all,
    // and its size is the full 1024, not the 400 or 624 of a part.
    FakePrompts quiet;
    FileEntry all;
    CatalogEntrySink allSink(all.archiveEntries);
    EXPECT_TRUE(ListRar(firstPath, allSink, quiet).complete);
    EXPECT_TRUE(quiet.volumesAsked.isEmpty());
    ASSERT_EQ(all.archiveEntries.size(), 3u);
    EXPECT_EQ(all.archiveEntries[1].size, big.size());
}

TEST(RarArchive, EncryptedEntryEndsWithAClearMessage)
{
    QTemporaryDir dir;
    BuildEntry secret = Entry("secret.txt", "xxxxxxxx");
    // Names stay readable although the content is encrypted, so the listing shows both entries and
    // succeeds. Extraction fails as a whole, but plain.txt, which comes before the encrypted
    // entry, stays on disk.
    secret.encrypted = true;
    const QString path = dir.filePath(QStringLiteral("enc.rar"));
    ASSERT_TRUE(WriteFile(path, BuildRar4({Entry("plain.txt", "open"), secret})));
    FakePrompts prompts;
    RecordingView view;
    EXPECT_TRUE(ListRar(path, view, prompts).ok);
    EXPECT_EQ(view.rows.size(), 2u);
    QString out = dir.filePath(QStringLiteral("out"));
    EXPECT_FALSE(ExtractRar(path, out, QString(), prompts).ok);
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(prompts.errors[0], QStringLiteral("The entry 'secret.txt' is encrypted; encrypted entries of this archive kind cannot be extracted."));
    EXPECT_EQ(FilesBelow(out), QStringList{QStringLiteral("plain.txt")});
}

TEST(RarArchive, VolumeNamesAndErrorTexts)
{
    // A numbered part counts up and keeps its width, so 09 becomes 10 and 099 becomes 100. In the
    // older scheme .rar is followed by .r00, and after .r99 the letter moves on to .s00. Upper or
    // lower case is carried over from the given name.
    const std::pair<const char *, const char *> rows[] = {
        {"/d/set.part1.rar", "/d/set.part2.rar"},
        {"/d/set.part09.rar", "/d/set.part10.rar"},
        {"/d/set.part099.RAR", "/d/set.part100.RAR"},
        {"/d/old.rar", "/d/old.r00"},
        {"/d/OLD.RAR", "/d/OLD.R00"},
        {"/d/old.r00", "/d/old.r01"},
        {"/d/old.r99", "/d/old.s00"},
    };
    for (const auto &[from, to] : rows)
        EXPECT_EQ(NextRarVolumeName(QString::fromUtf8(from)), QString::fromUtf8(to)) << from;
    EXPECT_EQ(GetRarErrorText(kRarBadData, QStringLiteral("x")), QStringLiteral("Error [x] : File CRC error."));
    // A code without a text of its own falls back to the general message.
    EXPECT_EQ(GetRarErrorText(99, QStringLiteral("x")), QStringLiteral("Error [x] : unable to process rar file."));
}

TEST(RarArchive, AFileThatCannotBeMadeAsksWhetherToGoOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.rar"));
    ASSERT_TRUE(WriteFile(path, BuildRar4({Entry("one.txt", "1"), Entry("two.txt", "2"), Entry("three.txt", "3")})));
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn);
        QTemporaryDir out;
        // A file cannot be created where a folder of that name stands, which gives a create error
        // in the middle of the three entries.
        QDir().mkpath(out.path() + QStringLiteral("/two.txt")); // a folder in the way
        FakePrompts prompts;
        prompts.yes = goOn;
        QString dest = out.path();
        // The call fails for both answers, because two.txt was not written either way. The answer
        // decides just whether three.txt is still extracted, and the closing error names the entry
        // that was left out.
        EXPECT_FALSE(ExtractRar(path, dest, QString(), prompts).ok);
        ASSERT_EQ(prompts.questions.size(), 1);
        EXPECT_EQ(prompts.questions[0], QStringLiteral("Error [two.txt] : File create error.\n\nDo you want to continue with the next file?"));
        EXPECT_EQ(QFileInfo::exists(dest + QStringLiteral("three.txt")), goOn);
        EXPECT_TRUE(prompts.errors.value(0).contains(QStringLiteral("'two.txt'")));
    }
}

TEST(RarArchive, StoredDataThatFailsItsCrcIsNamedAndLeavesNoFile)
{
    // The library passes stored data unchecked; one changed byte must not
    // come out as the file.  The split file's CRC is its last part's.
    const QByteArray big = QByteArray("0123456789abcdef").repeated(64);
    Rar4Volume first;
    first.volume = 0;
    first.entries = {Entry("kept.txt", "all is well"), Entry("hurt.txt", big.left(400))};
    first.lastContinues = true;
    first.fullSizeOfSplit = static_cast<uint64_t>(big.size());
    Rar4Volume second;
    second.volume = 1;
    second.entries = {Entry("hurt.txt", big.mid(400))};
    // The second part carries the checksum of all 1024 bytes, so damage there shows up only if the
    // reader has summed the first part too.
    second.firstContinued = true;
    second.fullCrcOfSplit = Crc32(big);
    second.fullSizeOfSplit = static_cast<uint64_t>(big.size());

    // The damaged bytes are searched for in the volume inVolume points to, counted from 0. For the
    // split file the pattern repeats every 16 bytes, so the search stops at the start of the
    // second part's data.
    struct Case {
        const char *name;
        std::vector<QByteArray> volumes;
        QByteArray damaged; // these bytes get one changed byte
        int inVolume;
    };
    const std::vector<Case> cases = {
        {"rar4", {BuildRar4({Entry("kept.txt", "all is well"), Entry("hurt.txt", "hello world")})}, "hello world", 0},
        {"rar5", {BuildRar5({Entry("kept.txt", "all is well"), Entry("hurt.txt", "hello world")})}, "hello world", 0},
        {"rar4 split, second part", {BuildRar4(first), BuildRar4(second)}, big.mid(400, 32), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        std::vector<QByteArray> volumes = c.volumes;
        const qsizetype at = volumes[size_t(c.inVolume)].indexOf(c.damaged);
        // A header comes before any data, so a real match lies above 0; -1 would mean the bytes
        // were not found and nothing would be damaged.
        ASSERT_GT(at, 0);
        // Flipping one bit turns the "h" of "hello world" into "H". The length stays the same,
        // which leaves the checksum as the one thing that can tell.
        volumes[size_t(c.inVolume)][at] = static_cast<char>(volumes[size_t(c.inVolume)][at] ^ 0x20);
        const QString path = dir.filePath(volumes.size() > 1 ? QStringLiteral("set.part1.rar") : QStringLiteral("a.rar"));
        ASSERT_TRUE(WriteFile(path, volumes[0]));
        // Index 1 is written as set.part2.rar, the name expected after part1, so no volume has to
        // be asked for.
        for (size_t i = 1; i < volumes.size(); ++i)
            ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("set.part%1.rar").arg(i + 1)), volumes[i]));

        // An empty entry extracts everything, so the undamaged kept.txt must survive its
        // neighbour's failure. Naming hurt.txt must leave the folder without any file, not even a
        // partial one.
        for (const QString &entry : {QString(), QStringLiteral("hurt.txt")}) {
            FakePrompts prompts;
            // The entry's name is added to the folder's, so the second pass does not find files
            // from the first.
            QString out = dir.filePath(QStringLiteral("out") + entry);
            EXPECT_FALSE(ExtractRar(path, out, entry, prompts).ok);
            EXPECT_TRUE(prompts.volumesAsked.isEmpty());
            // The reason and the name of the damaged entry have to arrive together in a single
            // message.
            ASSERT_EQ(prompts.errors.size(), 1);
            EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("File CRC error.")));
            EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("The entry 'hurt.txt' was not extracted: its data is damaged")))
                << prompts.errors[0].toStdString();
            EXPECT_EQ(FilesBelow(out), entry.isEmpty() ? QStringList{QStringLiteral("kept.txt")} : QStringList{});
        }
    }
}
