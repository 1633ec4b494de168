/*
 * Runs the disk helpers against real files in temporary folders, so the results come from the
 * running system's own file calls. Error numbers, permission bits and canonical paths are compared
 * as a POSIX system reports them. Where a helper can tell the user something, a FakeMessages
 * object collects the texts and the test compares the list, so a surplus warning fails as surely
 * as a lacking one. Every test builds its own folder, which QTemporaryDir deletes at the end; the
 * current folder is the one process-wide setting changed here.
 */
#include "common/disk_helpers.h"

#include "fake_messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace tamso;

namespace {

// Opening for writing creates the file or empties an existing one, and the QFile destructor closes
// it. A failed ASSERT in here leaves only this function, not the calling test.
void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST(DiskHelpers, CreateDirectoryPathMakesMissingParents)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString base = root.path();
    QDir().mkpath(base + QStringLiteral("/a"));
    Touch(base + QStringLiteral("/file"));

    struct Case {
        const char *relative;  // below the temporary folder; "" for an empty path
        int result;
        bool folderAfter;
    };
    // The rows share one folder and run in order. EEXIST means the last part of the path is itself
    // a plain file; ENOTDIR means a part on the way is, as "/file" is for "/file/sub/deeper".
    const Case cases[] = {
        {"/a", 0, true},                 // already there
        {"/a/b/c", 0, true},             // parents made on the way down
        {"/x/y/z/", 0, true},            // several missing levels, trailing "/"
        {"/file", EEXIST, false},        // a file stands at the path
        {"/file/sub/deeper", ENOTDIR, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.relative);
        // This must be a named, changeable string because the helper edits it in place: "/x/y/z/"
        // comes back as "/x/y/z", and the two checks after the call look at that edited text.
        QString path = base + QString::fromUtf8(c.relative);
        EXPECT_EQ(CreateDirectoryPath(path), c.result);
        EXPECT_FALSE(path.endsWith(u'/')) << "the caller's trailing separator is removed";
        EXPECT_EQ(QFileInfo(path).isDir(), c.folderAfter);
    }

    QString empty;
    EXPECT_EQ(CreateDirectoryPath(empty), 0);
    // The root is the exception to the removed separator: taking its only "/" away would leave an
    // empty path.
    QString rootPath = QStringLiteral("/");
    EXPECT_EQ(CreateDirectoryPath(rootPath), 0);
    EXPECT_EQ(rootPath, QStringLiteral("/"));
}

TEST(DiskHelpers, PathExistsWarnsOnlyWhenAsked)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    Touch(root.filePath(QStringLiteral("f")));

    FakeMessages messages;
    EXPECT_TRUE(PathExists(root.path(), &messages));
    EXPECT_TRUE(PathExists(root.filePath(QStringLiteral("f")), &messages));
    EXPECT_TRUE(messages.warnings.isEmpty());

    // Three lookups fail below but only two warnings are expected: this call passes no sink and
    // stays silent. An empty path counts as missing and warns like any other.
    EXPECT_FALSE(PathExists(root.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(PathExists(QString(), &messages));
    EXPECT_FALSE(PathExists(root.filePath(QStringLiteral("missing")), &messages));
    EXPECT_EQ(messages.warnings,
              QStringList(2, QStringLiteral("The system cannot find the source file, path or disk.")));
}

TEST(DiskHelpers, LongPathKeepsLinksAndDropsDots)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The temporary folder may itself lie behind a link, so the expected texts start from its
    // resolved path. That leaves "/link" as the only link whose handling is tested.
    const QString real = QFileInfo(root.path()).canonicalFilePath();
    QDir().mkpath(real + QStringLiteral("/target/inner"));
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/target"), real + QStringLiteral("/link")));

    // The link stays in the result instead of turning into "/target/inner". Dot parts and a
    // trailing separator go, and a path that does not exist gives an empty text.
    EXPECT_EQ(GetLongPath(real + QStringLiteral("/link/inner")), real + QStringLiteral("/link/inner"));
    EXPECT_EQ(GetLongPath(real + QStringLiteral("/link/./inner/")), real + QStringLiteral("/link/inner"));
    EXPECT_EQ(GetLongPath(real + QStringLiteral("/target/inner/../inner/./")), real + QStringLiteral("/target/inner"));
    EXPECT_EQ(GetLongPath(real + QStringLiteral("/missing")), QString());
    EXPECT_EQ(GetLongPath(QString()), QString());
}

TEST(DiskHelpers, TypeNamesComeFromTheMimeDatabase)
{
    const QString text = GetTypeNameByExtension(QStringLiteral("notes.txt"));
    EXPECT_FALSE(text.isEmpty());
    // The wording depends on the installed database and language, so the test only rules out the
    // fallback, which is the extension in capitals plus " File", as "qqzz" gives "QQZZ File".
    EXPECT_NE(text, QStringLiteral("TXT File"));
    EXPECT_EQ(GetTypeNameByExtension(QStringLiteral("/some/where/NOTES.TXT")), text);
    EXPECT_EQ(GetTypeNameByExtension(QStringLiteral("archive.qqzz")), QStringLiteral("QQZZ File"));
    EXPECT_EQ(GetTypeNameByExtension(QStringLiteral("xyzzy-no-extension")), QStringLiteral("File"));

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QMimeDatabase db;
    EXPECT_EQ(GetFileTypeName(root.path()), db.mimeTypeForName(QStringLiteral("inode/directory")).comment());
    // The name alone would yield a type, but this function wants an existing file and gives an
    // empty text without one.
    EXPECT_EQ(GetFileTypeName(root.filePath(QStringLiteral("missing.txt"))), QString());
}

TEST(DiskHelpers, CurrentFolderGetsOneTrailingSeparator)
{
    // The current folder belongs to the whole process, so it is noted here and set again at the
    // end for the tests that run later.
    const QString saved = QDir::currentPath();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString real = QFileInfo(root.path()).canonicalFilePath();
    ASSERT_TRUE(QDir::setCurrent(real));
    EXPECT_EQ(GetCurrentFolder(false), real);
    EXPECT_EQ(GetCurrentFolder(true), real + u'/');
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral("/")));
    EXPECT_EQ(GetCurrentFolder(true), QStringLiteral("/"));
    QDir::setCurrent(saved);
}

TEST(DiskHelpers, ClearReadOnlyKeepsOtherPermissions)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(QStringLiteral("settings.ini"));
    Touch(path);
    const QByteArray native = QFile::encodeName(path);

    struct Case {
        mode_t before;
        mode_t after;
    };
    // Only the owner's write bit (0200) is added: 0455 becomes 0655 and 0407 becomes 0607, while
    // 0600 already has it and stays.
    const Case cases[] = {{0444, 0644}, {0455, 0655}, {0600, 0600}, {0407, 0607}};
    FakeMessages messages;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before);
        ASSERT_EQ(chmod(native.constData(), c.before), 0);
        EXPECT_TRUE(ClearReadOnly(path, &messages));
        struct stat st {};
        ASSERT_EQ(stat(native.constData(), &st), 0);
        // st_mode also holds the file type, so the mask keeps just the permission bits for the
        // comparison.
        EXPECT_EQ(st.st_mode & 07777, c.after);
    }
    EXPECT_TRUE(messages.warnings.isEmpty());

    EXPECT_FALSE(ClearReadOnly(root.filePath(QStringLiteral("missing")), &messages));
    EXPECT_EQ(messages.warnings, QStringList(QStringLiteral("No such file or directory.")));
}
