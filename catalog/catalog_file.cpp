#include "catalog/catalog_file.h"

#include "catalog/catalog_store.h"
#include "catalog/compression.h"
#include "catalog/ole_date.h"
#include "catalog/password_cipher.h"
#include "catalog/record_io.h"
#include "common/services.h"
#include "common/byte_cursor.h"
#include "platform/app_paths.h"
#include "platform/path_style.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

#include <zlib.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tamso {

namespace {

// Tag and header together can never be longer than this: 9 texts of at most
// 65,535 bytes and a few numbers.
constexpr qint64 kMaxTagAndHeaderBytes = 8 + 4 + 9 * (2 + 65535) + 16;
constexpr qint64 kCopyChunk = 1 << 20;

QString FileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// --- reading -------------------------------------------------------------

void ReadHeader(ByteCursor &in, CatalogHeader &h, RecordTextRule &rule)
{
    h.driveType = in.I32();
    ReadRecordText(in, h.fileSystem, rule);
    ReadRecordText(in, h.volumeLabel, rule);
    ReadRecordText(in, h.volumeName, rule);
    ReadRecordText(in, h.serialNumber, rule);
    ReadRecordText(in, h.diskSpace, rule);
    ReadRecordText(in, h.usedSpace, rule);
    ReadRecordText(in, h.freeSpace, rule);
    h.fileCount = in.F64();
    h.lastFolderIndex = in.F64();
    ReadRecordText(in, h.description, rule);
    // The password is enciphered bytes, never decoded as text.
    h.password = ReadRecordBytes(in);
}

bool IsCurrentTag(const QByteArray &magic, int16_t version)
{
    return magic == kCatalogMagic && version == kCatalogVersion;
}

bool ThumbnailInsideBlock(double position, double length, int64_t thumbnailBytes)
{
    if (!IsWholeNumber(length) || length < 0)
        return false;
    if (length == 0)
        return true;
    // A reader takes the picture and its trailing 0 byte: length + 1 bytes
    // starting at the 1-based position.
    return IsWholeNumber(position) && position >= 1 && position + length <= static_cast<double>(thumbnailBytes);
}

bool ThumbnailInside(const FileEntry &file, int64_t thumbnailBytes)
{
    return ThumbnailInsideBlock(file.thumbnailPosition, file.thumbnailLength, thumbnailBytes);
}

// The reader refuses a date that is not an OLE date, so none is written.
double WritableDate(double date)
{
    return IsValidOleDate(date) ? date : 0;
}

// Arrays grow as their elements are read, never to a count the file
// claims: a few damaged bytes must not cost more than the bytes read.
constexpr uint32_t kMostReserved = 256;

void ReadFile(ByteCursor &in, FileEntry &f, RecordTextRule &rule, int64_t thumbnailBytes)
{
    ReadRecordText(in, f.name, rule);
    ReadRecordText(in, f.size, rule);
    f.date = ReadOleDate(in);
    ReadRecordText(in, f.comment, rule);
    ReadRecordText(in, f.pictureDate, rule);
    ReadRecordText(in, f.dimensions, rule);
    ReadRecordText(in, f.duration, rule);
    ReadRecordText(in, f.title, rule);
    ReadRecordText(in, f.artist, rule);
    ReadRecordText(in, f.album, rule);
    uint32_t count = 0;
    if (ReadArrayHead(in, kMinArchiveEntryBytes, count) && count > 0) {
        f.archiveEntries.reserve(std::min(count, kMostReserved));
        for (uint32_t i = 0; i < count && in.ok(); ++i) {
            ArchiveEntry &e = f.archiveEntries.emplace_back();
            ReadRecordText(in, e.path, rule);
            e.size = CurrencyToBytes(in.I64());
            e.date = ReadOleDate(in);
        }
    }
    f.thumbnailPosition = in.F64();
    f.thumbnailLength = in.F64();
    // The Windows program writes the pointer of a thumbnail whose data file
    // had gone; such a file simply has no picture.
    if (!ThumbnailInside(f, thumbnailBytes)) {
        f.thumbnailPosition = 0;
        f.thumbnailLength = 0;
    }
}

// Parses the serialised record under one text rule.  Checks the folder tree
// as the folders come, so a damaged array is refused at its first bad path.
bool ParseRecord(const QByteArray &bytes, int64_t thumbnailBytes, CatalogRecord &record, RecordTextRule &rule)
{
    ByteCursor in(bytes);
    CatalogHeader inner;
    ReadHeader(in, inner, rule);
    record.header = std::move(inner);
    record.folders.clear();
    uint32_t folderCount = 0;
    if (!ReadArrayHead(in, kMinFolderBytes, folderCount) || folderCount == 0)
        return false;
    record.folders.reserve(std::min(folderCount, kMostReserved));
    FolderTreeCheck tree;
    tree.Reserve(std::min<uint32_t>(folderCount, 1 << 17));
    for (uint32_t k = 0; k < folderCount; ++k) {
        FolderEntry &folder = record.folders.emplace_back();
        const uint16_t pathLength = in.U16();
        const std::string_view path = in.Bytes(pathLength);
        if (!in.ok() || !tree.Add(path))
            return false;
        folder.path = rule.Decode(path);
        if (k == 0)
            CompleteRootPath(folder.path);
        folder.date = ReadOleDate(in);
        ReadRecordText(in, folder.comment, rule);
        uint32_t fileCount = 0;
        if (!ReadArrayHead(in, kMinFileBytes, fileCount))
            return false;
        folder.files.reserve(std::min(fileCount, kMostReserved));
        for (uint32_t i = 0; i < fileCount; ++i) {
            ReadFile(in, folder.files.emplace_back(), rule, thumbnailBytes);
            if (!in.ok())
                return false;
        }
        if (!in.ok())
            return false;
    }
    return in.ok();
}

// --- writing -------------------------------------------------------------

// Writes the texts of one catalog: UTF-8, or Windows-1252 for a catalog
// kept in that code page.  In Windows-1252 it notes a text the code page
// cannot hold, and whether some text is no UTF-8 once written: only then
// does a reader take the texts for Windows-1252 again (a file of such texts
// that all happen to be valid UTF-8 would read back as other characters).
class CatalogTextWriter {
public:
    explicit CatalogTextWriter(bool windows1252) : m_windows1252(windows1252) {}

    void operator()(ByteWriter &out, const QString &text)
    {
        if (!m_windows1252) {
            WriteRecordText(out, text);
            return;
        }
        const QByteArray encoded = EncodeWindows1252(text);
        if (encoded.size() > static_cast<qsizetype>(kMaxRecordTextBytes)
            || DecodeWindows1252(encoded.toStdString()) != text)
            m_fits = false;
        if (!m_readsAsWindows1252
            && !IsValidUtf8(std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size()))))
            m_readsAsWindows1252 = true;
        out.U16(static_cast<uint16_t>(std::min(encoded.size(), static_cast<qsizetype>(kMaxRecordTextBytes))));
        out.Bytes(encoded.left(static_cast<qsizetype>(kMaxRecordTextBytes)));
    }

    // What was written reads back as it was meant.
    bool ReadsBack() const { return !m_windows1252 || (m_fits && m_readsAsWindows1252); }

private:
    bool m_windows1252;
    bool m_fits = true;
    bool m_readsAsWindows1252 = false;
};

void WriteHeader(ByteWriter &out, const CatalogHeader &h, double fileCount, double lastFolderIndex,
                 CatalogTextWriter &text)
{
    out.I32(h.driveType);
    text(out, h.fileSystem);
    text(out, h.volumeLabel);
    text(out, h.volumeName);
    text(out, h.serialNumber);
    text(out, h.diskSpace);
    text(out, h.usedSpace);
    text(out, h.freeSpace);
    out.F64(fileCount);
    out.F64(lastFolderIndex);
    text(out, h.description);
    const QByteArray password = h.password.left(static_cast<qsizetype>(kMaxRecordTextBytes));
    out.U16(static_cast<uint16_t>(password.size()));
    out.Bytes(password);
}

void WriteHeader(ByteWriter &out, const CatalogHeader &h, double fileCount, double lastFolderIndex)
{
    CatalogTextWriter utf8(false);
    WriteHeader(out, h, fileCount, lastFolderIndex, utf8);
}

// The file count of a header, as written and as read: the files of the
// folder array, or more where the header counts files the catalog does not
// hold (an import of the oldest format counts the files it found no folder
// for, and the Windows program keeps such a count).  Never fewer than the
// array holds, nor a count that is no whole number of files.
double HeaderFileCount(const CatalogHeader &h, int64_t arrayFiles)
{
    const double held = static_cast<double>(arrayFiles);
    const double counted = h.fileCount;
    if (!IsWholeNumber(counted) || counted <= held || counted > 9007199254740992.0)
        return held;
    return counted;
}

void WriteFileEntryFields(ByteWriter &out, const FileEntry &f, CatalogTextWriter &text)
{
    text(out, f.name);
    text(out, f.size);
    out.F64(WritableDate(f.date));
    text(out, f.comment);
    text(out, f.pictureDate);
    text(out, f.dimensions);
    text(out, f.duration);
    text(out, f.title);
    text(out, f.artist);
    text(out, f.album);
    WriteArrayHead(out, f.archiveEntries.size());
    for (const ArchiveEntry &e : f.archiveEntries) {
        text(out, e.path);
        out.I64(BytesToCurrency(e.size));
        out.F64(WritableDate(e.date));
    }
}

bool Fail(CatalogFileStatus *status, CatalogFileError error, const QString &message)
{
    if (status) {
        status->error = error;
        status->message = message;
    }
    return false;
}

bool Succeed(CatalogFileStatus *status)
{
    if (status)
        *status = CatalogFileStatus{};
    return true;
}

// Only a regular file (or a link to one) is opened: opening a FIFO that
// bears a catalog's name would wait, and the program with it, until some
// other program writes to it; a device would be read without end.
bool OpenRegularFile(QFile &file)
{
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
}

// A catalog read with plain system calls, for readers that go through many
// catalogs in a row (the search, the password check before it): no file
// object per catalog, and one read for most of what they need.  As with
// OpenRegularFile only a regular file is read; the open itself never waits
// on a FIFO.
class PlainFile {
public:
    PlainFile() = default;
    PlainFile(const PlainFile &) = delete;
    PlainFile &operator=(const PlainFile &) = delete;
    ~PlainFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // On failure errorText() says why, as QFile would.
    bool Open(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd < 0) {
            // A path that is not there is "not a file", as the check before
            // QFile's open says.
            m_error = errno == ENOENT || errno == ENOTDIR ? QStringLiteral("Not a file") : qt_error_string(errno);
            return false;
        }
        struct stat info {};
        if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            m_error = QStringLiteral("Not a file");
            return false;
        }
        m_size = static_cast<qint64>(info.st_size);
        return true;
    }
    qint64 size() const { return m_size; }
    const QString &errorText() const { return m_error; }

    // Makes bytes hold the file's first `want` bytes, or all of a shorter
    // file; what it held before is kept and not read again.  False on a
    // read error or a file cut short meanwhile.
    bool ReadPrefix(QByteArray &bytes, qint64 &have, qint64 want)
    {
        want = std::min(want, m_size);
        if (want <= have)
            return true;
        bytes.resize(static_cast<qsizetype>(want));
        char *out = bytes.data();
        while (have < want) {
            const ssize_t got = ::pread(m_fd, out + have, static_cast<std::size_t>(want - have), have);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            have += got;
        }
        return true;
    }

private:
    int m_fd = -1;
    qint64 m_size = 0;
    QString m_error;
};

// Most catalogs that are searched in bulk are small: their tag, header, body
// and the thumbnail block's head come in one read of this many bytes.
constexpr qint64 kFirstBodyReadBytes = 64 * 1024;
// What a reader of the header alone reads first.
constexpr qint64 kFirstHeadReadBytes = 4096;

enum class PlainHeadRead { Read, NoTag, Damaged, CannotRead };

// The tag and the header from the start of the file, through bytes (the
// file's first `have` bytes so far): first `firstRead` bytes, then as many
// as the longest header can take.
// The header is parsed by parse(cursor), which returns false when its fields
// run past the bytes; at is where the header ends, headerAt where it starts.
template <typename Parse>
PlainHeadRead ReadPlainHead(PlainFile &file, qint64 firstRead, QByteArray &bytes, qint64 &have, QByteArray &magic,
                            int16_t &version, std::size_t &headerAt, std::size_t &at, Parse &&parse)
{
    const qint64 most = std::min(file.size(), kMaxTagAndHeaderBytes);
    for (const qint64 length : {std::min(most, firstRead), most}) {
        if (!file.ReadPrefix(bytes, have, length))
            return PlainHeadRead::CannotRead;
        ByteCursor in(bytes.constData(), static_cast<std::size_t>(length));
        const bool tag = ReadFormatTag(in, magic, version);
        if (tag) {
            headerAt = in.position();
            if (parse(in)) {
                at = in.position();
                return PlainHeadRead::Read;
            }
        }
        if (length == most)
            return tag ? PlainHeadRead::Damaged : PlainHeadRead::NoTag;
    }
    return PlainHeadRead::Damaged;
}

bool ReadAt(QFile &file, qint64 at, qint64 length, QByteArray &out)
{
    if (!file.seek(at))
        return false;
    out.resize(static_cast<qsizetype>(length));
    qint64 done = 0;
    while (done < length) {
        const qint64 got = file.read(out.data() + done, length - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace

QString CatalogDamagedMessage(const QString &path)
{
    return QStringLiteral("The '") + FileNameOf(path) + QStringLiteral("' catalog is damaged or corrupted.");
}

QString CatalogFormatMessage(const QString &path)
{
    return QStringLiteral("Unable to open the '") + FileNameOf(path) + QStringLiteral("' catalog.\r\n\r\n")
        + QStringLiteral("Try to convert the catalog to the current format (ZKAT4) :\r\n\r\n")
        + QStringLiteral(" Single catalog\t: File - Import\r\n")
        + QStringLiteral(" Multiple catalogs\t: Tools - Catalog Migration Wizard\r\n\r\n")
        + QStringLiteral("Good luck ... ^^");
}

namespace {

QByteArray SerialiseFolders(const CatalogHeader &header, const std::vector<FolderEntry> &folders,
                            int64_t thumbnailBytes, qsizetype *headerLength, CatalogTextWriter &text)
{
    const std::size_t folderCount = folders.size();
    int64_t fileCount = 0;
    for (const FolderEntry &folder : folders)
        fileCount += static_cast<int64_t>(folder.files.size());
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(256 + folderCount * 48 + static_cast<std::size_t>(fileCount) * 72));
    ByteWriter out(bytes);
    WriteHeader(out, header, HeaderFileCount(header, fileCount), static_cast<double>(folderCount) - 1, text);
    if (headerLength)
        *headerLength = bytes.size();
    WriteArrayHead(out, folderCount);
    for (const FolderEntry &folder : folders) {
        text(out, folder.path);
        out.F64(WritableDate(folder.date));
        text(out, folder.comment);
        WriteArrayHead(out, folder.files.size());
        for (const FileEntry &f : folder.files) {
            WriteFileEntryFields(out, f, text);
            // A pointer outside the thumbnail block written with it would
            // make the whole catalog unreadable; drop just that thumbnail.
            const bool keep = thumbnailBytes < 0 || ThumbnailInside(f, thumbnailBytes);
            out.F64(keep ? f.thumbnailPosition : 0);
            out.F64(keep ? f.thumbnailLength : 0);
        }
    }
    return bytes;
}

// A text of a compact catalog as it is written into it: UTF-8, or
// Windows-1252 in a catalog whose texts are (false when the code page
// cannot hold it).
bool EncodeStoreText(const QString &text, bool windows1252, QByteArray &bytes)
{
    if (!windows1252) {
        bytes.clear();
        ByteWriter out(bytes);
        WriteRecordText(out, text);
        return true;
    }
    const QByteArray encoded = EncodeWindows1252(text);
    if (encoded.size() > static_cast<qsizetype>(kMaxRecordTextBytes) || DecodeWindows1252(encoded.toStdString()) != text)
        return false;
    bytes.clear();
    ByteWriter out(bytes);
    out.U16(static_cast<uint16_t>(encoded.size()));
    out.Bytes(encoded);
    return true;
}

bool SameHeaderTexts(CatalogHeader a, CatalogHeader b)
{
    a.fileCount = b.fileCount = 0;
    a.lastFolderIndex = b.lastFolderIndex = 0;
    return a == b;
}

// The header of a Windows-1252 catalog: the stored bytes while its texts
// are unchanged (with the counts of the folders written), else its texts
// in the code page.  False when one cannot be.
bool Windows1252Header(const CatalogHeader &h, const CatalogStore &store, double fileCount, double lastFolderIndex,
                       QByteArray &bytes, bool &nonUtf8)
{
    nonUtf8 = false;
    bytes.clear();
    if (!store.storedHeader.isEmpty() && SameHeaderTexts(h, store.readHeader)) {
        bytes = store.storedHeader;
        ByteCursor in(bytes);
        in.I32();
        for (int i = 0; i < 7; ++i) {
            const std::string_view text = in.Bytes(in.U16());
            nonUtf8 = nonUtf8 || !IsValidUtf8(text);
        }
        const std::size_t countsAt = in.position();
        in.Skip(16);
        nonUtf8 = nonUtf8 || !IsValidUtf8(in.Bytes(in.U16()));
        if (!in.ok())
            return false;
        std::memcpy(bytes.data() + countsAt, &fileCount, 8);
        std::memcpy(bytes.data() + countsAt + 8, &lastFolderIndex, 8);
        return true;
    }
    ByteWriter out(bytes);
    out.I32(h.driveType);
    QByteArray text;
    const auto put = [&](const QString &value) {
        if (!EncodeStoreText(value, true, text))
            return false;
        nonUtf8 = nonUtf8 || !IsValidUtf8(std::string_view(text.constData() + 2, static_cast<std::size_t>(text.size() - 2)));
        out.Bytes(text);
        return true;
    };
    if (!put(h.fileSystem) || !put(h.volumeLabel) || !put(h.volumeName) || !put(h.serialNumber) || !put(h.diskSpace)
        || !put(h.usedSpace) || !put(h.freeSpace))
        return false;
    out.F64(fileCount);
    out.F64(lastFolderIndex);
    if (!put(h.description))
        return false;
    const QByteArray password = h.password.left(static_cast<qsizetype>(kMaxRecordTextBytes));
    out.U16(static_cast<uint16_t>(password.size()));
    out.Bytes(password);
    return true;
}

// Writes a compact record: its stored folder array with only the edited
// fields written anew.  False when the record must be written from its
// decoded texts instead (a Windows-1252 catalog given a text the code page
// cannot hold).
bool SerialiseCompact(const CatalogRecord &record, const CatalogStore &store, int64_t thumbnailBytes,
                      QByteArray &bytes, qsizetype *headerLength)
{
    const bool windows1252 = store.windows1252();
    const double fileCount = HeaderFileCount(record.header, store.TotalFiles());
    const double lastFolderIndex = static_cast<double>(store.FolderCount()) - 1;
    QByteArray header;
    if (windows1252) {
        bool headerNonUtf8 = false;
        if (!Windows1252Header(record.header, store, fileCount, lastFolderIndex, header, headerNonUtf8))
            return false;
        // Read back, the catalog must still be one of Windows-1252 texts.
        if (!headerNonUtf8 && !store.arrayNeedsWindows1252())
            return false;
    } else {
        ByteWriter out(header);
        WriteHeader(out, record.header, fileCount, lastFolderIndex);
    }

    struct Edit {
        uint32_t at;
        uint32_t length; // of the stored field replaced
        QByteArray bytes;
    };
    std::vector<Edit> edits;
    const std::string_view array = store.ArrayBytes();
    const auto storedLength = [&](uint32_t at) {
        return 2u + (static_cast<unsigned char>(array[at]) | (static_cast<unsigned char>(array[at + 1]) << 8));
    };
    QByteArray text;
    for (const auto &[folder, comment] : record.folders.FolderCommentEdits()) {
        if (!EncodeStoreText(comment, windows1252, text))
            return false;
        const uint32_t at = store.FolderCommentAt(static_cast<int>(folder));
        edits.push_back(Edit{at, storedLength(at), text});
    }
    for (const auto &[file, comment] : record.folders.FileCommentEdits()) {
        if (!EncodeStoreText(comment, windows1252, text))
            return false;
        const uint32_t at = store.FileCommentAt(file);
        edits.push_back(Edit{at, storedLength(at), text});
    }
    // Thumbnail pointers: what the record reads (a pointer outside the block
    // read with it is none), and none when outside the block written now.
    const auto pointer = [&](uint32_t file) {
        double position = 0, length = 0, storedPosition = 0, storedLength = 0;
        store.Thumbnail(file, position, length);
        store.StoredThumbnail(file, storedPosition, storedLength);
        if (thumbnailBytes >= 0 && !ThumbnailInsideBlock(position, length, thumbnailBytes))
            position = length = 0;
        if (std::memcmp(&position, &storedPosition, 8) == 0 && std::memcmp(&length, &storedLength, 8) == 0)
            return;
        QByteArray zero;
        ByteWriter out(zero);
        out.F64(position);
        out.F64(length);
        edits.push_back(Edit{store.ThumbnailAt(file), 16, zero});
    };
    if (thumbnailBytes >= 0 && (store.thumbnailBytes() < 0 || thumbnailBytes < store.thumbnailBytes())) {
        for (uint32_t n = 0; n < store.TotalFiles(); ++n)
            pointer(n);
    } else {
        for (const uint32_t n : store.DroppedThumbnails())
            pointer(n);
    }
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at < b.at; });

    qsizetype size = 2 * header.size() + static_cast<qsizetype>(array.size());
    for (const Edit &e : edits)
        size += e.bytes.size() - static_cast<qsizetype>(e.length);
    bytes.clear();
    bytes.reserve(size);
    bytes.append(header); // the header inside the body is the one outside
    if (headerLength)
        *headerLength = header.size();
    uint32_t from = 0;
    for (const Edit &e : edits) {
        bytes.append(array.data() + from, static_cast<qsizetype>(e.at - from));
        bytes.append(e.bytes);
        from = e.at + e.length;
    }
    bytes.append(array.data() + from, static_cast<qsizetype>(array.size() - from));
    return true;
}

// Every folder written anew: in Windows-1252 for a catalog kept in that code
// page while its texts fit (then it is the file the Windows program would
// write), else in UTF-8.
QByteArray SerialiseWhole(const CatalogHeader &header, const std::vector<FolderEntry> &folders, bool windows1252,
                          int64_t thumbnailBytes, qsizetype *headerLength)
{
    if (windows1252) {
        CatalogTextWriter text(true);
        QByteArray bytes = SerialiseFolders(header, folders, thumbnailBytes, headerLength, text);
        if (text.ReadsBack())
            return bytes;
    }
    CatalogTextWriter text(false);
    return SerialiseFolders(header, folders, thumbnailBytes, headerLength, text);
}

// The serialised record, and how long its header is (the header outside
// the body is written from the same bytes).
QByteArray Serialise(const CatalogRecord &record, int64_t thumbnailBytes, qsizetype *headerLength)
{
    if (const CatalogStore *store = record.folders.Compact()) {
        QByteArray bytes;
        if (!store->appending() && SerialiseCompact(record, *store, thumbnailBytes, bytes, headerLength))
            return bytes;
        return SerialiseWhole(record.header, record.folders.ExpandedCopy(), record.folders.windows1252(),
                              thumbnailBytes, headerLength);
    }
    return SerialiseWhole(record.header, *record.folders.Expanded(), record.folders.windows1252(), thumbnailBytes,
                          headerLength);
}

} // namespace

void WriteFileEntryFields(ByteWriter &out, const FileEntry &f)
{
    CatalogTextWriter utf8(false);
    WriteFileEntryFields(out, f, utf8);
}

QByteArray SerialiseCatalogRecord(const CatalogRecord &record, int64_t thumbnailBytes)
{
    return Serialise(record, thumbnailBytes, nullptr);
}

bool ParseCatalogRecord(const QByteArray &bytes, int64_t thumbnailBytes, CatalogRecord &record)
{
    return ReadWithTextRule([&](RecordTextRule &rule) { return ParseRecord(bytes, thumbnailBytes, record, rule); });
}

namespace {

enum class HeadRead { Read, NoTag, Damaged };

// Reads tag and header from the start of an open file; at gives where the
// header ends.  Headers are short, so a few kilobytes are read first and the
// longest a header can be only when they are not enough.
HeadRead ReadHead(QFile &file, QByteArray &magic, int16_t &version, CatalogHeader &header, qint64 &at,
                  RecordTextRule &rule, QByteArray *head = nullptr)
{
    const qint64 most = std::min(file.size(), kMaxTagAndHeaderBytes);
    const qint64 first = std::min(most, qint64(4096));
    for (const qint64 length : {first, most}) {
        if (!file.seek(0))
            return HeadRead::Damaged;
        const QByteArray prefix = file.read(length);
        ByteCursor in(prefix);
        const bool tag = ReadFormatTag(in, magic, version);
        if (tag) {
            CatalogHeader h;
            const std::size_t headerAt = in.position();
            ReadHeader(in, h, rule);
            if (in.ok()) {
                header = std::move(h);
                at = static_cast<qint64>(in.position());
                if (head)
                    *head = prefix.mid(static_cast<qsizetype>(headerAt), at - static_cast<qsizetype>(headerAt));
                return HeadRead::Read;
            }
        }
        if (length == most)
            return tag ? HeadRead::Damaged : HeadRead::NoTag;
    }
    return HeadRead::Damaged;
}

} // namespace

bool ReadCatalogTagAndHeader(const QString &path, QByteArray &magic, int16_t &version, CatalogHeader &header)
{
    // Without the body only the header's own texts can tell their encoding.
    QFile file(path);
    qint64 at = 0;
    if (!OpenRegularFile(file))
        return false;
    return ReadWithTextRule([&](RecordTextRule &rule) {
        return ReadHead(file, magic, version, header, at, rule) == HeadRead::Read;
    });
}

bool DecodeCatalogHeader(const QByteArray &stored, bool windows1252, CatalogHeader &header)
{
    ByteCursor in(stored);
    RecordTextRule rule = windows1252 ? RecordTextRule::Windows1252() : RecordTextRule();
    CatalogHeader h;
    ReadHeader(in, h, rule);
    if (!in.ok())
        return false;
    header = std::move(h);
    return true;
}

namespace {

// The 14 bytes before the body's stream: i32 expanded length, then the byte
// array's u16 dimension count, u32 length and i32 lower bound.  False when
// they cannot be a catalog's (a second dimension, a lower bound, a negative
// length, or a stream longer than the room left in the file).
struct BodyHead {
    int32_t expandedLength = 0;
    uint32_t compressedLength = 0;
};

bool ParseBodyHead(const char *bytes, qint64 roomAfter, BodyHead &head)
{
    ByteCursor in(bytes, 14);
    head.expandedLength = in.I32();
    const uint16_t dims = in.U16();
    head.compressedLength = in.U32();
    const int32_t lowerBound = in.I32();
    return dims == 1 && lowerBound == 0 && head.expandedLength >= 0
        && static_cast<qint64>(head.compressedLength) <= roomAfter;
}

// The blocks of a catalog file: the outer header, the expanded body and
// where the thumbnail block lies.  The body and the compressed bytes may
// come with storage to reuse.
struct CatalogBlocks {
    CatalogHeader outer;
    QByteArray &head; // the outer header as stored
    bool headNeedsWindows1252 = false;
    QByteArray &body;
    QByteArray &compressed;
    qint64 thumbnailBytes = 0;
    qint64 thumbnailAt = 0;
};

bool ReadCatalogBlocks(QFile &file, const QString &path, CatalogBlocks &blocks, CatalogFileStatus *status)
{

    if (!OpenRegularFile(file))
        return Fail(status, CatalogFileError::CannotOpen,
                    file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("Not a file"));
    const qint64 fileSize = file.size();
    const QString damaged = CatalogDamagedMessage(path);

    QByteArray magic;
    int16_t version = 0;
    qint64 at = 0;
    RecordTextRule rule;
    const HeadRead head = ReadHead(file, magic, version, blocks.outer, at, rule, &blocks.head);
    blocks.headNeedsWindows1252 = rule.needsWindows1252();
    if (head == HeadRead::NoTag || !IsCurrentTag(magic, version))
        return Fail(status, CatalogFileError::WrongFormat, CatalogFormatMessage(path));
    if (head == HeadRead::Damaged)
        return Fail(status, CatalogFileError::Damaged, damaged);

    // Body: i32 L, then the byte array of the zlib stream.
    QByteArray blockHead;
    if (fileSize - at < 14 || !ReadAt(file, at, 14, blockHead))
        return Fail(status, CatalogFileError::Damaged, damaged);
    BodyHead bodyHead;
    at += 14;
    if (!ParseBodyHead(blockHead.constData(), fileSize - at, bodyHead))
        return Fail(status, CatalogFileError::Damaged, damaged);
    const int32_t expandedLength = bodyHead.expandedLength;
    const uint32_t compressedLength = bodyHead.compressedLength;
    // The stream is read and expanded once the blocks are known, whole: one
    // call expands it about twice as fast as zlib does a megabyte at a
    // time, for the stream's length held beside the body while it expands.
    const qint64 streamAt = at;
    at += compressedLength;

    // Thumbnail block: i32 flag, then a byte array (the flag itself is not
    // trusted; the array says what is there).
    qint64 &thumbnailBytes = blocks.thumbnailBytes;
    qint64 &thumbnailAt = blocks.thumbnailAt;
    {
        QByteArray thumbHead;
        if (fileSize - at < 6 || !ReadAt(file, at, 6, thumbHead))
            return Fail(status, CatalogFileError::Damaged, damaged);
        ByteCursor t(thumbHead);
        t.I32();
        const uint16_t dims = t.U16();
        at += 6;
        if (dims == 1) {
            QByteArray sizeHead;
            if (fileSize - at < 8 || !ReadAt(file, at, 8, sizeHead))
                return Fail(status, CatalogFileError::Damaged, damaged);
            ByteCursor s(sizeHead);
            thumbnailBytes = s.U32();
            const int32_t lowerBound = s.I32();
            at += 8;
            if (lowerBound != 0 || thumbnailBytes > fileSize - at)
                return Fail(status, CatalogFileError::Damaged, damaged);
            thumbnailAt = at;
        } else if (dims != 0) {
            return Fail(status, CatalogFileError::Damaged, damaged);
        }
    }

    if (!ReadAt(file, streamAt, compressedLength, blocks.compressed)
        || ExpandZlib(blocks.compressed.constData(), compressedLength, expandedLength, blocks.body) != kZOk)
        return Fail(status, CatalogFileError::Damaged, damaged);
    return true;
}

// Where the body's stream lies in buffers.compressed, once everything
// before it and the thumbnail block's head are checked.
struct BodyStreamAt {
    qint64 at = 0;
    uint32_t compressedLength = 0;
    int32_t expandedLength = 0;
    std::size_t headerAt = 0;
    std::size_t headerEnd = 0;
    RecordTextRule rule;
    CatalogHeader outer;
};

// The checks of ReadCatalogBlocks, in the same order of outcomes, over
// the file's leading bytes held in buffers.compressed: tag, header, body
// head, the stream and the thumbnail block's head.
bool ReadCatalogBodyHead(const QString &path, CatalogBodyBuffers &buffers, CatalogFileStatus *status,
                         BodyStreamAt &stream)
{
    auto fail = [&](CatalogFileError error, const QString &message) {
        buffers.body.clear();
        return Fail(status, error, message);
    };
    auto damaged = [&] { return fail(CatalogFileError::Damaged, CatalogDamagedMessage(path)); };
    PlainFile file;
    if (!file.Open(path))
        return fail(CatalogFileError::CannotOpen, file.errorText());
    const qint64 fileSize = file.size();
    QByteArray &bytes = buffers.compressed;
    qint64 have = 0;

    QByteArray magic;
    int16_t version = 0;
    std::size_t headerAt = 0;
    std::size_t headerEnd = 0;
    RecordTextRule rule;
    CatalogHeader outer;
    const PlainHeadRead head = ReadPlainHead(file, kFirstBodyReadBytes, bytes, have, magic, version, headerAt, headerEnd,
                                                   [&](ByteCursor &in) {
        rule = RecordTextRule();
        outer = CatalogHeader();
        ReadHeader(in, outer, rule);
        return in.ok();
    });
    if (head == PlainHeadRead::CannotRead || head == PlainHeadRead::NoTag || !IsCurrentTag(magic, version))
        return fail(CatalogFileError::WrongFormat, CatalogFormatMessage(path));
    if (head == PlainHeadRead::Damaged)
        return damaged();
    qint64 at = static_cast<qint64>(headerEnd);

    // Body: i32 L, then the byte array of the zlib stream.
    if (fileSize - at < 14 || !file.ReadPrefix(bytes, have, at + 14))
        return damaged();
    BodyHead bodyHead;
    if (!ParseBodyHead(bytes.constData() + at, fileSize - (at + 14), bodyHead))
        return damaged();
    at += 14;
    const int32_t expandedLength = bodyHead.expandedLength;
    const uint32_t compressedLength = bodyHead.compressedLength;
    const qint64 streamAt = at;
    at += compressedLength;

    // Thumbnail block: i32 flag, then a byte array (the flag itself is not
    // trusted; the array says what is there).  The stream and this head
    // come in one read.
    if (fileSize - at < 6 || !file.ReadPrefix(bytes, have, at + 14))
        return damaged();
    {
        ByteCursor t(bytes.constData() + at, 6);
        t.I32();
        const uint16_t dims = t.U16();
        at += 6;
        if (dims == 1) {
            if (fileSize - at < 8)
                return damaged();
            ByteCursor s(bytes.constData() + at, 8);
            const qint64 thumbnailBytes = s.U32();
            const int32_t lowerBound = s.I32();
            at += 8;
            if (lowerBound != 0 || thumbnailBytes > fileSize - at)
                return damaged();
        } else if (dims != 0) {
            return damaged();
        }
    }

    stream.at = streamAt;
    stream.compressedLength = compressedLength;
    stream.expandedLength = expandedLength;
    stream.headerAt = headerAt;
    stream.headerEnd = headerEnd;
    stream.rule = rule;
    stream.outer = std::move(outer);
    return true;
}

// The outer header as stored, and the header read, once the body is had.
bool KeepCatalogHead(BodyStreamAt &stream, CatalogHeader &header, CatalogBodyBuffers &buffers,
                     CatalogFileStatus *status)
{
    const auto headBytes = static_cast<qsizetype>(stream.headerEnd - stream.headerAt);
    buffers.head.resize(headBytes);
    std::memcpy(buffers.head.data(), buffers.compressed.constData() + stream.headerAt,
                static_cast<std::size_t>(headBytes));
    buffers.headNeedsWindows1252 = stream.rule.needsWindows1252();
    header = std::move(stream.outer);
    return Succeed(status);
}

} // namespace

bool ReadCatalogBody(const QString &path, CatalogHeader &header, CatalogBodyBuffers &buffers,
                     CatalogFileStatus *status)
{
    BodyStreamAt stream;
    if (!ReadCatalogBodyHead(path, buffers, status, stream))
        return false;
    if (ExpandZlib(buffers.compressed.constData() + stream.at, stream.compressedLength, stream.expandedLength,
                   buffers.body)
        != kZOk) {
        buffers.body.clear();
        return Fail(status, CatalogFileError::Damaged, CatalogDamagedMessage(path));
    }
    return KeepCatalogHead(stream, header, buffers, status);
}

bool OpenCatalogBody(const QString &path, CatalogHeader &header, CatalogBodyBuffers &buffers,
                     CatalogFileStatus *status)
{
    BodyStreamAt stream;
    if (!ReadCatalogBodyHead(path, buffers, status, stream))
        return false;
    if (!buffers.stream.Start(buffers.compressed.constData() + stream.at, stream.compressedLength,
                              stream.expandedLength))
        return Fail(status, CatalogFileError::Damaged, CatalogDamagedMessage(path));
    return KeepCatalogHead(stream, header, buffers, status);
}

bool ReadCatalogFile(const QString &path, CatalogRecord &record, QString &thumbnailDataPath, bool skipThumbnails,
                     CatalogFileStatus *status)
{
    QFile file(path);
    const QString damaged = CatalogDamagedMessage(path);
    QByteArray head;
    QByteArray body;
    QByteArray compressed;
    CatalogBlocks blocks{{}, head, false, body, compressed};
    if (!ReadCatalogBlocks(file, path, blocks, status))
        return false;
    compressed = QByteArray();
    CatalogHeader outer = std::move(blocks.outer);
    const qint64 thumbnailBytes = blocks.thumbnailBytes;
    const qint64 thumbnailAt = blocks.thumbnailAt;
    // The expanded body is the catalog in memory: checked and indexed in
    // one pass, its texts decoded when they are asked for.  One encoding
    // for every text of the catalog, outer header included.
    auto store = std::make_shared<CatalogStore>();
    if (!store->Index(std::move(body), thumbnailBytes))
        return Fail(status, CatalogFileError::Damaged, damaged);
    if (blocks.headNeedsWindows1252 || store->windows1252()) {
        store->SetWindows1252(true);
        if (!DecodeCatalogHeader(head, true, outer))
            return Fail(status, CatalogFileError::Damaged, damaged);
    }

    // The header outside the body is the one that counts; it must describe
    // the folder array it goes with.
    const double lastIndex = outer.lastFolderIndex;
    if (!IsWholeNumber(lastIndex) || lastIndex != static_cast<double>(store->FolderCount()) - 1
        || !std::isfinite(outer.fileCount))
        return Fail(status, CatalogFileError::Damaged, damaged);
    outer.fileCount = HeaderFileCount(outer, store->TotalFiles());
    store->storedHeader = std::move(head);
    store->readHeader = outer;
    CatalogRecord parsed;
    parsed.header = std::move(outer);
    parsed.folders.Adopt(std::move(store));

    QString thumbnailPath;
    if (!skipThumbnails) {
        const QString folder = PrivateTempFolder();
        if (folder.isEmpty())
            return Fail(status, CatalogFileError::CannotWrite, QStringLiteral("No temporary folder"));
        QTemporaryFile temp(folder + QStringLiteral("TMQXXXXXX.tmp"));
        temp.setAutoRemove(false);
        if (!temp.open())
            return Fail(status, CatalogFileError::CannotWrite, temp.errorString());
        bool copied = file.seek(thumbnailAt) || thumbnailBytes == 0;
        QString error = copied ? QString() : damaged;
        QByteArray chunk;
        for (qint64 left = thumbnailBytes; copied && left > 0;) {
            const qint64 n = std::min(left, kCopyChunk);
            chunk = file.read(n);
            error = chunk.size() != n ? damaged : WriteAll(temp, chunk);
            copied = error.isEmpty();
            left -= n;
        }
        if (copied) {
            error = FlushAll(temp);
            copied = error.isEmpty();
        }
        temp.close();
        if (!copied) {
            QFile::remove(temp.fileName());
            return Fail(status, CatalogFileError::CannotWrite, error);
        }
        thumbnailPath = temp.fileName();
    }

    record = std::move(parsed);
    if (!skipThumbnails)
        thumbnailDataPath = thumbnailPath;
    return Succeed(status);
}

bool WriteCatalogFile(const QString &path, const CatalogRecord &record, const QString &thumbnailDataPath,
                      bool deleteThumbnails, CatalogFileStatus *status)
{
    // Never write what the reader would refuse: the folders must form a tree.
    const CatalogStore *store = record.folders.Compact();
    if (store ? !store->FoldersFormTree() : !FoldersFormTree(*record.folders.Expanded()))
        return Fail(status, CatalogFileError::CannotWrite, QStringLiteral("The folder list of the catalog is not a tree"));
    QFile thumbnails;
    qint64 thumbnailBytes = 0;
    // A thumbnail data file that has gone (a cleaned temporary folder) costs
    // the thumbnails, not the catalog.
    const bool haveThumbnails = !thumbnailDataPath.isEmpty() && QFile::exists(thumbnailDataPath);
    if (haveThumbnails) {
        thumbnails.setFileName(thumbnailDataPath);
        if (!thumbnails.open(QIODevice::ReadOnly))
            return Fail(status, CatalogFileError::CannotWrite, thumbnails.errorString());
        thumbnailBytes = thumbnails.size();
        if (thumbnailBytes > std::numeric_limits<uint32_t>::max())
            return Fail(status, CatalogFileError::CannotWrite, QStringLiteral("Thumbnail data too large"));
    }

    qsizetype headerLength = 0;
    QByteArray body = Serialise(record, thumbnailBytes, &headerLength);
    const QByteArray outerHeader = body.left(headerLength);
    const qsizetype expandedLength = body.size();
    if (expandedLength > std::numeric_limits<int32_t>::max())
        return Fail(status, CatalogFileError::CannotWrite, QStringLiteral("Catalog too large"));
    const int code = CompressBytes(body, Z_DEFAULT_COMPRESSION);
    if (code != kZOk)
        return Fail(status, CatalogFileError::CannotWrite, CompressionErrorText(code));

    QByteArray front;
    {
        ByteWriter out(front);
        WriteFormatTag(out, kCatalogMagic, kCatalogVersion);
        out.Bytes(outerHeader);
        out.I32(static_cast<int32_t>(expandedLength));
        out.U16(1);
        out.U32(static_cast<uint32_t>(body.size()));
        out.I32(0);
    }
    QByteArray back;
    {
        ByteWriter out(back);
        // An empty thumbnail data file is no thumbnail block, as the file
        // was when it was read.
        if (!haveThumbnails || thumbnailBytes == 0) {
            out.I32(0);
            out.U16(0);
        } else {
            out.I32(-1);
            WriteArrayHead(out, static_cast<std::size_t>(thumbnailBytes));
        }
    }

    // The old catalog stays in place until the new one is complete and
    // synced; a write cut short (a full disc, a file-size limit) fails with
    // the system's reason and leaves no temporary behind.
    WholeFileWriter target(path);
    bool written = target.Open() && target.Write(front) && target.Write(body) && target.Write(back);
    body = QByteArray();
    QByteArray chunk;
    QString readError;
    for (qint64 left = thumbnailBytes; written && left > 0;) {
        const qint64 n = std::min(left, kCopyChunk);
        chunk = thumbnails.read(n);
        if (chunk.size() != n) {
            readError = thumbnails.error() != QFileDevice::NoError ? thumbnails.errorString()
                                                                   : QStringLiteral("The thumbnail data file was cut short");
            written = false;
        } else {
            written = target.Write(chunk);
        }
        left -= n;
    }
    if (!written || !target.Commit()) {
        const QString error = readError.isEmpty() ? target.ErrorText() : readError;
        target.Cancel();
        return Fail(status, CatalogFileError::CannotWrite, error);
    }
    thumbnails.close();
    if (deleteThumbnails && haveThumbnails)
        QFile::remove(thumbnailDataPath);
    return Succeed(status);
}

bool CheckCatalogFile(const QString &path, bool showMessage, bool refusePassword, Prompts &prompts,
                      const QByteArray &cipherKey)
{
    // Only the tag and the password are needed: the header's texts are
    // passed over by their lengths, not decoded (a search checks every
    // catalog it goes through).
    QByteArray magic;
    int16_t version = 0;
    std::string_view stored;
    PlainFile file;
    QByteArray bytes;
    qint64 have = 0;
    std::size_t headerAt = 0;
    std::size_t headerEnd = 0;
    const bool readable = file.Open(path)
        && ReadPlainHead(file, kFirstHeadReadBytes, bytes, have, magic, version, headerAt, headerEnd, [&](ByteCursor &in) {
               in.I32();
               for (int i = 0; i < 7; ++i)
                   in.Bytes(in.U16());
               in.F64();
               in.F64();
               in.Bytes(in.U16());
               stored = in.Bytes(in.U16());
               return in.ok();
           }) == PlainHeadRead::Read;
    if (!readable || !IsCurrentTag(magic, version)) {
        if (showMessage)
            prompts.ShowMessage(MessageKind::Critical, CatalogFormatMessage(path));
        return false;
    }
    if (stored.empty())
        return true;
    const QByteArray password(stored.data(), static_cast<qsizetype>(stored.size()));
    if (refusePassword)
        return false;
    const QString description = QStringLiteral("Please enter the password to open the '") + FileNameOf(path)
        + QStringLiteral("' catalog.");
    for (;;) {
        const QString entered = prompts.AskCatalogPassword(description);
        if (entered.isEmpty())
            return false;
        if (PasswordMatches(entered, password, cipherKey))
            return true;
        prompts.ShowMessage(MessageKind::Critical, QStringLiteral("Sorry, you have entered the wrong password."));
    }
}

QString ReadCatalogVolumeText(const QString &path)
{
    QByteArray magic;
    int16_t version = 0;
    CatalogHeader header;
    if (!ReadCatalogTagAndHeader(path, magic, version, header))
        return QString();
    return header.volumeName + QStringLiteral(" <") + header.volumeLabel + QLatin1Char('>');
}

bool CheckCatalogVersion(const QString &path, const QString &displayName, Prompts &prompts)
{
    QByteArray magic;
    int16_t version = 0;
    CatalogHeader header;
    const bool readable = ReadCatalogTagAndHeader(path, magic, version, header);
    if (readable && magic == kCatalogMagic && version == kCatalogVersion)
        return true;
    if (QGuiApplication *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()); app && app->overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (!readable || magic != kCatalogMagic) {
        prompts.ShowMessage(MessageKind::Warning,
                            QStringLiteral("Unable to open the ") + displayName + QStringLiteral(" catalog. \r\n")
                                + QStringLiteral("It seems that the catalog is created with the previous version of Tamsorin.\r\n\r\n")
                                + QStringLiteral("To convert previous catalog (ZKAT) to the current format (ZKAT2) :\r\n")
                                + QStringLiteral("> Single catalog: use the Import feature from the File menu\r\n")
                                + QStringLiteral("> Multiple catalogs: use the Catalog Migration Wizard from the Tools menu"));
    } else if (version < 5) {
        prompts.ShowMessage(MessageKind::Critical, QStringLiteral("Unable to set compatible version."));
    } else {
        prompts.ShowMessage(MessageKind::Critical,
                            QStringLiteral("Unable to open the ") + displayName + QStringLiteral(" catalog. ")
                                + QStringLiteral("It seems that the catalog is created with the next version of Tamsorin.\r\n\r\n")
                                + QStringLiteral("Please update your Tamsorin program with the latest version."));
    }
    return false;
}

} // namespace tamso
