/*
 * Rewrites catalog files in batches, either moving their folder paths to another drive letter or
 * root folder, or converting old formats to the current one. The work on a single file is done by
 * ChangeCatalogRoot and ConvertCatalog, which know nothing of the window and report through
 * StepHooks. WizardWindow holds the list and runs it row by row, calling the derived wizard's Step
 * for each and turning the result into an icon. All of this happens on the window's own thread:
 * events are handled when Pump lets them through, and a stop is just m_running becoming false,
 * noticed at the next StopRequested. A derived constructor creates its option widgets first and
 * then calls Build, which lays out the whole window.
 */
#include "browser/export/frmwizard.h"

#include "browser/dialogs/dialog_parts.h"
#include "browser/export/catalog_export.h"
#include "catalog/catalog_file.h"
#include "common/disk_helpers.h"
#include "common/file_dialogs.h"
#include "common/file_times.h"
#include "common/path_helpers.h"
#include "common/services.h"
#include "controls/header_band.h"
#include "controls/small_controls.h"
#include "platform/rebase_path.h"
#include "platform/twips.h"
#include "platform/whole_file.h"
#include "scan/operations/old_formats.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>

namespace tamso {

namespace {

// Both roles are stored on the item in column 0. Sorting moves that item with its row, so path and
// icon number stay with their catalog.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kIconRole = Qt::UserRole + 2;

// Removes a catalog's unpacked thumbnails however the step ends.
struct ThumbnailFile {
    QString path;
    // The readers fill in path through a reference, and the file is removed on every return after
    // that, early failures included. An empty path means there is nothing to remove. The object
    // must not be copied, or the first copy destroyed would delete the file under the other.
    ~ThumbnailFile()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

bool IsDriveRoot(const QString &path)
{
    // Looks at the first three characters only, so "D:\" and "D:\Music" both pass while "D:" and
    // "\\server\share" do not. The limit of 0x80 is there because isLetter also accepts letters
    // outside ASCII, which cannot name a drive.
    return path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 0x80 && path[1] == u':' && path[2] == u'\\';
}

} // namespace

// --- the steps -----------------------------------------------------------------

StepResult ChangeCatalogRoot(const QString &path, const RootChange &change, const StepHooks &hooks, QString *reason)
{
    // Every failure goes through here, so the reason is set whenever Failed is returned and the
    // caller gave a place for it. A stop returns directly and leaves the reason untouched.
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return StepResult::Failed;
    };
    // Each hook is optional and is tested before it is called. This first check comes before the
    // file is opened, so a stop asked for between two catalogs costs no reading.
    if (hooks.stopRequested && hooks.stopRequested())
        return StepResult::Stopped;
    if (hooks.progress)
        hooks.progress(0, 1);
    // Older formats are converted by the migration, never rewritten here;
    // a protected catalog needs its password.
    QByteArray magic;
    int16_t version = 0;
    CatalogHeader header;
    // Tag and version are compared before the full read, so a file of another kind or an older
    // version is refused early, with a plain reason.
    if (!ReadCatalogTagAndHeader(path, magic, version, header) || magic != kCatalogMagic || version != kCatalogVersion)
        return fail(QStringLiteral("The file is not a catalog of the current format."));
    // The password check runs only when prompts were supplied, since it may have to ask the user.
    if (hooks.prompts && !CheckCatalogFile(path, false, false, *hooks.prompts, hooks.cipherKey))
        return fail(QStringLiteral("The catalog's password was not given."));
    CatalogRecord record;
    ThumbnailFile thumbnails;
    CatalogFileStatus status;
    if (!ReadCatalogFile(path, record, thumbnails.path, false, &status))
        return fail(status.message);
    // A catalog without folders has no path to change and counts as done, with the file untouched.
    // The return also guards the call of front() just below, which is not allowed on an empty
    // list.
    if (record.folders.empty())
        return StepResult::Done;

    // The first folder decides for the whole catalog whether its paths are handled as Windows or
    // as POSIX paths. The style comes from the stored path and not from the system the program
    // runs on, so either kind can be changed anywhere. It is a copy, because the loop below alters
    // the stored paths.
    const QString root = record.folders.front().path;
    const bool windows = DetectPathStyle(root) == PathStyle::Windows;
    QString oldPrefix, newPrefix;
    if (windows) {
        // A share ("\\server\share\") has no drive letter to change.
        if (!IsDriveRoot(root))
            return fail(QStringLiteral("The catalog's folders are not on a drive."));
        if (!change.letter.isLetter())
            return fail(QStringLiteral("No drive letter was chosen."));
    } else {
        if (change.posixRoot.isEmpty())
            return fail(QStringLiteral("No root folder was given for a catalog of this system."));
        // A relative folder ("mnt/disc", "~/disc") or one of Windows
        // ("E:\Music") would leave folder paths that no disc can be found at.
        if (!change.posixRoot.startsWith(u'/'))
            return fail(QStringLiteral("The new root folder is not a full path of this system."));
        oldPrefix = CatalogVolumeRoot(root, PathStyle::Posix, QString(), record.header.volumeLabel);
        newPrefix = change.posixRoot;
        // The root gets a closing slash so that the rest of a folder path can be joined straight
        // on: "/mnt/b" becomes "/mnt/b/". The join below counts on the old prefix ending the same
        // way.
        if (!newPrefix.endsWith(u'/'))
            newPrefix += u'/';
    }

    const int64_t count = int64_t(record.folders.size());
    bool changed = false;
    for (int64_t f = 0; f < count; ++f) {
        if (hooks.stopRequested && hooks.stopRequested())
            return StepResult::Stopped; // nothing was written
        // The maximum is one more than the number of folders, which keeps the bar short of its end
        // until the file is written. With 3 folders the values are 0, 1 and 2 of 4, and then 4 of
        // 4 after the write.
        if (hooks.progress)
            hooks.progress(f, count + 1);
        QString &folder = record.folders[size_t(f)].path;
        if (windows) {
            // Only the first character is replaced: with the letter E, "D:\Music\" becomes
            // "E:\Music\". A path already on E is not counted as changed, and one without a colon
            // in second place is passed over.
            if (folder.size() >= 2 && folder[1] == u':' && folder[0] != change.letter) {
                folder[0] = change.letter;
                changed = true;
            }
        } else if (folder.startsWith(oldPrefix) && oldPrefix != newPrefix) {
            // Swaps the front of the path and keeps the rest. With an old prefix of "/mnt/a/" and
            // a new one of "/mnt/b/", "/mnt/a/jazz/" becomes "/mnt/b/jazz/"; a folder outside the
            // old prefix stays as it is.
            folder = newPrefix + folder.mid(oldPrefix.size());
            changed = true;
        }
    }
    // Already where they belong: the file stays byte for byte, read-only
    // as it was.  Only a catalog that is rewritten is made writable.
    if (changed) {
        // No stop is looked for from here on. Up to this point the changes exist in memory only,
        // which is why the loop can be left at any folder without harm to the file.
        if (!ClearReadOnly(path))
            return fail(QStringLiteral("The catalog cannot be made writable."));
        if (!WriteCatalogFile(path, record, thumbnails.path, true, &status))
            return fail(status.message);
    }
    if (hooks.progress)
        hooks.progress(count + 1, count + 1);
    return StepResult::Done;
}

QString MigrationBackupPath(const QString &path)
{
    // No separator is put between folder and name, so GetParentFolder has to supply it. The backup
    // lands beside the catalog: one with the base name Music gets "_ backup of Music.tmc".
    return GetParentFolder(path, true, kNativePathStyle) + QStringLiteral("_ backup of ") +
           GetBaseName(path, kNativePathStyle) + QStringLiteral(".tmc");
}

bool ConvertCatalog(const QString &path, bool backup, const StepHooks &hooks, QString *reason)
{
    CatalogRecord record;
    ThumbnailFile thumbnails;
    QString message;
    // The whole old catalog is read into the record first, because the result is written over the
    // same path. Of the hooks only progress is used here, so a conversion once begun is not
    // interrupted by a stop.
    if (!ImportOldCatalog(path, record, thumbnails.path, &message, hooks.progress)) {
        // Nothing was read: the file is left exactly as it is.
        if (reason)
            *reason = message;
        return false;
    }
    // The backup comes after a successful import and before the catalog itself is touched. If it
    // reports an error the conversion ends, and the old file stays in place.
    if (backup) {
        QFile old(path);
        QString error;
        if (!old.open(QIODevice::ReadOnly)) {
            error = old.errorString();
        } else {
            const QByteArray bytes = old.readAll();
            // Success is judged by the error text: WriteWholeFile shares the variable with the
            // failed open above, and the test below covers both.
            WriteWholeFile(MigrationBackupPath(path), {bytes}, &error);
        }
        if (!error.isEmpty()) {
            if (reason)
                *reason = error;
            return false;
        }
    }
    // Made writable only once nothing can stop the conversion any more.
    if (!ClearReadOnly(path)) {
        if (reason)
            *reason = QStringLiteral("The catalog cannot be made writable.");
        return false;
    }
    CatalogFileStatus status;
    if (!WriteCatalogFile(path, record, thumbnails.path, true, &status)) {
        if (reason)
            *reason = status.message;
        return false;
    }
    return true;
}

// --- the window both wizards share ------------------------------------------------

WizardWindow::WizardWindow(const WizardServices &services, const char *name, const QString &caption,
                           const QString &heading, const QString &filter, ProgressFrame frame, QWidget *owner)
    : QDialog(owner, FixedDialogFlags(false)), m_services(services), m_filter(filter)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    // At most every 30 ms: a catalog of 100,000 folders is not slowed down
    // by the pauses that keep Cancel usable.
    auto sinceYield = std::make_shared<QElapsedTimer>();
    sinceYield->start();
    pump = [sinceYield] {
        if (sinceYield->elapsed() < 30)
            return;
        QCoreApplication::processEvents();
        sinceYield->restart();
    };
    const auto button = [this](const char *objectName, const char *text, int twips) {
        auto *b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(objectName));
        b->setMinimumWidth(TwipsToPixels(twips));
        b->setAutoDefault(false);
        return b;
    };
    Label1 = new QLabel(heading, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblCount = new QLabel(QStringLiteral("0"), this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model = new QStandardItemModel(0, 2, this);
    model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Location")});
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setModel(model);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setColumnWidth(0, TwipsToPixels(2500));
    ListView1->setColumnWidth(1, TwipsToPixels(3430));
    ListView1->setMinimumSize(TwipsToPixels(6840), TwipsToPixels(1905));
    ListView1->header()->setSectionsClickable(true);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1_ColumnClick(c); });
    cmdAdd = button("cmdAdd", "Add", 1140);
    cmdRemove = button("cmdRemove", "Remove", 1140);
    cmdClear = button("cmdClear", "Clear", 1140);
    // Just one of cFrame1 and Frame1 is created, and other methods tell the two looks apart by
    // which pointer is set. m_progressFrame stands for either, and must be set before the bars
    // because it is their parent.
    if (frame == ProgressFrame::Drawn) {
        cFrame1 = new cFrame(this);
        cFrame1->setObjectName(QStringLiteral("cFrame1"));
        cFrame1->setCaption(QStringLiteral("Progress"));
        m_progressFrame = cFrame1;
    } else {
        Frame1 = new QGroupBox(QStringLiteral("Progress"), this);
        Frame1->setObjectName(QStringLiteral("Frame1"));
        m_progressFrame = Frame1;
    }
    Progress1 = new QProgressBar(m_progressFrame);
    Progress1->setObjectName(QStringLiteral("Progress1"));
    Progress2 = new QProgressBar(m_progressFrame);
    Progress2->setObjectName(QStringLiteral("Progress2"));
    for (QProgressBar *bar : {Progress1, Progress2}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setMinimumWidth(TwipsToPixels(4635));
    }
    cmdOK = button("cmdOK", "OK", 1245);
    cmdOK->setDefault(true);
    cmdReset = button("cmdReset", "Reset", 1245);
    cmdCancel = button("cmdCancel", "Cancel", 1245);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// To be called once, at the end of a derived constructor: it installs the window's layout and
// fixes its size, so the option widgets must exist by then. The options go to the right of the
// list buttons.
void WizardWindow::Build(QLayout *options)
{
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch(1);
    top->addWidget(lblCount);
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(cmdAdd);
    listButtons->addWidget(cmdRemove);
    listButtons->addWidget(cmdClear);
    listButtons->addStretch(1);
    listButtons->addLayout(options);
    auto *bars = new QGridLayout(m_progressFrame);
    // Captions and object names both depend on the frame. The group box version starts at Label3
    // because frmWizLetter names one of its own labels Label2.
    const bool drawn = cFrame1 != nullptr;
    auto *current = new QLabel(drawn ? QStringLiteral("Current Catalog :") : QStringLiteral("Current Catalog:"),
                               m_progressFrame);
    current->setObjectName(drawn ? QStringLiteral("Label2") : QStringLiteral("Label3"));
    auto *overall = new QLabel(drawn ? QStringLiteral("Overall Progress :") : QStringLiteral("Overall Progress:"),
                               m_progressFrame);
    overall->setObjectName(drawn ? QStringLiteral("Label3") : QStringLiteral("Label4"));
    bars->addWidget(current, 0, 0);
    bars->addWidget(Progress1, 0, 1);
    bars->addWidget(overall, 1, 0);
    bars->addWidget(Progress2, 1, 1);
    bars->setColumnStretch(1, 1);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("cLine1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdReset);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(TwipsToPixels(210), TwipsToPixels(105), TwipsToPixels(210), TwipsToPixels(195));
    layout->addLayout(top);
    layout->addWidget(ListView1, 1);
    layout->addLayout(listButtons);
    layout->addWidget(m_progressFrame);
    layout->addWidget(line);
    layout->addLayout(buttons);
    FixSizeToContents(this);

    // Tab goes through the window as it reads: the list and its buttons,
    // the wizard's options beside them, then OK, Reset and Cancel.
    QList<QWidget *> order = {ListView1, cmdAdd, cmdRemove, cmdClear};
    for (int i = 0; i < options->count(); ++i) {
        // Only widgets placed directly in the options layout are picked up, in the order they were
        // added. Labels fall out because they do not take the focus by Tab, so for frmWizLetter
        // just Combo1 and txtRoot join the chain.
        if (QWidget *widget = options->itemAt(i)->widget(); widget && widget->focusPolicy() & Qt::TabFocus)
            order << widget;
    }
    order << cmdOK << cmdReset << cmdCancel;
    // setTabOrder links two widgets at a time, so the chain has to be made from first to last.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

int WizardWindow::Count() const
{
    return model->rowCount();
}

QString WizardWindow::PathAt(int row) const
{
    // The row must exist: the item is used without a test, here and in IconAt and SetIcon.
    return model->item(row, 0)->data(kPathRole).toString();
}

int WizardWindow::IconAt(int row) const
{
    return model->item(row, 0)->data(kIconRole).toInt();
}

void WizardWindow::SetIcon(int row, int icon)
{
    static const QStyle::StandardPixmap pictures[] = {QStyle::SP_FileIcon, QStyle::SP_BrowserReload,
                                                      QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxCritical};
    QStandardItem *item = model->item(row, 0);
    item->setData(icon, kIconRole);
    // Icon numbers 1 to 4 pick pictures 0 to 3. A number outside that range is clamped for the
    // picture alone; the role keeps the number as given.
    item->setIcon(style()->standardIcon(pictures[std::clamp(icon, 1, 4) - 1]));
    // Why a catalog failed is told by its row's tip (set by the step).
    if (icon != kIconFailed)
        item->setToolTip(QString());
}

void WizardWindow::SelectRow(int row)
{
    const QModelIndex index = model->index(row, 0);
    ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    ListView1->scrollTo(index);
}

void WizardWindow::ShowCount(bool zeroAsText)
{
    const int count = model->rowCount();
    lblCount->setText(count == 0 && zeroAsText ? QStringLiteral("0") : GroupedNumberText(uint64_t(count), QLocale()));
}

void WizardWindow::cmdAdd_Click()
{
    QStringList paths;
    // openPath may be null, in which case the dialog is given no starting folder. The dialogs
    // service is used untested and has to be present.
    const QString folder = m_services.openPath ? *m_services.openPath : QString();
    if (!ShowOpenMultiDialog(*m_services.dialogs, paths, m_filter, QStringLiteral("Add Catalogs"), folder))
        return;
    // The set starts with the rows already listed and grows with each new path, so a file chosen
    // twice gets one row. Paths are compared by their exact text.
    QSet<QString> listed;
    for (int row = 0; row < model->rowCount(); ++row)
        listed.insert(PathAt(row));
    for (const QString &path : paths) {
        if (listed.contains(path))
            continue;
        listed.insert(path);
        auto *name = new QStandardItem(GetFileName(path, kNativePathStyle));
        name->setData(path, kPathRole);
        auto *location = new QStandardItem(GetParentFolder(path, false, kNativePathStyle));
        model->appendRow({name, location});
        SetIcon(model->rowCount() - 1, kIconListed);
    }
    if (model->rowCount() > 0)
        SelectRow(model->rowCount() - 1);
    // Reached even when every chosen file was already listed, but not when the dialog was
    // cancelled. Added then lets a derived wizard react.
    ShowCount(false);
    Added();
}

void WizardWindow::cmdRemove_Click()
{
    QList<int> rows;
    for (const QModelIndex &index : ListView1->selectionModel()->selectedRows())
        rows << index.row();
    // Rows are removed from the bottom up, because each removal shifts the rows below it. Taking
    // row 1 before row 3 would turn the old row 3 into row 2, and the wrong catalog would go.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        model->removeRow(row);
    ShowCount(false);
}

void WizardWindow::cmdClear_Click()
{
    model->removeRows(0, model->rowCount());
    ShowCount(true);
}

void WizardWindow::ListView1_ColumnClick(int column)
{
    // A run takes the catalogs by their rows: sorting under it would give
    // one catalog twice and skip another.
    if (model->rowCount() == 0 || m_running)
        return;
    // A second click on the same column turns ascending into descending and a third turns it back,
    // while another column starts ascending. The test needs the old m_sortColumn, so that is
    // updated afterwards.
    m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                            : Qt::AscendingOrder;
    m_sortColumn = column;
    model->sort(column, m_sortOrder);
}

void WizardWindow::EnableControls(bool enabled)
{
    // Cancel is left out on purpose, since it is the way to stop a run. Single selection during
    // the run lets the highlight follow the catalog in hand.
    for (QPushButton *b : {cmdAdd, cmdRemove, cmdClear, cmdOK, cmdReset})
        b->setEnabled(enabled);
    EnableOptions(enabled);
    ListView1->setSelectionMode(enabled ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void WizardWindow::Pump()
{
    if (pump)
        pump();
}

bool WizardWindow::StopRequested()
{
    // Events are handled before the flag is read, so a press of Cancel still waiting in the queue
    // counts at once. Any code that calls this must expect slots of the window to run inside the
    // call.
    Pump();
    return !m_running;
}

void WizardWindow::cmdOK_Click()
{
    const int count = model->rowCount();
    if (count == 0 || m_running)
        return;
    // The overall bar has one step more than there are catalogs. With 3 it shows 1, 2 and 3 while
    // they are worked on, and reaches 4 only when the run completes.
    Progress2->setRange(0, count + 1);
    Progress2->setValue(0);
    EnableControls(false);
    // Set before the loop, because StopRequested takes a false value as a stop and would end the
    // run at the first row.
    m_running = true;
    bool completed = true;
    for (int row = 0; row < count; ++row) {
        if (StopRequested()) {
            completed = false;
            break;
        }
        SetIcon(row, kIconRunning);
        SelectRow(row);
        Progress2->setValue(row + 1);
        const StepResult result = Step(row, row + 1, count);
        // Set after Step has returned. The running icon cleared the row's old tip, and the failed
        // icon keeps the tip that Step may just have written. A stopped catalog gets the failed
        // icon too.
        SetIcon(row, result == StepResult::Done ? kIconDone : kIconFailed);
        // A failed catalog does not end the run, so the completed message may follow rows marked
        // as failed.
        if (result == StepResult::Stopped) {
            // The catalog in hand was left as it was: not a completed run.
            completed = false;
            break;
        }
    }
    m_running = false;
    if (completed) {
        Progress2->setValue(count + 1);
        m_services.prompts->ShowMessage(MessageKind::Information, CompletedText());
    } else {
        Interrupted();
    }
    // Add, Remove, Clear, OK and the options stay disabled after a run. Only Reset brings them
    // back, and it also sets the rows to listed again.
    cmdReset->setEnabled(true);
    cmdCancel->setText(QStringLiteral("Close"));
    cmdCancel->setEnabled(true);
}

void WizardWindow::cmdReset_Click()
{
    EnableControls(true);
    // Frame1 exists only in the group box look, where the steps write their progress into its
    // title.
    if (Frame1)
        Frame1->setTitle(QStringLiteral("Progress"));
    cmdCancel->setText(QStringLiteral("Cancel"));
    Progress1->setValue(0);
    Progress2->setValue(0);
    if (model->rowCount() == 0)
        return;
    ListView1->clearSelection();
    for (int row = 0; row < model->rowCount(); ++row)
        SetIcon(row, kIconListed);
    SelectRow(0);
}

void WizardWindow::cmdCancel_Click()
{
    if (!m_running) {
        // The class name is needed: the plain reject() is overridden to call this method, and the
        // two would call each other without end.
        QDialog::reject();
        return;
    }
    if (m_services.prompts->AskYesNo(MessageKind::Question,
                                     QStringLiteral("Are you sure you want to stop the current process?")) ==
        Answer::Yes) {
        // Clearing the flag is the whole request to stop. This slot runs inside the pump, so the
        // step in hand goes on when it returns and sees the flag at its next check; cmdOK_Click
        // then enables the button again as Close.
        m_running = false;
        cmdCancel->setEnabled(false);
    }
}

void WizardWindow::reject()
{
    // Esc asks as Cancel does while running.
    cmdCancel_Click();
}

void WizardWindow::closeEvent(QCloseEvent *event)
{
    if (!m_running) {
        QDialog::closeEvent(event);
        return;
    }
    // The window must stay open while the loop in cmdOK_Click is still using its rows. Unlike Esc
    // and Cancel, closing it during a run offers no stop and just says that the process is not
    // finished.
    event->ignore();
    m_services.prompts->ShowMessage(MessageKind::Critical,
                                    NotCompletedText() + QStringLiteral("\r\n\r\nUnable to perform requested operation."));
}

// --- the drive-letter wizard -------------------------------------------------------

frmWizLetter::frmWizLetter(const WizardServices &services, QWidget *owner)
    : WizardWindow(services, "frmWizLetter", QStringLiteral("Change Drive Letter Wizard"),
                   QStringLiteral("Catalogs to change:"),
                   QStringLiteral("Tamsorin Catalog Files (*.tmc)|*.tmc"), ProgressFrame::GroupBox, owner)
{
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    for (char c = 'A'; c <= 'Z'; ++c)
        Combo1->addItem(QString(QChar(c)));
    Combo1->setCurrentIndex(0);
    txtRoot = new QLineEdit(this);
    txtRoot->setObjectName(QStringLiteral("txtRoot"));
    txtRoot->setMinimumWidth(TwipsToPixels(2200));
    auto *letter = new QLabel(QStringLiteral("New Drive Letter:"), this);
    letter->setObjectName(QStringLiteral("Label2"));
    auto *root = new QLabel(QStringLiteral("New Root Folder:"), this);
    root->setObjectName(QStringLiteral("Label5"));
    auto *options = new QGridLayout;
    options->addWidget(letter, 0, 0);
    options->addWidget(Combo1, 0, 1, Qt::AlignLeft);
    options->addWidget(root, 1, 0);
    options->addWidget(txtRoot, 1, 1);
    Build(options);
}

StepResult frmWizLetter::Step(int row, int number, int count)
{
    // A frame's caption cannot wrap: a catalog name too long for the frame
    // gives way in its middle, so that its start and its end stay readable.
    const QString head = QStringLiteral("Changing %1/%2  ~  ").arg(number).arg(count);
    const QFontMetrics metrics = Frame1->fontMetrics();
    // The room left for the name is the frame's width less the fixed text, for instance "Changing
    // 2/5  ~  ", and a margin of two average characters. It can fall below zero in a narrow frame,
    // so it is held at 0 before the text is shortened.
    const int room = Frame1->contentsRect().width() - 2 * metrics.averageCharWidth() - metrics.horizontalAdvance(head);
    Frame1->setTitle(head + metrics.elidedText(model->item(row, 0)->text(), Qt::ElideMiddle, std::max(room, 0)));
    // Painted at once, because no events are handled until a hook reaches the pump.
    Frame1->repaint();
    StepHooks hooks;
    hooks.prompts = m_services.prompts;
    hooks.cipherKey = m_services.cipherKey;
    // The loop over the folders asks this for each one, which keeps the window alive within a
    // large catalog and lets a stop take effect in the middle of it.
    hooks.stopRequested = [this] { return StopRequested(); };
    hooks.progress = [this](int64_t value, int64_t max) {
        // The bar takes int while the counts are 64-bit, so both are capped at INT_MAX instead of
        // wrapping round to negative values.
        Progress1->setRange(0, int(std::min<int64_t>(max, INT_MAX)));
        Progress1->setValue(int(std::min<int64_t>(value, INT_MAX)));
    };
    RootChange change;
    change.letter = Combo1->currentText().at(0);
    // Letter and root are both handed over, and the catalog's own path style decides which is
    // used. An empty root therefore matters only for a catalog with POSIX paths.
    change.posixRoot = txtRoot->text().trimmed();
    QString reason;
    const StepResult result = ChangeCatalogRoot(PathAt(row), change, hooks, &reason);
    // The run shows no message for a catalog left as it was: its row says
    // why when the pointer rests on it.
    if (result == StepResult::Stopped)
        reason = QStringLiteral("Stopped: the catalog was left as it was.");
    if (result != StepResult::Done)
        model->item(row, 0)->setToolTip(PlainToolTip(reason));
    return result;
}

void frmWizLetter::EnableOptions(bool enabled)
{
    Combo1->setEnabled(enabled);
    txtRoot->setEnabled(enabled);
}

QString frmWizLetter::CompletedText() const
{
    return QStringLiteral("The changing process is completed.");
}

QString frmWizLetter::NotCompletedText() const
{
    return QStringLiteral("The changing process is not completed yet.");
}

// --- the migration wizard ----------------------------------------------------------

frmWizMigration::frmWizMigration(const WizardServices &services, QWidget *owner)
    : WizardWindow(services, "frmWizMigration", QStringLiteral("Catalog Migration Wizard"),
                   QStringLiteral("Catalogs to convert:"),
                   QStringLiteral("Tamsorin 1.0 - 2.0 Catalog Files (*.tmc)|*.tmc"), ProgressFrame::Drawn, owner)
{
    chkBackup = new QCheckBox(QStringLiteral("Create Backup"), this);
    chkBackup->setObjectName(QStringLiteral("chkBackup"));
    chkBackup->setChecked(true);
    chkFileDate = new QCheckBox(QStringLiteral("Keep File Date"), this);
    chkFileDate->setObjectName(QStringLiteral("chkFileDate"));
    auto *options = new QHBoxLayout;
    options->addWidget(chkBackup);
    options->addWidget(chkFileDate);
    Build(options);
}

StepResult frmWizMigration::Step(int row, int, int)
{
    Progress1->setValue(0);
    // Lets the window repaint before the conversion, whose progress hook does not pump. No stop
    // hook is set either, so a stop takes effect between two catalogs.
    Pump();
    const QString path = PathAt(row);
    // Read once: the times put back are those of this very file.
    const bool keepDate = chkFileDate->isChecked();
    // Must come before the conversion, which writes to the same path and so gives the file new
    // times.
    const QString times = keepDate ? GetFileTimes(path) : QString();
    StepHooks hooks;
    hooks.progress = [this](int64_t value, int64_t max) {
        Progress1->setRange(0, 1000);
        // Progress is scaled to thousandths, so 3 of 8 shows as 375. A maximum of zero gives 0 and
        // avoids the division.
        Progress1->setValue(max > 0 ? int(value * 1000 / max) : 0);
    };
    QString reason;
    if (!ConvertCatalog(path, chkBackup->isChecked(), hooks, &reason)) {
        // The reason is shown in a message and not in the row's tip, and the run waits until it is
        // dismissed.
        m_services.prompts->ShowMessage(MessageKind::Warning, reason);
        return StepResult::Failed;
    }
    // Only a converted catalog gets its old times back, as a failure has already returned above.
    if (keepDate)
        SetFileTimes(path, times);
    return StepResult::Done;
}

void frmWizMigration::EnableOptions(bool enabled)
{
    chkBackup->setEnabled(enabled);
    // The date choice is read at each catalog; it cannot change mid-run.
    chkFileDate->setEnabled(enabled);
}

QString frmWizMigration::CompletedText() const
{
    return QStringLiteral("The converting process is completed.");
}

QString frmWizMigration::NotCompletedText() const
{
    return QStringLiteral("The converting process is not completed yet.");
}

void frmWizMigration::Added()
{
    // What was added is to be converted next.
    cmdOK->setFocus();
}

void frmWizMigration::Interrupted()
{
    m_services.prompts->ShowMessage(MessageKind::Warning, QStringLiteral("The converting process was interupted."));
}

} // namespace tamso
