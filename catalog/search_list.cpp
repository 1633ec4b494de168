/*
 * Reads, writes and updates lists of catalog paths, and keeps the rows that show those catalogs on
 * screen. A file goes through ReadSearchListFile to ParseSearchList, which turns its bytes into
 * paths; OpenSearchList then passes each path to SearchListRows::Add, which reads the catalog's
 * header for its row. Saving runs the other way, from the rows' paths to WriteSearchListFile. When
 * a catalog moves, the stored file and the rows are updated separately, by
 * FollowCatalogInSearchListFile and SearchListRows::Follow.
 */
#include "catalog/search_list.h"

#include "catalog/catalog_file.h"
#include "catalog/record_io.h"
#include "common/services.h"
#include "common/file_dialogs.h"
#include "common/path_helpers.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QFileInfo>

namespace tamso {

namespace {
constexpr std::size_t kMinPathBytes = 2;
// One GiB; a larger file is reported as Foreign before its contents are read into memory.
constexpr qint64 kMaxSearchListBytes = qint64(1) << 30;

// The same catalog file, however the two paths are written.
bool SameCatalog(const QString &a, const QString &b)
{
    // The absolute paths are compared as text, so this still works for an old path whose file has
    // already been moved away. The empty checks keep an empty path from being resolved against the
    // current folder; it equals only another empty path.
    return a == b || (!a.isEmpty() && !b.isEmpty() && QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath());
}
} // namespace

SearchListRead ReadSearchListFile(const QString &path, QStringList &paths)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return SearchListRead::Missing;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSearchListBytes)
        return SearchListRead::Foreign;
    return ParseSearchList(file.readAll(), paths);
}

// The tag is checked before the version and the version before the count, so the result names the
// first thing that does not fit. The caller's paths are assigned only on Ok and keep their old
// content otherwise.
SearchListRead ParseSearchList(const QByteArray &bytes, QStringList &paths)
{
    ByteCursor in(bytes);
    QByteArray magic;
    int16_t version = 0;
    if (!ReadFormatTag(in, magic, version) || !MagicIs(magic, kSearchListMagic))
        return SearchListRead::Foreign;
    if (version != kSearchListVersion)
        return SearchListRead::WrongVersion;
    uint32_t count = 0;
    if (!ReadArrayHead(in, kMinPathBytes, count))
        return SearchListRead::Damaged;
    const std::size_t pathsAt = in.position();
    QStringList read;
    const bool parsed = ReadWithTextRule([&](RecordTextRule &rule) {
        // The lambda starts again at the first path with an empty list, so a repeated run under
        // another text rule keeps nothing from the run before.
        in.Seek(pathsAt);
        read.clear();
        for (uint32_t i = 0; i < count; ++i) {
            QString p;
            ReadRecordText(in, p, rule);
            read << p;
        }
        return in.ok();
    });
    if (!parsed)
        return SearchListRead::Damaged;
    if (read.isEmpty())
        return SearchListRead::Empty;
    paths = read;
    return SearchListRead::Ok;
}

bool WriteSearchListFile(const QString &path, const QStringList &paths, QString *error)
{
    if (paths.isEmpty()) {
        if (error)
            *error = QString::fromLatin1(kEmptySearchListMessage);
        return false;
    }
    // The whole file is built in memory first, so WriteWholeFile receives the complete content in
    // one call.
    QByteArray bytes;
    ByteWriter out(bytes);
    WriteFormatTag(out, kSearchListMagic, kSearchListVersion);
    WriteArrayHead(out, static_cast<std::size_t>(paths.size()));
    for (const QString &p : paths)
        WriteRecordText(out, p);
    return WriteWholeFile(path, {bytes}, error);
}

bool FollowCatalogInSearchListFile(const QString &listPath, const QString &oldPath, const QString &newPath)
{
    QStringList paths;
    // A list that cannot be read as Ok has nothing to update, which counts as success; false is
    // left for a failed write.
    if (ReadSearchListFile(listPath, paths) != SearchListRead::Ok)
        return true;
    bool named = false;
    for (QString &p : paths)
        if (SameCatalog(p, oldPath)) {
            p = newPath;
            named = true;
        }
    return !named || WriteSearchListFile(listPath, paths);
}

CatalogListRow ReadCatalogListRow(const QString &catalogPath)
{
    CatalogListRow row;
    row.path = catalogPath;
    row.name = GetBaseName(catalogPath, DetectPathStyle(catalogPath));
    row.exists = QFileInfo(catalogPath).isFile();
    // A missing file still gives a row with its path and name, and the header columns stay empty.
    if (!row.exists)
        return row;
    QByteArray magic;
    int16_t version = 0;
    CatalogHeader header;
    // Only the version decides: catalogs whose magic was changed by other
    // tools still show their header.
    if (ReadCatalogTagAndHeader(catalogPath, magic, version, header) && version == kCatalogVersion) {
        row.current = true;
        row.usedSpace = header.usedSpace;
        row.volume = header.volumeName + QStringLiteral(" <") + header.volumeLabel + u'>';
        row.description = header.description;
    }
    return row;
}

bool SearchListRows::Contains(const QString &path) const
{
    for (const auto &row : rows)
        if (row.path == path)
            return true;
    return false;
}

bool SearchListRows::Add(const QString &catalogPath)
{
    if (!QFileInfo(catalogPath).isFile())
        return true;
    CatalogListRow row = ReadCatalogListRow(catalogPath);
    if (!row.current)
        return true;
    // The duplicate check comes after the file and format checks, so false means a current catalog
    // that is already listed. A listed path whose file has since vanished returns true here.
    if (Contains(catalogPath))
        return false;
    rows.push_back(std::move(row));
    return true;
}

bool SearchListRows::Follow(const QString &oldPath, const QString &newPath)
{
    bool named = false;
    for (auto &row : rows)
        if (SameCatalog(row.path, oldPath)) {
            // The whole row is read again from newPath, so the file must already be there;
            // otherwise the row loses its header columns.
            row = ReadCatalogListRow(newPath);
            named = true;
        }
    return named;
}

QStringList SearchListRows::Paths() const
{
    QStringList out;
    for (const auto &row : rows)
        out << row.path;
    return out;
}

bool SaveSearchList(const SearchListFiles &with, const QString &path, const SearchListRows &list)
{
    // Checked before the dialog, so nobody is asked for a file name for a list that cannot be
    // saved.
    if (list.rows.empty()) {
        with.prompts.ShowMessage(MessageKind::Warning, QString::fromLatin1(kEmptySearchListMessage));
        return false;
    }
    const QString target = !path.isEmpty()
        ? path
        : ShowSaveDialog(with.dialogs, QStringLiteral("Tamsorin Search List (*.tms)|*.tms"),
                         QStringLiteral("Search List"), with.saveFolder, QStringLiteral("Save Search List As"));
    if (target.isEmpty())
        return false;
    QString error;
    if (WriteSearchListFile(target, list.Paths(), &error))
        return true;
    with.prompts.ShowMessage(MessageKind::Warning, error + u'.');
    return false;
}

bool OpenSearchList(const SearchListFiles &with, const QString &path, SearchListRows &list)
{
    const QString source = !path.isEmpty()
        ? path
        : ShowOpenDialog(with.dialogs, QStringLiteral("Tamsorin Search List (*.tms)|*.tms"), with.openFolder,
                         QStringLiteral("Open Search List"), QString());
    if (source.isEmpty())
        return false;
    QStringList paths;
    switch (ReadSearchListFile(source, paths)) {
    case SearchListRead::Ok:
        break;
    case SearchListRead::WrongVersion:
    case SearchListRead::Damaged:
        with.prompts.ShowMessage(MessageKind::Plain, QStringLiteral("Error"));
        return false;
    case SearchListRead::Missing:
    case SearchListRead::Foreign:
    case SearchListRead::Empty:
        return false;
    }
    // The old rows are dropped only after a successful read. Add may skip catalogs, so the new
    // list can be shorter than the file's, or even empty, and the result is still true.
    list.rows.clear();
    for (const QString &catalog : paths)
        list.Add(catalog);
    return true;
}

} // namespace tamso
