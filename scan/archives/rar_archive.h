// RAR archives (versions 4 and 5): listing into the catalog or the archive
// view, and extraction of all entries or one, with the next-volume and
// password questions put through ArchivePrompts.
#pragma once

#include "scan/archives/archive_front.h"

#include <QStringList>

namespace tamso {

// Error codes of the RAR interface and their texts.
enum RarErrorCode : int {
    kRarEndArchive = 10,
    kRarNoMemory = 11,
    kRarBadData = 12,
    kRarBadArchive = 13,
    kRarUnknownFormat = 14,
    kRarEOpen = 15,
    kRarECreate = 16,
    kRarEClose = 17,
    kRarERead = 18,
    kRarEWrite = 19,
    kRarSmallBuf = 20,
};

// "Error [" + name + "] : " + the code's text + ".".
QString GetRarErrorText(int code, const QString &name);

// Lists entries with a size above 0 (folders and empty files are left
// out).  A file that does not open gives the "Unable to open" box and
// false.  When a volume of a set is missing the next-volume question names
// the expected file; its answer is used and the listing goes on; Cancel ends
// the listing quietly, marked incomplete.
ArchiveResult ListRar(const QString &path, ArchiveEntrySink &sink, ArchivePrompts &prompts);

// Extracts entry ("" for all; otherwise the whole path, case-sensitive)
// into destination (a trailing "/" is added, in the caller's variable too).
// Existing files bring the replace question.  Encrypted entries cannot be
// decrypted here and end the extraction with a message naming the entry.
ArchiveResult ExtractRar(const QString &archivePath, QString &destination, const QString &entry,
                         ArchivePrompts &prompts);

// The volumes of a set that lie beside the first one, in order: the given
// path, then "name.partN.rar" or "name.r00", "name.r01"... while they exist.
QStringList FindRarVolumes(const QString &firstVolume);
// The file name the volume after this one has.
QString NextRarVolumeName(const QString &volume);
// True when the archive's main header marks it as one volume of a set.
bool IsRarVolume(const QString &path);

// The size and CRC each entry's data must have, by entry index over the
// volumes given, as the file headers say (a file split over volumes counts
// once, with the CRC of its last part, the whole file's).
std::vector<EntryDataCheck> RarDataChecks(const QStringList &volumes);

// How a RAR file ends, read from its own block chain: libarchive takes a
// file that stops between two blocks for a whole one, so the end-of-archive
// block is looked for here.  RAR 1.5-2.x wrote no end block; for those
// (and for self-extractors) the answer is Unknown.
enum class RarTail { Whole, MoreVolumes, CutShort, Unknown };
RarTail CheckRarTail(const QString &path);

} // namespace tamso
