/*
 * Answers questions about the machine and its user, and creates temporary files. NewTempFile tries
 * the private temp folder first and then a folder in the user's cache; both attempts go through
 * CreateTempFileIn, which signals failure with an empty string. Only the second attempt reports an
 * error, so NewTempFile shows a message only after both have failed.
 */
#include "common/system_info.h"

#include "common/message_sink.h"
#include "platform/app_paths.h"
#include "platform/system_facts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>

namespace tamso {

QString GetTempFolder()
{
    return PrivateTempFolder();
}

QString GetSpecialFolder(int folderId)
{
    if (folderId != kSpecialFolderDocuments)
        return QString();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The size test keeps a bare "/" from becoming empty.
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString CreateTempFileIn(const QString &folder)
{
    if (folder.isEmpty())
        return QString();
    QString base = folder;
    if (!base.endsWith(u'/'))
        base.append(u'/');
    // QTemporaryFile opens with O_CREAT | O_EXCL and mode 0600, and retries
    // with another random name when one is taken.
    QTemporaryFile file(base + QLatin1String(kTempFilePrefix) + QStringLiteral("XXXXXX.tmp"));
    // The file has to outlive this object, so removing it is left to the caller.
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    return file.fileName();
}

QString NewTempFile(MessageSink *messages)
{
    const QString path = CreateTempFileIn(PrivateTempFolder());
    return path.isEmpty() ? NewTempFileInAppFolder(messages) : path;
}

QString NewTempFileInAppFolder(MessageSink *messages)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QString path;
    if (!cache.isEmpty()) {
        const QString folder = cache + QStringLiteral("/tamso");
        // Noted before mkpath, so that only a folder created here gets owner-only permissions; an
        // existing one keeps its own.
        const bool existed = QFileInfo(folder).isDir();
        if (existed || QDir().mkpath(folder)) {
            if (!existed)
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            path = CreateTempFileIn(folder);
        }
    }
    if (path.isEmpty() && messages)
        messages->ShowError(QString::fromLatin1(kTempFileFailedMessage));
    return path;
}

QString GetWindowsName()
{
    return QSysInfo::prettyProductName();
}

QString GetPhysicalMemoryText(const QLocale &locale)
{
    const uint64_t bytes = PhysicalMemoryBytes();
    // Rounds halves up without adding to bytes, which could overflow: 1,535 bytes give 1, 1,536
    // give 2.
    const uint64_t kb = bytes / 1024 + (bytes % 1024 >= 512 ? 1 : 0);
    return locale.toString(qulonglong(kb)) + QStringLiteral(" KB");
}

QString GetComputerNameText()
{
    return QSysInfo::machineHostName();
}

QString GetUserNameText()
{
    return LoginUserName();
}

} // namespace tamso
