/*
 * Derives the names and folders of a split from the text of a path alone, so that the splitting
 * and the batch text agree on them.
 */
#include "splitter/part_names.h"

#include "companion/companion.h"

namespace tamso::splitter {

QString CombinePath(const QString &folder, const QString &name)
{
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

QString GetFileName(const QString &path)
{
    QString p = path;
    // "/a/b/" gives "b", and "/" alone gives an empty name.
    if (p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    return slash < 0 ? p : p.mid(slash + 1);
}

QString StripExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    // A dot before the last slash belongs to a folder: "/a.b/film" has no extension and leads to
    // its parent folder.
    if (dot >= 0 && slash < dot)
        return path.left(dot);
    return companion::GetParentFolder(path, false);
}

QString PartPath(const QString &base, qint64 partNumber)
{
    return base + u'.' + QString::number(partNumber);
}

QString BatchPath(const QString &base)
{
    return base + QStringLiteral(".bat");
}

} // namespace tamso::splitter
