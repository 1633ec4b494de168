#include "catalog/search_engine.h"

#include "catalog/catalog_file.h"
#include "catalog/ole_date.h"
#include "common/path_helpers.h"
#include "common/size_text.h"

#include <QBuffer>
#include <QDateTime>
#include <QSaveFile>
#include <QStringList>

#include <cmath>

namespace tamso {

namespace {

// An OLE date's day and time: the integer part counts days from 1899-12-30
// and the fraction is the time of day even for negative dates, so -1.25 is
// 1899-12-29 06:00, later than -1.0.  This maps a date onto a line.
double Linear(double oleDate)
{
    const double day = std::trunc(oleDate);
    return day + std::fabs(oleDate - day);
}

QString DateCell(double oleDate, const QLocale &locale)
{
    const QDateTime dt = DateTimeFromOleDate(oleDate);
    if (!dt.isValid())
        return QString();
    return locale.toString(dt.date(), QLocale::ShortFormat) + u' ' + locale.toString(dt.time(), QLocale::LongFormat);
}

class NoProgress final : public SearchProgress {
public:
    void SetFolderRange(int) override {}
    void SetFolder(int) override {}
    bool ShouldStop() override { return false; }
};

} // namespace

bool MatchSizeFilter(const SizeFilter &filter, int64_t bytes)
{
    const int64_t kb = bytes / 1024;
    switch (filter.kind) {
    case kFilterAny: return true;
    case kFilterEqual: return kb == filter.bound1KB;
    case kFilterAtLeast: return kb >= filter.bound1KB;
    case kFilterAtMost: return kb <= filter.bound1KB;
    case kFilterBetween: return kb >= filter.bound1KB && kb <= filter.bound2KB;
    default: return false;
    }
}

bool MatchDateFilter(const DateFilter &filter, double oleDate)
{
    if (filter.kind == kFilterAny)
        return true;
    if (!std::isfinite(oleDate))
        return false;
    const double at = Linear(oleDate);
    switch (filter.kind) {
    case kFilterEqual: return std::trunc(oleDate) == std::trunc(filter.bound1);
    case kFilterAtLeast: return at >= Linear(filter.bound1);
    case kFilterAtMost: return at <= Linear(filter.bound1);
    case kFilterBetween: return at >= Linear(filter.bound1) && at <= Linear(filter.bound2);
    default: return false;
    }
}

bool SearchRecord(const CatalogRecord &record, const QString &catalogPath, const SearchRequest &request,
                  std::vector<SearchResultRow> &results, SearchProgress *progress)
{
    if (request.searchText.trimmed().isEmpty())
        return false;
    NoProgress quiet;
    SearchProgress &p = progress ? *progress : quiet;
    const QueryMatcher matcher(ParseQuery(request.searchText), request.method, request.threshold);
    if (matcher.empty())
        return false;
    if (p.ShouldStop())
        return true;

    const CatalogHeader &header = record.header;
    const int lastFolder = static_cast<int>(record.folders.size()) - 1;
    p.SetFolderRange(lastFolder);
    p.SetFolder(0);
    const bool foldersPossible = request.size.kind == kFilterAny;
    const PathStyle style = record.folders.empty() ? kNativePathStyle : DetectPathStyle(record.folders[0].path);

    auto baseRow = [&](bool isFolder) {
        SearchResultRow row;
        row.isFolder = isFolder;
        row.catalogPath = catalogPath;
        row.volumeLabel = header.volumeLabel;
        row.volumeName = header.volumeName;
        return row;
    };

    for (int f = 0; f <= lastFolder; ++f) {
        if (p.ShouldStop())
            return true;
        p.SetFolder(f);
        const FolderEntry &folder = record.folders[static_cast<std::size_t>(f)];

        if (foldersPossible && MatchDateFilter(request.date, folder.date)) {
            const QString name = GetFileName(folder.path, style);
            if ((request.inFolderName && matcher.Matches(name))
                || (request.inComment && matcher.Matches(folder.comment))) {
                SearchResultRow row = baseRow(true);
                row.entryPath = folder.path;
                row.name = name;
                row.folderPath = GetParentFolder(folder.path, true, style);
                row.date = folder.date;
                row.comment = folder.comment;
                results.push_back(std::move(row));
            }
        }

        for (const FileEntry &file : folder.files) {
            if (p.ShouldStop())
                return true;
            if (!MatchDateFilter(request.date, file.date))
                continue;
            const uint64_t bytes = ParseSizeText(file.size);
            if (!MatchSizeFilter(request.size, static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX))))
                continue;
            bool hit = (request.inFileName && matcher.Matches(file.name))
                || (request.inComment && matcher.Matches(file.comment));
            if (!hit && request.inArchive) {
                // The first entry whose path matches decides, by its own date
                // and size.
                for (const ArchiveEntry &entry : file.archiveEntries) {
                    if (matcher.Matches(entry.path)) {
                        hit = MatchDateFilter(request.date, entry.date) && MatchSizeFilter(request.size, entry.size);
                        break;
                    }
                }
            }
            if (!hit && request.inMp3)
                hit = matcher.Matches(file.title) || matcher.Matches(file.artist) || matcher.Matches(file.album);
            if (!hit)
                continue;
            SearchResultRow row = baseRow(false);
            row.entryPath = folder.path + file.name;
            row.name = file.name;
            row.folderPath = folder.path;
            row.sizeText = file.size;
            row.date = file.date;
            row.comment = file.comment;
            row.pictureDate = file.pictureDate;
            row.dimensions = file.dimensions;
            row.duration = file.duration;
            row.title = file.title;
            row.artist = file.artist;
            row.album = file.album;
            results.push_back(std::move(row));
        }
    }
    return true;
}

bool SearchCatalog(const QString &catalogPath, const SearchRequest &request, Prompts &prompts,
                   const QByteArray &cipherKey, std::vector<SearchResultRow> &results, SearchProgress *progress)
{
    if (request.searchText.trimmed().isEmpty())
        return false;
    if (!CheckCatalogFile(catalogPath, false, request.skipProtected, prompts, cipherKey))
        return false;
    CatalogRecord record;
    QString noThumbnails;
    if (!ReadCatalogFile(catalogPath, record, noThumbnails, true))
        return false;
    return SearchRecord(record, catalogPath, request, results, progress);
}

QString SearchResultCell(const SearchResultRow &row, QStringView key, const QLocale &locale)
{
    auto is = [&](const char *k) { return key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    if (is("name"))
        return row.name;
    if (is("size"))
        return row.isFolder ? QString() : FormatSizeKB(row.sizeText, locale);
    if (is("date"))
        return DateCell(row.date, locale);
    if (is("path"))
        return row.folderPath;
    if (is("catalog"))
        return GetFileName(row.catalogPath, kNativePathStyle);
    if (is("volume"))
        return row.volumeName + QStringLiteral(" <") + row.volumeLabel + u'>';
    if (is("comment"))
        return row.comment;
    if (row.isFolder)
        return QString();
    if (is("datepic")) {
        // The picture date is stored as text; only a text that reads as a
        // date is shown, in the same form as the file date.
        for (const QString &format : {QStringLiteral("yyyy:MM:dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
            const QDateTime dt = QDateTime::fromString(row.pictureDate.trimmed(), format);
            if (dt.isValid())
                return locale.toString(dt.date(), QLocale::ShortFormat) + u' '
                    + locale.toString(dt.time(), QLocale::LongFormat);
        }
        const QDateTime dt = locale.toDateTime(row.pictureDate.trimmed(), QLocale::ShortFormat);
        return dt.isValid() ? locale.toString(dt.date(), QLocale::ShortFormat) + u' '
                                  + locale.toString(dt.time(), QLocale::LongFormat)
                            : QString();
    }
    if (is("dimensions"))
        return row.dimensions;
    if (is("duration"))
        return row.duration;
    if (is("title"))
        return row.title;
    if (is("artis"))
        return row.artist;
    if (is("album"))
        return row.album;
    return QString();
}

QString CsvField(const QString &field, QChar separator)
{
    if (!field.contains(separator) && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString quoted = field;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool SaveSearchResults(const QString &path, const std::vector<SearchResultColumn> &columns,
                       const std::vector<SearchResultRow> &rows, const LogHeaderContext &context, QString *error)
{
    const QString ext = path.section(u'/', -1).contains(u'.') ? path.section(u'.', -1).toLower() : QString();
    const QLocale &locale = context.locale;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    auto line = [&](const QString &text) { buffer.write(text.toUtf8() + "\r\n"); };
    if (ext == QLatin1String("csv")) {
        QStringList captions;
        for (const auto &c : columns)
            captions << CsvField(c.caption.toUpper());
        line(captions.join(u';'));
        for (const auto &row : rows) {
            QStringList fields;
            for (const auto &c : columns)
                fields << CsvField(SearchResultCell(row, c.key, locale));
            line(fields.join(u';'));
        }
    } else if (ext == QLatin1String("txt")) {
        WriteLogHeader(buffer, QStringLiteral("Search Report"), false, context);
        for (const auto &row : rows) {
            line(QStringLiteral("  < ") + row.name + QStringLiteral(" >"));
            for (std::size_t i = 1; i < columns.size(); ++i) {
                // Caption from column 5, value from column 35 (1-based); a
                // caption reaching past column 34 puts the value below it.
                QString text = QString(4, u' ') + columns[i].caption + u':';
                if (text.size() > 34) {
                    line(text);
                    text.clear();
                }
                line(text.leftJustified(34, u' ') + SearchResultCell(row, columns[i].key, locale));
            }
            line(QString());
        }
        WriteLogFooter(buffer);
    }
    buffer.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tamso
