// The rows of a list that shows texts only (a playlist, the lists of the
// dialogs): one text per cell, column captions, and the sort a column click
// asks for by the kind of key (controls/list_view_sort.h).  A sort makes
// one key per row, so large lists sort in n log n comparisons of numbers.
#pragma once

#include "controls/list_view_sort.h"
#include "common/ordered_rows.h"

#include <QStringList>

#include <vector>

namespace tamso {

class ListTextModel : public OrderedRowsModel, public ListSortTarget {
    Q_OBJECT
public:
    explicit ListTextModel(QObject *parent = nullptr);

    void SetHeaders(const QStringList &captions);
    // Short rows are shown with empty cells.
    void SetRows(std::vector<QStringList> rows);
    void AppendRow(const QStringList &cells);
    const std::vector<QStringList> &Rows() const { return m_rows; }
    QString Text(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SortRows(int column, ListSortKind kind, Qt::SortOrder order) override;
    // A sort by text.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QStringList m_headers;
    std::vector<QStringList> m_rows;
};

} // namespace tamso
