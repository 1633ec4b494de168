/*
 * Runs the dialogs that rescan a disc into its catalog, verify a catalog against its disc, build a
 * portable copy and unpack an archive. Each constructor builds the controls, fills in what is
 * known and fixes the window's size last; the choices then live in the widgets until OK reads
 * them. OK checks its input while the dialog still shows, so a refused choice returns false and
 * can be corrected. After that it hides the dialog, does the work and ends with done(). Required
 * service pointers are dereferenced untested, while optional ones are tested before use.
 */
#include "browser/disc/frmdisc.h"

#include "browser/dialogs/dialog_parts.h"
#include "catalog/busy_state.h"
#include "common/disk_helpers.h"
#include "common/path_helpers.h"
#include "common/shell_ops.h"
#include "common/services.h"
#include "controls/header_band.h"
#include "controls/small_controls.h"
#include "platform/desktop.h"
#include "platform/rebase_path.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tamso {

namespace {

// Makes a button with autoDefault off, so that Enter goes to the dialog's one default button and
// not to whichever button has the focus. The minimum width of 1140 twips, at 1440 to the inch, is
// 76 pixels at 96 dots per inch; a longer caption may still widen the button.
QPushButton *Button(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(TwipsToPixels(1140));
    button->setAutoDefault(false);
    return button;
}

// strerror answers in the encoding of the C locale, hence fromLocal8Bit. The text is copied into
// the QString at once, because a later strerror call may reuse its buffer.
QString SystemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The banner of a dialog with its named parts.
QWidget *Banner(QDialog *dialog, const QString &title, const QString &subtitle, QLabel *&titleLabel,
                QLabel *&subtitleLabel)
{
    const HeaderBand header = MakeHeaderBand(title, subtitle, ProgramPicture(TwipsToPixels(240) * 2), 9);
    // From here the dialog owns the band and deletes it with itself; the caller only has to put it
    // in a layout.
    header.band->setParent(dialog);
    header.band->setObjectName(QStringLiteral("cHeader1"));
    header.title->setObjectName(QStringLiteral("Label1"));
    header.subtitle->setObjectName(QStringLiteral("Label2"));
    header.picture->setObjectName(QStringLiteral("Image1"));
    // The two labels go back through the reference parameters, which is how each constructor here
    // fills its Label1 and Label2.
    titleLabel = header.title;
    subtitleLabel = header.subtitle;
    return header.band;
}

// An option button with the box it stands for below it, indented.
void OptionRow(QVBoxLayout *layout, QRadioButton *option, QWidget *field, QWidget *button = nullptr)
{
    layout->addWidget(option);
    auto *row = new QHBoxLayout;
    // Only the left margin is set, which puts the box under the option's text: 315 twips are 21
    // pixels at 96 dots per inch.
    row->setContentsMargins(TwipsToPixels(315), 0, 0, 0);
    // Stretch 1 gives the field all the spare width, so an optional button after it keeps its own
    // size.
    row->addWidget(field, 1);
    if (button)
        row->addWidget(button);
    // addLayout makes the row a child of the outer layout, so nothing else has to delete it.
    layout->addLayout(row);
}

// OK and Cancel (and more) centred below a separator line.
QHBoxLayout *ButtonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(TwipsToPixels(210), TwipsToPixels(105), TwipsToPixels(210), TwipsToPixels(150));
    // The only stretch stands before the first button and takes all the spare width, so the
    // buttons end up together at the right end, in the order of the list.
    row->addStretch(1);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

// The line is only created here; the caller adds it to the layout, just above the button row.
cLine *Separator(QWidget *parent, const char *name)
{
    auto *line = new cLine(parent);
    line->setObjectName(QLatin1String(name));
    return line;
}

// Selects the whole text of a line edit that gets the focus; meant to be called from an event
// filter. Other events and widgets that are not a QLineEdit are ignored, and the event itself is
// left for the caller to pass on.
void SelectAllOnFocus(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusIn)
        return;
    // The selection waits for the next turn of the event loop: a mouse click that gives the focus
    // also places the cursor afterwards, which would undo a selection made right now. With edit as
    // the timer's context, the call is dropped if the box is deleted first.
    if (auto *edit = qobject_cast<QLineEdit *>(watched))
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
}

} // namespace

// --- update ----------------------------------------------------------------------------

frmUpdate::frmUpdate(Services services, const QString &catalogPath, const QString &root, const QString &found,
                     QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_services(std::move(services)), m_catalogPath(catalogPath)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    QWidget *band = Banner(this, QStringLiteral("Update Catalog"), QStringLiteral("Update the contents of the opened catalog."),
                           Label1, Label2);
    Label3 = new QLabel(QStringLiteral("Select drive or folder :"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    // Both option buttons get the dialog itself as parent. Qt makes radio buttons with the same
    // parent exclusive, so checking one clears the other without a button group.
    optAuto = new QRadioButton(QStringLiteral(" Automatic"), this);
    optAuto->setObjectName(QStringLiteral("optAuto"));
    txtAuto = new QLineEdit(this);
    txtAuto->setObjectName(QStringLiteral("txtAuto"));
    txtAuto->setReadOnly(true);
    txtAuto->setMinimumWidth(TwipsToPixels(4320));
    optManual = new QRadioButton(QStringLiteral(" Manual"), this);
    optManual->setObjectName(QStringLiteral("optManual"));
    txtManual = new QLineEdit(this);
    txtManual->setObjectName(QStringLiteral("txtManual"));
    cmdBrowse = new QPushButton(QStringLiteral("..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setAutoDefault(false);
    // Without a file dialog provider there is nothing to browse with, so the button is greyed; the
    // path can still be typed into txtManual.
    cmdBrowse->setEnabled(m_services.dialogs != nullptr);
    // The width is 405 twips (27 pixels at 96 dots per inch) or the dots plus 12 pixels, whichever
    // is larger, so a large font does not cut the caption.
    cmdBrowse->setFixedWidth(std::max(TwipsToPixels(405), cmdBrowse->fontMetrics().horizontalAdvance(cmdBrowse->text()) + 12));
    chkBackup = new QCheckBox(QStringLiteral("Create backup"), this);
    chkBackup->setObjectName(QStringLiteral("chkBackup"));
    chkBackup->setChecked(true);
    chkDeleteBackup = new QCheckBox(QStringLiteral("Delete backup if update is succeed"), this);
    chkDeleteBackup->setObjectName(QStringLiteral("chkDeleteBackup"));
    chkDeleteBackup->setChecked(true);
    cmdOptions = Button(this, "cmdOptions", QStringLiteral("Options .."));
    cmdOptions->setEnabled(bool(m_services.options));
    cmdOK = Button(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = Button(this, "cmdCancel", QStringLiteral("Cancel"));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(TwipsToPixels(210), TwipsToPixels(150), TwipsToPixels(210), TwipsToPixels(105));
    body->addWidget(Label3);
    auto *choices = new QVBoxLayout;
    choices->setContentsMargins(TwipsToPixels(105), 0, 0, 0);
    OptionRow(choices, optAuto, txtAuto);
    OptionRow(choices, optManual, txtManual, cmdBrowse);
    choices->addSpacing(TwipsToPixels(120));
    choices->addWidget(chkBackup);
    choices->addWidget(chkDeleteBackup);
    body->addLayout(choices);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(body, 1);
    layout->addWidget(Separator(this, "cLine2"));
    layout->addLayout(ButtonRow({cmdOptions, cmdOK, cmdCancel}));

    // Automatic: the catalogued root where its disc is now; without the
    // disc the catalogued root, greyed, and Manual.
    if (!found.isEmpty()) {
        // A non-empty found means that the disc is mounted, so its present root is offered and
        // Automatic is the starting choice.
        txtAuto->setText(found);
        optAuto->setChecked(true);
    } else {
        txtAuto->setText(root);
        optManual->setChecked(true);
        optAuto->setEnabled(false);
        txtAuto->setEnabled(false);
    }
    // The filters let the focus pick the option: entering a box checks the option button above it,
    // see eventFilter.
    txtAuto->installEventFilter(this);
    txtManual->installEventFilter(this);
    // Only the enabled state follows chkBackup; the tick in chkDeleteBackup stays as it was. OK
    // therefore has to ask whether a backup was made before it goes by that tick.
    connect(chkBackup, &QCheckBox::toggled, chkDeleteBackup, &QWidget::setEnabled);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmUpdate::cmdBrowse_Click);
    connect(cmdOptions, &QPushButton::clicked, this, [this] {
        if (m_services.options)
            m_services.options();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after all texts and layouts are in place, since the size is taken from the contents.
    FixSizeToContents(this);
}

// Gives the backup's path beside the catalog: for X.tmc in some folder, "Backup of X.tmc" in that
// same folder. The name is fixed, so each catalog has one backup at a time and a new one takes the
// place of the last. The path style is detected from the catalog path itself and used for both
// parts.
QString frmUpdate::BackupPath(const QString &catalogPath)
{
    const PathStyle style = DetectPathStyle(catalogPath);
    return GetParentFolder(catalogPath, true, style) + QStringLiteral("Backup of ") + GetBaseName(catalogPath, style)
           + QStringLiteral(".tmc");
}

// Keeps the option buttons in step with the box being used. The event is only watched, never
// consumed, so the box still handles its focus in the normal way.
bool frmUpdate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Automatic is greyed when the disc was not found, and the focus must not check it then.
        if (watched == txtAuto && optAuto->isEnabled())
            optAuto->setChecked(true);
        else if (watched == txtManual)
            optManual->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

// Puts a browsed folder into the Manual box. A cancelled dialog returns an empty string and leaves
// the text and the chosen option as they were.
void frmUpdate::cmdBrowse_Click()
{
    if (!m_services.dialogs)
        return;
    const QString chosen = m_services.dialogs->Folder(QStringLiteral("Select Drive or Folder"), QString());
    if (chosen.isEmpty())
        return;
    txtManual->setText(chosen);
    // The focus also switches the choice: eventFilter sees txtManual receive it and checks
    // optManual.
    txtManual->setFocus();
}

// Works in three steps: settle the source, copy the catalog file, run the update. Only a bad
// source leaves the dialog open; once it is hidden, each way out goes through done(), with
// Accepted only when the update reported success.
bool frmUpdate::cmdOK_Click()
{
    Prompts &prompts = *m_services.prompts;
    QString source;
    // The automatic folder is taken as it stands in the read-only box; the clean-up and the
    // existence test below are for typed text.
    if (optAuto->isChecked() && optAuto->isEnabled()) {
        source = txtAuto->text();
    } else {
        // Blanks around the text are dropped, unless the text as it stands
        // is a folder: a folder name may end with a blank.
        source = txtManual->text();
        if (!QFileInfo(source).isDir())
            source = source.trimmed();
        // Typed text of blanks only is empty by now and skips the test. Otherwise "  /mnt/cd  "
        // has become "/mnt/cd", and the update receives it with its trailing slash.
        if (!source.isEmpty()) {
            source = AddTrailingSlash(source);
            // A missing folder is turned into an empty source, so the one test below answers both
            // a blank box and a wrong path.
            if (!PathExists(source))
                source.clear();
        }
    }
    if (source.isEmpty()) {
        prompts.ShowMessage(MessageKind::Warning, QStringLiteral("The system cannot find the source file or disk."));
        return false;
    }
    hide();
    // The backup first; an update without the backup asked for does not
    // start.
    const QString backup = BackupPath(m_catalogPath);
    const bool withBackup = chkBackup->isChecked();
    if (withBackup) {
        // QFile::copy does not overwrite an existing file, so a backup left by an earlier update
        // has to go first or the copy would fail.
        QFile::remove(backup);
        QFile original(m_catalogPath);
        if (!original.copy(backup)) {
            prompts.ShowMessage(MessageKind::Critical, QStringLiteral("Unable to create the backup ") + backup
                                                            + QStringLiteral("\r\n\r\n") + original.errorString());
            // The dialog is already hidden here, so it is closed as rejected instead of being left
            // waiting out of sight. The catalog has not been touched at this point.
            done(QDialog::Rejected);
            return false;
        }
    }
    // Starts as true, so an update that does not write to it counts as a complete scan.
    bool complete = true;
    // Without an update callback ok is false: the dialog ends as rejected and a backup just made
    // stays on the disk.
    const bool ok = m_services.update && m_services.update(m_catalogPath, source, &complete);
    // The backup goes only once the updated catalog is in its file, and
    // only when it holds nothing that the catalog now lacks: the folders a
    // scan could not read, and their comments, are still in the backup.
    if (ok && withBackup && chkDeleteBackup->isChecked()) {
        if (complete)
            QFile::remove(backup);
        else
            prompts.ShowMessage(MessageKind::Warning,
                                QStringLiteral("The backup ") + backup
                                    + QStringLiteral(" is kept: the scan could not read everything, and the backup "
                                                     "still holds what the updated catalog lacks."));
    }
    // An incomplete scan still counts as accepted if the catalog was written; only the fate of the
    // backup depends on complete.
    done(ok ? QDialog::Accepted : QDialog::Rejected);
    return ok;
}

// --- verify ---------------------------------------------------------------------------

frmVerify::frmVerify(Services services, const SourceDisk &disk, const VolumeList &volumes, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_services(std::move(services)), m_disk(disk), m_volumes(volumes)
{
    setObjectName(QStringLiteral("frmVerify"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    QWidget *band = Banner(this, QStringLiteral("Verify Catalog"),
                           QStringLiteral("Verify each file in the opened catalog does exists."), Label1, Label2);
    Label3 = new QLabel(QStringLiteral("Select drive :"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    optAuto = new QRadioButton(QStringLiteral(" Automatic"), this);
    optAuto->setObjectName(QStringLiteral("optAuto"));
    txtAuto = new QLineEdit(this);
    txtAuto->setObjectName(QStringLiteral("txtAuto"));
    txtAuto->setReadOnly(true);
    txtAuto->setMinimumWidth(TwipsToPixels(4215));
    optManual = new QRadioButton(QStringLiteral(" Manual"), this);
    optManual->setObjectName(QStringLiteral("optManual"));
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    for (const MountedVolume &volume : m_volumes) {
        const QString label = volume.volume.label.isEmpty() ? QString() : QStringLiteral("  [") + volume.volume.label
                                                                               + QLatin1Char(']');
        Drive1->addItem(volume.drive.mountPoint + label, volume.drive.mountPoint);
    }
    cmdOK = Button(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = Button(this, "cmdCancel", QStringLiteral("Cancel"));

    auto *body = new QVBoxLayout;
    body->setContentsMargins(TwipsToPixels(210), TwipsToPixels(150), TwipsToPixels(210), TwipsToPixels(150));
    body->addWidget(Label3);
    auto *choices = new QVBoxLayout;
    choices->setContentsMargins(TwipsToPixels(105), 0, 0, 0);
    OptionRow(choices, optAuto, txtAuto);
    OptionRow(choices, optManual, Drive1);
    body->addLayout(choices);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(body, 1);
    layout->addWidget(Separator(this, "cLine2"));
    layout->addLayout(ButtonRow({cmdOK, cmdCancel}));

    // The search runs once, over all mounted volumes, and keeps its result in m_found and
    // m_foundDisc. OK uses these for Automatic without searching again.
    m_foundDisc = FindSourceDrive(m_disk, m_volumes, m_services.view, false, &m_found);
    if (m_foundDisc) {
        // The catalogued root is shown under the mount point where its disc sits now, which may
        // differ from the one it had when it was catalogued.
        txtAuto->setText(RebasePath(m_disk.rootFolder, m_found.volumeRoot, m_found.mountPoint,
                                    DetectPathStyle(m_disk.rootFolder)));
        optAuto->setChecked(true);
        // Manual starts on the same drive, so switching options does not jump to another disc.
        // findData gives -1 when the drive is not in the list, and the current entry then stays.
        const int index = Drive1->findData(m_found.mountPoint);
        if (index >= 0)
            Drive1->setCurrentIndex(index);
    } else {
        txtAuto->setText(m_disk.rootFolder);
        optManual->setChecked(true);
        optAuto->setEnabled(false);
        txtAuto->setEnabled(false);
    }
    // Installed after the starting values are set; from then on, entering the path box or the
    // drive list picks the matching option.
    txtAuto->installEventFilter(this);
    Drive1->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    FixSizeToContents(this);
}

// Checks the option that belongs to the control getting the focus, so using the drive list is
// enough to choose Manual. Automatic is left alone while it is greyed, and the event goes on to
// the base class in every case.
bool frmVerify::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtAuto && optAuto->isEnabled())
            optAuto->setChecked(true);
        else if (watched == Drive1)
            optManual->setChecked(true);
    }
    return QDialog::eventFilter(watched, event);
}

// Settles on one drive that holds the catalogued disc and hands it to the verify callback. The
// return value says that a drive was accepted, not that the files matched: the callback returns no
// result.
bool frmVerify::cmdOK_Click()
{
    SourceDrive drive;
    bool found = false;
    // m_foundDisc is tested as well because m_found holds a usable drive only when the
    // constructor's search succeeded.
    if (optAuto->isChecked() && m_foundDisc) {
        drive = m_found;
        // An empty drive list has the current index -1; found then stays false and the message
        // below appears.
        found = true;
    } else if (Drive1->currentIndex() >= 0) {
        // The chosen drive must hold the catalog's disc (its label and
        // serial), with the catalogued folder on it.
        const QString mountPoint = Drive1->currentData().toString();
        // The search gets a list cut down to the chosen mount point, so it cannot succeed with the
        // right disc in some other drive. With D: chosen and the disc in E:, the list holds only
        // D: and the search fails.
        VolumeList chosen;
        for (const MountedVolume &volume : m_volumes)
            if (volume.drive.mountPoint == mountPoint)
                chosen.append(volume);
        found = FindSourceDrive(m_disk, chosen, m_services.view, false, &drive);
        if (found) {
            // The right disc alone is not enough: the catalogued folder is worked out for this
            // mount point and must exist there. An empty result counts as not found.
            const QString probe = RebasePath(m_disk.rootFolder, drive.volumeRoot, drive.mountPoint,
                                             DetectPathStyle(m_disk.rootFolder));
            found = !probe.isEmpty() && PathExists(probe);
        }
    }
    if (!found) {
        m_services.prompts->ShowMessage(MessageKind::Warning, QLatin1String(kSourceNotFoundMessage));
        return false;
    }
    hide();
    // Runs inside the click handler with the dialog hidden; done() follows only when the
    // verification has returned.
    if (m_services.verify)
        m_services.verify(drive);
    done(QDialog::Accepted);
    return true;
}

// --- portable build -------------------------------------------------------------------

frmPortable::frmPortable(Services services, QWidget *owner)
    : QDialog(owner, FixedDialogFlags(false)), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmPortable"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    QWidget *band = Banner(this, QStringLiteral("Build Tamsorin Portable"),
                           QStringLiteral("Build Tamsorin Portable in the specified folder."), Label1, Label2);
    // Makes a named label owned by the dialog; the texts here are fixed, so no text format has to
    // be set.
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label3 = label("Label3", QStringLiteral("Create in:"));
    txtPath = new QLineEdit(this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    // The path can only come from Browse, which adds the 'Tamsorin Portable' folder. Typed text
    // could leave that folder out and spread the files in the chosen folder itself.
    txtPath->setReadOnly(true);
    txtPath->setMinimumWidth(TwipsToPixels(3585));
    cmdBrowse = Button(this, "cmdBrowse", QStringLiteral("Browse .."));
    cmdBrowse->setEnabled(m_services.dialogs != nullptr);
    Label4 = label("Label4", QStringLiteral("Options:"));
    chkExtras = new QCheckBox(QStringLiteral("Include Extras Software"), this);
    chkExtras->setObjectName(QStringLiteral("chkExtras"));
    chkExtras->setChecked(true);
    chkFavorites = new QCheckBox(QStringLiteral("Include all catalogs in Favorites"), this);
    chkFavorites->setObjectName(QStringLiteral("chkFavorites"));
    chkFavorites->setChecked(true);
    Label5 = label("Label5", QStringLiteral("Notes:"));
    Label6 = label("Label6", QStringLiteral("- All catalogs will be placed in 'Catalogs' under 'Tamsorin Portable'"));
    Label7 = label("Label7", QStringLiteral("- Favorites list will be updated automatically in the portable mode"));
    cmdOK = Button(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = Button(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdHelp = Button(this, "cmdHelp", QStringLiteral("Help"));

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(txtPath, 1);
    pathRow->addWidget(cmdBrowse);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(TwipsToPixels(210), TwipsToPixels(150), TwipsToPixels(210), TwipsToPixels(105));
    body->addWidget(Label3);
    body->addLayout(pathRow);
    body->addSpacing(TwipsToPixels(90));
    body->addWidget(Label4);
    body->addWidget(chkExtras);
    body->addWidget(chkFavorites);
    body->addSpacing(TwipsToPixels(90));
    body->addWidget(Label5);
    body->addWidget(Label6);
    body->addWidget(Label7);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(body, 1);
    layout->addWidget(Separator(this, "cLine1"));
    layout->addLayout(ButtonRow({cmdOK, cmdCancel, cmdHelp}));

    connect(cmdBrowse, &QPushButton::clicked, this, &frmPortable::cmdBrowse_Click);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The button stays enabled without a help callback; a click then does nothing.
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (m_services.help)
            m_services.help();
    });
    FixSizeToContents(this);
}

// Turns the chosen folder into the target below it: choosing C:\Tools gives C:\Tools\Tamsorin
// Portable. A cancelled dialog, or no dialog provider, gives an empty string and keeps the path
// from before.
void frmPortable::cmdBrowse_Click()
{
    const QString chosen = m_services.dialogs
                               ? m_services.dialogs->Folder(
                                     QStringLiteral("'Tamsorin Portable' folder will be added automatically."), QString())
                               : QString();
    if (!chosen.isEmpty())
        txtPath->setText(CombinePath(chosen, QStringLiteral("Tamsorin Portable"), DetectPathStyle(chosen)));
    // The focus returns to the path box after a cancelled choice too.
    txtPath->setFocus();
}

// Makes the target folder first and builds second. A missing path or a folder that cannot be made
// leaves the dialog open; true means that the folder was made and the build, if there is one, has
// returned, since the callback reports no result.
bool frmPortable::cmdOK_Click()
{
    Prompts &prompts = *m_services.prompts;
    QString folder = txtPath->text();
    if (folder.isEmpty()) {
        prompts.ShowMessage(MessageKind::Warning, QStringLiteral("Please specify a folder."));
        txtPath->setFocus();
        return false;
    }
    // The result is a system error number, with 0 for success. The folder is made before hide(),
    // so that the user can pick another one after a failure.
    const int error = CreateDirectoryPath(folder);
    if (error != 0) {
        prompts.ShowMessage(MessageKind::Warning, GetSystemErrorText(error));
        txtPath->setFocus();
        return false;
    }
    hide();
    if (m_services.build)
        m_services.build(folder, chkExtras->isChecked(), chkFavorites->isChecked());
    done(QDialog::Accepted);
    return true;
}

// QDialog turns Escape into reject(), so the key is dropped before it gets there and Cancel
// remains the way out. All other keys are passed on, which keeps Enter working for the default
// button.
void frmPortable::keyPressEvent(QKeyEvent *event)
{
    // No close box: Esc does not close the dialog either.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

// --- extraction -------------------------------------------------------------------------

QString ExtractTitle(int kind)
{
    // A kind without a word of its own gets the Zip title.
    const QString word = ArchiveKindWord(kind);
    return QStringLiteral("Extract ") + (word.isEmpty() ? QStringLiteral("Zip") : word) + QStringLiteral(" Archive");
}

// The Zip fallback is a sentence of its own because it writes "Archive" with a capital, while the
// general form has "archive"; putting "Zip" into the general form would change the text.
QString ExtractSubtitle(int kind)
{
    const QString word = ArchiveKindWord(kind);
    if (word.isEmpty())
        return QStringLiteral("Tamsorin will extract the selected Zip Archive.");
    return QStringLiteral("Tamsorin will extract the selected ") + word + QStringLiteral(" archive.");
}

// An empty string means success, so callers test isEmpty() and show anything else as the reason.
// The missing folders are not created here.
QString WriteTestFolder(const QString &folder)
{
    // A relative path would be resolved against the program's working directory, which the user
    // does not see, so it is refused like an empty one.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return SystemText(ENOENT);
    // The target may not exist yet: the extraction makes it below the
    // nearest folder that does.
    QString probe = QDir::cleanPath(folder);
    // Climbs until something exists. For /data/out/new with only /data present, it tries
    // /data/out/new, then /data/out, and stops at /data.
    while (!QFileInfo(probe).exists()) {
        const QString parent = QFileInfo(probe).path();
        // The path of a root is the root itself. Without this test a missing root, such as a drive
        // that is gone, would keep the loop running for ever.
        if (parent == probe)
            return SystemText(ENOENT);
        probe = parent;
    }
    // What exists may be a file: for /data/notes.txt/out the climb stops at notes.txt, below which
    // no folder can be made.
    if (!QFileInfo(probe).isDir())
        return SystemText(ENOTDIR);
    // A new file of our own, never one the user has.
    QTemporaryFile test(QDir(probe).filePath(QStringLiteral(".tamso-write-test-XXXXXX")));
    // open() creates the file and replaces the X's with characters that make the name unique in
    // the folder.
    if (!test.open()) {
        // errno is read at once, before another call can change it. If it is 0, Qt's own
        // description is used, so that a failure never comes back as the empty string that means
        // success.
        const int error = errno;
        return error != 0 ? SystemText(error) : test.errorString();
    }
    test.close();
    return QString(); // removed with the object
}

frmExtract::frmExtract(Services services, int kind, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_services(std::move(services)), m_kind(kind)
{
    setObjectName(QStringLiteral("frmExtract"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    QWidget *band = Banner(this, ExtractTitle(kind), ExtractSubtitle(kind), Label1, Label2);

    lblExtract = new QLabel(QStringLiteral("Extract to:"), this);
    lblExtract->setObjectName(QStringLiteral("lblExtract"));
    lblExtract->setTextFormat(Qt::PlainText); // it quotes the archive's name
    txtExtract = new QLineEdit(this);
    txtExtract->setObjectName(QStringLiteral("txtExtract"));
    txtExtract->setMinimumWidth(TwipsToPixels(4845));
    optUnZip[0] = new QRadioButton(QStringLiteral("All files in the archive"), this);
    optUnZip[0]->setObjectName(QStringLiteral("optUnZip0"));
    optUnZip[0]->setChecked(true);
    optUnZip[1] = new QRadioButton(QStringLiteral("Selected file in the archive"), this);
    optUnZip[1]->setObjectName(QStringLiteral("optUnZip1"));
    lblArcFile = new QLabel(this);
    lblArcFile->setObjectName(QStringLiteral("lblArcFile"));
    // The hidden labels hold the dialog's state: SetArchive writes the full archive path and the
    // entry into them, and Browse and OK read them back. The visible label cannot serve for this,
    // as its name may be shortened.
    lblArcFile->hide();
    lblArcName = new QLabel(this);
    lblArcName->setObjectName(QStringLiteral("lblArcName"));
    lblArcName->hide();
    Label3 = new QLabel(QStringLiteral("Option :"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    chkOpenExplorer = new QCheckBox(QStringLiteral("Open Explorer window"), this);
    chkOpenExplorer->setObjectName(QStringLiteral("chkOpenExplorer"));
    cmdNewFolder = Button(this, "cmdNewFolder", QStringLiteral("Browse .."));
    cmdOK = Button(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = Button(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdHelp = Button(this, "cmdHelp", QStringLiteral("Help"));

    // Target across the top; the choices on the left, the buttons on the
    // right.
    auto *left = new QVBoxLayout;
    left->addWidget(optUnZip[0]);
    left->addWidget(optUnZip[1]);
    left->addStretch(1);
    left->addWidget(Label3);
    left->addWidget(chkOpenExplorer);
    auto *right = new QVBoxLayout;
    right->addWidget(cmdNewFolder);
    right->addSpacing(TwipsToPixels(300));
    right->addWidget(cmdOK);
    right->addWidget(cmdCancel);
    right->addWidget(cmdHelp);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(TwipsToPixels(195));
    columns->addLayout(left, 1);
    columns->addLayout(right);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(TwipsToPixels(210), TwipsToPixels(90), TwipsToPixels(210), TwipsToPixels(210));
    body->addWidget(lblExtract);
    body->addWidget(txtExtract);
    body->addSpacing(TwipsToPixels(105));
    body->addLayout(columns);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addLayout(body, 1);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (m_services.help)
            m_services.help();
    });
    // cmdNewFolder is the button with the caption "Browse .."; it picks a target folder and does
    // not create one.
    connect(cmdNewFolder, &QPushButton::clicked, this, &frmExtract::cmdNewFolder_Click);
    txtExtract->installEventFilter(this);
    FixSizeToContents(this);
}

// Sets the dialog up for one archive and has to run before OK, which takes the archive path and
// the entry from the hidden labels. Everything shown is derived from these two arguments.
void frmExtract::SetArchive(const QString &archivePath, const QString &entry)
{
    const PathStyle style = DetectPathStyle(archivePath);
    lblArcFile->setText(archivePath);
    lblArcName->setText(entry);
    // A long archive name is shortened in its middle to the width of the
    // target box, so that the dialog stays on the screen with its buttons;
    // the tip holds it whole.
    const QString name = GetFileName(archivePath, style);
    const QString head = QStringLiteral("Extract '"), tail = QStringLiteral("' to:");
    const QFontMetrics metrics(lblExtract->font());
    // The room is what the fixed words leave of the target box. If the box is 323 pixels wide and
    // the words take 80, the name gets 243; with a large font the limit of eight average
    // characters keeps some of the name visible.
    const int room = std::max(txtExtract->minimumWidth() - metrics.horizontalAdvance(head + tail),
                              8 * metrics.averageCharWidth());
    const QString shown = metrics.elidedText(name, Qt::ElideMiddle, room);
    lblExtract->setText(head + shown + tail);
    // The tip appears only when the name was really shortened. Qt may read a tip as rich text, so
    // the name goes through PlainToolTip.
    lblExtract->setToolTip(shown == name ? QString() : PlainToolTip(name));
    // The proposal is a folder of the archive's own beside it: /data/old.zip gives /data/old,
    // which keeps the extracted files together.
    txtExtract->setText(CombinePath(GetParentFolder(archivePath, true, style), GetBaseName(archivePath, style), style));
    txtExtract->selectAll();
    // With no entry there is nothing for "Selected file" to stand for, so that choice is greyed
    // and the whole archive is picked.
    if (entry.isEmpty()) {
        optUnZip[0]->setChecked(true);
        optUnZip[1]->setEnabled(false);
    } else {
        optUnZip[1]->setChecked(true);
    }
    // The label's text has changed since the constructor fixed the size, so the size is worked out
    // again.
    FixSizeToContents(this);
}

// Opens the folder dialog at the archive's own folder. The chosen folder becomes the target as it
// is, without the archive's base name that SetArchive adds to its proposal; a cancelled dialog
// changes nothing.
void frmExtract::cmdNewFolder_Click()
{
    if (!m_services.dialogs)
        return;
    const QString archive = lblArcFile->text();
    const PathStyle style = DetectPathStyle(archive);
    const QString chosen = m_services.dialogs->Folder(QStringLiteral("Select the folder where you want to extract '")
                                                          + GetFileName(archive, style) + QStringLiteral("' to."),
                                                      GetParentFolder(archive, false, style));
    if (chosen.isEmpty())
        return;
    txtExtract->setText(chosen);
    txtExtract->setFocus();
    txtExtract->selectAll();
}

// Tests the target, then extracts while the dialog is hidden. Only a failed write test keeps the
// dialog open; after that it closes as accepted whatever the extractor reports, so a caller learns
// of success from the return value and not from the dialog's result.
bool frmExtract::cmdOK_Click()
{
    BusyState &busy = *m_services.busy;
    // Each way out has to take this back: the failed write test does so before its message, the
    // normal path after the extraction.
    busy.SetBusy(true);
    const QString target = txtExtract->text();
    // The write test: a file of our own in the target, before anything is
    // extracted.  A failure leaves the dialog open.
    const QString why = WriteTestFolder(target);
    if (!why.isEmpty()) {
        // Ends the busy state first, because the error message waits for the user.
        busy.SetBusy(false);
        m_services.prompts->ShowError(why + QLatin1Char('.'));
        txtExtract->setFocus();
        return false;
    }
    hide();
    const QString archive = lblArcFile->text();
    if (m_services.main) {
        // The extraction runs inside this click handler, so the event loop cannot repaint
        // meanwhile; the text is set and a refresh asked for before it starts.
        m_services.main->SetStatusText(1, QStringLiteral("Extracting ")
                                              + GetFileName(archive, DetectPathStyle(archive))
                                              + QStringLiteral("..."));
        m_services.main->Refresh();
    }
    // An empty entry asks the extractor for the whole archive; the hidden label's entry counts
    // only while "Selected file" is checked.
    const QString entry = optUnZip[1]->isChecked() ? lblArcName->text() : QString();
    QString destination = target;
    bool extracted = false;
    // A kind without a word starts no extractor, and extracted stays false.
    if (ArchiveKindWord(m_kind).size() > 0) {
        extracted = bool(ExtractArchive(m_kind, archive, destination, entry, *m_services.prompts));
        // The file manager only on a folder that now holds the archive's files.
        if (extracted && chkOpenExplorer->isChecked())
            (m_services.desktop ? *m_services.desktop : CurrentDesktop()).ShowFolder(destination);
    }
    // Reached after success and failure alike, so neither the busy state nor the "Extracting" text
    // outlives the work.
    busy.SetBusy(false);
    if (m_services.main)
        m_services.main->SetStatusText(1, QStringLiteral("Ready"));
    done(QDialog::Accepted);
    return extracted;
}

bool frmExtract::eventFilter(QObject *watched, QEvent *event)
{
    // The target box selects its whole text when it gets the focus.
    if (watched == txtExtract)
        SelectAllOnFocus(watched, event);
    return QDialog::eventFilter(watched, event);
}

// F1 without modifiers opens the help and goes no further, even when there is no help callback.
// Combinations such as Shift+F1 and all other keys go to QDialog, so Escape still closes this
// dialog.
void frmExtract::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        if (m_services.help)
            m_services.help();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace tamso
