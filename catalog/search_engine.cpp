#include "catalog/search_engine.h"

#include "catalog/catalog_file.h"
#include "catalog/ole_date.h"
#include "catalog/record_io.h"
#include "platform/text_codec.h"
#include "common/path_helpers.h"
#include "common/size_text.h"

#include <QBuffer>
#include <QDateTime>
#include <QSaveFile>
#include <QStringList>

#include <bit>
#include <cmath>
#include <optional>
#include <cstring>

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

namespace {

// The walk below reads a million fields per search: a cursor of its own,
// inlined, with one bound check per field and a sticky failure like
// ByteCursor's.
struct WalkCursor {
    const unsigned char *p;
    const unsigned char *end;
    bool ok = true;

    bool Need(std::size_t n)
    {
        if (ok && static_cast<std::size_t>(end - p) >= n)
            return true;
        ok = false;
        return false;
    }
    std::string_view Text()
    {
        if (!Need(2))
            return {};
        const std::size_t n = static_cast<std::size_t>(p[0]) | (static_cast<std::size_t>(p[1]) << 8);
        p += 2;
        if (!Need(n))
            return {};
        std::string_view v(reinterpret_cast<const char *>(p), n);
        p += n;
        return v;
    }
    template <typename T>
    T Read()
    {
        T v{};
        if (Need(sizeof(T))) {
            std::memcpy(&v, p, sizeof(T)); // the files are little-endian, like this machine
            p += sizeof(T);
        }
        return v;
    }
    void Skip(std::size_t n)
    {
        if (Need(n))
            p += n;
    }
    // An array descriptor: 0 dimensions, or 1 with a count whose elements of
    // at least minBytes each can still follow and a lower bound of 0.
    bool ArrayHead(std::size_t minBytes, uint32_t &count)
    {
        count = 0;
        const uint16_t dims = Read<uint16_t>();
        if (!ok || dims == 0)
            return ok;
        const uint32_t n = Read<uint32_t>();
        const int32_t lower = Read<int32_t>();
        if (!ok || dims != 1 || lower != 0 || n > static_cast<std::size_t>(end - p) / minBytes) {
            ok = false;
            return false;
        }
        count = n;
        return true;
    }
};

static_assert(std::endian::native == std::endian::little, "record fields are read in place");

QString Text(std::string_view bytes)
{
    return DecodeRecordText(bytes);
}

enum class WalkEnd { Done, Stopped, Damaged };

// Searches a serialised record (the expanded body of a catalog file) as it
// lies in memory: texts are decoded only for the entries that match, so a
// search costs little more than expanding the body.  Rows go to found.
WalkEnd SearchSerialisedRecord(const QByteArray &body, const CatalogHeader &header, const QString &catalogPath,
                               const SearchRequest &request, const QueryMatcher &matcher,
                               std::vector<SearchResultRow> &found, SearchProgress &p)
{
    const auto *start = reinterpret_cast<const unsigned char *>(body.constData());
    WalkCursor in{start, start + body.size()};
    // The header inside the body repeats the outer one, which counts.
    in.Skip(4);
    for (int i = 0; i < 7; ++i)
        in.Text();
    in.Skip(16);
    in.Text();
    in.Text();
    uint32_t folderCount = 0;
    if (!in.ArrayHead(14, folderCount))
        return WalkEnd::Damaged;
    p.SetFolderRange(static_cast<int>(folderCount) - 1);
    p.SetFolder(0);
    const bool foldersPossible = request.size.kind == kFilterAny;
    const bool sizeFiltered = request.size.kind != kFilterAny;
    PathStyle style = kNativePathStyle;

    auto baseRow = [&](bool isFolder) {
        SearchResultRow row;
        row.isFolder = isFolder;
        row.catalogPath = catalogPath;
        row.volumeLabel = header.volumeLabel;
        row.volumeName = header.volumeName;
        return row;
    };

    for (uint32_t f = 0; f < folderCount; ++f) {
        if (p.ShouldStop())
            return WalkEnd::Stopped;
        p.SetFolder(static_cast<int>(f));
        const QString folderPath = Text(in.Text());
        if (f == 0)
            style = DetectPathStyle(folderPath);
        const double folderDate = in.Read<double>();
        const std::string_view folderComment = in.Text();
        uint32_t fileCount = 0;
        if (!in.ArrayHead(44, fileCount))
            return WalkEnd::Damaged;

        if (foldersPossible && MatchDateFilter(request.date, folderDate)) {
            const QString name = GetFileName(folderPath, style);
            if ((request.inFolderName && matcher.Matches(name))
                || (request.inComment && matcher.MatchesRecordText(folderComment))) {
                SearchResultRow row = baseRow(true);
                row.entryPath = folderPath;
                row.name = name;
                row.folderPath = GetParentFolder(folderPath, true, style);
                row.date = folderDate;
                row.comment = Text(folderComment);
                found.push_back(std::move(row));
            }
        }

        for (uint32_t i = 0; i < fileCount; ++i) {
            if (p.ShouldStop())
                return WalkEnd::Stopped;
            const std::string_view name = in.Text();
            const std::string_view size = in.Text();
            const double date = in.Read<double>();
            std::string_view texts[7]; // comment, picture date, dimensions, duration, title, artist, album
            for (auto &t : texts)
                t = in.Text();
            uint32_t entryCount = 0;
            if (!in.ArrayHead(18, entryCount))
                return WalkEnd::Damaged;
            const unsigned char *entriesAt = in.p;
            for (uint32_t e = 0; e < entryCount; ++e) {
                in.Text();
                in.Skip(16);
            }
            in.Skip(16);
            if (!in.ok)
                return WalkEnd::Damaged;

            if (!MatchDateFilter(request.date, date))
                continue;
            if (sizeFiltered) {
                const uint64_t bytes = ParseSizeText(Text(size));
                if (!MatchSizeFilter(request.size, static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX))))
                    continue;
            }
            bool hit = (request.inFileName && matcher.MatchesRecordText(name))
                || (request.inComment && matcher.MatchesRecordText(texts[0]));
            if (!hit && request.inArchive && entryCount > 0) {
                // The first entry whose path matches decides, by its own
                // date and size.
                WalkCursor entries{entriesAt, in.p};
                for (uint32_t e = 0; e < entryCount; ++e) {
                    const std::string_view path = entries.Text();
                    const int64_t entrySize = CurrencyToBytes(entries.Read<int64_t>());
                    const double entryDate = entries.Read<double>();
                    if (matcher.MatchesRecordText(path)) {
                        hit = MatchDateFilter(request.date, entryDate) && MatchSizeFilter(request.size, entrySize);
                        break;
                    }
                }
            }
            if (!hit && request.inMp3)
                hit = matcher.MatchesRecordText(texts[4]) || matcher.MatchesRecordText(texts[5])
                    || matcher.MatchesRecordText(texts[6]);
            if (!hit)
                continue;
            SearchResultRow row = baseRow(false);
            row.name = Text(name);
            row.entryPath = folderPath + row.name;
            row.folderPath = folderPath;
            row.sizeText = Text(size);
            row.date = date;
            row.comment = Text(texts[0]);
            row.pictureDate = Text(texts[1]);
            row.dimensions = Text(texts[2]);
            row.duration = Text(texts[3]);
            row.title = Text(texts[4]);
            row.artist = Text(texts[5]);
            row.album = Text(texts[6]);
            found.push_back(std::move(row));
        }
    }
    return in.ok ? WalkEnd::Done : WalkEnd::Damaged;
}

} // namespace

namespace {

// The search text as a matcher; nothing when it is blank.
std::optional<QueryMatcher> MatcherFor(const SearchRequest &request)
{
    if (request.searchText.trimmed().isEmpty())
        return std::nullopt;
    QueryMatcher matcher(ParseQuery(request.searchText), request.method, request.threshold);
    if (matcher.empty())
        return std::nullopt;
    return matcher;
}

// Walks a body and adds its rows.  A damaged catalog adds nothing: its rows
// are kept aside until the walk has reached its end.
bool RunSearch(const QByteArray &body, const CatalogHeader &header, const QString &catalogPath,
               const SearchRequest &request, const QueryMatcher &matcher, std::vector<SearchResultRow> &results,
               SearchProgress *progress)
{
    NoProgress quiet;
    SearchProgress &p = progress ? *progress : quiet;
    if (p.ShouldStop())
        return true;
    std::vector<SearchResultRow> found;
    if (SearchSerialisedRecord(body, header, catalogPath, request, matcher, found, p) == WalkEnd::Damaged)
        return false;
    results.insert(results.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return true;
}

} // namespace

bool SearchRecord(const CatalogRecord &record, const QString &catalogPath, const SearchRequest &request,
                  std::vector<SearchResultRow> &results, SearchProgress *progress)
{
    const auto matcher = MatcherFor(request);
    return matcher && RunSearch(SerialiseCatalogRecord(record), record.header, catalogPath, request, *matcher, results,
                                progress);
}

bool SearchCatalogBody(const QByteArray &body, const CatalogHeader &header, const QString &catalogPath,
                       const SearchRequest &request, std::vector<SearchResultRow> &results, SearchProgress *progress)
{
    const auto matcher = MatcherFor(request);
    return matcher && RunSearch(body, header, catalogPath, request, *matcher, results, progress);
}

bool SearchCatalog(const QString &catalogPath, const SearchRequest &request, Prompts &prompts,
                   const QByteArray &cipherKey, std::vector<SearchResultRow> &results, SearchProgress *progress)
{
    const auto matcher = MatcherFor(request);
    if (!matcher || !CheckCatalogFile(catalogPath, false, request.skipProtected, prompts, cipherKey))
        return false;
    CatalogHeader header;
    QByteArray body;
    if (!ReadCatalogBody(catalogPath, header, body))
        return false;
    return RunSearch(body, header, catalogPath, request, *matcher, results, progress);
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
