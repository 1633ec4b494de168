/*
 * Reads catalogs of three older formats into a CatalogRecord. ImportOldCatalog picks the reader:
 * the version 3 tag is looked for in the file itself, while formats 1 and 2 lie in a compressed
 * container that ExpandOldContainer opens first. Formats 2 and 3 are binary and share
 * ReadOldHeader and ReadFolders, which must take the fields in stored order from one cursor;
 * format 1 is text, read line by line. Each format's reader fills a record of its own and hands it
 * over at the end, so a reader that fails leaves its caller's record untouched.
 */
#include "scan/operations/old_formats.h"

#include "catalog/catalog_file.h"
#include "catalog/compression.h"
#include "catalog/ole_date.h"
#include "catalog/record_io.h"
#include "common/path_helpers.h"
#include "common/system_info.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "scan/volumes/drive_info.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <map>

namespace tamso {

namespace {

// The letters alone do not tell the formats apart: TagIs also looks for the current version behind
// the same letters, so the number has to be compared as well.
constexpr char kOldMagic[] = "ZKAT";
// Old catalogs are bounded like current ones: no reader takes a file it
// could not hold in memory several times over.
constexpr qint64 kMaxOldCatalogBytes = qint64(1) << 31;

// Smallest stored element of each array, to bound counts before allocating.
constexpr std::size_t kMinFolder = 2 + 8 + 2 + 2;
// Name 2, size 8, date 8, four texts of 2 each and the entry count 2 make 28 bytes, an empty text
// being taken as 2; a count of 1000 files thus stands for at least 28000 bytes. The sum has to
// follow the reads in ReadFolders, since too large a value would refuse good files.
constexpr std::size_t kMinFile2 = 2 + 8 + 8 + 4 * 2 + 2;
constexpr std::size_t kMinFile3 = 2 + 8 + 8 + 5 * 2 + 2 + 4 + 4;
constexpr std::size_t kMinEntry = 2 + 8 + 8;

void Report(const ImportProgress &progress, int64_t value, int64_t max)
{
    if (progress)
        progress(value, max);
}

// A date typed into a format-1 file by the program's own date conversion:
// the user's short date and time, or the formats that conversion accepted.
double DateFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    const QLocale locale;
    QStringList formats{locale.dateTimeFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::ShortFormat)};
    // Decides how an ambiguous date is read: 3/4/2001 is 3 April where the locale puts the day
    // first and 4 March otherwise.
    const bool dayFirst = locale.dateFormat(QLocale::ShortFormat).startsWith(u'd');
    const QStringList monthFirst{QStringLiteral("M/d/yyyy h:mm:ss AP"), QStringLiteral("M/d/yyyy H:mm:ss"),
                                 QStringLiteral("M/d/yyyy")};
    const QStringList dayFirstForms{QStringLiteral("d/M/yyyy H:mm:ss"), QStringLiteral("d/M/yyyy"),
                                    QStringLiteral("d.M.yyyy H:mm:ss"), QStringLiteral("d.M.yyyy")};
    formats << QStringLiteral("yyyy-MM-dd HH:mm:ss") << QStringLiteral("yyyy-MM-dd");
    formats << (dayFirst ? dayFirstForms : monthFirst) << (dayFirst ? monthFirst : dayFirstForms);
    // The first format that fits wins, so the less likely order still serves as a fallback:
    // 25/12/2001 has no month 25 and is taken as 25 December in a month-first locale too. Text
    // that fits nothing gives 0, the same as an empty field.
    for (const QString &format : formats) {
        QDateTime dt = QDateTime::fromString(t, format);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(t, format);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (dt.isValid())
            return OleDateFromDateTime(dt);
    }
    return 0;
}

bool ReadArchiveEntries(ByteCursor &in, std::vector<ArchiveEntry> &entries, RecordTextRule &rule)
{
    uint32_t count = 0;
    if (!ReadArrayHead(in, kMinEntry, count))
        return false;
    entries.reserve(std::min<uint32_t>(count, 256));
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        ArchiveEntry &e = entries.emplace_back();
        ReadRecordText(in, e.path, rule);
        e.size = CurrencyToBytes(in.I64());
        e.date = ReadOleDate(in);
    }
    return in.ok();
}

QString SizeText(int64_t currency)
{
    return QString::number(CurrencyToBytes(currency));
}

// Folders of formats 2 and 3; fileKind 2 or 3 picks the file layout.
bool ReadFolders(ByteCursor &in, int fileKind, CatalogRecord &record, const ImportProgress &progress,
                 RecordTextRule &rule)
{
    uint32_t folderCount = 0;
    // A catalog without folders is refused here, which is what lets ImportFormat2 and
    // ImportFormat3 use folders[0] afterwards.
    if (!ReadArrayHead(in, kMinFolder, folderCount) || folderCount == 0)
        return false;
    // Arrays grow as their elements are read, never to a claimed count.
    record.folders.reserve(std::min<uint32_t>(folderCount, 256));
    for (uint32_t k = 0; k < folderCount; ++k) {
        Report(progress, k, static_cast<int64_t>(folderCount) - 1);
        FolderEntry &folder = record.folders.emplace_back();
        ReadRecordText(in, folder.path, rule);
        folder.date = ReadOleDate(in);
        ReadRecordText(in, folder.comment, rule);
        uint32_t fileCount = 0;
        if (!ReadArrayHead(in, fileKind == 2 ? kMinFile2 : kMinFile3, fileCount))
            return false;
        folder.files.reserve(std::min<uint32_t>(fileCount, 256));
        for (uint32_t i = 0; i < fileCount && in.ok(); ++i) {
            FileEntry &f = folder.files.emplace_back();
            ReadRecordText(in, f.name, rule);
            f.size = SizeText(in.I64());
            f.date = ReadOleDate(in);
            if (fileKind == 2) {
                ReadRecordText(in, f.comment, rule);
                ReadRecordText(in, f.title, rule);
                ReadRecordText(in, f.artist, rule);
                ReadRecordText(in, f.album, rule);
            } else {
                // Format 3 stores five texts. The second is not kept but must be read all the
                // same, or the cursor would still stand on it when the title is due.
                QString unused;
                ReadRecordText(in, f.comment, rule); // t1
                ReadRecordText(in, unused, rule);    // t2
                ReadRecordText(in, f.title, rule);   // t3
                ReadRecordText(in, f.artist, rule);  // t4
                ReadRecordText(in, f.album, rule);   // t5
            }
            if (!ReadArchiveEntries(in, f.archiveEntries, rule))
                return false;
            if (fileKind == 3) {
                f.thumbnailPosition = in.I32();
                f.thumbnailLength = in.I32();
            }
        }
        // The file loop also ends early on a failed read; without this test the next folder would
        // be read from a cursor that has already failed.
        if (!in.ok())
            return false;
    }
    return FoldersFormTree(record.folders);
}

// The headers of formats 2 and 3: format 3 adds the volume name after the
// label and the enciphered password at the end; format 2 names the volume
// by its label.
void ReadOldHeader(ByteCursor &in, int format, CatalogHeader &h, RecordTextRule &rule)
{
    h.driveType = in.I32();
    ReadRecordText(in, h.fileSystem, rule);
    ReadRecordText(in, h.volumeLabel, rule);
    if (format == 3)
        ReadRecordText(in, h.volumeName, rule);
    else
        h.volumeName = h.volumeLabel;
    ReadRecordText(in, h.serialNumber, rule);
    ReadRecordText(in, h.diskSpace, rule);
    ReadRecordText(in, h.usedSpace, rule);
    ReadRecordText(in, h.freeSpace, rule);
    h.fileCount = in.I32();
    h.lastFolderIndex = in.I32();
    ReadRecordText(in, h.description, rule);
    // Read as raw bytes and not through the text rule, because decoding enciphered bytes as text
    // could change them.
    if (format == 3)
        h.password = ReadRecordBytes(in);
}

// A thumbnail outside the block would show another file's picture: such a
// file simply has none.
void DropStrayThumbnails(CatalogRecord &record, int64_t thumbnailBytes)
{
    for (FolderEntry &folder : record.folders) {
        for (FileEntry &f : folder.files) {
            // Worked out in double because position and length are 32-bit values from the file,
            // and their sum could overflow an int. With a block of 1000 bytes, position 1 and
            // length 500 stay, while position 900 and length 200 reach 1100 and are cleared.
            const double pos = f.thumbnailPosition;
            const double len = f.thumbnailLength;
            const bool inside = len > 0 && pos >= 1 && pos + len <= static_cast<double>(thumbnailBytes);
            if (!inside) {
                f.thumbnailPosition = 0;
                f.thumbnailLength = 0;
            }
        }
    }
}

// Format 1 is a text file anyone could have edited: a folder may come
// twice, before its parent, without its parent or without its trailing
// backslash.  Makes the folders a tree: each path once (the first keeps the
// files), ancestors before their folders, missing ancestors added empty.
// False when the folders have no single root.
bool RepairFolderTree(std::vector<FolderEntry> &folders)
{
    std::map<QString, FolderEntry> byPath; // a path sorts before every path below it
    // try_emplace leaves the entry alone when the path is already there, so a repeated folder goes
    // with the clear below and the first one, to which ImportFormat1 gave the files, survives.
    for (FolderEntry &folder : folders)
        byPath.try_emplace(folder.path, std::move(folder));
    folders.clear();
    if (byPath.empty())
        return false;
    const QString root = byPath.begin()->first;
    QStringList missing;
    for (const auto &entry : byPath) {
        if (!entry.first.startsWith(root))
            return false;
        QString up = entry.first;
        while (up.size() > root.size()) {
            up.truncate(up.lastIndexOf(u'\\', up.size() - 2) + 1);
            if (byPath.count(up) != 0)
                break;
            missing << up;
        }
    }
    // The same ancestor can be listed twice when two folders lack it; the second pass just sets
    // the path again. A newly made entry has no path yet, so it must be filled in.
    for (const QString &path : std::as_const(missing))
        byPath[path].path = path;
    folders.reserve(byPath.size());
    for (auto &entry : byPath)
        folders.push_back(std::move(entry.second));
    return FoldersFormTree(folders);
}

bool TagIs(const QByteArray &bytes, int16_t version)
{
    ByteCursor in(bytes);
    QByteArray magic;
    int16_t found = 0;
    return ReadFormatTag(in, magic, found) && MagicIs(magic, kOldMagic) && found == version;
}

} // namespace

// The container is a 32-bit expanded length followed by a zlib stream. content is assigned only
// after the stream was expanded, so a false result leaves it alone.
bool ExpandOldContainer(const QByteArray &file, QByteArray &content)
{
    ByteCursor in(file);
    const int32_t length = in.I32();
    if (!in.ok() || length < 0)
        return false;
    QByteArray stream = file.mid(4);
    // Cheap refusals first, so a file that is no container costs nothing.
    if (!LooksLikeZlibHeader(stream) || static_cast<int64_t>(length) > stream.size() * kMaxInflateRatio)
        return false;
    if (UncompressBytes(stream, length) != kZOk)
        return false;
    content = std::move(stream);
    return true;
}

// Each line is split at the bars, and its first character picks the kind: 0 the volume, 1 a
// folder, 2 a file. From 2|C:\Docs\a.txt|1200|3/4/2001|note comes a file a.txt of size 1200 in the
// folder C:\Docs\. A file looks for its folder among those read so far, so it is left out unless
// the folder's line came first.
bool ImportFormat1(const QByteArray &content, CatalogRecord &record, const ImportProgress &progress)
{
    const QString text = DecodeRecordText(std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
    const QStringList lines = text.split(u'\n');
    if (lines.isEmpty() || !lines[0].contains(QLatin1String("tamso"), Qt::CaseInsensitive))
        return false;
    CatalogRecord read;
    int64_t fileCount = 0;
    int64_t done = 0;
    const int64_t total = content.size();
    // The first folder of each path, for the files that follow.
    QHash<QString, std::size_t> folderAt;
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        done += line.size();
        Report(progress, done, total);
        if (line.isEmpty())
            continue;
        const QChar kind = line[0];
        if (kind != u'0' && kind != u'1' && kind != u'2')
            continue;
        const QStringList f = line.split(u'|');
        auto field = [&](int i) { return i < f.size() ? f[i] : QString(); };
        if (kind == u'0') {
            CatalogHeader &h = read.header;
            h.driveType = DriveTypeFromName(field(1));
            h.volumeLabel = field(2);
            h.volumeName = field(2);
            h.fileSystem = field(3);
            h.diskSpace = field(4);
            h.usedSpace = field(5);
            h.freeSpace = field(6);
            // Tells a missing serial number from an empty one: only a line that ends before this
            // field gets N/A.
            h.serialNumber = f.size() > 7 ? field(7) : QStringLiteral("N/A");
            h.description.clear();
        } else if (kind == u'1') {
            FolderEntry folder;
            folder.path = field(1);
            if (folder.path.isEmpty())
                continue;
            // folderAt is keyed by the path with its backslash, and the parent looked up for a
            // file has to match that key exactly.
            if (!folder.path.endsWith(u'\\'))
                folder.path += u'\\';
            folder.date = DateFromText(field(2));
            folder.comment = field(3);
            if (!folderAt.contains(folder.path)) // files go to the first folder of a path
                folderAt.insert(folder.path, read.folders.size());
            read.folders.push_back(std::move(folder));
        } else {
            ++fileCount; // counted even when its folder is missing
            const QString full = field(1);
            const QString parent = GetParentFolder(full, true, PathStyle::Windows);
            const auto it = folderAt.constFind(parent);
            if (it == folderAt.cend())
                continue;
            FileEntry file;
            file.name = GetFileName(full, PathStyle::Windows);
            file.size = field(2);
            file.date = DateFromText(field(3));
            file.comment = field(4);
            read.folders[*it].files.push_back(std::move(file));
        }
    }
    if (read.folders.empty())
        return false;
    // Folders that already form a tree keep their order; only others are rebuilt. The last folder
    // index is taken afterwards, because a repair can add or drop folders: three folders in the
    // end give 2.
    if (!FoldersFormTree(read.folders) && !RepairFolderTree(read.folders))
        return false;
    read.header.lastFolderIndex = static_cast<double>(read.folders.size()) - 1;
    read.header.fileCount = static_cast<double>(fileCount);
    // Its texts came in the code page they were read in, and go out in it.
    read.folders.SetWindows1252(!IsValidUtf8(std::string_view(content.constData(), static_cast<std::size_t>(content.size()))));
    record = std::move(read);
    return true;
}

bool ImportFormat2(const QByteArray &content, CatalogRecord &record, const ImportProgress &progress)
{
    ByteCursor in(content);
    QByteArray magic;
    int16_t version = 0;
    if (!ReadFormatTag(in, magic, version) || !MagicIs(magic, kOldMagic) || version != 2)
        return false;
    const std::size_t headerAt = in.position();
    CatalogRecord read;
    bool windows1252 = false;
    // Each run of the reader stands on its own, so it can be repeated under another text rule: it
    // goes back to the header, starts with a fresh record and notes the rule in use. Without the
    // reset, folders of an abandoned run would stay in the result.
    const bool parsed = ReadWithTextRule([&](RecordTextRule &rule) {
        in.Seek(headerAt);
        read = CatalogRecord();
        windows1252 = rule.windows1252();
        ReadOldHeader(in, 2, read.header, rule);
        return in.ok() && ReadFolders(in, 2, read, progress, rule);
    });
    if (!parsed)
        return false;
    CompleteRootPath(read.folders[0].path);
    read.folders.SetWindows1252(windows1252);
    record = std::move(read);
    return true;
}

bool ImportFormat3(const QByteArray &file, CatalogRecord &record, QByteArray &thumbnails,
                   const ImportProgress &progress)
{
    ByteCursor in(file);
    QByteArray magic;
    int16_t version = 0;
    if (!ReadFormatTag(in, magic, version) || !MagicIs(magic, kOldMagic) || version != 3)
        return false;
    CatalogHeader outer;
    RecordTextRule outerRule;
    // This first header is read only to bring the cursor to the body; its values are dropped, and
    // the record takes those of the header inside the compressed body.
    ReadOldHeader(in, 3, outer, outerRule);
    const int32_t bodyLength = in.I32();
    uint32_t streamBytes = 0;
    if (!ReadArrayHead(in, 1, streamBytes) || bodyLength < 0)
        return false;
    // stream and thumbs are views into file, not copies, so file has to stay unchanged while they
    // are in use; the body is copied before it is expanded in place.
    const std::string_view stream = in.Bytes(streamBytes);
    in.I32(); // thumbnail flag
    uint32_t thumbBytes = 0;
    if (!ReadArrayHead(in, 1, thumbBytes))
        return false;
    const std::string_view thumbs = in.Bytes(thumbBytes);
    if (!in.ok())
        return false;

    QByteArray body(stream.data(), static_cast<qsizetype>(stream.size()));
    if (UncompressBytes(body, bodyLength) != kZOk)
        return false;
    CatalogRecord read;
    bool windows1252 = false;
    const bool parsed = ReadWithTextRule([&](RecordTextRule &rule) {
        ByteCursor inner(body);
        read = CatalogRecord();
        windows1252 = rule.windows1252();
        ReadOldHeader(inner, 3, read.header, rule);
        return inner.ok() && ReadFolders(inner, 3, read, progress, rule);
    });
    if (!parsed)
        return false;
    CompleteRootPath(read.folders[0].path);
    read.folders.SetWindows1252(windows1252);
    DropStrayThumbnails(read, static_cast<int64_t>(thumbs.size()));
    thumbnails = QByteArray(thumbs.data(), static_cast<qsizetype>(thumbs.size()));
    record = std::move(read);
    return true;
}

bool ImportOldCatalog(const QString &path, CatalogRecord &record, QString &thumbnailDataPath, QString *message,
                      const ImportProgress &progress)
{
    const QString unable = QString::fromLatin1(kUnableToSetCompatibleVersion);
    auto fail = [&](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(unable);
    if (file.size() > kMaxOldCatalogBytes)
        return fail(unable);
    const QByteArray bytes = file.readAll();
    file.close();

    if (TagIs(bytes, 3)) {
        QByteArray thumbnails;
        if (!ImportFormat3(bytes, record, thumbnails, progress))
            return fail(CatalogDamagedMessage(path));
        if (!thumbnails.isEmpty()) {
            const QString temp = NewTempFile();
            QFile out(temp);
            QString why = temp.isEmpty() ? QStringLiteral("No temporary folder")
                : !out.open(QIODevice::WriteOnly) ? out.errorString() : WriteAll(out, thumbnails);
            if (why.isEmpty())
                why = FlushAll(out);
            // ImportFormat3 has already filled record, so it is emptied again; otherwise its
            // thumbnail positions would refer to a file that was not written.
            if (!why.isEmpty()) { // the temporary folder's disc is full: say so
                out.close();
                QFile::remove(temp);
                record = CatalogRecord();
                return fail(why);
            }
            thumbnailDataPath = temp;
        }
        return true;
    }
    // A current catalog starts with its own tag: never try to expand it.
    if (TagIs(bytes, kCatalogVersion))
        return fail(unable);

    QByteArray content;
    if (!ExpandOldContainer(bytes, content))
        return fail(unable);
    if (TagIs(content, 2))
        return ImportFormat2(content, record, progress) || fail(CatalogDamagedMessage(path));
    // Content without a line break counts as one line. The name is looked for in the first line
    // alone, so a mention further down does not make a file format 1.
    const qsizetype firstLineEnd = content.indexOf('\n');
    if (content.left(firstLineEnd < 0 ? content.size() : firstLineEnd).toLower().contains("tamso"))
        return ImportFormat1(content, record, progress) || fail(CatalogDamagedMessage(path));
    return fail(unable);
}

} // namespace tamso
