/*
 * Checks the import of three older catalog formats into the current record, first through the
 * importer of each format and then through ImportOldCatalog, which works out the format of a file
 * itself. Format 1 is given as text written out in the tests, while formats 2 and 3 come from the
 * hand-built byte layouts, so a mistake shared by a reader and a writer cannot hide. The
 * file-level tests also cover refusal messages, the source's permissions and a thumbnail file that
 * cannot be written.
 */
#include "scan/operations/old_formats.h"

#include "catalog/record_io.h"

#include "catalog/compression.h"
#include "platform/whole_file.h"
#include "tests/fault_child.h"
#include "tests/scan/operations/old_format_bytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

using namespace tamso;
using namespace tamso::old_format_bytes;

namespace {

QString Write(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.path() + u'/' + QString::fromLatin1(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(OldFormats, Format1Text)
{
    const QByteArray text =
        "Tamso catalog\r\n"
        "0|CD Drive|MYCD|CDFS|650 MB|600 MB|50 MB\r\n"
        "1|D:\\|\r\n"
        "1|D:\\Docs\\|2005-06-01 10:00:00|my docs\r\n"
        "2|D:\\Docs\\a.txt|1,024|2005-06-02|note\r\n"
        "2|D:\\docs\\b.txt|10|2005-06-02\r\n"   // folder differs in case: dropped
        "2|D:\\Missing\\c.txt|10|2005-06-02\r\n" // no such folder: dropped
        "some other line\r\n";
    CatalogRecord r;
    ASSERT_TRUE(ImportFormat1(text, r));
    // The type number comes from the words in the drive line: CD Drive gives 5, and Local Disk in
    // the second text gives 3.
    EXPECT_EQ(r.header.driveType, 5);
    EXPECT_EQ(r.header.volumeLabel, QStringLiteral("MYCD"));
    EXPECT_EQ(r.header.volumeName, QStringLiteral("MYCD"));
    // This drive line ends after the three sizes, so N/A stands in for the serial number; the
    // second text has one more field, 12345, and that is used.
    EXPECT_EQ(r.header.serialNumber, QStringLiteral("N/A"));
    EXPECT_EQ(r.header.fileCount, 3) << "dropped files stay counted";
    EXPECT_EQ(r.header.lastFolderIndex, 1);
    ASSERT_EQ(r.folders.size(), 2u);
    EXPECT_EQ(r.folders[1].comment, QStringLiteral("my docs"));
    // Counting days from 1899-12-30, 38000 falls in January 2004, so a date in June 2005 must be
    // larger. The exact value is left open.
    EXPECT_GT(r.folders[1].date, 38000);
    ASSERT_EQ(r.folders[1].files.size(), 1u);
    EXPECT_EQ(r.folders[1].files[0].name, QStringLiteral("a.txt"));
    EXPECT_EQ(r.folders[1].files[0].size, QStringLiteral("1,024"));
    EXPECT_EQ(r.folders[1].files[0].comment, QStringLiteral("note"));

    CatalogRecord serial;
    ASSERT_TRUE(ImportFormat1("Tamsorin\r\n0|Local Disk|L|NTFS|1|1|0|12345\r\n1|C:\\|\r\n", serial));
    EXPECT_EQ(serial.header.serialNumber, QStringLiteral("12345"));
    EXPECT_EQ(serial.header.driveType, 3);
}

// Format 1 is text anyone could edit: folders that do not form a tree are
// put in order (missing parents added, repeats merged, a missing backslash
// added) so the import can be saved; folders without one root are refused.
TEST(OldFormats, Format1FoldersMadeATree)
{
    const QByteArray text =
        "Tamso catalog\r\n"
        "0|CD Drive|MYCD|CDFS|650 MB|600 MB|50 MB\r\n"
        "1|D:\\Docs\\Old\\|\r\n"          // before its parent
        "1|D:\\|\r\n"
        "1|D:\\Docs\\|2005-06-01 10:00:00|first\r\n"
        "1|D:\\Docs\\|2005-06-01 10:00:00|again\r\n" // a repeat
        "1|D:\\Music\\Rock|\r\n"            // no backslash, parent missing
        "2|D:\\Docs\\a.txt|1,024|2005-06-02\r\n"
        "2|D:\\Music\\Rock\\b.mp3|10|2005-06-02\r\n";
    CatalogRecord r;
    ASSERT_TRUE(ImportFormat1(text, r));
    QStringList paths;
    for (const FolderEntry &f : r.folders)
        paths << f.path;
    EXPECT_EQ(paths, QStringList({"D:\\", "D:\\Docs\\", "D:\\Docs\\Old\\", "D:\\Music\\", "D:\\Music\\Rock\\"}));
    EXPECT_TRUE(FoldersFormTree(r.folders));
    EXPECT_EQ(r.header.lastFolderIndex, 4);
    EXPECT_EQ(r.folders[1].comment, QStringLiteral("first"));
    ASSERT_EQ(r.folders[1].files.size(), 1u);
    // The file's path has a backslash after Rock but the folder's own line does not, so the file
    // finds its folder only if the missing backslash is made good first.
    ASSERT_EQ(r.folders[4].files.size(), 1u);
    EXPECT_EQ(r.folders[4].files[0].name, QStringLiteral("b.mp3"));

    CatalogRecord twoRoots;
    EXPECT_FALSE(ImportFormat1("Tamso catalog\r\n1|D:\\|\r\n1|E:\\x\\|\r\n", twoRoots));
    // A refused text must leave no folders behind in the record.
    EXPECT_TRUE(twoRoots.folders.empty());
}

TEST(OldFormats, Format2And3Records)
{
    CatalogRecord r2;
    ASSERT_TRUE(ImportFormat2(Format2(), r2));
    EXPECT_EQ(r2.header.volumeName, QStringLiteral("MUSIC"));
    EXPECT_EQ(r2.header.description, QStringLiteral("old cds"));
    ASSERT_EQ(r2.folders.size(), 2u);
    const FileEntry &song = r2.folders[1].files.at(0);
    // The bytes hold 12345670000, which divided by 10000 gives this text. The archive entry's
    // 50000 becomes 5 in the same way, but as a number.
    EXPECT_EQ(song.size, QStringLiteral("1234567"));
    EXPECT_EQ(song.title, QStringLiteral("Title"));
    EXPECT_EQ(song.album, QStringLiteral("Album"));
    ASSERT_EQ(song.archiveEntries.size(), 1u);
    EXPECT_EQ(song.archiveEntries[0].size, 5);

    CatalogRecord r3;
    QByteArray thumbs;
    ASSERT_TRUE(ImportFormat3(Format3(), r3, thumbs));
    EXPECT_EQ(r3.header.password, QByteArray("\x01\xFF\x80", 3)) << "enciphered password kept as bytes";
    EXPECT_EQ(r3.header.volumeName, QStringLiteral("Holiday"));
    const FileEntry &pic = r3.folders[0].files.at(0);
    // The file's five texts have distinct values so that a swap shows: the first is the comment,
    // the third to fifth are title, artist and album.
    EXPECT_EQ(pic.comment, QStringLiteral("t1"));
    EXPECT_EQ(pic.title, QStringLiteral("t3"));
    EXPECT_EQ(pic.artist, QStringLiteral("t4"));
    EXPECT_EQ(pic.album, QStringLiteral("t5"));
    EXPECT_EQ(pic.thumbnailPosition, 1);
    EXPECT_EQ(pic.thumbnailLength, 3);
    EXPECT_EQ(thumbs.size(), 4);

    // Length 5 exceeds the four-byte block. The import still succeeds and just the thumbnail
    // reference is cleared.
    ASSERT_TRUE(ImportFormat3(Format3(3, 5), r3, thumbs));
    EXPECT_EQ(r3.folders[0].files[0].thumbnailLength, 0) << "a thumbnail outside the block is dropped";
}

TEST(OldFormats, ImportRecognisesAndRefuses)
{
    QTemporaryDir dir;
    // An unrecognised file and a recognised but damaged one give different messages. Format 2 is
    // cut before compression, so its stream expands properly and the record runs out early; format
    // 3 loses its four thumbnail bytes and the last two bytes of the array header before them.
    struct Row {
        const char *name;
        QByteArray bytes;
        bool ok;
        const char *message;
    } rows[] = {
        {"format 1", Container("Tamsorin 2\r\n1|C:\\|\r\n"), true, ""},
        {"format 2", Container(Format2()), true, ""},
        {"format 3", Format3(), true, ""},
        {"current catalog", Bytes().text("ZKAT").i16(4).i32(0).b + QByteArray(64, 'x'), false,
         "Unable to set compatible version."},
        // A length claiming 1 GB in a 20-byte file is refused before any
        // allocation.
        {"huge expanded length", Bytes().i32(0x40000000).b + QByteArray::fromHex("789c") + QByteArray(14, 'x'), false,
         "Unable to set compatible version."},
        {"foreign text", Container("hello\r\n"), false, "Unable to set compatible version."},
        {"format 2 cut short", Container(Format2().chopped(10)), false, "The 'x.tmc' catalog is damaged or corrupted."},
        {"format 3 cut short", Format3().chopped(6), false, "The 'x.tmc' catalog is damaged or corrupted."},
        {"empty file", QByteArray(), false, "Unable to set compatible version."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = Write(dir, "x.tmc", row.bytes);
        // Set after writing, and to a mode a new file does not normally get, so the check below
        // notices if the import changes it.
        chmod(QFile::encodeName(path).constData(), 0444);
        CatalogRecord record;
        QString thumbs, message;
        EXPECT_EQ(ImportOldCatalog(path, record, thumbs, &message), row.ok);
        EXPECT_EQ(message, QString::fromLatin1(row.message));
        struct stat st {};
        stat(QFile::encodeName(path).constData(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0444u) << "the source keeps its permissions";
        // The import hands back the path of a thumbnail file it made, and the caller has to delete
        // that file.
        if (!thumbs.isEmpty())
            QFile::remove(thumbs);
        // The rows share the name x.tmc, and a file left read-only could not normally be opened by
        // the next Write, so it is made writable and removed.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(path);
    }
}

TEST(OldFormats, ThumbnailsThatCannotBeWrittenFailTheImportWithTheReason)
{
    // The temporary folder's disc full, shown by a file-size limit of 0 in a
    // child process: the thumbnails never reach their file.
    QTemporaryDir dir;
    const QString path = Write(dir, "x.tmc", Format3());
    // The size limit holds for a whole process, so it is set in a child; the parent has already
    // written the source and can go on writing files.
    const auto report = tamso::test::RunInChild([&] {
        // A write past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with EFBIG instead, and the text of that error is what
        // the import must pass on.
        tamso::IgnoreFileSizeSignal();
        tamso::test::LimitFileSize(0);
        CatalogRecord record;
        QString thumbs, message;
        const bool ok = ImportOldCatalog(path, record, thumbs, &message);
        if (!thumbs.isEmpty())
            QFile::remove(thumbs);
        // The child reports through one string: the import's message on failure, or a word that
        // cannot match the expected message on success.
        return ok ? std::string("imported") : message.toStdString();
    });
    ASSERT_TRUE(report.ran) << report.words;
    EXPECT_EQ(report.words, "File too large");
}
