/*
 * Runs the archive listing and extraction code against real files in temporary folders and checks
 * rows, messages and extracted bytes. Some archives come from the zip and 7z command line tools,
 * and tests that need a missing tool are skipped; others are assembled in memory by builders, for
 * headers the tools would not write. A listing goes into a RecordingView, which stands for the
 * window, or into a CatalogEntrySink, which fills the archiveEntries of a FileEntry as a scan
 * does; the two expect different results for a file that does not open. FakePrompts hands out
 * scripted passwords and collects the messages, so a test reads its outcome from the result flags,
 * the rows and the prompts together.
 */
#include "scan/archives/zip7_archive.h"

#include "scan/archives/archive_front.h"

#include "archive_builders.h"
#include "archive_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>

using namespace tamso;
using namespace tamso::testing;

namespace {

const QString kNonAscii = QString::fromUtf8("\xc3\xbcn\xc3\xaf");     // "ünï"
const QString kNonAsciiFile = QString::fromUtf8("\xc3\x9f.txt");      // "ß.txt"

// Takes the rows by value, so the caller's vector keeps its order. Sorting by path alone gives one
// fixed order as long as no path occurs twice.
std::vector<ArchiveEntry> Sorted(std::vector<ArchiveEntry> rows)
{
    std::sort(rows.begin(), rows.end(), [](const ArchiveEntry &a, const ArchiveEntry &b) { return a.path < b.path; });
    return rows;
}

// Compares two listings whatever order their rows came in, since zip and 7z need not store the
// entries alike.
void ExpectRows(const std::vector<ArchiveEntry> &actual, const std::vector<ArchiveEntry> &expected)
{
    const auto a = Sorted(actual);
    const auto e = Sorted(expected);
    // Ends this helper on a difference in count, so that the loop below can't index past the
    // shorter list. The calling test goes on after it.
    ASSERT_EQ(a.size(), e.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(e[i].path.toStdString());
        EXPECT_EQ(a[i].path, e[i].path);
        EXPECT_EQ(a[i].size, e[i].size);
        // Dates are in days, so 1e-6 is about 0.09 seconds: rounding passes, while a date one
        // second off (about 0.0000116 days) fails.
        EXPECT_NEAR(a[i].date, e[i].date, 1e-6);
    }
}

// A tree with a folder, a non-ASCII folder and name, and fixed dates; the
// archive of it is made by the real tool.
class Zip7Test : public ::testing::TestWithParam<const char *> {
protected:
    // UseUtc comes first because touch reads a date without a zone as local time. The dates are
    // set only after the whole tree is written, as creating a file in a folder would renew the
    // folder's own date.
    void SetUp() override
    {
        UseUtc();
        ASSERT_TRUE(dir.isValid());
        src = dir.filePath(QStringLiteral("src"));
        MakeTree(src, {{QStringLiteral("docs/a.txt"), "hello world"},
                       {QStringLiteral("b.bin"), QByteArray(3000, 'b')},
                       {kNonAscii + u'/' + kNonAsciiFile, "ss"}});
        for (const QString &p : {QStringLiteral("docs/a.txt"), QStringLiteral("b.bin"), kNonAscii + u'/' + kNonAsciiFile,
                                 QStringLiteral("docs"), kNonAscii})
            ASSERT_TRUE(RunTool(src, QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("2019-07-04 13:45:58"), p}));
    }

    // Makes the archive with the tool under test; "" when it is missing.
    QString MakeArchive()
    {
        const QString tool = QString::fromUtf8(GetParam());
        if (!HaveTool(tool))
            return QString();
        // The suffix has to fit the format: 7z picks the kind of archive to write from it, and
        // List7Zip does not list a ZIP that is named .7z.
        const QString out = dir.filePath(tool == u"zip" ? QStringLiteral("tree.zip") : QStringLiteral("tree.7z"));
        // Without -r, zip stores just what it is given, so the folders are named as items of their
        // own to get the entries that Expected() counts. 7z descends into the folders by itself
        // and needs only the top names.
        const QStringList items{QStringLiteral("docs/"), QStringLiteral("docs/a.txt"), QStringLiteral("b.bin"),
                                kNonAscii + u'/', kNonAscii + u'/' + kNonAsciiFile};
        // Both tools run inside src, so the stored paths are relative to it. With -X zip leaves
        // out its extra time fields, and the date comes from the DOS field, which counts in steps
        // of two seconds; the 58 seconds of the tree are even and survive it.
        const bool made = tool == u"zip"
            ? RunTool(src, tool, QStringList{QStringLiteral("-q"), QStringLiteral("-X"), out} + items)
            : RunTool(src, tool, {QStringLiteral("a"), QStringLiteral("-bd"), out, QStringLiteral("docs"), QStringLiteral("b.bin"), kNonAscii});
        // A tool that is there but fails gives "" as well, and the callers then skip.
        return made ? out : QString();
    }

    // The rows as the listing writes them: backslashes between folders, folders as rows of size 0
    // without a closing separator, and sizes in bytes, such as 11 for "hello world". Any change to
    // the tree in SetUp has to be made here too.
    std::vector<ArchiveEntry> Expected() const
    {
        const double date = Ole(2019, 7, 4, 13, 45, 58);
        return {{QStringLiteral("b.bin"), 3000, date},
                {QStringLiteral("docs"), 0, date},
                {QStringLiteral("docs\\a.txt"), 11, date},
                {kNonAscii, 0, date},
                {kNonAscii + u'\\' + kNonAsciiFile, 2, date}};
    }

    QTemporaryDir dir;
    QString src;
};

} // namespace

TEST_P(Zip7Test, ListingIntoTheViewAndTheCatalogMatchesTheTree)
{
    const QString archive = MakeArchive();
    if (archive.isEmpty())
        GTEST_SKIP() << "needs " << GetParam();
    FakePrompts prompts;
    RecordingView view;
    const ArchiveResult shown = List7Zip(archive, view, prompts);
    EXPECT_TRUE(shown.ok);
    EXPECT_TRUE(shown.complete);
    EXPECT_EQ(view.begun, 1);
    EXPECT_EQ(view.ended, 1);
    // The view is told at the end which archive it shows, so the path must come back unchanged.
    EXPECT_EQ(view.endedWith, archive);
    ExpectRows(view.rows, Expected());

    FileEntry file;
    CatalogEntrySink sink(file.archiveEntries);
    // The same prompts object serves both listings, so the check for no errors at the end of the
    // test covers the view and the catalog alike.
    EXPECT_TRUE(List7Zip(archive, sink, prompts).ok);
    ExpectRows(file.archiveEntries, Expected());
    EXPECT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join(u'\n').toStdString();
}

TEST_P(Zip7Test, ExtractionOfAllOfOneAndOfAFolderReproducesTheBytes)
{
    const QString archive = MakeArchive();
    if (archive.isEmpty())
        GTEST_SKIP() << "needs " << GetParam();
    FakePrompts prompts;

    // Not const, because Extract7Zip changes the caller's string: it appends the separator. That
    // is why the paths below are built as all + f but as src + '/' + f.
    QString all = dir.filePath(QStringLiteral("all"));
    ASSERT_TRUE(Extract7Zip(archive, all, QString(), prompts).ok) << prompts.errors.join(u'\n').toStdString();
    EXPECT_TRUE(all.endsWith(u'/')) << "the caller's folder gets its separator";
    // Compares the sets of files first; the loop after it goes over the source's files and by
    // itself would not notice an extra file in the output.
    EXPECT_EQ(FilesBelow(all), FilesBelow(src));
    for (const QString &f : FilesBelow(src))
        EXPECT_EQ(ReadFile(all + f), ReadFile(src + u'/' + f)) << f.toStdString();

    QString one = dir.filePath(QStringLiteral("one"));
    // An entry is chosen by its path as listed, with the backslash, and is still written below its
    // folder: the result is one/docs/a.txt, not one/a.txt.
    ASSERT_TRUE(Extract7Zip(archive, one, QStringLiteral("docs\\a.txt"), prompts).ok);
    EXPECT_EQ(FilesBelow(one), QStringList{QStringLiteral("docs/a.txt")});
    EXPECT_EQ(ReadFile(one + QStringLiteral("docs/a.txt")), QByteArray("hello world"));
    // The extracted file carries the date stored in the archive, not the time of extraction. Whole
    // seconds are compared, which leaves out any fraction the file system adds.
    EXPECT_EQ(QFileInfo(one + QStringLiteral("docs/a.txt")).lastModified().toSecsSinceEpoch(),
              QDateTime(QDate(2019, 7, 4), QTime(13, 45, 58), Qt::UTC).toSecsSinceEpoch());

    QString folder = dir.filePath(QStringLiteral("folder"));
    // Naming a folder extracts what lies below it, and again the folder itself is kept in the
    // output path.
    ASSERT_TRUE(Extract7Zip(archive, folder, kNonAscii, prompts).ok);
    EXPECT_EQ(FilesBelow(folder), QStringList{kNonAscii + u'/' + kNonAsciiFile});

    QString none = dir.filePath(QStringLiteral("none"));
    // A path that matches no entry is a failure with a message, not an empty success.
    EXPECT_FALSE(Extract7Zip(archive, none, QStringLiteral("missing.txt"), prompts).ok);
    EXPECT_TRUE(prompts.errors.last().contains(QStringLiteral("missing.txt")));
}

// Each value is both the command to run and, through MakeArchive, the choice of format, so every
// TEST_P above runs once for zip and once for 7z.
INSTANTIATE_TEST_SUITE_P(Tools, Zip7Test, ::testing::Values("zip", "7z"));

TEST(Zip7Archive, SizesAbove4GiBAreKept)
{
    UseUtc();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.zip"));
    BuildEntry big = Entry("big.iso", {}, DosDateTime(2020, 1, 2, 3, 4, 6));
    // The entry has no data and merely claims its size, which keeps the file small; a listing
    // takes the size from the headers. Cut to 32 bits, 5,000,000,000 would show as 705,032,704.
    big.claimedSize = 5'000'000'000ULL;
    BuildEntry exact = Entry("exact4g.bin", {}, DosDateTime(2020, 1, 2, 3, 4, 6));
    exact.claimedSize = 4'294'967'296ULL; // would read as 0 in 32 bits
    ASSERT_TRUE(WriteFile(path, BuildZip({big, exact})));
    FakePrompts prompts;
    FileEntry file;
    CatalogEntrySink sink(file.archiveEntries);
    EXPECT_TRUE(List7Zip(path, sink, prompts).ok);
    const double date = Ole(2020, 1, 2, 3, 4, 6);
    ExpectRows(file.archiveEntries, {{QStringLiteral("big.iso"), 5'000'000'000LL, date},
                                     {QStringLiteral("exact4g.bin"), 4'294'967'296LL, date}});
}

// One file, two outcomes. For the view, failing to open is an error with a message and ok is
// false; for a scan, ok stays true, complete is false and no message appears, so that a misnamed
// file does not interrupt the scan.
TEST(Zip7Archive, NotAnArchiveGivesTheBoxInTheViewAndNothingInAScan)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fake.zip"));
    ASSERT_TRUE(WriteFile(path, "this is plain text, not an archive"));
    FakePrompts prompts;
    RecordingView view;
    const ArchiveResult shown = List7Zip(path, view, prompts);
    EXPECT_FALSE(shown.ok);
    // Has to stop the test on a wrong count, as the next line reads the first message.
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].startsWith(QStringLiteral("Unable to open the '") + path + u'\''));
    EXPECT_EQ(view.begun, 0);
    EXPECT_EQ(view.ended, 1) << "the view is ended although it was not begun";

    // Fresh prompts, so that the message from the view's attempt isn't counted against the scan.
    FakePrompts quiet;
    FileEntry file;
    CatalogEntrySink sink(file.archiveEntries);
    const ArchiveResult scanned = List7Zip(path, sink, quiet);
    EXPECT_TRUE(scanned.ok);
    EXPECT_FALSE(scanned.complete);
    EXPECT_TRUE(quiet.errors.isEmpty());
    EXPECT_TRUE(file.archiveEntries.empty());
}

// The traditional ZIP cipher: a password is checked by the last byte of
// the 12-byte header that leads the entry's data.
class ZipCryptoKeys {
public:
    // Mixes the password into the start values byte by byte. Afterwards the keys are ready for the
    // first byte of the 12-byte header, so each password to be tried needs a new object.
    explicit ZipCryptoKeys(const QByteArray &password)
    {
        for (const char c : password)
            Update(static_cast<uint8_t>(c));
    }
    // Gives one plain byte and moves the keys on with it. The keys depend on every byte before, so
    // the bytes must be passed in order from the start of the header, with none left out.
    uint8_t Decrypt(uint8_t c)
    {
        // Masking to 16 bits keeps the product below in range: at most 65535 * 65534, which still
        // fits 32 bits. Bits 8 to 15 of the product form the byte that is XORed with the cipher
        // byte.
        const uint32_t t = (m_key[2] | 2) & 0xffff;
        const auto plain = static_cast<uint8_t>(c ^ ((t * (t ^ 1)) >> 8));
        Update(plain);
        return plain;
    }

private:
    // One step of the reflected CRC-32 for a single byte, without the inversion before and after
    // that a whole checksum has; the cipher uses the bare step.
    static uint32_t Crc(uint32_t crc, uint8_t b)
    {
        crc ^= b;
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied exactly when a 1 is shifted out, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        return crc;
    }
    // The order matters: the second key takes the low byte of the first one just renewed, and the
    // third takes the top byte of the second just renewed. The arithmetic wraps at 32 bits, as the
    // cipher requires.
    void Update(uint8_t c)
    {
        m_key[0] = Crc(m_key[0], c);
        m_key[1] = (m_key[1] + (m_key[0] & 0xff)) * 134775813u + 1;
        m_key[2] = Crc(m_key[2], static_cast<uint8_t>(m_key[1] >> 24));
    }
    // The start values the ZIP cipher prescribes; with others no password would fit the tool's
    // archive.
    uint32_t m_key[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// A password other than the right one that the first entry's header check
// lets through, as about one in 256 do.
QString WrongPasswordThatPassesTheCheck(const QByteArray &zip)
{
    // The cast goes through uint8_t because char may be signed: a byte from 0x80 up would
    // otherwise become negative and spoil the sums in u16.
    auto u8 = [&](int at) { return static_cast<uint8_t>(zip[at]); };
    auto u16 = [&](int at) { return u8(at) | (u8(at + 1) << 8); };
    // The local header is 30 fixed bytes, followed by the name and the extra field, whose lengths
    // stand at 26 and 28. For "secret.txt", 10 bytes long, the encrypted data starts at 40 plus
    // the extra field's length.
    const int header = 30 + u16(26) + u16(28);
    // With the sizes after the data the check byte is the time's high byte,
    // else the CRC's.
    const uint8_t check = (u16(6) & 8) ? u8(11) : u8(17);
    // With one hit in about 256 tries, 100,000 candidates all but surely hold one; the bound just
    // keeps the loop finite. No candidate can equal "opensesame", since they all begin with
    // "wrong".
    for (int i = 0; i < 100000; ++i) {
        const QString candidate = QStringLiteral("wrong%1").arg(i);
        ZipCryptoKeys keys(candidate.toUtf8());
        uint8_t last = 0;
        // All twelve bytes are decrypted although the last alone is compared, because each one
        // changes the keys for the next.
        for (int k = 0; k < 12; ++k)
            last = keys.Decrypt(u8(header + k));
        if (last == check)
            return candidate;
    }
    return {};
}

TEST(Zip7Archive, EncryptedZipEntryAsksForThePasswordUntilItFits)
{
    SKIP_WITHOUT(QStringLiteral("zip"));
    QTemporaryDir dir;
    MakeTree(dir.path(), {{QStringLiteral("secret.txt"), "the plans"}});
    ASSERT_TRUE(RunTool(dir.path(), QStringLiteral("zip"),
                        {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("opensesame"), QStringLiteral("enc.zip"), QStringLiteral("secret.txt")}));
    const QString archive = dir.filePath(QStringLiteral("enc.zip"));
    // Searched for anew in each run: the header holds random bytes, so a password that slips
    // through for one archive need not do so for the next.
    const QString slipsThrough = WrongPasswordThatPassesTheCheck(ReadFile(archive));
    ASSERT_FALSE(slipsThrough.isEmpty());

    // A password the header check refuses, and one it lets through whose
    // data then fails its CRC: both bring the question again.
    for (const QString &wrong : {QStringLiteral("wrong"), slipsThrough}) {
        SCOPED_TRACE(wrong.toStdString());
        FakePrompts prompts;
        prompts.passwords = {wrong, QStringLiteral("opensesame")};
        // Each round extracts into a folder of its own, so the file written by the first cannot
        // pass for the result of the second.
        QString out = dir.filePath(QStringLiteral("out-") + wrong);
        EXPECT_TRUE(Extract7Zip(archive, out, QString(), prompts).ok) << prompts.errors.join(u'\n').toStdString();
        // Two questions for the same entry: one answered wrongly, one rightly. This holds even if
        // the plain "wrong" happens to pass the header check, as the CRC then refuses it.
        EXPECT_EQ(prompts.passwordAsked, QStringList(2, QStringLiteral("secret.txt")));
        EXPECT_EQ(ReadFile(out + QStringLiteral("secret.txt")), QByteArray("the plans"));
    }

    // The same password failing twice is a damaged entry, not a wrong
    // password: it is named, and no garbage is left for the file.
    FakePrompts insisting;
    insisting.passwords = {slipsThrough, slipsThrough, QStringLiteral("opensesame")};
    QString garbage = dir.filePath(QStringLiteral("garbage"));
    EXPECT_FALSE(Extract7Zip(archive, garbage, QString(), insisting).ok);
    // The right password stands third in the script, yet two questions are all that is asked: the
    // repeat of a failed password ends the asking.
    EXPECT_EQ(insisting.passwordAsked.size(), 2);
    ASSERT_EQ(insisting.errors.size(), 1);
    EXPECT_TRUE(insisting.errors[0].contains(QStringLiteral("'secret.txt'")));
    EXPECT_TRUE(FilesBelow(garbage).isEmpty());

    FakePrompts cancel; // answers "" (Cancel)
    QString none = dir.filePath(QStringLiteral("none"));
    EXPECT_FALSE(Extract7Zip(archive, none, QString(), cancel).ok);
    ASSERT_FALSE(cancel.errors.isEmpty());
    EXPECT_TRUE(cancel.errors[0].contains(QStringLiteral("secret.txt")));
    EXPECT_TRUE(FilesBelow(none).isEmpty()) << "no half-written file is left";
}

TEST(Zip7Archive, DataThatFailsItsCrcIsNamedAndLeavesNoFile)
{
    SKIP_WITHOUT(QStringLiteral("zip"));
    QTemporaryDir dir;
    MakeTree(dir.path(), {{QStringLiteral("kept.txt"), "all is well"}, {QStringLiteral("hurt.txt"), "hello world"}});
    // -0 stores the files uncompressed, so their text can be found and changed in the archive's
    // bytes.
    ASSERT_TRUE(RunTool(dir.path(), QStringLiteral("zip"),
                        {QStringLiteral("-q"), QStringLiteral("-0"), QStringLiteral("plain.zip"), QStringLiteral("kept.txt"),
                         QStringLiteral("hurt.txt")}));
    const QString archive = dir.filePath(QStringLiteral("plain.zip"));
    QByteArray bytes = ReadFile(archive);
    const qsizetype at = bytes.indexOf("hello world");
    // Rules out -1, for text not found, before the index is used. Position 0 can't occur either,
    // as a local header precedes the data.
    ASSERT_GT(at, 0);
    bytes[at] = 'j'; // stored, so one byte of the file changes and its CRC no longer fits
    ASSERT_TRUE(WriteFile(archive, bytes));

    FakePrompts prompts;
    QString out = dir.filePath(QStringLiteral("out"));
    EXPECT_FALSE(Extract7Zip(archive, out, QString(), prompts).ok);
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].startsWith(QStringLiteral("The entry 'hurt.txt' was not extracted: its data is damaged (")))
        << prompts.errors[0].toStdString();
    // The damaged entry makes the whole result false, but the other file is still extracted and
    // stays.
    EXPECT_EQ(FilesBelow(out), QStringList{QStringLiteral("kept.txt")});
}

// Given just -p, 7z encrypts the data and leaves the names readable. So the listing succeeds and
// shows one row, while extraction fails with a message that tells the user why.
TEST(Zip7Archive, Encrypted7ZipEntryEndsWithAMessageNamingIt)
{
    SKIP_WITHOUT(QStringLiteral("7z"));
    QTemporaryDir dir;
    MakeTree(dir.path(), {{QStringLiteral("secret.txt"), "the plans"}});
    ASSERT_TRUE(RunTool(dir.path(), QStringLiteral("7z"),
                        {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-psecret"), QStringLiteral("enc.7z"), QStringLiteral("secret.txt")}));
    FakePrompts prompts;
    RecordingView view;
    EXPECT_TRUE(List7Zip(dir.filePath(QStringLiteral("enc.7z")), view, prompts).ok) << "names are readable";
    ASSERT_EQ(view.rows.size(), 1u);
    QString out = dir.filePath(QStringLiteral("out"));
    EXPECT_FALSE(Extract7Zip(dir.filePath(QStringLiteral("enc.7z")), out, QString(), prompts).ok);
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_EQ(prompts.errors[0], QStringLiteral("The entry 'secret.txt' is encrypted; encrypted entries of this archive kind cannot be extracted."));
    EXPECT_TRUE(FilesBelow(out).isEmpty());
}

// One archiver wrote every name of an archive: the names without the UTF-8
// flag are read in one code page, chosen for the whole archive (Shift-JIS
// only when every such name reads as Japanese), never one name in one page
// and the next in another.
TEST(Zip7Archive, NamesWithoutTheUtf8FlagAreReadInTheArchiversCodePage)
{
    struct Name {
        QByteArray stored;
        const char *expected; // UTF-8, "\\" between folders
    };
    struct Archive {
        const char *what;
        std::vector<Name> names;
    };
    // In code page 437, 0x81 is "ü", 0x82 "é" and 0xa0 "á". In Shift-JIS 0x82 opens a two-byte
    // letter, and the "." after it in "caf\x82.txt" can't be its second half, so that one name
    // rules out Shift-JIS for the archive. In the Japanese set the 0x5c inside a letter must not
    // split the path, while the one after the folder name must.
    const Archive archives[] = {
        {"DOS code page 437",
         {{"M\x81ller\\inner.txt", "M\xc3\xbcller\\inner.txt"},
          {"caf\x82.txt", "caf\xc3\xa9.txt"},
          {"\xc3\xbc.txt", "\xc3\xbc.txt"}, // UTF-8 without the flag
          {"plain.txt", "plain.txt"}}},
        {"Shift-JIS",
         {{"\x95\x5c.txt", "\xe8\xa1\xa8.txt"}, // its second byte is "\\"
          {"\x83\x5c\x83\x74\x83\x67\\a.txt", "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88\\a.txt"},
          {"plain.txt", "plain.txt"}}},
        // "\x82\xa0" alone would read as a Japanese letter; its neighbour
        // cannot, so both are code page 437, whichever comes first.
        {"437, a name that reads as Japanese first",
         {{"\x82\xa0.txt", "\xc3\xa9\xc3\xa1.txt"}, {"caf\x82.txt", "caf\xc3\xa9.txt"}}},
        {"437, a name that reads as Japanese last",
         {{"caf\x82.txt", "caf\xc3\xa9.txt"}, {"\x82\xa0.txt", "\xc3\xa9\xc3\xa1.txt"}}},
    };
    for (const Archive &archive : archives) {
        SCOPED_TRACE(archive.what);
        std::vector<BuildEntry> entries;
        for (const Name &name : archive.names) {
            BuildEntry e = Entry(name.stored, "x");
            e.nativeName = true;
            entries.push_back(e);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dos.zip"));
        ASSERT_TRUE(WriteFile(path, BuildZip(entries)));
        FakePrompts prompts;
        FileEntry file;
        CatalogEntrySink sink(file.archiveEntries);
        EXPECT_TRUE(List7Zip(path, sink, prompts).complete);
        // The rows are compared by position, not sorted, so the listing has to keep the order of
        // the archive; equal counts keep the index in range.
        ASSERT_EQ(file.archiveEntries.size(), archive.names.size());
        for (size_t i = 0; i < archive.names.size(); ++i)
            EXPECT_EQ(file.archiveEntries[i].path, QString::fromUtf8(archive.names[i].expected));

        // Extraction names the files as the listing does.
        QString out = dir.filePath(QStringLiteral("out"));
        EXPECT_TRUE(Extract7Zip(path, out, QString(), prompts).ok);
        for (const Name &name : archive.names) {
            // The listing separates folders with backslashes, the disk with slashes. Extract7Zip
            // has already ended out with a slash, and the second one added below does not change
            // the path.
            const QString expected = QString::fromUtf8(name.expected).replace(u'\\', u'/');
            EXPECT_TRUE(QFileInfo::exists(out + u'/' + expected)) << expected.toStdString();
        }
    }
}

// ZIP, RAR 4 and cabinets keep DOS dates: a field of 0 is no date, not the
// 30th of November 1979 that the conversion makes of day 0 of month 0.
TEST(Zip7Archive, ZeroDosDateIsNoDate)
{
    struct Kind {
        const char *name;
        int kind;
        // A plain function pointer; the lambda in the table captures nothing and therefore
        // converts to it.
        QByteArray (*build)(const std::vector<BuildEntry> &);
    };
    const Kind kinds[] = {
        {"dates.zip", kArchiveZip, &BuildZip},
        {"dates.rar", kArchiveRar, [](const std::vector<BuildEntry> &e) { return BuildRar4(e); }},
        {"dates.cab", kArchiveCab, &BuildCab},
    };
    QTemporaryDir dir;
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        const QString path = dir.filePath(QString::fromLatin1(k.name));
        // Both entries sit in one archive, so a reader that drops all dates fails on the second,
        // and one that converts all of them fails on the first.
        ASSERT_TRUE(WriteFile(path, k.build({Entry("none.txt", "x", 0), Entry("dated.txt", "x", DosDateTime(2001, 2, 3, 4, 5, 6))})));
        FakePrompts prompts;
        FileEntry file;
        CatalogEntrySink sink(file.archiveEntries);
        ASSERT_TRUE(ListArchive(k.kind, path, sink, prompts).complete);
        ASSERT_EQ(file.archiveEntries.size(), 2u);
        EXPECT_EQ(file.archiveEntries[0].date, 0.0);
        // Day 36000 falls in July 1998. The expected date in 2001 is about day 36925, while the
        // false date of November 1979 would be day 29189.
        EXPECT_GT(file.archiveEntries[1].date, 36000.0);
    }
}

TEST(Zip7Archive, EachKindOpensWithItsOwnFormatOnly)
{
    QTemporaryDir dir;
    const QByteArray zip = BuildZip({Entry("a.txt", "alpha"), Entry("b.txt", "beta")});
    // A ZIP named .7z is no 7-Zip archive, and a 7-Zip reader does not list it.
    const QString misnamed = dir.filePath(QStringLiteral("really-a-zip.7z"));
    ASSERT_TRUE(WriteFile(misnamed, zip));
    FakePrompts prompts;
    FileEntry file;
    CatalogEntrySink sink(file.archiveEntries);
    const ArchiveResult result = List7Zip(misnamed, sink, prompts);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(file.archiveEntries.empty());
    // Named for what it is, it lists.
    EXPECT_TRUE(ListArchive(kArchiveZip, misnamed, sink, prompts).complete);
    // The sink is the one used before, so two rows also confirm that the refused attempt added
    // none.
    EXPECT_EQ(file.archiveEntries.size(), 2u);
}

TEST(Zip7Archive, HostileHeaderCostsAMessageNotTheProgram)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory leaves no room for the worker's memory limit";
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.7z"));
    ASSERT_TRUE(WriteFile(path, BuildHostileSevenZip()));
    FakePrompts prompts;
    FileEntry file;
    CatalogEntrySink sink(file.archiveEntries);
    const ArchiveResult result = ListArchive(kArchive7Zip, path, sink, prompts);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(file.archiveEntries.empty());
    // Unlike a text file with the wrong name, which a scan passes over in silence, this archive
    // leaves one message even in a scan, and it names the file.
    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].contains(path));
    // Neither this process nor the worker grew anywhere near the gigabytes
    // the header asks for (kilobytes).
    struct rusage self {}, children {};
    // On Linux ru_maxrss is a peak in kilobytes, so the limits are 1 GiB here and 2 GiB for the
    // children. The figure for children is that of the largest one that has ended and been waited
    // for, not a sum. Both peaks cover the whole life of the process, tests run earlier included.
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    EXPECT_LT(self.ru_maxrss, 1024 * 1024);
    EXPECT_LT(children.ru_maxrss, 2 * 1024 * 1024);
}
