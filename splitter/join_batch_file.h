// The batch file that joins the parts of a split again on Windows.
//
// It runs in the folder that holds it and the parts, and joins them with the
// command interpreter's byte-for-byte copy under the split file's name:
//
//   @echo off
//   echo:
//   echo Assembling files ...
//   echo:
//   copy /b "film.avi.1"+"film.avi.2"+"film.avi.3" "film.avi"
//
// and, when the parts are to be deleted after joining:
//
//   for %%F in ("film.avi") do if not "%%~zF"=="3000000" exit /b 1
//   del "film.avi.1"
//   del "film.avi.2"
//   del "film.avi.3"
//   del "film.avi.bat"
//
// Lines end in CR LF.  Notes on the text:
// - The deletions run only when the joined file has the length of the split
//   file: a missing part, a full disk or a copy run from the wrong folder
//   must never cost the user the parts.
// - "%" in a name is written "%%": the interpreter expands "%...%" even
//   inside quotes.  Everything else the interpreter treats specially (&, |,
//   <, >, ^, parentheses, spaces) is inert inside the quotes.
// - A copy line the interpreter would refuse as too long is continued on
//   further lines that append to the joined file
//   (copy /b "film.avi"+"film.avi.571"+... "film.avi"), which gives the same
//   bytes.
// - The text is UTF-8; a name outside ASCII is preceded by a switch of the
//   console to UTF-8 so that the interpreter reads the names as written.
// - A name that Windows cannot hold (a double quote, * ?, a path separator,
//   a colon, < > |, a control character) cannot be quoted safely: a quote
//   would end the quoting and let the rest of the name run as commands, and
//   * or ? would make "del" remove other files.  Such names are refused.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace tamso::splitter {

// False when the name cannot be written into a join batch file (see above).
bool NameFitsJoinBatch(const QString &name);

// The whole batch text for `parts` parts of the file `name` whose joined
// length is joinedBytes.  The name must fit (NameFitsJoinBatch).
QByteArray JoinBatchText(const QString &name, qint64 parts, qint64 joinedBytes,
                         bool deleteAfterJoin);

// Writes the batch text to path, replacing any file there only once the new
// text is complete.  Returns "" on success, else the reason.
QString JoinBatchFile(const QString &path, const QString &name, qint64 parts,
                      qint64 joinedBytes, bool deleteAfterJoin);

// The interpreter refuses command lines over 8191 characters; copy lines are
// kept to this many bytes, which is never fewer than the characters the
// interpreter sees.
inline constexpr qsizetype kLongestBatchLine = 8000;

} // namespace tamso::splitter
