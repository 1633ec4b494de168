/*
 * Exercises copying a file in bounded steps, along with the helpers that open, create and remove
 * files and folders and report failures as errno values. The caller owns the offset: each Copy
 * call reads from it, moves it forward by the bytes copied and returns that count, until zero
 * marks the end. The same steps run with the kernel copy switched on and off and must give
 * identical results.
 */
#include "platform/chunk_copy.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace tamso;

namespace {

TEST(ChunkCopy, CopiesInChunksThroughKernelOrBuffer)
{
    QTemporaryDir dir;
    QByteArray bytes(100000, Qt::Uninitialized);
    // The i * 7 part alone repeats every 256 bytes, so 4096-byte chunks in the wrong order would
    // look alike; i / 251 makes them differ.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    const QString source = dir.filePath(QStringLiteral("source"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    for (const bool kernel : {true, false}) {
        SCOPED_TRACE(kernel ? "kernel copy" : "through the buffer");
        int error = 0;
        FileHandle in = FileHandle::OpenForReading(source, error);
        ASSERT_TRUE(in.IsOpen()) << error;
        const QString target = dir.filePath(QStringLiteral("target"));
        FileHandle out = FileHandle::CreateReplacing(target, error);
        ASSERT_TRUE(out.IsOpen()) << error;
        ChunkCopier copier(4096, kernel);
        // Starting past zero shows that the offset applies to the source only: the target begins
        // with source byte 10.
        qint64 offset = 10;
        qint64 copied = 0;
        // The caller's limit and the chunk size both cap one call.
        EXPECT_EQ(copier.Copy(in, offset, out, 100, error), 100);
        EXPECT_EQ(offset, 110);
        EXPECT_EQ(copier.Copy(in, offset, out, 1 << 20, error), 4096);
        // After 10 + 100 + 4096 the offset is 4206, leaving 95794 bytes: 23 full chunks and one of
        // 1586. A failure could end the loop too, hence the check of error after it.
        for (qint64 n; (n = copier.Copy(in, offset, out, 1 << 20, error)) > 0;)
            copied += n;
        EXPECT_EQ(error, 0);
        EXPECT_EQ(offset, bytes.size());
        EXPECT_EQ(out.Close(), 0);
        QFile result(target);
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        EXPECT_EQ(result.readAll(), bytes.mid(10));
    }
}

TEST(ChunkCopy, OpenAndFolderErrors)
{
    QTemporaryDir dir;
    int error = 0;
    // On Linux a plain open for reading succeeds on a folder, so refusing it takes a further step.
    EXPECT_FALSE(FileHandle::OpenForReading(dir.path(), error).IsOpen());
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(FileHandle::OpenForReading(dir.filePath(QStringLiteral("none")), error).IsOpen());
    EXPECT_EQ(error, ENOENT);
    // A FIFO is refused at once rather than waited on.
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("fifo")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_FALSE(FileHandle::OpenForReading(QFile::decodeName(fifo), error).IsOpen());
    EXPECT_EQ(error, EINVAL);

    EXPECT_EQ(MakeFolderPath(dir.filePath(QStringLiteral("a/b/c/"))), 0);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("a/b/c"))).exists());
    // A folder that already exists counts as success.
    EXPECT_EQ(MakeFolderPath(dir.filePath(QStringLiteral("a/b"))), 0);
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_EQ(MakeFolderPath(dir.filePath(QStringLiteral("plain/sub"))), ENOTDIR);
    // A bare mkdir would report EEXIST here; the caller gets ENOTDIR wherever in the path the file
    // stands.
    EXPECT_EQ(MakeFolderPath(dir.filePath(QStringLiteral("plain"))), ENOTDIR);

    EXPECT_EQ(RemoveFileIfPresent(dir.filePath(QStringLiteral("none"))), 0);
    EXPECT_EQ(SystemErrorText(ENOTDIR), QStringLiteral("Not a directory"));
}

} // namespace
