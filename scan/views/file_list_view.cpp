#include "scan/views/file_list_view.h"

#include "scan/views/report_table_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace tamso {

QString NameUnderPicture(const QString &name, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    if (width <= 0 || metrics.horizontalAdvance(name) <= width)
        return name;
    QTextLayout layout(name, font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrap);
    QStringList lines;
    int firstEnd = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid() && lines.size() < 3; line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.isEmpty())
            firstEnd = line.textStart() + line.textLength();
        lines << name.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.size() <= 2)
        return lines.join(QChar::LineSeparator);
    // Longer than two lines: the start on the first and the end on the
    // second, the middle left out.
    return lines.front() + QChar::LineSeparator + metrics.elidedText(name.mid(firstEnd).trimmed(), Qt::ElideLeft, width);
}

// The item delegate of the icon views: one size for every item when it is
// given; under a picture the name takes two lines and keeps its end, and
// the tip holds the whole name.
class UniformItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize uniform;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return uniform.isValid() ? uniform : QStyledItemDelegate::sizeHint(option, index);
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        if (event->type() == QEvent::ToolTip && index.isValid() && UnderPicture(option)
            && index.data(Qt::ToolTipRole).isNull()) {
            QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view,
                               view->visualRect(index));
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!UnderPicture(*option) || option->text.isEmpty())
            return;
        const QWidget *widget = option->widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        // The room the style leaves for the text inside the item.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        option->text = NameUnderPicture(option->text, option->font, option->rect.width() - 2 * margin - 2);
    }

private:
    static bool UnderPicture(const QStyleOptionViewItem &option)
    {
        return option.decorationPosition == QStyleOptionViewItem::Top;
    }
};

QSize ReportItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A report table measures its row over every column it shows, the name
    // among them: the name is measured there once, not with every cell.
    const auto *table = qobject_cast<const ReportTableView *>(option.widget);
    const bool nameMeasured = table && !table->isColumnHidden(0);
    if (index.column() != 0 && !nameMeasured) {
        const QSize name = QStyledItemDelegate::sizeHint(option, index.siblingAtColumn(0));
        size.setHeight(std::max(size.height(), name.height()));
    }
    return size;
}

void ReportItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The common cell: one line of text that the style gives the whole room
    // beside the picture and draws after everything else but the focus.
    const bool plain = !cell.text.isEmpty() && cell.showDecorationSelected
                       && !(cell.features & (QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator))
                       && !(cell.state & (QStyle::State_HasFocus | QStyle::State_Editing))
                       && cell.textElideMode != Qt::ElideNone && !cell.text.contains(QChar::LineSeparator)
                       && (cell.decorationPosition == QStyleOptionViewItem::Left
                           || cell.decorationPosition == QStyleOptionViewItem::Right);
    if (!plain) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    // The text's room, with the margins the style keeps inside it.
    QStyleOptionViewItem bare = cell;
    bare.text.clear();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = TextRoom(bare, *style).adjusted(margin, 0, -margin, 0);
    const TextLine &text = LaidOut(cell.text, cell.font, room.width(),
                                   QStyle::visualAlignment(cell.direction, cell.displayAlignment), cell.direction);
    if (!text.fits) {
        // Cut short with an ellipsis: the style's own way.
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    const QTextLayout &layout = text.layout;
    if (!DrawsNothingBehindText(bare, *style))
        style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    const QRect shown = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment,
                                            layout.boundingRect().size().toSize(), room);
    QPalette::ColorGroup group = (cell.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(cell.rect);
    painter->setPen(cell.palette.color(group, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                    : QPalette::Text));
    layout.draw(painter, QPointF(room.x(), shown.top()));
    painter->restore();
}

namespace {

bool IsFusion(const QStyle &style)
{
    static const QByteArray fusion = QByteArrayLiteral("QFusionStyle");
    return fusion == style.metaObject()->className();
}

} // namespace

bool ReportItemDelegate::DrawsNothingBehindText(const QStyleOptionViewItem &bare, const QStyle &style)
{
    // Fusion draws a cell's background only for a selected cell or one with
    // a background brush, and then its picture, check box and focus: a cell
    // with none of them and no text is left as it is.  Other styles may draw
    // more (the row under the mouse, say) and are always asked.
    return bare.icon.isNull() && !(bare.state & (QStyle::State_Selected | QStyle::State_HasFocus))
           && !(bare.features & QStyleOptionViewItem::HasCheckIndicator) && bare.backgroundBrush.style() == Qt::NoBrush
           && bare.text.isEmpty() && IsFusion(style);
}

bool ReportItemDelegate::RoomKey::operator==(const RoomKey &other) const
{
    return style == other.style && widget == other.widget && size == other.size && features == other.features
           && state == other.state && decorationSize == other.decorationSize
           && decorationPosition == other.decorationPosition && decorationAlignment == other.decorationAlignment
           && displayAlignment == other.displayAlignment && direction == other.direction
           && checkState == other.checkState && hasIcon == other.hasIcon && font == other.font;
}

QRect ReportItemDelegate::TextRoom(const QStyleOptionViewItem &bare, const QStyle &style) const
{
    // Fusion lays a cell out within its own rectangle, wherever that is: the
    // cells of a column, all of one size, font and layout, have their room
    // found once.  Other styles are asked for every cell.
    if (!IsFusion(style))
        return style.subElementRect(QStyle::SE_ItemViewItemText, &bare, bare.widget);
    RoomKey key{&style,
                bare.widget,
                bare.rect.size(),
                static_cast<int>(bare.features),
                static_cast<int>(bare.state),
                bare.decorationSize,
                static_cast<int>(bare.decorationPosition),
                static_cast<int>(bare.decorationAlignment),
                static_cast<int>(bare.displayAlignment),
                static_cast<int>(bare.direction),
                static_cast<int>(bare.checkState),
                !bare.icon.isNull(),
                bare.font};
    const QPoint at = bare.rect.topLeft();
    for (const Room &known : m_rooms)
        if (known.key == key)
            return known.room.translated(at);
    const QRect room = style.subElementRect(QStyle::SE_ItemViewItemText, &bare, bare.widget);
    m_rooms[m_nextRoom] = Room{std::move(key), room.translated(-at)};
    m_nextRoom = (m_nextRoom + 1) % m_rooms.size();
    return room;
}

const ReportItemDelegate::TextLine &ReportItemDelegate::LaidOut(const QString &text, const QFont &font, int width,
                                                                Qt::Alignment alignment,
                                                                Qt::LayoutDirection direction) const
{
    LineKey key{text, font, width, static_cast<int>(alignment), static_cast<int>(direction)};
    if (const TextLine *known = m_lines.object(key))
        return *known;
    auto *laidOut = new TextLine(text, font);
    QTextLayout &layout = laidOut->layout;
    // The shaped glyphs stay with the layout: without them every draw would
    // shape the text again.
    layout.setCacheEnabled(true);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(direction);
    textOption.setAlignment(alignment);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    const bool oneLine = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    laidOut->fits = oneLine && line.naturalTextWidth() <= width;
    // Valid until the next text is laid out (the cache may then let it go).
    m_lines.insert(std::move(key), laidOut);
    return *laidOut;
}

void ReportItemDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (qobject_cast<const ReportTableView *>(option->widget))
        option->state &= ~QStyle::State_HasFocus;
}

namespace {

// The row of a list with the widest name.  The names are measured only
// among the longest by their characters: a folder may hold 100,000 of them.
int WidestRow(const QAbstractItemModel &model, const QFontMetrics &metrics)
{
    const int rows = model.rowCount();
    std::vector<std::pair<int, int>> lengths; // (length, row)
    lengths.reserve(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        lengths.emplace_back(static_cast<int>(model.data(model.index(row, 0)).toString().size()), row);
    constexpr std::size_t kMeasured = 256;
    const std::size_t measured = std::min(lengths.size(), kMeasured);
    std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(measured), lengths.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    int widest = -1, widestRow = -1;
    for (std::size_t i = 0; i < measured; ++i) {
        const int width = metrics.horizontalAdvance(model.data(model.index(lengths[i].second, 0)).toString());
        if (width > widest) {
            widest = width;
            widestRow = lengths[i].second;
        }
    }
    return widestRow;
}

} // namespace

FileListView::FileListView(FileListModel *model, QWidget *parent) : QStackedWidget(parent), m_model(model)
{
    iconView = new QListView(this);
    iconView->setUniformItemSizes(true);
    iconView->setLayoutMode(QListView::Batched);
    iconView->setBatchSize(500);
    iconView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    iconView->setResizeMode(QListView::Adjust);
    iconView->setMovement(QListView::Static);
    m_itemDelegate = new UniformItemDelegate(iconView);
    iconView->setItemDelegate(m_itemDelegate);

    detailView = new QTreeView(this);
    detailView->setRootIsDecorated(false);
    detailView->setUniformRowHeights(true);
    detailView->setItemDelegate(new ReportItemDelegate(detailView));
    detailView->setItemsExpandable(false);
    detailView->setAllColumnsShowFocus(true);
    detailView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    detailView->setSortingEnabled(false); // the main window sorts, with its busy state
    detailView->header()->setSectionsClickable(true);
    detailView->header()->setSortIndicatorShown(true);
    connect(detailView->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_columnClicked)
            m_columnClicked(section);
    });

    addWidget(iconView);
    addWidget(detailView);
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        if (!m_showsArchive)
            FitItemSize();
    });
    Attach(model);
    SetViewMode(model->ViewMode());
}

void FileListView::Attach(QAbstractItemModel *model)
{
    QItemSelectionModel *previous = m_selection;
    iconView->setModel(model);
    detailView->setModel(model);
    // setModel gave each view a selection model of its own: both take the
    // one shared instead, and the ones made for them go.
    QItemSelectionModel *madeForIcons = iconView->selectionModel();
    QItemSelectionModel *madeForDetails = detailView->selectionModel();
    m_selection = new QItemSelectionModel(model, this);
    iconView->setSelectionModel(m_selection);
    detailView->setSelectionModel(m_selection);
    for (QItemSelectionModel *unused : {madeForIcons, madeForDetails, previous})
        if (unused && unused != m_selection)
            delete unused;
}

void FileListView::SetArchiveModel(ArchiveEntryModel *model)
{
    if (m_showsArchive && model != m_archive)
        ShowArchive(false);
    if (m_archive)
        disconnect(m_archive, nullptr, this, nullptr);
    m_archive = model;
    if (!m_archive)
        return;
    m_archive->SetViewMode(ViewMode());
    // The archive view has columns of its own: each listing sizes them to
    // the entries on screen, so long paths inside the archive show whole.
    connect(m_archive, &QAbstractItemModel::modelReset, this, [this] {
        if (m_showsArchive) {
            FitArchiveColumns();
            FitItemSize();
        }
    });
}

void FileListView::ShowArchive(bool archive)
{
    archive = archive && m_archive;
    if (archive == m_showsArchive)
        return;
    m_showsArchive = archive;
    // The archive's columns are fitted to its entries; the folder's come
    // back as the user left them.
    QHeaderView *header = detailView->header();
    if (archive) {
        m_folderWidths.clear();
        for (int column = 0; column < header->count(); ++column)
            m_folderWidths.append(header->sectionSize(column));
        m_folderSortColumn = header->sortIndicatorSection();
        m_folderSortOrder = header->sortIndicatorOrder();
    }
    Attach(archive ? static_cast<QAbstractItemModel *>(m_archive) : m_model);
    if (archive) {
        FitArchiveColumns();
        // The entries come in the archive's own order until a column is
        // clicked: no column header claims to sort them.
        header->setSortIndicator(-1, Qt::AscendingOrder);
    } else {
        if (m_folderWidths.size() == header->count())
            for (int column = 0; column < header->count(); ++column)
                header->resizeSection(column, m_folderWidths[column]);
        header->setSortIndicator(m_folderSortColumn, m_folderSortOrder);
    }
    FitItemSize();
}

void FileListView::SelectRows(const QList<int> &rows)
{
    const QAbstractItemModel *model = CurrentModel();
    const int last = model->columnCount() - 1;
    QItemSelection selection;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        if (rows[i] >= 0 && rows[j] < model->rowCount())
            selection.append(QItemSelectionRange(model->index(rows[i], 0), model->index(rows[j], std::max(last, 0))));
        i = j + 1;
    }
    m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
}

int FileListView::FolderColumnWidth(int column) const
{
    if (m_showsArchive && column >= 0 && column < m_folderWidths.size())
        return m_folderWidths[column];
    return detailView->header()->sectionSize(column);
}

void FileListView::FitItemSize()
{
    const QFontMetrics metrics(iconView->font());
    const int line = metrics.lineSpacing();
    QSize size;
    switch (ViewMode()) {
    case ListViewMode::Icons:
    case ListViewMode::Thumbnails:
    case ListViewMode::SmallIcons:
        // The grid cell less the gap between cells.
        size = iconView->gridSize() - QSize(4, 2);
        break;
    case ListViewMode::List: {
        // The widest item as the delegate itself sizes it.
        const int row = WidestRow(*CurrentModel(), metrics);
        int width = 120;
        if (row >= 0) {
            QStyleOptionViewItem option;
            option.initFrom(iconView);
            option.font = iconView->font();
            option.decorationSize = iconView->iconSize();
            option.decorationPosition = QStyleOptionViewItem::Left;
            option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            m_itemDelegate->uniform = QSize();
            width = m_itemDelegate->sizeHint(option, CurrentModel()->index(row, 0)).width() + 4;
        }
        size = QSize(std::min(width, 800), std::max(18, line + 2));
        break;
    }
    case ListViewMode::Details:
        break;
    }
    m_itemDelegate->uniform = size;
    // The view keeps the size of its items until its root is set again
    // (which keeps the selection).
    iconView->setRootIndex(iconView->rootIndex());
    iconView->doItemsLayout();
}

void FileListView::FitArchiveColumns()
{
    for (int column = 0; column < m_archive->columnCount(); ++column)
        detailView->resizeColumnToContents(column);
}

QAbstractItemModel *FileListView::CurrentModel() const
{
    return m_showsArchive ? static_cast<QAbstractItemModel *>(m_archive) : m_model;
}

QAbstractItemView *FileListView::CurrentView() const
{
    return ViewMode() == ListViewMode::Details ? static_cast<QAbstractItemView *>(detailView) : iconView;
}

void FileListView::SetViewMode(ListViewMode mode)
{
    m_model->SetViewMode(mode);
    if (m_archive)
        m_archive->SetViewMode(mode);
    switch (mode) {
    case ListViewMode::Icons:
    case ListViewMode::Thumbnails: {
        const int side = mode == ListViewMode::Thumbnails ? 96 : 32;
        const QFontMetrics metrics(iconView->font());
        iconView->setViewMode(QListView::IconMode);
        iconView->setFlow(QListView::LeftToRight);
        iconView->setWrapping(true);
        iconView->setIconSize(QSize(side, side));
        // Two lines of name below the picture.
        iconView->setGridSize(QSize(std::max(side + 48, metrics.averageCharWidth() * 13),
                                    side + 2 * metrics.lineSpacing() + 10));
        iconView->setWordWrap(true);
        break;
    }
    case ListViewMode::SmallIcons:
    case ListViewMode::List:
        // Small icons fill rows left to right; the list fills columns.
        iconView->setViewMode(QListView::ListMode);
        iconView->setFlow(mode == ListViewMode::SmallIcons ? QListView::LeftToRight : QListView::TopToBottom);
        iconView->setWrapping(true);
        iconView->setIconSize(QSize(16, 16));
        iconView->setGridSize(mode == ListViewMode::SmallIcons
                                  ? QSize(180, std::max(20, QFontMetrics(iconView->font()).lineSpacing() + 4))
                                  : QSize());
        iconView->setWordWrap(false);
        break;
    case ListViewMode::Details:
        break;
    }
    setCurrentWidget(mode == ListViewMode::Details ? static_cast<QWidget *>(detailView) : iconView);
    FitItemSize();
}

} // namespace tamso
