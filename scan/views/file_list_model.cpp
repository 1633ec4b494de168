/*
 * Shows one catalog folder as table rows, subfolders first and then files until a sort changes
 * that. A row holds just a folder index and a file index, -1 for a folder row; SetFolder builds
 * the rows, and texts, sizes and dates are read from the record on demand. m_fields runs parallel
 * to m_columns, so a column number leads straight to the field to read. Sorting moves only m_rows,
 * since m_tiles goes by file number and m_byExtension by extension. The record is borrowed from
 * the tree model and must outlive the rows.
 */
#include "scan/views/file_list_model.h"

#include "common/path_helpers.h"
#include "common/size_text.h"
#include "scan/views/catalog_tree_model.h"
#include "scan/views/list_texts.h"

#include <algorithm>

namespace tamso {

QVector<ListColumn> AllListColumns()
{
    return {
        {QStringLiteral("name"), QStringLiteral("Name")},
        {QStringLiteral("size"), QStringLiteral("Size")},
        {QStringLiteral("type"), QStringLiteral("Type")},
        {QStringLiteral("date"), QStringLiteral("Date Modified")},
        {QStringLiteral("comment"), QStringLiteral("Comment")},
        {QStringLiteral("datepic"), QStringLiteral("Date Picture Taken")},
        {QStringLiteral("dimensions"), QStringLiteral("Dimensions")},
        {QStringLiteral("duration"), QStringLiteral("Duration")},
        {QStringLiteral("title"), QStringLiteral("Title")},
        {QStringLiteral("artist"), QStringLiteral("Artist")},
        {QStringLiteral("album"), QStringLiteral("Album")},
    };
}

FileListModel::FileListModel(QObject *parent) : OrderedRowsModel(parent)
{
    SetColumns(AllListColumns());
}

// Case does not matter in the match. The name has no entry because SetColumns gives it to the
// first column by position; an unknown key becomes Field::None, whose cells are blank.
FileListModel::Field FileListModel::FieldOfKey(const QString &key)
{
    static const std::pair<const char *, Field> table[] = {
        {"size", Field::Size},         {"type", Field::Type},         {"date", Field::Date},
        {"comment", Field::Comment},   {"datepic", Field::PictureDate}, {"dimensions", Field::Dimensions},
        {"duration", Field::Duration}, {"title", Field::Title},       {"artist", Field::Artist},
        {"album", Field::Album},
    };
    for (const auto &[name, field] : table)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return field;
    return Field::None;
}

void FileListModel::SetColumns(const QVector<ListColumn> &columns)
{
    beginResetModel();
    // Columns and fields change inside one reset, so a view does not meet a column whose field is
    // still missing.
    m_columns = columns;
    m_fields.clear();
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        m_fields.push_back(i == 0 ? Field::Name : FieldOfKey(m_columns[i].key));
    endResetModel();
}

int FileListModel::ColumnOfKey(const QString &key) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void FileListModel::SetViewMode(ListViewMode mode)
{
    if (mode == m_mode)
        return;
    // Tiles belong to one listing in the thumbnail view; leaving or entering
    // it starts afresh.  Only the pictures change: no reset, so the views
    // keep the selection and the current row.
    if (m_images && (mode == ListViewMode::Thumbnails || m_mode == ListViewMode::Thumbnails))
        m_images->ClearThumbs();
    // The old numbers may belong to tiles just dropped; -1 makes ImageOf ask for them again.
    std::fill(m_tiles.begin(), m_tiles.end(), -1);
    m_mode = mode;
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole, kImageRole});
}

// Drops what belongs to the folder shown. Columns, view mode and the per-extension cache stay for
// the next SetFolder.
void FileListModel::Clear()
{
    beginResetModel();
    m_record = nullptr;
    m_folder = -1;
    m_firstSubfolder = -1;
    m_rows.clear();
    m_tiles.clear();
    m_totalSize = 0;
    endResetModel();
}

void FileListModel::SetFolder(const CatalogTreeModel &tree, int folder)
{
    beginResetModel();
    m_record = tree.Catalog();
    // The style decides how names and extensions are cut from paths, so it is taken together with
    // the record it belongs to.
    m_style = tree.Style();
    m_rows.clear();
    m_tiles.clear();
    m_totalSize = 0;
    m_folder = -1;
    m_firstSubfolder = -1;
    if (m_images && m_mode == ListViewMode::Thumbnails)
        m_images->ClearThumbs();
    // A folder out of range leaves the model empty, with m_folder at -1 and a total of 0.
    if (m_record && folder >= 0 && folder < m_record->FolderCount()) {
        m_folder = folder;
        const auto &children = tree.ChildFolders(folder);
        const int files = m_record->FileCount(folder);
        m_rows.reserve(children.size() + static_cast<std::size_t>(files));
        for (int child : children)
            m_rows.push_back({child, -1});
        // Kept as a folder index rather than a row, so FieldText still picks out the same folder
        // for its date after a sort.
        if (!children.empty())
            m_firstSubfolder = children.front();
        for (int i = 0; i < files; ++i)
            m_rows.push_back({folder, i});
        // One slot per file number, not per row: 2 subfolders and 3 files make 5 rows but 3 slots.
        // A sort therefore leaves the slots valid.
        m_tiles.assign(static_cast<std::size_t>(files), -1);
        // The total needs each file's size text parsed, so it is made only when a size column is
        // present; otherwise it stays 0.
        if (ColumnOfKey(QStringLiteral("size")) >= 0) {
            for (int i = 0; i < files; ++i) {
                uint64_t size = ParseSizeText(m_record->FileField(folder, i, FileText::Size));
                // Adds no more than the room left below INT64_MAX. With the total 10 short of it,
                // a size of 25 adds 10, so the sum stops at the limit instead of overflowing.
                m_totalSize += static_cast<int64_t>(std::min<uint64_t>(size, INT64_MAX - uint64_t(m_totalSize)));
            }
        }
    }
    endResetModel();
}

bool FileListModel::IsFolderRow(int row) const
{
    return row >= 0 && row < rowCount() && m_rows[row].file < 0;
}

int FileListModel::RowFolder(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[row].folder : -1;
}

// -1 stands for a folder row and for a row out of range alike; IsFolderRow tells them apart.
int FileListModel::RowFile(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[row].file : -1;
}

QString FileListModel::RowTag(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // File 2 of folder 4 gives "4;2", and the row of folder 4 itself gives "4;-1".
    return QString::number(m_rows[row].folder) + QLatin1Char(';') + QString::number(m_rows[row].file);
}

QString FileListModel::RowKey(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const Row &r = m_rows[row];
    const QString path = m_record->FolderPath(r.folder);
    // A folder path ends with its separator, so the file name is appended directly: "D:\Photos\"
    // and "a.jpg" give "D:\Photos\a.jpg".
    return r.file < 0 ? path : path + m_record->FileName(r.folder, r.file);
}

// Gives the size as a number for sorting, while FieldText formats the same stored text for
// display. A folder row counts as 0 and so ranks with empty files.
uint64_t FileListModel::SizeOf(const Row &row) const
{
    return row.file < 0 ? 0 : ParseSizeText(m_record->FileField(row.folder, row.file, FileText::Size));
}

double FileListModel::DateOf(const Row &row) const
{
    return row.file < 0 ? m_record->FolderDate(row.folder) : m_record->FileDate(row.folder, row.file);
}

// The first file met with an extension sets the type text and icon for the others, in either case:
// "A.JPG" and "b.jpg" share an entry. The reference points into the hash and holds only until the
// next insert, so callers take the value they need at once.
const FileListModel::ExtensionInfo &FileListModel::InfoFor(const QString &fileName) const
{
    QString ext = GetExtension(fileName, m_style).toLower();
    auto it = m_byExtension.find(ext);
    if (it == m_byExtension.end()) {
        ExtensionInfo info;
        info.typeText = ext.isEmpty() ? QStringLiteral("File") : FileTypeText(fileName);
        if (m_images)
            info.image = m_images->IconIndex(fileName);
        it = m_byExtension.insert(ext, info);
    }
    return *it;
}

QString FileListModel::FieldText(const Row &row, Field field) const
{
    // A folder row has no file index to read with, so it is handled apart; fields a folder does
    // not have give an empty text.
    if (row.file < 0) {
        switch (field) {
        case Field::Name: return GetFileName(m_record->FolderPath(row.folder), m_style);
        case Field::Type: return m_folderTypeName;
        case Field::Date:
            return FormatListDate(m_record->FolderDate(row.folder), row.folder == m_firstSubfolder, m_locale);
        case Field::Comment: return m_record->FolderComment(row.folder);
        default: return {};
        }
    }
    // Only file rows get here, so row.file is a real file number in each of these reads.
    auto text = [&](FileText which) { return m_record->FileField(row.folder, row.file, which); };
    switch (field) {
    case Field::Name: return m_record->FileName(row.folder, row.file);
    case Field::Size: return FormatSizeKB(text(FileText::Size), m_locale);
    case Field::Type: return InfoFor(m_record->FileName(row.folder, row.file)).typeText;
    case Field::Date: return FormatListDate(m_record->FileDate(row.folder, row.file), false, m_locale);
    case Field::Comment: return text(FileText::Comment);
    case Field::PictureDate: return text(FileText::PictureDate);
    case Field::Dimensions: return text(FileText::Dimensions);
    case Field::Duration: return text(FileText::Duration);
    case Field::Title: return text(FileText::Title);
    case Field::Artist: return text(FileText::Artist);
    case Field::Album: return text(FileText::Album);
    case Field::None: return {};
    }
    return {};
}

QString FileListModel::CellText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return FieldText(m_rows[row], m_fields[column]);
}

// The row is not checked here, so the caller must pass a valid one, as data() does.
int FileListModel::ImageOf(int row) const
{
    const Row &r = m_rows[row];
    // The folder picture has a fixed number, so it needs no image source and comes before that
    // test.
    if (r.file < 0)
        return kListImageFolder;
    if (!m_images)
        return -1;
    const QString name = m_record->FileName(r.folder, r.file);
    if (m_mode == ListViewMode::Thumbnails) {
        // tile refers into m_tiles, so the number is kept and a repaint does not ask for the
        // thumbnail again. Thumbnails are kept per file because each shows its own content, while
        // the icons below are shared per extension.
        int &tile = m_tiles[r.file];
        if (tile < 0)
            tile = m_images->ThumbIndex(m_record->FolderPath(r.folder) + name,
                                        m_record->ThumbnailPosition(r.folder, r.file),
                                        m_record->ThumbnailLength(r.folder, r.file));
        return tile;
    }
    return InfoFor(name).image;
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int row = index.row();
    const Row &r = m_rows[row];
    const Field field = m_fields[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return FieldText(r, field);
    case Qt::TextAlignmentRole:
        if (field == Field::Size)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::DecorationRole:
        // Only the first column draws a picture; kImageRole gives the number for the other columns
        // as well.
        if (index.column() != 0 || !m_images)
            return {};
        return m_images->Image(ImageOf(row), m_mode);
    case kImageRole:
        return ImageOf(row);
    case kFolderIndexRole:
        return r.folder;
    case kFileIndexRole:
        return r.file;
    case kTagRole:
        return RowTag(row);
    case kKeyRole:
        return RowKey(row);
    // Sizes and dates go out as numbers, so 900 comes before 1000; as texts they would compare
    // digit by digit and come out the other way round.
    case kSortRole: {
        if (field == Field::Size)
            return static_cast<qulonglong>(SizeOf(r));
        if (field == Field::Date)
            return DateOf(r);
        return FieldText(r, field);
    }
    default:
        return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    // Matches the right alignment data() gives the size cells, so caption and numbers line up.
    if (role == Qt::TextAlignmentRole && m_fields[section] == Field::Size)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // Lets a caller tell which column this is by its key instead of its caption.
    if (role == kKeyRole)
        return m_columns[section].key;
    return {};
}

void FileListModel::sort(int column, Qt::SortOrder order)
{
    // Fewer than two rows have no order to change.
    if (column < 0 || column >= columnCount() || m_rows.size() < 2)
        return;
    const Field field = m_fields[column];
    const size_t n = m_rows.size();
    // The keys are read once per row before sorting, so comparing rows does not go back to the
    // record to parse sizes or build texts again.
    RowKeys keys;
    if (field == Field::Size || field == Field::Date) {
        keys.numbers.resize(n);
        for (size_t i = 0; i < n; ++i)
            keys.numbers[i] = field == Field::Size ? static_cast<double>(SizeOf(m_rows[i])) : DateOf(m_rows[i]);
    } else {
        keys.texts.resize(n);
        for (size_t i = 0; i < n; ++i)
            keys.texts[i] = FieldText(m_rows[i], field);
    }
    // Name and type sorts keep the folder rows together.
    if (field == Field::Name || field == Field::Type)
        keys.firstGroup = [this](int row) { return m_rows[static_cast<size_t>(row)].file < 0; };
    // The firstGroup test reads m_rows by the old row numbers, so the whole order is worked out
    // before Reorder moves a row.
    Reorder(m_rows, OrderOfRows(n, keys, order));
}

} // namespace tamso
