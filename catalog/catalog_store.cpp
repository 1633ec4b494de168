/*
 * Keeps a catalog's folder array as serialised bytes and decodes single fields from it on request.
 * Three tables locate everything: the body offset of each folder, the body offset of each file,
 * and the number of each folder's first file. Index fills them by checking a body that was read;
 * the appending methods fill them while writing one. During a scan the newest file lives in
 * m_pending, with its offset already noted but no bytes behind it, so readers test IsPending
 * before touching the body. Offsets handed out for comments and thumbnails count from the start of
 * the folder array, not of the body.
 */
#include "catalog/catalog_store.h"

#include "catalog/catalog_file.h"
#include "catalog/ole_date.h"
#include "catalog/record_io.h"
#include "common/byte_cursor.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tamso {

namespace {

// The body was checked when it was indexed (or written by the store
// itself), so its fields are read in place without bounds checks.
inline uint16_t U16At(const unsigned char *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Fields follow texts of any length and so lie at any address; memcpy reads them without needing
// alignment. It takes the host's byte order, while U16At puts the low byte first itself.
inline uint32_t U32At(const unsigned char *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline double F64At(const unsigned char *p)
{
    double v;
    std::memcpy(&v, p, 8);
    return v;
}

inline int64_t I64At(const unsigned char *p)
{
    int64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// A text is a 2-byte length followed by that many bytes: from offset 100, a 5-byte text ends at
// 107.
inline const unsigned char *SkipText(const unsigned char *p)
{
    return p + 2 + U16At(p);
}

// An array descriptor: 0 dimensions (no elements) or 1, count, bound.
inline const unsigned char *ArrayElements(const unsigned char *p, uint32_t &count)
{
    if (U16At(p) == 0) {
        count = 0;
        return p + 2;
    }
    count = U32At(p + 2);
    // Steps over 2 bytes of dimensions, 4 of count and 4 of bound. With 0 dimensions the last two
    // are absent.
    return p + 10;
}

bool ThumbnailInsideBlock(double position, double length, int64_t thumbnailBytes);

// Checks one file record and notes its texts; the cursor fails on any
// damage (the reader's checks, field for field).  False when its thumbnail
// pointer falls outside the block.
inline bool CheckFile(ByteCursor &in, RecordTextRule &rule, int64_t thumbnailBytes)
{
    // The name and the size; the date follows, then the seven texts from comment to album.
    for (int i = 0; i < 2; ++i)
        rule.Note(in.Bytes(in.U16()));
    ReadOleDate(in);
    for (int i = 0; i < 7; ++i)
        rule.Note(in.Bytes(in.U16()));
    uint32_t count = 0;
    if (ReadArrayHead(in, kMinArchiveEntryBytes, count)) {
        for (uint32_t i = 0; i < count && in.ok(); ++i) {
            rule.Note(in.Bytes(in.U16()));
            in.Skip(8);
            ReadOleDate(in);
        }
    }
    // After damage these values mean nothing, so the caller must look at in.ok() as well as at the
    // result.
    const double position = in.F64();
    const double length = in.F64();
    return ThumbnailInsideBlock(position, length, thumbnailBytes);
}

bool ThumbnailInsideBlock(double position, double length, int64_t thumbnailBytes)
{
    if (!IsWholeNumber(length) || length < 0)
        return false;
    // Without a picture the position does not matter.
    if (length == 0)
        return true;
    // A reader takes the picture and its trailing 0 byte: length + 1 bytes
    // starting at the 1-based position.
    return IsWholeNumber(position) && position >= 1 && position + length <= static_cast<double>(thumbnailBytes);
}

} // namespace

// Walks the whole body once, in file order, noting offsets and checking each field on the way.
// Later reads do no bounds checks and rely on this pass. After false the tables may be partly
// filled and m_indexed is not set.
bool CatalogStore::Index(QByteArray body, int64_t thumbnailBytes)
{
    *this = CatalogStore();
    m_body = std::move(body);
    m_thumbnailBytes = thumbnailBytes;
    ByteCursor in(m_body);
    RecordTextRule rule;
    // The header inside the body: its texts count for the encoding.
    in.I32();
    for (int i = 0; i < 7; ++i)
        rule.Note(in.Bytes(in.U16()));
    // The two counts of the header, 8 bytes each.
    in.Skip(16);
    rule.Note(in.Bytes(in.U16()));
    in.Bytes(in.U16()); // the password: bytes, not text
    const bool headerNeedsWindows1252 = rule.needsWindows1252();
    m_arrayAt = static_cast<uint32_t>(in.position());

    // Kept apart from the header's rule so that m_arrayNeedsWindows1252 speaks for the array
    // alone; either one makes the whole body read as Windows-1252.
    RecordTextRule arrayRule;
    uint32_t folderCount = 0;
    if (!ReadArrayHead(in, kMinFolderBytes, folderCount) || folderCount == 0)
        return false;
    // Grown as the folders and files come: a damaged count costs nothing.
    m_folderAt.reserve(std::min<uint32_t>(folderCount, 1 << 16));
    m_firstFile.reserve(std::min<uint32_t>(folderCount, 1 << 16));
    // A guess of one file per 64 remaining bytes, capped at 1,048,576 entries; the table grows
    // past it if needed.
    m_fileAt.reserve(std::min<std::size_t>(in.remaining() / 64, std::size_t(1) << 20));
    FolderTreeCheck tree;
    tree.Reserve(std::min<uint32_t>(folderCount, 1 << 17));
    for (uint32_t k = 0; k < folderCount; ++k) {
        m_folderAt.push_back(static_cast<uint32_t>(in.position()));
        // Noted before the folder's files, so an empty folder gets the same number as the folder
        // after it.
        m_firstFile.push_back(static_cast<uint32_t>(m_fileAt.size()));
        const std::string_view path = in.Bytes(in.U16());
        if (!in.ok() || !tree.Add(path))
            return false;
        arrayRule.Note(path);
        ReadOleDate(in);
        arrayRule.Note(in.Bytes(in.U16()));
        uint32_t fileCount = 0;
        if (!ReadArrayHead(in, kMinFileBytes, fileCount))
            return false;
        for (uint32_t i = 0; i < fileCount; ++i) {
            m_fileAt.push_back(static_cast<uint32_t>(in.position()));
            // A bad thumbnail pointer does not reject the catalog: the file stays indexed and its
            // number is listed.
            if (!CheckFile(in, arrayRule, thumbnailBytes))
                m_droppedThumbnails.push_back(static_cast<uint32_t>(m_fileAt.size() - 1));
            if (!in.ok())
                return false;
        }
        if (!in.ok())
            return false;
    }
    m_arrayNeedsWindows1252 = arrayRule.needsWindows1252();
    m_windows1252 = headerNeedsWindows1252 || m_arrayNeedsWindows1252;
    m_indexed = in.ok();
    return m_indexed;
}

// Decodes one folder as the user sees it, with overlay edits applied, leaving the record in its
// present form. It looks up each file of the folder, so edits elsewhere in the catalog cost
// nothing here.
FolderEntry DecodedFolder(const CatalogRecord &record, int folder)
{
    const CatalogStore *store = record.folders.Compact();
    if (!store)
        return (*record.folders.Expanded())[static_cast<std::size_t>(folder)];
    FolderEntry entry = store->Folder(folder);
    entry.comment = record.FolderComment(folder);
    const auto &edits = record.folders.FileCommentEdits();
    if (!edits.empty()) {
        const uint32_t first = store->FirstFile(folder);
        for (std::size_t i = 0; i < entry.files.size(); ++i)
            if (const auto it = edits.find(first + static_cast<uint32_t>(i)); it != edits.end())
                entry.files[i].comment = it->second;
    }
    return entry;
}

// --- building by a scan -----------------------------------------------------

void CatalogStore::BeginAppending(const QString &rootPath)
{
    *this = CatalogStore();
    m_appending = true;
    ByteWriter out(m_body);
    // A scanned body has no header in front, so the array starts at 0 and the root folder at 10,
    // after the array head.
    m_arrayAt = 0;
    out.U16(1);
    out.U32(0); // the folder count, stated when the scan is done
    out.I32(0);
    AppendFolder(rootPath, 0);
}

void CatalogStore::ReserveForAppending(std::size_t bytes, std::size_t files, std::size_t folders)
{
    if (!m_appending)
        return;
    // The body's offsets are 32-bit: a body that would not fit them is not
    // reserved for (it fails as it always did).
    const std::size_t body = static_cast<std::size_t>(m_body.size()) + bytes;
    if (body <= UINT32_MAX)
        m_body.reserve(static_cast<qsizetype>(body));
    // The counts given are for what is still to come, so they are added to what is held.
    m_fileAt.reserve(m_fileAt.size() + files);
    m_firstFile.reserve(m_firstFile.size() + folders);
    m_folderAt.reserve(m_folderAt.size() + folders);
}

// Settles the file array of the last folder once its number of files is known. A pending file is
// already counted in m_fileAt, so it must be committed first or the count would include a file
// without bytes.
void CatalogStore::CloseFolder()
{
    if (m_folderAt.empty())
        return;
    const std::size_t files = m_fileAt.size() - m_firstFile.back();
    // The 10-byte head is still the end of the body here, so cutting it to 2 bytes removes nothing
    // else. This must happen before another folder is written.
    if (files == 0) {
        // No files: the descriptor of an array never given elements.
        m_body.resize(m_openArrayAt + 2);
        m_body[m_openArrayAt] = 0;
        m_body[m_openArrayAt + 1] = 0;
        return;
    }
    const auto count = static_cast<uint32_t>(files);
    std::memcpy(m_body.data() + m_openArrayAt + 2, &count, 4);
}

// The order matters: the pending file belongs to the previous folder, and that folder's array must
// be closed before this one's offset is taken.
void CatalogStore::AppendFolder(const QString &path, double date)
{
    CommitFile();
    CloseFolder();
    m_folderAt.push_back(static_cast<uint32_t>(m_body.size()));
    m_firstFile.push_back(static_cast<uint32_t>(m_fileAt.size()));
    ByteWriter out(m_body);
    WriteRecordText(out, path);
    out.F64(IsValidOleDate(date) ? date : 0);
    out.U16(0); // no comment
    // Remembers where the array head starts, because its count of 0 is provisional until
    // CloseFolder.
    m_openArrayAt = static_cast<uint32_t>(m_body.size());
    out.U16(1);
    out.U32(0);
    out.I32(0);
}

// Notes the offset where the file's bytes will start; it holds because the previous file is
// committed first and CommitFile writes at the end of the body. The file counts at once in
// FileCount, while its fields are read from m_pending.
FileEntry &CatalogStore::BeginFile()
{
    CommitFile();
    m_fileAt.push_back(static_cast<uint32_t>(m_body.size()));
    m_hasPending = true;
    return m_pending;
}

void CatalogStore::CommitFile()
{
    if (!m_hasPending)
        return;
    m_hasPending = false;
    FileEntry &f = m_pending;
    ByteWriter out(m_body);
    WriteFileEntryFields(out, f);
    out.F64(f.thumbnailPosition);
    out.F64(f.thumbnailLength);
    // Emptied for the next file; the texts let go of their blocks.
    f.name = QString();
    f.size = QString();
    f.date = 0;
    f.comment = QString();
    f.pictureDate = QString();
    f.dimensions = QString();
    f.duration = QString();
    f.title = QString();
    f.artist = QString();
    f.album = QString();
    // Keeps the vector's capacity for the next listing. Every field is reset so that a file does
    // not inherit values from the one before.
    f.archiveEntries.clear();
    f.thumbnailPosition = 0;
    f.thumbnailLength = 0;
}

// Commits the last file, closes the last folder, then states the folder count in the array head. A
// second call does nothing.
void CatalogStore::FinishAppending()
{
    if (!m_appending)
        return;
    CommitFile();
    CloseFolder();
    const auto count = static_cast<uint32_t>(m_folderAt.size());
    std::memcpy(m_body.data() + m_arrayAt + 2, &count, 4);
    m_appending = false;
    m_body.squeeze();
    m_fileAt.shrink_to_fit();
    m_folderAt.shrink_to_fit();
    m_firstFile.shrink_to_fit();
}

// --- reading ----------------------------------------------------------------

int CatalogStore::FileCount(int folder) const
{
    const auto k = static_cast<std::size_t>(folder);
    const uint32_t end = k + 1 < m_firstFile.size() ? m_firstFile[k + 1] : static_cast<uint32_t>(m_fileAt.size());
    return static_cast<int>(end - m_firstFile[k]);
}

// Folders without files are passed over: with first files 0, 3, 3, file 3 gives folder 2, not the
// empty folder 1.
int CatalogStore::FolderOfFile(uint32_t file) const
{
    // The last folder whose first file is at or before file.
    const auto it = std::upper_bound(m_firstFile.begin(), m_firstFile.end(), file);
    return static_cast<int>(it - m_firstFile.begin()) - 1;
}

QString CatalogStore::Decode(const unsigned char *text) const
{
    const uint16_t length = U16At(text);
    if (length == 0)
        return QString();
    return DecodeRecordTextAs(std::string_view(reinterpret_cast<const char *>(text + 2), length), m_windows1252);
}

// The stored bytes, undecoded and, for the root, without CompleteRootPath. The view points into
// m_body and is good while the body is unchanged.
std::string_view CatalogStore::FolderPathBytes(int folder) const
{
    const unsigned char *p = At(m_folderAt[static_cast<std::size_t>(folder)]);
    return std::string_view(reinterpret_cast<const char *>(p + 2), U16At(p));
}

QString CatalogStore::FolderPath(int folder) const
{
    QString path = Decode(At(m_folderAt[static_cast<std::size_t>(folder)]));
    if (folder == 0)
        CompleteRootPath(path);
    return path;
}

double CatalogStore::FolderDate(int folder) const
{
    return F64At(SkipText(At(m_folderAt[static_cast<std::size_t>(folder)])));
}

QString CatalogStore::FolderComment(int folder) const
{
    return Decode(SkipText(At(m_folderAt[static_cast<std::size_t>(folder)])) + 8);
}

// Walks from the start of the record: index 0 is the name, 1 the size, 2 the comment, up to 8 for
// the album and 9 for the archive array. For index 2 it skips the name, the size and the 8-byte
// date. The file must not be pending.
const unsigned char *CatalogStore::FileFieldAt(uint32_t file, int index) const
{
    const unsigned char *p = At(m_fileAt[file]);
    for (int i = 0; i < index; ++i) {
        p = SkipText(p);
        if (i == 1)
            p += 8; // the date, between the size and the comment
    }
    return p;
}

bool CatalogStore::FileTextBytes(uint32_t file, int index, std::string_view &bytes) const
{
    if (IsPending(file))
        return false;
    const unsigned char *p = FileFieldAt(file, index);
    bytes = std::string_view(reinterpret_cast<const char *>(p + 2), U16At(p));
    return true;
}

// Gets the nine texts and the date in one pass, where separate calls would walk the record again
// for each field. A pending file gives false and leaves the outputs untouched.
bool CatalogStore::FileRecordBytes(uint32_t file, std::string_view (&texts)[9], double &date) const
{
    if (IsPending(file))
        return false;
    const unsigned char *p = At(m_fileAt[file]);
    for (int i = 0; i < 9; ++i) {
        const uint16_t length = U16At(p);
        texts[i] = std::string_view(reinterpret_cast<const char *>(p + 2), length);
        p += 2 + length;
        if (i == 1) {
            date = F64At(p);
            p += 8;
        }
    }
    return true;
}

QString CatalogStore::FileName(uint32_t file) const
{
    if (IsPending(file))
        return m_pending.name;
    return Decode(At(m_fileAt[file]));
}

QString CatalogStore::FileField(uint32_t file, FileText field) const
{
    if (IsPending(file)) {
        switch (field) {
        case FileText::Size: return m_pending.size;
        case FileText::Comment: return m_pending.comment;
        case FileText::PictureDate: return m_pending.pictureDate;
        case FileText::Dimensions: return m_pending.dimensions;
        case FileText::Duration: return m_pending.duration;
        case FileText::Title: return m_pending.title;
        case FileText::Artist: return m_pending.artist;
        case FileText::Album: return m_pending.album;
        }
        return QString();
    }
    // The name is field 0, hence the + 1: Size is 1, Album is 8. The order of FileText must
    // therefore match the stored order.
    return Decode(FileFieldAt(file, static_cast<int>(field) + 1));
}

double CatalogStore::FileDate(uint32_t file) const
{
    if (IsPending(file))
        return m_pending.date;
    return F64At(SkipText(SkipText(At(m_fileAt[file]))));
}

// The pointer follows the archive entries, each a path and 16 bytes of size and date, so they have
// to be walked. The result counts from the array's start; callers add m_arrayAt to get back to the
// body.
uint32_t CatalogStore::ThumbnailAt(uint32_t file) const
{
    uint32_t count = 0;
    const unsigned char *p = ArrayElements(FileFieldAt(file, 9), count);
    for (uint32_t i = 0; i < count; ++i)
        p = SkipText(p) + 16;
    return static_cast<uint32_t>(p - At(m_arrayAt));
}

// Gives the pointer exactly as stored, without the range test Thumbnail makes. A pending file has
// no stored pointer, so do not ask for one.
void CatalogStore::StoredThumbnail(uint32_t file, double &position, double &length) const
{
    const unsigned char *p = At(m_arrayAt + ThumbnailAt(file));
    position = F64At(p);
    length = F64At(p + 8);
}

void CatalogStore::Thumbnail(uint32_t file, double &position, double &length) const
{
    if (IsPending(file)) {
        position = m_pending.thumbnailPosition;
        length = m_pending.thumbnailLength;
        return;
    }
    const unsigned char *p = At(m_arrayAt + ThumbnailAt(file));
    position = F64At(p);
    length = F64At(p + 8);
    // The Windows program writes the pointer of a thumbnail whose data file
    // had gone; such a file simply has no picture.
    if (m_thumbnailBytes >= 0 && !ThumbnailInsideBlock(position, length, m_thumbnailBytes)) {
        position = 0;
        length = 0;
    }
}

int CatalogStore::ArchiveEntryCount(uint32_t file) const
{
    if (IsPending(file))
        return static_cast<int>(m_pending.archiveEntries.size());
    uint32_t count = 0;
    ArrayElements(FileFieldAt(file, 9), count);
    return static_cast<int>(count);
}

// Steps over the earlier entries one by one; entry must be below the count, which is not checked
// here.
ArchiveEntry CatalogStore::ArchiveEntryAt(uint32_t file, int entry) const
{
    if (IsPending(file))
        return m_pending.archiveEntries[static_cast<std::size_t>(entry)];
    uint32_t count = 0;
    const unsigned char *p = ArrayElements(FileFieldAt(file, 9), count);
    for (int i = 0; i < entry; ++i)
        p = SkipText(p) + 16;
    ArchiveEntry e;
    e.path = Decode(p);
    p = SkipText(p);
    // Sizes are stored times 10,000: 15,360,000 stands for 1,536 bytes.
    e.size = CurrencyToBytes(I64At(p));
    e.date = F64At(p + 8);
    return e;
}

std::vector<ArchiveEntry> CatalogStore::ArchiveEntries(uint32_t file) const
{
    if (IsPending(file))
        return m_pending.archiveEntries;
    uint32_t count = 0;
    const unsigned char *p = ArrayElements(FileFieldAt(file, 9), count);
    std::vector<ArchiveEntry> entries(count);
    for (ArchiveEntry &e : entries) {
        e.path = Decode(p);
        p = SkipText(p);
        e.size = CurrencyToBytes(I64At(p));
        e.date = F64At(p + 8);
        p += 16;
    }
    return entries;
}

// Decodes a folder with its files as the store holds them. Comments edited since are not known
// here; DecodedFolder and FolderList::ExpandedCopy add them.
FolderEntry CatalogStore::Folder(int folder) const
{
    FolderEntry f;
    f.path = FolderPath(folder);
    f.date = FolderDate(folder);
    f.comment = FolderComment(folder);
    const int files = FileCount(folder);
    f.files.resize(static_cast<std::size_t>(files));
    const uint32_t first = FirstFile(folder);
    for (int i = 0; i < files; ++i) {
        FileEntry &e = f.files[static_cast<std::size_t>(i)];
        const uint32_t n = first + static_cast<uint32_t>(i);
        if (IsPending(n)) {
            // Copied whole, since its offset has no bytes to decode yet.
            e = m_pending;
            continue;
        }
        e.name = FileName(n);
        e.size = FileField(n, FileText::Size);
        e.date = FileDate(n);
        e.comment = FileField(n, FileText::Comment);
        e.pictureDate = FileField(n, FileText::PictureDate);
        e.dimensions = FileField(n, FileText::Dimensions);
        e.duration = FileField(n, FileText::Duration);
        e.title = FileField(n, FileText::Title);
        e.artist = FileField(n, FileText::Artist);
        e.album = FileField(n, FileText::Album);
        e.archiveEntries = ArchiveEntries(n);
        Thumbnail(n, e.thumbnailPosition, e.thumbnailLength);
    }
    return f;
}

// The folder array without any header before it. FolderCommentAt, FileCommentAt and ThumbnailAt
// give positions within this view. Until FinishAppending its head still states 0 folders.
std::string_view CatalogStore::ArrayBytes() const
{
    return std::string_view(m_body.constData() + m_arrayAt, static_cast<std::size_t>(m_body.size()) - m_arrayAt);
}

// The position of the comment's 2-byte length, past the path and the date.
uint32_t CatalogStore::FolderCommentAt(int folder) const
{
    return static_cast<uint32_t>(SkipText(At(m_folderAt[static_cast<std::size_t>(folder)])) + 8 - At(m_arrayAt));
}

uint32_t CatalogStore::FileCommentAt(uint32_t file) const
{
    return static_cast<uint32_t>(FileFieldAt(file, 2) - At(m_arrayAt));
}

bool CatalogStore::FoldersFormTree() const
{
    if (m_folderAt.empty())
        return false;
    // Index has already put each path through the same check and fails on a bad one, so the paths
    // need checking here just for a body built by appending.
    if (m_indexed)
        return true;
    FolderTreeCheck check;
    check.Reserve(std::min<std::size_t>(m_folderAt.size(), std::size_t(1) << 17));
    for (int k = 0; k < FolderCount(); ++k)
        if (!check.Add(FolderPathBytes(k)))
            return false;
    return true;
}

} // namespace tamso
