/*
 * Takes paths apart and puts them together as plain text, without asking the file system. The
 * style passed in decides the separator, so Windows paths can be handled on any machine. The
 * functions that split a path first ignore a single trailing separator through one shared helper,
 * so "/a/b/" and "/a/b" have the same parent and name. Missing parts come back as empty text or as
 * the input itself, not as an error.
 */
#include "common/path_helpers.h"

namespace tamso {

namespace {

QStringView WithoutOneTrailing(QStringView path, QChar sep)
{
    return path.endsWith(sep) ? path.chopped(1) : path;
}

} // namespace

QString TrimAtNul(QStringView text)
{
    // Text before a NUL is returned with its spaces; trimming applies only when there is no NUL.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        return text.left(nul).toString();
    // Only spaces: a buffer padded with tabs keeps them.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin).toString();
}

QString CombinePath(QStringView folder, QStringView name, PathStyle style)
{
    // An empty folder must not add a separator, which would make a relative name absolute.
    if (folder.isEmpty())
        return name.toString();
    const QChar sep = Separator(style);
    QString out;
    out.reserve(folder.size() + 1 + name.size());
    out.append(folder);
    if (!folder.endsWith(sep))
        out.append(sep);
    out.append(name);
    return out;
}

QString RemoveBackslash(QStringView path, PathStyle style)
{
    return WithoutOneTrailing(path, Separator(style)).toString();
}

QString TrimTrailingBackslash(QStringView path, PathStyle style)
{
    // Differs from RemoveBackslash for short input: any single character, not just a separator,
    // gives "".
    if (path.size() <= 1)
        return QString();
    return RemoveBackslash(path, style);
}

QString GetParentFolder(QStringView path, bool withTrailingSeparator, PathStyle style)
{
    const QChar sep = Separator(style);
    const QStringView copy = WithoutOneTrailing(path, sep);
    const qsizetype last = copy.lastIndexOf(sep);
    // This also ends a walk upwards: "/" and "C:\" lose their only separator and have no parent.
    if (last < 0)
        return QString();
    // The parent is always shorter than path, so a walk up the parents
    // ends: only the drive rule adds a separator, and only after "X:",
    // which stood before one in path.
    QString parent = copy.left(last).toString();
    if (style == PathStyle::Windows) {
        // "C:" alone names the drive's current folder, not its root.
        const bool drive = parent.size() == 2 && parent[1] == u':';
        // "C:\a" gives "C:\" even when no trailing separator was asked for.
        if (withTrailingSeparator || drive)
            parent.append(sep);
    } else if (parent.isEmpty()) {
        // The parent of "/a" is "/" in both modes; appending here as well would give "//".
        parent = sep;
    } else if (withTrailingSeparator) {
        parent.append(sep);
    }
    return parent;
}

QString GetFileName(QStringView path, PathStyle style)
{
    const QChar sep = Separator(style);
    const QStringView copy = WithoutOneTrailing(path, sep);
    const qsizetype last = copy.lastIndexOf(sep);
    // Returns the path as given, not the shortened copy, so the root "/" is named "/" rather than
    // "".
    if (last < 0)
        return path.toString();
    return copy.mid(last + 1).toString();
}

QString GetExtension(QStringView name, PathStyle style)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1)
        return QString();
    // A dot before the last separator belongs to a folder: "x.d/readme" has no extension.
    if (dot < name.lastIndexOf(Separator(style)))
        return QString();
    return name.mid(dot + 1).toString();
}

QString GetBaseName(QStringView path, PathStyle style)
{
    if (path.trimmed().isEmpty())
        return path.toString();
    const QString name = GetFileName(path, style);
    if (name.isEmpty())
        return path.toString();
    // Only the last extension goes: "b.tar.gz" gives "b.tar".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString CompactPath(QStringView path, int maxLength, bool withTrailingSeparator, PathStyle style)
{
    const QChar sep = Separator(style);
    const QStringView head = WithoutOneTrailing(path, sep);
    const QString trailing = withTrailingSeparator ? QString(sep) : QString();
    if (maxLength >= head.size())
        return head.toString() + trailing;
    if (maxLength <= 0)
        return QString();
    const QStringView last = head.mid(head.lastIndexOf(sep) + 1);
    const QString tail = QStringLiteral("...") + sep + last.toString() + trailing;
    // Cuts from the end of the front part so the file name survives: "/home/user/docs/file.txt" at
    // 20 keeps 8 characters and gives "/home/us.../file.txt".
    if (tail.size() < maxLength)
        return head.left(maxLength - tail.size()).toString() + tail;
    if (maxLength < 3)
        return tail.right(maxLength);
    // When even the name leaves no room for a front part, its end is kept: the same path at 10
    // gives "..file.txt".
    return QStringLiteral("..") + tail.right(maxLength - 2);
}

QString SanitizeFileName(QStringView text)
{
    static constexpr char16_t kRefused[] = u"/\\:?<>|\"";
    QString out = text.toString();
    for (QChar &c : out) {
        for (char16_t r : kRefused) {
            // The array includes the literal's closing zero; testing r keeps it from counting as a
            // refused character.
            if (r && c == r) {
                c = u'_';
                break;
            }
        }
    }
    return out;
}

} // namespace tamso
