#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace tamso {

namespace {

QString WithSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path.append(u'/');
    return path;
}

std::unique_ptr<QTemporaryDir> &TempDirHolder()
{
    static std::unique_ptr<QTemporaryDir> holder;
    return holder;
}

constexpr char kTempFolderPrefix[] = "tamso-";
constexpr char kOwnerFileName[] = ".owner";

// The whole contents of a small file of /proc; "" when it cannot be read.
QByteArray ReadProcFile(const QByteArray &path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(4096);
}

// The start time of process pid in clock ticks after boot (field 22 of its
// stat line, counted after the command name, which may hold blanks and
// parentheses); "" when there is no such process.
QByteArray ProcessStartTime(qint64 pid)
{
    const QByteArray stat = ReadProcFile("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // After ")": state is field 3, so the start time (22) is the 20th.
    return fields.size() > 19 ? fields[19] : QByteArray();
}

QByteArray BootId()
{
    return ReadProcFile("/proc/sys/kernel/random/boot_id").trimmed();
}

// The process-id namespace this process sees ids in ("pid:[4026531836]").
QByteArray PidNamespace()
{
    char target[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", target, sizeof target - 1);
    return n > 0 ? QByteArray(target, n) : QByteArray("-");
}

// "<pid> <start time> <boot id> <pid namespace>" of this process.
QByteArray OwnerLine()
{
    const qint64 pid = ::getpid();
    return QByteArray::number(pid) + ' ' + ProcessStartTime(pid) + ' ' + BootId() + ' ' + PidNamespace() + '\n';
}

// False only when the owner line names a process known to have ended: an
// earlier boot, or no process of that id started at that time (an id is
// used again once its process has ended).  An id of another namespace (a
// sandbox sharing the folder) cannot be looked up here, so it counts as
// running.
bool OwnerRuns(const QByteArray &line)
{
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 4)
        return true; // unreadable: not known to be gone
    bool ok = false;
    const qint64 pid = parts[0].toLongLong(&ok);
    if (!ok || pid <= 0)
        return true;
    if (parts[2] != BootId())
        return false;
    if (parts[3] != PidNamespace())
        return true;
    const QByteArray started = ProcessStartTime(pid);
    return !started.isEmpty() && started == parts[1];
}

} // namespace

QString ProgramFolder()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    return WithSlash(dir);
}

bool IsPortableInstall(const QString &programFolder)
{
    return QFileInfo(WithSlash(programFolder) + QLatin1String(kPortableMarker)).isFile();
}

QString SettingsFolder(const QString &programFolder, bool portable)
{
    if (portable)
        return WithSlash(programFolder);
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    const QString folder = WithSlash(base) + QStringLiteral("tamso/");
    QDir().mkpath(folder);
    return folder;
}

QString DataFolder(const QString &programFolder)
{
    const QString share = QDir::cleanPath(WithSlash(programFolder) + QStringLiteral("../share/tamso"));
    if (QFileInfo(share).isDir())
        return WithSlash(share);
    return WithSlash(programFolder);
}

QString PrivateTempFolder()
{
    auto &holder = TempDirHolder();
    if (!holder) {
        // QTemporaryDir creates the folder with mkdtemp: a random name, mode
        // 0700, and failure instead of reuse when the name is taken.
        RemoveStaleTempFolders(QDir::tempPath());
        holder = std::make_unique<QTemporaryDir>(QDir::tempPath() + u'/' + QLatin1String(kTempFolderPrefix)
                                                 + QStringLiteral("XXXXXX"));
        if (!holder->isValid()) {
            holder.reset();
            return QString();
        }
        holder->setAutoRemove(true);
        MarkTempFolderOwner(holder->path());
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit(RemovePrivateTempFolder);
        }
    }
    return WithSlash(holder->path());
}

void RemovePrivateTempFolder()
{
    TempDirHolder().reset();
}

bool MarkTempFolderOwner(const QString &folder)
{
    // Written under another name and renamed, so that a reader never sees
    // half a line.
    const QString owner = folder + u'/' + QLatin1String(kOwnerFileName);
    QFile file(owner + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray line = OwnerLine();
    const bool written = file.write(line) == line.size();
    file.close();
    return written && ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(owner).constData()) == 0;
}

int RemoveStaleTempFolders(const QString &root)
{
    int removed = 0;
    const QDir dir(root);
    const QStringList names =
        dir.entryList({QLatin1String(kTempFolderPrefix) + QStringLiteral("??????")},
                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        const QByteArray line = ReadProcFile(path + '/' + kOwnerFileName);
        if (line.isEmpty() || OwnerRuns(line))
            continue;
        if (QDir(dir.filePath(name)).removeRecursively())
            ++removed;
    }
    return removed;
}

} // namespace tamso
