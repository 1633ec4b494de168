/*
 * Builds the two dialogs that ask how to export, one for the open catalog and one for a folder of
 * catalogs; neither writes an export itself. Each constructor fills its controls from the settings
 * file and the folders in ExportDialogServices, OK checks the paths and accepts, and the caller
 * then reads the choices from the dialog. Every way out goes through done(), which saves the type
 * and details once, on Cancel too. The helpers at the top give both dialogs the same look, focus
 * behaviour and detail boxes.
 */
#include "browser/export/frmexport.h"

#include "browser/dialogs/dialog_parts.h"
#include "catalog/settings.h"
#include "common/disk_helpers.h"
#include "common/file_dialogs.h"
#include "common/path_helpers.h"
#include "common/services.h"
#include "controls/header_band.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tamso {

namespace {

// Caption i belongs to flags.on[i], in the order of the settings key tables; moving one here alone
// would make a box switch another detail.
constexpr const char *kDetailCaptions[kExportDetailCount] = {
    "File Name", "File Size", "Date Modified", "Comment", "Date Picture",
    "Dimensions", "Duration", "Title", "Artis", "Album"};

// Descriptions and patterns alternate between the bars. The types are those of kExportTypes in the
// same order, so a type added there needs its pair here.
constexpr char kExportFilter[] = "HTML Document (*.htm)|*.htm|Comma Separated Values (*.csv)|*.csv|"
                                 "Rich Text Format (*.rtf)|*.rtf|Text Document (*.txt)|*.txt";

QLabel *Label(QWidget *parent, const char *name, const char *text)
{
    auto *label = new QLabel(QLatin1String(text), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// A label that opens the next group of controls: a little space above it
// keeps it apart from the box of the group before.
QLabel *GroupLabel(QWidget *parent, const char *name, const char *text)
{
    QLabel *label = Label(parent, name, text);
    // 120 twips are 8 pixels at 96 dots per inch, as an inch has 1440 twips.
    label->setContentsMargins(0, TwipsToPixels(120), 0, 0);
    return label;
}

QPushButton *Button(QWidget *parent, const char *name, const char *text, int widthTwips = 1140)
{
    auto *button = new QPushButton(QLatin1String(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(TwipsToPixels(widthTwips));
    // A QDialog makes its push buttons auto-default, so Enter would press whichever has the focus.
    // With that off, Enter goes to the one default button that ButtonColumn sets.
    button->setAutoDefault(false);
    return button;
}

QComboBox *TypeList(QWidget *parent, const char *name)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QLatin1String(name));
    // Row i of the list is kExportTypes[i]; the dialogs turn currentIndex() back into an extension
    // on that ground, so the list must stay unsorted and hold nothing else.
    for (const ExportTypeEntry &type : kExportTypes)
        list->addItem(QLatin1String(type.listText));
    list->setCurrentIndex(0);
    return list;
}

// OK, Cancel and Help one below the other.
QVBoxLayout *ButtonColumn(QPushButton *ok, QPushButton *cancel, QPushButton *help)
{
    ok->setDefault(true);
    auto *column = new QVBoxLayout;
    column->addWidget(ok);
    column->addWidget(cancel);
    column->addWidget(help);
    // The stretch takes the spare height, which keeps the buttons together at the top of the
    // column.
    column->addStretch(1);
    return column;
}

// The band over the body.
void BandLayout(QDialog *dialog, const char *title, const char *subtitle, QLayout *body)
{
    const HeaderBand header = MakeHeaderBand(QLatin1String(title), QLatin1String(subtitle),
                                             ProgramPicture(TwipsToPixels(240) * 2), 9);
    header.band->setObjectName(QStringLiteral("cHeader1"));
    body->setContentsMargins(TwipsToPixels(210), TwipsToPixels(195), TwipsToPixels(210), TwipsToPixels(210));
    // This becomes the dialog's top layout and takes body as its child, so the layouts are freed
    // with the dialog. The outer margins are zero to let the band reach the edges; only the body
    // is inset.
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header.band);
    layout->addLayout(body, 1);
    // Comes last because the size is taken from the contents: the body must be complete before
    // BandLayout is called.
    FixSizeToContents(dialog);
}

// A text box that selects its whole text when the focus enters it (after
// the click that brought the focus has placed the cursor).
void SelectAllOnFocus(QLineEdit *edit, QObject *filter)
{
    // The filter is the dialog itself, whose eventFilter passes the events on to
    // SelectAllOnFocusEvent. Installing it alone selects nothing.
    edit->installEventFilter(filter);
}

bool SelectAllOnFocusEvent(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(watched))
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    // False on every path, so the box still gets its focus event and draws its cursor.
    return false;
}

void Warn(Prompts *prompts, const QString &text)
{
    // Without prompts the message is dropped, but the callers still refuse the input and keep the
    // dialog open.
    if (prompts)
        prompts->ShowMessage(MessageKind::Warning, text);
}

} // namespace

std::array<QCheckBox *, kExportDetailCount> MakeDetailBoxes(QWidget *parent, QGridLayout *grid,
                                                            const ExportDetailFlags &flags)
{
    std::array<QCheckBox *, kExportDetailCount> boxes{};
    for (int i = 0; i < kExportDetailCount; ++i) {
        auto *box = new QCheckBox(QLatin1String(kDetailCaptions[i]), parent);
        box->setObjectName(QStringLiteral("chkDetails%1").arg(i));
        // The file name is part of every export, so its box is shown ticked and greyed out, even
        // when flags say otherwise.
        box->setChecked(i == 0 || flags.on[i]);
        box->setEnabled(i != 0);
        // The boxes run down two columns of five: box 7, "Title", goes to row 2 of column 1.
        grid->addWidget(box, i % 5, i / 5);
        boxes[i] = box;
    }
    grid->setContentsMargins(TwipsToPixels(105), 0, 0, 0);
    grid->setHorizontalSpacing(TwipsToPixels(405));
    return boxes;
}

ExportDetailFlags DetailFlagsOf(const std::array<QCheckBox *, kExportDetailCount> &boxes)
{
    // Expects the array as MakeDetailBoxes returns it, with no null box. Detail 0 is set without
    // asking its box, the same rule as when the boxes are made.
    ExportDetailFlags flags;
    for (int i = 0; i < kExportDetailCount; ++i)
        flags.on[i] = i == 0 || boxes[i]->isChecked();
    return flags;
}

// --- the export dialog -------------------------------------------------------

frmExport::frmExport(const ExportDialogServices &services, const QString &defaultName, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_services(services),
      // A volume label may hold "/" or ":": the name proposed is one file
      // in the save folder, as the file dialog would propose it.
      m_defaultName(SanitizeFileName(defaultName))
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    // Qt's default tab order follows the order of creation, so moving these lines changes how Tab
    // walks the dialog.
    txtFile = new QLineEdit(this);
    txtFile->setObjectName(QStringLiteral("txtFile"));
    txtFile->setMinimumWidth(TwipsToPixels(4200));
    cmbType = TypeList(this, "cmbType");
    cmdBrowsePath = Button(this, "cmdBrowsePath", "Browse ..");
    cmdOK = Button(this, "cmdOK", "OK");
    cmdCancel = Button(this, "cmdCancel", "Cancel");
    cmdHelp = Button(this, "cmdHelp", "Help");

    // This dialog has its own keys for dimensions and artist; the batch dialog reads another set,
    // so those two choices don't carry over between them.
    const ExportDetailFlags flags = LoadExportDetails(m_services.settingsPath, DetailKeys::ExportDialog);
    auto *details = new QGridLayout;
    chkDetails = MakeDetailBoxes(this, details, flags);

    auto *body = new QGridLayout;
    body->setHorizontalSpacing(TwipsToPixels(300));
    body->addWidget(Label(this, "Label3", "Export as:"), 0, 0);
    body->addWidget(txtFile, 1, 0);
    body->addWidget(cmdBrowsePath, 1, 1);
    body->addWidget(GroupLabel(this, "Label5", "File type:"), 2, 0);
    body->addWidget(cmbType, 3, 0);
    body->setRowMinimumHeight(4, TwipsToPixels(120));
    body->addWidget(Label(this, "Label4", "Details:"), 5, 0);
    body->addLayout(details, 6, 0);
    // The column spans rows 5 and 6, so the buttons stand beside the details label and its boxes.
    body->addLayout(ButtonColumn(cmdOK, cmdCancel, cmdHelp), 5, 1, 2, 1);
    BandLayout(this, "Export Catalog", "Export the opened catalog to selected format.", body);

    SelectAllOnFocus(txtFile, this);
    // activated fires only when the user picks an entry, not on setCurrentIndex. That is why
    // SelectExportType calls cmbType_Click itself.
    connect(cmbType, &QComboBox::activated, this, [this] { cmbType_Click(); });
    connect(cmdBrowsePath, &QPushButton::clicked, this, [this] { cmdBrowsePath_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        // help is looked up at the click, and without one the button does nothing.
        if (m_services.help)
            m_services.help();
    });

    const QString type = LoadExportFileType(m_services.settingsPath);
    // Runs while txtFile is still empty, so the cmbType_Click it may trigger returns at once; the
    // name is set just below with the type already in it.
    SelectExportType(type);
    // Without a savePath the proposed name has no folder in front of it.
    const QString folder = m_services.savePath ? *m_services.savePath : QString();
    txtFile->setText(CombinePath(folder, m_defaultName + u'.' + type, kNativePathStyle));
}

bool frmExport::eventFilter(QObject *watched, QEvent *event)
{
    SelectAllOnFocusEvent(watched, event);
    // The base class still sees every event; the helper above never consumes one.
    return QDialog::eventFilter(watched, event);
}

void frmExport::SelectExportType(const QString &extension)
{
    // An extension outside the list leaves both the list and the path as they are, so a name the
    // user chose isn't rewritten. The same index also returns early, as there is nothing to
    // change.
    const int index = ExportTypeIndex(extension);
    if (index < 0 || index == cmbType->currentIndex())
        return;
    cmbType->setCurrentIndex(index);
    cmbType_Click();
}

void frmExport::cmbType_Click()
{
    const QString path = txtFile->text();
    // With no path there is no name to give an extension to; going on would leave a bare ".csv" in
    // the box.
    if (path.isEmpty())
        return;
    const QString extension = QLatin1String(kExportTypes[std::max(0, cmbType->currentIndex())].extension);
    // Only the extension changes: "/home/a/disk.htm" with CSV picked becomes "/home/a/disk.csv".
    // The folder is asked for in a form that joins straight to the name, since nothing is put
    // between them.
    txtFile->setText(GetParentFolder(path, true, kNativePathStyle) + GetBaseName(path, kNativePathStyle) + u'.' +
                     extension);
}

void frmExport::cmdBrowsePath_Click()
{
    QString scratch;
    QString &folder = m_services.savePath ? *m_services.savePath : scratch;
    const QString path = ShowSaveDialog(*m_services.dialogs, QLatin1String(kExportFilter), m_defaultName, folder,
                                        QStringLiteral("Export Catalog As"));
    // An empty path means nothing was chosen, and the text box keeps what it held.
    if (path.isEmpty())
        return;
    txtFile->setText(path);
    txtFile->setFocus();
    // The list follows the chosen file: with HTML selected, "/x/a.csv" moves it to CSV, and
    // cmbType_Click then rebuilds the same path.
    SelectExportType(GetExtension(path, kNativePathStyle));
}

void frmExport::cmdOK_Click()
{
    // The checks run from the cheapest up, and the first to fail warns, puts the focus back in the
    // box and returns without accept(), so the dialog stays open for a correction.
    const QString path = txtFile->text();
    if (path.isEmpty()) {
        Warn(m_services.prompts, QStringLiteral("Please specify the export file."));
        txtFile->setFocus();
        return;
    }
    const QString folder = GetParentFolder(path, false, kNativePathStyle);
    // An existing folder passes at once. A missing one gets a second chance through
    // MakeDefaultCatalogsFolder and is refused only if that returns false.
    if (!PathExists(folder) && !MakeDefaultCatalogsFolder(folder, m_services.documentsFolder)) {
        Warn(m_services.prompts, QStringLiteral("The specified folder does not exists."));
        txtFile->setFocus();
        return;
    }
    // An export never takes the place of a catalog or list file.
    if (IsProtectedExportTarget(path)) {
        Warn(m_services.prompts, QStringLiteral("A catalog, favorites or search list file cannot be the target of an export."));
        txtFile->setFocus();
        return;
    }
    accept();
}

QString frmExport::TargetPath() const
{
    // Read from the text box itself, which lives as long as the dialog, so it can still be asked
    // after the dialog has closed.
    return txtFile->text();
}

ExportDetailFlags frmExport::Flags() const
{
    return DetailFlagsOf(chkDetails);
}

void frmExport::done(int result)
{
    // accept() and reject() both end here, so the choices are kept after Cancel as well. The flag
    // makes sure that a second call doesn't write them again.
    if (!m_saved) {
        m_saved = true;
        // The type is taken from the end of the path rather than from the list: "/x/out.csv" saves
        // "csv", which the next dialog starts with.
        SaveExportFileType(m_services.settingsPath, txtFile->text().right(3));
        SaveExportDetails(m_services.settingsPath, DetailKeys::ExportDialog, Flags());
    }
    QDialog::done(result);
}

// --- the batch export dialog -------------------------------------------------

frmExportBatch::frmExportBatch(const ExportDialogServices &services, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_services(services)
{
    setObjectName(QStringLiteral("frmExportBatch"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    txtSource = new QLineEdit(this);
    txtSource->setObjectName(QStringLiteral("txtSource"));
    txtTarget = new QLineEdit(this);
    txtTarget->setObjectName(QStringLiteral("txtTarget"));
    for (QLineEdit *edit : {txtSource, txtTarget}) {
        edit->setMinimumWidth(TwipsToPixels(3585));
        SelectAllOnFocus(edit, this);
    }
    cbType = TypeList(this, "cbType");
    cmdBrowseSource = Button(this, "cmdBrowseSource", "Browse ..");
    cmdBrowseTarget = Button(this, "cmdBrowseTarget", "Browse ..");
    cmdOK = Button(this, "cmdOK", "OK");
    cmdCancel = Button(this, "cmdCancel", "Cancel");
    cmdHelp = Button(this, "cmdHelp", "Help");

    // These are the keys the print dialog uses too, so a detail changed in one shows up in the
    // other.
    const ExportDetailFlags flags = LoadExportDetails(m_services.settingsPath, DetailKeys::BatchAndPrint);
    auto *details = new QGridLayout;
    chkDetails = MakeDetailBoxes(this, details, flags);

    auto *body = new QGridLayout;
    body->setHorizontalSpacing(TwipsToPixels(195));
    auto *source = Label(this, "Label3_0", "Source:");
    auto *target = GroupLabel(this, "Label3_1", "Target:");
    auto *type = GroupLabel(this, "Label3_2", "Type:");
    auto *detailsLabel = Label(this, "Label3_3", "Details:");
    body->addWidget(source, 0, 0);
    body->addWidget(txtSource, 1, 0);
    body->addWidget(cmdBrowseSource, 1, 1);
    body->addWidget(target, 2, 0);
    body->addWidget(txtTarget, 3, 0);
    body->addWidget(cmdBrowseTarget, 3, 1);
    body->addWidget(type, 4, 0);
    body->addWidget(cbType, 5, 0);
    body->setRowMinimumHeight(6, TwipsToPixels(120));
    body->addWidget(detailsLabel, 7, 0);
    body->addLayout(details, 8, 0);
    // Rows 7 and 8 are the details label and its boxes, which the buttons stand beside.
    body->addLayout(ButtonColumn(cmdOK, cmdCancel, cmdHelp), 7, 1, 2, 1);
    BandLayout(this, "Batch Export", "Export multiple catalogs to selected format.", body);

    connect(cmdBrowseSource, &QPushButton::clicked, this, [this] { cmdBrowseSource_Click(); });
    connect(cmdBrowseTarget, &QPushButton::clicked, this, [this] { cmdBrowseTarget_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (m_services.help)
            m_services.help();
    });

    // The folders start as the ones last used for opening and saving; a missing pointer leaves its
    // box empty, which OK then refuses.
    txtSource->setText(m_services.openPath ? *m_services.openPath : QString());
    txtTarget->setText(m_services.savePath ? *m_services.savePath : QString());
    const int index = ExportTypeIndex(LoadExportFileType(m_services.settingsPath));
    // A saved type that isn't in the list falls back to the first entry, HTML.
    cbType->setCurrentIndex(index < 0 ? 0 : index);
}

bool frmExportBatch::eventFilter(QObject *watched, QEvent *event)
{
    SelectAllOnFocusEvent(watched, event);
    return QDialog::eventFilter(watched, event);
}

void frmExportBatch::cmdBrowseSource_Click()
{
    const QString folder = BrowseForFolder(*m_services.dialogs, QStringLiteral("Select Folder"), txtSource->text());
    // An empty result means no folder was picked, so the box keeps its text. The shared folders
    // aren't touched here but only once OK has passed every check.
    if (folder.isEmpty())
        return;
    txtSource->setText(folder);
    txtSource->setFocus();
}

void frmExportBatch::cmdBrowseTarget_Click()
{
    const QString folder = BrowseForFolder(*m_services.dialogs, QStringLiteral("Select Folder"), txtTarget->text());
    if (folder.isEmpty())
        return;
    txtTarget->setText(folder);
    txtTarget->setFocus();
}

void frmExportBatch::cmdOK_Click()
{
    // A folder typed with a trailing separator loses it ("/" stays "/").
    const auto trimmed = [](QString folder) {
        // The length test spares the root: "/data/" becomes "/data", but "/" would otherwise
        // become empty and be refused as missing.
        if (folder.size() > 1 && folder.endsWith(u'/'))
            folder.chop(1);
        return folder;
    };
    const QString source = trimmed(txtSource->text());
    if (source.isEmpty()) {
        Warn(m_services.prompts, QStringLiteral("Please specify the source folder."));
        txtSource->setFocus();
        return;
    }
    // Unlike the target, a missing source gets no second chance: a folder made on the spot would
    // have no catalogs to export.
    if (!PathExists(source)) {
        Warn(m_services.prompts, QStringLiteral("The source folder doesn't exists."));
        txtSource->setFocus();
        return;
    }
    const QString target = trimmed(txtTarget->text());
    if (target.isEmpty()) {
        Warn(m_services.prompts, QStringLiteral("Please specify the target folder."));
        txtTarget->setFocus();
        return;
    }
    if (!PathExists(target) && !MakeDefaultCatalogsFolder(target, m_services.documentsFolder)) {
        Warn(m_services.prompts, QStringLiteral("The target folder doesn't exists."));
        txtTarget->setFocus();
        return;
    }
    // Set only after both folders have passed, and in their trimmed form, which can differ from
    // what the text boxes show.
    m_source = source;
    m_target = target;
    // The accepted folders become the program's current ones, so the next dialog that reads them
    // starts there. Cancel never gets this far and leaves them alone.
    if (m_services.openPath)
        *m_services.openPath = source;
    if (m_services.savePath)
        *m_services.savePath = target;
    accept();
}

QString frmExportBatch::Extension() const
{
    // currentIndex() is -1 when nothing is selected; max turns that into 0, so the table is never
    // read before its start.
    return QLatin1String(kExportTypes[std::max(0, cbType->currentIndex())].extension);
}

ExportDetailFlags frmExportBatch::Flags() const
{
    return DetailFlagsOf(chkDetails);
}

void frmExportBatch::done(int result)
{
    // Saves once on the way out, after OK and Cancel alike, and before QDialog::done tells
    // listeners that the dialog has finished. The type comes from the list here, as this dialog
    // has no file name to take it from.
    if (!m_saved) {
        m_saved = true;
        SaveExportFileType(m_services.settingsPath, Extension());
        SaveExportDetails(m_services.settingsPath, DetailKeys::BatchAndPrint, Flags());
    }
    QDialog::done(result);
}

} // namespace tamso
