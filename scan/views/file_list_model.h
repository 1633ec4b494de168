// The file list of one catalog folder as a table model.
//
// Rows are two small indexes each (folder, file) into the catalog's arrays:
// first the folder's subfolders in the tree's order, then its files in
// catalog order.  Texts, icons and type names are made when a view asks for
// a cell, so a folder of 50,000 files lists at once and costs only the rows
// on screen.  Type names and icons are looked up once per extension.
//
// Columns are named by key ("name", "size", "type", "date", "comment",
// "datepic", "dimensions", "duration", "title", "artist", "album"); the main
// window decides which are shown.  The first column is always the row's own
// text.  Sorting compares typed keys: sizes as numbers, dates as dates.
#pragma once

#include "catalog/catalog_record.h"
#include "common/ordered_rows.h"
#include "platform/path_style.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include "catalog/settings.h"

#include <QString>
#include <QVector>

#include <cstdint>
#include <vector>

namespace tamso {

class CatalogTreeModel;

// The list's view modes, numbered as the "View" setting stores them.
enum class ListViewMode : int { Icons = 0, SmallIcons = 1, List = 2, Details = 3, Thumbnails = 4 };

// Where the list's pictures come from: the icon lists (one image per
// extension) and the thumbnail tiles of the shown folder.
class ListImageSource {
public:
    virtual ~ListImageSource() = default;
    // The image of a file name in the icon lists.
    virtual int IconIndex(const QString &fileName) = 0;
    // The tile of a file made from its stored thumbnail (or an icon tile).
    virtual int ThumbIndex(const QString &path, double thumbnailPosition, double thumbnailLength) = 0;
    // The picture of an image number: large or small icon, or a tile.
    virtual QIcon Image(int index, ListViewMode mode) = 0;
    // Forgets the tiles of the previous listing.
    virtual void ClearThumbs() = 0;
};

// Image number of a folder row in every view.
inline constexpr int kListImageFolder = 1;

// The columns of the report view with their captions, "name" first.
QVector<ListColumn> AllListColumns();

class FileListModel : public OrderedRowsModel {
public:
    explicit FileListModel(QObject *parent = nullptr);

    void SetColumns(const QVector<ListColumn> &columns);
    const QVector<ListColumn> &Columns() const { return m_columns; }
    // The column with key (any case); -1 when not shown.
    int ColumnOfKey(const QString &key) const;

    void SetImageSource(ListImageSource *source) { m_images = source; }
    void SetLocale(const QLocale &locale) { m_locale = locale; }
    // The type text of folder rows (the desktop's name for a folder).
    void SetFolderTypeName(const QString &name) { m_folderTypeName = name; }
    void SetViewMode(ListViewMode mode);
    ListViewMode ViewMode() const { return m_mode; }

    // Lists folder of the tree's catalog.  Thumbnail tiles of the previous
    // listing are dropped.
    void SetFolder(const CatalogTreeModel &tree, int folder);
    void Clear();
    int Folder() const { return m_folder; }

    // The sum of the listed files' sizes when the list has a "size" column,
    // else 0.
    int64_t TotalSize() const { return m_totalSize; }

    bool IsFolderRow(int row) const;
    int RowFolder(int row) const;
    int RowFile(int row) const; // -1 for a folder row
    QString RowTag(int row) const;
    QString RowKey(int row) const;
    QString CellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Name and type sorts keep the folder rows together (first ascending,
    // last descending); size and date sorts mix them in by value.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    enum class Field { Name, Size, Type, Date, Comment, PictureDate, Dimensions, Duration, Title, Artist, Album, None };
    struct Row {
        int folder;
        int file; // -1: a subfolder row
    };
    struct ExtensionInfo {
        int image = -1;
        QString typeText;
    };

    static Field FieldOfKey(const QString &key);
    uint64_t SizeOf(const Row &row) const; // 0 for a folder
    double DateOf(const Row &row) const;
    const ExtensionInfo &InfoFor(const QString &fileName) const;
    QString FieldText(const Row &row, Field field) const;
    int ImageOf(int row) const;

    const CatalogRecord *m_record = nullptr;
    PathStyle m_style = PathStyle::Posix;
    int m_folder = -1;
    int m_firstSubfolder = -1;
    std::vector<Row> m_rows;
    QVector<ListColumn> m_columns;
    std::vector<Field> m_fields;
    ListImageSource *m_images = nullptr;
    ListViewMode m_mode = ListViewMode::Details;
    QLocale m_locale;
    QString m_folderTypeName = QStringLiteral("File Folder");
    int64_t m_totalSize = 0;
    mutable QHash<QString, ExtensionInfo> m_byExtension; // lower-case extension
    mutable std::vector<int> m_tiles;                     // per row, -1 = not made yet
};

} // namespace tamso
