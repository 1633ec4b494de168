/*
 * Runs SplitFile on real files in a temporary folder and checks the parts, the batch file and what
 * the user is told. FakeHost stands in for the window: it answers the confirmation, can ask for a
 * stop at a chosen progress call, and checks the order of calls while the split runs. Successful
 * splits are proved by running the batch and comparing the joined file with the original. Cases
 * that need a failing system call or a file size limit run in a child process and send their
 * outcome back as words.
 */
#include "splitter/split_file.h"

#include "batch_simulator.h"
#include "platform/whole_file.h"
#include "tests/fault_child.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <random>

#include <sys/syscall.h>

using namespace tamso::splitter;
using tamso::splitter::testing::RunBatch;

namespace {

// Scripts the answers of the window and records what the run told it.
class FakeHost : public SplitHost {
public:
    void ShowWarning(const QString &text) override { warnings << text; }
    bool ConfirmSplit(const QString &text) override
    {
        confirmations << text;
        return answerYes;
    }
    void ShowFailure(const QString &text) override
    {
        failures << text;
        // The run must therefore call ShowFailure before SetBusy(false).
        EXPECT_TRUE(busy) << "a failure is reported while the run is busy";
    }
    void SetBusy(bool on) override
    {
        // Each call has to change the state, starting from not busy, so a completed run counts
        // exactly two changes and a refused one none.
        EXPECT_NE(busy, on);
        busy = on;
        ++busyChanges;
    }
    void SetProgressMaximum(qint64 maximum) override { progressMaximum = maximum; }
    void ReportProgress(qint64 done) override
    {
        EXPECT_TRUE(busy);
        // Progress may stand still but not go back. As lastProgress is not reset, a host that is
        // used for a second split in the same process would fail here.
        EXPECT_GE(done, lastProgress);
        lastProgress = done;
        ++progressCalls;
        // The stop is raised from inside a progress call, so the run can notice it only when it
        // next asks StopRequested.
        if (stopAtCall > 0 && progressCalls == stopAtCall)
            stop = true;
    }
    bool StopRequested() const override { return stop; }

    bool answerYes = true;
    int stopAtCall = 0;  // 1-based progress call that presses Esc; 0 never
    bool stop = false;
    bool busy = false;
    int busyChanges = 0;
    int progressCalls = 0;
    qint64 progressMaximum = 0;
    qint64 lastProgress = 0;
    QStringList warnings, confirmations, failures;
};

// The test framework builds a new fixture for each test, so no files or recorded calls pass from
// one test to the next; the folder is removed with the fixture.
class SplitFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The confirmation text groups digits by locale, so the locale is fixed for the
        // comparison.
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
    }

    QString Path(const QString &relative) const { return dir.filePath(relative); }

    // A file of n bytes that no shift or reordering of blocks reproduces.
    QByteArray MakeFile(const QString &path, qint64 n)
    {
        QByteArray bytes(n, Qt::Uninitialized);
        // The size is the seed, so a file of the same length has the same bytes in each run and a
        // failure can be repeated.
        std::mt19937 random(static_cast<unsigned>(n));
        for (char &b : bytes)
            b = static_cast<char>(random());
        // The file closes when this function returns, so the bytes are on disk before the caller
        // starts to split it.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), n);
        return bytes;
    }

    // A file that cannot be opened reads as empty, so comparing with non-empty contents also
    // catches a missing file.
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Lists plain files only, sorted by name. A folder that does not exist gives an empty list, so
    // an empty result does not tell whether the folder was made.
    QStringList Entries(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    FakeHost host;
};

// The sizes lie on both sides of a multiple of the part size: 2999 bytes give 1000, 1000 and 999,
// while 3001 give a fourth part of one byte. The row with thirteen parts makes sure that part 10
// is joined after part 9 and not after part 1.
TEST_F(SplitFileTest, PartsJoinBackToTheFile)
{
    struct Row {
        const char *name;
        qint64 fileBytes, partBytes, chunkBytes, parts;
    } rows[] = {
        {"at a multiple", 3000, 1000, 4096, 3},
        {"just under a multiple", 2999, 1000, 4096, 3},
        {"just over a multiple", 3001, 1000, 4096, 4},
        {"exactly one part", 1000, 1000, 4096, 1},
        {"more than ten parts", 12345, 1000, 4096, 13},
        {"chunks that do not divide the part", 2500, 1000, 300, 3},
        {"default chunks, floppy parts", 3000000, 1433600, kChunkBytes, 3},
        {"several chunks per part", 20000000, 10000000, kChunkBytes, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Hides the fixture's host so that each row starts with a fresh progress count and an
        // empty failure list.
        FakeHost host;
        const QString folder = Path(QString::fromUtf8(row.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/film.avi");
        const QByteArray original = MakeFile(file, row.fileBytes);
        // SplitFile takes the destination by reference and may rewrite it, so it cannot be a
        // constant or a temporary.
        QString destination = folder + QStringLiteral("/out");

        ASSERT_TRUE(SplitFile(file, row.partBytes, destination, true, host, row.chunkBytes));
        EXPECT_FALSE(host.busy);
        EXPECT_TRUE(host.failures.isEmpty()) << host.failures.join(u'\n').toStdString();

        QStringList expected{QStringLiteral("film.avi.bat")};
        for (qint64 k = 1; k <= row.parts; ++k)
            expected << QStringLiteral("film.avi.%1").arg(k);
        // Both lists are in name order, where film.avi.10 comes before film.avi.2.
        expected.sort();
        EXPECT_EQ(Entries(destination), expected);
        for (qint64 k = 1; k <= row.parts; ++k) {
            // The last part takes what is left: for 2500 bytes in parts of 1000 that is 2500 -
            // 2000 = 500.
            const qint64 want = k < row.parts ? row.partBytes : row.fileBytes - row.partBytes * (row.parts - 1);
            EXPECT_EQ(QFileInfo(destination + QStringLiteral("/film.avi.%1").arg(k)).size(), want) << k;
        }

        // RunBatch also returns true when the size guard ends the batch early, so the two checks
        // after it are the ones that prove the join.
        ASSERT_TRUE(RunBatch(destination + QStringLiteral("/film.avi.bat")));
        EXPECT_EQ(Read(destination + QStringLiteral("/film.avi")), original);
        // The join succeeded, so the batch removed the parts and itself.
        EXPECT_EQ(Entries(destination), QStringList{QStringLiteral("film.avi")});
    }
}

// Without part 2 the copy still makes a file, of 1000 + 500 = 1500 bytes. The guard compares this
// with 2500 and leaves the batch before its del lines, so the remaining parts and the batch stay
// for another try.
TEST_F(SplitFileTest, FailedJoinKeepsTheParts)
{
    const QString file = Path(QStringLiteral("film.avi"));
    MakeFile(file, 2500);
    QString destination = Path(QStringLiteral("out"));
    ASSERT_TRUE(SplitFile(file, 1000, destination, true, host, 4096));
    ASSERT_TRUE(QFile::remove(destination + QStringLiteral("/film.avi.2")));

    ASSERT_TRUE(RunBatch(destination + QStringLiteral("/film.avi.bat")));
    EXPECT_TRUE(QFile::exists(destination + QStringLiteral("/film.avi.1")));
    EXPECT_TRUE(QFile::exists(destination + QStringLiteral("/film.avi.3")));
    EXPECT_TRUE(QFile::exists(destination + QStringLiteral("/film.avi.bat")));
}

TEST_F(SplitFileTest, AFileSizeLimitIsReportedAndLeavesNoHalfPart)
{
    // The limit stops the first part half-way; with the signal ignored the
    // split reports the system's reason and removes the half part.
    const QString file = Path(QStringLiteral("film.avi"));
    MakeFile(file, 5000);
    const QString out = Path(QStringLiteral("out"));
    for (qint64 chunk : {qint64(4096), kChunkBytes}) {
        // The limit and the ignored signal apply to a whole process, so they are set in a child
        // and cannot disturb the tests that follow.
        const auto report = tamso::test::RunInChild([&] {
            // Must come before the write that passes the limit, as the signal's default action
            // ends the process and no failure would be reported.
            tamso::IgnoreFileSizeSignal();
            tamso::test::LimitFileSize(1500);
            QString destination = out;
            const bool ok = SplitFile(file, 2000, destination, true, host, chunk);
            return (ok ? "split: " : "failed: ") + host.failures.join(u'|').toStdString();
        });
        ASSERT_TRUE(report.ran) << report.words;
        // Failures are joined with a bar, so this match also proves that exactly one was shown.
        EXPECT_EQ(report.words, "failed: Unable to split file " + file.toStdString() + ".\n\nFile too large");
        EXPECT_TRUE(Entries(out).isEmpty()) << Entries(out).join(u' ').toStdString();
    }
}

// A device may report that it could not store written bytes only when they
// are flushed to it.  Such a part is not a part: the split fails with the
// system's reason, writes no batch file and does not leave the part behind.
// A part is flushed while the parts after it are written: the refusal is
// found at the end of a short file, or while a long one is still written.
TEST_F(SplitFileTest, AFlushTheDiscRefusesFailsTheSplit)
{
    // With parts of 1000 bytes these sizes give three parts and ten.
    for (const qint64 bytes : {2500, 9500}) {
        SCOPED_TRACE(bytes);
        const QString file = Path(QStringLiteral("film.avi"));
        MakeFile(file, bytes);
        const QString out = Path(QStringLiteral("out%1").arg(bytes));
        const auto report = tamso::test::RunInChild([&]() -> std::string {
            // From here on each fdatasync in the child fails with EIO, while the writes themselves
            // still succeed.
            if (!tamso::test::FailSystemCall(SYS_fdatasync, EIO))
                return "SKIP: no system call filter here";
            QString destination = out;
            const bool ok = SplitFile(file, 1000, destination, false, host, 300);
            return (ok ? "split: " : "failed: ") + host.failures.join(u'|').toStdString();
        });
        // Looked at before the outcome, because a system without such a filter is no failure of
        // the split; skipping here ends the whole test, not just this size.
        if (report.skipped)
            GTEST_SKIP() << report.words;
        ASSERT_TRUE(report.ran) << report.words;
        EXPECT_EQ(report.words, "failed: Unable to split file " + file.toStdString() + ".\n\nInput/output error");
        EXPECT_TRUE(Entries(out).isEmpty()) << Entries(out).join(u' ').toStdString();
    }
}

// A file has to hold at least one full part: 999 bytes are refused for a part size of 1000,
// whereas exactly 1000 are split in PartsJoinBackToTheFile.
TEST_F(SplitFileTest, RefusalsWriteNothing)
{
    struct Row {
        const char *name;
        const char *fileName;
        qint64 fileBytes;
        bool answerYes;
        const char *warning;  // "" when the confirmation is asked
    } rows[] = {
        {"empty file", "empty.bin", 0, true, "File 'empty.bin' is smaller than selected split size."},
        {"smaller than one part", "small.bin", 999, true, "File 'small.bin' is smaller than selected split size."},
        {"name a batch cannot quote", "say \"hi\".bin", 5000, true,
         "File 'say \"hi\".bin' cannot be joined by a batch file: its name holds a character that "
         "Windows does not allow in file names."},
        {"wildcard in the name", "a*.bin", 5000, true,
         "File 'a*.bin' cannot be joined by a batch file: its name holds a character that Windows "
         "does not allow in file names."},
        {"No to the confirmation", "film.avi", 5000, false, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FakeHost fresh;
        fresh.answerYes = row.answerYes;
        const QString file = Path(QString::fromUtf8(row.fileName));
        MakeFile(file, row.fileBytes);
        QString destination = Path(QStringLiteral("never/made"));

        EXPECT_FALSE(SplitFile(file, 1000, destination, false, fresh));
        // A row has either a warning or a confirmation, never both: a file that cannot be split is
        // refused before the user is asked.
        EXPECT_EQ(fresh.warnings, row.warning[0] ? QStringList{QString::fromUtf8(row.warning)} : QStringList{});
        EXPECT_EQ(fresh.confirmations.size(), row.warning[0] ? 0 : 1);
        EXPECT_EQ(fresh.busyChanges, 0);
        // Looks at the upper of the two folders, since even a destination made only in part would
        // leave it behind.
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("never"))));
        QFile::remove(file);
    }
}

TEST_F(SplitFileTest, ConfirmationText)
{
    const QString file = Path(QStringLiteral("film.avi"));
    MakeFile(file, 3000000);
    // Answering No ends the run once the text is recorded, so the made-up destination is not
    // created.
    host.answerYes = false;
    QString destination = QStringLiteral("/video/film");
    EXPECT_FALSE(SplitFile(file, 1433600, destination, false, host));
    ASSERT_EQ(host.confirmations.size(), 1);
    // The count is rounded up: 3,000,000 / 1,433,600 is a little over 2, which makes 3 parts.
    EXPECT_EQ(host.confirmations[0],
              QStringLiteral("File name\t: film.avi\n"
                             "File path\t: ") + dir.path() + QStringLiteral("\n"
                             "File size\t: 3,000,000  Bytes\n"
                             "\n"
                             "Destination\t: /video/film\n"
                             "Split size\t: 1,433,600  Bytes\n"
                             "Split count\t: 3\n"
                             "\n"
                             "Continue with splitting?"));
}

// Whenever Esc is answered Yes, the parts left on disk are whole parts of
// the file, numbered from 1 without a gap, and no batch file claims a set.
TEST_F(SplitFileTest, StopLeavesOnlyWholeParts)
{
    const QString file = Path(QStringLiteral("film.avi"));
    const QByteArray original = MakeFile(file, 3500);
    const QString destination = Path(QStringLiteral("out"));
    // A batch file from an earlier split of the same name must not survive
    // to describe a set this run left unfinished.
    ASSERT_TRUE(QDir().mkpath(destination));
    QFile stale(destination + QStringLiteral("/film.avi.bat"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    // Chunks of 300 cut a full part into 300, 300, 300 and 100, and the last 500 bytes into 300
    // and 200: 4 + 4 + 4 + 2 = 14 chunks. The stops thus fall inside parts and at their ends, and
    // even one at the fourteenth call must fail the split.
    for (int stopAt = 1; stopAt <= 14; ++stopAt) {
        SCOPED_TRACE(stopAt);
        FakeHost stopping;
        stopping.stopAtCall = stopAt;
        QString dest = destination;
        ASSERT_FALSE(SplitFile(file, 1000, dest, false, stopping, 300));
        EXPECT_FALSE(stopping.busy);
        ASSERT_EQ(stopping.failures.size(), 1);
        EXPECT_EQ(stopping.failures[0], QStringLiteral("Unable to split file ") + file +
                                            QStringLiteral(".\n\nThe splitting was stopped by the user."));
        // Only the first pass starts with the stale batch file; the later ones show that a stopped
        // run does not write a new one.
        EXPECT_FALSE(QFile::exists(destination + QStringLiteral("/film.avi.bat")));
        const QStringList left = Entries(destination);
        // Counting up to the number of files finds gaps: if two files are left, they must be parts
        // 1 and 2. A stop inside the first part may leave none.
        for (int k = 1; k <= left.size(); ++k) {
            const QString part = destination + QStringLiteral("/film.avi.%1").arg(k);
            ASSERT_TRUE(QFile::exists(part)) << k;
            // For part 4, mid returns just the 500 bytes that remain, so a short last part still
            // counts as whole.
            EXPECT_EQ(Read(part), original.mid((k - 1) * 1000, 1000)) << k;
        }
        // Parts left here would be counted as the work of the next pass.
        for (const QString &name : left)
            QFile::remove(destination + u'/' + name);
    }
}

TEST_F(SplitFileTest, FolderThatCannotBeMadeIsReported)
{
    const QString file = Path(QStringLiteral("film.avi"));
    MakeFile(file, 2500);
    // A plain file stands where a parent folder is needed, so creating the destination fails with
    // the system's "Not a directory".
    QFile blocker(Path(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QString destination = Path(QStringLiteral("plain-file/out"));
    EXPECT_FALSE(SplitFile(file, 1000, destination, false, host, 300));
    EXPECT_EQ(host.failures, QStringList{QStringLiteral("Unable to split file ") + file +
                                         QStringLiteral(".\n\nNot a directory")});
    EXPECT_FALSE(host.busy);
    // The folder is made after the run turns busy, so even this early failure has to switch it off
    // again.
    EXPECT_EQ(host.busyChanges, 2);
}

TEST_F(SplitFileTest, ExistingPartIsReplacedNotWrittenThrough)
{
    const QString file = Path(QStringLiteral("film.avi"));
    const QByteArray original = MakeFile(file, 2500);
    const QString outside = Path(QStringLiteral("keep.txt"));
    QFile keep(outside);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("precious");
    keep.close();
    const QString destination = Path(QStringLiteral("deep/er/out"));
    ASSERT_TRUE(QDir().mkpath(destination));
    // The third part's name is already a link to keep.txt. Opening it for writing would follow the
    // link and overwrite that file, so the old entry has to go before the part is created.
    ASSERT_TRUE(QFile::link(outside, destination + QStringLiteral("/film.avi.3")));

    QString dest = destination + u'/';
    ASSERT_TRUE(SplitFile(file, 1000, dest, false, host, 300));
    // The trailing slash is removed in the caller's own string.
    EXPECT_EQ(dest, destination);
    EXPECT_EQ(Read(outside), QByteArray("precious"));
    const QFileInfo part(destination + QStringLiteral("/film.avi.3"));
    EXPECT_FALSE(part.isSymLink());
    // Part 3 holds the bytes from 2000 on, 500 of them.
    EXPECT_EQ(Read(part.filePath()), original.mid(2000));
}

TEST_F(SplitFileTest, DestinationIsCreatedAndRelativePathsStayRelative)
{
    const QString saved = QDir::currentPath();
    // MakeFile and SplitFile both get relative names below, so the current folder has to change
    // first.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    MakeFile(QStringLiteral("clip.mov"), 1500);
    QString destination = QStringLiteral("a/b/c");
    const bool ok = SplitFile(QStringLiteral("clip.mov"), 1000, destination, false, host, 300);
    // Restored before the result is asserted: a failed ASSERT_TRUE returns at once and would leave
    // later tests in a folder that is about to be removed.
    QDir::setCurrent(saved);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Entries(Path(QStringLiteral("a/b/c"))),
              (QStringList{QStringLiteral("clip.mov.1"), QStringLiteral("clip.mov.2"),
                           QStringLiteral("clip.mov.bat")}));
}

} // namespace
