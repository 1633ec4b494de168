/*
 * Gives the archive readers their shared helpers for names, dates and user texts. Tests on a
 * file's kind go from GetEntryName through LowerExtension to ArchiveKindFromPath, so they rest on
 * the name and never on the file's content. Entry paths take two separate routes: StoredEntryPath
 * gives the form kept in listings, while SafeRelativeComponents decides whether a name may be
 * created on disk at all. The helpers keep no state between calls; a "Yes to all" answer lives in
 * a flag owned by the caller.
 */
#include "scan/archives/archive_front.h"

#include "catalog/ole_date.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <QTime>

#include <algorithm>

namespace tamso {

namespace {

// Days from the OLE epoch (1899-12-30) to a calendar date.
double OleDate(const QDate &date, const QTime &time)
{
    static const QDate kEpoch(1899, 12, 30);
    const qint64 days = kEpoch.daysTo(date);
    // The fraction is the part of the day gone by: noon is 43200000 / 86400000 = 0.5.
    return static_cast<double>(days) + time.msecsSinceStartOfDay() / 86400000.0;
}

// The folders are cut off first, so a dot in a folder name does not count: "v1.2\readme" has no
// extension. Only the last dot matters, and "a.tar.ZIP" gives "zip".
QString LowerExtension(const QString &path)
{
    const QString name = GetEntryName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

} // namespace

int ArchiveKindFromPath(const QString &path)
{
    const QString ext = LowerExtension(path);
    if (ext == u"zip")
        return kArchiveZip;
    if (ext == u"rar")
        return kArchiveRar;
    if (ext == u"cab")
        return kArchiveCab;
    if (ext == u"7z")
        return kArchive7Zip;
    if (ext == u"ace")
        return kArchiveAce;
    return kArchiveNone;
}

QString ArchiveKindWord(int kind)
{
    switch (kind) {
    case kArchiveZip: return QStringLiteral("Zip");
    case kArchiveRar: return QStringLiteral("Rar");
    case kArchiveCab: return QStringLiteral("Cab");
    case kArchive7Zip: return QStringLiteral("7-Zip");
    case kArchiveAce: return QStringLiteral("Ace");
    default: return QString();
    }
}

// A kind without a word leaves an empty gap in the text, so callers pass a real archive kind.
QString ReadingArchiveStatus(int kind)
{
    return QStringLiteral("Reading ") + ArchiveKindWord(kind) + QStringLiteral(" archive...");
}

QString ArchiveObjectsStatus(int rowCount)
{
    return QString::number(rowCount) + QStringLiteral(" objects");
}

// Must accept the same extensions as the two branches of ArchiveEntryTypeText, or a caller would
// look up a type name that is then ignored, or miss one that is needed.
bool ArchiveEntryHasOwnType(const QString &entryPath)
{
    return ArchiveKindFromPath(entryPath) != kArchiveNone || LowerExtension(entryPath) == u"nfo";
}

QString ArchiveEntryTypeText(const QString &entryPath, const QString &typeByExtension)
{
    // The text is built from the extension and not from ArchiveKindWord, so "a.7z" shows "7Z
    // Archive" and not "7-Zip Archive".
    if (ArchiveKindFromPath(entryPath) != kArchiveNone)
        return LowerExtension(entryPath).toUpper() + QStringLiteral(" Archive");
    if (LowerExtension(entryPath) == u"nfo")
        return QStringLiteral("VAV Ovovar File");
    return typeByExtension;
}

QString GetEntryName(const QString &entryPath)
{
    // lastIndexOf gives -1 for a separator that is absent, so the larger index is the last
    // separator of either sort. A path that ends in one gives an empty name.
    const qsizetype cut = std::max(entryPath.lastIndexOf(u'/'), entryPath.lastIndexOf(u'\\'));
    return cut < 0 ? entryPath : entryPath.mid(cut + 1);
}

QString ReplaceQuestionText(const QString &entryPath)
{
    return QStringLiteral("This folder already contains a file named '") + GetEntryName(entryPath)
           + QStringLiteral("'.\n\nDo you want to replace the existing file?");
}

// replaceAll must be one variable for the whole extraction: YesToAll sets it here, and later calls
// then return Write without a question.
WriteDecision AskBeforeReplacing(ArchivePrompts &prompts, const QString &entryPath, bool &replaceAll)
{
    if (replaceAll)
        return WriteDecision::Write;
    switch (prompts.ConfirmReplace(ReplaceQuestionText(entryPath))) {
    case ReplaceAnswer::Yes: return WriteDecision::Write;
    case ReplaceAnswer::YesToAll: replaceAll = true; return WriteDecision::Write;
    case ReplaceAnswer::No: return WriteDecision::Skip;
    case ReplaceAnswer::Cancel: break;
    }
    return WriteDecision::Cancel;
}

QString TrimNulls(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

QString AddBackslash(const QString &path)
{
    return path.endsWith(u'\\') ? path : path + u'\\';
}

QString AddTrailingSlash(const QString &folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The date packs years since 1980, month and day; the time packs hour, minute and two-second
// steps. 0x5A21 is 45, 1, 1, so 2025-01-01, and 0x6000 is 12:00:00; together they give 45658.5. A
// zero date has month 0 and gives 0, as does a seconds field of 30 or 31, which would mean 60 or
// 62.
double DosDateTimeToDate(uint16_t dosDate, uint16_t dosTime)
{
    const QDate date(1980 + (dosDate >> 9), (dosDate >> 5) & 0x0F, dosDate & 0x1F);
    const QTime time((dosTime >> 11) & 0x1F, (dosTime >> 5) & 0x3F, (dosTime & 0x1F) * 2);
    if (!date.isValid() || !time.isValid())
        return 0;
    return OleDate(date, time);
}

double UnixTimeToDate(int64_t seconds)
{
    if (seconds == 0)
        return 0;
    return OleDateFromUnixMs(seconds * 1000);
}

QString StoredEntryPath(const QString &libraryPath)
{
    QString path = libraryPath;
    path.replace(u'/', u'\\');
    // The size test keeps a lone "\" from becoming an empty path; "a/b//" becomes "a\b".
    while (path.size() > 1 && path.endsWith(u'\\'))
        path.chop(1);
    return path;
}

QStringList SafeRelativeComponents(const QString &entryPath)
{
    // Entry names are outside input: whatever the archive says, nothing may
    // land outside the destination.  Both separators count, because names
    // made on Windows use "\" and a Linux file name may not hold one anyway.
    if (entryPath.isEmpty() || entryPath.contains(QChar(u'\0')))
        return {};
    if (entryPath.startsWith(u'/') || entryPath.startsWith(u'\\'))
        return {};
    // Refuses "C:\x" and also "C:x", which is relative to the current folder of a drive.
    if (entryPath.size() >= 2 && entryPath[1] == u':')
        return {};
    QString unified = entryPath;
    unified.replace(u'\\', u'/');
    QStringList parts;
    for (const QString &part : unified.split(u'/', Qt::SkipEmptyParts)) {
        // One ".." refuses the whole name, even "a\..\b", which would end up inside the
        // destination. Callers must treat the empty list as a refusal; a name made only of "."
        // parts gives one too.
        if (part == u"..")
            return {};
        if (part == u".")
            continue;
        parts << part;
    }
    return parts;
}

QString IncompleteListingText(const QString &path, const QString &why)
{
    return QStringLiteral("The archive '") + path + QStringLiteral("' is damaged or incomplete; it was read only in part: ") + why;
}

// Entries are appended in the order they arrive, without a check for duplicates. The vector
// belongs to the caller and must outlive the sink.
void CatalogEntrySink::AddArchiveEntry(const QString &path, int64_t size, double date)
{
    m_entries.push_back(ArchiveEntry{path, size, date});
}

} // namespace tamso
