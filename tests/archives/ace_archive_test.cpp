/*
 * Checks the ACE support at two levels, on archives that BuildAce makes in memory. The AceReader
 * tests feed bytes straight to ReadAceHeaders and look at the listing, for whole, prefixed,
 * damaged and cut archives. The AceArchive tests go through files in a temporary directory:
 * ListAce fills a view and a catalog, and ExtractAce runs a shell script in place of unace.
 * FakePrompts supplies the answers and collects the error texts that the tests compare.
 */
#include "scan/archives/ace_archive.h"
#include "scan/archives/ace_reader.h"

#include "archive_builders.h"
#include "archive_test_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tamso;
using namespace tamso::testing;

namespace {

// Four entries whose order the tests rely on: they index the listing by position and count how
// many entries come before a damaged one. The last claims 6,000,000,000 bytes, more than 32 bits
// can hold (4,294,967,295), while only the 4 bytes of "tiny" are stored, so the 64-bit header form
// is covered without a large archive.
std::vector<BuildEntry> Sample()
{
    BuildEntry folder = Entry("docs", {}, DosDateTime(2003, 4, 5, 6, 7, 8));
    folder.directory = true;
    BuildEntry huge = Entry("disc.iso", "tiny", DosDateTime(2003, 4, 5, 6, 7, 8));
    huge.claimedSize = 6'000'000'000ULL;
    return {folder, Entry("docs\\notes.txt", "some notes", DosDateTime(2003, 4, 5, 6, 7, 8)),
            Entry("readme.nfo", "info"), huge};
}

AceListing Read(const QByteArray &bytes)
{
    QBuffer buffer;
    // The data must be set before the buffer is opened; QBuffer ignores setData on an open buffer.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadAceHeaders(buffer);
}

} // namespace

TEST(AceReader, ReadsEntriesWith64BitSizesBehindAStub)
{
    const QByteArray archive = BuildAce(Sample());
    // The second round puts 920 bytes of other data in front (23 bytes, 40 times), so the reader
    // has to search for the main header instead of expecting it at offset 0.
    for (const QByteArray &bytes : {archive, QByteArray("MZ self-extractor stub ").repeated(40) + archive}) {
        const AceListing listing = Read(bytes);
        ASSERT_TRUE(listing.isAce);
        EXPECT_TRUE(listing.complete) << listing.error.toStdString();
        ASSERT_EQ(listing.entries.size(), 4u);
        EXPECT_TRUE(listing.entries[0].IsDirectory());
        EXPECT_EQ(listing.entries[1].name, QStringLiteral("docs\\notes.txt"));
        EXPECT_EQ(listing.entries[1].originalSize, 10u);
        EXPECT_EQ(listing.entries[3].originalSize, 6'000'000'000ULL);
        EXPECT_EQ(listing.entries[3].packedSize, 4u);
    }
}

TEST(AceReader, DamageIsFoundByTheHeaderCrc)
{
    const QByteArray archive = BuildAce(Sample());
    struct Row {
        const char *name;
        QByteArray bytes;
        size_t entries;
        bool isAce;
        bool complete;
    };
    QByteArray nameFlipped = archive;
    // The first "notes" lies in the name field of the second entry's header, ahead of the data
    // "some notes". Changing it breaks that header's CRC, and cutting there leaves the header
    // incomplete; in both cases just the "docs" entry before it is listed.
    const qsizetype at = archive.indexOf("notes");
    nameFlipped[at] = 'N';
    QByteArray dataFlipped = archive;
    dataFlipped[archive.indexOf("some notes")] = 'S'; // data is not covered by a header CRC
    // The offset 35 is the length of an ACE file header up to its name: 4 bytes of CRC and size, 3
    // of type and flags, 28 of fixed fields. Going back that far from the first "docs" leaves
    // exactly the main header, which counts as a complete archive without entries. The main header
    // itself is 30 bytes long, so 20 bytes cut into it and the file is not recognized as ACE at
    // all.
    const std::vector<Row> rows = {
        {"name byte flipped", nameFlipped, 1, true, false},
        {"data byte flipped", dataFlipped, 4, true, true},
        {"cut inside the second header", archive.left(at), 1, true, false},
        {"main header only: an empty archive", archive.left(archive.indexOf("docs") - 35), 0, true, true},
        {"cut inside the main header", archive.left(20), 0, false, false},
        {"no main header", QByteArray("plain text, no archive here"), 0, false, false},
        {"empty", QByteArray(), 0, false, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const AceListing listing = Read(r.bytes);
        EXPECT_EQ(listing.isAce, r.isAce);
        EXPECT_EQ(listing.entries.size(), r.entries);
        EXPECT_EQ(listing.complete, r.complete);
    }
}

TEST(AceArchive, ListingGoesIntoTheViewAndTheCatalogWithoutDates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ace"));
    ASSERT_TRUE(WriteFile(path, BuildAce(Sample())));
    FakePrompts prompts;
    RecordingView view;
    EXPECT_TRUE(ListAce(path, view, prompts).ok);
    EXPECT_EQ(view.begun, 1);
    EXPECT_EQ(view.ended, 1);
    FileEntry file;
    CatalogEntrySink sink(file.archiveEntries);
    EXPECT_TRUE(ListAce(path, sink, prompts).ok);
    // Both sinks must have received the same rows. The dates are 0 although the sample's headers
    // do carry DOS times, so a listing that starts to pass them on fails here.
    for (const auto *rows : {&view.rows, &file.archiveEntries}) {
        ASSERT_EQ(rows->size(), 4u);
        EXPECT_EQ((*rows)[1].path, QStringLiteral("docs\\notes.txt"));
        EXPECT_EQ((*rows)[3].size, 6'000'000'000LL);
        for (const ArchiveEntry &e : *rows)
            EXPECT_EQ(e.date, 0);
    }

    QByteArray damaged = BuildAce(Sample());
    // "readme" is in the third header, so the two entries before it are still delivered and the
    // result is marked as not complete.
    damaged[damaged.indexOf("readme")] = 'R';
    ASSERT_TRUE(WriteFile(path, damaged));
    FileEntry cut;
    CatalogEntrySink cutSink(cut.archiveEntries);
    const ArchiveResult result = ListAce(path, cutSink, prompts);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(cut.archiveEntries.size(), 2u) << "the entries before the damage are kept";
    EXPECT_TRUE(prompts.errors.last().contains(QStringLiteral("CRC")));
}

// unace is run as a program with an argument list in a private folder; a
// stand-in script records its arguments and writes what unace would.
TEST(AceArchive, ExtractionRunsUnaceAndMovesTheWantedFilesIntoPlace)
{
    QTemporaryDir dir;
    // Quotes, blanks and $(x) in the name would be changed or executed if the path ever went
    // through a shell command line.
    const QString path = dir.filePath(QStringLiteral("it's a \"test\" $(x).ace"));
    BuildEntry folder = Entry("docs", {});
    folder.directory = true;
    ASSERT_TRUE(WriteFile(path, BuildAce({folder, Entry("docs\\notes.txt", "some notes"), Entry("top.txt", "top level")})));
    AceOptions options;
    options.unaceProgram = dir.filePath(QStringLiteral("fake-unace"));
    // The script ignores which entry was asked for and writes both files into its current
    // directory. It leaves its arguments, one to a line, and that directory in files next to
    // itself, where the test reads them afterwards.
    ASSERT_TRUE(WriteFile(options.unaceProgram,
                          "#!/bin/sh\n"
                          "printf '%s\\n' \"$@\" > \"$0.args\"\n"
                          "pwd > \"$0.cwd\"\n"
                          "mkdir -p docs && printf 'some notes' > docs/notes.txt && printf 'top level' > top.txt\n"));
    // A newly written file has no execute permission, and without it the script could not be
    // started as a program.
    QFile::setPermissions(options.unaceProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    FakePrompts prompts;
    const QString all = dir.filePath(QStringLiteral("all"));
    EXPECT_TRUE(ExtractAce(path, QStringLiteral("*.*"), all, prompts, options).ok) << prompts.errors.join(u'\n').toStdString();
    EXPECT_EQ(QString::fromUtf8(ReadFile(options.unaceProgram + QStringLiteral(".args"))),
              QStringLiteral("x\n-y\n") + path + u'\n') << "the archive path is one argument, never shell text";
    // The working folder is created inside the destination, not in the system's temporary
    // directory.
    EXPECT_TRUE(QString::fromUtf8(ReadFile(options.unaceProgram + QStringLiteral(".cwd"))).startsWith(all + QStringLiteral("/.tamso-unace-")));
    EXPECT_EQ(FilesBelow(all), (QStringList{QStringLiteral("docs/notes.txt"), QStringLiteral("top.txt")})) << "the private folder is gone";
    EXPECT_EQ(ReadFile(all + QStringLiteral("/docs/notes.txt")), QByteArray("some notes"));

    const QString one = dir.filePath(QStringLiteral("one"));
    // The script has written top.txt as well, so its absence here shows that ExtractAce itself
    // picks the wanted files from the private folder.
    EXPECT_TRUE(ExtractAce(path, QStringLiteral("docs\\notes.txt"), one, prompts, options).ok);
    EXPECT_EQ(FilesBelow(one), QStringList{QStringLiteral("docs/notes.txt")});

    // Existing files bring the overwrite question.
    prompts.replaceAnswers = {ReplaceAnswer::No};
    ASSERT_TRUE(WriteFile(one + QStringLiteral("/top.txt"), "keep me"));
    // Answering No keeps the existing file and still counts as success, unlike the Cancel below.
    EXPECT_TRUE(ExtractAce(path, QStringLiteral("top.txt"), one, prompts, options).ok);
    EXPECT_EQ(prompts.replaceAsked.value(0), QStringLiteral("Overwrite existing file top.txt?"));
    EXPECT_EQ(ReadFile(one + QStringLiteral("/top.txt")), QByteArray("keep me"));

    // Cancel in the question, or the stop request, ends the extraction
    // part way: no success, and nothing more is moved into place.
    struct Row {
        const char *name;
        ReplaceAnswer answer;
        bool stop;
    };
    // The stop row has a Yes waiting, so "keep me" can survive there only because the stop takes
    // effect before the file is replaced. Ending a run this way is the user's choice and must not
    // produce an error text.
    for (const Row &r : {Row{"cancel", ReplaceAnswer::Cancel, false}, Row{"stop", ReplaceAnswer::Yes, true}}) {
        SCOPED_TRACE(r.name);
        const QString part = dir.filePath(QStringLiteral("part-") + QString::fromLatin1(r.name));
        MakeTree(part, {{QStringLiteral("docs/notes.txt"), "keep me"}});
        FakePrompts stopping;
        stopping.replaceAnswers = {r.answer};
        stopping.stop = r.stop;
        EXPECT_FALSE(ExtractAce(path, QStringLiteral("*.*"), part, stopping, options).ok);
        EXPECT_TRUE(stopping.errors.isEmpty());
        EXPECT_EQ(ReadFile(part + QStringLiteral("/docs/notes.txt")), QByteArray("keep me"));
        EXPECT_EQ(FilesBelow(part), QStringList{QStringLiteral("docs/notes.txt")});
    }
}

TEST(AceArchive, WhatUnaceCannotExtractIsSaidPlainly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ace"));
    BuildEntry secret = Entry("secret.txt", "xxxx");
    secret.encrypted = true;
    ASSERT_TRUE(WriteFile(path, BuildAce({secret})));
    FakePrompts prompts;
    // No options are passed, so the expected text must come out whether or not unace is installed:
    // the entry is refused before the program matters. The same holds for the unknown name at the
    // end.
    EXPECT_FALSE(ExtractAce(path, QStringLiteral("*.*"), dir.filePath(QStringLiteral("out")), prompts).ok);
    EXPECT_EQ(prompts.errors.value(0), QStringLiteral("The entry 'secret.txt' is encrypted; unace cannot decrypt it."));

    ASSERT_TRUE(WriteFile(path, BuildAce({Entry("plain.txt", "p")})));
    AceOptions options;
    options.unaceProgram = dir.filePath(QStringLiteral("no-such-unace"));
    FakePrompts missing;
    EXPECT_FALSE(ExtractAce(path, QStringLiteral("*.*"), dir.filePath(QStringLiteral("out")), missing, options).ok);
    EXPECT_EQ(missing.errors.value(0), QStringLiteral("The program unace could not be run."));

    FakePrompts notThere;
    EXPECT_FALSE(ExtractAce(path, QStringLiteral("other.txt"), dir.filePath(QStringLiteral("out")), notThere).ok);
    EXPECT_EQ(notThere.errors.value(0), QStringLiteral("The entry 'other.txt' is not in the archive."));
}

TEST(AceArchive, DefaultPasswordIsASettingWithItsFormerValue)
{
    EXPECT_EQ(AceOptions{}.AceDefaultPassword, QStringLiteral("plumcordvine"));
}
