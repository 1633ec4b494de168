#include "scan/walk/catalog_scan.h"

#include "catalog/busy_state.h"
#include "catalog/catalog_file.h"
#include "common/services.h"
#include "catalog/settings.h"
#include "common/path_helpers.h"
#include "platform/dir_listing.h"
#include "platform/text_codec.h"
#include "scan/readers/exif_reader.h"
#include "scan/readers/media_info.h"
#include "scan/readers/mp3_reader.h"
#include "scan/readers/picture_header.h"
#include "scan/volumes/drive_info.h"
#include "scan/volumes/file_search.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

namespace tamso {

namespace {

constexpr int kProgressIntervalMs = 30;

// What the extension of a file asks for.
enum class FileKind {
    Other,
    Bitmap,  // bmp, gif
    Picture, // jpg, jpeg, jpe, tif, tiff, png
    Icon,    // ico
    Program, // exe
    Zip,
    Rar,
    Cab,
    SevenZip,
    Ace,
    Mp3,
    Music,
    Video,
};

FileKind KindOfExtension(const QString &lowerExtension)
{
    static const QHash<QString, FileKind> kinds = [] {
        QHash<QString, FileKind> k;
        for (const char *e : {"bmp", "gif"})
            k.insert(QLatin1String(e), FileKind::Bitmap);
        for (const char *e : {"jpg", "jpeg", "jpe", "tif", "tiff", "png"})
            k.insert(QLatin1String(e), FileKind::Picture);
        k.insert(QStringLiteral("ico"), FileKind::Icon);
        k.insert(QStringLiteral("exe"), FileKind::Program);
        k.insert(QStringLiteral("zip"), FileKind::Zip);
        k.insert(QStringLiteral("rar"), FileKind::Rar);
        k.insert(QStringLiteral("cab"), FileKind::Cab);
        k.insert(QStringLiteral("7z"), FileKind::SevenZip);
        k.insert(QStringLiteral("ace"), FileKind::Ace);
        k.insert(QStringLiteral("mp3"), FileKind::Mp3);
        for (const char *e : {"mid", "wma", "wav", "snd", "midi", "rmi", "mpa", "enc", "m4a", "amr"})
            k.insert(QLatin1String(e), FileKind::Music);
        for (const char *e : {"3gp", "mp4", "avi", "qt", "mov", "mpg", "mpeg", "mpv", "m1v", "wmv", "asf", "vob"})
            k.insert(QLatin1String(e), FileKind::Video);
        return k;
    }();
    return kinds.value(lowerExtension, FileKind::Other);
}

bool AnyReaderOn(const ScanOptions &o)
{
    return o.indexZip || o.index7Zip || o.indexRar || o.indexAce || o.indexCab || o.indexMp3 || o.indexPicture
        || o.indexVideo || o.indexMusic || o.thumbPicture || o.thumbVideo || o.thumbExe || o.thumbIcon;
}

// Width and height from a bitmap file's header (both the Windows and the
// old OS/2 layout); false for anything that is not a bitmap file.
bool ReadBitmapSize(const QString &path, int32_t *width, int32_t *height)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(26);
    if (head.size() < 26 || head[0] != 'B' || head[1] != 'M')
        return false;
    const auto u8 = [&](int i) { return uint32_t(uint8_t(head[i])); };
    const auto u16 = [&](int i) { return u8(i) | (u8(i + 1) << 8); };
    const auto u32 = [&](int i) { return u16(i) | (u16(i + 2) << 16); };
    const uint32_t headerSize = u32(14);
    if (headerSize == 12) {
        *width = int32_t(u16(18));
        *height = int32_t(u16(20));
    } else if (headerSize >= 40) {
        *width = int32_t(u32(18));
        const int32_t h = int32_t(u32(22));
        *height = h == INT32_MIN ? 0 : std::abs(h); // negative: rows stored top down
    } else {
        return false;
    }
    return true;
}

QString DimensionsText(const QString &width, const QString &height)
{
    return width + QStringLiteral(" x ") + height;
}

// "2005:06:07 12:34:56" -> "2005/06/07 12:34:56": the first two colons only.
QString PictureDateText(QString text)
{
    for (int replaced = 0, i = 0; replaced < 2 && i < text.size(); ++i) {
        if (text[i] == u':') {
            text[i] = u'/';
            ++replaced;
        }
    }
    return text;
}

QString WithSeparator(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The drive text of the source messages: the mount point holding path, else
// the path itself.
QString DriveText(const QString &path, const DriveTable &drives)
{
    if (path.startsWith(QStringLiteral("\\\\")) || (path.size() >= 2 && path[1] == u':'))
        return path.left(2);
    if (const DriveEntry *drive = DriveOfPath(drives, path)) {
        QString mount = drive->mountPoint;
        if (mount.size() > 1 && mount.endsWith(u'/'))
            mount.chop(1);
        return mount;
    }
    return path;
}

// The scan's messages shown in the closing box; the rest are counted.
constexpr qsizetype kMessagesShown = 30;

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A path the readers can open for an entry of the open folder dir: the full
// path when the system takes it, else a path through the descriptor of the
// folder (a full path past the length limit) or of the file itself (a name
// that is not UTF-8 has no QString spelling).  Closes what it opened.
class ReaderPath {
public:
    ReaderPath(const QString &fullPath, const OpenFolder &dir, const DirEntry &entry)
    {
        const bool fits = fullPath.size() * 3 < PATH_MAX || fullPath.toUtf8().size() < PATH_MAX;
        if (entry.nativeName.isEmpty() && (fits || !dir.IsOpen())) {
            m_path = fullPath;
        } else if (entry.nativeName.isEmpty()) {
            m_path = QStringLiteral("/proc/self/fd/%1/").arg(dir.fd()) + entry.name;
        } else if (dir.IsOpen()) {
            m_fd = ::openat(dir.fd(), entry.nativeName.constData(), O_PATH | O_CLOEXEC);
            if (m_fd >= 0)
                m_path = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
        }
    }
    ~ReaderPath()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ReaderPath(const ReaderPath &) = delete;
    ReaderPath &operator=(const ReaderPath &) = delete;
    const QString &path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

// A catalog keeps a folder's path in at most 65,535 bytes.  A folder nested
// so deep that its path is longer cannot be recorded (its path would be cut
// and clash with its parent's, and the catalog could not be saved), nor can
// anything below it: the count and the walk both leave it out.
bool PathFitsCatalog(const QString &path)
{
    // A UTF-16 unit takes at most three bytes in UTF-8.
    if (static_cast<std::size_t>(path.size()) * 3 <= kMaxRecordTextBytes)
        return true;
    return static_cast<std::size_t>(path.toUtf8().size()) <= kMaxRecordTextBytes;
}

// At least as many bytes as text takes in the catalog's UTF-8: one a unit
// for ASCII, three for any other (a pair of surrogates takes four).
std::size_t StoredTextBound(QStringView text)
{
    std::size_t bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 3;
    return bytes;
}

// The length of StoredSizeText(bytes).
std::size_t StoredSizeTextLength(uint64_t bytes)
{
    std::size_t digits = 1;
    for (; bytes >= 10; bytes /= 10)
        ++digits;
    return digits + (digits - 1) / 3;
}

// A path of tens of thousands of characters as one line of the closing box:
// its start and its end.
QString PathForMessage(const QString &path)
{
    constexpr qsizetype kKept = 120;
    if (path.size() <= 3 * kKept)
        return path;
    return path.left(kKept) + QStringLiteral("...") + path.right(kKept);
}

// Whether the entry of dir still names a regular file with something in it
// that a reader may open.  The listing the walk works from was made by the
// count, which may be minutes old on a large disc: a file swapped since for a
// FIFO (a reader would wait on it for ever) or a device is not opened, and
// neither is an empty file, which holds nothing to read (a link to a file of
// /proc shows size 0 and may block a reader too).  error is set (and false
// returned) only when the file is there but cannot be read.
bool StillReadable(const OpenFolder &dir, const DirEntry &entry, int *error)
{
    const QByteArray name = entry.NativeName();
    struct stat st {};
    if (::fstatat(dir.fd(), name.constData(), &st, 0) != 0) {
        *error = errno;
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_size == 0)
        return false;
    if (::faccessat(dir.fd(), name.constData(), R_OK, AT_EACCESS) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

// A file whose reads give the walk its turn: the MP3 frame search reads a
// file without a frame to its end, which for a large file (a disc image
// named .mp3, or a sparse file) takes minutes, and the progress window and
// Esc must not wait that long.  A read once the user confirmed a stop gives
// nothing, so the reader ends as at the end of the file.
class YieldingFile final : public QFile {
public:
    YieldingFile(const QString &path, const std::function<bool()> &keepGoing) : QFile(path), m_keepGoing(keepGoing) {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_keepGoing())
            return -1;
        return QFile::readData(data, maxSize);
    }

private:
    const std::function<bool()> &m_keepGoing;
};

} // namespace

// One folder's listing, made by the count and taken over by the walk.
// A folder's listing as the count keeps it for the walk.  The count lists
// the whole tree before the walk starts, so its entries are kept packed:
// their names in one text and the rest in a fixed-size record, a few dozen
// bytes a file instead of a DirEntry with its own heap blocks.
struct DataCollection::Listing {
    struct Packed {
        quint64 size = 0;
        qint64 modifiedSeconds = 0;
        qint32 modifiedNanoseconds = 0;
        uint32_t nameAt = 0;
        uint16_t nameLength = 0;
        DirEntry::Kind kind = DirEntry::Kind::File;
        bool hidden = false;
        int32_t native = -1; // index into natives, or -1
    };
    QList<DirEntry> entries; // unpacked (or listed by the walk itself)
    QString names;
    std::vector<Packed> packed;
    QList<QByteArray> natives;
    QList<DirProblem> problems;
    bool opened = false;
    int error = 0;

    void Pack(const QList<DirEntry> &list)
    {
        qsizetype total = 0;
        for (const DirEntry &e : list)
            total += e.name.size();
        names.reserve(total);
        packed.reserve(static_cast<std::size_t>(list.size()));
        for (const DirEntry &e : list) {
            Packed &p = packed.emplace_back();
            p.size = e.size;
            p.modifiedSeconds = e.modifiedSeconds;
            p.modifiedNanoseconds = e.modifiedNanoseconds;
            p.nameAt = static_cast<uint32_t>(names.size());
            p.nameLength = static_cast<uint16_t>(std::min<qsizetype>(e.name.size(), 0xFFFF));
            names.append(QStringView(e.name).left(p.nameLength));
            p.kind = e.kind;
            p.hidden = e.hidden;
            if (!e.nativeName.isEmpty()) {
                p.native = static_cast<int32_t>(natives.size());
                natives.append(e.nativeName);
            }
        }
    }

    void Unpack()
    {
        entries.reserve(static_cast<qsizetype>(packed.size()));
        for (const Packed &p : packed) {
            DirEntry &e = entries.emplace_back();
            e.name = names.mid(p.nameAt, p.nameLength);
            if (p.native >= 0)
                e.nativeName = natives[p.native];
            e.kind = p.kind;
            e.hidden = p.hidden;
            e.size = p.size;
            e.modifiedSeconds = p.modifiedSeconds;
            e.modifiedNanoseconds = p.modifiedNanoseconds;
        }
        names = QString();
        packed = std::vector<Packed>();
        natives.clear();
    }
};

ScanOptions ScanOptions::FromSettings(const AppSettings &s)
{
    ScanOptions o;
    o.indexHidden = s[IndexHidden] != 0;
    o.indexZip = s[IndexZip] != 0;
    o.index7Zip = s[Index7Zip] != 0;
    o.indexRar = s[IndexRar] != 0;
    o.indexAce = s[IndexAce] != 0;
    o.indexCab = s[IndexCab] != 0;
    o.indexMp3 = s[IndexMp3] != 0;
    o.indexPicture = s[IndexPicture] != 0;
    o.indexVideo = s[IndexVideo] != 0;
    o.indexMusic = s[IndexMusic] != 0;
    o.thumbPicture = s[ThumbPicture] != 0;
    o.thumbVideo = s[ThumbVideo] != 0;
    o.thumbExe = s[ThumbExe] != 0;
    o.thumbIcon = s[ThumbIcon] != 0;
    return o;
}

ScanOptions ScanOptions::ReadersOff(bool indexHidden)
{
    ScanOptions o;
    o.indexHidden = indexHidden;
    o.indexZip = o.index7Zip = o.indexRar = o.indexAce = o.indexCab = false;
    o.indexMp3 = o.indexPicture = o.indexVideo = o.indexMusic = false;
    o.thumbPicture = o.thumbVideo = o.thumbExe = o.thumbIcon = false;
    return o;
}

QString StoredSizeText(uint64_t bytes)
{
    char digits[32];
    int n = 0;
    do {
        digits[n++] = char('0' + bytes % 10);
        bytes /= 10;
    } while (bytes != 0);
    QString text;
    text.reserve(n + n / 3);
    for (int i = n - 1; i >= 0; --i) {
        text.append(QLatin1Char(digits[i]));
        if (i > 0 && i % 3 == 0)
            text.append(QLatin1Char(','));
    }
    return text;
}

double LocalDateConverter::OleDate(int64_t unixSeconds)
{
    constexpr int64_t kQuarterHour = 900;
    constexpr int64_t kSecondsPerDay = 86400;
    constexpr int64_t kUnixEpochOleDay = 25569; // 1970-01-01 counted from 1899-12-30
    int64_t bucket = unixSeconds / kQuarterHour;
    if (unixSeconds % kQuarterHour < 0)
        --bucket;
    auto found = m_offsets.constFind(bucket);
    if (found == m_offsets.cend())
        found = m_offsets.insert(bucket, QDateTime::fromSecsSinceEpoch(bucket * kQuarterHour, Qt::LocalTime)
                                             .offsetFromUtc());
    const int64_t local = unixSeconds + *found;
    int64_t days = local / kSecondsPerDay;
    int64_t second = local % kSecondsPerDay;
    if (second < 0) {
        second += kSecondsPerDay;
        --days;
    }
    days += kUnixEpochOleDay;
    const double fraction = double(second * 1000) / 86400000.0;
    return days < 0 ? double(days) - fraction : double(days) + fraction;
}

// Unattended archive listing: a password or a next volume is not asked for
// (the entries that need one are left out and the listing says so), and
// errors are collected rather than shown one box per archive.
// What the archive listers ask during a scan: a password or the next
// volume go to the user (the windows' prompts, when there are any); what
// they have to report is kept for the one box at the end.
class DataCollection::CollectingArchivePrompts final : public ArchivePrompts {
public:
    CollectingArchivePrompts(BusyState &busy, ArchivePrompts *user) : m_busy(busy), m_user(user) {}
    QString AskArchivePassword(const QString &archivePath, const QString &entry) override
    {
        return m_user ? m_user->AskArchivePassword(archivePath, entry) : QString();
    }
    QString AskNextVolume(const QString &expectedPath) override
    {
        return m_user ? m_user->AskNextVolume(expectedPath) : QString();
    }
    ReplaceAnswer ConfirmReplace(const QString &) override { return ReplaceAnswer::No; }
    bool AskYesNo(const QString &) override { return false; }
    void ShowError(const QString &message) override { messages.append(message); }
    bool StopRequested() override { return m_busy.IdleFlag(); }

    QStringList messages;

private:
    BusyState &m_busy;
    ArchivePrompts *m_user;
};

// The readers of one folder, made on first use and reused for its files.
struct DataCollection::Readers {
    std::optional<cExifReader> exif;
    std::optional<cImageHeader> header;
};

DataCollection::DataCollection(ScanEnvironment &environment)
    : m_env(environment), m_collecting(std::make_unique<CollectingArchivePrompts>(*environment.busy, environment.archivePrompts))
{
    m_keepReading = [this] {
        ProgressTick(false);
        return !Stopped();
    };
}

DataCollection::~DataCollection() = default;

QStringList DataCollection::Messages() const
{
    return m_messages + m_collecting->messages;
}

void DataCollection::Note(const QString &what, int error, const QString &path)
{
    m_messages.append(what + QStringLiteral(" (") + ErrorText(error) + QStringLiteral("): ") + PathForMessage(path));
    m_lacking = true;
}

void DataCollection::ShowMessages()
{
    const QStringList messages = Messages();
    if (messages.isEmpty() || !m_env.prompts)
        return;
    QString text = QStringLiteral("The scan could not read everything; the catalog lacks what is listed here.");
    // Names read in another character set are in the catalog: only what
    // could not be read at all is missing from it.
    if (!m_lacking)
        text = QStringLiteral("The scan finished with these messages.");
    text += QStringLiteral("\r\n");
    for (qsizetype i = 0; i < messages.size() && i < kMessagesShown; ++i)
        text += QStringLiteral("\r\n") + messages[i];
    if (messages.size() > kMessagesShown)
        text += QStringLiteral("\r\n... and %1 more.").arg(messages.size() - kMessagesShown);
    m_env.prompts->ShowMessage(MessageKind::Warning, text);
}

bool DataCollection::Stopped()
{
    return m_env.busy->IdleFlag();
}

void DataCollection::ProgressTick(bool force)
{
    if (!force && m_sinceUpdate.isValid() && m_sinceUpdate.elapsed() < kProgressIntervalMs)
        return;
    if (m_env.progress) {
        // While counting, the bar shows the top-level folder being counted
        // (CountIn sets it); the walk's counter means nothing yet.
        if (!m_counting)
            m_env.progress->SetProgressValue(double(m_counter));
        m_env.progress->SetItem(m_progressItem);
    }
    m_env.busy->PumpMessagesNow();
    m_sinceUpdate.start();
}

bool DataCollection::GetSource(QString &path)
{
    OpenCatalogState &catalog = *m_env.catalog;
    MainWindow *main = m_env.mainWindow;
    bool result = false;
    // Blanks around the path are dropped, unless the path as it stands is a
    // folder: a folder name may end with a blank.
    if (!path.startsWith(u'/') || !QFileInfo(path).isDir())
        path = path.trimmed();
    if (path.isEmpty() && m_env.sources.browseForFolder)
        path = m_env.sources.browseForFolder(QStringLiteral("Select the drive or folder that you want to catalog."))
                   .trimmed();
    if (path.isEmpty()) {
        m_env.busy->SetBusy(false);
        return false;
    }

    m_env.busy->SetBusy(true);
    if (main) {
        main->SetStatusText(1, QStringLiteral("Verifying disk..."));
        main->Refresh();
    }
    QString label, fileSystem, serial;
    if (!GetVolumeInfo(path, m_env.sources.volumes, &label, &fileSystem, &serial)) {
        const QString text = path.startsWith(QStringLiteral("\\\\"))
            ? QStringLiteral("Unable to connect to the network.")
            : QStringLiteral("Please insert a disk into drive ") + DriveText(path, m_env.sources.drives)
                + QLatin1Char('.');
        if (m_env.prompts)
            m_env.prompts->ShowMessage(MessageKind::Warning, text);
        if (main)
            main->SetStatusText(1, QStringLiteral("Ready"));
    } else if (!QFileInfo(path).isDir()) {
        if (m_env.prompts)
            m_env.prompts->ShowMessage(MessageKind::Critical,
                                       QStringLiteral("Unable to perform requested operation.\r\n\r\nThe '") + path
                                           + QStringLiteral("' path is no longer exists on drive ")
                                           + DriveText(path, m_env.sources.drives) + QLatin1Char('.'));
        if (main)
            main->SetStatusText(1, QStringLiteral("Ready"));
    } else {
        CloseCatalog(catalog, main, m_env.appTitle, &m_env.busy->TotalSize);
        CatalogHeader &h = catalog.record.header;
        h.description.clear();
        h.password.clear();
        h.driveType = GetPathDriveType(path, m_env.sources.drives);
        h.volumeLabel = label;
        h.volumeName = label;
        h.fileSystem = fileSystem;
        h.serialNumber = serial;
        QString total, used, free;
        const bool haveSpace = m_env.sources.diskSpace ? m_env.sources.diskSpace(path, &total, &used, &free)
                                                       : GetDiskSpace(path, &total, &used, &free);
        h.diskSpace = haveSpace ? total : QString();
        h.usedSpace = haveSpace ? used : QString();
        h.freeSpace = haveSpace ? free : QString();
        if (main) {
            main->SetStatusText(2, h.volumeLabel);
            main->SetStatusText(3, GetDriveTypeName(h.driveType));
            main->SetStatusText(4, h.fileSystem);
        }
        result = true;
        GetData(path);
    }
    m_env.busy->SetBusy(false);
    return result;
}

// The walk keeps a descriptor open for every level of the folder it is in,
// so that it reaches folders past the path length limit; a tree nested a
// thousand levels deep would run out of the 1,024 descriptors a process gets
// by default and lose its deepest folders.  The soft limit is raised to the
// hard one (the program waits on descriptors with poll, never select).
static void RaiseDescriptorLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void DataCollection::GetData(const QString &root)
{
    RaiseDescriptorLimit();
    OpenCatalogState &catalog = *m_env.catalog;
    MainWindow *main = m_env.mainWindow;
    ProgressWindow *progress = m_env.progress;
    m_collecting->messages.clear();
    m_messages.clear();
    m_lacking = false;
    m_counting = false;
    if (main) {
        main->SetStatusText(1, QStringLiteral("Working..."));
        main->Refresh();
    }
    m_env.busy->SetBusy(true);
    if (progress) {
        progress->SetPhase(QStringLiteral("Scanning... "));
        progress->Show();
    }

    try {
        // The root keeps a lone "/" as it is; any other folder gets its
        // trailing separator.
        catalog.record.BeginAppending(WithSeparator(root));
        catalog.folderCount = 0;
        catalog.fileCount = 0;
        catalog.currentFileIndex = 0;
        catalog.cabEntryCounter = 0;

        int64_t count = 0;
        m_listings.clear();
        m_sinceUpdate.invalidate();
        m_counting = true;
        m_counted = {};
        CountFiles(root, count, true);
        m_counting = false;
        // The body is grown once to what the count found (more only when
        // the readers add to it).
        if (!Stopped())
            catalog.record.ReserveForAppending(m_counted.bytes, m_counted.files, m_counted.folders);

        if (progress) {
            progress->SetProgressMax(double(count));
            progress->SetProgressValue(0);
            progress->SetPhase(QStringLiteral("Indexing..."));
        }
        m_counter = 0;
        m_sinceUpdate.invalidate();
        if (!Stopped())
            ScanFolder(root, m_counter);
        m_listings.clear();

        catalog.cabEntryCounter = -1;
        if (catalog.thumbnailFile) {
            catalog.thumbnailFile->close();
            catalog.thumbnailFile.reset();
        }
        if (progress)
            progress->SetProgressValue(double(count));
        if (Stopped()) {
            CloseCatalog(catalog, main, m_env.appTitle, &m_env.busy->TotalSize);
        } else {
            catalog.record.FinishAppending();
            catalog.record.header.lastFolderIndex = catalog.folderCount;
            catalog.record.header.fileCount = catalog.fileCount;
            if (progress)
                progress->Hide();
            if (m_env.view)
                m_env.view->RetrieveDataTree();
            ShowMessages();
        }
    } catch (const std::bad_alloc &) {
        catalog.cabEntryCounter = -1;
        if (m_env.prompts)
            m_env.prompts->ShowMessage(MessageKind::Critical, QStringLiteral("Not enough memory to continue."));
        CloseCatalog(catalog, main, m_env.appTitle, &m_env.busy->TotalSize);
    } catch (const std::exception &e) {
        catalog.cabEntryCounter = -1;
        if (m_env.runtimeError)
            m_env.runtimeError(51, QStringLiteral("DataCollection::GetData"), QString::fromLocal8Bit(e.what()));
        CloseCatalog(catalog, main, m_env.appTitle, &m_env.busy->TotalSize);
    }
    m_listings.clear();
    if (progress)
        progress->Hide();
    m_env.busy->SetBusy(false);
}

void DataCollection::CountFiles(const QString &folder, int64_t &count, bool topLevel)
{
    OpenFolder open;
    open.Open(folder);
    CountIn(WithSeparator(folder), open, count, topLevel);
}

void DataCollection::CountIn(const QString &base, const OpenFolder &folder, int64_t &count, bool topLevel)
{
    ProgressTick(false);
    if (Stopped())
        return;
    // The walk takes this listing over; a folder that cannot be read is
    // kept as an empty listing (with its error) so the two stay in step.
    Listing &listing = m_listings.emplace_back();
    listing.opened = folder.IsOpen();
    QList<DirEntry> subfolders;
    {
        QList<DirEntry> entries;
        ListDirectory(folder, &entries, &listing.problems, &listing.error);
        for (const DirEntry &e : entries) {
            const bool recorded = !e.hidden || m_env.options.indexHidden;
            if (e.kind == DirEntry::Kind::Folder || e.kind == DirEntry::Kind::FolderLink) {
                if (e.kind == DirEntry::Kind::Folder && recorded)
                    subfolders.append(e);
                if (recorded) {
                    // Its path, date, no comment and its file array's head.
                    m_counted.bytes += kMinFolderBytes + 8 + StoredTextBound(base) + StoredTextBound(e.name) + 1;
                    ++m_counted.folders;
                }
            } else {
                ++count; // hidden files too: the bar may stop short until the end
                if (recorded) {
                    m_counted.bytes += kMinFileBytes + StoredTextBound(e.name) + StoredSizeTextLength(e.size);
                    ++m_counted.files;
                }
            }
        }
        listing.Pack(entries);
    }
    if (subfolders.isEmpty())
        return;
    if (topLevel && m_env.progress) {
        m_env.progress->SetProgressMax(double(subfolders.size() + 1));
        m_env.progress->SetProgressValue(0);
    }
    for (qsizetype i = 0; i < subfolders.size(); ++i) {
        ProgressTick(false);
        if (Stopped())
            return;
        if (topLevel && m_env.progress)
            m_env.progress->SetProgressValue(double(i + 1));
        const DirEntry &sub = subfolders[i];
        m_progressItem = base + sub.name;
        const QString childBase = m_progressItem + u'/';
        if (!PathFitsCatalog(childBase))
            continue; // the walk leaves it out too (and says so)
        OpenFolder child;
        child.OpenChild(folder, sub);
        CountIn(childBase, child, count, false);
    }
}

void DataCollection::ScanFolder(const QString &folder, int64_t &counter)
{
    OpenFolder open;
    open.Open(folder);
    ScanIn(WithSeparator(folder), open, counter);
}

void DataCollection::ScanIn(const QString &base, const OpenFolder &folder, int64_t &counter)
{
    OpenCatalogState &catalog = *m_env.catalog;
    const ScanOptions &options = m_env.options;

    Listing listing;
    if (!m_listings.empty()) {
        listing = std::move(m_listings.front());
        m_listings.pop_front();
        listing.Unpack();
    } else {
        listing.opened = folder.IsOpen();
        ListDirectory(folder, &listing.entries, &listing.problems, &listing.error);
    }
    if (!listing.opened)
        Note(QStringLiteral("Folder not read"), folder.error() ? folder.error() : listing.error, base);
    else if (listing.error != 0)
        Note(QStringLiteral("Folder read only in part"), listing.error, base);
    for (const DirProblem &problem : listing.problems)
        Note(QStringLiteral("Not read"), problem.error, base + problem.name);
    QList<DirEntry> &entries = listing.entries;

    const bool readersOn = AnyReaderOn(options);

    // Pass 1: the subfolders to record (links to folders are recorded, never
    // entered).
    QList<qsizetype> subfolders;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DirEntry &e = entries[i];
        if (e.hidden && !options.indexHidden)
            continue;
        if (e.kind == DirEntry::Kind::Folder || e.kind == DirEntry::Kind::FolderLink)
            subfolders.append(i);
    }

    // Pass 2: the files.
    Readers readers;
    for (DirEntry &e : entries) {
        ProgressTick(false);
        if (Stopped())
            return;
        if (e.kind == DirEntry::Kind::Folder || e.kind == DirEntry::Kind::FolderLink)
            continue;
        if (e.hidden && !options.indexHidden)
            continue;
        // The file is filled in place and stored in the catalog's body
        // when done (the readers and the thumbnail maker fill it first).
        catalog.currentFileIndex = double(catalog.record.FileCount(int(catalog.folderCount)));
        FileEntry &file = catalog.record.BeginFile();
        file.name = e.name;
        CutAtNul(&file.name);
        file.size = StoredSizeText(e.size);
        file.date = m_dates.OleDate(e.modifiedSeconds);
        if (!e.nativeName.isEmpty())
            m_messages.append(QStringLiteral("Name not valid UTF-8, read as Windows-1252: ")
                              + PathForMessage(base + file.name));

        // Only regular files are ever opened: a FIFO would block the scan.
        if (readersOn && e.kind == DirEntry::Kind::File) {
            const QString extension = GetExtension(file.name, PathStyle::Posix).toLower();
            if (!extension.isEmpty() && WantsReading(extension)) {
                int error = 0;
                if (folder.IsOpen() && !StillReadable(folder, e, &error)) {
                    if (error != 0)
                        Note(QStringLiteral("File not read"), error, base + file.name);
                } else {
                    const ReaderPath path(base + file.name, folder, e);
                    if (!path.path().isEmpty())
                        ReadDetails(path.path(), extension, file, readers);
                }
            }
        }
        catalog.record.CommitFile();
        catalog.fileCount += 1;
        catalog.currentFileIndex += 1;
        ++counter;
    }

    // Pass 3: the subfolders, depth first.
    for (const qsizetype i : subfolders) {
        const DirEntry &sub = entries[i];
        ProgressTick(false);
        if (Stopped())
            return;
        QString name = sub.name;
        CutAtNul(&name);
        const QString path = base + name + u'/';
        if (!PathFitsCatalog(path)) {
            Note(QStringLiteral("Folder not recorded"), ENAMETOOLONG, path);
            continue;
        }
        catalog.folderCount += 1;
        catalog.record.AppendFolder(path, m_dates.OleDate(sub.modifiedSeconds));
        catalog.currentFileIndex = 0;
        m_progressItem = base + name;
        if (!sub.nativeName.isEmpty())
            m_messages.append(QStringLiteral("Name not valid UTF-8, read as Windows-1252: ") + PathForMessage(path));
        if (sub.kind == DirEntry::Kind::Folder) {
            // The count listed the folder already; only a reader, or a walk
            // without the count's listings, needs it open again.
            OpenFolder child;
            if (readersOn || m_listings.empty())
                child.OpenChild(folder, sub);
            ScanIn(path, child, counter);
        }
    }
}

bool DataCollection::WantsReading(const QString &lowerExtension) const
{
    const ScanOptions &o = m_env.options;
    switch (KindOfExtension(lowerExtension)) {
    case FileKind::Bitmap:
    case FileKind::Picture:
        return o.thumbPicture || o.indexPicture;
    case FileKind::Icon:
        return o.thumbIcon;
    case FileKind::Program:
        return o.thumbExe;
    case FileKind::Zip:
        return o.indexZip;
    case FileKind::Rar:
        return o.indexRar;
    case FileKind::Cab:
        return o.indexCab;
    case FileKind::SevenZip:
        return o.index7Zip;
    case FileKind::Ace:
        return o.indexAce;
    case FileKind::Mp3:
        return o.indexMp3;
    case FileKind::Music:
        return o.indexMusic;
    case FileKind::Video:
        return o.indexVideo || o.thumbVideo;
    case FileKind::Other:
        break;
    }
    return false;
}

void DataCollection::ReadDetails(const QString &path, const QString &lowerExtension, FileEntry &file,
                                 Readers &readers)
{
    const ScanOptions &o = m_env.options;
    const FileKind kind = KindOfExtension(lowerExtension);
    if (kind == FileKind::Other)
        return;
    ArchivePrompts &archivePrompts = *m_collecting;

    // Each reader runs on its own: one that fails (a damaged file, even one
    // that asks for more memory than there is) leaves only its own fields
    // empty and the scan goes on with the next reader and the next file.
    const auto run = [&](bool on, auto &&work) {
        if (!on)
            return;
        m_progressItem = path;
        ProgressTick(false);
        try {
            work();
        } catch (...) {
        }
    };
    const auto thumbnail = [&](bool pictureMode) {
        if (m_env.makeThumbnail)
            m_env.makeThumbnail(path, pictureMode);
    };
    const auto listArchive = [&](int archiveKind) {
        std::vector<ArchiveEntry> entries;
        CatalogEntrySink sink(entries);
        ListArchive(archiveKind, path, sink, archivePrompts);
        file.archiveEntries = std::move(entries);
    };
    const auto media = [&] {
        const MediaInfo info = GetMediaInfo(path);
        file.dimensions = info.size;
        file.duration = info.duration;
    };

    switch (kind) {
    case FileKind::Bitmap:
        run(o.thumbPicture, [&] { thumbnail(true); });
        run(o.indexPicture, [&] {
            int32_t width = 0, height = 0;
            if (ReadBitmapSize(path, &width, &height) && width > 0)
                file.dimensions = DimensionsText(QString::number(width), QString::number(height));
        });
        break;
    case FileKind::Picture:
        run(o.thumbPicture, [&] { thumbnail(true); });
        run(o.indexPicture, [&] {
            if (!readers.exif)
                readers.exif.emplace();
            readers.exif->LoadPic(path);
            const QString taken = readers.exif->Tag(306).toString();
            const QString width = readers.exif->Tag(40962).toString();
            const QString height = readers.exif->Tag(40963).toString();
            // Many cameras and phones write no DateTime, only the dates of
            // the Exif IFD: the digitized one, then the original.
            QString date = taken;
            for (const int tag : {36868, 36867})
                if (date.isEmpty())
                    date = readers.exif->Tag(tag).toString();
            if (!date.isEmpty())
                file.pictureDate = PictureDateText(date);
            if (!taken.isEmpty()) {
                if (!width.isEmpty() && !height.isEmpty()) {
                    file.dimensions = DimensionsText(width, height);
                    return;
                }
            }
            // No EXIF date, or an EXIF block without its pixel size: the
            // size from the picture's own header.
            if (!readers.header)
                readers.header.emplace();
            if (readers.header->Load(path) && readers.header->width() > 0)
                file.dimensions = DimensionsText(QString::number(readers.header->width()),
                                                 QString::number(readers.header->height()));
        });
        break;
    case FileKind::Icon:
        run(o.thumbIcon, [&] { thumbnail(false); });
        break;
    case FileKind::Program:
        run(o.thumbExe, [&] { thumbnail(false); });
        break;
    case FileKind::Zip:
        run(o.indexZip, [&] { listArchive(kArchiveZip); });
        break;
    case FileKind::Rar:
        run(o.indexRar, [&] { listArchive(kArchiveRar); });
        break;
    case FileKind::Cab:
        run(o.indexCab, [&] {
            m_env.catalog->cabEntryCounter = 0;
            listArchive(kArchiveCab);
        });
        break;
    case FileKind::SevenZip:
        run(o.index7Zip, [&] { listArchive(kArchive7Zip); });
        break;
    case FileKind::Ace:
        run(o.indexAce, [&] { listArchive(kArchiveAce); });
        break;
    case FileKind::Mp3:
        run(o.indexMp3, [&] {
            YieldingFile mp3(path, m_keepReading);
            // Unbuffered: the reader asks for small chunks at scattered places.
            if (!mp3.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                return;
            const Mp3Details details = ReadMp3Details(mp3);
            if (!details.valid)
                return;
            file.duration = details.duration;
            file.title = details.title;
            file.artist = details.artist;
            file.album = details.album;
        });
        break;
    case FileKind::Music:
        run(o.indexMusic, media);
        break;
    case FileKind::Video:
        run(o.indexVideo, media);
        run(o.thumbVideo, [&] { thumbnail(true); });
        break;
    case FileKind::Other:
        break;
    }
}

} // namespace tamso
