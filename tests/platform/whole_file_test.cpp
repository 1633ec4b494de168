// A whole-file write either puts every byte in place or leaves the old file
// exactly as it was, and says why it failed; killed saves leave no
// temporaries that stay for good.
#include "platform/whole_file.h"

#include "tests/fault_child.h"
#include "tests/test_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamso;
using tamso::test::ReadAll;
using tamso::test::RunInChild;

namespace {

// The text differs from the 'n' runs and short words the tests save, so comparing a file with it
// tells an untouched file from one that was emptied, cut short or partly overwritten.
const QByteArray kOld = "old content 17 b."; // 17 bytes

// Writes straight into the file, without the code under test. Opening for writing empties an
// existing file but keeps its permissions, which KeepsPermissionsAndWritesThroughLinks relies on
// between passes. The flush is part of the result because a small write may sit in QFile's buffer
// and fail only there.
bool Put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// Hidden entries are asked for because on Unix a name that starts with a dot is left out
// otherwise, and a leftover of that kind would go unseen. Sorting by name lets the tests compare
// the whole list at once.
QStringList Names(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// What a child's write said, as "ok" or "failed: <reason>".
std::string Outcome(bool ok, const QString &error)
{
    return ok ? std::string("ok") : "failed: " + error.toStdString();
}

} // namespace

// Each size is saved with unnamed and with named temporaries, since the two may fail at different
// steps. Only 500 bytes fit under the limit; for 1500 and 40000 the 17 old bytes must still be
// there.
TEST(WholeFile, AFileSizeLimitFailsTheWriteAndKeepsTheOldFile)
{
    struct Row {
        qsizetype bytes;
        bool fits;
    };
    // Under the limit of 1024 bytes; over it while the new content is still
    // in a buffer (the write that once passed for a success); well over it.
    const Row rows[] = {{500, true}, {1500, false}, {40000, false}};
    for (bool unnamed : {true, false}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::to_string(row.bytes) + (unnamed ? " unnamed temporary" : " named temporary"));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("list.tmf"));
            ASSERT_TRUE(Put(path, kOld));
            const QByteArray content(row.bytes, 'n');
            // The limit and the ignored signal hold for a whole process, so they are set in a
            // child and the later tests keep their own settings. The child hands back its result
            // as words, which the parent compares.
            const auto report = RunInChild([&] {
                SetUnnamedTemporariesAllowed(unnamed);
                // Going over the limit raises SIGXFSZ, which kills a process by default. Once it
                // is ignored, the write fails with EFBIG instead, and that gives the "File too
                // large" expected below.
                IgnoreFileSizeSignal();
                if (!test::LimitFileSize(1024))
                    return std::string("SKIP no file-size limit");
                QString error;
                const bool ok = WriteWholeFile(path, {content}, &error);
                return Outcome(ok, error);
            });
            ASSERT_TRUE(report.ran) << "the child was killed: " << report.words;
            if (row.fits) {
                EXPECT_EQ(report.words, "ok");
                EXPECT_EQ(ReadAll(path), content);
            } else {
                EXPECT_EQ(report.words, "failed: File too large");
                EXPECT_EQ(ReadAll(path), kOld);
            }
            // Holds for both outcomes: neither a finished nor a failed save may leave a second
            // file, hidden ones included.
            EXPECT_EQ(Names(dir.path()), QStringList{QStringLiteral("list.tmf")});
        }
    }
}

// The small file system is mounted and filled in a child, which gathers its findings in one
// string. The parent only sees those words, so the child reports a changed file in the text
// instead of using an EXPECT.
TEST(WholeFile, AFullDiscFailsTheWriteAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString mount = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mount));
    const auto report = RunInChild([&] {
        if (!test::MountSmallTmpfs(mount, 64))
            return std::string("SKIP cannot mount a tmpfs here");
        const QString path = mount + QStringLiteral("/tamso.ini");
        if (!Put(path, kOld))
            return std::string("cannot write the old file");
        test::FillDisc(mount);
        QFile::remove(mount + QStringLiteral("/filler")); // only once the old file lost nothing
        std::string said;
        for (bool unnamed : {true, false}) {
            SetUnnamedTemporariesAllowed(unnamed);
            // The disc is filled again on each pass, because the filler is removed at the end of
            // the pass before. Without this the second save would find room.
            test::FillDisc(mount);
            QString error;
            const bool ok = WriteWholeFile(path, {QByteArray(500, 'n')}, &error);
            said += Outcome(ok, error) + "; ";
            said += ReadAll(path) == kOld ? "old file kept; " : "OLD FILE CHANGED; ";
            // The filler goes before the folder is listed, so the list shows just the old file and
            // whatever the save left behind.
            QFile::remove(mount + QStringLiteral("/filler"));
            said += Names(mount).join(u',').toStdString() + "\n";
        }
        return said;
    });
    if (report.skipped)
        GTEST_SKIP() << report.words;
    ASSERT_TRUE(report.ran) << report.words;
    // One line for each kind of temporary. A wrong reason, a changed file or an extra name would
    // each alter the text, so this one comparison covers all three.
    EXPECT_EQ(report.words, "failed: No space left on device; old file kept; tamso.ini\n"
                            "failed: No space left on device; old file kept; tamso.ini\n");
}

TEST(WholeFile, AKilledSaveLeavesATemporaryThatTheNextSaveRemoves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photos.tmc"));
    ASSERT_TRUE(Put(path, kOld));
    // The child sends one byte once half the content is written. The parent waits for it, so it
    // looks at the folder only when the temporary is there.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // A save on a file system without unnamed temporaries, stopped half-way.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A named temporary is needed here: an unnamed one has no directory entry and is gone once
        // its process dies. The setting changes only the child's copy, so the parent makes its own
        // before it saves.
        SetUnnamedTemporariesAllowed(false);
        // The writer is never told to finish. The pause below keeps the process, and with it the
        // open temporary, alive until the parent kills it.
        WholeFileWriter writer(path);
        if (writer.Open() && writer.Write("half of a catalog"))
            (void)!::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(pid, 0);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const QStringList during = Names(dir.path());
    ASSERT_EQ(during.size(), 2) << during.join(u' ').toStdString();
    // Names sorts, and the temporary is expected to come before photos.tmc; the prefix check below
    // fails if it does not.
    const QString temporary = during.first();
    EXPECT_TRUE(temporary.startsWith(LeftoverTemporaryPrefix(path))) << temporary.toStdString();

    // A save still running keeps its temporary.
    EXPECT_EQ(RemoveLeftoverTemporaries(path), 0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(temporary)));

    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // SIGKILL cannot be caught, so no destructor in the child could tidy up. The parent has also
    // waited for the child to end, so the temporary no longer belongs to a running save.
    EXPECT_EQ(Names(dir.path()), (QStringList{temporary, QStringLiteral("photos.tmc")}));
    EXPECT_EQ(ReadAll(path), kOld);

    // The next save of that file clears what the killed one left; other
    // files that merely look alike stay.
    const QStringList alike = {QStringLiteral("photos.tmc.backup"), LeftoverTemporaryPrefix(path) + QStringLiteral("toolong"),
                               QStringLiteral(".other.tmc.save-abcdef")};
    // The three names miss the pattern in different ways: one only extends the real file's name,
    // one has seven characters after the prefix where the leftover in the next test has six, and
    // one belongs to another file.
    for (const QString &name : alike)
        ASSERT_TRUE(Put(dir.filePath(name), "keep"));
    SetUnnamedTemporariesAllowed(false);
    EXPECT_TRUE(WriteWholeFile(path, {"new"}));
    // The setting belongs to the whole process, so it is put back for the tests that follow.
    SetUnnamedTemporariesAllowed(true);
    QStringList expected = alike;
    expected << QStringLiteral("photos.tmc");
    expected.sort();
    EXPECT_EQ(Names(dir.path()), expected);
    EXPECT_EQ(ReadAll(path), QByteArray("new"));
}

TEST(WholeFile, KeepsPermissionsAndWritesThroughLinks)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.ini"));
    ASSERT_TRUE(Put(real, kOld));
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    // The target is relative, so it is looked up from the folder of the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("real.ini"), link));

    for (bool unnamed : {true, false}) {
        SetUnnamedTemporariesAllowed(unnamed);
        QString error;
        // The content is given in two pieces, which must land in the file in order and with
        // nothing between them.
        ASSERT_TRUE(WriteWholeFile(link, {"one ", "two"}, &error)) << error.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(ReadAll(real), QByteArray("one two"));
        // Only the owner and group bits were set above. Qt also reports what the current user may
        // do, so the User flags appear beside the Owner ones.
        EXPECT_EQ(QFile::permissions(real), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                | QFile::WriteUser | QFile::ReadGroup);
        ASSERT_TRUE(Put(real, kOld));
    }
    SetUnnamedTemporariesAllowed(true);

    // What a killed save through the link left lies beside the real file.
    const QString leftover = dir.filePath(LeftoverTemporaryPrefix(real) + QStringLiteral("Ab12cD"));
    ASSERT_TRUE(Put(leftover, "half"));
    // The path given is the link, yet the leftover carries the real file's name, so the link has
    // to be followed before the prefix is formed.
    EXPECT_EQ(RemoveLeftoverTemporaries(link), 1);
    EXPECT_FALSE(QFileInfo::exists(leftover));

    // A folder is never replaced, and the reason is given.
    QString error;
    EXPECT_FALSE(WriteWholeFile(dir.path(), {"x"}, &error));
    EXPECT_EQ(error, QStringLiteral("Is a directory"));
    // The same string is used again, so the second failure has to replace the first one's reason.
    EXPECT_FALSE(WriteWholeFile(dir.filePath(QStringLiteral("missing/a.ini")), {"x"}, &error));
    EXPECT_EQ(error, QStringLiteral("No such file or directory"));
}
