#include "catalog/catalog_file.h"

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

#include <cmath>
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

bool ThumbnailInside(const FileEntry &file, int64_t thumbnailBytes)
{
    const double length = file.thumbnailLength;
    if (!IsWholeNumber(length) || length < 0)
        return false;
    if (length == 0)
        return true;
    const double position = file.thumbnailPosition;
    // A reader takes the picture and its trailing 0 byte: length + 1 bytes
    // starting at the 1-based position.
    return IsWholeNumber(position) && position >= 1 && position + length <= static_cast<double>(thumbnailBytes);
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

void WriteHeader(ByteWriter &out, const CatalogHeader &h, double fileCount,
                 double lastFolderIndex)
{
    out.I32(h.driveType);
    WriteRecordText(out, h.fileSystem);
    WriteRecordText(out, h.volumeLabel);
    WriteRecordText(out, h.volumeName);
    WriteRecordText(out, h.serialNumber);
    WriteRecordText(out, h.diskSpace);
    WriteRecordText(out, h.usedSpace);
    WriteRecordText(out, h.freeSpace);
    out.F64(fileCount);
    out.F64(lastFolderIndex);
    WriteRecordText(out, h.description);
    const QByteArray password = h.password.left(static_cast<qsizetype>(kMaxRecordTextBytes));
    out.U16(static_cast<uint16_t>(password.size()));
    out.Bytes(password);
}

QByteArray SerialiseHeaderOnly(const CatalogRecord &record)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    WriteHeader(out, record.header, static_cast<double>(CountFiles(record)),
                static_cast<double>(record.folders.size()) - 1);
    return bytes;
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

QByteArray SerialiseCatalogRecord(const CatalogRecord &record, int64_t thumbnailBytes)
{
    const std::size_t folderCount = record.folders.size();
    const int64_t fileCount = CountFiles(record);
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(256 + folderCount * 48 + static_cast<std::size_t>(fileCount) * 72));
    ByteWriter out(bytes);
    WriteHeader(out, record.header, static_cast<double>(fileCount), static_cast<double>(folderCount) - 1);
    WriteArrayHead(out, folderCount);
    for (const FolderEntry &folder : record.folders) {
        WriteRecordText(out, folder.path);
        out.F64(WritableDate(folder.date));
        WriteRecordText(out, folder.comment);
        WriteArrayHead(out, folder.files.size());
        for (const FileEntry &f : folder.files) {
            WriteRecordText(out, f.name);
            WriteRecordText(out, f.size);
            out.F64(WritableDate(f.date));
            WriteRecordText(out, f.comment);
            WriteRecordText(out, f.pictureDate);
            WriteRecordText(out, f.dimensions);
            WriteRecordText(out, f.duration);
            WriteRecordText(out, f.title);
            WriteRecordText(out, f.artist);
            WriteRecordText(out, f.album);
            WriteArrayHead(out, f.archiveEntries.size());
            for (const ArchiveEntry &e : f.archiveEntries) {
                WriteRecordText(out, e.path);
                out.I64(BytesToCurrency(e.size));
                out.F64(WritableDate(e.date));
            }
            // A pointer outside the thumbnail block written with it would
            // make the whole catalog unreadable; drop just that thumbnail.
            const bool keep = thumbnailBytes < 0 || ThumbnailInside(f, thumbnailBytes);
            out.F64(keep ? f.thumbnailPosition : 0);
            out.F64(keep ? f.thumbnailLength : 0);
        }
    }
    return bytes;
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
    if (!file.open(QIODevice::ReadOnly))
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

    if (!file.open(QIODevice::ReadOnly))
        return Fail(status, CatalogFileError::CannotOpen, file.errorString());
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
    ByteCursor bodyHead(blockHead);
    const int32_t expandedLength = bodyHead.I32();
    const uint16_t bodyDims = bodyHead.U16();
    const uint32_t compressedLength = bodyHead.U32();
    const int32_t bodyLowerBound = bodyHead.I32();
    at += 14;
    if (bodyDims != 1 || bodyLowerBound != 0 || expandedLength < 0
        || static_cast<qint64>(compressedLength) > fileSize - at)
        return Fail(status, CatalogFileError::Damaged, damaged);
    if (!ReadAt(file, at, compressedLength, blocks.compressed))
        return Fail(status, CatalogFileError::Damaged, damaged);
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

    if (ExpandZlib(blocks.compressed.constData(), static_cast<std::size_t>(blocks.compressed.size()), expandedLength,
                   blocks.body)
        != kZOk)
        return Fail(status, CatalogFileError::Damaged, damaged);
    return true;
}

} // namespace

bool ReadCatalogBody(const QString &path, CatalogHeader &header, CatalogBodyBuffers &buffers,
                     CatalogFileStatus *status)
{
    QFile file(path);
    CatalogBlocks blocks{{}, buffers.head, false, buffers.body, buffers.compressed};
    if (!ReadCatalogBlocks(file, path, blocks, status)) {
        buffers.body.clear();
        return false;
    }
    buffers.headNeedsWindows1252 = blocks.headNeedsWindows1252;
    header = std::move(blocks.outer);
    return Succeed(status);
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
    // One encoding for every text of the catalog, outer header included.
    CatalogRecord parsed;
    RecordTextRule rule;
    if (!ParseRecord(body, thumbnailBytes, parsed, rule))
        return Fail(status, CatalogFileError::Damaged, damaged);
    if (blocks.headNeedsWindows1252 || rule.needsWindows1252()) {
        RecordTextRule windows = RecordTextRule::Windows1252();
        if (!ParseRecord(body, thumbnailBytes, parsed, windows) || !DecodeCatalogHeader(head, true, outer))
            return Fail(status, CatalogFileError::Damaged, damaged);
    }
    body = QByteArray();

    // The header outside the body is the one that counts; it must describe
    // the folder array it goes with.
    const double lastIndex = outer.lastFolderIndex;
    if (!IsWholeNumber(lastIndex) || lastIndex != static_cast<double>(parsed.folders.size()) - 1
        || !std::isfinite(outer.fileCount))
        return Fail(status, CatalogFileError::Damaged, damaged);
    outer.fileCount = static_cast<double>(CountFiles(parsed));
    parsed.header = std::move(outer);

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
    if (!FoldersFormTree(record.folders))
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

    QByteArray body = SerialiseCatalogRecord(record, thumbnailBytes);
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
        out.Bytes(SerialiseHeaderOnly(record));
        out.I32(static_cast<int32_t>(expandedLength));
        out.U16(1);
        out.U32(static_cast<uint32_t>(body.size()));
        out.I32(0);
    }
    QByteArray back;
    {
        ByteWriter out(back);
        if (!haveThumbnails) {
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
    QByteArray magic;
    int16_t version = 0;
    CatalogHeader header;
    if (!ReadCatalogTagAndHeader(path, magic, version, header) || !IsCurrentTag(magic, version)) {
        if (showMessage)
            prompts.ShowMessage(MessageKind::Critical, CatalogFormatMessage(path));
        return false;
    }
    if (header.password.isEmpty())
        return true;
    if (refusePassword)
        return false;
    const QString description = QStringLiteral("Please enter the password to open the '") + FileNameOf(path)
        + QStringLiteral("' catalog.");
    for (;;) {
        const QString entered = prompts.AskCatalogPassword(description);
        if (entered.isEmpty())
            return false;
        if (PasswordMatches(entered, header.password, cipherKey))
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
