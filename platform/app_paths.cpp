#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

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
        holder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tamso-XXXXXX"));
        if (!holder->isValid()) {
            holder.reset();
            return QString();
        }
        holder->setAutoRemove(true);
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

} // namespace tamso
