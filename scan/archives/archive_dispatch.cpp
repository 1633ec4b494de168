/*
 * Picks the reader or extractor for an archive kind and hands the caller's sink and prompts on to
 * it. An unknown kind yields a default ArchiveResult without the sink or prompts being called.
 */
#include "scan/archives/archive_front.h"

#include "scan/archives/ace_archive.h"
#include "scan/archives/cab_archive.h"
#include "scan/archives/rar_archive.h"
#include "scan/archives/zip7_archive.h"

namespace tamso {

ArchiveResult ListArchive(int kind, const QString &path, ArchiveEntrySink &sink, ArchivePrompts &prompts)
{
    switch (kind) {
    // Zip and 7-Zip share one implementation, which gets the kind as an argument.
    case kArchiveZip:
    case kArchive7Zip: return List7Zip(path, sink, prompts, kind);
    case kArchiveRar: return ListRar(path, sink, prompts);
    case kArchiveCab: return ListCab(path, sink, prompts);
    case kArchiveAce: return ListAce(path, sink, prompts);
    default: return ArchiveResult{};
    }
}

ArchiveResult ExtractArchive(int kind, const QString &archivePath, QString &destination, const QString &entry,
                             ArchivePrompts &prompts)
{
    switch (kind) {
    case kArchiveZip:
    case kArchive7Zip: return Extract7Zip(archivePath, destination, entry, prompts, kind);
    case kArchiveRar: return ExtractRar(archivePath, destination, entry, prompts);
    // Extract returns just a bool here, so the result is put together by hand, and the error text
    // is fetched while cab still exists.
    case kArchiveCab: {
        cUnCab cab(prompts);
        cab.CabName = archivePath;
        ArchiveResult result;
        result.ok = cab.Extract(entry, destination, QString());
        result.complete = result.ok;
        if (!result.ok)
            result.message = cab.LastError().description;
        return result;
    }
    // An empty entry is turned into "*.*", which stands for the whole archive. The options keep
    // their defaults, so unace is looked up on the search path.
    case kArchiveAce: return ExtractAce(archivePath, entry.isEmpty() ? QStringLiteral("*.*") : entry, destination, prompts);
    default: return ArchiveResult{};
    }
}

} // namespace tamso
