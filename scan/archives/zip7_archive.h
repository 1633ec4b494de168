// ZIP and 7-Zip archives: listing into the catalog or the archive view, and
// extraction of all entries or one.
#pragma once

#include "scan/archives/archive_front.h"

namespace tamso {

// Lists every entry, folders included.  In the view a file that is no
// readable archive gives the "Unable to open" box and false; during a scan
// it gives true with nothing listed (result.complete is false).  A listing
// cut short by damage keeps the entries read so far and reports the damage
// through prompts (collected during a scan).  kind (kArchiveZip or
// kArchive7Zip) picks the one format the file is opened with; by default it
// follows the file's extension.  7-Zip files are listed in a worker process
// of bounded memory and time: a hostile header costs a message, not the
// program.
ArchiveResult List7Zip(const QString &path, ArchiveEntrySink &sink, ArchivePrompts &prompts,
                       int kind = kArchiveNone);

// Extracts entry ("" for all; a folder entry brings what lies below it)
// into destination, which is created when missing and gets its trailing
// "/" in the caller's variable too.  Existing files are replaced.  Encrypted
// ZIP entries ask for the password; refused and failed entries are named in
// one error box.  True when every wanted entry was written.
ArchiveResult Extract7Zip(const QString &archivePath, QString &destination, const QString &entry,
                          ArchivePrompts &prompts, int kind = kArchiveNone);

// The box text for a file that is no readable archive.
QString NotAnArchiveText(const QString &path, const QString &kindWord);

} // namespace tamso
