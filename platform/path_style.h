// The two kinds of path a catalog can hold.
//
// A catalog made here stores POSIX paths ("/media/anna/PHOTOS/", every folder
// ending with "/").  A catalog made by the Windows program stores "X:\...\" or
// "\\server\share\...\" paths.  The style is decided once, from the catalog's
// root folder, and every path helper is told which one it is working in:
// the separator differs, and so does case: POSIX names differ by case,
// Windows names do not.
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace tamso {

enum class PathStyle { Posix, Windows };

// The style of a catalog's root folder path.  Drive-letter roots ("C:\",
// "c:") and UNC roots ("\\server\share\") are Windows; anything else is POSIX.
PathStyle DetectPathStyle(QStringView rootFolder);

constexpr QChar Separator(PathStyle style)
{
    return style == PathStyle::Windows ? QChar(u'\\') : QChar(u'/');
}

constexpr Qt::CaseSensitivity PathCase(PathStyle style)
{
    return style == PathStyle::Windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// Whole-path equality under the style's case rule.
bool PathsEqual(QStringView a, QStringView b, PathStyle style);

// True when path lies at or below folder (folder given with its trailing
// separator, as catalog folders are).
bool PathIsAtOrBelow(QStringView path, QStringView folder, PathStyle style);

// The style of paths on this machine.
constexpr PathStyle kNativePathStyle = PathStyle::Posix;

} // namespace tamso
