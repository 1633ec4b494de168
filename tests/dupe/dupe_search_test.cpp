#include "dupe/dupe_search.h"
#include "tests/remove_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

using namespace tamso::dupe;

namespace {

void Write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Groups as paths relative to root, "|" between members.
QStringList GroupsOf(const DuplicateSearch &search, const QString &root)
{
    QStringList out;
    for (const auto &group : search.Groups()) {
        QStringList members;
        for (int i : group)
            members << search.FoundFiles()[size_t(i)].FullPath().mid(root.size() + 1);
        out << members.join(u'|');
    }
    return out;
}

// Fails to open any file whose name starts with "bad", counts every open.
class TestReader : public PosixContentReader {
public:
    int Open(const QString &path) override
    {
        opened << QFileInfo(path).fileName();
        if (QFileInfo(path).fileName().startsWith("bad"))
            return -1;
        return PosixContentReader::Open(path);
    }
    QStringList opened;
};

class StopAt : public SearchProgress {
public:
    explicit StopAt(QString status) : status_(std::move(status)) {}
    bool Yield(const SearchState &state) override
    {
        statuses << state.status;
        return state.status == status_;
    }
    QStringList statuses;

private:
    QString status_;
};

} // namespace

// The fixture tree, in walking order (files by name before subfolders):
//   d1/.hid "same", d1/a.txt "same", d1/b.bin "0123456789", d1/e1 "",
//   d1/sub/A.txt "diff", d1/sub/a.txt "same", d1/sub/c.bin "0123456789",
//   d2/a.txt "other content!", d2/b.bin "9876543210", d2/e2 "",
//   d2/.hdir/a.txt "same"
TEST(DuplicateSearch, GroupsAndOrderPerModeAndOption)
{
    QTemporaryDir dir;
    const QString r = dir.path();
    Write(r + "/d1/.hid", "same");
    Write(r + "/d1/a.txt", "same");
    Write(r + "/d1/b.bin", "0123456789");
    Write(r + "/d1/e1", "");
    Write(r + "/d1/sub/A.txt", "diff");
    Write(r + "/d1/sub/a.txt", "same");
    Write(r + "/d1/sub/c.bin", "0123456789");
    Write(r + "/d2/a.txt", "other content!");
    Write(r + "/d2/b.bin", "9876543210");
    Write(r + "/d2/e2", "");
    Write(r + "/d2/.hdir/a.txt", "same");

    struct Row {
        const char *name;
        SearchMode mode;
        bool hidden;
        QStringList folders;
        QStringList expected;
    } rows[] = {
        {"content", SearchMode::ByContent, false, {"d1", "d2"},
         {"d1/a.txt|d1/sub/a.txt", "d1/b.bin|d1/sub/c.bin", "d1/e1|d2/e2"}},
        {"content, hidden", SearchMode::ByContent, true, {"d1", "d2"},
         {"d1/.hid|d1/a.txt|d1/sub/a.txt|d2/.hdir/a.txt", "d1/b.bin|d1/sub/c.bin", "d1/e1|d2/e2"}},
        {"content, folder order decides the leader", SearchMode::ByContent, false, {"d2", "d1"},
         {"d2/e2|d1/e1", "d1/a.txt|d1/sub/a.txt", "d1/b.bin|d1/sub/c.bin"}},
        // Names compare without case: d1/sub/A.txt is a duplicate of a.txt.
        {"name", SearchMode::ByName, false, {"d1", "d2"},
         {"d1/a.txt|d1/sub/A.txt|d1/sub/a.txt|d2/a.txt", "d1/b.bin|d2/b.bin"}},
        {"name, hidden", SearchMode::ByName, true, {"d1", "d2"},
         {"d1/a.txt|d1/sub/A.txt|d1/sub/a.txt|d2/a.txt|d2/.hdir/a.txt", "d1/b.bin|d2/b.bin"}},
        {"name and size", SearchMode::ByNameAndSize, false, {"d1", "d2"},
         {"d1/a.txt|d1/sub/A.txt|d1/sub/a.txt", "d1/b.bin|d2/b.bin"}},
        // A folder listed with its own subfolder: each file counts once.
        {"overlapping folders", SearchMode::ByContent, false, {"d1/sub", "d1"},
         {"d1/sub/a.txt|d1/a.txt", "d1/sub/c.bin|d1/b.bin"}},
        {"overlapping folders by name", SearchMode::ByName, false, {"d1", "d1/sub"},
         {"d1/a.txt|d1/sub/A.txt|d1/sub/a.txt"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList folders;
        for (const QString &f : row.folders)
            folders << r + '/' + f;
        DuplicateSearch search({row.mode, row.hidden});
        EXPECT_TRUE(search.Run(folders));
        EXPECT_EQ(GroupsOf(search, r), row.expected);
    }
}

// More folders than are looked up at once, with more files in all than one
// thread looks up alone, and a subfolder in every seventh: every record must
// still be its own file's, in walking order.
TEST(DuplicateSearch, ManyFoldersKeepTheirFilesAndOrder)
{
    QTemporaryDir dir;
    const QString r = dir.path();
    const int folders = int(DuplicateSearch::kFoldersLookedUpTogether) + 6;
    const int perFolder = int(DuplicateSearch::kParallelListing) / 8 + 2;
    QStringList walk, shared;
    for (int d = 0; d < folders; ++d) {
        const QString folder = QStringLiteral("d%1").arg(d, 3, 10, QChar(u'0'));
        QStringList here;
        for (int k = 0; k < perFolder; ++k) {
            // Names out of their listing order; the content's length tells
            // a record whether it carries its own file's size.
            const QString name = folder + QStringLiteral("/%1.bin").arg(perFolder - k);
            Write(r + '/' + name, QByteArray(d * perFolder + k + 1, 'u'));
            here.prepend(name);
        }
        Write(r + '/' + folder + "/same", "same");
        here << folder + "/same";
        walk << here;
        shared << folder + "/same";
        if (d % 7 == 0) {
            Write(r + '/' + folder + "/sub/same", "same");
            walk << folder + "/sub/same";
            shared << folder + "/sub/same";
        }
        // Never listed: a link to a file and a FIFO.
        ASSERT_EQ(symlink("same", QFile::encodeName(r + '/' + folder + "/link").constData()), 0);
        ASSERT_EQ(mkfifo(QFile::encodeName(r + '/' + folder + "/fifo").constData(), 0600), 0);
    }
    DuplicateSearch search({SearchMode::ByContent, false});
    ASSERT_TRUE(search.Run({r}));
    QStringList found;
    for (const FoundFile &f : search.FoundFiles()) {
        const QString relative = f.FullPath().mid(r.size() + 1);
        found << relative;
        const QFileInfo info(f.FullPath());
        EXPECT_EQ(f.Size, info.size()) << relative.toStdString();
        EXPECT_EQ(f.Date, info.lastModified().toMSecsSinceEpoch()) << relative.toStdString();
    }
    EXPECT_EQ(found, walk);
    EXPECT_EQ(GroupsOf(search, r), QStringList{shared.join(u'|')});
}

// A folder's files come in the order of comparing their names without case
// (Unicode's folding, as QString does it), equal names without case by
// their case: ASCII names, names whose other characters fold to ASCII
// letters, and names that differ only after such a character.
TEST(DuplicateSearch, FilesComeInTheOrderOfTheirNamesWithoutCase)
{
    const QStringList names = {
        "a", "B", "b", "K", "k", QString(QChar(0x212A)) /* Kelvin sign */, "s", QString(QChar(0x17F)) /* long s */,
        QString::fromUtf8("\u00df") /* sharp s */, QString::fromUtf8("\u00e9"), "E", "e", "Z", "_", "[", "ab", "aB", "Ab", "a1",
        QString::fromUtf8("\U0001F600"), QString::fromUtf8("x\u212Ay"), "xky", "xKy", "xkz", QString::fromUtf8("x\u212Az"),
        QString::fromUtf8("\u00c4b"), QString::fromUtf8("\u00e4a"), "abc", "ABCD", "abd"};
    QTemporaryDir dir;
    const QString r = dir.path();
    QStringList expected = names;
    for (const QString &name : names)
        Write(r + '/' + name, "x");
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.compare(b, Qt::CaseSensitive) < 0;
    });
    DuplicateSearch search({SearchMode::ByName, false});
    ASSERT_TRUE(search.Run({r}));
    QStringList found;
    for (const FoundFile &f : search.FoundFiles())
        found << f.Name;
    EXPECT_EQ(found, expected);
}

TEST(DuplicateSearch, UnreadableFilesAreNeverDuplicates)
{
    QTemporaryDir dir;
    const QString r = dir.path();
    // Pairs (compared directly) and a trio (checksums first).
    Write(r + "/bad1", "12345");
    Write(r + "/bad2", "12345");
    Write(r + "/good6a", "123456");
    Write(r + "/bad6", "123456");
    Write(r + "/bad7", "1234567");
    Write(r + "/good7a", "1234567");
    Write(r + "/good7b", "1234567");
    TestReader reader;
    DuplicateSearch search({SearchMode::ByContent, false}, nullptr, &reader);
    ASSERT_TRUE(search.Run({r}));
    EXPECT_EQ(GroupsOf(search, r), QStringList{"good7a|good7b"});
    std::set<QString> unreadable;
    for (int i : search.Unreadable())
        unreadable.insert(search.FoundFiles()[size_t(i)].Name);
    EXPECT_TRUE(unreadable.count("bad1") || unreadable.count("bad2"));
    EXPECT_TRUE(unreadable.count("bad6") && unreadable.count("bad7"));
}

TEST(DuplicateSearch, UniqueSizesAreNeverRead)
{
    QTemporaryDir dir;
    Write(dir.path() + "/one", "1");
    Write(dir.path() + "/two", "22");
    Write(dir.path() + "/pair1", "xyz");
    Write(dir.path() + "/pair2", "xyz");
    TestReader reader;
    DuplicateSearch search({SearchMode::ByContent, false}, nullptr, &reader);
    ASSERT_TRUE(search.Run({dir.path()}));
    EXPECT_EQ(GroupsOf(search, dir.path()), QStringList{"pair1|pair2"});
    reader.opened.sort();
    EXPECT_EQ(reader.opened, (QStringList{"pair1", "pair2"}));
}

namespace {

// Appends four bytes to `prefix` so that its CRC-32 register ends where
// `target`'s does: the register is shifted out completely by four bytes, so
// the table indices that produce the target can be found backwards.
QByteArray ForgeCrc(const QByteArray &prefix, const QByteArray &target)
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    uint32_t want = Crc32Update(0xFFFFFFFFu, reinterpret_cast<const uint8_t *>(target.data()), size_t(target.size()));
    std::array<uint8_t, 4> index{};
    for (int k = 3; k >= 0; --k) {
        for (uint32_t i = 0; i < 256; ++i) {
            if ((table[i] >> 24) == (want >> 24)) {
                index[size_t(k)] = uint8_t(i);
                want = (want ^ table[i]) << 8;
                break;
            }
        }
    }
    uint32_t reg = Crc32Update(0xFFFFFFFFu, reinterpret_cast<const uint8_t *>(prefix.data()), size_t(prefix.size()));
    QByteArray out = prefix;
    for (int k = 0; k < 4; ++k) {
        const uint8_t b = uint8_t((reg & 0xFF) ^ index[size_t(k)]);
        out.append(char(b));
        reg = (reg >> 8) ^ table[index[size_t(k)]];
    }
    return out;
}

} // namespace

TEST(DuplicateSearch, ChecksumCollisionIsNotAGroup)
{
    const QByteArray a = "The original file, 24 b.";
    const QByteArray b = ForgeCrc("A different file, 24", a);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_NE(a, b);
    // Three of a size go through checksums, two are compared directly.
    QTemporaryDir dir;
    Write(dir.path() + "/three/a", a);
    Write(dir.path() + "/three/b", b);
    Write(dir.path() + "/three/c", "A third file of 24 bytes");
    Write(dir.path() + "/two/a", a);
    Write(dir.path() + "/two/b", b);
    cCRC crc;
    ASSERT_EQ(crc.CalculateFiles(dir.path() + "/two/a", a.size()), crc.CalculateFiles(dir.path() + "/two/b", b.size()));
    for (const char *sub : {"/three", "/two"}) {
        SCOPED_TRACE(sub);
        DuplicateSearch search({SearchMode::ByContent, false});
        ASSERT_TRUE(search.Run({dir.path() + sub}));
        EXPECT_TRUE(search.Groups().empty());
    }
}

TEST(DuplicateSearch, SameFileThroughLinksIsNeverItsOwnDuplicate)
{
    QTemporaryDir dir;
    const QString r = dir.path();
    Write(r + "/real/f", "content");
    Write(r + "/real/only", "unique!");
    Write(r + "/z/copy", "content");
    ASSERT_EQ(link(QFile::encodeName(r + "/real/only").constData(), QFile::encodeName(r + "/real/hard").constData()), 0);
    ASSERT_EQ(symlink("real", QFile::encodeName(r + "/linked").constData()), 0);
    ASSERT_EQ(symlink("only", QFile::encodeName(r + "/real/soft").constData()), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(r + "/real/fifo").constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(r + "/z/fifo").constData(), 0600), 0);
    for (SearchMode mode : {SearchMode::ByContent, SearchMode::ByNameAndSize}) {
        DuplicateSearch search({mode, false});
        ASSERT_TRUE(search.Run({r, r + "/linked"}));
        const QStringList expected =
            mode == SearchMode::ByContent ? QStringList{"real/f|z/copy"} : QStringList{};
        EXPECT_EQ(GroupsOf(search, r), expected);
        // The walk of r did not enter the linked folder: its three files
        // come only from listing it, as the same files again.  Neither links
        // nor FIFOs are ever listed.
        int throughLink = 0;
        for (const FoundFile &f : search.FoundFiles()) {
            if (f.Path == r + "/linked/") {
                ++throughLink;
                EXPECT_TRUE(f.Matched) << f.Name.toStdString();
            }
            EXPECT_NE(f.Name, "fifo");
            EXPECT_NE(f.Name, "soft");
        }
        EXPECT_EQ(throughLink, 3);
    }
}

// A link to a file sorted before the file it names used to take the real
// file's place: by name nothing was found, by content the link was listed
// (and Move To moved only the link).
TEST(DuplicateSearch, LinkToAFileNeverTakesTheRealFilesPlace)
{
    QTemporaryDir dir;
    const QString r = dir.path();
    Write(r + "/x/real.txt", "same bytes");
    Write(r + "/y/real.txt", "same bytes");
    ASSERT_EQ(symlink("real.txt", QFile::encodeName(r + "/x/aaa_link").constData()), 0);
    for (SearchMode mode : {SearchMode::ByContent, SearchMode::ByName, SearchMode::ByNameAndSize}) {
        SCOPED_TRACE(int(mode));
        DuplicateSearch search({mode, false});
        ASSERT_TRUE(search.Run({r}));
        EXPECT_EQ(GroupsOf(search, r), QStringList{"x/real.txt|y/real.txt"});
        for (const FoundFile &f : search.FoundFiles())
            EXPECT_NE(f.Name, "aaa_link");
    }
}

// A name that is not UTF-8 reads back as replacement characters, which name
// another file: d/<FF>z.dat was listed as d/\uFFFDz.dat, the real file of
// that name, so the real file was grouped with itself and a delete of "the
// copy" deleted it.
TEST(DuplicateSearch, NamesThatAreNotUtf8AreLeftOut)
{
    QTemporaryDir dir;
    const tamso::test::TreeRemover cleanup(dir);
    const QString r = dir.path();
    const QByteArray root = QFile::encodeName(r);
    auto writeRaw = [&](const QByteArray &relative, const QByteArray &data) {
        const int fd = ::open((root + '/' + relative).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << relative.toStdString();
        ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
        ::close(fd);
    };
    ASSERT_EQ(::mkdir((root + "/d").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/e").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/\xff").constData(), 0755), 0);
    writeRaw("d/\xffz.dat", "zzz");
    writeRaw("d/\xef\xbf\xbdz.dat", "zzq"); // a real U+FFFD: a proper name
    writeRaw("d/\xff\xfe.dat", "abc");
    writeRaw("e/\xef\xbf\xbd\xef\xbf\xbd.dat", "abc");
    writeRaw("\xff/inner", "zzq");
    Write(r + "/x/ok.txt", "ok");
    Write(r + "/y/ok.txt", "ok");
    for (SearchMode mode : {SearchMode::ByContent, SearchMode::ByName, SearchMode::ByNameAndSize}) {
        SCOPED_TRACE(int(mode));
        DuplicateSearch search({mode, false});
        ASSERT_TRUE(search.Run({r}));
        EXPECT_EQ(GroupsOf(search, r), QStringList{"x/ok.txt|y/ok.txt"});
        // Every record's path reaches the very file that was listed.
        for (const FoundFile &f : search.FoundFiles()) {
            struct stat st;
            ASSERT_EQ(::stat(QFile::encodeName(f.FullPath()).constData(), &st), 0) << f.FullPath().toStdString();
            EXPECT_EQ(st.st_ino, f.Inode) << f.FullPath().toStdString();
        }
        EXPECT_EQ(search.FoundFileCount(), 4); // the two proper names and the two ok.txt
    }
}

TEST(DuplicateSearch, StopKeepsWhatWasFound)
{
    QTemporaryDir dir;
    Write(dir.path() + "/a/x", "1");
    Write(dir.path() + "/b/x", "1");
    for (const char *status : {"Scanning...", "Comparing..."}) {
        SCOPED_TRACE(status);
        StopAt progress(status);
        DuplicateSearch search({SearchMode::ByContent, false}, &progress);
        EXPECT_FALSE(search.Run({dir.path()}));
        EXPECT_TRUE(search.Groups().empty());
        EXPECT_EQ(progress.statuses.front(), "Scanning...");
        EXPECT_TRUE(search.Stopped());
    }
}

// More files of one size than are read side by side: checksums split them
// first, and the bytes still decide.
TEST(DuplicateSearch, LargeSetsOfOneSize)
{
    const QByteArray a = "The original file, 24 b.";
    QTemporaryDir dir;
    const QString many = dir.path() + "/many", same = dir.path() + "/same";
    for (int i = 0; i < 70; ++i)
        Write(many + QString("/u%1").arg(i, 2, 10, QChar('0')), QByteArray("unique file number ") + QByteArray::number(i + 10000));
    Write(many + "/a", a);
    Write(many + "/b", ForgeCrc("A different file, 24", a));
    Write(many + "/bad", a);
    Write(many + "/c1", "twenty-four byte copy...");
    Write(many + "/c2", "twenty-four byte copy...");
    for (int i = 0; i < 66; ++i)
        Write(same + QString("/s%1").arg(i, 2, 10, QChar('0')), "all of these are equal!!");
    Write(same + "/bad", "all of these are equal!!");

    TestReader reader;
    DuplicateSearch search({SearchMode::ByContent, false}, nullptr, &reader);
    ASSERT_TRUE(search.Run({many, same}));
    const QStringList groups = GroupsOf(search, dir.path());
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0], "many/c1|many/c2");
    QStringList all;
    for (int i = 0; i < 66; ++i)
        all << QString("same/s%1").arg(i, 2, 10, QChar('0'));
    EXPECT_EQ(groups[1], all.join('|'));
    EXPECT_EQ(search.Unreadable().size(), 2u);
}

namespace {

// Counts the bytes read from each file.
class CountingReader : public PosixContentReader {
public:
    int Open(const QString &path) override
    {
        const int h = PosixContentReader::Open(path);
        if (h >= 0)
            nameOf[h] = QFileInfo(path).fileName();
        return h;
    }
    qint64 Read(int handle, char *buffer, qint64 size) override
    {
        const qint64 n = PosixContentReader::Read(handle, buffer, size);
        if (n > 0)
            bytes[nameOf[handle]] += n;
        return n;
    }
    std::map<int, QString> nameOf;
    std::map<QString, qint64> bytes;
};

} // namespace

// Many files of one size that differ early are told apart by their first
// block alone; files that share it are still read to the end and compared.
TEST(DuplicateSearch, ManyFilesOfOneSizeAreSplitByTheirFirstBlockFirst)
{
    constexpr qint64 size = 256 << 10;
    const int count = DuplicateSearch::kLockstepMax + 16;
    QTemporaryDir dir;
    const QString early = dir.path() + "/early", late = dir.path() + "/late";
    QByteArray data(size, 'x');
    for (int i = 0; i < count; ++i) {
        QByteArray unique = data;
        unique.replace(0, 8, QByteArray::number(10000000 + i));
        Write(early + QString("/u%1").arg(i, 3, 10, QChar('0')), unique);
    }
    Write(early + "/v1", data);
    Write(early + "/v2", data);
    // Equal first blocks, different last bytes, and one true pair.
    for (int i = 0; i < count; ++i) {
        QByteArray unique = data;
        unique.replace(size - 8, 8, QByteArray::number(10000000 + i));
        Write(late + QString("/u%1").arg(i, 3, 10, QChar('0')), unique);
    }
    Write(late + "/w1", data);
    Write(late + "/w2", data);

    {
        CountingReader reader;
        DuplicateSearch search({SearchMode::ByContent, false}, nullptr, &reader);
        ASSERT_TRUE(search.Run({early}));
        EXPECT_EQ(GroupsOf(search, early), QStringList{"v1|v2"});
        for (const auto &[name, bytes] : reader.bytes) {
            if (name.startsWith('u')) {
                EXPECT_EQ(bytes, DuplicateSearch::kHeadBlock) << name.toStdString();
            }
        }
    }
    {
        CountingReader reader;
        DuplicateSearch search({SearchMode::ByContent, false}, nullptr, &reader);
        ASSERT_TRUE(search.Run({late}));
        EXPECT_EQ(GroupsOf(search, late), QStringList{"w1|w2"});
        EXPECT_GE(reader.bytes["u000"], size);
    }
}

namespace {

// The groups found by comparing every readable file with every later one,
// byte for byte, in walking order: what the search must give whichever way
// it splits the files and on however many threads it reads them.
// Files whose name starts with "bad" count as unreadable when badUnreadable.
QStringList GroupsByComparingAll(const DuplicateSearch &search, const QString &root, bool badUnreadable)
{
    const auto &files = search.FoundFiles();
    std::vector<QByteArray> bytes(files.size());
    std::vector<bool> readable(files.size(), true);
    for (size_t i = 0; i < files.size(); ++i) {
        readable[i] = !files[i].Matched && !(badUnreadable && files[i].Name.startsWith("bad"));
        QFile f(files[i].FullPath());
        if (readable[i] && f.open(QIODevice::ReadOnly))
            bytes[i] = f.readAll();
    }
    std::vector<bool> taken(files.size(), false);
    QStringList out;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!readable[i] || taken[i])
            continue;
        QStringList members{files[i].FullPath().mid(root.size() + 1)};
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (readable[j] && !taken[j] && bytes[j] == bytes[i]) {
                taken[j] = true;
                members << files[j].FullPath().mid(root.size() + 1);
            }
        }
        if (members.size() > 1)
            out << members.join(u'|');
    }
    return out;
}

} // namespace

// Trees where every way of telling files apart is taken: sets of one size
// too large to read side by side (split by their first block, then by the
// whole checksum, the rest read side by side on several threads), files
// equal but for their last bytes, five copies of a file, empty files and
// files that cannot be read.  The groups, their order and the unreadable
// files must be those of the plain pairwise comparison.
TEST(DuplicateSearch, EverySplittingGivesThePairwiseGroups)
{
    const int many = DuplicateSearch::kLockstepMax + 6;
    // The file of a set: bytes equal for every file of the size but for
    // the given place (0 the start, 1 the end), which holds the variant.
    const auto Bytes = [](qint64 size, int variant, bool atEnd) {
        QByteArray data(size, 'x');
        const QByteArray mark = QByteArray::number(100000 + variant);
        if (size > 0)
            data.replace(atEnd ? size - mark.size() : 0, mark.size(), mark);
        return data;
    };
    struct Row {
        const char *name;
        qint64 size;
        bool atEnd;
        int files;       // distinct files of the size
        int copies;      // of the first three of them, each this many times
        QStringList bad; // unreadable copies of the first file
    } rows[] = {
        {"equal but for their end, checksummed whole", 12 << 10, true, many, 5, {"bad1", "bad2"}},
        {"told apart by their first block", 12 << 10, false, many, 5, {"bad1"}},
        {"no larger than the first block", 100, true, many, 5, {"bad1"}},
        {"few enough to read side by side", 9000, true, 6, 5, {"bad1"}},
        {"empty files", 0, true, 1, 4, {"bad1"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString r = dir.path();
        // Spread over folders so that walking order differs from the order
        // of writing, with the copies among the other files.
        for (int i = 0; i < row.files; ++i)
            Write(r + QString("/f%1/v%2").arg(i % 3).arg(i, 3, 10, QChar('0')), Bytes(row.size, i, row.atEnd));
        for (int v = 0; v < std::min(3, row.files); ++v)
            for (int c = 1; c < row.copies; ++c)
                Write(r + QString("/c%1/copy%2-%3").arg(c % 2).arg(v).arg(c), Bytes(row.size, v, row.atEnd));
        for (const QString &bad : row.bad)
            Write(r + "/f1/" + bad, Bytes(row.size, 0, row.atEnd));
        Write(r + "/f2/other size", Bytes(row.size + 1, 0, row.atEnd));

        for (const bool throughTestReader : {false, true}) {
            SCOPED_TRACE(throughTestReader ? "a reader of the caller's" : "the system's reader");
            TestReader reader;
            DuplicateSearch search({SearchMode::ByContent, false}, nullptr, throughTestReader ? &reader : nullptr);
            ASSERT_TRUE(search.Run({r}));
            const QStringList groups = GroupsOf(search, r);
            EXPECT_EQ(groups.join(u' '), GroupsByComparingAll(search, r, throughTestReader).join(u' '));
            EXPECT_EQ(groups.size(), row.size == 0 ? 1 : std::min(3, row.files));
            QStringList unreadable;
            for (int i : search.Unreadable())
                unreadable << search.FoundFiles()[size_t(i)].Name;
            EXPECT_EQ(unreadable.join(u' '), throughTestReader ? row.bad.join(u' ') : QString());
        }
    }
}

// What counts as a copy that stays, per comparison the search used.
TEST(KeepsACopy, OnlyAnExistingDuplicateCounts)
{
    QTemporaryDir dir;
    const QString r = dir.path();
    Write(r + "/doomed", "same bytes");
    Write(r + "/copy", "same bytes");
    Write(r + "/rewritten", "SAME BYTES");
    Write(r + "/grown", "same bytes and more");
    Write(r + "/other", "other");
    ASSERT_EQ(symlink("doomed", QFile::encodeName(r + "/link").constData()), 0);
    ASSERT_EQ(link(QFile::encodeName(r + "/doomed").constData(), QFile::encodeName(r + "/hard").constData()), 0);
    const qint64 size = 10;
    struct Row {
        const char *name;
        QStringList kept;
        SearchMode mode;
        bool keeps;
    } rows[] = {
        {"an equal copy", {"copy"}, SearchMode::ByContent, true},
        {"the kept file was removed", {"missing"}, SearchMode::ByContent, false},
        {"rewritten, same size", {"rewritten"}, SearchMode::ByContent, false},
        {"rewritten, other size", {"grown"}, SearchMode::ByContent, false},
        {"a link is no copy", {"link"}, SearchMode::ByContent, false},
        {"nothing kept", {}, SearchMode::ByContent, false},
        {"the first kept fails, the second holds", {"missing", "rewritten", "copy"}, SearchMode::ByContent, true},
        {"a hard link to it", {"hard"}, SearchMode::ByContent, true},
        {"the doomed file itself", {"doomed"}, SearchMode::ByContent, false},
        {"by name: the doomed file itself", {"doomed"}, SearchMode::ByName, false},
        {"by name and size: the size", {"rewritten"}, SearchMode::ByNameAndSize, true},
        {"by name and size: other size", {"grown"}, SearchMode::ByNameAndSize, false},
        {"by name: it exists", {"other"}, SearchMode::ByName, true},
        {"by name: removed", {"missing"}, SearchMode::ByName, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList kept;
        for (const QString &k : row.kept)
            kept << r + '/' + k;
        EXPECT_EQ(KeepsACopy(kept, {r + "/doomed"}, size, row.mode), row.keeps);
    }
    // Every doomed file must be matched, and one already gone needs nothing.
    EXPECT_FALSE(KeepsACopy({r + "/copy"}, {r + "/doomed", r + "/rewritten"}, size, SearchMode::ByContent));
    EXPECT_TRUE(KeepsACopy({r + "/copy"}, {r + "/doomed", r + "/missing"}, size, SearchMode::ByContent));
}
