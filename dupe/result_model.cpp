/*
 * Serves the result rows to a Qt view as a four-column table and draws their icons. Rows change
 * only through Clear, Append and SetIcon, which announce each change so that attached views stay
 * in step. Size and date are kept as numbers and turned into text on request, using the locale
 * read at construction.
 */
#include "dupe/result_model.h"
#include "common/date_time_text.h"

#include <QDateTime>
#include <QPainter>
#include <QPixmap>

namespace tamso::dupe {

namespace {

QIcon Draw(int icon)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (icon == IconFolder) {
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(1, 4, 14, 10);
        p.drawRect(1, 2, 6, 3);
        return QIcon(pixmap);
    }
    const bool missing = icon >= IconFirstMissing;
    // Maps a missing icon to its present counterpart, 6 to 3 for example, so the enum must keep
    // both triples in the same order, three apart.
    const int kind = missing ? icon - 3 : icon;
    // A page, with a bracket that opens (first), runs on (further) or
    // closes (last) the group; grey and crossed out when the file is gone.
    const QColor ink = missing ? QColor(150, 150, 150) : QColor(30, 70, 160);
    p.setPen(ink);
    p.setBrush(missing ? QColor(235, 235, 235) : Qt::white);
    p.drawRect(6, 1, 9, 13);
    p.setPen(QPen(ink, 2));
    // The stroke runs from 6 to 16 for the first file, 0 to 16 for further ones and 0 to 9 for the
    // last, so the pieces in adjacent rows line up as one bracket.
    p.drawLine(3, kind == IconFirst ? 6 : 0, 3, kind == IconLast ? 9 : 16);
    if (kind == IconFirst)
        p.drawLine(3, 6, 6, 6);
    if (kind == IconLast)
        p.drawLine(3, 9, 6, 9);
    if (kind == IconFurther)
        p.drawLine(3, 8, 6, 8);
    if (missing) {
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawLine(7, 3, 14, 12);
        p.drawLine(14, 3, 7, 12);
    }
    return QIcon(pixmap);
}

} // namespace

const QIcon &ResultIconPicture(int icon)
{
    // Drawn once, on the first call, because a QPixmap needs the application object to exist. Slot
    // 0 stays an empty icon and serves any number outside 1 to 7.
    static const std::array<QIcon, 8> icons = [] {
        std::array<QIcon, 8> a;
        for (int i = 1; i < 8; ++i)
            a[size_t(i)] = Draw(i);
        return a;
    }();
    return icons[size_t(icon >= 1 && icon <= 7 ? icon : 0)];
}

ResultModel::ResultModel(QObject *parent) : QAbstractTableModel(parent), locale_(QLocale::system()) {}

int ResultModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent yields 0, as Qt expects of a table.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ResultModel::SizeText(qint64 size) const
{
    return locale_.toString(size);
}

QString ResultModel::DateText(qint64 date) const
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(date).toLocalTime();
    return tamso::DateTimeText(local.date(), local.time(), locale_);
}

QVariant ResultModel::data(const QModelIndex &index, int role) const
{
    // An index kept from before a Clear may point past the end; it gets an empty value.
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const ResultRow &row = rows_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColName: return row.Name;
        case ColSize: return SizeText(row.Size);
        case ColDate: return DateText(row.Date);
        case ColPath: return row.Path;
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == ColName)
            return ResultIconPicture(row.Icon);
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == ColSize)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case ColName: return QStringLiteral("Name");
        case ColSize: return QStringLiteral("Size");
        case ColDate: return QStringLiteral("Date");
        case ColPath: return QStringLiteral("Path");
        }
    }
    if (role == Qt::TextAlignmentRole && section == ColSize)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void ResultModel::Clear()
{
    // A reset makes views drop their selection and current row, so an empty list skips it.
    if (rows_.empty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void ResultModel::Append(std::vector<ResultRow> rows)
{
    // With nothing to add, the last row below would come before the first, which beginInsertRows
    // does not allow.
    if (rows.empty())
        return;
    // The range is inclusive: 3 rows added to 10 are announced as 10 to 12.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

// The row is not checked, so it must be from 0 to rowCount() - 1. Only the name cell shows the
// icon, so only its decoration is reported as changed.
void ResultModel::SetIcon(int row, int icon)
{
    rows_[size_t(row)].Icon = icon;
    const QModelIndex i = index(row, ColName);
    emit dataChanged(i, i, {Qt::DecorationRole});
}

} // namespace tamso::dupe
