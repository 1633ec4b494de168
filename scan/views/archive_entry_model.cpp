/*
 * Keeps the entries of one archive as table rows and sorts them on request. Between
 * BeginArchiveView and EndArchiveView new rows gather in m_pending and then replace m_rows under
 * one model reset; a row added outside a listing goes straight into m_rows. Cell texts are made
 * from a row when asked for, while type texts and image numbers are kept per extension in
 * m_byExtension. ListStoredArchive drives the same begin, add, end sequence on a sink from a
 * vector of entries.
 */
#include "scan/views/archive_entry_model.h"

#include "common/size_text.h"
#include "scan/views/catalog_tree_model.h"
#include "scan/views/list_texts.h"

namespace tamso {

ArchiveEntryModel::ArchiveEntryModel(QObject *parent) : OrderedRowsModel(parent) {}

void ArchiveEntryModel::SetViewMode(ListViewMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Only the pictures depend on the mode, so the first column is announced as changed and the
    // selection survives. The guard is needed because rowCount() - 1 is no row in an empty model.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole, kImageRole});
}

void ArchiveEntryModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    // Dropping the pending rows and the flag as well leaves nothing of a listing cut off halfway.
    m_pending.clear();
    m_listing = false;
    m_archivePath.clear();
    endResetModel();
}

void ArchiveEntryModel::BeginArchiveView()
{
    // Clear sets m_listing to false, so the flag can be raised only after it.
    Clear();
    m_listing = true;
}

void ArchiveEntryModel::AddArchiveEntry(const QString &path, int64_t size, double date)
{
    if (path.isEmpty())
        return;
    if (m_listing) {
        m_pending.push_back({path, size, date});
        return;
    }
    // A row outside a listing (a single late entry) is shown at once.
    const int row = rowCount();
    // First and last are both the number the new row will get: with 3 rows present that is 3. The
    // call must come before m_rows grows.
    beginInsertRows(QModelIndex(), row, row);
    m_rows.push_back({path, size, date});
    endInsertRows();
}

void ArchiveEntryModel::EndArchiveView(const QString &archivePath)
{
    beginResetModel();
    // Without a running listing the rows stay and only the path changes, so a second
    // EndArchiveView does not empty the view.
    if (m_listing) {
        m_rows = std::move(m_pending);
        // A moved-from vector has no promised contents, so it is made empty for the next listing.
        m_pending = {};
    }
    m_listing = false;
    m_archivePath = archivePath;
    endResetModel();
}

QString ArchiveEntryModel::EntryPath(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].path : QString();
}

int64_t ArchiveEntryModel::EntrySize(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].size : 0;
}

double ArchiveEntryModel::EntryDate(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[static_cast<std::size_t>(row)].date : 0;
}

// Finds or makes the shared entry of the path's extension: "A.JPG" and "b.jpg" both use "jpg", and
// "x.tar.gz" uses "gz". A name without a dot, or ending in one, uses the empty key and the text
// "File". The reference points into the hash and holds only until the next insert.
ArchiveEntryModel::ExtensionInfo &ArchiveEntryModel::InfoFor(const QString &path) const
{
    const QString name = GetEntryName(path);
    const int dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    auto it = m_byExtension.find(ext);
    if (it == m_byExtension.end()) {
        ExtensionInfo info;
        info.typeText = ext.isEmpty() ? QStringLiteral("File") : FileTypeText(name);
        it = m_byExtension.insert(ext, info);
    }
    return *it;
}

QString ArchiveEntryModel::CellText(int row, int column) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const Row &r = m_rows[static_cast<std::size_t>(row)];
    switch (column) {
    case kNameColumn: return r.path;
    case kSizeColumn: return FormatSizeKB(QString::number(r.size), m_locale);
    case kTypeColumn: return InfoFor(r.path).typeText;
    case kDateColumn: return FormatListDate(r.date, true, m_locale);
    default: return {};
    }
}

int ArchiveEntryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ArchiveEntryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ArchiveEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Row &r = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return CellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return index.column() == kSizeColumn ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::DecorationRole:
    case kImageRole: {
        if (index.column() != kNameColumn || !m_images)
            return {};
        ExtensionInfo &info = InfoFor(r.path);
        int &image = m_mode == ListViewMode::Thumbnails ? info.tile : info.icon;
        // A negative number means not looked up yet. image refers into the cached entry, so the
        // number found serves the other rows with this extension too; tile and icon are kept
        // apart, so a change of mode needs no clearing.
        if (image < 0) {
            const QString name = GetEntryName(r.path);
            image = m_mode == ListViewMode::Thumbnails ? m_images->ThumbIndex(name, 0, 0) : m_images->IconIndex(name);
        }
        return role == kImageRole ? QVariant(image) : QVariant(m_images->Image(image, m_mode));
    }
    case kSortRole:
        switch (index.column()) {
        case kSizeColumn: return static_cast<qlonglong>(r.size);
        case kDateColumn: return r.date;
        default: return CellText(index.row(), index.column());
        }
    default:
        return {};
    }
}

QVariant ArchiveEntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const captions[] = {"Name", "Size", "Type", "Date Modified"};
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(captions[section]);
    if (role == Qt::TextAlignmentRole && section == kSizeColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void ArchiveEntryModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    RowKeys keys;
    // Fills one of the two key lists in the present row order, so that key i belongs to row i.
    // Numbers keep 900 before 1000, which a text comparison would turn round.
    if (column == kSizeColumn || column == kDateColumn) {
        keys.numbers.reserve(m_rows.size());
        for (const Row &r : m_rows)
            keys.numbers.push_back(column == kSizeColumn ? static_cast<double>(r.size) : r.date);
    } else {
        keys.texts.reserve(m_rows.size());
        for (int row = 0; row < rowCount(); ++row)
            keys.texts.push_back(CellText(row, column));
    }
    Reorder(m_rows, OrderOfRows(m_rows.size(), keys, order));
}

int ListStoredArchive(const std::vector<ArchiveEntry> &entries, const QString &archivePath, ArchiveEntrySink &sink,
                      const std::function<bool()> &stopRequested)
{
    sink.BeginArchiveView();
    int added = 0;
    for (const ArchiveEntry &entry : entries) {
        // Asked before the entry is added: a true at the third call leaves two entries added.
        if (stopRequested && stopRequested())
            break;
        sink.AddArchiveEntry(entry.path, entry.size, entry.date);
        ++added;
    }
    // Also runs after a stop, because ArchiveEntryModel shows its pending rows only here.
    sink.EndArchiveView(archivePath);
    return added;
}

} // namespace tamso
