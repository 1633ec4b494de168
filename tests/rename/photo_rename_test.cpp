/*
 * Runs the photo rename on real folders and compares the whole tree afterwards. Each test file
 * holds its original relative path as content, which shows what became of it under its new name
 * and also lets the fake EXIF reader find its tags after a rename. Dates reach the run through a
 * reader function, so most cases use the fake one; the last two tests use the real reader, on
 * pictures tagged by exiftool and on EXIF blocks built byte by byte. Search, date texts, templates
 * and the closing message are also tested without a run.
 */
#include "rename/glimvane/photo_rename.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>

using namespace glimvane;

namespace {

// The date most cases share. With template 0 it gives "080223-165504", the name seen throughout
// the expected results.
const QDateTime kShot(QDate(2008, 2, 23), QTime(16, 55, 4));

// Builds a tree in a temporary folder; files hold their own relative path.
class Tree {
public:
    // An ASSERT cannot stand in a constructor, because it returns from the function; EXPECT can.
    Tree() { EXPECT_TRUE(m_dir.isValid()); }
    QString root() const { return m_dir.path() + u'/'; }
    // The modification time matters for forced runs, which name a file by it when there is no EXIF
    // date. A failed ASSERT leaves only this function, and the calling test goes on.
    void add(const QString &rel, const QDateTime &mtime = kShot)
    {
        const QString p = root() + rel;
        QDir().mkpath(p.section(u'/', 0, -2));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rel.toUtf8());
        f.flush(); // a later flush would stamp the time again
        f.setFileTime(mtime, QFileDevice::FileModificationTime);
    }
    // relative path -> content (the original relative path)
    QMap<QString, QString> listing() const
    {
        QMap<QString, QString> out;
        // The relative part starts empty, so the keys have no root in them and can be compared
        // between temporary folders.
        Walk(root(), QString(), out);
        return out;
    }

private:
    // Both paths carry their closing slash into the next level, so a name can simply be added:
    // "sub/" and "z.jpg" give "sub/z.jpg".
    static void Walk(const QString &abs, const QString &rel, QMap<QString, QString> &out)
    {
        const QDir dir(abs);
        // Hidden entries are listed because some cases expect them to stay. Without NoDotAndDotDot
        // the walk would enter the same folder again without end.
        for (const QFileInfo &fi : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            // Must come before isDir, which follows links: a linked folder would be walked a
            // second time.
            if (fi.isSymLink())
                continue;
            if (fi.isDir()) {
                Walk(fi.filePath() + u'/', rel + fi.fileName() + u'/', out);
            } else {
                QFile f(fi.filePath());
                // A file that cannot be opened is missing from the result, so the comparison with
                // the expected tree fails.
                if (f.open(QIODevice::ReadOnly))
                    out.insert(rel + fi.fileName(), QString::fromUtf8(f.readAll()));
            }
        }
    }
    QTemporaryDir m_dir;
};

// Tags keyed by the file's original name (its content), as a real reader
// would find them inside the file.
struct FakeExif {
    QMap<QString, ExifDateTags> tags;
    // Files for which the reader itself fails. This differs from a file in tags with empty texts,
    // which is read but has no date.
    QStringList unreadable;
    ExifDateReader reader() const
    {
        // The function holds a pointer to this object, so the FakeExif must live as long as its
        // reader is used. Tags added later are seen too.
        return [this](const QString &path, ExifDateTags &out) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            // Takes the name from the content and not from the path: "sub/IMG_1.JPG" gives
            // "IMG_1.JPG", also once the file is called something else.
            const QString original = QString::fromUtf8(f.readAll()).section(u'/', -1);
            if (unreadable.contains(original))
                return false;
            // A name without an entry gives empty tags and still counts as read.
            out = tags.value(original);
            return true;
        };
    }
};

} // namespace

TEST(PhotoRename, TemplatesFormatTheDate)
{
    // The order is that of kDateTemplates, as settings store a template by its index.
    const QString expected[] = {
        "080223-165504",   "080223_165504",     "080223 165504",     "20080223-165504",     "20080223_165504",
        "20080223 165504", "08-02-23_16-55-04", "08-02-23 16-55-04", "2008-02-23_16-55-04", "2008-02-23 16-55-04",
    };
    for (std::size_t i = 0; i < kDateTemplates.size(); ++i)
        EXPECT_EQ(FormatTemplateDate(kDateTemplates[i], kShot), expected[i]) << kDateTemplates[i];
    // One-digit parts get a leading zero, the hour counts to 24, and MM and mm are kept apart:
    // March gives 03, the fifth minute 05.
    EXPECT_EQ(FormatTemplateDate("YYYY-MM-DD hh-mm-ss", QDateTime(QDate(2008, 3, 4), QTime(13, 5, 9))),
              QStringLiteral("2008-03-04 13-05-09"));
}

TEST(PhotoRename, ExifDateTexts)
{
    struct Row {
        QString text;
        std::optional<QDateTime> expected;
    };
    // A text has to have both parts and form a real date and time: month 13 and hour 25 are
    // refused, not carried over into the next year or day.
    const Row rows[] = {
        {"2008:02:23 16:55:04", kShot},
        {"2008:02:23", std::nullopt},               // no blank: no time part
        {"0000:00:00 00:00:00", std::nullopt},      // cameras without a clock
        {"    :  :     :  :  ", std::nullopt},      // blank-filled
        {"2008:13:01 10:00:00", std::nullopt},
        {"2008:02:23 25:00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(ParseExifDate(row.text), row.expected);
    }
}

TEST(PhotoRename, SearchSkipsHiddenFilesSymlinksAndSpecialFiles)
{
    Tree tree;
    tree.add("b.jpg");
    tree.add("A.JPG");
    tree.add("c.jpeg");
    tree.add("notes.txt");
    tree.add(".hidden.jpg");
    tree.add(".cache/in-hidden.jpg");
    tree.add("sub/z.jpg");
    // Opening a pipe for reading waits until someone writes to it, so a search that returned it
    // could make the run hang.
    ASSERT_EQ(mkfifo(QFile::encodeName(tree.root() + "pipe.jpg").constData(), 0600), 0);
    // Following this link would list sub/z.jpg a second time under another path.
    ASSERT_TRUE(QFile::link(tree.root() + "sub", tree.root() + "linked"));
    ASSERT_TRUE(QFile::link(tree.root() + "b.jpg", tree.root() + "link.jpg"));

    QStringList found;
    FindFiles(tree.root(), "*.jpg", false, found);
    // The pattern ignores case, so A.JPG matches "*.jpg", while c.jpeg does not.
    EXPECT_EQ(found, (QStringList{tree.root() + "A.JPG", tree.root() + "b.jpg"}));

    found.clear();
    FindFiles(tree.root(), "*.*", true, found);
    // A folder's own files come first, then its subfolders' in name order.
    EXPECT_EQ(found, (QStringList{tree.root() + "A.JPG", tree.root() + "b.jpg", tree.root() + "c.jpeg",
                                  tree.root() + "notes.txt", tree.root() + ".cache/in-hidden.jpg",
                                  tree.root() + "sub/z.jpg"}));

    // A folder counts as existing too; IsFolder below tells the two apart.
    EXPECT_TRUE(FileExists(tree.root()));
    EXPECT_TRUE(FileExists("/"));
    EXPECT_FALSE(FileExists(tree.root() + "nothing"));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_TRUE(IsFolder(tree.root() + "sub"));
    EXPECT_FALSE(IsFolder(tree.root() + "b.jpg"));
}

TEST(PhotoRename, RunTable)
{
    // Lies far from every EXIF date used here, so a new name shows which of the two it came from.
    const QDateTime fileDate(QDate(2010, 1, 2), QTime(3, 4, 5));
    FakeExif exif;
    // The three texts stand for tags 306, 36868 and 36867, in the order in which they are tried.
    exif.tags["IMG_1.JPG"] = {"2008:02:23 16:55:04", "", ""};
    exif.tags["both.jpg"] = {"2009:01:01 00:00:00", "", "2008:02:23 16:55:04"};
    exif.tags["digitized.jpg"] = {"", "2007:05:06 07:08:09", "2001:01:01 01:01:01"};
    exif.tags["original.jpg"] = {"", "", "2006:01:02 03:04:05"};
    exif.tags["burst1.jpg"] = {"2008:02:23 16:55:04", "", ""};
    exif.tags["burst2.jpg"] = {"2008:02:23 16:55:04", "", ""};
    exif.tags["nodate.jpg"] = {};
    exif.tags["noblank.jpg"] = {"2008:02:23", "", ""};
    // No tags at all for this one: the reader returns false.
    exif.unreadable << "IMG_2.JPG";

    struct Row {
        const char *name;
        QStringList files;
        RunOptions options;
        QMap<QString, QString> expected; // new relative name -> original
        int renamed;
    };
    // The options are template index, file type, subfolders and force. A name from an EXIF date
    // ends in ".jpg" in lower case, while a forced one from the file date keeps the extension as
    // it was: IMG_2.JPG becomes 100102-030405.JPG. Two files of the same second both survive, the
    // later one in name order with "-1" added.
    const Row rows[] = {
        {"EXIF date, lower-case .jpg, template 0", {"IMG_1.JPG"}, {0, FileType::Jpeg, false, false},
         {{"080223-165504.jpg", "IMG_1.JPG"}}, 1},
        {"template 9", {"IMG_1.JPG"}, {9, FileType::Jpeg, false, false},
         {{"2008-02-23 16-55-04.jpg", "IMG_1.JPG"}}, 1},
        {"tag 306 wins over 36867", {"both.jpg"}, {0, FileType::Jpeg, false, false},
         {{"090101-000000.jpg", "both.jpg"}}, 1},
        {"then 36868", {"digitized.jpg"}, {0, FileType::Jpeg, false, false},
         {{"070506-070809.jpg", "digitized.jpg"}}, 1},
        {"then 36867", {"original.jpg"}, {0, FileType::Jpeg, false, false},
         {{"060102-030405.jpg", "original.jpg"}}, 1},
        {"same second: both files kept", {"burst1.jpg", "burst2.jpg"}, {0, FileType::Jpeg, false, false},
         {{"080223-165504.jpg", "burst1.jpg"}, {"080223-165504-1.jpg", "burst2.jpg"}}, 2},
        {"no EXIF date keeps its name", {"nodate.jpg", "noblank.jpg", "IMG_2.JPG"},
         {0, FileType::Jpeg, false, false},
         {{"nodate.jpg", "nodate.jpg"}, {"noblank.jpg", "noblank.jpg"}, {"IMG_2.JPG", "IMG_2.JPG"}}, 0},
        {"forced: file date and own extension", {"IMG_2.JPG"}, {0, FileType::Jpeg, false, true},
         {{"100102-030405.JPG", "IMG_2.JPG"}}, 1},
        {"all files without force: only .jpg", {"IMG_1.JPG", "c.jpeg", "t.txt"}, {0, FileType::AllFiles, false, false},
         {{"080223-165504.jpg", "IMG_1.JPG"}, {"c.jpeg", "c.jpeg"}, {"t.txt", "t.txt"}}, 1},
        {"all files forced; no extension, no dot", {"c.jpeg", "README"}, {0, FileType::AllFiles, false, true},
         {{"100102-030405.jpeg", "c.jpeg"}, {"100102-030405", "README"}}, 2},
        {"hidden files stay, hidden folders are searched", {".h.jpg", ".cache/IMG_1.JPG"},
         {0, FileType::Jpeg, true, false},
         {{".h.jpg", ".h.jpg"}, {".cache/080223-165504.jpg", ".cache/IMG_1.JPG"}}, 1},
        {"subfolders only when asked", {"sub/IMG_1.JPG"}, {0, FileType::Jpeg, false, false},
         {{"sub/IMG_1.JPG", "sub/IMG_1.JPG"}}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own folder, so names left by one row cannot clash with the next.
        Tree tree;
        for (const QString &f : row.files)
            tree.add(f, fileDate);
        const RunResult result = RunPhotoRename(tree.root(), row.options, exif.reader());
        // Compares names and contents of the whole tree, so a file that was lost, overwritten or
        // swapped shows up even if the count is right.
        EXPECT_EQ(tree.listing(), row.expected);
        EXPECT_EQ(result.renamed, row.renamed);
        EXPECT_TRUE(result.failures.isEmpty());
    }
}

TEST(PhotoRename, SecondRunChangesNothing)
{
    FakeExif exif;
    // Both pictures have the same second, so the first run has to add "-1" to one of them. The
    // second run must accept that name as already right and not look for another.
    exif.tags["a.jpg"] = {"2008:02:23 16:55:04", "", ""};
    exif.tags["b.jpg"] = {"2008:02:23 16:55:04", "", ""};
    Tree tree;
    tree.add("a.jpg");
    tree.add("b.jpg");
    EXPECT_EQ(RunPhotoRename(tree.root(), {}, exif.reader()).renamed, 2);
    const auto after = tree.listing();
    const RunResult again = RunPhotoRename(tree.root(), {}, exif.reader());
    EXPECT_EQ(again.renamed, 0);
    // Files that already have their name are counted here and not under renamed.
    EXPECT_EQ(again.unchanged, 2);
    EXPECT_EQ(tree.listing(), after);
}

// A name whose bytes are not UTF-8 cannot be handled through our paths:
// such a photo must be named in the closing message, never passed over in
// silence while the run says it is complete.
TEST(PhotoRename, NamesThatAreNotUtf8AreReportedNotSkipped)
{
    FakeExif exif;
    exif.tags["good.jpg"] = {"2008:02:23 16:55:04", "", ""};
    // The key is the content written below, not the file name, which has one more byte.
    exif.tags["caf.jpg"] = {"2010:07:01 08:00:00", "", ""};
    struct Row {
        const char *name;
        RunOptions options;
        int failures;
    };
    // The photo is reported in each case. The text file adds a second failure only when all files
    // are forced, for only then would it be renamed.
    const Row rows[] = {
        {"JPEG type", {0, FileType::Jpeg, false, false}, 1},
        {"JPEG type forced", {0, FileType::Jpeg, false, true}, 1},
        {"all files, the .jpg is tried", {0, FileType::AllFiles, false, false}, 1},
        {"all files forced: the .txt too", {0, FileType::AllFiles, false, true}, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Tree tree;
        tree.add("good.jpg");
        // A lone E9 byte is not valid UTF-8: it announces two more bytes, but a dot follows.
        const QByteArray raw = QFile::encodeName(tree.root()) + QByteArray("caf\xe9.jpg");
        // Opened through the C library, which takes the bytes as they are; a QString could not
        // carry this name.
        FILE *f = fopen(raw.constData(), "w");
        ASSERT_NE(f, nullptr);
        fputs("caf.jpg", f);
        fclose(f);
        // A non-JPEG with such a name is left alone without force, as any
        // other non-JPEG is.
        const QByteArray other = QFile::encodeName(tree.root()) + QByteArray("notes\xff.txt");
        f = fopen(other.constData(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);

        const RunResult result = RunPhotoRename(tree.root(), row.options, exif.reader());
        // The good picture is renamed in every row, so one bad name does not stop the run.
        EXPECT_EQ(result.renamed, 1);
        // Fatal, because the next check reads the first failure.
        ASSERT_EQ(result.failures.size(), row.failures) << result.failures.join(u'|').toStdString();
        EXPECT_TRUE(result.failures[0].contains(QStringLiteral("not valid UTF-8")))
            << result.failures[0].toStdString();
        EXPECT_EQ(access(raw.constData(), F_OK), 0); // left where it was
        EXPECT_TRUE(MessageFor(result).warning);
        // Our temporary folder cannot remove what it cannot name either.
        unlink(raw.constData());
        unlink(other.constData());
    }

    // A subfolder of such a name cannot be searched: said when it would be.
    Tree tree;
    const QByteArray folder = QFile::encodeName(tree.root()) + QByteArray("Fotos\xe9");
    ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
    // Without subfolders the folder would not be entered anyway, so nothing is reported.
    EXPECT_TRUE(RunPhotoRename(tree.root(), {0, FileType::Jpeg, false, false}, exif.reader()).failures.isEmpty());
    const RunResult withSub = RunPhotoRename(tree.root(), {0, FileType::Jpeg, true, false}, exif.reader());
    ASSERT_EQ(withSub.failures.size(), 1);
    // The name is shown with the bad byte read as a Latin-1 letter, E9 as é, so the user can
    // recognise the folder.
    EXPECT_TRUE(withSub.failures[0].startsWith(QStringLiteral("Fotos\u00e9: the folder name is not valid UTF-8")))
        << withSub.failures[0].toStdString();
    rmdir(folder.constData());
}

TEST(PhotoRename, ClosingMessage)
{
    struct Row {
        const char *name;
        RunResult result;
        QString starts;
        bool warning;
    };
    // The warning is set when nothing was renamed and also when something was but a file failed;
    // files merely left alone do not set it, as the second row shows.
    const Row rows[] = {
        {"nothing found", {0, 0, 0, 0, {}}, "There are no files to rename.", true},
        {"renamed", {3, 2, 0, 1, {}}, "The rename process is completed.", false},
        {"nothing renamed", {3, 0, 1, 2, {}}, "No file was renamed.", true},
        {"some failed", {2, 1, 0, 0, {"x.jpg: Permission denied"}}, "The rename process is completed.\n\n1 file",
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const RunMessage m = MessageFor(row.result);
        // Only the beginning is compared, since the names of failed files may follow it.
        EXPECT_TRUE(m.text.startsWith(row.starts)) << m.text.toStdString();
        EXPECT_EQ(m.warning, row.warning);
    }
}

#include "exif_jpeg.h"
#include "rename/glimvane/exif_dates.h"

TEST(PhotoRename, RealPicturesTaggedByExiftool)
{
    if (!renamers_test::HaveExiftool())
        GTEST_SKIP() << "exiftool is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + u'/';
    struct Photo {
        QString name;
        QStringList tags;
    };
    // Covers the order of the tags with real files: edited.jpg takes ModifyDate and scan.jpg takes
    // CreateDate, each over DateTimeOriginal. orig.jpg has its EXIF numbers in big-endian order,
    // which the hand-made blocks below do not cover.
    const Photo photos[] = {
        {"IMG_1.JPG", {"ModifyDate=2008:02:23 16:55:04"}},
        {"edited.jpg", {"ModifyDate=2009:01:01 00:00:00", "DateTimeOriginal=2008:02:23 16:55:05"}},
        {"scan.jpg", {"CreateDate=2007:05:06 07:08:09", "DateTimeOriginal=2001:01:01 01:01:01"}},
        {"orig.jpg", {"DateTimeOriginal=2006:01:02 03:04:05", "ExifByteOrder=Big-endian"}},
        {"burst1.jpg", {"DateTimeOriginal=2005:05:05 05:05:05"}},
        {"burst2.jpg", {"DateTimeOriginal=2005:05:05 05:05:05"}},
        {"plain.jpg", {}},
    };
    for (const Photo &p : photos)
        ASSERT_TRUE(renamers_test::MakeJpeg(root + p.name, p.tags)) << p.name.toStdString();

    const RunResult result = RunPhotoRename(root, {9, FileType::Jpeg, false, false}, MakeExifDateReader());
    // The seven found are the six renamed and plain.jpg, which has no date and is skipped.
    EXPECT_EQ(result.found, 7);
    EXPECT_EQ(result.renamed, 6);
    EXPECT_EQ(result.skipped, 1);
    // The name with "-1" comes first because a hyphen sorts before a dot.
    EXPECT_EQ(QDir(root).entryList(QDir::Files, QDir::Name),
              (QStringList{"2005-05-05 05-05-05-1.jpg", "2005-05-05 05-05-05.jpg", "2006-01-02 03-04-05.jpg",
                           "2007-05-06 07-08-09.jpg", "2008-02-23 16-55-04.jpg", "2009-01-01 00-00-00.jpg",
                           "plain.jpg"}));
}

namespace {

// A JPEG head with an APP1 "Exif" block around the given little-endian TIFF
// bytes; the picture data itself is not needed by the reader.
QByteArray JpegWithTiff(const QByteArray &tiff)
{
    // The length is given because the text contains zero bytes; without it the array would end
    // after "Exif".
    QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The length field counts its own two bytes but not the marker before it. For cutEarly below,
    // 42 bytes of TIFF and 6 of "Exif" give 50.
    const int length = static_cast<int>(payload.size()) + 2;
    QByteArray out("\xFF\xD8\xFF\xE1", 4);
    // JPEG stores this length with the high byte first, unlike the little-endian TIFF data inside.
    out.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
    return out + payload + QByteArray("\xFF\xD9", 2);
}

// Low byte first: tag 306 is 0x0132 and becomes 32 01.
QByteArray Le16(int v)
{
    return QByteArray(1, static_cast<char>(v & 0xFF)) + QByteArray(1, static_cast<char>((v >> 8) & 0xFF));
}

QByteArray Le32(quint32 v)
{
    return Le16(static_cast<int>(v & 0xFFFF)) + Le16(static_cast<int>(v >> 16));
}

// One directory entry of 12 bytes. The last field holds the value itself only if it fits in four
// bytes, otherwise its offset from the start of the TIFF data; the date of 20 bytes is given as
// offset 8.
QByteArray Entry(int tag, int type, quint32 count, quint32 value)
{
    return Le16(tag) + Le16(type) + Le32(count) + Le32(value);
}

} // namespace

TEST(PhotoRename, DamagedExifBeforeTheFirstRationalFailsThePicture)
{
    // 19 characters and the closing zero, which the count of an EXIF text includes.
    const QByteArray date("2008:02:23 16:55:04\0", 20);
    // Date text at 8, IFD0 at 28 claiming two entries where only one fits.
    const QByteArray cutEarly = QByteArray("II*\0", 4) + Le32(28) + date + Le16(2) + Entry(306, 2, 20, 8);
    // Date text at 8, a rational at 28, IFD0 at 36: the rational comes
    // first, the entry cut off comes after it.
    const QByteArray cutLate = QByteArray("II*\0", 4) + Le32(36) + date + Le32(72) + Le32(1) + Le16(3)
        + Entry(282, 5, 1, 28) + Entry(306, 2, 20, 8);

    struct Row {
        const char *name;
        QByteArray tiff;
        bool checkedOk;
    };
    // The date can be read in both pictures. What decides is whether a rational was met before the
    // damage.
    const Row rows[] = {
        {"cut before any rational", cutEarly, false},
        {"cut after a rational", cutLate, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString path = dir.path() + "/IMG_1.JPG";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(JpegWithTiff(row.tiff));
        // Closed before the readers open the path, so that they find all bytes on disk.
        f.close();

        tamso::cExifReader tolerant;
        tolerant.LoadPic(path);
        EXPECT_EQ(tolerant.Tag(306).toString(), QStringLiteral("2008:02:23 16:55:04")) << "the suite's reader keeps it";
        cGlimvaneExifReader checked;
        EXPECT_EQ(checked.LoadPicChecked(path), row.checkedOk);

        // Force is off, so a picture the checked reader refuses keeps its name instead of getting
        // one from its file date.
        RunPhotoRename(dir.path(), {}, MakeExifDateReader());
        // Ties the reader's answer to the run: the new name exists just in the row where the check
        // passed.
        EXPECT_EQ(QFile::exists(dir.path() + "/080223-165504.jpg"), row.checkedOk);
    }
}
