/*
 * Keeps an ordered list of files, works out a new name for each from the template and start
 * number, and renames or copies them in one batch. The rows of ListView1 are the only store:
 * Entries takes a snapshot in row order, and ShowPreview writes the new names back by the same
 * index. A run passes from cmdRename_Click to RenameFiles or CopyFilesToFolder, which preview,
 * ask, check through PrepareBatch, run the batch and report. The constructor does not load the
 * settings, so LoadSettings is a separate call; closing the window saves them once.
 */
#include "rename/plivet/frmmain.h"

#include "common/cregini.h"
#include "common/disk_helpers.h"
#include "companion/companion_shell.h"
#include "companion/frmabout.h"
#include "companion/header_band.h"
#include "platform/twips.h"
#include "rename/plivet/frmhelp.h"
#include "rename/rename_prompts.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace plivet {

using renamers::Prompts;
using tamso::TwipsToPixels;

namespace {

// The full path of the file, held in column 0. It identifies the row, and AddEntry keeps it
// unique.
constexpr int kKeyRole = Qt::UserRole;
// The file's extension, taken when the row is added and passed on by Entries.
constexpr int kTagRole = Qt::UserRole + 1;

// The stored values of "Always on Top": 0 unchecked, 1 checked, 2 grayed.
Qt::CheckState StateOfValue(int value)
{
    return value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// The inverse of StateOfValue, so a state that is saved comes back the same, the grayed one
// included.
int ValueOfState(Qt::CheckState state)
{
    return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

// The most lines of a problem list shown in one message.
constexpr int kShownProblems = 10;

// Twelve lines come out as the first ten and "..."; exactly ten come out whole, without the dots.
QString JoinProblems(const QStringList &lines)
{
    QStringList shown = lines.mid(0, kShownProblems);
    if (lines.size() > kShownProblems)
        shown << QStringLiteral("...");
    return shown.join(u'\n');
}

} // namespace

// A click leads from grayed or unchecked to checked, and from checked to unchecked. The stock
// QCheckBox would step through grayed as well once that state has been set; here only code can set
// it.
void OnTopCheckBox::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

frmMain::frmMain(const QString &iniPath, QWidget *parent)
    : QMainWindow(parent), m_iniPath(iniPath)
{
    setWindowTitle(QStringLiteral("Zandrel Advanced Rename"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setObjectName(QStringLiteral("frmMain"));
    // Must come before ResizeForMode and the toolbar call, which both use the controls it creates.
    BuildControls();
    ResizeForMode();
    tamso::companion::ToggleToolbarFlat(Toolbar1);
}

void frmMain::BuildControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);

    const char *captions[5] = {"Files to Rename:", "Template:", "Start at:", "Options:", "Save in:"};
    for (int i = 0; i < 5; ++i)
        Label1[i] = new QLabel(QString::fromLatin1(captions[i]));

    Toolbar1 = new QToolBar;
    Toolbar1->setIconSize(QSize(16, 16));
    struct Button {
        const char *key;
        const char *tip;
        QStyle::StandardPixmap icon;
    };
    const Button buttons[] = {
        {"add", " Add Files ", QStyle::SP_FileDialogNewFolder},
        {"remove", " Remove Selected File ", QStyle::SP_DialogDiscardButton},
        {"clear", " Remove All Files ", QStyle::SP_TrashIcon},
        {"up", " Move Up ", QStyle::SP_ArrowUp},
        {"down", " Move Down ", QStyle::SP_ArrowDown},
        {"preview", " Image Preview ", QStyle::SP_FileDialogContentsView},
    };
    for (const Button &b : buttons) {
        QAction *action = Toolbar1->addAction(style()->standardIcon(b.icon), QString());
        // The key serves twice: as the object name by which ToolbarButton finds the action, and as
        // the word ButtonClick compares. A key changed here must be changed there too.
        action->setObjectName(QString::fromLatin1(b.key));
        action->setToolTip(QString::fromLatin1(b.tip));
        const QString key = QString::fromLatin1(b.key);
        if (key == u"preview")
            action->setCheckable(true);
        // The lambda keeps its own copy of key, because the buttons table is gone once
        // BuildControls returns.
        connect(action, &QAction::triggered, this, [this, key] { ButtonClick(key); });
    }

    ListView1 = new QTreeWidget;
    ListView1->setHeaderLabels({QStringLiteral("Previous Name"), QStringLiteral("New Name")});
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows); // full-row selection
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Drag and drop events of an item view arrive at its viewport, so both the permission and the
    // event filter belong there and not on ListView1 itself.
    ListView1->viewport()->setAcceptDrops(true);
    ListView1->viewport()->installEventFilter(this);
    // Room for names of some length and about eight rows.
    const QFontMetrics metrics = ListView1->fontMetrics();
    ListView1->setMinimumSize(metrics.averageCharWidth() * 56, metrics.height() * 9);
    ListView1->header()->resizeSection(0, metrics.averageCharWidth() * 27);
    // Only a mouse click loads a picture; moving through the rows with the keyboard does not.
    connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { ShowPicture(item); });
    connect(ListView1, &QWidget::customContextMenuRequested, this, &frmMain::ShowListMenu);

    txtTemplate = new QLineEdit(QStringLiteral("File_###"));
    txtTemplate->installEventFilter(this);

    cmdRename = new QPushButton(QStringLiteral("Rename"));
    // Outside a QDialog a default button does not answer Enter by itself; the key filters of the
    // two input boxes click it.
    cmdRename->setDefault(true);
    connect(cmdRename, &QPushButton::clicked, this, &frmMain::cmdRename_Click);

    txtStart = new QLineEdit(QStringLiteral("0"));
    // Five characters make 99999 the largest whole number that can be entered.
    txtStart->setMaxLength(5);
    txtStart->setFixedWidth(txtStart->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 8);
    txtStart->installEventFilter(this);

    cmdPreview = new QPushButton(QStringLiteral("Preview"));
    connect(cmdPreview, &QPushButton::clicked, this, &frmMain::cmdPreview_Click);

    cmdClose = new QPushButton(QStringLiteral("Close"));
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    chkForce = new QCheckBox(QStringLiteral("Force lower case filename"));

    cmdHelp = new QPushButton(QStringLiteral("Help"));
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        // chkOnTop is created further down. That is fine, as this body runs only on a click, when
        // all controls exist.
        frmHelp help(this, chkOnTop->checkState() == Qt::Checked);
        help.exec();
    });

    chkRemove = new QCheckBox(QStringLiteral("Remove original extension"));
    connect(chkRemove, &QCheckBox::clicked, this, &frmMain::chkRemove_Click);

    chkCopy = new QCheckBox(QStringLiteral("Copy files instead of rename"));
    // Bound to clicked, not toggled: SetCopyMode sets the box itself, and with toggled that could
    // call it again.
    connect(chkCopy, &QCheckBox::clicked, this, [this](bool checked) { SetCopyMode(checked); });

    txtDest = new QLineEdit;
    // Matches the start in rename mode; SetCopyMode enables this box together with cmdBrowse.
    txtDest->setEnabled(false);
    txtDest->installEventFilter(this);

    // The list always shows the names the next run gives: a question before
    // a rename or copy never shows names of an earlier template.  A start
    // number that does not fit leaves the names as they were; the run says
    // so.
    const auto follow = [this] {
        // With an empty list there is nothing to recompute, so setting the template from the
        // settings at start costs nothing.
        if (ListView1->topLevelItemCount() > 0)
            ShowPreview(nullptr);
    };
    connect(txtTemplate, &QLineEdit::textChanged, this, follow);
    connect(txtStart, &QLineEdit::textChanged, this, follow);
    // toggled comes before clicked, so this runs before chkRemove_Click. If that handler then
    // unchecks chkForce, the line below brings the names up to date once more.
    connect(chkRemove, &QCheckBox::toggled, this, follow);
    connect(chkForce, &QCheckBox::toggled, this, follow);

    cmdBrowse = new QPushButton(QStringLiteral("Browse"));
    cmdBrowse->setEnabled(false);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmMain::cmdBrowse_Click);

    // Every button of the right column as wide as the widest caption needs
    // ("Rename" and "Copy" take turns on one of them).
    int buttonWidth = TwipsToPixels(1170);
    for (const QString &caption : {QStringLiteral("Rename"), QStringLiteral("Copy"), QStringLiteral("Preview"),
                                   QStringLiteral("Close"), QStringLiteral("Help"), QStringLiteral("Browse")}) {
        QPushButton probe(caption);
        // The probe uses the real button's font, since its size hint depends on it.
        probe.setFont(cmdRename->font());
        buttonWidth = std::max(buttonWidth, probe.sizeHint().width());
    }
    for (QPushButton *b : {cmdRename, cmdPreview, cmdClose, cmdHelp, cmdBrowse})
        b->setMinimumWidth(buttonWidth);

    Frame1 = new QGroupBox(QStringLiteral("Image Preview"));
    Image1 = new QLabel;
    // The picture area keeps its size: a picture is stretched to it.
    Image1->setFixedSize(TwipsToPixels(2010), TwipsToPixels(1695));
    Image1->setScaledContents(true);
    auto *frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(Image1, 0, Qt::AlignCenter);

    chkOnTop = new OnTopCheckBox(QStringLiteral("Always on Top"));
    // Set before the connection below, so this first state does not yet call SetFormOnTop.
    chkOnTop->setCheckState(Qt::PartiallyChecked); // the design value
    // Grayed counts as not on top; only the checked state raises the window.
    connect(chkOnTop, &QCheckBox::stateChanged, this,
            [this](int state) { SetFormOnTop(this, state == Qt::Checked); });

    Image2 = new QLabel(QStringLiteral("Tamsorin"));
    Image2->setAlignment(Qt::AlignCenter);

    lblAbout = new QLabel;
    lblAbout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblAbout->setText(QStringList{QString::fromLatin1(tamso::companion::kAboutAuthor),
                                  QString::fromLatin1(tamso::companion::kAboutHomepage),
                                  QString::fromLatin1(tamso::companion::kAboutEmail)}
                          .join(u'\n'));

    // Columns: captions, the boxes, the middle button, the right buttons,
    // and (in the wide form) the preview column.
    auto *grid = new QGridLayout(client);
    const int gap = TwipsToPixels(105);
    grid->setContentsMargins(gap, gap, gap, gap);
    grid->setHorizontalSpacing(gap);
    grid->setVerticalSpacing(TwipsToPixels(75));
    grid->addWidget(Label1[0], 0, 0, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(Toolbar1, 0, 2, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(ListView1, 1, 0, 1, 4);
    // The list takes any spare height; the other rows keep theirs.
    grid->setRowStretch(1, 1);
    grid->setRowMinimumHeight(2, gap);
    grid->addWidget(Label1[1], 3, 0);
    grid->addWidget(txtTemplate, 3, 1, 1, 2);
    grid->addWidget(cmdRename, 3, 3);
    grid->addWidget(Label1[2], 4, 0);
    grid->addWidget(txtStart, 4, 1, Qt::AlignLeft);
    grid->addWidget(cmdPreview, 4, 2);
    grid->addWidget(cmdClose, 4, 3);
    grid->addWidget(Label1[3], 5, 0);
    grid->addWidget(chkForce, 5, 1, 1, 2);
    grid->addWidget(cmdHelp, 5, 3);
    grid->addWidget(chkRemove, 6, 1, 1, 2);
    grid->addWidget(chkCopy, 7, 1, 1, 2);
    grid->addWidget(Label1[4], 8, 0);
    grid->addWidget(txtDest, 8, 1, 1, 2);
    grid->addWidget(cmdBrowse, 8, 3);
    grid->setColumnStretch(1, 1);

    // Everything in column 4 is hidden in the narrow form, and a grid layout reserves no width for
    // hidden widgets.
    grid->addWidget(chkOnTop, 0, 4, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(Frame1, 1, 4);
    auto *credits = new QVBoxLayout;
    credits->addWidget(Image2);
    credits->addWidget(lblAbout);
    credits->addStretch(1);
    // Spans rows 3 to 8, so the credits stand beside the input rows without stretching one of
    // them.
    grid->addLayout(credits, 3, 4, 6, 1);

    const std::pair<QWidget *, const char *> names[] = {
        {Toolbar1, "Toolbar1"},   {ListView1, "ListView1"}, {txtTemplate, "txtTemplate"}, {cmdRename, "cmdRename"},
        {txtStart, "txtStart"},   {cmdPreview, "cmdPreview"}, {cmdClose, "cmdClose"},   {chkForce, "chkForce"},
        {cmdHelp, "cmdHelp"},     {chkRemove, "chkRemove"}, {chkCopy, "chkCopy"},       {txtDest, "txtDest"},
        {cmdBrowse, "cmdBrowse"}, {Frame1, "Frame1"},       {Image1, "Image1"},         {chkOnTop, "chkOnTop"},
        {Image2, "Image2"},       {lblAbout, "lblAbout"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    for (int i = 0; i < 5; ++i)
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));

    mnuPopList = new QMenu(QStringLiteral("Pop List"), this);
    mnuPopListProperties = mnuPopList->addAction(QStringLiteral("Properties"));
    connect(mnuPopListProperties, &QAction::triggered, this, [this] {
        // A current row need not be selected, so both are asked. The path comes from the row and
        // not from its text, which is only the name.
        if (QTreeWidgetItem *item = ListView1->currentItem(); item && item->isSelected())
            tamso::companion::ShowFileProperties(nullptr, item->data(0, kKeyRole).toString());
    });
}

QAction *frmMain::ToolbarButton(const QString &key) const
{
    // The toolbar is the parent of the actions it creates, which is why they are found here. An
    // unknown key gives nullptr.
    return Toolbar1->findChild<QAction *>(key);
}

void frmMain::ResizeForMode()
{
    // The narrow form hides the preview column, the rename mode the
    // destination row; the window is the size of what shows.
    const bool copy = chkCopy->isChecked();
    // The casts give the braces one element type; a list of mixed pointer types would not compile
    // in this loop.
    for (QWidget *w : {static_cast<QWidget *>(Label1[4]), static_cast<QWidget *>(txtDest),
                       static_cast<QWidget *>(cmdBrowse)})
        w->setVisible(copy);
    for (QWidget *w : {static_cast<QWidget *>(chkOnTop), static_cast<QWidget *>(Frame1),
                       static_cast<QWidget *>(Image2), static_cast<QWidget *>(lblAbout)})
        w->setVisible(m_wide);
    // The layout remembers its size hints. They are dropped here, so that FixSizeToContents
    // measures the controls now visible and not the earlier set.
    centralWidget()->layout()->invalidate();
    centralWidget()->updateGeometry(); // also before the window is first shown
    tamso::companion::FixSizeToContents(this);
}

// --- Settings ---------------------------------------------------------------

void frmMain::LoadSettings()
{
    tamso::cRegINI ini;
    ini.SetFileName(m_iniPath);
    ini.SetAppName(QStringLiteral("Settings"));

    // Positions are stored in twips, as the window was laid out.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const int outerWidth = tamso::PixelsToTwips(frameGeometry().width());
    const int outerHeight = tamso::PixelsToTwips(frameGeometry().height());
    // Gives the default position as text, because GetINI deals in strings. A screen of 28800 twips
    // and a window of 9000 give "9900".
    const auto centred = [](int screenTwips, int windowTwips) {
        return QString::number(qRound((screenTwips - windowTwips) / 2.0));
    };
    bool ok = false;
    const int left = ini.GetINI(QStringLiteral("Left"), centred(tamso::PixelsToTwips(screen.width()), outerWidth)).toInt(&ok);
    // Text that is no number leaves this coordinate as it is; Left and Top are judged separately.
    if (ok)
        move(TwipsToPixels(left), y());
    const int top = ini.GetINI(QStringLiteral("Top"), centred(tamso::PixelsToTwips(screen.height()), outerHeight)).toInt(&ok);
    if (ok)
        move(x(), TwipsToPixels(top));

    // Replaces the "File_###" that BuildControls put in, even when no settings exist yet.
    txtTemplate->setText(ini.GetINI(QStringLiteral("Template"), QStringLiteral("File [###] (*)")));
    // Only the folder is restored, not the copy mode, so the window still starts as a rename.
    txtDest->setText(ini.GetINI(QStringLiteral("SaveIn"), QString()));

    const int onTop = ini.GetINI(QStringLiteral("OnTop"), QStringLiteral("1")).toInt(&ok);
    // A value outside 0 to 2 is ignored, and the box keeps its grayed state. A missing key reads
    // as 1, so a first start sets the window on top.
    if (ok && onTop >= 0 && onTop <= 2) {
        const Qt::CheckState state = StateOfValue(onTop);
        if (state != chkOnTop->checkState())
            chkOnTop->setCheckState(state); // runs the Click handling
    }
}

void frmMain::SaveSettings()
{
    // The settings file is ours: one the user made read-only is made
    // writable first.
    if (QFileInfo::exists(m_iniPath))
        tamso::ClearReadOnly(m_iniPath);
    tamso::cRegINI ini;
    ini.SetFileName(m_iniPath);
    ini.SetAppName(QStringLiteral("Settings"));
    bool saved = true;
    // SetINI stands before "&& saved" on purpose: the other way round, one failed key would stop
    // all later keys from being written.
    const auto set = [&](const QString &key, const QString &value) { saved = ini.SetINI(key, value) && saved; };
    // Each key stands alone: a failed write loses that key only.
    set(QStringLiteral("OnTop"), QString::number(ValueOfState(chkOnTop->checkState())));
    set(QStringLiteral("Left"), QString::number(tamso::PixelsToTwips(x())));
    set(QStringLiteral("Top"), QString::number(tamso::PixelsToTwips(y())));
    set(QStringLiteral("Template"), txtTemplate->text());
    set(QStringLiteral("SaveIn"), txtDest->text());
    // Said once, whatever the number of keys lost.
    if (!saved)
        Prompts().Show(this, QMessageBox::Warning,
                       QStringLiteral("The settings could not be saved to '") + m_iniPath + QStringLiteral("'."));
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!m_settingsSaved) {
        // Set before saving, because SaveSettings may show a message, and a second close during it
        // must not save again.
        m_settingsSaved = true;
        SaveSettings();
    }
    // The window closes even when the settings could not be written.
    event->accept();
}

// --- The list -------------------------------------------------------------------

std::vector<RenameEntry> frmMain::Entries() const
{
    // Element i is row i. ShowPreview and RenameFiles count on that when they carry results back
    // to the rows.
    std::vector<RenameEntry> out;
    out.reserve(static_cast<std::size_t>(ListView1->topLevelItemCount()));
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        out.push_back({item->data(0, kKeyRole).toString(), item->text(0), item->data(0, kTagRole).toString(),
                       item->text(1)});
    }
    return out;
}

// Leaves the new name empty; AddFiles and DropPaths call ShowPreview once after adding all their
// paths, rather than once for each file.
void frmMain::AddEntry(const QString &path)
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        // The paths are compared as exact text, so one file reached by two different paths gets
        // two rows.
        if (ListView1->topLevelItem(i)->data(0, kKeyRole).toString() == path)
            return; // keys are unique: a listed file stays as it is
    }
    // Passing the tree as parent appends the row and makes the tree its owner.
    auto *item = new QTreeWidgetItem(ListView1, {GetFileName(path), QString()});
    item->setData(0, kKeyRole, path);
    item->setData(0, kTagRole, GetExtension(path));
}

// Computes on a copy and touches the rows only on success, so a failure leaves the whole column as
// it was. Callers that pass nullptr want no message.
bool frmMain::ShowPreview(QString *error)
{
    std::vector<RenameEntry> entries = Entries();
    const PreviewOptions options{txtTemplate->text(), txtStart->text(), chkRemove->isChecked(),
                                 chkForce->isChecked()};
    if (!ComputePreview(entries, options)) {
        if (error)
            *error = QStringLiteral("Overflow");
        return false;
    }
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setText(1, entries[static_cast<std::size_t>(i)].newName);
    return true;
}

// Qt stacks override cursors, so each set needs exactly one restore. The test for an unchanged
// state keeps them paired even when the same state is set twice.
void frmMain::SetBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    update();
}

void frmMain::AddFiles()
{
    SetBusy(true);
    const QStringList paths = Prompts().ChooseFiles(this, QStringLiteral("Select Files"),
                                                    QStringLiteral("All Files (*.*)|*.*"), QString());
    if (!paths.isEmpty()) {
        for (const QString &path : paths)
            AddEntry(path);
        QString error;
        // Unlike a drop, choosing files reports a start number that cannot be used. The files stay
        // in the list either way.
        if (!ShowPreview(&error))
            Prompts().Show(this, QMessageBox::Critical, error);
    }
    Image1->clear();
    SetBusy(false);
}

void frmMain::DropPaths(const QStringList &paths)
{
    SetBusy(true);
    bool anyFile = false;
    for (const QString &path : paths) {
        // Folders are passed over, not searched for files.
        if (path.isEmpty() || QFileInfo(path).isDir())
            continue;
        anyFile = true;
        AddEntry(path);
    }
    if (anyFile)
        ShowPreview(nullptr); // errors of a drop are ignored
    SetBusy(false);
}

void frmMain::RemoveSelectedFile()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    // The current row may have lost its selection; then nothing is removed.
    if (ListView1->topLevelItemCount() == 0 || !item || !item->isSelected())
        return;
    Image1->clear();
    // Deleting the item also takes it out of the tree.
    delete item;
    ListView1->setFocus();
}

void frmMain::RemoveAllFiles()
{
    if (ListView1->topLevelItemCount() == 0)
        return;
    // No is the default answer, so a stray Enter does not empty the list.
    if (Prompts().Ask(this, QMessageBox::Question, QStringLiteral("Remove all files from the list?"),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    Image1->clear();
    ListView1->clear();
}

// Order matters beyond looks: Entries reads the rows from top to bottom, and that is the order in
// which ComputePreview gets them.
void frmMain::MoveItemUp()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = ListView1->indexOfTopLevelItem(item);
    if (row <= 0)
        return;
    // Between taking and inserting, the tree does not own the item, so the insert must follow or
    // the row would leak.
    ListView1->takeTopLevelItem(row);
    ListView1->insertTopLevelItem(row - 1, item);
    // Taking the row out loses its place as current row; setting it again lets repeated clicks
    // move the same file further.
    ListView1->setCurrentItem(item);
}

void frmMain::MoveItemDown()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item || !item->isSelected())
        return;
    const int row = ListView1->indexOfTopLevelItem(item);
    if (row < 0 || row >= ListView1->topLevelItemCount() - 1)
        return;
    ListView1->takeTopLevelItem(row);
    // The index is valid after the removal too: of three rows, moving row 1 leaves two, and
    // inserting at 2 appends it.
    ListView1->insertTopLevelItem(row + 1, item);
    ListView1->setCurrentItem(item);
}

void frmMain::ShowPicture(QTreeWidgetItem *item)
{
    // Cleared first, so a file that is no readable picture leaves the frame empty and not showing
    // the one before.
    Image1->clear();
    // A named pipe or a device in the list is never opened: reading would
    // wait for a writer, or never end.
    if (!item || !QFileInfo(item->data(0, kKeyRole).toString()).isFile())
        return;
    QImageReader reader(item->data(0, kKeyRole).toString());
    // Turns the picture the way its stored orientation says.
    reader.setAutoTransform(true);
    // Decode a large photo straight at the frame's size.
    const QSize full = reader.size();
    // Only pictures more than twice the frame's width or height are reduced. For a frame of 134 by
    // 113 pixels, a photo of 4000 by 3000 is decoded at 268 by 201. If the format does not tell
    // its size beforehand, the picture is decoded in full.
    if (full.isValid() && (full.width() > 2 * Image1->width() || full.height() > 2 * Image1->height()))
        reader.setScaledSize(full.scaled(Image1->size() * 2, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (!image.isNull())
        Image1->setPixmap(QPixmap::fromImage(image));
}

void frmMain::ShowListMenu(const QPoint &position)
{
    mnuPopListProperties->setEnabled(ListView1->itemAt(position) != nullptr);
    // The position is in the viewport's coordinates, so the viewport maps it. popup returns at
    // once; the choice arrives later through the action's signal.
    mnuPopList->popup(ListView1->viewport()->mapToGlobal(position));
}

// --- Commands -------------------------------------------------------------------

void frmMain::ButtonClick(const QString &key)
{
    if (key == u"add") {
        AddFiles();
    } else if (key == u"remove") {
        RemoveSelectedFile();
    } else if (key == u"clear") {
        RemoveAllFiles();
    } else if (key == u"up") {
        MoveItemUp();
    } else if (key == u"down") {
        MoveItemDown();
    } else if (key == u"preview") {
        // The action has already switched when its signal arrives, so this reads the new state.
        m_wide = ToolbarButton(key)->isChecked();
        ResizeForMode();
    }
}

void frmMain::cmdRename_Click()
{
    if (ListView1->topLevelItemCount() == 0)
        return;
    // The button's caption decides the mode. SetCopyMode writes it, so the two texts must stay the
    // same in both places.
    if (cmdRename->text() == u"Rename") {
        RenameFiles();
    } else if (!txtDest->text().isEmpty()) {
        CopyFilesToFolder();
    } else {
        Prompts().Show(this, QMessageBox::Warning, QStringLiteral("Please specify copy destination."));
        txtDest->setFocus();
    }
}

void frmMain::cmdPreview_Click()
{
    if (ListView1->topLevelItemCount() == 0)
        return;
    SetBusy(true);
    QString error;
    const bool ok = ShowPreview(&error);
    // Ends the wait cursor before a message can appear.
    SetBusy(false);
    if (!ok)
        Prompts().Show(this, QMessageBox::Critical, error + u'.');
}

void frmMain::cmdBrowse_Click()
{
    const QString folder = Prompts().ChooseFolder(
        this, QStringLiteral("Select folder where you want to copy the files to."), txtDest->text());
    // Cancelling gives an empty text, which must not wipe the folder already entered.
    if (!folder.isEmpty())
        txtDest->setText(folder);
    txtDest->setFocus();
}

void frmMain::chkRemove_Click()
{
    if (chkRemove->isChecked()) {
        // Unchecked as well as disabled, because ShowPreview reads the check mark and not whether
        // the box is enabled. Allowing the box again does not bring the old mark back.
        chkForce->setChecked(false);
        chkForce->setEnabled(false);
    } else {
        chkForce->setEnabled(true);
    }
}

void frmMain::SetCopyMode(bool copy)
{
    chkCopy->setChecked(copy);
    cmdRename->setText(copy ? QStringLiteral("Copy") : QStringLiteral("Rename"));
    cmdBrowse->setEnabled(copy);
    txtDest->setEnabled(copy);
    ResizeForMode();
    // Comes last: a box that is hidden or disabled cannot take the focus, and the lines above
    // change both.
    if (copy)
        txtDest->setFocus();
}

// --- Runs -------------------------------------------------------------------------

void frmMain::ReportRun(const renamers::BatchResult &result, const std::vector<renamers::RenameRequest> &requests,
                        const QString &verb)
{
    QStringList lines;
    // A refused batch changed no file, so its clashes are listed in place of results for single
    // files.
    if (result.refused()) {
        for (const renamers::BatchClash &clash : result.clashes)
            lines << renamers::DescribeClash(clash, requests);
        Prompts().Show(this, QMessageBox::Warning,
                       QStringLiteral("No file was %1:\n").arg(verb) + JoinProblems(lines));
        return;
    }
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // items and requests run in parallel: result i belongs to request i.
        if (result.items[i].outcome == renamers::ItemOutcome::Failed)
            lines << renamers::ShownName(GetFileName(requests[i].source)) + QStringLiteral(": ")
                         + result.items[i].message;
    }
    // Reached only for a batch that ran with failures, and reads like "2 of 5 files could not be
    // renamed:".
    Prompts().Show(this, QMessageBox::Warning,
                   QStringLiteral("%1 of %2 files could not be %3:\n")
                           .arg(result.failed)
                           .arg(requests.size())
                           .arg(verb)
                       + JoinProblems(lines));
}

// On true, entries holds the freshly computed names and the busy state stays on for the run. On
// false, the reason has been shown and the busy state ended, so the caller only has to return.
bool frmMain::PrepareBatch(const QString &done, std::vector<RenameEntry> &entries)
{
    QString error;
    QString refusal;
    QMessageBox::Icon icon = QMessageBox::Critical;
    if (!ShowPreview(&error)) {
        refusal = error + u'.';
    } else {
        // Read after ShowPreview, which has just written the new names into the rows.
        entries = Entries();
        QStringList problems;
        for (const RenameEntry &entry : entries) {
            if (const QString problem = NameProblem(entry.newName); !problem.isEmpty())
                problems << renamers::ShownName(entry.text) + QStringLiteral(": ") + problem;
        }
        // One unusable name refuses the whole batch, before any file is touched.
        if (!problems.isEmpty()) {
            icon = QMessageBox::Warning;
            refusal = QStringLiteral("No file was ") + done + QStringLiteral(":\n") + JoinProblems(problems);
        }
    }
    if (refusal.isEmpty())
        return true;
    Prompts().Show(this, icon, refusal);
    SetBusy(false);
    activateWindow();
    return false;
}

// Rows may have been moved or removed since the last preview, which can change their numbers, so
// the names are computed afresh before the question is put.
bool frmMain::PreviewBeforeAsking()
{
    QString error;
    if (ShowPreview(&error))
        return true;
    Prompts().Show(this, QMessageBox::Critical, error + u'.');
    return false;
}

void frmMain::RenameFiles()
{
    // Also the number of requests later on, so it serves as the bound for result.items below.
    const int n = ListView1->topLevelItemCount();
    if (!PreviewBeforeAsking())
        return;
    if (Prompts().Ask(this, QMessageBox::Question,
                      QStringLiteral("Are you sure you want to rename %1 files?").arg(n),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;

    SetBusy(true);
    std::vector<RenameEntry> entries;
    // PrepareBatch has already ended the busy state here, so returning leaves no wait cursor
    // behind.
    if (!PrepareBatch(QStringLiteral("renamed"), entries))
        return;

    const std::vector<renamers::RenameRequest> requests = RenameRequests(entries);
    const renamers::BatchResult result = renamers::RunRenameBatch(requests);
    // Both tests are needed: a refused batch did nothing, and its list must stay for another try.
    if (!result.refused() && result.failed == 0) {
        Image1->clear();
        ListView1->clear();
    } else {
        // The renamed files leave the list; what failed stays, under the
        // name it has now, so that the list never points at a file that
        // is gone.
        if (!result.refused()) {
            // Runs backwards because deleting a row shifts those after it. Deleting row 0 first
            // would turn row 1 into row 0 and pair it with the wrong result.
            for (int i = n - 1; i >= 0; --i) {
                const renamers::ItemResult &item = result.items[static_cast<std::size_t>(i)];
                QTreeWidgetItem *row = ListView1->topLevelItem(i);
                // A file that already had its new name is finished too, and leaves with the
                // renamed ones.
                if (item.outcome != renamers::ItemOutcome::Failed) {
                    delete row;
                } else if (item.path != row->data(0, kKeyRole).toString()) {
                    row->setData(0, kKeyRole, item.path);
                    row->setText(0, GetFileName(item.path));
                }
            }
            Image1->clear();
        }
        ReportRun(result, requests, QStringLiteral("renamed"));
    }
    SetBusy(false);
    activateWindow();
}

void frmMain::CopyFilesToFolder()
{
    const int n = ListView1->topLevelItemCount();
    // Blanks around the folder are dropped once, so the question and the copy use the same text.
    const QString destination = txtDest->text().trimmed();
    if (!PreviewBeforeAsking())
        return;
    if (Prompts().Ask(this, QMessageBox::Information,
                      QStringLiteral("This will copy %1 files to the '%2' folder.").arg(n).arg(destination),
                      QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel) != QMessageBox::Ok)
        return;

    SetBusy(true);
    std::vector<RenameEntry> entries;
    if (!PrepareBatch(QStringLiteral("copied"), entries))
        return;
    const std::vector<renamers::RenameRequest> requests = CopyRequests(entries, destination);
    const renamers::BatchResult result = renamers::RunCopyBatch(requests);
    if (!result.refused() && result.failed == 0) {
        Image1->clear();
        ListView1->clear();
    } else {
        // The rows all stay, unlike after a rename: copying leaves the sources in place, so their
        // paths still hold.
        ReportRun(result, requests, QStringLiteral("copied"));
    }
    SetBusy(false);
    activateWindow();
}

// --- Keys, focus and drops ----------------------------------------------------------

bool frmMain::FilterStartKey(QKeyEvent *key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        cmdRename->click(); // the default button
        return true;
    }
    // Backspace carries a control character as its text, which the digit test below would swallow.
    if (key->key() == Qt::Key_Backspace)
        return false;
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Delete)
        return false; // arrows and the like produce no character
    const QChar c = text[0];
    // True swallows the key. Digits and the point get through; whether the whole text is a usable
    // number is left to ComputePreview.
    return !(text.size() == 1 && ((c >= u'0' && c <= u'9') || c == u'.'));
}

bool frmMain::FilterTemplateKey(QKeyEvent *key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        cmdRename->click();
        return true;
    }
    // The star is not in this list, as the template uses it for the original name. Only typed keys
    // come by here; text that gets in another way meets NameProblem in PrepareBatch.
    static const QString forbidden = QStringLiteral("\"/:<>?\\|");
    const QString text = key->text();
    if (text.size() != 1 || !forbidden.contains(text[0]))
        return false;
    Prompts().Show(this, QMessageBox::Warning,
                   QStringLiteral("Template cannot contain any of the following characters:\n/ \\ : ? \" < > |"));
    return true;
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == txtStart)
            return FilterStartKey(key);
        if (watched == txtTemplate)
            return FilterTemplateKey(key);
    }
    // Delayed until the current event is done: a mouse press that gives the focus goes on to place
    // the cursor, which would undo a selection made right away.
    if (watched == txtDest && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtDest, &QLineEdit::selectAll);
    if (watched == ListView1->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            // The enter and move events both derive from QDropEvent, so one cast serves them.
            // Moves are accepted as well, or the view's own handling would decide on them.
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            QStringList paths;
            for (const QUrl &url : drop->mimeData()->urls()) {
                // Web addresses and other remote items have no local path and are left out.
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            }
            drop->acceptProposedAction();
            if (!paths.isEmpty())
                DropPaths(paths);
            // The drop ends here even when it held no local file, so the tree never handles it
            // itself.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace plivet
