#include "scan/volumes/file_search.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace tamso {

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr qint64 kFileTimeEpochOffset = 11644473600LL;
constexpr qint64 kFileTimeTicksPerSecond = 10000000LL;

bool IsCatalogFileName(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && QStringView(name).mid(dot + 1).compare(u"tmc", Qt::CaseInsensitive) == 0;
}

// An OLE date keeps the day as its whole part and the time of day as its
// fraction; before 1899-12-30 the whole part is negative while the fraction
// still counts forward from midnight, so the two are subtracted.
double OleDateOf(const QDate &date, const QTime &time)
{
    static const QDate kOleEpoch(1899, 12, 30);
    const double days = double(kOleEpoch.daysTo(date));
    const double fraction = double(time.msecsSinceStartOfDay() / 1000) / 86400.0;
    return days >= 0 ? days + fraction : days - fraction;
}

} // namespace

void FindCatalogFiles(const QString &folder, bool recurse, QStringList *found,
                      const StopRequestedFn &stopRequested)
{
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    QList<DirEntry> entries;
    if (!ListDirectory(base, &entries))
        return;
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
    if (fileTime % kFileTimeTicksPerSecond < 0)
        --seconds;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds - kFileTimeEpochOffset, Qt::LocalTime);
    return OleDateOf(local.date(), local.time());
}

double CombineFileSize(qint32 low, qint32 high)
{
    return double(quint32(low)) + double(quint32(high)) * 4294967296.0;
}

} // namespace tamso
