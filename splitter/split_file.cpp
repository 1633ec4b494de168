#include "splitter/split_file.h"

#include "companion/companion.h"
#include "platform/chunk_copy.h"
#include "splitter/join_batch_file.h"
#include "splitter/part_names.h"
#include "splitter/size_texts.h"

#include <QDir>
#include <QFileInfo>

#include <deque>
#include <future>
#include <optional>

namespace tamso::splitter {

namespace {

const QString kStoppedByUser = QStringLiteral("The splitting was stopped by the user.");

// Finished parts whose bytes may still be on their way to the disc while
// the next part is written; one more waits for the oldest.
constexpr size_t kFlushesAhead = 4;

// One run after the confirmation.  Holds the open files so that every way
// out closes each once and can clean up the part being written.
class SplitRun {
public:
    SplitRun(const QString &source, const QString &base, qint64 partBytes, qint64 chunkBytes,
             bool deleteAfterJoin, SplitHost &host)
        : source_(source), base_(base), partBytes_(partBytes), deleteAfterJoin_(deleteAfterJoin),
          host_(host), copier_(chunkBytes)
    {
    }

    // "" on success, else the description of what stopped the run.
    QString Run(const QString &destination);

    // Removes the part that was being written when the run ended early.
    void DiscardUnfinishedPart();

private:
    QString Fail(int error) { return SystemErrorText(error); }
    QString OpenNextPart();
    QString ClosePart();
    int FinishFlushing(size_t keep);

    QString source_;
    QString base_;
    qint64 partBytes_;
    bool deleteAfterJoin_;
    SplitHost &host_;
    ChunkCopier copier_;

    FileHandle in_;
    FileHandle part_;
    qint64 parts_ = 0;        // parts opened so far
    qint64 inPart_ = 0;       // bytes in the part being written
    bool partFinished_ = true;  // the current part holds all it should
    // Finished parts whose bytes are still being waited for, by number,
    // oldest first.
    std::deque<std::pair<qint64, std::future<int>>> flushing_;
    bool lostPart_ = false; // a part never reached the disc
};

QString SplitRun::OpenNextPart()
{
    int error = 0;
    const QString path = PartPath(base_, parts_ + 1);
    if (const QString closing = ClosePart(); !closing.isEmpty())
        return closing;
    part_ = FileHandle::CreateReplacing(path, error);
    if (!part_.IsOpen())
        return Fail(error);
    ++parts_;
    inPart_ = 0;
    partFinished_ = false;
    return QString();
}

QString SplitRun::ClosePart()
{
    if (!part_.IsOpen())
        return QString();
    // A part counts as written only once its bytes are on the disc: the
    // parts usually go to removable media, which the user takes away once
    // told the split is complete, and a device may report that it could not
    // store the bytes only now.  The wait for a part runs beside the writing
    // of the parts after it, so the device always has bytes queued.
    if (const int error = FinishFlushing(kFlushesAhead - 1); error != 0) {
        partFinished_ = false; // it follows a part that is gone: it goes too
        return Fail(error);
    }
    flushing_.emplace_back(parts_, std::async(std::launch::async, [part = std::move(part_)]() mutable {
                               const int error = part.Flush();
                               const int closeError = part.Close();
                               return error != 0 ? error : closeError;
                           }));
    return QString();
}

int SplitRun::FinishFlushing(size_t keep)
{
    int first = 0;
    while (flushing_.size() > keep) {
        const qint64 number = flushing_.front().first;
        const int error = flushing_.front().second.get();
        flushing_.pop_front();
        if (error != 0 && first == 0)
            first = error;
        // A part the device refused is no part, and the parts after it
        // would only make a file with a hole when joined.
        if (error != 0 || lostPart_) {
            lostPart_ = true;
            RemoveFileIfPresent(PartPath(base_, number));
        }
    }
    return first;
}

QString SplitRun::Run(const QString &destination)
{
    if (const int error = MakeFolderPath(destination); error != 0)
        return Fail(error);
    // A batch file left by an earlier split of the same name would describe
    // parts this run is replacing; until this run writes its own, none may
    // be there.
    if (const int error = RemoveFileIfPresent(BatchPath(base_)); error != 0)
        return Fail(error);

    int error = 0;
    in_ = FileHandle::OpenForReading(source_, error);
    if (!in_.IsOpen())
        return Fail(error);

    qint64 total = 0;
    for (;;) {
        const bool newPart = parts_ == 0 || inPart_ == partBytes_;
        if (newPart) {
            // A new part is begun only for bytes that exist, so a file that
            // ends on a part boundary gets no empty last part.
            const qint64 length = in_.CurrentSize(error);
            if (length < 0)
                return Fail(error);
            if (length <= total)
                break;
        }
        host_.ReportProgress(total);
        if (host_.StopRequested())
            return kStoppedByUser;
        if (newPart) {
            if (const QString failure = OpenNextPart(); !failure.isEmpty())
                return failure;
        }
        const qint64 copied = copier_.Copy(in_, total, part_, partBytes_ - inPart_, error);
        if (copied < 0)
            return Fail(error);
        if (copied == 0) {
            // The file ended sooner than its length said (it shrank while
            // being read); an empty part just begun is not a part.
            if (inPart_ == 0) {
                part_.Close();
                RemoveFileIfPresent(PartPath(base_, parts_));
                --parts_;
                partFinished_ = true;
            }
            break;
        }
        // The chunk goes to the device now rather than when the part is
        // closed, without waiting for it: the writing keeps pace with the
        // device, and the wait for a finished part stays short, so the
        // window stays responsive on a slow stick.
        if (const int writeError = part_.StartWriting(inPart_, copied); writeError != 0)
            return Fail(writeError);
        inPart_ += copied;
        if (inPart_ == partBytes_)
            partFinished_ = true;
    }
    // The end of the file finishes the last part, however long it is.
    partFinished_ = true;
    in_.Close();
    if (const QString closing = ClosePart(); !closing.isEmpty())
        return closing;
    if (const int error = FinishFlushing(0); error != 0)
        return Fail(error);

    if (const QString failure =
            JoinBatchFile(BatchPath(base_), GetFileName(source_), parts_, total, deleteAfterJoin_);
        !failure.isEmpty())
        return failure;
    return QString();
}

void SplitRun::DiscardUnfinishedPart()
{
    // Whole parts still on their way to the disc stay if they get there.
    FinishFlushing(0);
    in_.Close();
    part_.Close();
    if (parts_ > 0 && !partFinished_)
        RemoveFileIfPresent(PartPath(base_, parts_));
}

} // namespace

QString SplitConfirmationText(const QString &file, qint64 fileBytes, const QString &destination,
                              qint64 partBytes)
{
    const qint64 count = fileBytes / partBytes + (fileBytes % partBytes != 0 ? 1 : 0);
    const QString bytes = QStringLiteral("  Bytes");
    // One tab after every caption: the captions are of different widths at
    // every font, so a second tab after the short ones would line them up
    // only at the font they were counted for.
    return QStringLiteral("File name\t: ") + GetFileName(file) + u'\n' +
           QStringLiteral("File path\t: ") + companion::GetParentFolder(file, false) + u'\n' +
           QStringLiteral("File size\t: ") + GroupedNumber(fileBytes) + bytes + u'\n' +
           u'\n' +
           QStringLiteral("Destination\t: ") + destination + u'\n' +
           QStringLiteral("Split size\t: ") + GroupedNumber(partBytes) + bytes + u'\n' +
           QStringLiteral("Split count\t: ") + GroupedNumber(count) + u'\n' +
           u'\n' +
           QStringLiteral("Continue with splitting?");
}

bool SplitFile(const QString &file, qint64 partBytes, QString &destination,
               bool deleteAfterJoin, SplitHost &host, qint64 chunkBytes)
{
    const QString source = QFileInfo(file).absoluteFilePath();
    const QString name = GetFileName(source);
    const qint64 length = QFileInfo(source).size();
    if (partBytes <= 0 || length < partBytes) {
        host.ShowWarning(QStringLiteral("File '") + name +
                         QStringLiteral("' is smaller than selected split size."));
        return false;
    }
    if (!NameFitsJoinBatch(name)) {
        host.ShowWarning(QStringLiteral("File '") + name +
                         QStringLiteral("' cannot be joined by a batch file: its name holds a "
                                        "character that Windows does not allow in file names."));
        return false;
    }
    if (!host.ConfirmSplit(SplitConfirmationText(source, length, destination, partBytes)))
        return false;

    host.SetBusy(true);
    host.SetProgressMaximum(length + 1);

    if (destination.size() > 1 && destination.endsWith(u'/'))
        destination.chop(1);
    // Relative texts are taken from the working folder, and no text means
    // the file's own folder, never the root.
    const QString folder = destination.isEmpty() ? QFileInfo(source).absolutePath()
                                                 : QDir(destination).absolutePath();
    SplitRun run(source, CombinePath(folder, name), partBytes, chunkBytes, deleteAfterJoin, host);
    const QString failure = run.Run(folder);
    if (!failure.isEmpty()) {
        run.DiscardUnfinishedPart();
        host.ShowFailure(QStringLiteral("Unable to split file ") + file + QStringLiteral(".\n\n") +
                         failure);
        host.SetBusy(false);
        return false;
    }
    host.ReportProgress(length + 1);
    host.SetBusy(false);
    return true;
}

} // namespace tamso::splitter
