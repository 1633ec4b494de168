// Writing a file whole: the bytes go to a temporary file beside it, which
// replaces the file only once everything is written and flushed, so a full
// disc or a cut write never leaves half a file where a good one stood (links
// and permissions of the old file are kept, as QSaveFile keeps them).
#pragma once

#include <QByteArrayView>
#include <QString>

#include <initializer_list>

namespace tamso {

// Writes the parts one after the other as the new content of path.  False,
// with the reason in error when given, if anything failed; the old file is
// then untouched.
bool WriteWholeFile(const QString &path, std::initializer_list<QByteArrayView> parts, QString *error = nullptr);

} // namespace tamso
