#include "platform/file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

using namespace tamso;

namespace {

void Write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ScriptedPrompt : public FileOpsPrompt {
public:
    ClashAnswer AskClash(const QString &, const QString &target) override
    {
        asked << target;
        if (answers.empty())
            return ClashAnswer::Cancel;
        const ClashAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<ClashAnswer> answers;
    QStringList asked;
};

struct ClashRow {
    const char *name;
    std::deque<ClashAnswer> answers;
    bool withPrompt;
    QByteArray expectedTarget; // content of b/x after the move
    bool sourceStays;
    ItemOutcome outcome;
};

} // namespace

// A move onto an existing name must ask, and do exactly what was answered.
TEST(FileOps, MoveClashIsAskedNeverReplacedSilently)
{
    const ClashRow rows[] = {
        {"replace", {ClashAnswer::Replace}, true, "new", false, ItemOutcome::Done},
        {"skip", {ClashAnswer::Skip}, true, "old", true, ItemOutcome::Skipped},
        {"cancel", {ClashAnswer::Cancel}, true, "old", true, ItemOutcome::Cancelled},
        {"no prompt skips", {}, false, "old", true, ItemOutcome::Skipped},
    };
    for (const ClashRow &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString a = dir.path() + "/a/x", b = dir.path() + "/b/x";
        Write(a, "new");
        Write(b, "old");
        ScriptedPrompt prompt;
        prompt.answers = row.answers;
        FileOps ops(row.withPrompt ? &prompt : nullptr);
        const FileOpsResult r = ops.Move({a}, {b});
        ASSERT_EQ(r.items.size(), 1u);
        EXPECT_EQ(r.items[0].outcome, row.outcome);
        EXPECT_EQ(Read(b), row.expectedTarget);
        EXPECT_EQ(QFileInfo::exists(a), row.sourceStays);
        EXPECT_EQ(prompt.asked.size(), row.withPrompt ? 1 : 0);
    }
}

TEST(FileOps, CopyBatchGivesPerItemResultsAndKeepsSources)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    Write(d + "/s/one", "1");
    Write(d + "/s/two", "2");
    Write(d + "/t/two", "old two");
    Write(d + "/s/sub/deep", "deep");
    ScriptedPrompt prompt;
    prompt.answers = {ClashAnswer::SkipAll};
    FileOps ops(&prompt);
    const FileOpsResult r = ops.Copy({d + "/s/one", d + "/s/two", d + "/s/missing", d + "/s/sub"},
                                     {d + "/t/one", d + "/t/two", d + "/t/missing", d + "/t/sub"});
    ASSERT_EQ(r.items.size(), 4u);
    EXPECT_EQ(r.items[0].outcome, ItemOutcome::Done);
    EXPECT_EQ(r.items[1].outcome, ItemOutcome::Skipped);
    EXPECT_EQ(r.items[2].outcome, ItemOutcome::Failed);
    EXPECT_FALSE(r.items[2].error.isEmpty());
    EXPECT_EQ(r.items[3].outcome, ItemOutcome::Done);
    EXPECT_FALSE(r.AllDone());
    EXPECT_EQ(Read(d + "/t/one"), "1");
    EXPECT_EQ(Read(d + "/t/two"), "old two");
    EXPECT_EQ(Read(d + "/t/sub/deep"), "deep");
    EXPECT_EQ(Read(d + "/s/one"), "1");
    // No staging leftovers beside the targets.
    EXPECT_EQ(QDir(d + "/t").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

TEST(FileOps, CopyKeepsModeAndTimeAndRefusesFifos)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    Write(d + "/f", "data");
    ASSERT_EQ(chmod(QFile::encodeName(d + "/f").constData(), 0640), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(d + "/fifo").constData(), 0600), 0);
    FileOps ops;
    const FileOpsResult r = ops.Copy({d + "/f", d + "/fifo"}, {d + "/g", d + "/fifo2"});
    EXPECT_EQ(r.items[0].outcome, ItemOutcome::Done);
    EXPECT_EQ(r.items[1].outcome, ItemOutcome::Failed);
    EXPECT_FALSE(QFileInfo::exists(d + "/fifo2"));
    struct stat a, b;
    ASSERT_EQ(stat(QFile::encodeName(d + "/f").constData(), &a), 0);
    ASSERT_EQ(stat(QFile::encodeName(d + "/g").constData(), &b), 0);
    EXPECT_EQ(b.st_mode & 07777, 0640u);
    EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
}

TEST(FileOps, MoveOntoItselfFailsAndLeavesTheFile)
{
    QTemporaryDir dir;
    const QString f = dir.path() + "/f";
    Write(f, "keep");
    ScriptedPrompt prompt;
    FileOps ops(&prompt);
    const FileOpsResult r = ops.Move({f}, {dir.path() + "/./f"});
    EXPECT_EQ(r.items[0].outcome, ItemOutcome::Failed);
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(Read(f), "keep");
}

TEST(FileOps, ProgressCanStopTheBatch)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    Write(d + "/1", "1");
    Write(d + "/2", "2");
    FileOps ops;
    ops.SetProgress([](int index, const QString &) { return index < 1; });
    const FileOpsResult r = ops.Delete({d + "/1", d + "/2"}, DeleteMode::Permanently);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.items[0].outcome, ItemOutcome::Done);
    EXPECT_EQ(r.items[1].outcome, ItemOutcome::Cancelled);
    EXPECT_TRUE(QFileInfo::exists(d + "/2"));
}

namespace {

// Deletes paths to the trash in a child process whose home is `home`, whose
// XDG_DATA_HOME is `dataHome` and whose working folder is `cwd` (GLib reads
// the first two once per process).  Returns the outcome of each item.
std::vector<ItemOutcome> TrashInChild(const QString &home, const QString &dataHome, const QString &cwd,
                                      const QStringList &paths)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        setenv("HOME", QFile::encodeName(home).constData(), 1);
        setenv("XDG_DATA_HOME", QFile::encodeName(dataHome).constData(), 1);
        if (chdir(QFile::encodeName(cwd).constData()) != 0)
            _exit(2);
        const FileOpsResult r = FileOps().Delete(paths, DeleteMode::ToTrash);
        for (const FileOpsItem &item : r.items) {
            const char outcome = char(item.outcome);
            if (write(pipeFds[1], &outcome, 1) != 1)
                _exit(3);
        }
        _exit(0);
    }
    close(pipeFds[1]);
    std::vector<ItemOutcome> outcomes;
    char outcome;
    while (read(pipeFds[0], &outcome, 1) == 1)
        outcomes.push_back(ItemOutcome(outcome));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return outcomes;
}

} // namespace

// The home trash is made with its parents when it is missing; nothing is
// ever put into the working folder instead.
TEST(FileOps, DeleteToTrash)
{
    struct Row {
        const char *name;
        const char *dataHome;
        bool makeDataHome;
    } rows[] = {
        {"data home exists", "/home/.local/share", true},
        {"data home not made yet", "/home/.local/share", false},
        {"XDG_DATA_HOME names a missing folder", "/no/such/data", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString d = dir.path();
        const QString data = d + row.dataHome;
        QDir().mkpath(d + "/home");
        QDir().mkpath(d + "/cwd");
        if (row.makeDataHome)
            QDir().mkpath(data);
        Write(d + "/files/trash-me", "t");
        Write(d + "/files/folder/inner", "i");
        const std::vector<ItemOutcome> outcomes =
            TrashInChild(d + "/home", data, d + "/cwd", {d + "/files/trash-me", d + "/files/folder", d + "/files/nothing"});
        EXPECT_EQ(outcomes, (std::vector{ItemOutcome::Done, ItemOutcome::Done, ItemOutcome::Failed}));
        EXPECT_FALSE(QFileInfo::exists(d + "/files/trash-me"));
        EXPECT_EQ(Read(data + "/Trash/files/trash-me"), "t");
        EXPECT_EQ(Read(data + "/Trash/files/folder/inner"), "i");
        EXPECT_TRUE(QFileInfo::exists(data + "/Trash/info/trash-me.trashinfo"));
        EXPECT_TRUE(QDir(d + "/cwd").isEmpty());
    }
}

namespace {

// Runs a program and waits for it; its exit status, or -1.
int RunProgram(const char *const *argv)
{
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char *const *>(argv), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a child with a mount namespace of its own: the ext4 image mounted at
// `volume` (another volume than the home folder; GIO keeps no trash on
// tmpfs), with `blockTrash` a file where its trash folder would go; trashes
// volume/x.  0 when the outcome is right, 77 when the child may not mount,
// else the step that went wrong.
int TrashOnOtherVolume(const QString &image, const QString &home, const QString &volume, bool blockTrash)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const QByteArray imagePath = QFile::encodeName(image), mountPoint = QFile::encodeName(volume);
        const char *mountArgs[] = {"mount", "-o", "loop", imagePath.constData(), mountPoint.constData(), nullptr};
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            RunProgram(mountArgs) != 0)
            _exit(77);
        setenv("HOME", QFile::encodeName(home).constData(), 1);
        setenv("XDG_DATA_HOME", QFile::encodeName(home + "/.local/share").constData(), 1);
        const QString trash = volume + QStringLiteral("/.Trash-%1").arg(getuid());
        QFile x(volume + "/x");
        if (!x.open(QIODevice::WriteOnly) || x.write("x") != 1)
            _exit(2);
        x.close();
        if (blockTrash) {
            QFile block(trash);
            if (!block.open(QIODevice::WriteOnly))
                _exit(3);
        }
        const FileOpsResult r = FileOps().Delete({volume + "/x"}, DeleteMode::ToTrash);
        if (blockTrash) {
            // Refused, and left exactly where it was: nothing went to the
            // home trash or anywhere else.
            if (r.items[0].outcome != ItemOutcome::Failed || r.items[0].error.isEmpty())
                _exit(4);
            if (!QFileInfo::exists(volume + "/x") || QFileInfo::exists(home + "/.local/share/Trash/files/x"))
                _exit(5);
        } else {
            if (r.items[0].outcome != ItemOutcome::Done || QFileInfo::exists(volume + "/x"))
                _exit(6);
            if (!QFileInfo::exists(trash + "/files/x") || !QFileInfo::exists(trash + "/info/x.trashinfo"))
                _exit(7);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// An item on another volume goes to that volume's own trash; where none can
// be made the item stays where it is and the delete says why.
TEST(FileOps, DeleteToTrashOnAnotherVolume)
{
    const QString mkfs =
        QStandardPaths::findExecutable("mkfs.ext4", {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (mkfs.isEmpty())
        GTEST_SKIP() << "mkfs.ext4 is not installed";
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "no trash can be made" : "the volume's own trash");
        QTemporaryDir dir;
        QDir().mkpath(dir.path() + "/home");
        QDir().mkpath(dir.path() + "/volume");
        const QString image = dir.path() + "/volume.img";
        {
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_TRUE(file.resize(4 << 20));
        }
        const QByteArray mkfsPath = QFile::encodeName(mkfs), imagePath = QFile::encodeName(image);
        const char *mkfsArgs[] = {mkfsPath.constData(), "-q", "-F", imagePath.constData(), nullptr};
        ASSERT_EQ(RunProgram(mkfsArgs), 0);
        const int result = TrashOnOtherVolume(image, dir.path() + "/home", dir.path() + "/volume", blocked);
        if (result == 77)
            GTEST_SKIP() << "no mount namespace or loop device here";
        EXPECT_EQ(result, 0);
    }
}

TEST(FileOps, DeletePermanently)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    Write(d + "/folder/inner", "i");
    Write(d + "/gone", "g");
    FileOps ops;
    const FileOpsResult removed = ops.Delete({d + "/folder", d + "/gone"}, DeleteMode::Permanently);
    EXPECT_TRUE(removed.AllDone());
    EXPECT_FALSE(QFileInfo::exists(d + "/folder"));
    EXPECT_FALSE(QFileInfo::exists(d + "/gone"));
}

namespace {

// In a child with a mount namespace of its own, under `root`: a 1 MiB tmpfs
// at volume/ and a read-only tmpfs at readonly/ holding the file "kept";
// moves files between them and root's own file system.  0 when every
// outcome is right, 77 when the child may not mount, else the step that
// went wrong.
int MoveAcrossVolumes(const QString &root)
{
    const pid_t pid = fork();
    if (pid != 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const QString volume = root + "/volume", readonly = root + "/readonly", local = root + "/local";
    QDir().mkpath(volume);
    QDir().mkpath(readonly);
    QDir().mkpath(local);
    const QByteArray volumePath = QFile::encodeName(volume), readonlyPath = QFile::encodeName(readonly);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", volumePath.constData(), "tmpfs", 0, "size=1m") != 0 ||
        mount("tmpfs", readonlyPath.constData(), "tmpfs", 0, "size=1m") != 0)
        _exit(77);
    const QByteArray big(2 << 20, 'b');
    {
        QFile f(local + "/big"), g(local + "/small"), k(readonly + "/kept");
        if (!f.open(QIODevice::WriteOnly) || f.write(big) != big.size() || !g.open(QIODevice::WriteOnly) ||
            g.write("small") != 5 || !k.open(QIODevice::WriteOnly) || k.write("kept") != 4)
            _exit(2);
    }
    if (mount(nullptr, readonlyPath.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        _exit(77);

    // The disc fills up half way through the big file: it stays whole where
    // it was and leaves nothing behind; the small one after it still moves.
    FileOps ops;
    const FileOpsResult full = ops.Move({local + "/big", local + "/small"}, {volume + "/big", volume + "/small"});
    if (full.items[0].outcome != ItemOutcome::Failed || full.items[0].error != QString::fromLocal8Bit(strerror(ENOSPC)))
        _exit(3);
    if (Read(local + "/big") != big)
        _exit(4);
    if (QDir(volume).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) != QStringList{"small"})
        _exit(5);
    if (full.items[1].outcome != ItemOutcome::Done || Read(volume + "/small") != "small" ||
        QFileInfo::exists(local + "/small"))
        _exit(6);

    // A source that cannot be removed: the whole copy stays, and the failure
    // says so instead of passing for a move that never began.
    const FileOpsResult stuck = ops.Move({readonly + "/kept"}, {local + "/kept"});
    if (stuck.items[0].outcome != ItemOutcome::Failed ||
        !stuck.items[0].error.startsWith("Copied, but the original could not be removed: "))
        _exit(7);
    if (Read(readonly + "/kept") != "kept" || Read(local + "/kept") != "kept")
        _exit(8);
    _exit(0);
}

} // namespace

TEST(FileOps, MoveToAnotherVolume)
{
    QTemporaryDir dir;
    const int result = MoveAcrossVolumes(dir.path());
    if (result == 77)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(result, 0);
}
