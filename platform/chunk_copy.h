// Moving the bytes of one file into others, a chunk at a time.
//
// The splitter copies large files into parts and must stay responsive and
// stoppable between chunks, so the copy is driven by the caller one chunk at
// a time.  Where the kernel can copy between the two files itself
// (copy_file_range), the bytes never pass through our memory; otherwise one
// buffer, allocated on first use and kept, carries them.
//
// Errors are errno values (0 = success); SystemErrorText turns one into the
// system's own description for messages.
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace tamso {

// An open file descriptor, closed when the object ends.
class FileHandle {
public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle &&other) noexcept;
    FileHandle &operator=(FileHandle &&other) noexcept;
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    // Opens an existing regular file for reading.  A folder, device or FIFO
    // is refused (EISDIR / EINVAL): only the bytes of a plain file are copied.
    static FileHandle OpenForReading(const QString &path, int &error);

    // Creates path as a new, empty file for writing.  An existing file of
    // that name is removed first, so a link or a file held open elsewhere is
    // replaced rather than written through.
    static FileHandle CreateReplacing(const QString &path, int &error);

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }

    // The file's current length, or -1 with error set.
    qint64 CurrentSize(int &error) const;

    // Waits until the file's data is on the disc; returns the error the
    // system reported (0 when none, or when the file cannot be synced at
    // all, as a pipe cannot).  A write the device failed to carry out is
    // often known only here.
    int Flush() const;

    // Starts writing length bytes from offset to the disc and returns
    // without waiting for them (0, or the error the system reported).
    // Flush still has to wait: only it tells that the bytes arrived.
    int StartWriting(qint64 offset, qint64 length) const;

    // Closes the descriptor; returns the error close reported (0 when none
    // or when nothing was open).  Safe to call twice.
    int Close();

private:
    explicit FileHandle(int fd) : fd_(fd) {}
    int fd_ = -1;
};

class ChunkCopier {
public:
    // bufferBytes: the most one Copy moves, and the size of the fallback
    // buffer.  kernelCopy false always uses the buffer.
    explicit ChunkCopier(qint64 bufferBytes, bool kernelCopy = true);
    ~ChunkCopier();

    // Copies up to maxBytes from in, starting at inOffset, to the current end
    // of out; advances inOffset.  Returns the bytes copied (0 at the end of
    // in), or -1 with error set.  A short count is not an error: the caller
    // calls again for the rest.
    qint64 Copy(const FileHandle &in, qint64 &inOffset, const FileHandle &out, qint64 maxBytes,
                int &error);

    qint64 ChunkBytes() const { return bufferBytes_; }

private:
    qint64 CopyThroughBuffer(const FileHandle &in, qint64 &inOffset, const FileHandle &out,
                             qint64 maxBytes, int &error);

    qint64 bufferBytes_;
    bool kernelCopy_;
    std::unique_ptr<char[]> buffer_;
};

// Removes a file; a file that is not there is not an error.  Returns errno.
int RemoveFileIfPresent(const QString &path);

// Creates folder and every missing parent folder; an existing folder is not
// an error.  Returns errno.
int MakeFolderPath(const QString &folder);

// The system's description of an errno value.
QString SystemErrorText(int error);

} // namespace tamso
