// Taking paths apart and putting them together, without touching the disk.
//
// Every helper works on the text alone and is told the path style: a catalog
// made here holds POSIX paths ("/" separator, case matters), one made by the
// Windows program holds "X:\...\" paths ("\" separator, case does not).  The
// helpers keep the quirks callers rely on, for example that the parent of
// "C:\dir" is "C:\" (a bare drive letter gets its backslash back) and that the
// name of a root is the root itself.
#pragma once

#include "platform/path_style.h"

#include <QString>
#include <QStringView>

namespace tamso {

// The text before the first NUL; "" when it starts with NUL; with no NUL at
// all, the text without leading and trailing spaces.  Used on buffers that
// other code filled with a fixed length.
QString TrimAtNul(QStringView text);

// folder + separator + name, with no second separator when the folder already
// ends with one; the name alone when the folder is empty.
QString CombinePath(QStringView folder, QStringView name, PathStyle style);

// The path without one trailing separator.
QString RemoveBackslash(QStringView path, PathStyle style);

// "" for a text of one character or none; else as RemoveBackslash.
QString TrimTrailingBackslash(QStringView path, PathStyle style);

// The folder holding the path's last component, with a trailing separator
// when asked.  "" when the path has no separator (or is a root).  Windows
// style: a two-character result such as "C:" always gets its "\".  POSIX
// style: the parent of "/dir" is "/" (the root keeps its separator).
QString GetParentFolder(QStringView path, bool withTrailingSeparator, PathStyle style);

// The last component: "sub" for ".../sub/"; a bare name or a root ("C:\",
// "/") gives itself.
QString GetFileName(QStringView path, PathStyle style);

// The text after the last "." of the last component, "" when there is none or
// the dot ends the text.  The case is kept.
QString GetExtension(QStringView name, PathStyle style);

// The last component without the text from its last "." on ("file.tar.gz"
// gives "file.tar", ".profile" gives ""); an empty or blank path, or one
// without a last component, is returned unchanged.
QString GetBaseName(QStringView path, PathStyle style);

// The path shortened for a label to at most maxLength characters (one more
// when a trailing separator is asked for and the path fits): the start of the
// path, "...", and the last component, as in "C:\Progr...\catalogs".
QString CompactPath(QStringView path, int maxLength, bool withTrailingSeparator, PathStyle style);

// The text with each of / \ : ? < > | and the double quote replaced by "_";
// the length never changes ("*" is kept).
QString SanitizeFileName(QStringView text);

} // namespace tamso
