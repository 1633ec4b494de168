/*
 * Works on paths as plain text, leaving links, ".." and doubled slashes unresolved; PathExists
 * alone asks the disk.
 */
#include "companion/companion.h"

#include <QFile>

#include <sys/stat.h>

namespace tamso::companion {

QString CompactPath(const QString &path, int maxLength, bool trailingSlash)
{
    if (path.size() <= maxLength)
        return path;
    QString head = path;
    if (head.endsWith(u'/'))
        head.chop(1);
    const QString slash = trailingSlash ? QStringLiteral("/") : QString();
    if (head.size() <= maxLength)
        return head + slash;
    if (maxLength <= 0)
        return {};
    // With maxLength 20, "/home/anna/Documents/March" has the 9-character tail ".../March", which
    // leaves 11 for the start: "/home/anna/.../March".
    const QString tail = QStringLiteral(".../") + head.mid(head.lastIndexOf(u'/') + 1) + slash;
    if (tail.size() < maxLength)
        return head.left(maxLength - tail.size()) + tail;
    // No room for any of the start, so the end of the tail is kept: at maxLength 8, ".../March"
    // becomes "../March".
    if (maxLength > 2)
        return QStringLiteral("..") + tail.right(maxLength - 2);
    return tail.right(maxLength);
}

QString GetParentFolder(const QString &path, bool trailingSlash)
{
    QString p = path;
    if (p.endsWith(u'/'))
        p.chop(1);
    // The root "/" is already chopped to nothing here, so its parent is "", while "/x" finds its
    // slash at 0.
    const qsizetype slash = p.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return p.left(slash) + (trailingSlash ? QStringLiteral("/") : QString());
}

bool PathExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat st;
    // Any lstat failure counts as absent, including a folder above that may not be searched.
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString SanitizeFileName(const QString &name)
{
    QString out = name;
    for (QChar &c : out) {
        switch (c.unicode()) {
        case u'/': case u'\\': case u':': case u'?': case u'<': case u'>': case u'|': case u'"':
            c = u'_';
            break;
        default:
            break;
        }
    }
    return out;
}

QString CombinePath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace tamso::companion
