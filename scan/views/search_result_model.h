// The search window's result list as a table model over the rows the search
// finds.
//
// Rows arrive a catalog at a time (one insertion for all of a catalog's
// rows, never one per row) and keep the search's compact form: texts are
// decoded only for the cells a view shows.  Columns are named by the keys
// of SearchResultCell, with their captions, in the order the user chose;
// the first is the row's own text.  Folder rows show the folder image, file
// rows the icon of their type.  Sorting compares typed keys: sizes as
// numbers, dates as dates, other texts without regard to case.
#pragma once

#include "catalog/search_engine.h"
#include "scan/views/file_list_model.h"
#include "common/ordered_rows.h"

#include <QLocale>

#include <vector>

namespace tamso {

class SearchResultModel : public OrderedRowsModel {
public:
    explicit SearchResultModel(QObject *parent = nullptr);

    void SetColumns(std::vector<SearchResultColumn> columns);
    const std::vector<SearchResultColumn> &Columns() const { return m_columns; }
    void SetImageSource(ListImageSource *source) { m_images = source; }
    void SetViewMode(ListViewMode mode);
    void SetLocale(const QLocale &locale);

    // Moves every row of found to the end of the list and empties found:
    // a reset when the list was empty, else one insertion.
    void Append(std::vector<SearchResultRow> &found);
    // Empties the list.  The room its rows took is kept (up to
    // kMostRowRoomKept) for the next search: see TakeRows.
    void Clear();
    // Empties the list at once and gives its rows, still held, with their
    // room: a search lets go of them while it runs and gathers its own rows
    // in the room (CatalogSearch::ReplaceRows), so that a search after a
    // search fills memory already in use, not fresh pages from the system.
    std::vector<SearchResultRow> TakeRows();
    const std::vector<SearchResultRow> &Rows() const { return m_rows; }

    // The catalog path, the entry path and the volume label, joined by ";"
    // (the form the result commands read the entry path from).
    QString RowTag(int row) const;
    QString CellText(int row, int column) const;

    // The view asks for every row's index when it lays the list out: the
    // bounds are checked here directly, not through rowCount and columnCount.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    // The table's own flags, asked of every row by the layout as well.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    int ImageOf(int row) const;
    bool IsKey(int column, const char *key) const;

    std::vector<SearchResultColumn> m_columns;
    std::vector<SearchResultRow> m_rows;
    ListImageSource *m_images = nullptr;
    ListViewMode m_mode = ListViewMode::Details;
    QLocale m_locale;
};

} // namespace tamso
