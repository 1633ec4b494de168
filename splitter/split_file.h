// Cutting one file into parts of a chosen size, with the batch file that
// joins them again.
//
// SplitFile asks its window for confirmation, copies the file chunk by chunk
// into the parts, writes the join batch file and reports every failure
// itself; the window only sees the messages, the busy state, the progress
// and the stop flag through SplitHost, so the run can be driven headless.
#pragma once

#include <QString>
#include <QtGlobal>

namespace tamso::splitter {

// What a split needs from the window that started it.
class SplitHost {
public:
    virtual ~SplitHost() = default;

    // A refusal (exclamation icon).
    virtual void ShowWarning(const QString &text) = 0;
    // The Yes/No question before the run (information icon); true on Yes.
    virtual bool ConfirmSplit(const QString &text) = 0;
    // The failure of a started run (critical icon).
    virtual void ShowFailure(const QString &text) = 0;

    virtual void SetBusy(bool busy) = 0;
    virtual void SetProgressMaximum(qint64 maximum) = 0;
    // Called after every chunk with the bytes done so far.  This is where
    // the window lets pending input run (the Esc key), which it does by time,
    // not on every call.
    virtual void ReportProgress(qint64 bytesDone) = 0;
    // Tested after every ReportProgress; true stops the run before the next
    // chunk is written.
    virtual bool StopRequested() const = 0;
};

// The most one chunk moves.  Large chunks keep the per-chunk work (progress,
// stop test, system calls) negligible next to the copying itself.
inline constexpr qint64 kChunkBytes = 8 * 1024 * 1024;

// Splits file into parts of partBytes bytes in destination (created with its
// missing parents), plus the join batch file.  Returns true when every part
// and the batch file were written; false after a refusal, a No to the
// confirmation, a stop or a failure, each already reported through host.
//
// After a stop or failure the complete parts stay on disk and no batch file
// describes them; the part that was being written is removed, so no part
// file is ever shorter than it should be, and so is a part the device
// refused to store when it was flushed, with every part after it.  destination loses one trailing
// "/".
bool SplitFile(const QString &file, qint64 partBytes, QString &destination,
               bool deleteAfterJoin, SplitHost &host, qint64 chunkBytes = kChunkBytes);

// The confirmation text for a split of file (length fileBytes) into parts
// of partBytes in destination.
QString SplitConfirmationText(const QString &file, qint64 fileBytes, const QString &destination,
                              qint64 partBytes);

} // namespace tamso::splitter
