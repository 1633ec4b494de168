#include "common/disk_helpers.h"

#include "common/message_sink.h"
#include "common/path_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QStringList>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace tamso {

namespace fs = std::filesystem;

namespace {

fs::path NativePath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// Type names are asked for once per list row; the description of a MIME type
// is looked up once per type.
QString DescribeMimeType(const QMimeType &type)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    const QMutexLocker lock(&mutex);
    auto it = cache.constFind(type.name());
    if (it == cache.cend())
        it = cache.insert(type.name(), type.comment());
    return *it;
}

QString TypeNameFor(const QMimeType &type, const QString &name)
{
    if (type.isValid() && !type.isDefault())
        return DescribeMimeType(type);
    const QString ext = GetExtension(name, kNativePathStyle);
    return ext.isEmpty() ? QStringLiteral("File") : ext.toUpper() + QStringLiteral(" File");
}

// mkdir of one folder: 0 when a folder stands there afterwards.
int MakeOneFolder(const QString &path)
{
    std::error_code ec;
    fs::create_directory(NativePath(path), ec);
    return ec ? ec.value() : 0;
}

} // namespace

bool PathExists(const QString &path, MessageSink *messages)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        return true;
    if (messages)
        messages->ShowWarning(QString::fromLatin1(kPathNotFoundMessage));
    return false;
}

QString GetLongPath(const QString &path)
{
    // The full spelling of the path the user chose: links are not resolved,
    // so a catalog opened through a linked folder keeps that folder.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString GetTypeNameByExtension(const QString &name)
{
    static const QMimeDatabase db;
    const QString fileName = GetFileName(name, kNativePathStyle);
    return TypeNameFor(db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension), fileName);
}

QString GetFileTypeName(const QString &path)
{
    static const QMimeDatabase db;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QString();
    return TypeNameFor(db.mimeTypeForFile(info), info.fileName());
}

int CreateDirectoryPath(QString &path)
{
    if (path.isEmpty())
        return 0;
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    int error = MakeOneFolder(path);
    if (error != ENOENT)
        return error;

    // A parent is missing: find the deepest one that exists (or can be made),
    // then make the rest downwards.
    const QStringList parts = path.split(u'/');
    qsizetype k = parts.size() - 2;
    for (; k >= 0; --k) {
        const QString prefix = parts.mid(0, k + 1).join(u'/');
        if (prefix.isEmpty())
            break; // the root of an absolute path
        error = MakeOneFolder(prefix);
        if (error == 0)
            break;
        if (error != ENOENT)
            return error;
    }
    QString current = k >= 0 ? parts.mid(0, k + 1).join(u'/') : QString();
    for (qsizetype i = k + 1; i < parts.size(); ++i) {
        if (i > 0)
            current += u'/';
        current += parts[i];
        error = MakeOneFolder(current);
        if (error != 0)
            return error;
    }
    return 0;
}

QString GetCurrentFolder(bool withTrailingSeparator)
{
    QString folder = QDir::currentPath();
    if (withTrailingSeparator && !folder.endsWith(u'/'))
        folder.append(u'/');
    return folder;
}

bool ClearReadOnly(const QString &path, MessageSink *messages)
{
    std::error_code ec;
    const fs::path native = NativePath(path);
    const fs::file_status status = fs::status(native, ec);
    if (!ec && (status.permissions() & fs::perms::owner_write) == fs::perms::none)
        fs::permissions(native, fs::perms::owner_write, fs::perm_options::add, ec);
    if (!ec && !fs::exists(status))
        ec = std::make_error_code(std::errc::no_such_file_or_directory);
    if (!ec)
        return true;
    if (messages)
        messages->ShowWarning(QString::fromStdString(ec.message()) + u'.');
    return false;
}

} // namespace tamso
