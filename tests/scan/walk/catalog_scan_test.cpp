#include "tests/scan/walk/scan_test_support.h"

#include "catalog/catalog_file.h"
#include "common/services.h"
#include "scan/volumes/file_search.h"
#include "tests/archives/hostile_archives.h"
#include "tests/rename/exif_jpeg.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QBuffer>
#include <QImage>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

namespace tamso::testing {
namespace {

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.work.isValid());
        root = rig.work.filePath(QStringLiteral("disc"));
        QDir().mkpath(root);
    }

    QString Path(const QString &relative) const { return root + u'/' + relative; }
    void Mkdir(const QString &relative) { QDir().mkpath(Path(relative)); }
    void Touch(const QString &relative, const QByteArray &bytes = "x") { WriteFile(Path(relative), bytes); }

    ScanRig rig;
    QString root;
};

// The generated disc of the end-to-end test: every kind of file a reader
// handles, and the things a POSIX disc holds that a Windows one does not.
class EndToEndScanTest : public ScanTest {
protected:
    void SetUp() override
    {
        ScanTest::SetUp();
        Mkdir(QStringLiteral("music"));
        ASSERT_TRUE(RunTool(QStringLiteral("ffmpeg"),
                            {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-metadata",
                             "title=Tune", "-metadata", "artist=Band", "-metadata", "album=Disc", "-id3v2_version",
                             "3", "-write_id3v1", "1", Path("music/song.mp3")}));
        Mkdir(QStringLiteral("video"));
        ASSERT_TRUE(RunTool(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i",
                                                       "testsrc=size=160x120:rate=10:duration=2", "-pix_fmt",
                                                       "yuv420p", Path("video/clip.mp4")}));
        Mkdir(QStringLiteral("pics"));
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        ASSERT_TRUE(photo.save(Path("pics/photo.jpg"), "JPG"));
        QImage bitmap(30, 20, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        ASSERT_TRUE(bitmap.save(Path("pics/old.bmp"), "BMP"));
        Mkdir(QStringLiteral("arch"));
        Touch(QStringLiteral("arch/a.txt"), "alpha");
        Touch(QStringLiteral("arch/b.txt"), "beta beta");
        ASSERT_TRUE(RunTool(QStringLiteral("zip"), {"-q", "bundle.zip", "a.txt", "b.txt"}, Path("arch")));
        ASSERT_TRUE(RunTool(QStringLiteral("gcab"), {"-c", "one.cab", "a.txt"}, Path("arch")));
        ASSERT_TRUE(RunTool(QStringLiteral("gcab"), {"-c", "two.cab", "a.txt", "b.txt"}, Path("arch")));
        Mkdir(QStringLiteral("docs"));
        Touch(QStringLiteral("docs/readme.txt"), "lower");
        Touch(QStringLiteral("docs/README.TXT"), "upper case");
        Touch(QStringLiteral("docs/back\\slash.txt"));
        Mkdir(QStringLiteral("docs/.hidden"));
        Touch(QStringLiteral("docs/.hidden/inside.txt"));
        Touch(QStringLiteral("docs/.dotfile"));
        Mkdir(QStringLiteral("empty"));
        ASSERT_EQ(::symlink("..", Path("docs/loop").toLocal8Bit().constData()), 0);
        ASSERT_EQ(::mkfifo(Path("docs/pipe.mp3").toLocal8Bit().constData(), 0644), 0);
        // Sparse files of 5,000,000,000 bytes (no blocks used) that the
        // readers must not read through.
        for (const char *name : {"big.bin", "big.zip", "big.jpg"}) {
            QFile big(Path(QString::fromLatin1(name)));
            ASSERT_TRUE(big.open(QIODevice::WriteOnly));
            ASSERT_TRUE(big.resize(5000000000LL));
        }

        ScanOptions &o = rig.scan.options;
        o.indexMp3 = o.indexPicture = o.indexZip = o.indexCab = o.indexVideo = true;
        o.thumbPicture = o.thumbVideo = true;
    }
};

TEST_F(EndToEndScanTest, RecordsEveryFolderAndFileWithItsDetails)
{
    ASSERT_TRUE(rig.Scan(root));
    const CatalogRecord &record = rig.catalog.record;

    // Folders in depth-first pre-order, sorted by name, the root with its
    // separator; the link to a folder is recorded but not entered, the
    // hidden folder is left out.
    QStringList paths;
    for (const FolderEntry &f : record.folders)
        paths << f.path.mid(root.size());
    EXPECT_EQ(paths, QStringList({"/", "/arch/", "/docs/", "/docs/loop/", "/empty/", "/music/", "/pics/", "/video/"}));
    EXPECT_EQ(record.folders[0].date, 0);
    EXPECT_GT(record.folders[1].date, 0);
    EXPECT_EQ(record.header.lastFolderIndex, record.folders.size() - 1);
    EXPECT_EQ(record.header.fileCount, CountFiles(record));
    EXPECT_EQ(record.header.volumeLabel, "TESTVOL");
    EXPECT_EQ(record.header.serialNumber, QString::number(qint32(0x1234ABCD)));
    EXPECT_EQ(record.header.diskSpace, "10.00 GB");
    EXPECT_EQ(rig.main.treeNodes, int(record.folders.size()));
    EXPECT_TRUE(FindFolder(record, "/docs/loop/")->files.empty());
    EXPECT_TRUE(FindFolder(record, "/empty/")->files.empty());

    const FolderEntry *top = FindFolder(record, root + "/");
    ASSERT_NE(top, nullptr);
    for (const char *name : {"big.bin", "big.zip", "big.jpg"}) {
        ASSERT_NE(FindFile(*top, QString::fromLatin1(name)), nullptr);
        EXPECT_EQ(FindFile(*top, QString::fromLatin1(name))->size, "5,000,000,000");
        EXPECT_TRUE(FindFile(*top, QString::fromLatin1(name))->duration.isEmpty());
        EXPECT_TRUE(FindFile(*top, QString::fromLatin1(name))->archiveEntries.empty());
    }

    const FolderEntry *docs = FindFolder(record, "/docs/");
    QStringList names;
    for (const FileEntry &f : docs->files)
        names << f.name;
    EXPECT_EQ(names, QStringList({"back\\slash.txt", "pipe.mp3", "README.TXT", "readme.txt"}));
    EXPECT_EQ(FindFile(*docs, "README.TXT")->size, "10");
    EXPECT_TRUE(FindFile(*docs, "pipe.mp3")->duration.isEmpty()); // never opened

    const FileEntry *song = FindFile(*FindFolder(record, "/music/"), "song.mp3");
    EXPECT_EQ(song->duration, "00:00:03");
    EXPECT_EQ(song->title, "Tune");
    EXPECT_EQ(song->artist, "Band");
    EXPECT_EQ(song->album, "Disc");

    const FolderEntry *pics = FindFolder(record, "/pics/");
    EXPECT_EQ(FindFile(*pics, "photo.jpg")->dimensions, "64 x 48");
    EXPECT_EQ(FindFile(*pics, "old.bmp")->dimensions, "30 x 20");
    const FileEntry *clip = FindFile(*FindFolder(record, "/video/"), "clip.mp4");
    EXPECT_EQ(clip->dimensions, "160 x 120");
    EXPECT_EQ(clip->duration, "00:00:02");
    EXPECT_TRUE(rig.thumbnailCalls.contains("picture " + root + "/pics/photo.jpg"));
    EXPECT_TRUE(rig.thumbnailCalls.contains("picture " + root + "/video/clip.mp4"));

    const FolderEntry *arch = FindFolder(record, "/arch/");
    ASSERT_EQ(FindFile(*arch, "bundle.zip")->archiveEntries.size(), 2u);
    EXPECT_EQ(FindFile(*arch, "bundle.zip")->archiveEntries[1].path, "b.txt");
    EXPECT_EQ(FindFile(*arch, "bundle.zip")->archiveEntries[1].size, 9);
    // Each cabinet gets its own entries from the first on.
    EXPECT_EQ(FindFile(*arch, "one.cab")->archiveEntries.size(), 1u);
    EXPECT_EQ(FindFile(*arch, "two.cab")->archiveEntries.size(), 2u);
    EXPECT_EQ(rig.catalog.cabEntryCounter, -1);

    EXPECT_FALSE(rig.busy.IsBusy());
    EXPECT_FALSE(rig.progress.shown);
}

TEST_F(EndToEndScanTest, SavedCatalogReopensWithTheSameRecords)
{
    ASSERT_TRUE(rig.Scan(root));
    const CatalogRecord scanned = rig.catalog.record;
    // The scan appended its records as the catalog file stores them: what
    // it saves is what the writer makes of the same records expanded.
    ASSERT_NE(scanned.folders.Compact(), nullptr);
    CatalogRecord expanded;
    expanded.header = scanned.header;
    expanded.folders = scanned.folders.ExpandedCopy();
    EXPECT_EQ(SerialiseCatalogRecord(scanned), SerialiseCatalogRecord(expanded));
    QString target = rig.work.filePath("disc");
    CatalogOperations ops(rig.ops);
    ASSERT_TRUE(ops.SaveCatalog(target));
    EXPECT_EQ(target, rig.work.filePath("disc.tmc"));

    rig.catalog.currentCatalogPath.clear(); // as if another catalog were open
    QString opened = target;
    ASSERT_TRUE(ops.OpenCatalog(opened));
    EXPECT_EQ(rig.catalog.record, scanned);
    EXPECT_EQ(rig.catalog.folderCount, double(scanned.folders.size() - 1));
    EXPECT_TRUE(rig.main.loaded);
}

TEST_F(ScanTest, HiddenEntriesFollowTheOption)
{
    Touch(QStringLiteral(".dot"));
    Touch(QStringLiteral("plain"));
    Mkdir(QStringLiteral(".config"));
    Touch(QStringLiteral(".config/inner"));
    for (const bool withHidden : {false, true}) {
        SCOPED_TRACE(withHidden);
        rig.scan.options.indexHidden = withHidden;
        ASSERT_TRUE(rig.Scan(root));
        EXPECT_EQ(rig.catalog.record.folders.size(), withHidden ? 2u : 1u);
        EXPECT_EQ(rig.catalog.fileCount, withHidden ? 3 : 1);
        // Hidden files are counted for the bar either way (those of hidden
        // folders only when the folders are walked); the bar ends full.
        const QString total = withHidden ? QStringLiteral("3") : QStringLiteral("2");
        EXPECT_TRUE(rig.progress.log.contains("progress max " + total));
        EXPECT_EQ(rig.progress.log.filter("progress value").last(), "progress value " + total);
        rig.progress.log.clear();
    }
}

// A progress window on which every move of the bar takes longer than the
// scan waits between its updates, so the scan updates it between any two.
class SlowBarProgressWindow : public FakeProgressWindow {
public:
    void SetProgressValue(double value) override
    {
        FakeProgressWindow::SetProgressValue(value);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
};

TEST_F(ScanTest, WhileCountingTheBarShowsTheTopLevelFolderBeingCounted)
{
    for (int i = 0; i < 3; ++i) {
        Mkdir(QStringLiteral("d%1/inner").arg(i));
        Touch(QStringLiteral("d%1/f.txt").arg(i));
        Touch(QStringLiteral("d%1/inner/g.txt").arg(i));
    }
    SlowBarProgressWindow progress;
    rig.scan.progress = &progress;
    ASSERT_TRUE(rig.Scan(root));
    // Three subfolders and the root: the bar runs 0 of 4, then 1, 2, 3, and
    // never goes back while the folders below are counted, until the count
    // is done and the bar is set up for the walk.
    const QStringList &log = progress.log;
    const qsizetype counting = log.indexOf("progress max 4");
    ASSERT_GE(counting, 0) << log.join(", ").toStdString();
    QList<int> values;
    for (qsizetype i = counting + 1; i < log.size() && !log[i].startsWith("progress max "); ++i)
        if (log[i].startsWith("progress value "))
            values << log[i].mid(15).toInt();
    ASSERT_FALSE(values.isEmpty());
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << log.join(", ").toStdString();
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), 3);
}

TEST_F(ScanTest, ReaderFailureCostsOnlyThatFilesDetails)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(Path("a.png"), "PNG"));
    ASSERT_TRUE(picture.save(Path("b.png"), "PNG"));
    rig.scan.options.indexPicture = rig.scan.options.thumbPicture = true;
    rig.scan.makeThumbnail = [&](const QString &path, bool) {
        if (path.endsWith("a.png"))
            throw std::bad_alloc(); // a damaged file that asks for too much memory
    };
    ASSERT_TRUE(rig.Scan(root));
    ASSERT_EQ(rig.catalog.record.folders[0].files.size(), 2u);
    // The failing thumbnail did not take the scan, nor the file's other details.
    EXPECT_EQ(rig.catalog.record.folders[0].files[0].dimensions, "8 x 6");
    EXPECT_EQ(rig.catalog.record.folders[0].files[1].dimensions, "8 x 6");
    EXPECT_TRUE(rig.prompts.messages.isEmpty());
}

TEST_F(ScanTest, PictureDateFallsBackToTheExifDates)
{
    if (!renamers_test::HaveExiftool())
        GTEST_SKIP() << "exiftool is not installed";
    // exiftool's names: ModifyDate is tag 306, CreateDate 36868,
    // DateTimeOriginal 36867.
    const struct {
        const char *name;
        QStringList tags;
        const char *date;
    } cases[] = {
        {"all.jpg",
         {"ModifyDate=2001:01:01 01:01:01", "CreateDate=2002:02:02 02:02:02", "DateTimeOriginal=2003:03:03 03:03:03"},
         "2001/01/01 01:01:01"},
        {"digitized.jpg", {"CreateDate=2002:02:02 02:02:02", "DateTimeOriginal=2003:03:03 03:03:03"},
         "2002/02/02 02:02:02"},
        {"original.jpg", {"DateTimeOriginal=2003:03:03 03:03:03"}, "2003/03/03 03:03:03"},
        {"plain.jpg", {}, ""},
    };
    for (const auto &c : cases)
        ASSERT_TRUE(renamers_test::MakeJpeg(Path(QString::fromLatin1(c.name)), c.tags)) << c.name;
    rig.scan.options.indexPicture = true;
    ASSERT_TRUE(rig.Scan(root));
    const FolderEntry &top = rig.catalog.record.folders[0];
    for (const auto &c : cases) {
        const FileEntry *file = FindFile(top, QString::fromLatin1(c.name));
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_EQ(file->pictureDate, QString::fromLatin1(c.date)) << c.name;
        EXPECT_EQ(file->dimensions, "8 x 8") << c.name;
    }
}

TEST_F(ScanTest, StopRequestClosesTheCatalog)
{
    for (int i = 0; i < 4; ++i) {
        Mkdir(QStringLiteral("d%1").arg(i));
        for (int j = 0; j < 3; ++j)
            Touch(QStringLiteral("d%1/f%2").arg(i).arg(j));
    }
    struct Case {
        const char *phase;
    };
    for (const Case c : {Case{"Scanning... "}, Case{"Indexing..."}}) {
        SCOPED_TRACE(c.phase);
        rig.progress.stopInPhase = QString::fromLatin1(c.phase);
        rig.progress.stopAfterUpdates = 0;
        rig.progress.log.clear();
        QString source = root;
        EXPECT_TRUE(rig.Scan(source)); // the source was fine; the stop is the user's
        EXPECT_EQ(rig.catalog.record.folders.size(), 1u);
        EXPECT_TRUE(rig.catalog.record.folders[0].files.empty());
        EXPECT_EQ(rig.main.treeNodes, 0);
        EXPECT_FALSE(rig.busy.IsBusy());
        EXPECT_FALSE(rig.progress.shown);
        EXPECT_TRUE(rig.prompts.messages.isEmpty());
        rig.progress.stopAfterUpdates = -1;
    }
}

// The MP3 frame search reads a file without a frame to its end: a stop asked
// for meanwhile is taken between its reads, not after the whole file.
TEST_F(ScanTest, StopIsTakenWhileAReaderWorksThroughAHugeFile)
{
    {
        // 256 GB of zeros in a sparse file: minutes to read through.
        QFile huge(Path(QStringLiteral("image.mp3")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        if (!huge.resize(256LL << 30))
            GTEST_SKIP() << "the temporary folder takes no sparse file of 256 GB";
    }
    rig.scan.options.indexMp3 = true;
    // The first update of the walk comes before the file is opened; the next
    // one, 30 ms on, pulls the stop.
    rig.progress.stopInPhase = QStringLiteral("Indexing...");
    rig.progress.stopAfterUpdates = 1;
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(rig.Scan(root));
    EXPECT_LT(timer.elapsed(), 10000) << "the stop waited for the reader";
    EXPECT_EQ(rig.main.treeNodes, 0); // stopped: the catalog is closed
    EXPECT_FALSE(rig.busy.IsBusy());
}

// A hostile 7-Zip file of a few bytes costs the scan a message, not its
// memory: the listing runs in a worker with limits, the file is recorded
// without entries, and the scan goes on to the next file.
TEST_F(ScanTest, HostileArchiveIsListedAsDamagedAndTheScanGoesOn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory leaves no room for the worker's memory limit";
#endif
    Touch(QStringLiteral("hostile.7z"), BuildHostileSevenZip());
    Touch(QStringLiteral("z.txt"), "after");
    rig.scan.options.index7Zip = true;
    QString source = root;
    DataCollection collection(rig.scan);
    ASSERT_TRUE(collection.GetSource(source));
    const CatalogRecord &record = rig.catalog.record;
    ASSERT_EQ(record.folders.size(), 1u);
    ASSERT_NE(FindFile(record.folders[0], "hostile.7z"), nullptr);
    EXPECT_TRUE(FindFile(record.folders[0], "hostile.7z")->archiveEntries.empty());
    EXPECT_NE(FindFile(record.folders[0], "z.txt"), nullptr);
    ASSERT_EQ(collection.Messages().size(), 1);
    EXPECT_TRUE(collection.Messages()[0].contains(Path("hostile.7z")));
    struct rusage self {}, children {};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    EXPECT_LT(self.ru_maxrss, 1024 * 1024) << "kilobytes";
    EXPECT_LT(children.ru_maxrss, 2 * 1024 * 1024) << "kilobytes";
}

TEST_F(ScanTest, SourceChecksRefuseWithTheirMessage)
{
    struct Case {
        bool withVolumes;
        QString path;
        QString message;
    };
    const QString missing = Path("gone");
    const Case cases[] = {
        {false, root, "Please insert a disk into drive " + root + "."},
        {true, missing, "Unable to perform requested operation.\r\n\r\nThe '" + missing
                            + "' path is no longer exists on drive /."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ScanRig local;
        if (!c.withVolumes) {
            local.scan.sources.volumes.clear();
            local.scan.sources.drives.clear();
        }
        QString path = c.path;
        EXPECT_FALSE(local.Scan(path));
        ASSERT_EQ(local.prompts.messages.size(), 1);
        EXPECT_EQ(local.prompts.messages[0], c.message);
        EXPECT_EQ(local.main.status[1], "Ready");
        EXPECT_FALSE(local.busy.IsBusy());
    }
}

// A small bitmap file, for a reader that must reach a file the walk found.
QByteArray BitmapBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

void WriteAt(int dirFd, const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::openat(dirFd, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
}

TEST_F(ScanTest, FoldersPastThePathLimitAreWalked)
{
    // 20 levels of 250-byte names: the deepest folders lie well past the
    // 4096 bytes a path may have, so they can only be reached relative to
    // their parents.
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    QString expectedPath = root + u'/';
    for (int level = 0; level < 20; ++level) {
        const QByteArray name = QByteArray::number(level).rightJustified(2, '0') + QByteArray(248, 'd');
        ASSERT_EQ(::mkdirat(fd, name.constData(), 0755), 0);
        const int child = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(child, 0);
        fd = child;
        expectedPath += QString::fromLatin1(name) + u'/';
    }
    WriteAt(fd, "deep.txt", "bottom");
    WriteAt(fd, "deep.bmp", BitmapBytes(7, 5));
    ::close(fd);
    ASSERT_GT(expectedPath.toUtf8().size(), 4096);

    rig.scan.options.indexPicture = true;
    ASSERT_TRUE(rig.Scan(root));
    const CatalogRecord &record = rig.catalog.record;
    ASSERT_EQ(record.folders.size(), 21u);
    EXPECT_EQ(record.folders.back().path, expectedPath);
    ASSERT_EQ(record.folders.back().files.size(), 2u);
    EXPECT_EQ(record.folders.back().files[1].name, "deep.txt");
    EXPECT_EQ(record.folders.back().files[1].size, "6");
    EXPECT_EQ(record.folders.back().files[0].dimensions, "7 x 5"); // the reader reached it too
    EXPECT_EQ(record.header.fileCount, 2);
    EXPECT_TRUE(rig.prompts.messages.isEmpty()) << rig.prompts.messages.join('\n').toStdString();

    // A tree the usual tools cannot remove either.
    ASSERT_TRUE(RunTool(QStringLiteral("rm"), {"-rf", root}));
}

// A progress window that runs a step when the walk begins, after the count
// has listed the tree: what changes on the disc then is what a long scan of
// a busy folder meets.
class PhaseHookProgressWindow : public FakeProgressWindow {
public:
    std::function<void()> atIndexing;
    void SetPhase(const QString &text) override
    {
        FakeProgressWindow::SetPhase(text);
        if (text == QLatin1String("Indexing...") && atIndexing)
            atIndexing();
    }
};

TEST_F(ScanTest, FilesTurnedIntoFifosOrEmptiedAfterTheCountAreNotRead)
{
    // Each file is a regular file with content when the count lists it and
    // something no reader may open when the walk reaches it.
    struct Case {
        const char *name;
        bool fifo; // else emptied
    };
    const Case cases[] = {{"song.mp3", true}, {"photo.jpg", true}, {"pack.zip", true},
                          {"clip.mp4", true}, {"tune.mp3", false}, {"shot.png", false}};
    for (const Case &c : cases)
        Touch(QString::fromLatin1(c.name), QByteArray(4096, '\xff'));
    Touch(QStringLiteral("z.txt"), "after");

    PhaseHookProgressWindow progress;
    progress.atIndexing = [&] {
        for (const Case &c : cases) {
            const QByteArray native = QFile::encodeName(Path(QString::fromLatin1(c.name)));
            if (c.fifo) {
                ASSERT_EQ(::unlink(native.constData()), 0);
                ASSERT_EQ(::mkfifo(native.constData(), 0644), 0);
            } else {
                ASSERT_EQ(::truncate(native.constData(), 0), 0);
            }
        }
    };
    rig.scan.progress = &progress;
    ScanOptions &o = rig.scan.options;
    o.indexMp3 = o.indexPicture = o.indexZip = o.indexVideo = true;

    // A reader that opened a FIFO would wait for a writer for ever: after a
    // wide margin a watcher plays the writer, so that the test fails rather
    // than hangs.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> rescued{false};
    std::thread watcher([&] {
        std::unique_lock lock(mutex);
        if (done.wait_for(lock, std::chrono::seconds(30), [&] { return finished; }))
            return;
        while (!finished) {
            lock.unlock();
            for (const Case &c : cases) {
                const int fd = ::open(QFile::encodeName(Path(QString::fromLatin1(c.name))).constData(),
                                      O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    rescued = true;
                    ::close(fd);
                }
            }
            lock.lock();
            done.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished; });
        }
    });
    QString source = root;
    DataCollection collection(rig.scan);
    const bool scanned = collection.GetSource(source);
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    watcher.join();

    ASSERT_TRUE(scanned);
    EXPECT_FALSE(rescued) << "a reader opened a FIFO and waited on it";
    const FolderEntry &folder = rig.catalog.record.folders[0];
    EXPECT_EQ(folder.files.size(), std::size(cases) + 1);
    EXPECT_NE(FindFile(folder, "z.txt"), nullptr);
    // Neither is something the scan failed to read.
    EXPECT_TRUE(collection.Messages().isEmpty()) << collection.Messages().join('\n').toStdString();
}

// A catalog keeps a folder's path in at most 65,535 bytes: folders nested
// deeper are left out, said so, and the rest of the scan can still be saved
// and read back.
TEST_F(ScanTest, FoldersTooDeepForACatalogAreLeftOutAndTheCatalogStillSaves)
{
    Mkdir(QStringLiteral("a"));
    int fd = ::open(QFile::encodeName(Path("a")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    QString path = Path("a") + u'/';
    qsizetype fitting = 0; // levels whose path fits
    for (int level = 0; level < 300; ++level) {
        const QByteArray name = QByteArray::number(level).rightJustified(3, '0') + QByteArray(247, 'd');
        ASSERT_EQ(::mkdirat(fd, name.constData(), 0755), 0);
        WriteAt(fd, "here.txt", "x");
        const int child = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(child, 0);
        fd = child;
        path += QString::fromLatin1(name) + u'/';
        if (path.toUtf8().size() <= 65535)
            ++fitting;
    }
    WriteAt(fd, "bottom.txt", "x");
    ::close(fd);
    ASSERT_LT(fitting, 300);
    // After the deep branch: the walk must still be in step with the count.
    Mkdir(QStringLiteral("b"));
    Touch(QStringLiteral("b/after.txt"), "after");

    ASSERT_TRUE(rig.Scan(root));
    const CatalogRecord &record = rig.catalog.record;
    // The root, a, the levels that fit, and b.
    ASSERT_EQ(record.folders.size(), std::size_t(fitting + 3));
    for (const FolderEntry &folder : record.folders)
        EXPECT_LE(folder.path.toUtf8().size(), 65535);
    const FolderEntry &last = record.folders[std::size_t(fitting + 1)];
    ASSERT_EQ(last.files.size(), 1u);
    EXPECT_EQ(last.files[0].name, "here.txt");
    const FolderEntry &b = record.folders.back();
    EXPECT_EQ(b.path, Path("b/"));
    ASSERT_EQ(b.files.size(), 1u);
    EXPECT_EQ(b.files[0].name, "after.txt");
    EXPECT_EQ(record.header.fileCount, double(fitting + 2)); // here.txt in a and each level kept, after.txt
    ASSERT_EQ(rig.prompts.messages.size(), 1);
    EXPECT_TRUE(rig.prompts.messages[0].contains("Folder not recorded (File name too long): " + root + "/a/000"))
        << rig.prompts.messages[0].toStdString();

    const QString file = rig.work.filePath(QStringLiteral("deep.tmc"));
    CatalogFileStatus status;
    ASSERT_TRUE(WriteCatalogFile(file, record, QString(), false, &status)) << status.message.toStdString();
    CatalogRecord read;
    QString thumbnails;
    ASSERT_TRUE(ReadCatalogFile(file, read, thumbnails, true, &status)) << status.message.toStdString();
    EXPECT_EQ(read.folders.size(), record.folders.size());

    ASSERT_TRUE(RunTool(QStringLiteral("rm"), {"-rf", root}));
}

// The walk holds a descriptor for every level it is in: a tree nested
// deeper than the process's soft descriptor limit is still walked whole.
TEST_F(ScanTest, NestingDeeperThanTheDescriptorLimitIsWalkedWhole)
{
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 512)
        GTEST_SKIP() << "the hard descriptor limit leaves no room above the soft one";
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &saved); });

    QString relative = QStringLiteral("n");
    for (int level = 1; level < 150; ++level)
        relative += QStringLiteral("/n");
    Mkdir(relative);
    Touch(relative + QStringLiteral("/bottom.txt"));
    ASSERT_TRUE(rig.Scan(root));
    const CatalogRecord &record = rig.catalog.record;
    ASSERT_EQ(record.folders.size(), 151u);
    EXPECT_EQ(record.folders.back().path, Path(relative + u'/'));
    ASSERT_EQ(record.folders.back().files.size(), 1u);
    EXPECT_TRUE(rig.prompts.messages.isEmpty()) << rig.prompts.messages.join('\n').toStdString();
}

// A path of thousands of characters in the closing box keeps its start and
// its end, and the box stays a box.
TEST_F(ScanTest, LongPathsAreShortenedInTheClosingBox)
{
    QString relative = QStringLiteral("x");
    for (int level = 0; level < 12; ++level)
        relative += u'/' + QString(240, QChar(u'a' + level));
    Mkdir(relative);
    const QString song = relative + QStringLiteral("/song.mp3");
    Touch(song, QByteArray(1024, '\xff'));
    PhaseHookProgressWindow progress;
    progress.atIndexing = [&] { ASSERT_TRUE(QFile::remove(Path(song))); }; // gone before it is read
    rig.scan.progress = &progress;
    rig.scan.options.indexMp3 = true;
    ASSERT_TRUE(rig.Scan(root));
    ASSERT_EQ(rig.prompts.messages.size(), 1);
    const QStringList lines = rig.prompts.messages[0].split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].startsWith("File not read (No such file or directory): " + root + "/x/aaa"));
    EXPECT_TRUE(lines[2].endsWith(QString(40, u'l') + "/song.mp3"));
    EXPECT_TRUE(lines[2].contains("..."));
    EXPECT_LT(lines[2].size(), 400);
}

TEST_F(ScanTest, NamesThatAreNotUtf8KeepTheirWindowsReadingAndAreListed)
{
    const QByteArray file = "caf\xe9.bmp";   // Windows-1252 bytes, not UTF-8
    const QByteArray folder = "M\xfcller";
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    WriteAt(fd, file, BitmapBytes(3, 2));
    ASSERT_EQ(::mkdirat(fd, folder.constData(), 0755), 0);
    const int sub = ::openat(fd, folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(sub, 0);
    WriteAt(sub, "inside.txt", "abc");
    ::close(sub);
    ::close(fd);

    rig.scan.options.indexPicture = true;
    QString source = root;
    DataCollection collection(rig.scan);
    ASSERT_TRUE(collection.GetSource(source));
    const CatalogRecord &record = rig.catalog.record;
    ASSERT_EQ(record.folders.size(), 2u);
    ASSERT_EQ(record.folders[0].files.size(), 1u);
    EXPECT_EQ(record.folders[0].files[0].name, QString::fromUtf8("café.bmp"));
    EXPECT_EQ(record.folders[0].files[0].dimensions, "3 x 2");
    EXPECT_EQ(record.folders[1].path, root + QString::fromUtf8("/Müller/"));
    ASSERT_EQ(record.folders[1].files.size(), 1u);
    EXPECT_EQ(record.folders[1].files[0].name, "inside.txt");

    const QStringList expected = {
        QString::fromUtf8("Name not valid UTF-8, read as Windows-1252: ") + root + QString::fromUtf8("/café.bmp"),
        QString::fromUtf8("Name not valid UTF-8, read as Windows-1252: ") + root + QString::fromUtf8("/Müller/"),
    };
    EXPECT_EQ(collection.Messages(), expected);
    EXPECT_FALSE(collection.Lacking());
    ASSERT_EQ(rig.prompts.messages.size(), 1);
    EXPECT_TRUE(rig.prompts.messages[0].contains(expected[1]));
    // Both are in the catalog: the message does not say it lacks them.
    EXPECT_TRUE(rig.prompts.messages[0].startsWith("The scan finished with these messages."))
        << rig.prompts.messages[0].toStdString();
}

// What a user without rights to parts of a disc gets: every folder and file
// the scan could not read is named in its messages, and nothing it could not
// read is recorded as if it had been read.  With the readers off the walk
// does not open the folders again, and says the same of them.
void ExpectUnreadablePartsReported(const QString &root)
{
    for (const bool readers : {true, false}) {
        SCOPED_TRACE(readers ? "readers on" : "readers off");
        ScanRig rig;
        rig.scan.options.indexMp3 = readers;
        QString source = root;
        DataCollection collection(rig.scan);
        ASSERT_TRUE(collection.GetSource(source));
        const CatalogRecord &record = rig.catalog.record;
        QStringList paths;
        for (const FolderEntry &f : record.folders)
            paths << f.path.mid(root.size());
        EXPECT_EQ(paths, QStringList({"/", "/listonly/", "/locked/", "/open/"}));
        EXPECT_EQ(FindFolder(record, "/open/")->files.size(), 1u);
        EXPECT_TRUE(FindFolder(record, "/locked/")->files.empty());
        EXPECT_TRUE(FindFolder(record, "/listonly/")->files.empty());
        ASSERT_NE(FindFile(record.folders[0], "song.mp3"), nullptr); // listed, its tags not read

        QStringList expected = {
            "Not read (Permission denied): " + root + "/listonly/inner.txt",
            "Folder not read (Permission denied): " + root + "/locked/",
        };
        if (readers)
            expected.prepend("File not read (Permission denied): " + root + "/song.mp3");
        EXPECT_EQ(collection.Messages(), expected);
        EXPECT_TRUE(collection.Lacking());
        ASSERT_EQ(rig.prompts.messages.size(), 1);
        EXPECT_TRUE(rig.prompts.messages[0].startsWith("The scan could not read everything; the catalog lacks what is listed here."));
        for (const QString &line : expected)
            EXPECT_TRUE(rig.prompts.messages[0].contains(line)) << line.toStdString();
    }

    // A root that cannot be read: no empty catalog passed off as the disc.
    ScanRig other;
    QString source = root + "/locked";
    DataCollection lockedRoot(other.scan);
    ASSERT_TRUE(lockedRoot.GetSource(source));
    EXPECT_EQ(lockedRoot.Messages(), QStringList{"Folder not read (Permission denied): " + root + "/locked/"});
    ASSERT_EQ(other.prompts.messages.size(), 1);
}

// The half of UnreadablePartsAreReported that runs as "nobody" (started by it
// with the tree's path; skipped otherwise).
TEST(UnprivilegedScan, Child)
{
    const QByteArray root = qgetenv("TAMSO_UNREADABLE_ROOT");
    if (root.isEmpty())
        GTEST_SKIP() << "run by UnreadablePartsAreReported";
    ASSERT_NE(geteuid(), 0u);
    ExpectUnreadablePartsReported(QString::fromUtf8(root));
}

TEST_F(ScanTest, UnreadablePartsAreReported)
{
    Mkdir("open");
    Touch("open/a.txt");
    Mkdir("locked");
    Touch("locked/secret.txt");
    Mkdir("listonly");
    Touch("listonly/inner.txt");
    Touch("song.mp3");
    const QByteArray native = QFile::encodeName(root);
    ASSERT_EQ(::chmod((native + "/locked").constData(), 0), 0);
    ASSERT_EQ(::chmod((native + "/listonly").constData(), 0555 & ~0111), 0); // may list, may not enter
    ASSERT_EQ(::chmod((native + "/song.mp3").constData(), 0), 0);
    const auto restore = qScopeGuard([&] {
        ::chmod((native + "/locked").constData(), 0755);
        ::chmod((native + "/listonly").constData(), 0755);
    });

    if (geteuid() != 0) {
        ExpectUnreadablePartsReported(root);
        return;
    }
    // Root reads everything: the scan runs in a child that gives up its
    // rights, as the user "nobody".
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user \"nobody\" to run the scan as";
    for (const QString &path : {rig.work.path(), root, Path("open"), Path("open/a.txt"), Path("locked"),
                                Path("locked/secret.txt"), Path("listonly"), Path("listonly/inner.txt"),
                                Path("song.mp3")})
        ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(77);
        ::setenv("TAMSO_UNREADABLE_ROOT", native.constData(), 1);
        ::execl("/proc/self/exe", "catalog_scan_test", "--gtest_filter=UnprivilegedScan.Child", nullptr);
        ::_exit(78);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "could not change to the user \"nobody\"";
    if (WEXITSTATUS(status) == 78)
        GTEST_SKIP() << "the user \"nobody\" may not start the test program";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged scan failed (its output is above)";
}

TEST(LocalDateConverterTest, AgreesWithTheSystemsLocalTimeAcrossZoneChanges)
{
    // Europe/Berlin (set in main): summer time began 2021-03-28 01:00 UTC
    // and ended 2021-10-31 01:00 UTC.
    const int64_t spring = 1616893200, autumn = 1635642000;
    LocalDateConverter converter;
    for (const int64_t base : {spring, autumn, int64_t(0), int64_t(-2208988800) /* 1900 */, int64_t(4102444800)}) {
        for (const int64_t delta : {-3601, -901, -900, -1, 0, 1, 899, 900, 3599, 86399}) {
            const int64_t t = base + delta;
            SCOPED_TRACE(t);
            EXPECT_EQ(converter.OleDate(t), FileTimeToLocalDate(FileTimeFromUnix(t, 0)));
        }
    }
}

TEST(StoredSizeTextTest, GroupsByThreeWithCommas)
{
    struct Case {
        uint64_t bytes;
        const char *text;
    };
    for (const Case c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
                         Case{5000000000ULL, "5,000,000,000"},
                         Case{18446744073709551615ULL, "18,446,744,073,709,551,615"}})
        EXPECT_EQ(StoredSizeText(c.bytes), c.text);
}

} // namespace
} // namespace tamso::testing

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // stored sizes must not follow it
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
