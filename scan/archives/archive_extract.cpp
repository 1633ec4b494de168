#include "scan/archives/archive_extract.h"

#include "platform/no_replace_rename.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"
#include "scan/archives/archive_front.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <iconv.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

namespace tamso {

namespace {

// Blocks libarchive reads from the file; large enough that a CD is read in
// long runs.
constexpr size_t kReadBlock = 64 * 1024;


// The DOS code page 437, upper half.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2,
    0x25A0, 0x00A0,
};

QString DecodeCp437(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(b < 0x80 ? QChar(b) : QChar(kCp437High[b - 0x80]));
    }
    return text;
}

// Characters a Japanese file name is made of.
bool IsJapaneseCharacter(char32_t c)
{
    return (c >= 0x3040 && c <= 0x30FF)      // hiragana, katakana
        || (c >= 0x4E00 && c <= 0x9FFF)      // kanji
        || (c >= 0xFF01 && c <= 0xFF9F)      // full-width forms, half-width katakana
        || c == 0x3000 || c == 0x3001 || c == 0x3002 || c == 0x3005;
}

// The bytes as Shift-JIS, when they decode whole and every character beyond
// ASCII is one a Japanese name holds; "" otherwise.
QString DecodeJapanese(std::string_view bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString();
    QByteArray out(qsizetype(bytes.size() * 3 + 4), Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1) || inLeft != 0)
        return QString();
    out.truncate(out.size() - qsizetype(outLeft));
    const QString text = QString::fromUtf8(out);
    for (const char32_t c : text.toUcs4())
        if (c >= 0x80 && !IsJapaneseCharacter(c))
            return QString();
    return text;
}

const QString kThroughLink = QStringLiteral("it would be written through a link");
const QString kLinkOutside = QStringLiteral("it is a link that points outside the destination folder");

// Links are followed at most this deep while a target is checked, as the
// system does.
constexpr int kMostLinks = 40;

enum class EntryType { Missing, Link, Folder, Other };

EntryType TypeOf(const QByteArray &path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return EntryType::Missing;
    if (S_ISLNK(st.st_mode))
        return EntryType::Link;
    return S_ISDIR(st.st_mode) ? EntryType::Folder : EntryType::Other;
}

QStringList TargetSteps(const QString &target)
{
    QString unified = target;
    unified.replace(u'\\', u'/');
    return unified.split(u'/', Qt::SkipEmptyParts);
}

bool IsAbsoluteTarget(const QString &target)
{
    return target.startsWith(u'/') || target.startsWith(u'\\') || (target.size() >= 2 && target[1] == u':');
}

// True when target, read from the folder that holds the link, stays inside
// the destination at every step, now and whatever later entries make.  The
// walk is the system's own: a link met on the way (made by this extraction
// or there before) is followed through its target as it stands on disc, and
// every ".." must stay below the root.  Past the first name that does not
// exist yet (or is no folder) only steps down are allowed, since a later
// entry may make that name a link; links are never replaced by others, so a
// link checked here keeps its meaning.
bool LinkStaysInside(const QString &root, const QStringList &linkParts, const QString &target)
{
    if (target.isEmpty() || IsAbsoluteTarget(target))
        return false;
    QStringList where = linkParts.mid(0, linkParts.size() - 1);
    QStringList pending = TargetSteps(target);
    bool pastExisting = false;
    int linksFollowed = 0;
    while (!pending.isEmpty()) {
        const QString part = pending.takeFirst();
        if (part == u".")
            continue;
        if (part == u"..") {
            if (pastExisting || where.isEmpty())
                return false;
            where.removeLast();
            continue;
        }
        if (pastExisting) {
            where << part;
            continue;
        }
        const QByteArray path = QFile::encodeName(root + u'/' + (where + QStringList{part}).join(u'/'));
        switch (TypeOf(path)) {
        case EntryType::Link: {
            if (++linksFollowed > kMostLinks)
                return false;
            QByteArray text(PATH_MAX, '\0');
            const ssize_t n = ::readlink(path.constData(), text.data(), static_cast<size_t>(text.size()));
            if (n <= 0 || n >= text.size())
                return false;
            text.truncate(n);
            const QString linkText = QFile::decodeName(text);
            if (IsAbsoluteTarget(linkText))
                return false;
            // The link's own steps come first, read from the same folder.
            pending = TargetSteps(linkText) + pending;
            break;
        }
        case EntryType::Folder:
            where << part;
            break;
        case EntryType::Missing:
        case EntryType::Other:
            where << part;
            pastExisting = true;
            break;
        }
    }
    return true;
}

// The text of the link at path, or "" when it is none.
QString ExistingLinkText(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (TypeOf(native) != EntryType::Link)
        return QString();
    QByteArray text(PATH_MAX, '\0');
    const ssize_t n = ::readlink(native.constData(), text.data(), static_cast<size_t>(text.size()));
    return n > 0 && n < text.size() ? QFile::decodeName(text.left(n)) : QString();
}

// The identity of a regular file reached from root through real folders
// only (no link on the way, nor at the end); none otherwise.
std::optional<FileIdentity> RegularFileBelow(const QString &root, const QStringList &parts)
{
    QString path = root;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        path += u'/' + parts[i];
        const EntryType type = TypeOf(QFile::encodeName(path));
        if (i + 1 < parts.size() ? type != EntryType::Folder : type != EntryType::Other)
            return std::nullopt;
    }
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Copies a file this extraction wrote to target: "" or the reason.
QString CopyWrittenFile(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return QStringLiteral("The directory or file cannot be created.");
    QString why;
    QByteArray chunk;
    while (why.isEmpty() && !(chunk = in.read(kReadBlock)).isEmpty())
        why = WriteAll(out, chunk);
    if (why.isEmpty() && in.error() != QFileDevice::NoError)
        why = in.errorString();
    out.close();
    if (!why.isEmpty())
        out.remove();
    return why;
}

// A new empty file of this extraction's own in the folder of target, with
// the permissions of the file it is to replace: its descriptor (path in
// path), or -1.
int NewFileBeside(const QString &target, QByteArray &path)
{
    path = QFile::encodeName(QFileInfo(target).path() + QStringLiteral("/.tamso-extract-XXXXXX"));
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 0777);
    return fd;
}

// Opens the file an entry's data goes to (unbuffered, so that a write the
// system cuts short shows at once): beside target when the entry replaces a
// file, so that the old one stays until the new one is whole; else, and in
// a folder that takes no new file, target itself.  written gets the path
// opened, beside whether it is the new file.
bool OpenEntryFile(QFile &out, const QString &target, bool replacing, QByteArray &written, bool &beside)
{
    beside = false;
    if (replacing) {
        const int fd = NewFileBeside(target, written);
        if (fd >= 0) {
            beside = true;
            if (out.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
                return true;
            ::close(fd);
            ::unlink(written.constData());
            return false;
        }
    }
    written = QFile::encodeName(target);
    out.setFileName(target);
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

// Creates the folders of parts[0..count) below root; refuses to pass
// through a link.  "" or the reason.
QString MakeFolders(const QString &root, const QStringList &parts, qsizetype count)
{
    QString path = root;
    for (qsizetype i = 0; i < count; ++i) {
        path += u'/' + parts[i];
        const QFileInfo info(path);
        if (info.isSymLink())
            return kThroughLink;
        if (info.exists()) {
            if (!info.isDir())
                return QStringLiteral("a file is in the way of its folder");
            continue;
        }
        if (!QDir().mkdir(path))
            return QStringLiteral("The directory or file cannot be created.");
    }
    return QString();
}

// libarchive converts entry names through the locale's character set; in
// the C locale names outside ASCII are lost.  Reading runs in a UTF-8 locale
// of this thread only, whatever the process was started with.
locale_t Utf8Locale()
{
    static const locale_t utf8 = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    }();
    return utf8;
}

} // namespace

LaFormat LaFormatOfKind(int kind)
{
    switch (kind) {
    case kArchiveZip: return LaFormat::Zip;
    case kArchive7Zip: return LaFormat::SevenZip;
    case kArchiveRar: return LaFormat::Rar;
    case kArchiveCab: return LaFormat::Cab;
    default: return LaFormat::Any;
    }
}

QString DecodeArchiveName(std::string_view raw, LaFormat format, bool japanese)
{
    if (IsValidUtf8(raw))
        return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    QString text = japanese ? DecodeJapanese(raw) : QString();
    // A name Shift-JIS cannot read at all (the archive's other names chose
    // it) still shows, in the DOS page, rather than vanish.
    if (text.isEmpty())
        text = format == LaFormat::Cab ? DecodeWindows1252(raw) : DecodeCp437(raw);
    // Archivers on DOS and Windows separate folders with "".
    text.replace(u'\\', u'/');
    return text;
}

bool NamesReadAsJapanese(const std::vector<QByteArray> &names)
{
    bool any = false;
    for (const QByteArray &name : names) {
        const std::string_view bytes(name.constData(), std::size_t(name.size()));
        if (IsValidUtf8(bytes))
            continue;
        if (DecodeJapanese(bytes).isEmpty())
            return false;
        any = true;
    }
    return any;
}

bool IsZeroDosDate(int64_t unixSeconds)
{
    // Day 0 of month 0 of 1980, normalised as libarchive's DOS conversion
    // does, in the zone of that moment.
    static const int64_t zero = [] {
        struct tm t {};
        t.tm_year = 80;
        t.tm_mon = -1;
        t.tm_mday = 0;
        t.tm_isdst = -1;
        return int64_t(mktime(&t));
    }();
    return unixSeconds == zero;
}

QString RefusedEntryText(const QString &entry)
{
    return QStringLiteral("The entry '") + entry
        + QStringLiteral("' was not extracted: its name points outside the destination folder.");
}

QString EncryptedEntryText(const QString &entry)
{
    return QStringLiteral("The entry '") + entry
        + QStringLiteral("' is encrypted; encrypted entries of this archive kind cannot be extracted.");
}

LaArchive::LaArchive()
{
    if (locale_t utf8 = Utf8Locale())
        m_previousLocale = uselocale(utf8);
}

LaArchive::~LaArchive()
{
    if (m_archive)
        archive_read_free(m_archive);
    if (m_previousLocale)
        uselocale(static_cast<locale_t>(m_previousLocale));
}

const char *LaArchive::PassphraseCallback(struct archive *, void *self)
{
    auto *me = static_cast<LaArchive *>(self);
    // A wrong password brings the question again; a cancelled one ends it.
    if (!me->m_password || me->m_passwordAsks >= 8) {
        me->m_passwordRefused = true;
        return nullptr;
    }
    ++me->m_passwordAsks;
    const QString answer = me->m_password(me->m_currentEntry);
    if (answer.isEmpty()) {
        me->m_passwordRefused = true;
        return nullptr;
    }
    me->m_passphrase = answer.toUtf8();
    return me->m_passphrase.constData();
}

QString LaArchive::PasswordTried() const
{
    return m_passwordRefused ? QString() : QString::fromUtf8(m_passphrase);
}

bool LaArchive::Open(const QStringList &volumes, PasswordSource password, LaFormat format)
{
    if (volumes.isEmpty())
        return false;
    m_password = std::move(password);
    m_format = format;
    m_archive = archive_read_new();
    if (format == LaFormat::Any || format == LaFormat::Zip)
        archive_read_support_format_zip(m_archive);
    if (format == LaFormat::Any || format == LaFormat::SevenZip)
        archive_read_support_format_7zip(m_archive);
    if (format == LaFormat::Any || format == LaFormat::Rar) {
        archive_read_support_format_rar(m_archive);
        archive_read_support_format_rar5(m_archive);
    }
    if (format == LaFormat::Any || format == LaFormat::Cab)
        archive_read_support_format_cab(m_archive);
    archive_read_set_passphrase_callback(m_archive, this, &LaArchive::PassphraseCallback);
    m_names.clear();
    for (const QString &v : volumes)
        m_names.push_back(QFile::encodeName(v));
    std::vector<const char *> list;
    for (const QByteArray &n : m_names)
        list.push_back(n.constData());
    list.push_back(nullptr);
    return archive_read_open_filenames(m_archive, list.data(), kReadBlock) == ARCHIVE_OK;
}

// Names come in whichever form the archive's charset converts to without
// loss in the current locale: UTF-8 first, then wide, then the raw bytes in
// the code page the archiver used.
QString LaArchive::EntryText(const char *utf8, const wchar_t *wide, const char *raw)
{
    if (utf8 && *utf8)
        return QString::fromUtf8(utf8);
    if (wide && *wide)
        return QString::fromWCharArray(wide);
    if (!raw)
        return QString();
    const std::string_view bytes(raw);
    if (m_namePage == NamePage::Unchosen && !IsValidUtf8(bytes))
        m_namePage = ChooseJapanese(raw) ? NamePage::Japanese : NamePage::Dos;
    return DecodeArchiveName(bytes, m_format, m_namePage == NamePage::Japanese);
}

bool LaArchive::ChooseJapanese(const char *current)
{
    std::vector<QByteArray> names{QByteArray(current)};
    struct archive *other = archive_read_new();
    if (m_format == LaFormat::Any || m_format == LaFormat::Zip)
        archive_read_support_format_zip(other);
    if (m_format == LaFormat::Any || m_format == LaFormat::Rar) {
        archive_read_support_format_rar(other);
        archive_read_support_format_rar5(other);
    }
    if (m_format == LaFormat::Any || m_format == LaFormat::Cab)
        archive_read_support_format_cab(other);
    if (m_format == LaFormat::Any || m_format == LaFormat::SevenZip)
        archive_read_support_format_7zip(other);
    std::vector<const char *> list;
    for (const QByteArray &n : m_names)
        list.push_back(n.constData());
    list.push_back(nullptr);
    if (archive_read_open_filenames(other, list.data(), kReadBlock) == ARCHIVE_OK) {
        struct archive_entry *entry = nullptr;
        while (archive_read_next_header(other, &entry) >= ARCHIVE_WARN && entry) {
            for (const char *raw : {archive_entry_pathname(entry), archive_entry_hardlink(entry),
                                    archive_entry_symlink(entry)}) {
                if (raw)
                    names.emplace_back(raw);
            }
            if (archive_read_data_skip(other) < ARCHIVE_WARN)
                break;
        }
    }
    archive_read_free(other);
    return NamesReadAsJapanese(names);
}

LaArchive::Step LaArchive::Next(LaEntryInfo &info)
{
    struct archive_entry *entry = nullptr;
    const int r = archive_read_next_header(m_archive, &entry);
    if (r == ARCHIVE_EOF)
        return Step::End;
    if (r < ARCHIVE_WARN || !entry)
        return Step::Damaged;
    info = LaEntryInfo{};
    info.libraryPath = EntryText(archive_entry_pathname_utf8(entry), archive_entry_pathname_w(entry),
                                 archive_entry_pathname(entry));
    info.path = StoredEntryPath(info.libraryPath);
    info.sizeKnown = archive_entry_size_is_set(entry);
    info.size = info.sizeKnown ? archive_entry_size(entry) : 0;
    info.mtime = archive_entry_mtime_is_set(entry) ? archive_entry_mtime(entry) : 0;
    // ZIP, RAR 4 and cabinet entries keep DOS dates; a field of 0 is no date.
    if (info.mtime != 0 && IsZeroDosDate(info.mtime))
        info.mtime = 0;
    info.date = UnixTimeToDate(info.mtime);
    const auto type = archive_entry_filetype(entry);
    info.isDir = type == AE_IFDIR || info.libraryPath.endsWith(u'/');
    info.isSymlink = type == AE_IFLNK;
    if (const char *hard = archive_entry_hardlink(entry)) {
        info.isHardlink = true;
        info.linkTarget = EntryText(archive_entry_hardlink_utf8(entry), archive_entry_hardlink_w(entry), hard);
    } else if (info.isSymlink) {
        info.linkTarget = EntryText(archive_entry_symlink_utf8(entry), archive_entry_symlink_w(entry),
                                    archive_entry_symlink(entry));
    }
    info.encrypted = archive_entry_is_encrypted(entry);
    m_currentEntry = info.path;
    m_passwordAsks = 0;
    m_passwordRefused = false;
    return Step::Entry;
}

bool LaArchive::SkipData()
{
    return archive_read_data_skip(m_archive) >= ARCHIVE_WARN;
}

bool LaArchive::IsRar() const
{
    const int format = archive_format(m_archive) & ARCHIVE_FORMAT_BASE_MASK;
    return format == ARCHIVE_FORMAT_RAR || format == ARCHIVE_FORMAT_RAR_V5;
}

bool LaArchive::CannotDecrypt(const LaEntryInfo &info) const
{
    if (!info.encrypted)
        return false;
    return (archive_format(m_archive) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP;
}

QString LaArchive::CopyDataTo(QFile &out, int64_t expectedSize, bool &readError, uint32_t *crc,
                              const std::function<bool()> &stop, bool *stopped)
{
    readError = false;
    if (stopped)
        *stopped = false;
    uLong sum = crc32_z(0, nullptr, 0);
    const void *buffer = nullptr;
    size_t length = 0;
    la_int64_t offset = 0;
    int64_t end = 0;
    for (;;) {
        if (stop && stop()) {
            if (stopped)
                *stopped = true;
            return QStringLiteral("stopped");
        }
        const int r = archive_read_data_block(m_archive, &buffer, &length, &offset);
        if (r == ARCHIVE_EOF)
            break;
        // A warning here is data that does not match its header (a bad
        // CRC, a wrong size): the file would pass for the entry without
        // being it.
        if (r != ARCHIVE_OK) {
            readError = true;
            return r == ARCHIVE_WARN ? QStringLiteral("its data is damaged (") + Error() + u')' : Error();
        }
        // Holes of sparse entries are left unwritten.
        if (offset != end && !out.seek(offset))
            return out.errorString();
        if (length) {
            if (crc)
                sum = crc32_z(sum, static_cast<const Bytef *>(buffer), length);
            const QString why = WriteAll(out, QByteArrayView(static_cast<const char *>(buffer), static_cast<qsizetype>(length)));
            if (!why.isEmpty())
                return why;
        }
        end = offset + static_cast<int64_t>(length);
    }
    if (expectedSize > end && !out.resize(expectedSize))
        return out.errorString();
    if (crc)
        *crc = static_cast<uint32_t>(sum);
    return FlushAll(out);
}

QString LaArchive::Error() const
{
    const char *text = m_archive ? archive_error_string(m_archive) : nullptr;
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unable to read the archive");
}

ExtractReport RunExtraction(const ExtractPlan &plan)
{
    ExtractReport report;
    auto reader = std::make_unique<LaArchive>();
    if (!reader->Open(plan.volumes, plan.password, plan.format)) {
        report.damage = reader->Error();
        return report;
    }
    report.opened = true;
    const QString root = QDir::cleanPath(QFileInfo(plan.destination).absoluteFilePath());
    if (!QDir().mkpath(root)) {
        report.damage = QStringLiteral("The directory or file cannot be created.");
        return report;
    }

    auto problem = [&](const LaEntryInfo &info, ProblemKind kind, const QString &text) {
        report.problems << text;
        report.lastOk = false;
        const bool goOn = plan.onEntryProblem ? plan.onEntryProblem(info, kind, text) : false;
        if (goOn && plan.entryDone)
            plan.entryDone();
        return goOn;
    };
    auto done = [&] {
        if (plan.entryDone)
            plan.entryDone();
    };

    // The files this run wrote, the only ones a hard link may copy.
    std::set<std::pair<std::uint64_t, std::uint64_t>> writtenFiles;
    auto Remember = [&](const QString &path) {
        if (const auto identity = EntryIdentity(path))
            writtenFiles.insert({identity->device, identity->inode});
    };

    // Opens the archive again at the entry with this index: the only way
    // back to an entry's data once it has been read.
    auto reopenAt = [&](int index, LaEntryInfo &entry) {
        reader.reset(); // gives the thread's locale back before the next one takes it
        reader = std::make_unique<LaArchive>();
        if (!reader->Open(plan.volumes, plan.password, plan.format))
            return false;
        for (int i = 0; i < index; ++i) {
            if (reader->Next(entry) != LaArchive::Step::Entry || !reader->SkipData())
                return false;
        }
        return reader->Next(entry) == LaArchive::Step::Entry;
    };

    LaEntryInfo info;
    int entryIndex = -1;
    for (;;) {
        if (plan.stop && plan.stop()) {
            report.cancelled = true;
            break;
        }
        const LaArchive::Step step = reader->Next(info);
        if (step == LaArchive::Step::End)
            break;
        if (step == LaArchive::Step::Entry)
            ++entryIndex;
        if (step == LaArchive::Step::Damaged) {
            report.damaged = true;
            report.damage = reader->Error();
            break;
        }
        if (plan.wanted && !plan.wanted(info)) {
            if (!reader->SkipData()) {
                report.damaged = true;
                report.damage = reader->Error();
                break;
            }
            continue;
        }
        ++report.wantedSeen;
        const QString relative = plan.targetName ? plan.targetName(info) : info.libraryPath;
        const QStringList parts = SafeRelativeComponents(relative);
        if (parts.isEmpty()) {
            if (!problem(info, ProblemKind::Refused, RefusedEntryText(info.path)))
                break;
            continue;
        }
        if (reader->CannotDecrypt(info)) {
            if (!problem(info, ProblemKind::Encrypted, EncryptedEntryText(info.path)))
                break;
            continue;
        }
        const QString target = root + u'/' + parts.join(u'/');
        if (info.isDir) {
            const QString why = MakeFolders(root, parts, parts.size());
            if (!why.isEmpty()) {
                const ProblemKind kind = why == kThroughLink ? ProblemKind::Refused : ProblemKind::Create;
                if (!problem(info, kind, QStringLiteral("The entry '") + info.path + QStringLiteral("' was not extracted: ") + why))
                    break;
                continue;
            }
            ++report.written;
            report.lastOk = true;
            done();
        } else {
            // A link is never written through nor replaced: another target
            // would change where the links and names already resolved
            // through it lead.  Only the same link again (an archive
            // extracted twice) passes.
            const QFileInfo existing(target);
            if (existing.isSymLink() && !(info.isSymlink && ExistingLinkText(target) == info.linkTarget)) {
                if (!problem(info, ProblemKind::Refused, QStringLiteral("The entry '") + info.path
                                 + QStringLiteral("' was not extracted: ") + kThroughLink))
                    break;
                continue;
            }
            if (existing.isDir()) {
                if (!problem(info, ProblemKind::Create, QStringLiteral("The entry '") + info.path
                                 + QStringLiteral("' was not extracted: a folder of that name is in the way")))
                    break;
                continue;
            }
            WriteDecision decision = WriteDecision::Write;
            if (plan.beforeWrite)
                decision = plan.beforeWrite(info, target, existing.exists());
            if (decision == WriteDecision::Cancel) {
                report.cancelled = true;
                report.lastOk = false;
                break;
            }
            if (decision == WriteDecision::Skip) {
                ++report.skipped;
                report.lastOk = true;
                done();
                if (plan.stopAfterFirstWanted)
                    break;
                continue;
            }
            QString why = MakeFolders(root, parts, parts.size() - 1);
            ProblemKind kind = why == kThroughLink ? ProblemKind::Refused : ProblemKind::Create;
            bool stoppedInEntry = false;
            if (why.isEmpty() && info.isSymlink) {
                if (!LinkStaysInside(root, parts, info.linkTarget)) {
                    why = kLinkOutside;
                    kind = ProblemKind::Refused;
                } else if (!existing.isSymLink()) { // else the same link is there already
                    QFile::remove(target);
                    if (!QFile::link(info.linkTarget, target))
                        why = QStringLiteral("The directory or file cannot be created.");
                }
            } else if (why.isEmpty() && info.isHardlink) {
                // Only a file this extraction wrote may be copied: a path
                // through links made here could reach any file the user can
                // read.
                const QStringList from = SafeRelativeComponents(info.linkTarget);
                const auto source = from.isEmpty() ? std::nullopt : RegularFileBelow(root, from);
                if (!source || !writtenFiles.count({source->device, source->inode}) || from == parts) {
                    why = from.isEmpty() ? kLinkOutside : QStringLiteral("the file it links to was not extracted");
                    kind = ProblemKind::Refused;
                } else {
                    QFile::remove(target);
                    why = CopyWrittenFile(root + u'/' + from.join(u'/'), target);
                    if (why.isEmpty())
                        Remember(target);
                }
            } else if (why.isEmpty()) {
                // The traditional ZIP cipher checks a password by one byte:
                // about one wrong password in 256 passes and gives data that
                // fails its CRC.  The question comes again, as after any wrong
                // password, unless the same password fails twice: then the
                // entry itself is damaged.
                //
                // A file already there (the user said to replace it) gives
                // way only to the whole entry: the data goes to a new file
                // beside it, which takes its name once it is complete, so
                // that damaged data or a full disc leaves the old file as
                // it was.
                const bool replacing = existing.exists();
                if (replacing && ::access(QFile::encodeName(target).constData(), W_OK) != 0)
                    why = QStringLiteral("The directory or file cannot be created.");
                QStringList failedPasswords;
                while (why.isEmpty()) {
                    QFile out;
                    QByteArray written;
                    bool beside = false;
                    if (!OpenEntryFile(out, target, replacing, written, beside)) {
                        why = QStringLiteral("The directory or file cannot be created.");
                        break;
                    }
                    bool readError = false;
                    const EntryDataCheck *check = entryIndex < qsizetype(plan.dataChecks.size()) ? &plan.dataChecks[size_t(entryIndex)] : nullptr;
                    if (check && (!check->hasCrc || !info.sizeKnown || check->size != info.size))
                        check = nullptr;
                    uint32_t crc = 0;
                    why = reader->CopyDataTo(out, info.sizeKnown ? info.size : 0, readError, check ? &crc : nullptr,
                                             plan.stop, &stoppedInEntry);
                    if (readError)
                        kind = ProblemKind::Data;
                    if (why.isEmpty() && check && crc != check->crc) {
                        why = QStringLiteral("its data is damaged (CRC error)");
                        kind = ProblemKind::Check;
                    }
                    if (why.isEmpty() && info.mtime)
                        out.setFileTime(QDateTime::fromSecsSinceEpoch(info.mtime), QFileDevice::FileModificationTime);
                    out.close();
                    if (why.isEmpty() && beside && ::rename(written.constData(), QFile::encodeName(target).constData()) != 0)
                        why = ErrorNumberText(errno);
                    if (why.isEmpty()) {
                        Remember(target);
                        break;
                    }
                    // A half-written file must not pass for the entry.
                    ::unlink(written.constData());
                    if (stoppedInEntry)
                        break;
                    const QString tried = readError && info.encrypted ? reader->PasswordTried() : QString();
                    if (tried.isEmpty() || failedPasswords.contains(tried))
                        break;
                    failedPasswords << tried;
                    if (!reopenAt(entryIndex, info)) {
                        report.damaged = true;
                        report.damage = reader->Error();
                        return report;
                    }
                    why.clear();
                }
            }
            if (stoppedInEntry) {
                report.cancelled = true;
                report.lastOk = false;
                break;
            }
            if (!why.isEmpty()) {
                if (!problem(info, kind, QStringLiteral("The entry '") + info.path + QStringLiteral("' was not extracted: ") + why))
                    break;
                continue;
            }
            ++report.written;
            report.lastOk = true;
            if (plan.afterWrite)
                plan.afterWrite(target);
            done();
        }
        if (plan.stopAfterFirstWanted)
            break;
    }
    return report;
}

namespace {

// Limits of a listing worker: room for the entries of the largest real
// archives, far less than a hostile header asks for.
constexpr rlim_t kWorkerExtraAddressSpace = rlim_t(1) << 30;
constexpr rlim_t kWorkerCpuSeconds = 60;
constexpr qint64 kWorkerWallMilliseconds = 180 * 1000;

enum WorkerRecord : char { kRecordEntry = 'E', kRecordEnd = 'X' };

void PutU32(QByteArray &out, uint32_t v)
{
    out.append(reinterpret_cast<const char *>(&v), sizeof v);
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// The worker: lists and writes records until the end; never returns.
[[noreturn]] void RunListingWorker(int fd, const QString &path, LaFormat format)
{
    ::signal(SIGPIPE, SIG_IGN);
#if !defined(__SANITIZE_ADDRESS__)
    // The address space the worker has now (the program's) plus room for a
    // listing.  Under the address sanitizer the shadow memory is already
    // beyond any such limit.
    {
        rlim_t mapped = 0;
        if (FILE *statm = fopen("/proc/self/statm", "r")) {
            unsigned long pages = 0;
            if (fscanf(statm, "%lu", &pages) == 1)
                mapped = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
            fclose(statm);
        }
        if (mapped > 0) {
            const struct rlimit memory = {mapped + kWorkerExtraAddressSpace, mapped + kWorkerExtraAddressSpace};
            setrlimit(RLIMIT_AS, &memory);
        }
    }
#endif
    const struct rlimit cpu = {kWorkerCpuSeconds, kWorkerCpuSeconds + 5};
    setrlimit(RLIMIT_CPU, &cpu);

    QByteArray out;
    uint8_t outcome = uint8_t(WorkerListing::Whole);
    QString error;
    {
        LaArchive reader;
        if (!reader.Open({path}, {}, format)) {
            outcome = uint8_t(WorkerListing::NotOpened);
            error = reader.Error();
        } else {
            LaEntryInfo info;
            for (;;) {
                const LaArchive::Step step = reader.Next(info);
                if (step == LaArchive::Step::End)
                    break;
                if (step == LaArchive::Step::Damaged) {
                    outcome = uint8_t(WorkerListing::Damaged);
                    error = reader.Error();
                    break;
                }
                const QByteArray name = info.path.toUtf8();
                out.append(char(kRecordEntry));
                PutU32(out, uint32_t(name.size()));
                out.append(name);
                out.append(reinterpret_cast<const char *>(&info.size), sizeof info.size);
                out.append(reinterpret_cast<const char *>(&info.date), sizeof info.date);
                out.append(char(info.isDir ? 1 : 0));
                if (out.size() >= 64 * 1024) {
                    if (!WriteAll(fd, out))
                        ::_exit(1);
                    out.clear();
                }
            }
        }
    }
    const QByteArray text = error.toUtf8();
    out.append(char(kRecordEnd));
    out.append(char(outcome));
    PutU32(out, uint32_t(text.size()));
    out.append(text);
    ::_exit(WriteAll(fd, out) ? 0 : 1);
}

// Takes the whole records at the front of buffer.
class RecordReader {
public:
    explicit RecordReader(const std::function<void(const LaEntryInfo &)> &onEntry) : m_onEntry(onEntry) {}

    // Hands on the entries of the whole records; ended once the end record came.
    void Take(QByteArray &buffer)
    {
        qsizetype pos = 0;
        for (;;) {
            const qsizetype left = buffer.size() - pos;
            if (left < 1 + 4)
                break;
            const char kind = buffer[pos];
            uint32_t length = 0;
            if (kind == kRecordEntry) {
                std::memcpy(&length, buffer.constData() + pos + 1, 4);
                const qsizetype need = 1 + 4 + qsizetype(length) + 8 + 8 + 1;
                if (left < need)
                    break;
                LaEntryInfo info;
                const char *p = buffer.constData() + pos + 5;
                info.path = QString::fromUtf8(p, qsizetype(length));
                std::memcpy(&info.size, p + length, 8);
                std::memcpy(&info.date, p + length + 8, 8);
                info.isDir = p[length + 16] != 0;
                info.sizeKnown = true;
                m_onEntry(info);
                pos += need;
            } else {
                if (left < 2 + 4)
                    break;
                std::memcpy(&length, buffer.constData() + pos + 2, 4);
                if (left < 2 + 4 + qsizetype(length))
                    break;
                outcome = WorkerListing(uint8_t(buffer[pos + 1]));
                error = QString::fromUtf8(buffer.constData() + pos + 6, qsizetype(length));
                ended = true;
                pos = buffer.size();
                break;
            }
        }
        buffer.remove(0, pos);
    }

    bool ended = false;
    WorkerListing outcome = WorkerListing::Damaged;
    QString error;

private:
    const std::function<void(const LaEntryInfo &)> &m_onEntry;
};

} // namespace

WorkerListing ListInWorker(const QString &path, LaFormat format,
                           const std::function<void(const LaEntryInfo &)> &onEntry,
                           const std::function<bool()> &stop, QString *error)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return WorkerListing::Damaged;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fds[0]);
        ::close(fds[1]);
        return WorkerListing::Damaged;
    }
    if (child == 0) {
        ::close(fds[0]);
        RunListingWorker(fds[1], path, format);
    }
    ::close(fds[1]);

    RecordReader records(onEntry);
    QByteArray buffer;
    char chunk[64 * 1024];
    bool stopped = false, overTime = false;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        struct pollfd p = {fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0 && errno != EINTR)
            break;
        if (stop && stop()) {
            stopped = true;
            break;
        }
        if (clock.elapsed() > kWorkerWallMilliseconds) {
            overTime = true;
            break;
        }
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        buffer.append(chunk, qsizetype(n));
        records.Take(buffer);
        if (records.ended)
            break;
    }
    ::close(fds[0]);
    if (!records.ended)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (stopped)
        return WorkerListing::Stopped;
    if (records.ended && !overTime) {
        *error = records.error;
        return records.outcome;
    }
    *error = QStringLiteral("listing it needs more memory or time than a listing may take");
    return WorkerListing::OverLimits;
}

} // namespace tamso
