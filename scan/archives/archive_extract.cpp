#include "scan/archives/archive_extract.h"

#include "platform/no_replace_rename.h"
#include "platform/whole_file.h"
#include "scan/archives/archive_front.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <optional>
#include <set>
#include <utility>

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>

namespace tamso {

namespace {

// Blocks libarchive reads from the file; large enough that a CD is read in
// long runs.
constexpr size_t kReadBlock = 64 * 1024;

// Names come in whichever form the archive's charset converts to without
// loss in the current locale: UTF-8 first, then wide, then the raw bytes.
QString EntryText(const char *utf8, const wchar_t *wide, const char *raw)
{
    if (utf8 && *utf8)
        return QString::fromUtf8(utf8);
    if (wide && *wide)
        return QString::fromWCharArray(wide);
    if (raw)
        return QString::fromLocal8Bit(raw);
    return QString();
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
    if (!me->m_password || me->m_passwordAsks >= 8)
        return nullptr;
    ++me->m_passwordAsks;
    const QString answer = me->m_password(me->m_currentEntry);
    if (answer.isEmpty())
        return nullptr;
    me->m_passphrase = answer.toUtf8();
    return me->m_passphrase.constData();
}

bool LaArchive::Open(const QStringList &volumes, PasswordSource password)
{
    if (volumes.isEmpty())
        return false;
    m_password = std::move(password);
    m_archive = archive_read_new();
    archive_read_support_format_zip(m_archive);
    archive_read_support_format_7zip(m_archive);
    archive_read_support_format_rar(m_archive);
    archive_read_support_format_rar5(m_archive);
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

LaArchive::Step LaArchive::Next(LaEntryInfo &info)
{
    struct archive_entry *entry = nullptr;
    const int r = archive_read_next_header(m_archive, &entry);
    if (r == ARCHIVE_EOF)
        return Step::End;
    if (r < ARCHIVE_WARN || !entry)
        return Step::Damaged;
    info = LaEntryInfo{};
    info.libraryPath = EntryText(archive_entry_pathname_utf8(entry), archive_entry_pathname_w(entry), archive_entry_pathname(entry));
    info.path = StoredEntryPath(info.libraryPath);
    info.sizeKnown = archive_entry_size_is_set(entry);
    info.size = info.sizeKnown ? archive_entry_size(entry) : 0;
    info.mtime = archive_entry_mtime_is_set(entry) ? archive_entry_mtime(entry) : 0;
    info.date = UnixTimeToDate(info.mtime);
    const auto type = archive_entry_filetype(entry);
    info.isDir = type == AE_IFDIR || info.libraryPath.endsWith(u'/');
    info.isSymlink = type == AE_IFLNK;
    if (const char *hard = archive_entry_hardlink(entry)) {
        info.isHardlink = true;
        info.linkTarget = EntryText(archive_entry_hardlink_utf8(entry), archive_entry_hardlink_w(entry), hard);
    } else if (info.isSymlink) {
        info.linkTarget = EntryText(archive_entry_symlink_utf8(entry), archive_entry_symlink_w(entry), archive_entry_symlink(entry));
    }
    info.encrypted = archive_entry_is_encrypted(entry);
    m_currentEntry = info.path;
    m_passwordAsks = 0;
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

QString LaArchive::CopyDataTo(QFile &out, int64_t expectedSize, bool &readError)
{
    readError = false;
    const void *buffer = nullptr;
    size_t length = 0;
    la_int64_t offset = 0;
    int64_t end = 0;
    for (;;) {
        const int r = archive_read_data_block(m_archive, &buffer, &length, &offset);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN) {
            readError = true;
            return Error();
        }
        // Holes of sparse entries are left unwritten.
        if (offset != end && !out.seek(offset))
            return out.errorString();
        if (length) {
            const QString why = WriteAll(out, QByteArrayView(static_cast<const char *>(buffer), static_cast<qsizetype>(length)));
            if (!why.isEmpty())
                return why;
        }
        end = offset + static_cast<int64_t>(length);
    }
    if (expectedSize > end && !out.resize(expectedSize))
        return out.errorString();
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
    LaArchive reader;
    if (!reader.Open(plan.volumes, plan.password)) {
        report.damage = reader.Error();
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

    LaEntryInfo info;
    for (;;) {
        if (plan.stop && plan.stop()) {
            report.cancelled = true;
            break;
        }
        const LaArchive::Step step = reader.Next(info);
        if (step == LaArchive::Step::End)
            break;
        if (step == LaArchive::Step::Damaged) {
            report.damaged = true;
            report.damage = reader.Error();
            break;
        }
        if (plan.wanted && !plan.wanted(info)) {
            if (!reader.SkipData()) {
                report.damaged = true;
                report.damage = reader.Error();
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
        if (reader.CannotDecrypt(info)) {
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
                // Unbuffered: a write the system cuts short (a full disc, a
                // file-size limit) shows at once, with its reason.
                QFile out(target);
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
                    why = QStringLiteral("The directory or file cannot be created.");
                } else {
                    bool readError = false;
                    why = reader.CopyDataTo(out, info.sizeKnown ? info.size : 0, readError);
                    if (readError)
                        kind = ProblemKind::Data;
                    if (why.isEmpty() && info.mtime)
                        out.setFileTime(QDateTime::fromSecsSinceEpoch(info.mtime), QFileDevice::FileModificationTime);
                    out.close();
                    // A half-written file must not pass for the entry.
                    if (!why.isEmpty())
                        out.remove();
                    else
                        Remember(target);
                }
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

} // namespace tamso
