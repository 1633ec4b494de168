// The rows of the result list: one per file of a group, in the order the
// search listed them, with the icon that marks first, further and last
// files of a group (and the same three for files that are gone).
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QLocale>

#include <array>
#include <vector>

namespace tamso::dupe {

// The small icons of both lists.
enum ResultIcon {
    IconFolder = 1,
    IconFirst = 2,
    IconFurther = 3,
    IconLast = 4,
    IconFirstMissing = 5,
    IconFurtherMissing = 6,
    IconLastMissing = 7
};

struct ResultRow {
    QString Name;
    QString Path; // folder with a trailing "/"
    qint64 Size = 0;
    qint64 Date = 0; // ms since 1970 UTC
    int Icon = IconFirst;

    QString Key() const { return Path + Name; }
};

// Pictures for the seven icons (drawn, so no theme is needed).
const QIcon &ResultIconPicture(int icon);

class ResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColSize, ColDate, ColPath, ColumnCount };

    explicit ResultModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Clear();
    void Append(std::vector<ResultRow> rows);
    const ResultRow &Row(int row) const { return rows_[size_t(row)]; }
    const std::vector<ResultRow> &Rows() const { return rows_; }
    void SetIcon(int row, int icon);

    // The Size and Date column texts: grouped bytes; short date and long time.
    QString SizeText(qint64 size) const;
    QString DateText(qint64 date) const;

private:
    std::vector<ResultRow> rows_;
    QLocale locale_;
};

} // namespace tamso::dupe
