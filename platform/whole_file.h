// Writing a file whole: the bytes go to a temporary file beside it, which
// replaces the file only once every byte was written and synced to the disc,
// so a full disc, a file-size limit or a cut write never leaves half a file
// where a good one stood.  A link is written through to the file it names,
// and the old file's permissions are kept.
//
// Where the file system has unnamed temporary files (O_TMPFILE) the new
// content has no name until it is complete, so a killed save leaves nothing
// behind.  Elsewhere (vfat, network mounts) the temporary is named
// ".<name>.save-XXXXXX" and held locked while it is written; a later save of
// the same file, or RemoveLeftoverTemporaries, removes the ones no running
// save holds.
#pragma once

#include <QByteArrayView>
#include <QString>

class QFileDevice;

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace tamso {

// One whole-file write: Open, Write as often as needed, then Commit.  A
// writer destroyed without a successful Commit leaves the old file as it was
// and removes its temporary.
class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString &path);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    bool Open();
    // False once anything failed; later calls then do nothing.
    bool Write(QByteArrayView bytes);
    // Syncs the new content and puts it in place of the old file.
    bool Commit();
    // Drops the new content; the old file stays.
    void Cancel();

    // The system's reason for the first failure ("No space left on device",
    // "File too large"); "" while nothing failed.
    QString ErrorText() const { return m_error; }

private:
    bool Fail(int errorNumber);
    void Discard();
    void StartWriteback();

    QString m_path;       // as given
    QByteArray m_target;  // the file that is replaced (links followed)
    QByteArray m_folder;  // the folder holding it
    QByteArray m_tempName; // the named temporary, "" while unnamed
    int m_fd = -1;
    int m_oldMode = -1;   // permissions of the file replaced, -1 for a new file
    int64_t m_written = 0;    // bytes written so far
    int64_t m_handedOver = 0; // of those, the bytes already sent towards the disc
    bool m_failed = false;
    QString m_error;
};

// Hands a WholeFileWriter's blocks to a thread of its own, so that the next
// block is made while the system copies the last one and sends it towards
// the disc.  The caller keeps two buffers and fills one while the other is
// written.  A failed write is known at the next Hand or at Finish; the file
// is then not to be committed.
class WholeFileBlockWriter {
public:
    explicit WholeFileBlockWriter(WholeFileWriter &file);
    ~WholeFileBlockWriter(); // waits for the block in hand
    WholeFileBlockWriter(const WholeFileBlockWriter &) = delete;
    WholeFileBlockWriter &operator=(const WholeFileBlockWriter &) = delete;

    // Waits until the block handed before is written, then hands over
    // block, which must stay untouched until the next Hand or Finish
    // returns.  False once any write failed (nothing more is written).
    bool Hand(QByteArrayView block);
    // Waits until the block in hand is written; false once any write failed.
    bool Finish();

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};

// Writes the parts one after the other as the new content of path.  False,
// with the reason in error when given, if anything failed; the old file is
// then untouched.
bool WriteWholeFile(const QString &path, std::initializer_list<QByteArrayView> parts, QString *error = nullptr);

// Removes the temporaries that interrupted saves of path left beside it
// (or beside the file it links to), those no running save holds.  Returns
// how many were removed.
int RemoveLeftoverTemporaries(const QString &path);

// The name pattern of the named temporaries of path's saves, for messages
// and tests: ".<name>.save-" followed by six characters.
QString LeftoverTemporaryPrefix(const QString &path);

// Whole-file writes use unnamed temporaries where the file system has them;
// false makes every write use a named one, as on file systems without them.
void SetUnnamedTemporariesAllowed(bool allowed);

// Writes all of bytes to an open file: "" or the system's reason.  A write
// the system cuts short (a full disc, a file-size limit) is tried again for
// the rest, because only that second try carries the reason; the first
// short count says nothing.
QString WriteAll(QFileDevice &file, QByteArrayView bytes);

// Flushes what the file still buffers, in the same way: "" or the reason.
QString FlushAll(QFileDevice &file);

// Makes a file-size limit an error the program reports (EFBIG, "File too
// large") instead of a signal that kills it half-way through a write.  Every
// program calls it first thing.
void IgnoreFileSizeSignal();

} // namespace tamso
