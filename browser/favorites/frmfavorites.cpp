/*
 * Two dialogs work on one favorites list in memory: one hands back a chosen folder, the other puts
 * a catalog path into a folder. Each builds its own FavoritesTreeModel on the list and shows it
 * through a picture proxy, so source indexes must be mapped before the view can use them. Folders
 * travel as plain numbers that index the list's folders, with 0 for the root and a negative number
 * for none. When a folder is added, the model is rebuilt, the tree opened and the new folder
 * selected, in that order. The picker's answer is collected in m_result and is complete before the
 * dialog closes.
 */
#include "browser/favorites/frmfavorites.h"

#include "browser/dialogs/dialog_parts.h"
#include "catalog/favorites_commands.h"
#include "catalog/favorites_model.h"
#include "common/services.h"
#include "controls/header_band.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace tamso {

namespace {

// The proxy is a child of the tree and goes with it, while the source model belongs to the dialog.
// SelectIn and ExpandAll cast the tree's model back to an identity proxy, so a tree passed to them
// has to be set up this way.
QTreeView *MakeFolderTree(QWidget *parent, FavoritesTreeModel *model)
{
    auto *tree = new QTreeView(parent);
    tree->setObjectName(QStringLiteral("TreeView1"));
    auto *pictures = new FolderPictureModel(tree);
    pictures->setSourceModel(model);
    tree->setModel(pictures);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setMinimumSize(TwipsToPixels(3480), TwipsToPixels(2010));
    return tree;
}

// Reads the number through the proxy, which forwards the role, so the index needs no mapping here.
// Gives -1 when the tree has no current item; each dialog decides for itself what that means.
int FolderAt(const QTreeView *tree)
{
    const QModelIndex current = tree->currentIndex();
    if (!current.isValid())
        return -1;
    return current.data(FavoritesTreeModel::FolderRole).toInt();
}

// The way back from a folder number to a row: the source model finds the index and the proxy
// translates it. A folder without an index leaves the current selection as it is.
void SelectIn(QTreeView *tree, FavoritesTreeModel *model, int folder)
{
    auto *pictures = static_cast<QIdentityProxyModel *>(tree->model());
    const QModelIndex index = pictures->mapFromSource(model->IndexOfFolder(folder));
    if (!index.isValid())
        return;
    tree->setCurrentIndex(index);
    tree->scrollTo(index);
}

// Every folder of the tree opened, the root alone, or as they are.
void ExpandAll(QTreeView *tree, FavoritesTreeModel *model, bool expand)
{
    // Painting is held back while many branches open or close, and has to be switched on again at
    // the end or the tree would stay frozen.
    tree->setUpdatesEnabled(false);
    if (expand) {
        tree->expandAll();
    } else {
        tree->collapseAll();
        auto *pictures = static_cast<QIdentityProxyModel *>(tree->model());
        // collapseAll closes the root as well, so folder 0 is opened again and its direct
        // sub-folders stay in sight.
        tree->expand(pictures->mapFromSource(model->IndexOfFolder(0)));
    }
    tree->setUpdatesEnabled(true);
}

} // namespace

// --- the picker ----------------------------------------------------------------

frmFaveBrowse::frmFaveBrowse(FavoritesList &list, FavoritesCommands *commands, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_list(list), m_commands(commands)
{
    setObjectName(QStringLiteral("frmFaveBrowse"));
    setWindowTitle(QStringLiteral("Browse for Favorites"));
    // Comes before the model and the tree, because the constructor ends by opening and selecting
    // folder 0.
    EnsureFavoritesRoot(m_list);
    m_model = new FavoritesTreeModel(&m_list, this);

    lblDesc = new QLabel(QString::fromLatin1(kDefaultPickerText), this);
    lblDesc->setObjectName(QStringLiteral("lblDesc"));
    lblDesc->setWordWrap(true);
    lblDesc->setMinimumWidth(TwipsToPixels(4320));
    TreeView1 = MakeFolderTree(this, m_model);
    TreeView1->setMinimumSize(TwipsToPixels(4320), TwipsToPixels(2975));
    cmdNew = new QPushButton(QStringLiteral("Make New Folder"), this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    // Push buttons in a QDialog are auto-default and would take Enter when focused. With that off
    // here and on Cancel, OK remains the default button.
    cmdNew->setAutoDefault(false);
    chkRecurse = new QCheckBox(QStringLiteral("Recurse subfolders"), this);
    chkRecurse->setObjectName(QStringLiteral("chkRecurse"));
    chkRecurse->setChecked(true);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    for (QPushButton *b : {cmdOK, cmdCancel})
        b->setMinimumWidth(TwipsToPixels(1140));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cmdNew);
    bottom->addWidget(chkRecurse);
    bottom->addStretch(1);
    bottom->addWidget(cmdOK);
    bottom->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(210));
    layout->addWidget(lblDesc);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(bottom);

    mnuPopTree = new QMenu(this);
    mnuPopTree->setObjectName(QStringLiteral("mnuPopTree"));
    mnuPopTree->addAction(QStringLiteral("Expand Tree"), this, [this] { ExpandTree(true); })
        ->setObjectName(QStringLiteral("mnuExpand"));
    mnuPopTree->addAction(QStringLiteral("Collapse Tree"), this, [this] { ExpandTree(false); })
        ->setObjectName(QStringLiteral("mnuCollapse"));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in its viewport's coordinates, so the viewport does the
    // mapping; mapping from the tree itself could shift the menu by the frame.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuPopTree->popup(TreeView1->viewport()->mapToGlobal(pos)); });

    // The filter sees the mouse press before the button emits clicked, so bClearList is settled by
    // the time cmdOK_Click copies it.
    cmdOK->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmFaveBrowse::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFaveBrowse::cmdCancel_Click);
    connect(cmdNew, &QPushButton::clicked, this, &frmFaveBrowse::cmdNew_Click);

    // The copy of the favorites tree, the root open and selected.
    m_model->Rebuild();
    ExpandAll(TreeView1, m_model, false);
    SelectFolder(0);
    TreeView1->setFocus();
}

// The two modes swap one control for the other. Hiding the check box does not untick it: it starts
// ticked, so a picker that offers new folders still answers Recurse as true.
void frmFaveBrowse::Setup(const QString &caption, bool allowNewFolder)
{
    if (!caption.isEmpty())
        lblDesc->setText(caption);
    cmdNew->setVisible(allowNewFolder);
    cmdNew->setEnabled(allowNewFolder);
    chkRecurse->setVisible(!allowNewFolder);
    chkRecurse->setEnabled(!allowNewFolder);
    // Runs after the controls are shown or hidden and the caption is set, since each of these
    // changes the size the contents need.
    FixSizeToContents(this);
    if (QWidget *owner = parentWidget())
        move(owner->frameGeometry().topLeft() + QPoint(TwipsToPixels(1100), TwipsToPixels(940)));
}

bool frmFaveBrowse::eventFilter(QObject *watched, QEvent *event)
{
    // The mouse decides whether the caller's list is emptied: a plain click
    // does, a click with Shift, Ctrl or Alt adds to it; Enter never empties.
    if (watched == cmdOK && event->type() == QEvent::MouseButtonPress) {
        const auto modifiers = static_cast<QMouseEvent *>(event)->modifiers();
        bClearList = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    }
    // The press is only looked at, not consumed, so the button still receives it and can emit
    // clicked.
    return QDialog::eventFilter(watched, event);
}

// No current item counts as the root, so callers here get a number they can use as an index
// without testing for -1.
int frmFaveBrowse::SelectedFolder() const
{
    const int folder = FolderAt(TreeView1);
    return folder < 0 ? 0 : folder;
}

void frmFaveBrowse::SelectFolder(int folder)
{
    SelectIn(TreeView1, m_model, folder);
}

void frmFaveBrowse::cmdOK_Click()
{
    const int folder = SelectedFolder();
    // The key is looked up in the list as it is now; a number beyond its end, as with an empty
    // list, falls back to the root's key. The cast is sound because SelectedFolder has already
    // turned negative numbers into 0.
    m_result.FolderKey = static_cast<std::size_t>(folder) < m_list.folders.size()
        ? m_list.folders[static_cast<std::size_t>(folder)].key
        : QString::fromStdU16String(kFavoritesRootKey);
    m_result.Recurse = chkRecurse->isChecked();
    m_result.ClearList = bClearList;
    accept();
}

void frmFaveBrowse::cmdCancel_Click()
{
    reject();
}

// Wipes the whole result, so the caller recognises a cancel by the empty FolderKey.
// cmdCancel_Click ends up here too.
void frmFaveBrowse::reject()
{
    m_result = FavoritesBrowserResult();
    QDialog::reject();
}

void frmFaveBrowse::cmdNew_Click()
{
    if (!m_commands)
        return;
    // The parent is read before Rebuild, while the tree still shows the user's choice. A negative
    // number from NewFavoritesFolder means no folder was made, and the tree then stays untouched.
    const int parent = SelectedFolder();
    const int made = m_commands->NewFavoritesFolder(parent);
    if (made < 0)
        return;
    m_model->Rebuild();
    ExpandAll(TreeView1, m_model, true);
    SelectFolder(made);
}

void frmFaveBrowse::ExpandTree(bool expand)
{
    // Override cursors form a stack, so this call needs its matching restore at the end of the
    // method.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ExpandAll(TreeView1, m_model, expand);
    // Opening pushes rows down, so the current folder is scrolled back into view. Closing may hide
    // the current folder inside a shut branch, so the root is selected instead.
    if (expand)
        TreeView1->scrollTo(TreeView1->currentIndex());
    else
        SelectFolder(0);
    QGuiApplication::restoreOverrideCursor();
}

// --- add to favorites ------------------------------------------------------------

frmFaveAdd::frmFaveAdd(FavoritesList &list, FavoritesCommands &commands, Prompts &prompts,
                       const QString &catalogPath, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_list(list), m_commands(commands), m_prompts(prompts)
{
    setObjectName(QStringLiteral("frmFaveAdd"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    // As in the picker, the root must be there before folder 0 is selected below.
    EnsureFavoritesRoot(m_list);
    m_model = new FavoritesTreeModel(&m_list, this);

    const HeaderBand header = MakeHeaderBand(
        QStringLiteral("Add to Favorites"), QStringLiteral("Tamsorin will add this catalog to your Favorites list."),
        ProgramPicture(TwipsToPixels(240) * 2), 9);
    header.band->setObjectName(QStringLiteral("cHeader1"));
    Text1 = new QLineEdit(catalogPath, this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // cmdOK_Click reads the path back from this box; being read-only, it still holds the text the
    // caller passed in.
    Text1->setReadOnly(true);
    Text1->setMinimumWidth(TwipsToPixels(3480));
    auto *label = new QLabel(QStringLiteral("Create in:"), this);
    TreeView1 = MakeFolderTree(this, m_model);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdNewFolder = new QPushButton(QStringLiteral("New Folder"), this);
    cmdNewFolder->setObjectName(QStringLiteral("cmdNewFolder"));
    for (QPushButton *b : {cmdOK, cmdCancel, cmdHelp, cmdNewFolder}) {
        b->setMinimumWidth(TwipsToPixels(1140));
        if (b != cmdOK)
            b->setAutoDefault(false);
    }

    auto *left = new QVBoxLayout;
    left->addWidget(Text1);
    left->addWidget(label);
    left->addWidget(TreeView1, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(cmdOK);
    right->addWidget(cmdCancel);
    right->addWidget(cmdHelp);
    right->addStretch(1);
    right->addWidget(cmdNewFolder);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(TwipsToPixels(210), TwipsToPixels(195), TwipsToPixels(210), TwipsToPixels(210));
    body->setSpacing(TwipsToPixels(195));
    body->addLayout(left, 1);
    body->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    // No outer margins, so the header band reaches the dialog's edges; the body layout brings its
    // own.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header.band);
    layout->addLayout(body, 1);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The callback is tested at the click, so it may be set after construction or left empty.
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (help)
            help();
    });
    connect(cmdNewFolder, &QPushButton::clicked, this, &frmFaveAdd::cmdNew_Click);

    m_model->Rebuild();
    ExpandAll(TreeView1, m_model, true);
    SelectFolder(0);
    FixSizeToContents(this);
}

// Unlike the picker, this passes -1 on when nothing is current; cmdOK_Click and cmdNew_Click turn
// it into the root.
int frmFaveAdd::SelectedFolder() const
{
    return FolderAt(TreeView1);
}

void frmFaveAdd::SelectFolder(int folder)
{
    SelectIn(TreeView1, m_model, folder);
}

void frmFaveAdd::keyPressEvent(QKeyEvent *event)
{
    // Only a bare F1 counts, and it ends here; with a modifier held, the key goes on to QDialog
    // like the others.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        if (help)
            help();
        return;
    }
    QDialog::keyPressEvent(event);
}

// All refusals come before the list is changed: an empty path, a catalog already listed, a folder
// number out of range. Each returns -1 with the dialog still open and m_added unchanged.
int frmFaveAdd::cmdOK_Click()
{
    const QString path = Text1->text();
    // An untitled catalog has no file to add: an empty entry would only be
    // the mark of an emptied folder.
    if (path.trimmed().isEmpty()) {
        m_prompts.ShowMessage(MessageKind::Information,
                              QStringLiteral("Please save the catalog first: only a catalog file can be added to "
                                             "the Favorites."));
        return -1;
    }
    if (m_commands.IsCatalogInFavorites(path, true))
        return -1;
    int folder = SelectedFolder();
    if (folder < 0)
        folder = 0;
    // The number is used as an index for the message below, so it has to lie inside the list.
    if (static_cast<std::size_t>(folder) >= m_list.folders.size())
        return -1;
    AddCatalogToFolder(m_list, folder, path);
    m_added = folder;
    // The dialog disappears before the message is shown, so the user sees only the confirmation.
    // accept() follows once it is answered and sets the accepted result.
    hide();
    m_prompts.ShowMessage(MessageKind::Information, QStringLiteral("The catalog is added in: '")
                              + m_list.folders[static_cast<std::size_t>(folder)].key + u'\'');
    accept();
    return folder;
}

void frmFaveAdd::cmdNew_Click()
{
    int parent = SelectedFolder();
    if (parent < 0)
        parent = 0;
    const int made = m_commands.NewFavoritesFolder(parent);
    if (made < 0)
        return;
    // Opening the whole tree makes the new folder visible at whatever depth it was made, ready for
    // OK to use.
    m_model->Rebuild();
    ExpandAll(TreeView1, m_model, true);
    SelectFolder(made);
}

} // namespace tamso
