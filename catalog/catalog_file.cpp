#include "catalog/catalog_file.h"

#include "catalog/compression.h"
#include "catalog/ole_date.h"
#include "catalog/password_cipher.h"
#include "catalog/services.h"
#include "common/byte_cursor.h"
#include "platform/app_paths.h"
#include "platform/path_style.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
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

void ReadText(ByteCursor &in, QString &out)
{
    const uint16_t length = in.U16();
    if (length == 0)
        return;
    out = DecodeRecordText(in.Bytes(length));
}

bool ReadArrayHead(ByteCursor &in, std::size_t minElementBytes, uint32_t &count)
{
    count = 0;
    const uint16_t dims = in.U16();
    if (dims == 0)
        return in.ok();
    if (dims != 1) {
        in.Fail();
        return false;
    }
    count = in.U32();
    const int32_t lowerBound = in.I32();
    if (!in.ok() || lowerBound != 0 || !in.FitsCount(count, minElementBytes)) {
        in.Fail();
        return false;
    }
    return true;
}

bool IsWhole(double v)
{
    return std::isfinite(v) && v == std::floor(v);
}

double ReadDate(ByteCursor &in)
{
    const double date = in.F64();
    if (!IsValidOleDate(date))
        in.Fail();
    return date;
}

// Currency holds the value times 10,000; sizes are whole bytes, rounded
// half to even should a fraction ever be stored.
int64_t CurrencyToBytes(int64_t raw)
{
    int64_t whole = raw / 10000;
    int64_t rest = raw % 10000;
    if (rest < 0) {
        rest += 10000;
        --whole;
    }
    if (rest > 5000 || (rest == 5000 && (whole & 1)))
        ++whole;
    return whole;
}

int64_t BytesToCurrency(int64_t bytes)
{
    constexpr int64_t most = std::numeric_limits<int64_t>::max() / 10000;
    if (bytes > most)
        bytes = most;
    if (bytes < -most)
        bytes = -most;
    return bytes * 10000;
}

void ReadHeader(ByteCursor &in, CatalogHeader &h)
{
    h.driveType = in.I32();
    ReadText(in, h.fileSystem);
    ReadText(in, h.volumeLabel);
    ReadText(in, h.volumeName);
    ReadText(in, h.serialNumber);
    ReadText(in, h.diskSpace);
    ReadText(in, h.usedSpace);
    ReadText(in, h.freeSpace);
    h.fileCount = in.F64();
    h.lastFolderIndex = in.F64();
    ReadText(in, h.description);
    // The password is enciphered bytes, never decoded as text.
    const uint16_t length = in.U16();
    const std::string_view bytes = in.Bytes(length);
    if (in.ok())
        h.password = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool ReadTag(ByteCursor &in, QByteArray &magic, int16_t &version)
{
    const uint16_t length = in.U16();
    const std::string_view bytes = in.Bytes(length);
    version = in.I16();
    if (!in.ok())
        return false;
    magic = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
}

bool IsCurrentTag(const QByteArray &magic, int16_t version)
{
    return magic == kCatalogMagic && version == kCatalogVersion;
}

bool ThumbnailInside(const FileEntry &file, int64_t thumbnailBytes)
{
    const double length = file.thumbnailLength;
    if (!IsWhole(length) || length < 0)
        return false;
    if (length == 0)
        return true;
    const double position = file.thumbnailPosition;
    // A reader takes the picture and its trailing 0 byte: length + 1 bytes
    // starting at the 1-based position.
    return IsWhole(position) && position >= 1 && position + length <= static_cast<double>(thumbnailBytes);
}

QString FolderKey(const QString &path, PathStyle style)
{
    return style == PathStyle::Windows ? path.toCaseFolded() : path;
}

// The folder array must be a tree: every path ends with the separator,
// no path repeats, and each folder's parent came before it (folder 0 is the
// root).  The folder tree and everything that indexes folders by position
// depend on it.
bool FoldersFormTree(const std::vector<FolderEntry> &folders)
{
    if (folders.empty())
        return false;
    const PathStyle style = DetectPathStyle(folders[0].path);
    const QChar separator = Separator(style);
    QSet<QString> seen;
    seen.reserve(static_cast<qsizetype>(folders.size()));
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const QString &path = folders[i].path;
        if (path.isEmpty() || !path.endsWith(separator))
            return false;
        if (i > 0) {
            const qsizetype cut = path.lastIndexOf(separator, path.size() - 2);
            if (cut < 0 || !seen.contains(FolderKey(path.left(cut + 1), style)))
                return false;
        }
        const QString key = FolderKey(path, style);
        if (seen.contains(key))
            return false;
        seen.insert(key);
    }
    return true;
}

void ReadFile(ByteCursor &in, FileEntry &f)
{
    ReadText(in, f.name);
    ReadText(in, f.size);
    f.date = ReadDate(in);
    ReadText(in, f.comment);
    ReadText(in, f.pictureDate);
    ReadText(in, f.dimensions);
    ReadText(in, f.duration);
    ReadText(in, f.title);
    ReadText(in, f.artist);
    ReadText(in, f.album);
    uint32_t count = 0;
    if (ReadArrayHead(in, kMinArchiveEntryBytes, count) && count > 0) {
        f.archiveEntries.resize(count);
        for (ArchiveEntry &e : f.archiveEntries) {
            ReadText(in, e.path);
            e.size = CurrencyToBytes(in.I64());
            e.date = ReadDate(in);
            if (!in.ok())
                break;
        }
    }
    f.thumbnailPosition = in.F64();
    f.thumbnailLength = in.F64();
}

// --- writing -------------------------------------------------------------

void WriteText(ByteWriter &out, QByteArray &buffer, const QString &text)
{
    const qsizetype n = text.size();
    if (n == 0) {
        out.U16(0);
        return;
    }
    // Most names are ASCII: copy them straight in, without a temporary.
    if (n <= static_cast<qsizetype>(kMaxRecordTextBytes)) {
        const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
        qsizetype i = 0;
        while (i < n && chars[i] < 0x80)
            ++i;
        if (i == n) {
            out.U16(static_cast<uint16_t>(n));
            const qsizetype at = buffer.size();
            buffer.resize(at + n);
            char *dst = buffer.data() + at;
            for (qsizetype k = 0; k < n; ++k)
                dst[k] = static_cast<char>(chars[k]);
            return;
        }
    }
    const QByteArray bytes = EncodeRecordText(text);
    out.U16(static_cast<uint16_t>(bytes.size()));
    out.Bytes(bytes);
}

void WriteArrayHead(ByteWriter &out, std::size_t count)
{
    if (count == 0) {
        out.U16(0);
        return;
    }
    out.U16(1);
    out.U32(static_cast<uint32_t>(count));
    out.I32(0);
}

void WriteHeader(ByteWriter &out, QByteArray &buffer, const CatalogHeader &h, double fileCount,
                 double lastFolderIndex)
{
    out.I32(h.driveType);
    WriteText(out, buffer, h.fileSystem);
    WriteText(out, buffer, h.volumeLabel);
    WriteText(out, buffer, h.volumeName);
    WriteText(out, buffer, h.serialNumber);
    WriteText(out, buffer, h.diskSpace);
    WriteText(out, buffer, h.usedSpace);
    WriteText(out, buffer, h.freeSpace);
    out.F64(fileCount);
    out.F64(lastFolderIndex);
    WriteText(out, buffer, h.description);
    const QByteArray password = h.password.left(static_cast<qsizetype>(kMaxRecordTextBytes));
    out.U16(static_cast<uint16_t>(password.size()));
    out.Bytes(password);
}

void WriteTag(ByteWriter &out)
{
    out.U16(4);
    out.Bytes(std::string_view(kCatalogMagic, 4));
    out.I16(kCatalogVersion);
}

QByteArray SerialiseHeaderOnly(const CatalogRecord &record)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    WriteHeader(out, bytes, record.header, static_cast<double>(CountFiles(record)),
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

QByteArray SerialiseCatalogRecord(const CatalogRecord &record)
{
    const std::size_t folderCount = record.folders.size();
    const int64_t fileCount = CountFiles(record);
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(256 + folderCount * 48 + static_cast<std::size_t>(fileCount) * 72));
    ByteWriter out(bytes);
    WriteHeader(out, bytes, record.header, static_cast<double>(fileCount), static_cast<double>(folderCount) - 1);
    WriteArrayHead(out, folderCount);
    for (const FolderEntry &folder : record.folders) {
        WriteText(out, bytes, folder.path);
        out.F64(folder.date);
        WriteText(out, bytes, folder.comment);
        WriteArrayHead(out, folder.files.size());
        for (const FileEntry &f : folder.files) {
            WriteText(out, bytes, f.name);
            WriteText(out, bytes, f.size);
            out.F64(f.date);
            WriteText(out, bytes, f.comment);
            WriteText(out, bytes, f.pictureDate);
            WriteText(out, bytes, f.dimensions);
            WriteText(out, bytes, f.duration);
            WriteText(out, bytes, f.title);
            WriteText(out, bytes, f.artist);
            WriteText(out, bytes, f.album);
            WriteArrayHead(out, f.archiveEntries.size());
            for (const ArchiveEntry &e : f.archiveEntries) {
                WriteText(out, bytes, e.path);
                out.I64(BytesToCurrency(e.size));
                out.F64(e.date);
            }
            out.F64(f.thumbnailPosition);
            out.F64(f.thumbnailLength);
        }
    }
    return bytes;
}

bool ParseCatalogRecord(const QByteArray &bytes, int64_t thumbnailBytes, CatalogRecord &record)
{
    ByteCursor in(bytes);
    CatalogHeader inner;
    ReadHeader(in, inner);
    record.header = std::move(inner);
    uint32_t folderCount = 0;
    if (!ReadArrayHead(in, kMinFolderBytes, folderCount) || folderCount == 0)
        return false;
    record.folders.clear();
    record.folders.resize(folderCount);
    for (FolderEntry &folder : record.folders) {
        ReadText(in, folder.path);
        folder.date = ReadDate(in);
        ReadText(in, folder.comment);
        uint32_t fileCount = 0;
        if (!ReadArrayHead(in, kMinFileBytes, fileCount))
            return false;
        folder.files.resize(fileCount);
        for (FileEntry &f : folder.files) {
            ReadFile(in, f);
            if (!in.ok() || !ThumbnailInside(f, thumbnailBytes))
                return false;
        }
        if (!in.ok())
            return false;
    }
    return in.ok() && FoldersFormTree(record.folders);
}

bool ReadCatalogTagAndHeader(const QString &path, QByteArray &magic, int16_t &version, CatalogHeader &header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray prefix = file.read(kMaxTagAndHeaderBytes);
    ByteCursor in(prefix);
    if (!ReadTag(in, magic, version))
        return false;
    CatalogHeader h;
    ReadHeader(in, h);
    if (!in.ok())
        return false;
    header = std::move(h);
    return true;
}

bool ReadCatalogFile(const QString &path, CatalogRecord &record, QString &thumbnailDataPath, bool skipThumbnails,
                     CatalogFileStatus *status)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(status, CatalogFileError::CannotOpen, file.errorString());
    const qint64 fileSize = file.size();
    const QString damaged = CatalogDamagedMessage(path);

    const QByteArray prefix = file.read(std::min(fileSize, kMaxTagAndHeaderBytes));
    ByteCursor head(prefix);
    QByteArray magic;
    int16_t version = 0;
    if (!ReadTag(head, magic, version) || !IsCurrentTag(magic, version))
        return Fail(status, CatalogFileError::WrongFormat, CatalogFormatMessage(path));
    CatalogHeader outer;
    ReadHeader(head, outer);
    if (!head.ok())
        return Fail(status, CatalogFileError::Damaged, damaged);

    // Body: i32 L, then the byte array of the zlib stream.
    qint64 at = static_cast<qint64>(head.position());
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
    QByteArray body;
    if (!ReadAt(file, at, compressedLength, body))
        return Fail(status, CatalogFileError::Damaged, damaged);
    at += compressedLength;

    // Thumbnail block: i32 flag, then a byte array (the flag itself is not
    // trusted; the array says what is there).
    qint64 thumbnailBytes = 0;
    qint64 thumbnailAt = 0;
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

    if (UncompressBytes(body, expandedLength) != kZOk)
        return Fail(status, CatalogFileError::Damaged, damaged);
    CatalogRecord parsed;
    if (!ParseCatalogRecord(body, thumbnailBytes, parsed))
        return Fail(status, CatalogFileError::Damaged, damaged);
    body = QByteArray();

    // The header outside the body is the one that counts; it must describe
    // the folder array it goes with.
    const double lastIndex = outer.lastFolderIndex;
    if (!IsWhole(lastIndex) || lastIndex != static_cast<double>(parsed.folders.size()) - 1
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
        QByteArray chunk;
        for (qint64 left = thumbnailBytes; copied && left > 0;) {
            const qint64 n = std::min(left, kCopyChunk);
            chunk = file.read(n);
            copied = chunk.size() == n && temp.write(chunk) == n;
            left -= n;
        }
        copied = copied && temp.flush();
        const QString error = temp.errorString();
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
    QFile thumbnails;
    qint64 thumbnailBytes = 0;
    if (!thumbnailDataPath.isEmpty()) {
        thumbnails.setFileName(thumbnailDataPath);
        if (!thumbnails.open(QIODevice::ReadOnly))
            return Fail(status, CatalogFileError::CannotWrite, thumbnails.errorString());
        thumbnailBytes = thumbnails.size();
        if (thumbnailBytes > std::numeric_limits<uint32_t>::max())
            return Fail(status, CatalogFileError::CannotWrite, QStringLiteral("Thumbnail data too large"));
    }

    QByteArray body = SerialiseCatalogRecord(record);
    const qsizetype expandedLength = body.size();
    if (expandedLength > std::numeric_limits<int32_t>::max())
        return Fail(status, CatalogFileError::CannotWrite, QStringLiteral("Catalog too large"));
    const int code = CompressBytes(body, Z_DEFAULT_COMPRESSION);
    if (code != kZOk)
        return Fail(status, CatalogFileError::CannotWrite, CompressionErrorText(code));

    QByteArray front;
    {
        ByteWriter out(front);
        WriteTag(out);
        out.Bytes(SerialiseHeaderOnly(record));
        out.I32(static_cast<int32_t>(expandedLength));
        out.U16(1);
        out.U32(static_cast<uint32_t>(body.size()));
        out.I32(0);
    }
    QByteArray back;
    {
        ByteWriter out(back);
        if (thumbnailDataPath.isEmpty()) {
            out.I32(0);
            out.U16(0);
        } else {
            out.I32(-1);
            WriteArrayHead(out, static_cast<std::size_t>(thumbnailBytes));
        }
    }

    // The old catalog stays in place until the new one is complete.
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return Fail(status, CatalogFileError::CannotWrite, target.errorString());
    bool written = target.write(front) == front.size() && target.write(body) == body.size()
        && target.write(back) == back.size();
    body = QByteArray();
    QByteArray chunk;
    for (qint64 left = thumbnailBytes; written && left > 0;) {
        const qint64 n = std::min(left, kCopyChunk);
        chunk = thumbnails.read(n);
        written = chunk.size() == n && target.write(chunk) == n;
        left -= n;
    }
    if (!written) {
        const QString error = target.error() != QFileDevice::NoError ? target.errorString() : thumbnails.errorString();
        target.cancelWriting();
        return Fail(status, CatalogFileError::CannotWrite, error);
    }
    if (!target.commit())
        return Fail(status, CatalogFileError::CannotWrite, target.errorString());
    thumbnails.close();
    if (deleteThumbnails && !thumbnailDataPath.isEmpty())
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

} // namespace tamso
