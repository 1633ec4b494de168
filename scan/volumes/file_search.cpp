/*
 * Walks a folder tree for catalog files and converts the raw times and sizes of directory entries.
 * FindCatalogFiles passes the same list and stop function down its recursion, so results gather in
 * one list and a stop keeps what was found so far.
 */
#include "scan/volumes/file_search.h"

#include "catalog/ole_date.h"

namespace tamso {

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr qint64 kFileTimeEpochOffset = 11644473600LL;
constexpr qint64 kFileTimeTicksPerSecond = 10000000LL;

bool IsCatalogFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // The text after the last dot decides: "a.TMC" matches, "a.tmc.bak" does not.
    return dot >= 0 && QStringView(name).mid(dot + 1).compare(u"tmc", Qt::CaseInsensitive) == 0;
}

} // namespace

void FindCatalogFiles(const QString &folder, bool recurse, QStringList *found,
                      const StopRequestedFn &stopRequested)
{
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    QList<DirEntry> entries;
    if (!ListDirectory(base, &entries))
        return;
    // Subfolders are set aside until the loop ends, which puts a folder's own catalogs ahead of
    // theirs.
    QStringList subfolders;
    for (const DirEntry &entry : entries) {
        if (stopRequested && stopRequested())
            return;
        if (entry.kind == DirEntry::Kind::Folder) {
            if (!entry.hidden)
                subfolders.append(entry.name);
        } else if (entry.kind == DirEntry::Kind::File && IsCatalogFileName(entry.name)) {
            found->append(base + entry.name);
        }
    }
    if (!recurse)
        return;
    for (const QString &name : subfolders) {
        if (stopRequested && stopRequested())
            return;
        FindCatalogFiles(base + name + u'/', true, found, stopRequested);
    }
}

QString CutAtNul(QString *text)
{
    const qsizetype nul = text->indexOf(QChar(0));
    if (nul >= 0)
        text->truncate(nul);
    return *text;
}

qint64 FileTimeFromUnix(qint64 seconds, qint32 nanoseconds)
{
    return (seconds + kFileTimeEpochOffset) * kFileTimeTicksPerSecond + nanoseconds / 100;
}

double FileTimeToLocalDate(qint64 fileTime)
{
    // Floor division, so times before 1970 keep their second.
    qint64 seconds = fileTime / kFileTimeTicksPerSecond;
    // Division rounds towards zero, so for -1 the quotient is 0 and the remainder -1; the step
    // down gives second -1.
    if (fileTime % kFileTimeTicksPerSecond < 0)
        --seconds;
    return OleDateFromUnixMs((seconds - kFileTimeEpochOffset) * 1000);
}

double CombineFileSize(qint32 low, qint32 high)
{
    // Without the unsigned casts a half with its top bit set would count as negative. Low -1 with
    // high 1 gives 4294967295 + 4294967296 = 8589934591.
    return double(quint32(low)) + double(quint32(high)) * 4294967296.0;
}

} // namespace tamso
