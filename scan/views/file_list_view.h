// The file list's five views: icons, small icons, list and thumbnails in a
// QListView, details in a QTreeView with the model's columns.  Views are
// laid out in batches and with uniform item sizes so that a folder of
// 50,000 files shows at once.
//
// The list shows either a catalog folder (the FileListModel) or the entries
// of an archive (the archive view's model).  Both views always show the
// same model through one selection model, so switching the view mode keeps
// the selected rows and the current row.
#pragma once

#include "scan/views/archive_entry_model.h"
#include "scan/views/file_list_model.h"

#include <QCache>
#include <QFont>
#include <QHash>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <QVector>

#include <array>
#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QTreeView;

namespace tamso {

// The name shown under a picture (Icons, Thumbnails) in width pixels: on
// one line, or broken over two between words or anywhere; a name longer
// still keeps its start on the first line and its end on the second, the
// middle left out, so that names alike but for their end stay apart.
QString NameUnderPicture(const QString &name, const QFont &font, int width);

// The item delegate of report views.  Their rows are all as high as the
// first one, and the tree view measures that row over the columns that are
// scrolled into sight: a listing made while the name column was scrolled
// out measured text only, and the pictures of the names then overlapped.
// Every cell is therefore at least as high as the row's name with its
// picture, but in a report table that shows the name column (the table
// measures every column it shows, the name among them).
class ReportItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Draws as the style does; a cell whose text fits on its one line has
    // that text measured and drawn from one layout, where the style would
    // lay it out three times.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Lets go of the texts laid out so far (they are kept for the rows
    // painted next, which mostly show the same ones).
    void ForgetLaidOutTexts() { m_lines.clear(); }

protected:
    // In a report table the focus goes around the whole current row (the
    // view draws it), never around the current cell alone.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    // A text laid out on its line: a column shows the same folder, catalog,
    // volume or size on row after row, laid out once for all of them.
    struct LineKey {
        QString text;
        QFont font;
        int width;
        int alignment;
        int direction;
        bool operator==(const LineKey &other) const = default;
    };
    friend size_t qHash(const LineKey &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.text, key.font, key.width, key.alignment, key.direction);
    }
    struct TextLine {
        TextLine(const QString &text, const QFont &font) : layout(text, font) {}
        QTextLayout layout;
        bool fits = false; // one line no wider than the room
    };
    // Whether the style's drawing of a cell without its text would leave
    // the cell untouched.
    static bool DrawsNothingBehindText(const QStyleOptionViewItem &bare, const QStyle &style);
    // The style's room for the text of a cell without its text.
    QRect TextRoom(const QStyleOptionViewItem &bare, const QStyle &style) const;
    // What decides the room the style leaves for a cell's text, but for
    // where the cell is.
    struct RoomKey {
        const QStyle *style = nullptr;
        const QWidget *widget = nullptr;
        QSize size;
        int features = 0;
        int state = 0;
        QSize decorationSize;
        int decorationPosition = 0;
        int decorationAlignment = 0;
        int displayAlignment = 0;
        int direction = 0;
        int checkState = 0;
        bool hasIcon = false;
        QFont font;
        bool operator==(const RoomKey &other) const;
    };
    struct Room {
        RoomKey key;
        QRect room; // as if the cell were at (0, 0)
    };
    // A few columns' rooms, the oldest replaced first.
    mutable std::array<Room, 8> m_rooms;
    mutable std::size_t m_nextRoom = 0;
    const TextLine &LaidOut(const QString &text, const QFont &font, int width, Qt::Alignment alignment,
                            Qt::LayoutDirection direction) const;
    mutable QCache<LineKey, TextLine> m_lines{256};
};

class FileListView : public QStackedWidget {
public:
    explicit FileListView(FileListModel *model, QWidget *parent = nullptr);

    // Switches the view; the models make thumbnail tiles only in the
    // thumbnail view.
    void SetViewMode(ListViewMode mode);
    ListViewMode ViewMode() const { return m_model->ViewMode(); }
    QAbstractItemView *CurrentView() const;

    // The archive view's model (not owned); ShowArchive switches the list
    // between the catalog folder and the archive.  Switching starts with
    // nothing selected.
    void SetArchiveModel(ArchiveEntryModel *model);
    void ShowArchive(bool archive);
    bool ShowsArchive() const { return m_showsArchive; }
    // A column's width in the folder's details view, also while the
    // archive's own columns are shown.
    int FolderColumnWidth(int column) const;
    QAbstractItemModel *CurrentModel() const;
    // The one selection model of every view mode.
    QItemSelectionModel *SelectionModel() const { return m_selection; }
    // Selects rows (ascending, each once) and nothing else; neighbouring
    // rows become one range, so that a selected folder stays quick to draw.
    void SelectRows(const QList<int> &rows);

    // Called with the 0-based column when a header of the details view is
    // clicked (the main window sorts and keeps the sort column).
    void SetColumnClicked(std::function<void(int)> handler) { m_columnClicked = std::move(handler); }

    QListView *iconView;
    QTreeView *detailView;

private:
    void Attach(QAbstractItemModel *model);
    void FitArchiveColumns();
    // Every item of the icon, small icon and list views takes one size (a
    // folder of 50,000 files lays out at once): the grid cell, or in the
    // list the widest name, so that no name is cut for a shorter one.
    void FitItemSize();

    FileListModel *m_model;
    ArchiveEntryModel *m_archive = nullptr;
    bool m_showsArchive = false;
    class UniformItemDelegate *m_itemDelegate = nullptr;
    // The folder columns' widths while an archive's entries are shown.
    QVector<int> m_folderWidths;
    int m_folderSortColumn = -1;
    Qt::SortOrder m_folderSortOrder = Qt::AscendingOrder;
    QItemSelectionModel *m_selection = nullptr;
    std::function<void(int)> m_columnClicked;
};

} // namespace tamso
