/*
 * Lists and extracts RAR archives, including sets split over several volumes, by pairing a library
 * reader with a separate walk over the raw block headers. The walk tells whether the last volume
 * really ends the archive, and gathers the size and CRC of the stored files for the extraction to
 * compare. Listing and extraction share one pattern: collect the volumes found on disk, probe the
 * first file, then run passes over the whole set. When a pass shows that data is missing, the user
 * is asked for the next volume, the list grows and the next pass starts again from the beginning.
 * Counters kept outside the loop stop entries from being reported or written twice.
 */
#include "scan/archives/rar_archive.h"

#include "scan/archives/archive_extract.h"
#include "scan/archives/zip7_archive.h"

#include "common/byte_cursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace tamso {

namespace {

// A user who keeps pointing at files that do not help is asked again, but
// not for ever.
constexpr int kMaxVolumeQuestions = 64;

const QString &DownloadAgainText()
{
    static const QString text = QStringLiteral("If you download this file, try downloading the file again.");
    return text;
}

QString OpenFailedListText(const QString &path)
{
    return QStringLiteral("Unable to open the '") + path
        + QStringLiteral("' file : it does not appear to be a valid rar archive.\n\n") + DownloadAgainText();
}

QString OpenFailedExtractText()
{
    return QStringLiteral("Unable to open file: it does not appear to be a valid rar archive.\n\n") + DownloadAgainText();
}

// The path of the volume after the last one we have, in its folder.
QString ExpectedNextVolume(const QStringList &volumes)
{
    const QFileInfo last(volumes.last());
    return last.dir().filePath(NextRarVolumeName(last.fileName()));
}

// Reads the variable-length integer of RAR 5: seven bits per byte, lowest group first, with the
// high bit set while more bytes follow. The bytes 0x85 0x01 give 5 + (1 << 7) = 133. A number
// still unfinished after ten bytes marks the cursor as failed and yields 0, so callers test ok()
// before they trust a result.
uint64_t ReadVint(ByteCursor &in)
{
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        const uint8_t byte = in.U8();
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
    in.Fail();
    return 0;
}

// RAR 4 versions from 2.9 on always end with an end block.
constexpr uint8_t kRar4VersionWithEndBlock = 29;

// Hops from block to block, starting behind the 7-byte marker, until an end block, a break in the
// chain or the end of the file. Only headers are read; packed data is jumped over by its declared
// size.
RarTail CheckRar4Tail(QFile &file)
{
    const qint64 size = file.size();
    qint64 pos = 7;
    uint8_t newestVersion = 0;
    while (pos < size) {
        if (!file.seek(pos))
            return RarTail::Unknown;
        // 36 bytes reach just past the high half of the packed size at offset 32. Near the end of
        // the file the read may return less, which matters only if the fields needed are not
        // covered.
        const QByteArray head = file.read(36);
        ByteCursor in(head);
        in.Skip(2);
        const uint8_t type = in.U8();
        const uint16_t flags = in.U16();
        const uint16_t headSize = in.U16();
        // Seven bytes are the fixed part of a header: CRC, type, flags and size. A size of zero
        // with no data behind it would also leave pos where it is and loop for ever.
        if (!in.ok() || headSize < 7)
            return RarTail::CutShort;
        uint64_t addSize = 0;
        // With this flag a 32-bit length of the data behind the header follows at offset 7; for a
        // file header that is the low half of the packed size.
        if (flags & 0x8000)
            addSize = in.U32();
        if (type == 0x74) {
            ByteCursor file_(head);
            // Adds up to offset 24, the version needed to unpack: fixed header 7, packed size 4,
            // unpacked size 4, host system 1, CRC 4, time 4.
            file_.Skip(7 + 4 + 4 + 1 + 4 + 4);
            newestVersion = std::max(newestVersion, file_.U8());
            if (flags & 0x0100) {
                ByteCursor high(head);
                high.Skip(32);
                addSize |= static_cast<uint64_t>(high.U32()) << 32;
            }
        }
        // Bit 0 of the end block says that the archive goes on in another volume.
        if (type == 0x7B)
            return (flags & 0x0001) ? RarTail::MoreVolumes : RarTail::Whole;
        // A block at 7 with a 13-byte header and no data leads to 20; a file block there with a
        // 40-byte header and 1000 packed bytes leads to 1060. A target beyond the file means its
        // data was cut off.
        const uint64_t next = static_cast<uint64_t>(pos) + headSize + addSize;
        if (next > static_cast<uint64_t>(size))
            return RarTail::CutShort;
        pos = static_cast<qint64>(next);
    }
    // The chain stopped exactly at the end of the file with no end block. That proves a cut only
    // if some file header asks for version 2.9 or later; older archives may rightly end this way.
    return newestVersion >= kRar4VersionWithEndBlock ? RarTail::CutShort : RarTail::Unknown;
}

// The RAR 5 counterpart, starting behind an 8-byte marker. Each header is a CRC32, a
// variable-length size and then that many bytes, so the size must be decoded before the body can
// be located.
RarTail CheckRar5Tail(QFile &file)
{
    const qint64 size = file.size();
    qint64 pos = 8;
    while (pos < size) {
        if (!file.seek(pos))
            return RarTail::Unknown;
        // Four bytes of CRC and at most three of size. A size that needs a fourth byte runs the
        // cursor dry and is taken as a broken chain.
        const QByteArray head = file.read(4 + 3);
        ByteCursor in(head);
        in.Skip(4);
        const uint64_t headSize = ReadVint(in);
        if (!in.ok() || headSize == 0 || headSize > 2 * 1024 * 1024)
            return RarTail::CutShort;
        // The position after reading the size gives the number of bytes used. For a block at 8
        // with a one-byte size it is 5, so the body starts at 8 + 4 + 1 = 13.
        const qint64 bodyStart = pos + 4 + static_cast<qint64>(in.position() - 4);
        if (static_cast<uint64_t>(size - bodyStart) < headSize)
            return RarTail::CutShort;
        if (!file.seek(bodyStart))
            return RarTail::Unknown;
        const QByteArray body = file.read(static_cast<qint64>(headSize));
        ByteCursor h(body);
        const uint64_t type = ReadVint(h);
        const uint64_t flags = ReadVint(h);
        if (flags & 0x0001)
            ReadVint(h); // extra area size
        // The optional fields come in a fixed order, extra size before data size, and each is
        // there only if its flag is set. Skipping the wrong one would shift all later fields.
        const uint64_t dataSize = (flags & 0x0002) ? ReadVint(h) : 0;
        if (!h.ok())
            return RarTail::CutShort;
        if (type == 5)
            return (ReadVint(h) & 0x0001) ? RarTail::MoreVolumes : RarTail::Whole;
        const uint64_t next = static_cast<uint64_t>(bodyStart) + headSize + dataSize;
        if (next > static_cast<uint64_t>(size))
            return RarTail::CutShort;
        pos = static_cast<qint64>(next);
    }
    // Unlike RAR 4, a RAR 5 chain that runs out without an end block counts as cut short whatever
    // the version.
    return RarTail::CutShort;
}

// One file header's check.  A part continued from the previous volume is
// the same entry: its last part gives the whole file's size and CRC.
void PutCheck(std::vector<EntryDataCheck> &checks, bool continued, uint64_t size, uint32_t crc, bool hasCrc)
{
    // A continued part with nothing before it, as when the list starts in the middle of a set,
    // still gets an entry of its own. Otherwise a file spread over three volumes keeps one entry,
    // overwritten twice, that ends with the third part's values.
    if (!continued || checks.empty())
        checks.push_back({});
    EntryDataCheck &check = checks.back();
    check.size = static_cast<int64_t>(size);
    check.crc = crc;
    check.hasCrc = hasCrc;
}

// The data checks of the RAR 4 file headers of one volume, appended to
// checks; false when the block chain cannot be followed.  A file split
// over volumes is one entry whose last part holds the whole file's CRC.
bool AddRar4Checks(QFile &file, std::vector<EntryDataCheck> &checks)
{
    const qint64 size = file.size();
    qint64 pos = 7;
    while (pos < size) {
        if (!file.seek(pos))
            return false;
        // Four bytes more than the tail check reads, because the high half of the unpacked size
        // sits at offset 36.
        const QByteArray head = file.read(40);
        ByteCursor in(head);
        in.Skip(2);
        const uint8_t type = in.U8();
        const uint16_t flags = in.U16();
        const uint16_t headSize = in.U16();
        if (!in.ok() || headSize < 7)
            return false;
        // For a file header this read also moves the cursor to offset 11, where the unpacked size
        // begins.
        uint64_t addSize = (flags & 0x8000) ? in.U32() : 0;
        if (type == 0x74) {
            const uint32_t unpackedLow = in.U32();
            in.Skip(1);
            const uint32_t crc = in.U32();
            uint64_t unpacked = unpackedLow;
            if (flags & 0x0100) {
                // Large files keep both high halves side by side, packed at 32 and unpacked at 36,
                // so the two reads must stay in this order.
                ByteCursor high(head);
                high.Skip(32);
                addSize |= static_cast<uint64_t>(high.U32()) << 32;
                unpacked |= static_cast<uint64_t>(high.U32()) << 32;
            }
            if (!in.ok())
                return false;
            // Bit 0 means continued from the previous volume, bit 1 continued in the next, bit 2
            // encrypted. The CRC is used only for the last part of an unencrypted file; a first
            // part leaves hasCrc false until its last part replaces the entry.
            PutCheck(checks, flags & 0x0001, unpacked, crc, !(flags & 0x0002) && !(flags & 0x0004));
        }
        if (type == 0x7B)
            return true;
        const uint64_t next = static_cast<uint64_t>(pos) + headSize + addSize;
        // Data running past the end does not spoil the headers already read, so the entries stay
        // usable and the caller may go on to the next volume.
        if (next > static_cast<uint64_t>(size))
            return true;
        pos = static_cast<qint64>(next);
    }
    return true;
}

// The same for RAR 5 file headers.
bool AddRar5Checks(QFile &file, std::vector<EntryDataCheck> &checks)
{
    const qint64 size = file.size();
    qint64 pos = 8;
    while (pos < size) {
        if (!file.seek(pos))
            return false;
        const QByteArray head = file.read(4 + 3);
        ByteCursor in(head);
        in.Skip(4);
        const uint64_t headSize = ReadVint(in);
        if (!in.ok() || headSize == 0 || headSize > 2 * 1024 * 1024)
            return false;
        const qint64 bodyStart = pos + 4 + static_cast<qint64>(in.position() - 4);
        // A header cut off by the end of the file ends this volume quietly, and the checks
        // gathered so far remain valid.
        if (static_cast<uint64_t>(size - bodyStart) < headSize || !file.seek(bodyStart))
            return true;
        const QByteArray body = file.read(static_cast<qint64>(headSize));
        ByteCursor h(body);
        const uint64_t type = ReadVint(h);
        const uint64_t flags = ReadVint(h);
        if (flags & 0x0001)
            ReadVint(h); // extra area size
        const uint64_t dataSize = (flags & 0x0002) ? ReadVint(h) : 0;
        if (!h.ok() || type == 4) // header encryption: nothing to read here
            return false;
        // Only type 2 describes a file. Service blocks, type 3, are passed over, since an entry
        // for one would shift the indexes of the files after it.
        if (type == 2) {
            const uint64_t fileFlags = ReadVint(h);
            const uint64_t unpacked = ReadVint(h);
            ReadVint(h); // attributes
            if (fileFlags & 0x0002)
                h.Skip(4); // modification time
            const uint32_t crc = (fileFlags & 0x0004) ? h.U32() : 0;
            if (!h.ok())
                return false;
            // Header flag 0x0008 marks a part continued from the previous volume and 0x0010 one
            // that goes on in the next. File flag 0x0004 says a CRC is stored, 0x0008 that the
            // unpacked size is unknown; without a known size the check is left unused.
            PutCheck(checks, flags & 0x0008, unpacked, crc,
                     (fileFlags & 0x0004) && !(fileFlags & 0x0008) && !(flags & 0x0010));
        }
        if (type == 5)
            return true;
        const uint64_t next = static_cast<uint64_t>(bodyStart) + headSize + dataSize;
        if (next > static_cast<uint64_t>(size))
            return true;
        pos = static_cast<qint64>(next);
    }
    return true;
}

} // namespace

// Builds one check per stored file or folder, in archive order. The same vector runs through all
// volumes, which lets a part at the start of one volume update the entry begun in the previous
// one.
std::vector<EntryDataCheck> RarDataChecks(const QStringList &volumes)
{
    std::vector<EntryDataCheck> checks;
    for (const QString &volume : volumes) {
        QFile file(volume);
        if (!file.open(QIODevice::ReadOnly))
            break;
        const QByteArray marker = file.read(8);
        bool whole = false;
        // The length is given explicitly because the marker ends in a zero byte, at which a plain
        // C string would stop. The seventh byte separates the formats: 0 for RAR 4, 1 for RAR 5.
        if (marker.startsWith(QByteArray("Rar!\x1A\x07\x00", 7)))
            whole = AddRar4Checks(file, checks);
        else if (marker == QByteArray("Rar!\x1A\x07\x01\x00", 8))
            whole = AddRar5Checks(file, checks);
        // Past a chain that cannot be followed the indexes may no longer
        // be the library's: only the entries before it are checked.
        if (!whole)
            break;
    }
    return checks;
}

// Chooses the walk by the marker. A file that cannot be opened or starts with neither marker gives
// Unknown, which listing and extraction both accept as no evidence of a cut.
RarTail CheckRarTail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return RarTail::Unknown;
    const QByteArray marker = file.read(8);
    if (marker.startsWith(QByteArray("Rar!\x1A\x07\x00", 7)))
        return CheckRar4Tail(file);
    if (marker == QByteArray("Rar!\x1A\x07\x01\x00", 8))
        return CheckRar5Tail(file);
    return RarTail::Unknown;
}

// For kRarEOpen and the name a.rar the result is "Error [a.rar] : Volume open error." Codes
// without a case of their own get the general text.
QString GetRarErrorText(int code, const QString &name)
{
    QString text;
    switch (code) {
    case kRarNoMemory: text = QStringLiteral("Not enough memory to initialize data structures"); break;
    case kRarBadData: text = QStringLiteral("File CRC error"); break;
    case kRarBadArchive: text = QStringLiteral("File is not valid RAR archive"); break;
    case kRarUnknownFormat: text = QStringLiteral("Unrecognize comment format"); break;
    case kRarEOpen: text = QStringLiteral("Volume open error"); break;
    case kRarECreate: text = QStringLiteral("File create error"); break;
    case kRarEClose: text = QStringLiteral("File close error"); break;
    case kRarERead: text = QStringLiteral("File read error"); break;
    case kRarEWrite: text = QStringLiteral("File write error"); break;
    case kRarSmallBuf: text = QStringLiteral("Buffer too small, comments not completely read"); break;
    default: text = QStringLiteral("unable to process rar file"); break;
    }
    return QStringLiteral("Error [") + name + QStringLiteral("] : ") + text + u'.';
}

// Works on the name alone and never looks at the disk, so the result can also serve as a
// suggestion for a volume that is not there.
QString NextRarVolumeName(const QString &volume)
{
    const QFileInfo info(volume);
    const QString name = info.fileName();
    // "name.part1.rar" -> "name.part2.rar", keeping the number's width.
    static const QRegularExpression partStyle(QStringLiteral("^(.*\\.part)(\\d+)(\\.rar)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const auto part = partStyle.match(name);
    QString next;
    if (part.hasMatch()) {
        const QString digits = part.captured(2);
        const QString number = QString::number(digits.toLongLong() + 1);
        // Padding only widens: part09 becomes part10, part001 becomes part002, and part9 grows to
        // part10.
        next = part.captured(1) + number.rightJustified(digits.size(), u'0') + part.captured(3);
    } else {
        // "name.rar" -> "name.r00" -> "name.r01" ... "name.r99" -> "name.s00".
        static const QRegularExpression oldStyle(QStringLiteral("^(.*\\.)([a-z])(\\d\\d)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const auto old = oldStyle.match(name);
        if (old.hasMatch() && !name.endsWith(QStringLiteral(".rar"), Qt::CaseInsensitive)) {
            int number = old.captured(3).toInt() + 1;
            QChar letter = old.captured(2)[0];
            // After 99 the number starts again and the letter moves on, keeping its case: R99 is
            // followed by S00.
            if (number > 99) {
                number = 0;
                letter = QChar(letter.unicode() + 1);
            }
            next = old.captured(1) + letter + QString::number(number).rightJustified(2, u'0');
        } else {
            const qsizetype dot = name.lastIndexOf(u'.');
            // An extension counts as upper case only if it contains letters. NAME.RAR leads to
            // NAME.R00, while the digits in name.001 equal both their upper and lower forms and
            // lead to name.r00.
            const bool upper = dot >= 0 && name.mid(dot + 1) == name.mid(dot + 1).toUpper() && name.mid(dot + 1) != name.mid(dot + 1).toLower();
            next = (dot < 0 ? name : name.left(dot)) + (upper ? QStringLiteral(".R00") : QStringLiteral(".r00"));
        }
    }
    // Puts back the folder part exactly as it was passed in, separators included.
    return volume.left(volume.size() - name.size()) + next;
}

// Follows the names from the given file until one is missing on disk. It does not search
// backwards, so starting at a later volume gives only the rest of the set.
QStringList FindRarVolumes(const QString &firstVolume)
{
    QStringList volumes{firstVolume};
    if (!IsRarVolume(firstVolume))
        return volumes;
    for (;;) {
        const QString next = ExpectedNextVolume(volumes);
        // Bounds the list at 1000 volumes.
        if (volumes.size() > 999 || !QFileInfo(next).isFile())
            break;
        volumes << next;
    }
    return volumes;
}

// Reads the volume bit from the main header, which directly follows the marker. An unreadable,
// short or foreign file gives false and is then handled as a single archive.
bool IsRarVolume(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(64);
    ByteCursor in(head);
    const std::string_view marker = in.Bytes(7);
    if (marker == std::string_view("Rar!\x1A\x07\x00", 7)) {
        // RAR 4: main header = CRC16, type 0x73, flags (bit 0: volume).
        in.Skip(2);
        const uint8_t type = in.U8();
        const uint16_t flags = in.U16();
        return in.ok() && type == 0x73 && (flags & 0x0001);
    }
    if (marker == std::string_view("Rar!\x1A\x07\x01", 7) && in.U8() == 0) {
        // RAR 5: CRC32, size, type 1, header flags, [extra size], [data size],
        // archive flags (bit 0: volume).
        in.Skip(4);
        // The header size is read only to move past it; the fields behind it have variable lengths
        // and must be taken one by one.
        ReadVint(in);
        const uint64_t type = ReadVint(in);
        const uint64_t headerFlags = ReadVint(in);
        if (headerFlags & 0x0001)
            ReadVint(in);
        if (headerFlags & 0x0002)
            ReadVint(in);
        const uint64_t archiveFlags = ReadVint(in);
        return in.ok() && type == 1 && (archiveFlags & 0x0001);
    }
    return false;
}

// Each pass opens the whole set anew and reads it from the start, because a volume added later can
// only be joined by reopening. The result can be ok and yet not complete.
ArchiveResult ListRar(const QString &path, ArchiveEntrySink &sink, ArchivePrompts &prompts)
{
    ArchiveResult result;
    QStringList volumes = FindRarVolumes(path);
    {
        LaArchive probe;
        // Probes the first file alone, before the view is begun, so a file that is no RAR archive
        // ends here with a box and without a question about volumes.
        if (!probe.Open({path}, {}, LaFormat::Rar)) {
            result.complete = false;
            result.message = OpenFailedListText(path);
            prompts.ShowError(result.message);
            return result;
        }
    }
    const bool view = !sink.IntoCatalog();
    if (view)
        sink.BeginArchiveView();
    const bool volumeSet = IsRarVolume(path);
    int emitted = 0;
    int questions = 0;
    bool stopped = false;
    for (;;) {
        LaArchive reader;
        // A set that does not open is handled like damage, so a wrong file named as the next
        // volume leads to another question.
        bool failed = !reader.Open(volumes, {}, LaFormat::Rar);
        QString prev;
        int seen = 0;
        LaEntryInfo info;
        while (!failed) {
            // Esc, confirmed: the rows so far stay, the listing is not whole.
            if (prompts.StopRequested()) {
                stopped = true;
                break;
            }
            const LaArchive::Step step = reader.Next(info);
            if (step == LaArchive::Step::End)
                break;
            if (step == LaArchive::Step::Damaged) {
                failed = true;
                break;
            }
            // A header that repeats the name before it is a file continued
            // from the previous volume.
            if (info.path == prev)
                break;
            // Every file is listed, empty ones and links included; folders
            // are not.
            if (!info.isDir) {
                // seen restarts with each pass while emitted does not. If the first pass listed
                // five files, the second passes over numbers 0 to 4 and adds only from number 5
                // on.
                if (seen >= emitted) {
                    sink.AddArchiveEntry(info.path, info.size, info.date);
                    ++emitted;
                }
                ++seen;
            }
            prev = info.path;
            // The data has to be run through even for a listing, as that is where a missing volume
            // shows up.
            if (!reader.SkipData())
                failed = true;
        }
        if (stopped) {
            result.complete = false;
            break;
        }
        QString why = reader.Error();
        if (!failed) {
            // A clean run of the reader is not enough: the archive may stop neatly between two
            // files, and only the end block tells whether more should follow.
            const RarTail tail = CheckRarTail(volumes.last());
            if (tail == RarTail::Whole || tail == RarTail::Unknown)
                break;
            failed = true;
            if (tail == RarTail::CutShort)
                why = QStringLiteral("it ends before its end-of-archive block");
        }
        if (volumeSet && questions < kMaxVolumeQuestions) {
            ++questions;
            const QString answer = prompts.AskNextVolume(ExpectedNextVolume(volumes));
            if (answer.isEmpty()) {
                // Cancel ends the listing without a box, but it is not whole.
                result.complete = false;
                result.message = GetRarErrorText(kRarEOpen, path);
                break;
            }
            volumes << answer;
            continue;
        }
        // Reached by a single archive, or by a set once the limit of questions is used up.
        result.complete = false;
        result.message = IncompleteListingText(path, why);
        prompts.ShowError(result.message);
        break;
    }
    // The archive could be opened, so the listing counts as ok even when stopped or cut short;
    // complete carries that difference. Each way out of the loop comes through here, which closes
    // the view begun above.
    result.ok = true;
    if (view)
        sink.EndArchiveView(path);
    return result;
}

// Extracts all files, or just the one named by entry. destination is changed in place and comes
// back with its trailing slash. Problems are collected during the passes and shown together in one
// box at the end.
ArchiveResult ExtractRar(const QString &archivePath, QString &destination, const QString &entry,
                         ArchivePrompts &prompts)
{
    ArchiveResult result;
    destination = AddTrailingSlash(destination);
    QStringList volumes = FindRarVolumes(archivePath);
    {
        LaArchive probe;
        if (!probe.Open({archivePath}, {}, LaFormat::Rar)) {
            result.complete = false;
            result.message = OpenFailedExtractText();
            prompts.ShowError(result.message);
            return result;
        }
    }
    const bool volumeSet = IsRarVolume(archivePath);
    const QString wantedPath = StoredEntryPath(entry);
    // Kept outside the loop so that a choice to replace all files still holds after another volume
    // was added.
    bool replaceAll = false;
    int done = 0;       // wanted entries finished in earlier passes
    int questions = 0;
    QStringList refused;
    QString endMessage;

    for (;;) {
        int wantedIndex = 0;
        int finished = 0;
        bool needVolume = false;
        ExtractPlan plan;
        plan.volumes = volumes;
        plan.format = LaFormat::Rar;
        plan.destination = destination;
        // A single entry needs no further reading once it has been found.
        plan.stopAfterFirstWanted = !entry.isEmpty();
        plan.stop = [&] { return prompts.StopRequested(); };
        // The library leaves the data of stored entries unchecked.
        plan.dataChecks = RarDataChecks(volumes);
        plan.wanted = [&](const LaEntryInfo &info) {
            if (!entry.isEmpty() && info.path != wantedPath)
                return false;
            // Skips what earlier passes finished. With done at 3 the wanted files 0, 1 and 2 are
            // refused and the fourth is accepted. The name test must come first, since only wanted
            // files may be counted.
            if (wantedIndex++ < done)
                return false;
            if (!entry.isEmpty() || info.size > 0)
                prompts.SetStatus(QStringLiteral("Extracting ") + GetEntryName(info.path));
            return true;
        };
        plan.beforeWrite = [&](const LaEntryInfo &info, const QString &, bool exists) {
            // When everything is extracted, an empty file replaces an existing one without a
            // question; a named entry asks even if it is empty.
            if (!exists || (entry.isEmpty() && info.size == 0))
                return WriteDecision::Write;
            return AskBeforeReplacing(prompts, info.path, replaceAll);
        };
        plan.entryDone = [&] { ++finished; };
        // Returning true moves on to the next entry, false ends the pass. Whatever goes into
        // refused or endMessage makes the whole extraction fail in the end, even if the other
        // files were written.
        plan.onEntryProblem = [&](const LaEntryInfo &info, ProblemKind kind, const QString &problem) {
            switch (kind) {
            case ProblemKind::Refused:
                refused << problem;
                return true;
            case ProblemKind::Encrypted:
                endMessage = problem;
                return false;
            case ProblemKind::Create:
                if (entry.isEmpty()
                    && prompts.AskYesNo(GetRarErrorText(kRarECreate, info.path) + QStringLiteral("\n\nDo you want to continue with the next file?"))) {
                    refused << problem;
                    return true;
                }
                endMessage = GetRarErrorText(kRarECreate, info.path) + u'\n' + problem;
                return false;
            // Data that was read in full but does not match its check is not cured by another
            // volume, so this ends the extraction even in a set.
            case ProblemKind::Check:
                endMessage = GetRarErrorText(kRarBadData, entry.isEmpty() ? archivePath : info.path) + u'\n' + problem;
                return false;
            case ProblemKind::Data:
                break;
            }
            // Data that stops short in a volume set means the next volume.
            if (volumeSet) {
                needVolume = true;
                return false;
            }
            endMessage = GetRarErrorText(kRarBadData, entry.isEmpty() ? archivePath : info.path) + u'\n' + problem;
            return false;
        };
        const ExtractReport report = RunExtraction(plan);
        // Added only after the run, because the wanted test compares against done while the run is
        // going on.
        done += finished;
        if (report.damaged && volumeSet)
            needVolume = true;
        QString cutShort;
        // The end block matters only for a full extraction that met no trouble; a single entry may
        // be whole although later volumes are absent.
        if (!report.damaged && !report.cancelled && endMessage.isEmpty() && !needVolume && entry.isEmpty()) {
            const RarTail tail = CheckRarTail(volumes.last());
            if (tail == RarTail::MoreVolumes && volumeSet)
                needVolume = true;
            else if (tail == RarTail::CutShort || tail == RarTail::MoreVolumes)
                endMessage = IncompleteListingText(archivePath, QStringLiteral("it ends before its end-of-archive block"));
        }
        if (needVolume && questions < kMaxVolumeQuestions) {
            ++questions;
            const QString answer = prompts.AskNextVolume(ExpectedNextVolume(volumes));
            if (!answer.isEmpty()) {
                // The next pass starts over with the longer list, and done keeps the files already
                // written from being extracted again.
                volumes << answer;
                continue;
            }
            // Cancelling the question becomes an error message here, shown in the box below,
            // whereas the listing ends without one.
            endMessage = GetRarErrorText(kRarEOpen, archivePath);
        } else if (report.damaged && endMessage.isEmpty()) {
            endMessage = IncompleteListingText(archivePath, report.damage);
        }
        result.ok = report.lastOk && !report.cancelled && endMessage.isEmpty() && refused.isEmpty();
        if (!entry.isEmpty() && report.wantedSeen == 0 && done == 0 && endMessage.isEmpty())
            endMessage = QStringLiteral("The entry '") + entry + QStringLiteral("' is not in the archive.");
        break;
    }
    QStringList lines = refused;
    if (!endMessage.isEmpty())
        lines << endMessage;
    // A single line is enough to turn the result into a failure, including the message about a
    // missing entry, which is set after ok was worked out.
    if (!lines.isEmpty()) {
        result.ok = false;
        result.complete = false;
        result.message = lines.join(u'\n');
        prompts.ShowError(result.message);
    }
    return result;
}

} // namespace tamso
