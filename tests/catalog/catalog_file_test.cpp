#include "catalog/catalog_file.h"

#include "catalog/favorites_list.h"

#include "catalog/password_cipher.h"
#include "catalog/search_engine.h"
#include "tests/catalog/catalog_fakes.h"
#include "tests/catalog/catalog_fixture.h"
#include "platform/whole_file.h"
#include "tests/fault_child.h"
#include "tests/test_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamso {
namespace {

using tamso::test::ReadAll;

using testing::CatalogFixture;
using testing::FakePrompts;

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray FromHex(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

QByteArray Inflate(const QByteArray &stream, qsizetype length)
{
    QByteArray out(length, '\0');
    uLongf n = static_cast<uLongf>(length);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &n,
                         reinterpret_cast<const Bytef *>(stream.constData()), stream.size()),
              Z_OK);
    return out;
}

class CatalogFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString Put(const char *name, const QByteArray &bytes)
    {
        const QString path = Path(name);
        WriteAll(path, bytes);
        return path;
    }
};

TEST_F(CatalogFileTest, ReadsHandAssembledCatalog)
{
    const QString path = Put("holiday.tmc", CatalogFixture().File());
    // The start of the file, byte by byte: tag, drive type 5, "CDFS", "DISC01".
    EXPECT_TRUE(ReadAll(path).startsWith(FromHex("0400 5A4B4154 0400 05000000 0400 43444653 0600 444953433031")));

    CatalogRecord record;
    QString thumbnails;
    CatalogFileStatus status;
    ASSERT_TRUE(ReadCatalogFile(path, record, thumbnails, false, &status)) << status.message.toStdString();
    EXPECT_EQ(record, CatalogFixture::Expected());
    EXPECT_EQ(ReadAll(thumbnails), QByteArray("JPG\0ABC\0", 8));
    QFile::remove(thumbnails);

    // Skipping thumbnails leaves the path alone and makes no file.
    QString untouched = "unchanged";
    ASSERT_TRUE(ReadCatalogFile(path, record, untouched, true));
    EXPECT_EQ(untouched, "unchanged");
}

TEST_F(CatalogFileTest, OuterHeaderWinsOverTheOneInsideTheBody)
{
    CatalogFixture fixture;
    fixture.innerLabel = "INSIDE";
    CatalogRecord record;
    QString thumbnails;
    ASSERT_TRUE(ReadCatalogFile(Put("c.tmc", fixture.File()), record, thumbnails, true));
    EXPECT_EQ(record.header.volumeLabel, "DISC01");
}

TEST_F(CatalogFileTest, WriterOutputMatchesTheLayout)
{
    CatalogFixture fixture;
    fixture.rootComment = "caf\xC3\xA9 comment"; // what we write: UTF-8
    CatalogFixture::Offsets at;
    const QByteArray expected = fixture.File(&at);
    const QString thumbs = Put("thumbs.bin", fixture.thumbnails);

    const QString path = Path("written.tmc");
    CatalogFileStatus status;
    ASSERT_TRUE(WriteCatalogFile(path, CatalogFixture::Expected(), thumbs, false, &status))
        << status.message.toStdString();
    const QByteArray written = ReadAll(path);

    // Deflate output may differ between zlib versions, so compare around the
    // stream and the stream inflated.
    const qsizetype streamLength = written.size() - (expected.size() - (at.thumbnails - at.stream));
    EXPECT_EQ(written.left(at.stream - 4), expected.left(at.stream - 4)); // up to the compressed length
    EXPECT_EQ(written.right(at.end - at.thumbnails), expected.right(at.end - at.thumbnails));
    EXPECT_EQ(Inflate(written.mid(at.stream, streamLength), fixture.Body().size()), fixture.Body());
    EXPECT_TRUE(QFile::exists(thumbs)); // delete flag not set
}

TEST_F(CatalogFileTest, EmptyPartsAreTwoZeroBytes)
{
    CatalogRecord record;
    record.folders.resize(1);
    record.folders[0].path = "/home/anna/";
    const QString path = Path("empty.tmc");
    ASSERT_TRUE(WriteCatalogFile(path, record, QString(), false));
    const QByteArray bytes = ReadAll(path);
    // No thumbnails: flag 0 and an array of 0 dimensions end the file.
    EXPECT_TRUE(bytes.endsWith(FromHex("00000000 0000")));
    // No password: the header (drive type, nine empty texts, two counts)
    // ends with a zero length.
    EXPECT_EQ(bytes.mid(8, 4 + 7 * 2 + 16 + 2 * 2), FromHex("00000000 0000 0000 0000 0000 0000 0000 0000")
                  + FromHex("0000000000000000 0000000000000000 0000 0000"));
    CatalogRecord back;
    QString thumbs;
    ASSERT_TRUE(ReadCatalogFile(path, back, thumbs, false));
    EXPECT_EQ(ReadAll(thumbs), QByteArray());
    EXPECT_EQ(back.folders, record.folders);
    QFile::remove(thumbs);
}

struct Rejection {
    const char *name;
    std::function<void(CatalogFixture &)> damage;
    bool passesCheck;         // CheckCatalogFile only sees tag and header
    CatalogFileError readError;
};

// The search's own reader of a file that ReadCatalogFile refused with
// refused: its blocks fail with the same error and message, or the damage
// lies inside the body, which the search's walk refuses; either way the
// catalog gives no rows.
void ExpectSearchReaderRefuses(const QString &path, const CatalogFileStatus &refused, const char *name)
{
    CatalogHeader header;
    CatalogBodyBuffers buffers;
    CatalogFileStatus status;
    if (!ReadCatalogBody(path, header, buffers, &status)) {
        EXPECT_EQ(status.error, refused.error) << name;
        EXPECT_EQ(status.message, refused.message) << name;
        EXPECT_TRUE(buffers.body.isEmpty()) << name;
    }
    // Its stream is opened with the same checks, or the damage lies past
    // them.
    CatalogFileStatus opened;
    if (!OpenCatalogBody(path, header, buffers, &opened)) {
        EXPECT_EQ(opened.error, refused.error) << name;
        EXPECT_EQ(opened.message, refused.message) << name;
    }
    SearchRequest request;
    request.searchText = QStringLiteral("*");
    FakePrompts prompts;
    // The search expands the body a window at a time: a window of a few
    // dozen bytes meets the damage part-way through the walk.
    for (const std::size_t window : {std::size_t(0), std::size_t(64), std::size_t(100)}) {
        std::vector<SearchResultRow> rows;
        CatalogSearch search(request);
        if (window > 0)
            search.SetBodyWindow(window);
        EXPECT_FALSE(search.SearchFile(path, prompts, kDefaultCipherKey, rows, nullptr)) << name << " " << window;
        EXPECT_TRUE(rows.empty()) << name << " " << window;
    }
}

TEST_F(CatalogFileTest, RejectsEveryDamage)
{
    using E = CatalogFileError;
    const Rejection cases[] = {
        // Texts and arrays that run past their bytes.
        {"header text past the end", [](auto &f) { f.outerLabelLength = 0xFFFF; }, false, E::Damaged},
        {"body text past the end", [](auto &f) { f.rootFileNameLength = 0xFFFF; }, true, E::Damaged},
        // Lengths of the blocks.
        {"negative expanded length", [](auto &f) { f.expandedLength = -1; }, true, E::Damaged},
        {"huge expanded length", [](auto &f) { f.expandedLength = 0x7FFFFFFF; }, true, E::Damaged},
        {"compressed length past the end", [](auto &f) { f.compressedLength = 0xFFFFFFF0; }, true, E::Damaged},
        {"thumbnail length past the end", [](auto &f) { f.thumbnailCount = 9; }, true, E::Damaged},
        // zlib result and length.
        {"corrupt zlib stream", [](auto &f) { f.flipStreamByte = true; }, true, E::Damaged},
        {"expanded length one short", [](auto &f) { f.expandedLengthDelta = -1; }, true, E::Damaged},
        {"expanded length one long", [](auto &f) { f.expandedLengthDelta = 1; }, true, E::Damaged},
        // Array dimensions and bounds.
        {"body of no dimensions", [](auto &f) { f.bodyDims = 0; }, true, E::Damaged},
        {"body lower bound 1", [](auto &f) { f.bodyLowerBound = 1; }, true, E::Damaged},
        {"folders of two dimensions", [](auto &f) { f.folderDims = 2; }, true, E::Damaged},
        {"folders lower bound 1", [](auto &f) { f.folderLowerBound = 1; }, true, E::Damaged},
        {"thumbnails of two dimensions", [](auto &f) { f.thumbnailDims = 2; }, true, E::Damaged},
        // Counts bounded by what remains.
        {"huge folder count", [](auto &f) { f.folderCount = 0xFFFFFFFF; }, true, E::Damaged},
        {"huge file count", [](auto &f) { f.rootFileCount = 0x10000000; }, true, E::Damaged},
        {"huge archive count", [](auto &f) { f.archiveCount = 0x7FFFFFFF; }, true, E::Damaged},
        // Folders and the header's count of them.
        {"no folders", [](auto &f) { f.folderDims = 0; }, true, E::Damaged},
        {"last folder index too high", [](auto &f) { f.outerLastFolderIndex = 5; }, true, E::Damaged},
        {"last folder index too low", [](auto &f) { f.outerLastFolderIndex = 1; }, true, E::Damaged},
        {"negative last folder index", [](auto &f) { f.outerLastFolderIndex = -1; }, true, E::Damaged},
        {"fractional last folder index", [](auto &f) { f.outerLastFolderIndex = 1.5; }, true, E::Damaged},
        {"last folder index not a number", [](auto &f) { f.outerLastFolderIndex = NAN; }, true, E::Damaged},
        {"file count not a number", [](auto &f) { f.outerFileCount = INFINITY; }, true, E::Damaged},
        // The folder tree.
        {"path without separator", [](auto &f) { f.paths[1] = "D:\\sub"; }, true, E::Damaged},
        {"duplicate path", [](auto &f) { f.paths[2] = "D:\\sub\\"; }, true, E::Damaged},
        {"child before its parent", [](auto &f) { std::swap(f.paths[1], f.paths[2]); }, true, E::Damaged},
        {"folder outside the root", [](auto &f) { f.paths[2] = "E:\\other\\"; }, true, E::Damaged},
        // Dates.
        {"date not a number", [](auto &f) { f.firstFileDate = NAN; }, true, E::Damaged},
        {"date beyond year 9999", [](auto &f) { f.firstFileDate = 1e300; }, true, E::Damaged},
        // Tag.
        {"magic in lower case", [](auto &f) { f.magic = "zkat"; }, false, E::WrongFormat},
        {"version 3", [](auto &f) { f.version = 3; }, false, E::WrongFormat},
        {"version 5", [](auto &f) { f.version = 5; }, false, E::WrongFormat},
        {"magic longer than the first read", [](auto &f) { f.magic = QByteArray(5000, 'Z'); }, false, E::WrongFormat},
    };
    for (const Rejection &c : cases) {
        CatalogFixture fixture;
        c.damage(fixture);
        const QString path = Put("damaged.tmc", fixture.File());
        FakePrompts prompts;
        EXPECT_EQ(CheckCatalogFile(path, false, false, prompts, kDefaultCipherKey), c.passesCheck) << c.name;
        EXPECT_TRUE(prompts.log.isEmpty()) << c.name;

        CatalogRecord record = CatalogFixture::Expected();
        record.header.description = "before";
        QString thumbnails = "before";
        CatalogFileStatus status;
        EXPECT_FALSE(ReadCatalogFile(path, record, thumbnails, false, &status)) << c.name;
        EXPECT_EQ(status.error, c.readError) << c.name;
        const QString message = c.readError == E::Damaged ? QStringLiteral("The 'damaged.tmc' catalog is damaged or corrupted.")
                                                           : CatalogFormatMessage(path);
        EXPECT_EQ(status.message, message) << c.name;
        EXPECT_EQ(record.header.description, "before") << c.name;
        EXPECT_EQ(thumbnails, "before") << c.name;
        ExpectSearchReaderRefuses(path, status, c.name);
    }
}

TEST_F(CatalogFileTest, RejectsTruncationInEveryRegion)
{
    CatalogFixture::Offsets at;
    const QByteArray whole = CatalogFixture().File(&at);
    struct Cut {
        const char *name;
        qsizetype size;
        bool passesCheck;
        CatalogFileError readError;
    } cuts[] = {
        {"empty file", 0, false, CatalogFileError::WrongFormat},
        {"inside the tag", 5, false, CatalogFileError::WrongFormat},
        {"inside the header", at.header + 20, false, CatalogFileError::Damaged},
        {"inside the body length", at.body + 2, true, CatalogFileError::Damaged},
        {"inside the zlib stream", at.stream + 10, true, CatalogFileError::Damaged},
        {"before the thumbnail block", at.thumbnails, true, CatalogFileError::Damaged},
        {"inside the thumbnail count", at.thumbnails + 8, true, CatalogFileError::Damaged},
        {"inside the thumbnail bytes", at.end - 1, true, CatalogFileError::Damaged},
    };
    for (const Cut &c : cuts) {
        const QString path = Put("cut.tmc", whole.left(c.size));
        FakePrompts prompts;
        EXPECT_EQ(CheckCatalogFile(path, false, false, prompts, kDefaultCipherKey), c.passesCheck) << c.name;
        CatalogRecord record;
        QString thumbnails;
        CatalogFileStatus status;
        EXPECT_FALSE(ReadCatalogFile(path, record, thumbnails, false, &status)) << c.name;
        EXPECT_EQ(status.error, c.readError) << c.name;
        ExpectSearchReaderRefuses(path, status, c.name);
    }
    CatalogRecord record;
    QString thumbnails;
    CatalogFileStatus status;
    EXPECT_FALSE(ReadCatalogFile(Path("missing.tmc"), record, thumbnails, false, &status));
    EXPECT_EQ(status.error, CatalogFileError::CannotOpen);
    // No temporary thumbnail file is left behind by any failure.
    EXPECT_TRUE(thumbnails.isEmpty());
}

CatalogRecord WorldRecord()
{
    CatalogRecord r;
    r.header.driveType = drive_types::kLocal;
    r.header.volumeLabel = QStringLiteral("Фото");
    r.header.volumeName = QStringLiteral("写真 2019");
    r.header.description = QString(70000, QChar(u'é')); // longer than a length field holds
    r.folders.resize(3);
    r.folders[0].path = "/media/anna/PHOTOS/";
    r.folders[1].path = QStringLiteral("/media/anna/PHOTOS/Москва/");
    r.folders[1].date = -1.25; // before 1899-12-30
    r.folders[2].path = QStringLiteral("/media/anna/PHOTOS/Москва/東京/");
    FileEntry f;
    f.name = QStringLiteral("Красная площадь 東京タワー.jpg");
    f.size = "1.234.567";
    f.date = 43831.999988426;
    for (int i = 0; i < 5; ++i)
        r.folders[1].files.push_back(f);
    f.archiveEntries = {ArchiveEntry{QStringLiteral("внутри/файл.txt"), 123456789012, 40000.5}, ArchiveEntry{}};
    r.folders[2].files.push_back(f);
    return r;
}

TEST_F(CatalogFileTest, RoundTrips)
{
    struct Case {
        const char *name;
        CatalogRecord record;
        std::optional<QByteArray> thumbnails; // nothing: no thumbnail data file
    } cases[] = {
        {"names in Cyrillic and Japanese, no thumbnails", WorldRecord(), std::nullopt},
        {"empty thumbnail data file", WorldRecord(), QByteArray()},
        {"thumbnail data", WorldRecord(), QByteArray(100000, 'j')},
    };
    for (Case &c : cases) {
        QString thumbsIn;
        if (c.thumbnails)
            thumbsIn = Put("thumbs-in.bin", *c.thumbnails);
        const QString path = Path("world.tmc");
        ASSERT_TRUE(WriteCatalogFile(path, c.record, thumbsIn, false)) << c.name;
        CatalogRecord back;
        QString thumbsOut;
        ASSERT_TRUE(ReadCatalogFile(path, back, thumbsOut, false)) << c.name;
        UpdateHeaderCounts(c.record);
        // The description was cut to the longest text a length can state.
        c.record.header.description.truncate(65535 / 2);
        EXPECT_EQ(back, c.record) << c.name;
        EXPECT_EQ(ReadAll(thumbsOut), c.thumbnails.value_or(QByteArray())) << c.name;
        QFile::remove(thumbsOut);
    }
}

TEST_F(CatalogFileTest, WriterNeverWritesWhatTheReaderRefuses)
{
    CatalogRecord record = WorldRecord();
    record.folders[1].files[0].date = std::nan("");
    record.folders[1].files[1].thumbnailPosition = 1;
    record.folders[1].files[1].thumbnailLength = 50; // past the 10-byte block
    record.folders[1].files[2].thumbnailPosition = 1;
    record.folders[1].files[2].thumbnailLength = 4; // inside: kept
    const QString path = Path("sane.tmc");
    ASSERT_TRUE(WriteCatalogFile(path, record, Put("t.bin", "0123456789"), false));
    CatalogRecord back;
    QString thumbs;
    ASSERT_TRUE(ReadCatalogFile(path, back, thumbs, true));
    EXPECT_EQ(back.folders[1].files[0].date, 0);
    EXPECT_EQ(back.folders[1].files[1].thumbnailLength, 0);
    EXPECT_EQ(back.folders[1].files[2].thumbnailLength, 4);

    // A thumbnail data file that vanished costs the thumbnails only.
    ASSERT_TRUE(WriteCatalogFile(path, record, Path("gone.bin"), false));
    ASSERT_TRUE(ReadCatalogFile(path, back, thumbs, true));
    EXPECT_EQ(back.folders[1].files[2].thumbnailLength, 0);

    // Folders that are not a tree are refused, and the old file stays.
    const QByteArray old = ReadAll(path);
    record.folders[2].path = record.folders[1].path;
    CatalogFileStatus status;
    EXPECT_FALSE(WriteCatalogFile(path, record, QString(), false, &status));
    EXPECT_EQ(status.error, CatalogFileError::CannotWrite);
    EXPECT_EQ(ReadAll(path), old);
}

TEST_F(CatalogFileTest, DeleteFlagRemovesThumbnailsOnlyAfterSuccess)
{
    const QString thumbs = Put("thumbs.bin", "JPG");
    CatalogRecord record = WorldRecord();
    ASSERT_FALSE(WriteCatalogFile(Path("no-such-folder/x.tmc"), record, thumbs, true));
    EXPECT_TRUE(QFile::exists(thumbs));
    ASSERT_TRUE(WriteCatalogFile(Path("x.tmc"), record, thumbs, true));
    EXPECT_FALSE(QFile::exists(thumbs));
}

TEST_F(CatalogFileTest, FailedWriteLeavesOldCatalogIntact)
{
    const QString path = Path("old.tmc");
    ASSERT_TRUE(WriteCatalogFile(path, WorldRecord(), QString(), false));
    const QByteArray old = ReadAll(path);
    const QString thumbs = Put("big-thumbs.bin", QByteArray(2 << 20, 'x'));

    // A child process whose file size limit stops the write half way, with
    // the temporary unnamed or named (file systems without unnamed files).
    for (bool unnamed : {true, false}) {
        const auto report = test::RunInChild([&] {
            SetUnnamedTemporariesAllowed(unnamed);
            IgnoreFileSizeSignal();
            test::LimitFileSize(1 << 20);
            CatalogFileStatus status;
            const bool ok = WriteCatalogFile(path, WorldRecord(), thumbs, true, &status);
            return ok ? std::string("saved") : status.message.toStdString();
        });
        ASSERT_TRUE(report.ran) << report.words;
        EXPECT_EQ(report.words, "File too large");
        EXPECT_EQ(ReadAll(path), old);
        EXPECT_TRUE(QFile::exists(thumbs));
        // Nothing is left beside the catalog.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

TEST_F(CatalogFileTest, PasswordCheck)
{
    const QByteArray key(kDefaultCipherKey);
    CatalogFixture locked;
    locked.outerPassword = EncipherPassword("Secret", key);
    const QString path = Put("locked.tmc", locked.File());
    const QString prompt = "Please enter the password to open the 'locked.tmc' catalog.";
    const QString wrong = "Sorry, you have entered the wrong password.";

    struct Case {
        const char *name;
        bool refuse;
        QStringList typed;
        bool result;
        int prompts;
        int wrongMessages;
    } cases[] = {
        {"right at once", false, {"Secret"}, true, 1, 0},
        {"wrong then right", false, {"nope", "secret", "Secret"}, true, 3, 2},
        {"cancel", false, {""}, false, 1, 0},
        {"wrong then cancel", false, {"x", ""}, false, 2, 1},
        {"refused without asking", true, {"Secret"}, false, 0, 0},
    };
    for (const Case &c : cases) {
        FakePrompts prompts;
        for (const QString &t : c.typed)
            prompts.passwords.push_back(t);
        EXPECT_EQ(CheckCatalogFile(path, true, c.refuse, prompts, key), c.result) << c.name;
        EXPECT_EQ(prompts.passwordPrompts.size(), c.prompts) << c.name;
        if (c.prompts) {
            EXPECT_EQ(prompts.passwordPrompts.front(), prompt) << c.name;
        }
        EXPECT_EQ(prompts.messages.count(wrong), c.wrongMessages) << c.name;
    }

    // No password: true without a prompt, whatever the refuse flag.
    FakePrompts prompts;
    EXPECT_TRUE(CheckCatalogFile(Put("open.tmc", CatalogFixture().File()), true, true, prompts, key));
    EXPECT_TRUE(prompts.log.isEmpty());
}

TEST_F(CatalogFileTest, HeaderOnlyReaders)
{
    EXPECT_EQ(ReadCatalogVolumeText(Put("h.tmc", CatalogFixture().File())), "Holiday <DISC01>");
    EXPECT_EQ(ReadCatalogVolumeText(Path("missing.tmc")), "");

    struct Case {
        const char *name;
        QByteArray magic;
        int16_t version;
        bool result;
        const char *messageStart;
    } cases[] = {
        {"current", "ZKAT", 4, true, nullptr},
        {"other magic", "zkat", 4, false, "message warning: Unable to open the Holiday catalog. \r\nIt seems that"},
        {"older version", "ZKAT", 3, false, "message critical: Unable to set compatible version."},
        {"newer version", "ZKAT", 5, false, "message critical: Unable to open the Holiday catalog. It seems that the "
                                            "catalog is created with the next version"},
    };
    for (const Case &c : cases) {
        CatalogFixture f;
        f.magic = c.magic;
        f.version = c.version;
        FakePrompts prompts;
        EXPECT_EQ(CheckCatalogVersion(Put("v.tmc", f.File()), "Holiday", prompts), c.result) << c.name;
        if (c.messageStart) {
            ASSERT_EQ(prompts.log.size(), 1) << c.name;
            EXPECT_TRUE(prompts.log[0].startsWith(c.messageStart)) << c.name << prompts.log[0].toStdString();
        } else {
            EXPECT_TRUE(prompts.log.isEmpty()) << c.name;
        }
    }
}

// A FIFO named like one of our files (in a catalog folder, as the last
// catalog, on the command line) is passed over as no file of ours: opening
// it waited, and the program with it, until another program wrote to it.
// The readers run in a child that a generous alarm ends should one wait.
TEST_F(CatalogFileTest, ReadersPassOverAFifoWithoutWaiting)
{
    const QString fifo = Path("pipe.tmc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Reader {
        const char *name;
        std::function<bool()> read;
    };
    const std::vector<Reader> readers = {
        {"tag and header",
         [&] {
             QByteArray magic;
             int16_t version = 0;
             CatalogHeader header;
             return ReadCatalogTagAndHeader(fifo, magic, version, header);
         }},
        {"check", [&] {
             FakePrompts prompts;
             return CheckCatalogFile(fifo, false, true, prompts, kDefaultCipherKey);
         }},
        {"volume text", [&] { return !ReadCatalogVolumeText(fifo).isEmpty(); }},
        {"whole catalog",
         [&] {
             CatalogRecord record;
             QString thumbnails;
             return ReadCatalogFile(fifo, record, thumbnails, false);
         }},
        {"body for the search",
         [&] {
             CatalogHeader header;
             CatalogBodyBuffers buffers;
             return ReadCatalogBody(fifo, header, buffers);
         }},
        {"favorites list",
         [&] {
             FavoritesList list;
             return ReadFavoritesFile(fifo, list);
         }},
    };
    const auto report = test::RunInChild([&] {
        ::alarm(120);
        std::string read;
        for (const Reader &r : readers)
            if (r.read())
                read += std::string(r.name) + "; ";
        return read;
    });
    EXPECT_TRUE(report.ran) << "a reader waited on the FIFO";
    EXPECT_EQ(report.words, "") << "read as a file of ours";
}

TEST_F(CatalogFileTest, WrongFormatMessageOnlyWhenAsked)
{
    CatalogFixture old;
    old.version = 3;
    const QString path = Put("old.tmc", old.File());
    FakePrompts quiet;
    EXPECT_FALSE(CheckCatalogFile(path, false, false, quiet, kDefaultCipherKey));
    EXPECT_TRUE(quiet.log.isEmpty());
    FakePrompts loud;
    EXPECT_FALSE(CheckCatalogFile(path, true, false, loud, kDefaultCipherKey));
    ASSERT_EQ(loud.log.size(), 1);
    EXPECT_EQ(loud.log.front(),
              "message critical: Unable to open the 'old.tmc' catalog.\r\n\r\n"
              "Try to convert the catalog to the current format (ZKAT4) :\r\n\r\n"
              " Single catalog\t: File - Import\r\n"
              " Multiple catalogs\t: Tools - Catalog Migration Wizard\r\n\r\n"
              "Good luck ... ^^");
}

// What the Windows program writes opens: a thumbnail whose data file had
// gone (that file loses its picture), a drive given as "E:" (a root without
// its backslash), and folders of a case-sensitive share that differ only in
// case.
TEST_F(CatalogFileTest, OpensWhatTheWindowsProgramWrites)
{
    auto noPicture = [](CatalogRecord &r) {
        r.folders[0].files[0].thumbnailPosition = 0;
        r.folders[0].files[0].thumbnailLength = 0;
    };
    struct Case {
        const char *name;
        std::function<void(CatalogFixture &)> make;
        std::function<void(CatalogRecord &)> expect; // from the fixture's record
    } cases[] = {
        {"thumbnail position 0", [](auto &f) { f.thumbnailPosition = 0; }, noPicture},
        {"thumbnail past the block", [](auto &f) { f.thumbnailPosition = 6; }, noPicture},
        {"negative thumbnail length", [](auto &f) { f.thumbnailLength = -3; }, noPicture},
        {"fractional thumbnail length", [](auto &f) { f.thumbnailLength = 2.5; }, noPicture},
        {"thumbnail without a block", [](auto &f) { f.thumbnailDims = 0; f.thumbnails.clear(); }, noPicture},
        {"drive root without its backslash", [](auto &f) { f.paths = {"E:", "E:\\Fotos\\", "E:\\Fotos\\deep\\"}; },
         [](auto &r) {
             r.folders[0].path = "E:\\";
             r.folders[1].path = "E:\\Fotos\\";
             r.folders[2].path = "E:\\Fotos\\deep\\";
         }},
        {"folders that differ only in case", [](auto &f) { f.paths[2] = "D:\\SUB\\"; },
         [](auto &r) { r.folders[2].path = "D:\\SUB\\"; }},
        {"a parent spelt in other case", [](auto &f) { f.paths[2] = "D:\\SUB\\deep\\"; },
         [](auto &r) { r.folders[2].path = "D:\\SUB\\deep\\"; }},
    };
    for (const Case &c : cases) {
        CatalogFixture fixture;
        c.make(fixture);
        const QString path = Put("windows.tmc", fixture.File());
        CatalogRecord record;
        QString thumbnails;
        CatalogFileStatus status;
        ASSERT_TRUE(ReadCatalogFile(path, record, thumbnails, true, &status)) << c.name;
        CatalogRecord expected = CatalogFixture::Expected();
        c.expect(expected);
        EXPECT_EQ(record, expected) << c.name;
        // What opens can be saved and opened again.
        ASSERT_TRUE(WriteCatalogFile(Path("again.tmc"), record, QString(), false)) << c.name;
        CatalogRecord again;
        ASSERT_TRUE(ReadCatalogFile(Path("again.tmc"), again, thumbnails, true)) << c.name;
        noPicture(expected); // written without its thumbnail block
        EXPECT_EQ(again.folders, expected.folders) << c.name;
    }
}

// One encoding for all the texts of a catalog: when any text is not UTF-8,
// every text is Windows-1252, also one that happens to be valid UTF-8 on its
// own.  Open and the search read them alike.
TEST_F(CatalogFileTest, TextsDecodeByTheWholeCatalog)
{
    struct Case {
        const char *name;
        QByteArray outerLabel, comment, folder;
        const char *label, *expectedComment, *expectedFolder;
    } cases[] = {
        {"all UTF-8", "DISC01", "M\xC3\xBCller", "D:\\sub\\", "DISC01", "Müller", "D:\\sub\\"},
        {"a Windows-1252 folder name", "DISC01", "M\xC3\xBCller", "D:\\Caf\xE9\\", "DISC01", "MÃ¼ller", "D:\\Café\\"},
        {"valid UTF-8 by chance", "DISC01", "CAF\xC9\x99", "D:\\Caf\xE9\\", "DISC01", "CAFÉ™", "D:\\Café\\"},
        {"a Windows-1252 label outside the body", "DISC\xC9", "M\xC3\xBCller", "D:\\sub\\", "DISCÉ", "MÃ¼ller",
         "D:\\sub\\"},
    };
    for (const Case &c : cases) {
        CatalogFixture fixture;
        fixture.outerLabel = c.outerLabel;
        fixture.rootComment = c.comment;
        fixture.paths = {"D:\\", c.folder, c.folder + "deep\\"};
        const QString path = Put("texts.tmc", fixture.File());
        CatalogRecord record;
        QString thumbnails;
        ASSERT_TRUE(ReadCatalogFile(path, record, thumbnails, true)) << c.name;
        EXPECT_EQ(record.header.volumeLabel, QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(record.folders[0].comment, QString::fromUtf8(c.expectedComment)) << c.name;
        EXPECT_EQ(record.folders[1].path, QString::fromUtf8(c.expectedFolder)) << c.name;
        // Saved again (its folders expanded, so written whole), the catalog
        // keeps the code page it was read in and reads back the same.
        ASSERT_TRUE(WriteCatalogFile(Path("saved.tmc"), record, QString(), false)) << c.name;
        CatalogRecord saved;
        ASSERT_TRUE(ReadCatalogFile(Path("saved.tmc"), saved, thumbnails, true)) << c.name;
        EXPECT_EQ(saved.header.volumeLabel, record.header.volumeLabel) << c.name;
        ASSERT_EQ(saved.folders.size(), record.folders.size()) << c.name;
        for (std::size_t i = 0; i < saved.folders.size(); ++i) {
            EXPECT_EQ(saved.folders[i].path, record.folders[i].path) << c.name;
            EXPECT_EQ(saved.folders[i].comment, record.folders[i].comment) << c.name;
        }
        EXPECT_TRUE(ReadAll(Path("saved.tmc")).contains(c.outerLabel)) << c.name; // the stored header

        SearchRequest request;
        request.searchText = QStringLiteral("*");
        std::vector<SearchResultRow> rows;
        FakePrompts prompts;
        ASSERT_TRUE(SearchCatalog(path, request, prompts, kDefaultCipherKey, rows, nullptr)) << c.name;
        ASSERT_GE(rows.size(), 2u) << c.name;
        EXPECT_EQ(rows[0].comment(), QString::fromUtf8(c.expectedComment)) << c.name; // the root folder
        EXPECT_EQ(rows[0].volumeLabel(), QString::fromUtf8(c.label)) << c.name;
        bool folderShown = false;
        for (const SearchResultRow &row : rows)
            folderShown = folderShown || row.entryPath() == QString::fromUtf8(c.expectedFolder);
        EXPECT_TRUE(folderShown) << c.name;
    }
}

// Everything a search row shows, for comparing the rows of two searches.
QStringList RowTexts(const std::vector<SearchResultRow> &rows)
{
    QStringList out;
    for (const SearchResultRow &r : rows)
        out << QStringList{r.entryPath(), r.sizeText(), r.comment(), r.pictureDate(), r.dimensions(), r.duration(),
                           r.title(), r.artist(), r.album(), QString::number(r.date()), r.volumeLabel(),
                           r.volumeName()}
                   .join(u'|');
    return out;
}

// A catalog Open refuses adds no row to a search, and the rows of one it
// accepts are the rows of the record it reads: for every one-byte change of
// the stored header and of the expanded body of a small catalog (plain
// entries the search passes over quickly, entries with texts and archive
// entries, a name outside ASCII).
TEST_F(CatalogFileTest, SearchAndOpenAgreeOnEveryOneByteChange)
{
    CatalogRecord base;
    base.header.volumeLabel = "DISC01";
    base.header.volumeName = "Holiday";
    base.folders.resize(3);
    base.folders[0].path = "D:\\";
    base.folders[0].comment = "root";
    base.folders[1].path = "D:\\sub\\";
    base.folders[1].date = 44000.5;
    base.folders[2].path = QStringLiteral("D:\\sub\\Café\\");
    FileEntry plain;
    plain.name = "a.jpg";
    plain.size = "1,234";
    plain.date = 45000.25;
    base.folders[0].files = {plain};
    FileEntry rich;
    rich.name = "b.zip";
    rich.size = "10";
    rich.comment = "nice";
    rich.title = "Title";
    rich.archiveEntries = {ArchiveEntry{"x\\y.txt", 2, 43000}};
    base.folders[1].files = {rich, plain};
    plain.name = QStringLiteral("été.txt");
    base.folders[2].files = {plain};
    const QByteArray body = SerialiseCatalogRecord(base);

    CatalogFixture fixture;
    fixture.storedBody = body;
    fixture.outerFileCount = 4;
    fixture.outerLastFolderIndex = 2;
    fixture.thumbnails.clear();
    CatalogFixture::Offsets at;
    const QByteArray pristine = fixture.File(&at);

    struct Variant {
        QByteArray header; // the stored outer header
        QByteArray body;
    };
    std::vector<Variant> variants;
    const QByteArray header = pristine.mid(at.header, at.body - at.header);
    for (const bool inBody : {false, true}) {
        const QByteArray &original = inBody ? body : header;
        for (qsizetype i = 0; i < original.size(); ++i) {
            const auto byte = static_cast<unsigned char>(original[i]);
            for (const int changed : {byte ^ 0x01, byte ^ 0x80, 0xFF}) {
                if ((changed & 0xFF) == byte)
                    continue;
                QByteArray bytes = original;
                bytes[i] = static_cast<char>(changed);
                variants.push_back(inBody ? Variant{header, bytes} : Variant{bytes, body});
            }
        }
    }

    int refused = 0;
    int accepted = 0;
    for (const Variant &v : variants) {
        fixture.storedBody = v.body;
        CatalogFixture::Offsets vat;
        QByteArray file = fixture.File(&vat);
        file.replace(vat.header, vat.body - vat.header, v.header);
        const QString path = Put("mutated.tmc", file);
        const std::string where = "variant " + std::to_string(&v - variants.data());

        CatalogRecord record;
        QString thumbnails;
        const bool opened = ReadCatalogFile(path, record, thumbnails, true);
        if (opened && !record.header.password.isEmpty())
            continue; // a search asks for the password first
        for (const char *text : {"*", "a"}) {
            SearchRequest request;
            request.searchText = QString::fromLatin1(text);
            std::vector<SearchResultRow> rows;
            FakePrompts prompts;
            const bool searched = SearchCatalog(path, request, prompts, kDefaultCipherKey, rows, nullptr);
            ASSERT_EQ(searched, opened) << where << " query " << text;
            if (!opened) {
                EXPECT_TRUE(rows.empty()) << where;
                continue;
            }
            std::vector<SearchResultRow> expected;
            SearchRecord(record, path, request, expected, nullptr);
            ASSERT_EQ(RowTexts(rows), RowTexts(expected)) << where << " query " << text;
        }
        ++(opened ? accepted : refused);
    }
    // The table holds both kinds.
    EXPECT_GT(refused, 100);
    EXPECT_GT(accepted, 100);
}

TEST_F(CatalogFileTest, SearchTakesEveryStreamTheReaderTakes)
{
    // The reader's expansion passes over a malformed code of a fixed block
    // (a length symbol no encoder writes) where the bytes and sum still come
    // out right; zlib and the search's stream refuse it.  A run of 600
    // letters in a name gives the block such length codes.
    CatalogFixture fixture;
    fixture.rootFileName = QByteArray(600, 'x') + ".txt";
    CatalogFixture::Offsets at;
    const QByteArray pristine = fixture.File(&at);
    const QByteArray stream = pristine.mid(at.stream, at.thumbnails - at.stream);
    const int64_t length = fixture.Body().size();
    QByteArray malformed;
    for (qsizetype bit = 16; bit < stream.size() * 8 && malformed.isEmpty(); ++bit) {
        QByteArray flipped = stream;
        flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
        QByteArray taken = flipped;
        QByteArray zlibOut(static_cast<qsizetype>(length), '\0');
        uLongf zlibLength = static_cast<uLongf>(length);
        if (UncompressBytes(taken, length) == kZOk && taken == fixture.Body()
            && uncompress(reinterpret_cast<Bytef *>(zlibOut.data()), &zlibLength,
                          reinterpret_cast<const Bytef *>(flipped.constData()), static_cast<uLong>(flipped.size()))
                != Z_OK)
            malformed = flipped;
    }
    ASSERT_FALSE(malformed.isEmpty()) << "no malformed code the reader takes";
    ZlibExpander expander(64);
    EXPECT_FALSE(expander.Start(malformed.constData(), static_cast<std::size_t>(malformed.size()), length)
                 && expander.Finish());

    QByteArray file = pristine;
    file.replace(at.stream, malformed.size(), malformed);
    const QString path = Put("malformed.tmc", file);
    CatalogRecord record;
    QString thumbnails;
    ASSERT_TRUE(ReadCatalogFile(path, record, thumbnails, true));
    SearchRequest request;
    request.searchText = QStringLiteral("*");
    std::vector<SearchResultRow> expected;
    SearchRecord(record, path, request, expected, nullptr);
    ASSERT_FALSE(expected.empty());
    FakePrompts prompts;
    for (const std::size_t window : {std::size_t(0), std::size_t(64)}) {
        std::vector<SearchResultRow> rows;
        CatalogSearch search(request);
        if (window > 0)
            search.SetBodyWindow(window);
        EXPECT_TRUE(search.SearchFile(path, prompts, kDefaultCipherKey, rows, nullptr)) << window;
        EXPECT_EQ(RowTexts(rows), RowTexts(expected)) << window;
        rows.clear();
        EXPECT_EQ(search.SearchFiles({path, path}, prompts, kDefaultCipherKey, rows, nullptr), 2) << window;
        EXPECT_EQ(rows.size(), 2 * expected.size()) << window;
        rows.clear();
        EXPECT_TRUE(search.SearchStream(malformed, length, record.header, path, rows, nullptr)) << window;
        EXPECT_EQ(rows.size(), expected.size()) << window;
    }
}

// A short damaged catalog costs no large multiple of itself: arrays grow as
// their elements are read, never to the counts it claims.  A child process
// under an address-space limit reads and searches a 64 MB body that claims
// millions of folders and is damaged from its second folder on.
TEST_F(CatalogFileTest, MemoryStaysBoundedByTheFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves address space of its own";
#else
    using tamso::testing::Fields;
    constexpr qsizetype kBodyBytes = 64 << 20;
    Fields body;
    body.i32(3).text("NTFS").text("DISC").text("Disc").text("1").text("").text("").text("").f64(0).f64(0).text("")
        .text("");
    const uint32_t claimed = static_cast<uint32_t>((kBodyBytes - body.bytes.size() - 10) / kMinFolderBytes);
    body.array(claimed);
    body.text("D:\\").f64(0).text("").none(); // the root, without files
    body.bytes.resize(kBodyBytes, '\0');      // then folders without a path
    CatalogFixture fixture;
    fixture.storedBody = body.bytes;
    fixture.outerLastFolderIndex = claimed - 1.0;
    fixture.thumbnails.clear();
    const QByteArray file = fixture.File();
    ASSERT_LT(file.size(), 1 << 20);
    const QString path = Put("bomb.tmc", file);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlim_t budget = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE))
            + 3 * static_cast<rlim_t>(kBodyBytes) + (rlim_t(64) << 20);
        rlimit limit{budget, budget};
        setrlimit(RLIMIT_AS, &limit);
        try {
            CatalogRecord record;
            QString thumbnails;
            CatalogFileStatus status;
            const bool read = ReadCatalogFile(path, record, thumbnails, true, &status);
            if (read || status.error != CatalogFileError::Damaged)
                _exit(1);
            // The search walks the same body under the same limit.
            SearchRequest request;
            request.searchText = QStringLiteral("*");
            std::vector<SearchResultRow> rows;
            FakePrompts prompts;
            const bool searched = SearchCatalog(path, request, prompts, kDefaultCipherKey, rows, nullptr);
            _exit(!searched && rows.empty() ? 0 : 3);
        } catch (...) {
            _exit(2); // out of memory
        }
    }
    int result = 0;
    ASSERT_EQ(waitpid(child, &result, 0), child);
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0) << "child ended with status " << result;
#endif
}

} // namespace
} // namespace tamso

namespace tamso {
namespace {

// Reads path and writes it again beside it (with its thumbnail block);
// returns the bytes written.
QByteArray ReadAndWriteAgain(const QString &path, const QString &again,
                             const std::function<void(CatalogRecord &)> &edit = {})
{
    CatalogRecord record;
    QString thumbnails;
    CatalogFileStatus status;
    EXPECT_TRUE(ReadCatalogFile(path, record, thumbnails, false, &status)) << status.message.toStdString();
    if (edit)
        edit(record);
    EXPECT_TRUE(WriteCatalogFile(again, record, thumbnails, true, &status)) << status.message.toStdString();
    return ReadAll(again);
}

// A catalog read and written again without edits is the file it was: what
// the Windows program wrote (its Windows-1252 texts, a drive root without
// its backslash, folders differing only in case) and what we wrote.
TEST_F(CatalogFileTest, ReadAndWrittenAgainIsTheSameFile)
{
    struct Case {
        const char *name;
        std::function<void(CatalogFixture &)> make;
    } cases[] = {
        {"Windows-1252 texts", [](auto &) {}},
        {"UTF-8 texts", [](auto &f) { f.rootComment = "caf\xC3\xA9 comment"; }},
        {"Windows-1252 in the header alone",
         [](auto &f) {
             f.rootComment = "plain";
             f.outerLabel = f.innerLabel = "DISC\xC9";
         }},
        {"drive root without its backslash", [](auto &f) { f.paths = {"E:", "E:\\Fotos\\", "E:\\Fotos\\deep\\"}; }},
        {"folders that differ only in case", [](auto &f) { f.paths[2] = "D:\\SUB\\"; }},
        {"no thumbnail block",
         [](auto &f) {
             f.thumbnailFlag = 0;
             f.thumbnailDims = 0;
             f.thumbnails.clear();
             f.thumbnailPosition = 0;
             f.thumbnailLength = 0;
         }},
    };
    for (const Case &c : cases) {
        CatalogFixture fixture;
        c.make(fixture);
        const QByteArray original = fixture.File();
        EXPECT_EQ(ReadAndWriteAgain(Put("made.tmc", original), Path("again.tmc")), original) << c.name;
    }

    const QString ours = Path("ours.tmc");
    ASSERT_TRUE(WriteCatalogFile(ours, WorldRecord(), Put("t.bin", QByteArray(100, 't')), false));
    EXPECT_EQ(ReadAndWriteAgain(ours, Path("again.tmc")), ReadAll(ours));
}

// Edits write only the edited fields: the rest of the catalog stays as it
// was stored, in its own encoding.
TEST_F(CatalogFileTest, EditsWriteOnlyTheEditedFields)
{
    // A Windows-made catalog stays Windows-1252 when the code page holds the
    // edit: the file is the one the Windows program would have written.
    {
        CatalogFixture expected;
        expected.rootComment = "neu \xE9t\xE9";
        const QByteArray written = ReadAndWriteAgain(Put("w.tmc", CatalogFixture().File()), Path("again.tmc"),
                                                     [](CatalogRecord &r) { r.SetFolderComment(0, "neu été"); });
        EXPECT_EQ(written, expected.File());
    }
    // A header edit in Windows-1252 too.
    {
        CatalogFixture expected;
        expected.outerLabel = expected.innerLabel = "DISC\xC9";
        const QByteArray written = ReadAndWriteAgain(Put("w.tmc", CatalogFixture().File()), Path("again.tmc"),
                                                     [](CatalogRecord &r) { r.header.volumeLabel = "DISCÉ"; });
        EXPECT_EQ(written, expected.File());
    }
    // An edit the code page cannot hold: the catalog becomes UTF-8 and every
    // text reads as before.
    {
        const auto edit = [](CatalogRecord &r) {
            r.SetFileComment(1, 0, QStringLiteral("東京"));
            r.header.description = QStringLiteral("Поездка");
        };
        ReadAndWriteAgain(Put("w.tmc", CatalogFixture().File()), Path("again.tmc"), edit);
        CatalogRecord back;
        QString thumbnails;
        ASSERT_TRUE(ReadCatalogFile(Path("again.tmc"), back, thumbnails, true));
        CatalogRecord expected = CatalogFixture::Expected();
        edit(expected);
        EXPECT_EQ(back, expected);
    }
    // A UTF-8 catalog with edits in folders and files is what the writer
    // makes of the same record built in memory.
    {
        const QString path = Path("world.tmc");
        ASSERT_TRUE(WriteCatalogFile(path, WorldRecord(), QString(), false));
        CatalogRecord compact;
        QString thumbnails;
        ASSERT_TRUE(ReadCatalogFile(path, compact, thumbnails, true));
        CatalogRecord expanded = WorldRecord();
        UpdateHeaderCounts(expanded);
        expanded.header.description.truncate(65535 / 2);
        for (CatalogRecord *r : {&compact, &expanded}) {
            r->SetFolderComment(2, QStringLiteral("Ünïcode"));
            r->SetFileComment(1, 3, QString());
            r->SetFileComment(2, 0, QStringLiteral("a longer comment than before"));
            r->header.volumeName = QStringLiteral("Renamed");
        }
        ASSERT_NE(compact.folders.Compact(), nullptr);
        EXPECT_EQ(compact.FolderComment(2), QStringLiteral("Ünïcode"));
        EXPECT_EQ(compact.FileField(2, 0, FileText::Comment), QStringLiteral("a longer comment than before"));
        EXPECT_EQ(SerialiseCatalogRecord(compact, 0), SerialiseCatalogRecord(expanded, 0));
        EXPECT_EQ(compact, expanded);
    }
}

} // namespace
} // namespace tamso
