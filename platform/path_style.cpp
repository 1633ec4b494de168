/*
 * Tells Windows paths from POSIX ones by their first characters and compares paths under the case
 * rule of the given style.
 */
#include "platform/path_style.h"

namespace tamso {

PathStyle DetectPathStyle(QStringView root)
{
    if (root.size() >= 2 && root[1] == u':' && root[0].isLetter() && root[0].unicode() < 0x80)
        return PathStyle::Windows;
    if (root.startsWith(u"\\\\"))
        return PathStyle::Windows;
    return PathStyle::Posix;
}

bool PathsEqual(QStringView a, QStringView b, PathStyle style)
{
    return a.compare(b, PathCase(style)) == 0;
}

bool PathIsAtOrBelow(QStringView path, QStringView folder, PathStyle style)
{
    // A plain prefix test: without the trailing separator on folder, "/a/b" would also match
    // "/a/bc".
    return path.startsWith(folder, PathCase(style));
}

} // namespace tamso
