/*
 * Collects the MP3 files of a catalog as rows of an item model, lets the user tick and sort them,
 * and writes the ticked ones out as a playlist. The model is the sole store: the first item of a
 * row carries the tick and the folder, and each item carries its own sort key, so nothing has to
 * be kept in step when rows move. FillPlaylist replaces the rows, the Select menu and its filter
 * change ticks, and a header click reorders the model itself. Generating looks for a tick first,
 * then asks for a file, writes it and offers to open it.
 */
#include "browser/export/frmplaylist.h"

#include "browser/dialogs/grid_delegate.h"
#include "catalog/search_query.h"
#include "common/file_dialogs.h"
#include "common/services.h"
#include "common/size_text.h"
#include "controls/list_view_helpers.h"
#include "platform/desktop.h"
#include "platform/twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <iterator>

namespace tamso {

namespace {

// The key by which the list sorts a column: the size in bytes for the
// size column, the text without regard to case for the others.
constexpr int kSortRole = Qt::UserRole + 1;
// The folder of the item, as written to the playlist.
constexpr int kFolderRole = Qt::UserRole + 2;
// Index of the size column in kColumns; it picks the numeric sort key and the right alignment, so
// it must move with that entry.
constexpr int kSizeColumn = 1;

// One list column: its heading and its starting width in twips, converted to pixels when the view
// is set up.
struct Column {
    const char *key;
    const char *header;
    int twips;
};
// The order here is the column order of the model. The texts array in FillPlaylist has to follow
// it, or values land under the wrong heading.
constexpr Column kColumns[] = {
    {"name", "Name", 3000},   {"size", "Size", 1000},   {"title", "Title", 2000},
    {"artist", "Artist", 2000}, {"album", "Album", 2000}, {"path", "Path", 3000},
};

} // namespace

// Builds the menus, the empty list and the status bar. The list stays without rows until
// FillPlaylist is called.
frmPlayList::frmPlayList(const PlaylistServices &services, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      m_services(services)
{
    setObjectName(QStringLiteral("frmPlayList"));
    setWindowTitle(QStringLiteral("MP3 Playlist Generator"));
    setSizeGripEnabled(true);

    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    // Makes one menu entry; slot can be a lambda of any type, hence the auto parameter. Using this
    // as the connection's context ends the connection with the dialog.
    const auto add = [this](QMenu *menu, const char *name, const char *text, auto slot) {
        QAction *action = menu->addAction(QLatin1String(text));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QMenu *file = menuBar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    add(file, "mnuFileGenerate", "Generate ...", [this] { mnuFileGenerate_Click(); });
    file->addSeparator();
    add(file, "mnuFileExit", "Exit", [this] { close(); });
    QMenu *select = menuBar->addMenu(QStringLiteral("&Select"));
    select->setObjectName(QStringLiteral("mnuSelect"));
    add(select, "mnuSelectAll", "All", [this] { mnuSelectAll_Click(); });
    add(select, "mnuSelectNone", "None", [this] { mnuSelectNone_Click(); });
    add(select, "mnuSelectInvert", "Invert", [this] { mnuSelectInvert_Click(); });
    select->addSeparator();
    add(select, "mnuSelectFilter", "Filter ..", [this] { mnuSelectFilter_Click(); });
    QMenu *help = menuBar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    // The help function is optional and is tested at the click, so without one the entry does
    // nothing.
    add(help, "mnuHelpContents", "Contents", [this] {
        if (m_services.help)
            m_services.help();
    });

    model = new QStandardItemModel(0, int(std::size(kColumns)), this);
    // Makes model->sort compare the stored keys instead of the shown texts. As text, "1000" would
    // come before "9".
    model->setSortRole(kSortRole);
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(model);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy the view emits customContextMenuRequested, which is connected below to show
    // the Select menu.
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView1->setItemDelegate(new GridLineDelegate(ListView1));
    ListViewSetGridLines(ListView1, true);
    // Sorting depends on this, because sections that are not clickable send no sectionClicked.
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(false);
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        model->setHeaderData(c, Qt::Horizontal, QLatin1String(kColumns[c].header));
        if (c == kSizeColumn)
            model->setHeaderData(c, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        ListView1->setColumnWidth(c, TwipsToPixels(kColumns[c].twips));
    }
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1_ColumnClick(c); });
    // The position arrives in viewport coordinates, so the viewport has to map it; mapping from
    // the view itself would be off by the header's height.
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this, select](const QPoint &at) { select->popup(ListView1->viewport()->mapToGlobal(at)); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // The dialog has its own size grip, so the status bar's is turned off.
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->showMessage(QStringLiteral("Ready"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(ListView1, 1);
    layout->addWidget(StatusBar1);
    resize(TwipsToPixels(7170), TwipsToPixels(5265));
}

void frmPlayList::FillPlaylist(const CatalogRecord &catalog)
{
    const QLocale locale;
    // Removing the rows keeps the headings and their alignment, which clear() would drop too.
    model->removeRows(0, model->rowCount());
    QList<QList<QStandardItem *>> rows;
    for (int k = 0, folders = catalog.FolderCount(); k < folders; ++k) {
        const int files = catalog.FileCount(k);
        if (files == 0)
            continue;
        const QString path = catalog.FolderPath(k);
        // Worked out once per folder, since its files share the result; it serves both the path
        // column and the folder written to the playlist.
        const QString where = m_services.rebase ? m_services.rebase(path) : path;
        for (int i = 0; i < files; ++i) {
            const QString name = catalog.FileName(k, i);
            if (!IsMp3Name(name))
                continue;
            // The catalogued size text feeds both the shown text and the numeric key.
            const QString size = catalog.FileField(k, i, FileText::Size);
            const QString texts[] = {name,
                                     PlaylistSizeText(size, locale),
                                     catalog.FileField(k, i, FileText::Title),
                                     catalog.FileField(k, i, FileText::Artist),
                                     catalog.FileField(k, i, FileText::Album),
                                     where};
            QList<QStandardItem *> row;
            for (int c = 0; c < int(std::size(texts)); ++c) {
                auto *item = new QStandardItem(texts[c]);
                // Lower case makes the order ignore case: compared as they are, "Zoo" would come
                // before "apple", because capitals have smaller codes.
                item->setData(c == kSizeColumn ? QVariant(SizeSortKey(size)) : QVariant(texts[c].toLower()),
                              kSortRole);
                if (c == kSizeColumn)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                row << item;
            }
            row[0]->setCheckable(true);
            row[0]->setCheckState(Qt::Checked);
            // Kept on the first item, beside the name and the tick, so TickedEntries needs no
            // other column.
            row[0]->setData(where, kFolderRole);
            rows << row;
        }
    }
    // appendRow passes ownership of the items to the model. It does not sort, so the rows stand in
    // catalog order until a heading is clicked.
    for (QList<QStandardItem *> &row : rows)
        model->appendRow(row);
}

int frmPlayList::ItemCount() const
{
    return model->rowCount();
}

// row must lie between 0 and ItemCount() - 1; outside that range the model has no item to ask.
bool frmPlayList::IsTicked(int row) const
{
    return model->item(row, 0)->checkState() == Qt::Checked;
}

void frmPlayList::SetTicked(int row, bool ticked)
{
    model->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Reads the rows from top to bottom. Since sorting moves the rows in the model, a, b and c with b
// unticked give a, c, and after a descending sort by name c, a.
QList<PlaylistEntry> frmPlayList::TickedEntries() const
{
    QList<PlaylistEntry> entries;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!IsTicked(row))
            continue;
        const QStandardItem *item = model->item(row, 0);
        entries.push_back({item->text(), item->data(kFolderRole).toString()});
    }
    return entries;
}

void frmPlayList::mnuSelectAll_Click()
{
    for (int row = 0; row < model->rowCount(); ++row)
        SetTicked(row, true);
}

void frmPlayList::mnuSelectNone_Click()
{
    for (int row = 0; row < model->rowCount(); ++row)
        SetTicked(row, false);
}

// Each row depends on its own tick alone, so 3 ticked of 10 become 7, and inverting twice restores
// the start.
void frmPlayList::mnuSelectInvert_Click()
{
    for (int row = 0; row < model->rowCount(); ++row)
        SetTicked(row, !IsTicked(row));
}

void frmPlayList::mnuSelectFilter_Click()
{
    const std::optional<QString> pattern =
        m_services.prompts->InputText(QStringLiteral("Please enter the filter."), QString(), QString(), false);
    // Cancelling and an empty pattern both leave the ticks as they were.
    if (!pattern || pattern->isEmpty())
        return;
    // The filter alone decides: an earlier filter's ticks do not linger.
    for (int row = 0; row < model->rowCount(); ++row)
        SetTicked(row, MatchText(*pattern, model->item(row, 0)->text(), 0, 0));
}

// The first ticked row is enough to go on to saving. The warning is reached when the loop finds
// none, which includes an empty list.
void frmPlayList::mnuFileGenerate_Click()
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (IsTicked(row)) {
            SavePlaylist();
            return;
        }
    }
    m_services.prompts->ShowMessage(MessageKind::Warning,
                                    QStringLiteral("Unable to generate Mp3 Playlist.\r\n\r\n"
                                                   "You must select at least one MP3 file to continue."));
}

// Expects at least one ticked row, which mnuFileGenerate_Click has checked. The entries are
// gathered after the file was chosen.
void frmPlayList::SavePlaylist()
{
    QString folder; // not remembered
    const QString path = ShowSaveDialog(*m_services.dialogs,
                                        QStringLiteral("M3U Playlist File (*.m3u)|*.m3u|PLS Playlist File (*.pls)|*.pls"),
                                        QStringLiteral("Playlist"), folder, QStringLiteral("Save Playlist As"));
    // An empty path means no file was chosen, so it ends without a message.
    if (path.isEmpty())
        return;
    QString error;
    // On failure the reason is shown with a full stop added, and the offer to play is skipped.
    if (!WritePlaylist(path, TickedEntries(), &error)) {
        m_services.prompts->ShowMessage(MessageKind::Warning, error + u'.');
        return;
    }
    if (m_services.prompts->AskYesNo(MessageKind::Information,
                                     QStringLiteral("The MP3 Playlist file is successfully generated.\r\n\r\n"
                                                    "Do you want to play the playlist?")) == Answer::Yes) {
        // A desktop given in the services takes precedence; otherwise the program's current one
        // opens the file.
        Desktop &desktop = m_services.desktop ? *m_services.desktop : CurrentDesktop();
        desktop.Open(path);
    }
}

// A new column starts ascending and a repeated click flips the order: clicking 1, 1, 0 sorts
// ascending, descending, ascending. The first click is always ascending, as m_sortColumn starts at
// -1.
void frmPlayList::ListView1_ColumnClick(int column)
{
    StatusBar1->showMessage(QStringLiteral("Sorting ..."));
    // Override cursors stack, so this call needs the matching restore below, or the wait cursor
    // would stay.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        m_sortOrder = Qt::AscendingOrder;
    m_sortColumn = column;
    // Moves whole rows, so ticks and folders travel with their names.
    model->sort(column, m_sortOrder);
    QApplication::restoreOverrideCursor();
    StatusBar1->showMessage(QStringLiteral("Ready"));
}

} // namespace tamso
