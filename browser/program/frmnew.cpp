/*
 * Collects what is needed to catalog a drive or folder, then carries it out. The constructor
 * restores the last options and proposes names for the source path; later path changes propose
 * again. OK checks the input and stores the source, target file and favorites folder in members
 * before accepting. CreateCatalog then uses those members together with the boxes and the
 * password, so the dialog object must still exist and its OK must have succeeded. Unload comes
 * after that, since it clears the password and saves the options.
 */
#include "browser/program/frmnew.h"

#include "browser/dialogs/dialog_parts.h"
#include "browser/main/frmmain.h"
#include "browser/program/main_dialogs.h"
#include "catalog/favorites_list.h"
#include "catalog/password_cipher.h"
#include "common/cregini.h"
#include "common/disk_helpers.h"
#include "common/file_dialogs.h"
#include "common/path_helpers.h"
#include "common/shell_ops.h"
#include "controls/header_band.h"
#include "controls/small_controls.h"
#include "platform/desktop.h"
#include "platform/media_tray.h"
#include "platform/twips.h"
#include "scan/volumes/drive_info.h"
#include "scan/volumes/window_helpers.h"

#include <QCheckBox>
#include <QTextDocument>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>

namespace tamso {

namespace {

constexpr PathStyle kPosix = PathStyle::Posix;
constexpr char kSection[] = "New_Catalog";
constexpr char kFavoritesRoot[] = "Favorites\\";

bool IsNetworkText(const QString &path)
{
    return path.startsWith(QStringLiteral("\\\\")) || path.startsWith(QStringLiteral("//"));
}

// The wait pointer for the life of the object.
class WaitPointer {
public:
    WaitPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QGuiApplication::restoreOverrideCursor(); }
    // Override cursors form a stack, so each set needs exactly one restore. A copy would restore
    // twice and remove a pointer that someone else had set.
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;
};

QLabel *Caption(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QPushButton *Button(const QString &text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // whichever has the focus. Turning it off keeps Enter on cmdOK, the explicit default.
    button->setAutoDefault(false);
    button->setMinimumWidth(TwipsToPixels(1140));
    return button;
}

QLineEdit *Box(const char *name, int widthTwips, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setMinimumWidth(TwipsToPixels(widthTwips));
    return box;
}

} // namespace

// Builds the name from the volume label, or from the drive type's name if there is no label, and
// adds the last folder for a path below the root. Label "Data" with last folder "Music" gives
// catalog "Data_Music" and volume "Music"; the root of the same volume gives "Data" and leaves the
// volume name empty.
NewDiskProposal ProposeNewDisk(const QString &path, const QString &label, int driveType, bool isRoot)
{
    NewDiskProposal p;
    if (IsNetworkText(path)) {
        // \\server\share gives server_share.
        QString name = path;
        name.replace(u'\\', u'_').replace(u'/', u'_');
        // The two leading slashes have become underscores by now, so they are cut off. The volume
        // name stays empty for network paths.
        p.catalogName = name.mid(2);
        return p;
    }
    QString name = label.isEmpty() ? GetDriveTypeName(driveType) : label;
    const QString last = GetFileName(RemoveBackslash(path, kPosix), kPosix);
    if (!isRoot && !last.isEmpty() && last != QLatin1String("/")) {
        name += u'_' + last;
        p.volumeName = last;
    }
    // A label may contain a slash, which IsValidCatalogName refuses, so "A/B" is proposed as
    // "A_B".
    p.catalogName = name.replace(u'/', u'_');
    return p;
}

// The name becomes one component of a file path: a slash would point into another folder, and "."
// and ".." are directory names.
bool IsValidCatalogName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(u'/');
}

// Drops one trailing slash, so "/data/" becomes "/data". The length test keeps "/" whole, since
// cutting it would leave an empty path.
QString NormaliseSourcePath(const QString &path)
{
    return path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
}

frmNew::frmNew(frmMain &main, MainDialogs &dialogs, const std::function<void()> &closeTrays)
    : QDialog(&main, FixedDialogFlags(false)), m_main(main), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmNew"));
    setWindowTitle(QStringLiteral("Tamsorin"));
    // CreateCatalog ejects through this function object and skips the step if it is empty.
    ejectMedia = [](const QString &drive) { return EjectMedia(drive); };

    const HeaderBand header =
        MakeHeaderBand(QStringLiteral("Create New Catalog"),
                       QStringLiteral("Tamsorin is about to create a new catalog for you."),
                       ProgramPicture(TwipsToPixels(240) * 2), 9);
    header.band->setObjectName(QStringLiteral("cHeader1"));
    Label1 = header.title;
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = header.subtitle;
    Label2->setObjectName(QStringLiteral("Label2"));
    header.picture->setObjectName(QStringLiteral("Image1"));

    auto *label0 = Caption(QStringLiteral("Drive or folder to catalog:"), "Label3_0", this);
    txtPath = Box("txtPath", 4950, this);
    cmdExplore = Button(QStringLiteral("Explore .."), "cmdExplore", this);
    cmdBrowsePath = Button(QStringLiteral("Browse .."), "cmdBrowsePath", this);
    chkSave = new QCheckBox(QStringLiteral("Save catalog as:"), this);
    chkSave->setObjectName(QStringLiteral("chkSave"));
    txtSave = Box("txtSave", 4425, this);
    // The boxes start out disabled; loading the options at the end of the constructor sets their
    // real state through chkSave_Click and chkFave_Click.
    txtSave->setEnabled(false);
    auto *label4 = Caption(QStringLiteral(".tmc"), "Label3_4", this);
    auto *label3 = Caption(QStringLiteral("Save to:"), "Label3_3", this);
    txtSaveTo = Box("txtSaveTo", 3585, this);
    txtSaveTo->setReadOnly(true);
    cmdBrowseFile = Button(QStringLiteral("Browse .."), "cmdBrowseFile", this);
    cmdBrowseFile->setEnabled(false);
    chkFave = new QCheckBox(QStringLiteral("Add to Favorites:"), this);
    chkFave->setObjectName(QStringLiteral("chkFave"));
    chkFave->setEnabled(false);
    txtFave = Box("txtFave", 3585, this);
    txtFave->setReadOnly(true);
    txtFave->setEnabled(false);
    txtFave->setText(QLatin1String(kFavoritesRoot));
    cmdBrowseFave = Button(QStringLiteral("Browse .."), "cmdBrowseFave", this);
    cmdBrowseFave->setEnabled(false);
    auto *label2 = Caption(QStringLiteral("Volume Label:"), "Label3_2", this);
    txtVolume = Box("txtVolume", 3585, this);
    cmdPass = Button(QStringLiteral("Password .."), "cmdPass", this);
    cmdOptions = Button(QStringLiteral("Options .."), "cmdOptions", this);
    auto *label1 = Caption(QStringLiteral("Catalog Description:"), "Label3_1", this);
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    txtDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDesc->setTabChangesFocus(true);
    // Five lines of the running font, at least the form's height.
    txtDesc->setMinimumWidth(TwipsToPixels(3585));
    // The frame and document margin are added for both sides, or the fifth line would be cut. With
    // line spacing 15, frame 1 and margin 4 the text needs 75 + 2 + 8 = 85 pixels; the larger of
    // this and the fixed minimum is used.
    txtDesc->setFixedHeight(std::max(TwipsToPixels(1230), txtDesc->fontMetrics().lineSpacing() * 5
                                                              + 2 * txtDesc->frameWidth()
                                                              + int(2 * txtDesc->document()->documentMargin())));
    cmdOK = Button(QStringLiteral("OK"), "cmdOK", this);
    cmdOK->setDefault(true);
    cmdCancel = Button(QStringLiteral("Cancel"), "cmdCancel", this);
    cmdHelp = Button(QStringLiteral("Help"), "cmdHelp", this);
    chkEjectCD = new QCheckBox(QStringLiteral("Eject Disc after Indexing"), this);
    chkEjectCD->setObjectName(QStringLiteral("chkEjectCD"));

    auto line = [this](const char *name) {
        auto *l = new cLine(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto *grid = new QGridLayout;
    grid->setContentsMargins(TwipsToPixels(210), TwipsToPixels(150), TwipsToPixels(210), TwipsToPixels(150));
    grid->setHorizontalSpacing(TwipsToPixels(195));
    grid->setVerticalSpacing(TwipsToPixels(60));
    int row = 0;
    grid->addWidget(label0, row++, 0, 1, 2);
    grid->addWidget(txtPath, row++, 0, 1, 2);
    grid->addWidget(cmdExplore, row, 0, Qt::AlignLeft);
    grid->addWidget(cmdBrowsePath, row++, 1);
    grid->addWidget(line("cLine1"), row++, 0, 1, 2);
    grid->addWidget(chkSave, row++, 0, 1, 2);
    auto *saveRow = new QHBoxLayout;
    saveRow->addWidget(txtSave, 1);
    saveRow->addWidget(label4);
    grid->addLayout(saveRow, row++, 0, 1, 2);
    grid->addWidget(label3, row++, 0, 1, 2);
    grid->addWidget(txtSaveTo, row, 0);
    grid->addWidget(cmdBrowseFile, row++, 1);
    grid->addWidget(line("cLine2"), row++, 0, 1, 2);
    grid->addWidget(chkFave, row++, 0, 1, 2);
    grid->addWidget(txtFave, row, 0);
    grid->addWidget(cmdBrowseFave, row++, 1);
    grid->addWidget(line("cLine3"), row++, 0, 1, 2);
    grid->addWidget(label2, row, 0, Qt::AlignBottom);
    grid->addWidget(cmdPass, row++, 1);
    grid->addWidget(txtVolume, row, 0);
    grid->addWidget(cmdOptions, row++, 1);
    grid->addWidget(label1, row++, 0);
    // The description spans four rows beside the three buttons. The fourth row takes the stretch,
    // so spare height gathers below the buttons instead of spreading them apart; row moves on by 4
    // to match the span.
    grid->addWidget(txtDesc, row, 0, 4, 1);
    grid->addWidget(cmdOK, row, 1);
    grid->addWidget(cmdCancel, row + 1, 1);
    grid->addWidget(cmdHelp, row + 2, 1);
    grid->setRowStretch(row + 3, 1);
    row += 4;
    grid->addWidget(chkEjectCD, row++, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header.band);
    layout->addLayout(grid, 1);

    connect(cmdOK, &QPushButton::clicked, this, &frmNew::cmdOK_Click);
    // This signal comes on Enter and on loss of focus, but not when the code calls setText, so the
    // code paths that fill txtPath must ask for a proposal themselves.
    connect(txtPath, &QLineEdit::editingFinished, this, &frmNew::ProposeForTypedPath);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (m_main.hooks.help)
            m_main.hooks.help(QString());
    });
    connect(cmdBrowsePath, &QPushButton::clicked, this, &frmNew::cmdBrowsePath_Click);
    connect(cmdBrowseFile, &QPushButton::clicked, this, &frmNew::cmdBrowseFile_Click);
    connect(cmdBrowseFave, &QPushButton::clicked, this, &frmNew::cmdBrowseFave_Click);
    connect(cmdExplore, &QPushButton::clicked, this, &frmNew::cmdExplore_Click);
    connect(cmdPass, &QPushButton::clicked, this, &frmNew::cmdPass_Click);
    connect(cmdOptions, &QPushButton::clicked, this, &frmNew::cmdOptions_Click);
    connect(chkSave, &QCheckBox::toggled, this, &frmNew::chkSave_Click);
    connect(chkFave, &QCheckBox::toggled, this, &frmNew::chkFave_Click);
    for (QWidget *box : {static_cast<QWidget *>(txtPath), static_cast<QWidget *>(txtSave),
                         static_cast<QWidget *>(txtSaveTo), static_cast<QWidget *>(txtFave),
                         static_cast<QWidget *>(txtVolume), static_cast<QWidget *>(txtDesc)})
        box->installEventFilter(this);

    FixSizeToContents(this);

    // Load.
    WaitPointer wait;
    // Runs before the path's volume is looked up, so that a disc in a tray closed here has a
    // chance to be found.
    if (closeTrays)
        closeTrays();
    // Must come before GetNewDiskInfo, which reads the path that this puts into txtPath.
    LoadNewCatalogOptions();
    GetNewDiskInfo();
    m_password.clear();
    txtPath->setFocus();
}

bool frmNew::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // A click would put the caret and clear the selection afterwards.
        auto *widget = static_cast<QWidget *>(watched);
        // A zero timer runs after the current event has been handled. Passing the widget as
        // context drops the call if the widget is destroyed first.
        QTimer::singleShot(0, widget, [widget] { SelectAllText(widget); });
    }
    // The event is passed on after the timer is set, so the box still handles its focus as usual.
    return QDialog::eventFilter(watched, event);
}

QString frmNew::SettingsPath() const
{
    return m_main.Services().paths.settingsPath;
}

void frmNew::LoadNewCatalogOptions()
{
    cRegINI ini;
    ini.SetFileName(SettingsPath());
    ini.SetAppName(QLatin1String(kSection));
    txtPath->setText(ini.GetINI(QStringLiteral("NewPath")));
    txtSaveTo->setText(m_main.Settings().savePath);
    // A box is checked only if the stored text, without surrounding blanks, is exactly "1"; the
    // fallback serves as the value for a missing key.
    auto checked = [&ini](const char *key, const char *fallback) {
        return ini.GetINI(QLatin1String(key), QLatin1String(fallback)).trimmed() == QLatin1String("1");
    };
    chkSave->setChecked(checked("IsSave", "1"));
    chkEjectCD->setChecked(checked("EjectCD", "0"));
    // If IsSave is 0 and IsFave is 1, chkSave is already unchecked and sends no toggled signal, so
    // this line does check chkFave. The direct call to chkSave_Click below then clears it again.
    chkFave->setChecked(checked("IsFave", "1"));
    // The enabling rules as if each box had been clicked.
    chkSave_Click();
    chkFave_Click();
    txtFave->setText(ini.GetINI(QStringLiteral("LastFave"), QLatin1String(kFavoritesRoot)).trimmed());
}

// The password is not written here, nor is the target folder, which is kept in the main settings
// as savePath.
void frmNew::SaveNewCatalogOptions()
{
    cRegINI ini;
    ini.SetFileName(SettingsPath());
    ini.SetAppName(QLatin1String(kSection));
    auto state = [](const QCheckBox *box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
    ini.SetINI(QStringLiteral("NewPath"), txtPath->text());
    ini.SetINI(QStringLiteral("EjectCD"), state(chkEjectCD));
    ini.SetINI(QStringLiteral("IsSave"), state(chkSave));
    ini.SetINI(QStringLiteral("IsFave"), state(chkFave));
    ini.SetINI(QStringLiteral("LastFave"), txtFave->text());
}

void frmNew::GetNewDiskInfo()
{
    Propose(false);
}

void frmNew::ProposeForTypedPath()
{
    // Leaving the box without changing the path must not propose again, because that would repeat
    // the volume lookup for nothing.
    if (txtPath->text() != m_proposedFor)
        Propose(true);
}

// With untouchedOnly set, a box is overwritten only while it still holds the last proposal. If
// "Data_Music" was proposed and the user typed "Backup", a new path leaves "Backup" alone but can
// still replace an untouched volume label. Without it both boxes are overwritten.
void frmNew::Propose(bool untouchedOnly)
{
    const QString path = txtPath->text();
    if (path.isEmpty()) {
        // Remembers the empty path as handled and leaves the names as they are, so text already
        // typed is not lost.
        m_proposedFor = path;
        return;
    }
    NewDiskProposal p;
    {
        // The inner block ends the wait pointer as soon as the volume lookup is done.
        WaitPointer wait;
        const VolumeList volumes = m_main.Services().volumes ? m_main.Services().volumes() : VolumeList();
        QString label, fileSystem, serial;
        // A path on no known volume: nothing of the volume proposed before
        // stays.
        if (GetVolumeInfo(path, volumes, &label, &fileSystem, &serial)) {
            bool isRoot = false;
            if (const MountedVolume *volume = VolumeOfPath(volumes, path)) {
                QString withSlash = path;
                if (!withSlash.endsWith(u'/'))
                    withSlash += u'/';
                // The slash is added so that "/media/disc" matches a mount point written as
                // "/media/disc/". On a match the folder name is left out of the proposed names.
                isRoot = withSlash == volume->drive.mountPoint;
            }
            p = ProposeNewDisk(path, label, GetPathDriveType(path, m_main.Drives()), isRoot);
        }
    }
    if (!untouchedOnly || txtSave->text() == m_proposedName)
        txtSave->setText(p.catalogName);
    if (!untouchedOnly || txtVolume->text() == m_proposedVolume)
        txtVolume->setText(p.volumeName);
    // The new proposal is recorded even for a box that kept the user's text, because the next
    // comparison must be made against the latest proposal.
    m_proposedFor = path;
    m_proposedName = p.catalogName;
    m_proposedVolume = p.volumeName;
}

void frmNew::chkSave_Click()
{
    const bool save = chkSave->isChecked();
    txtSave->setEnabled(save);
    txtSaveTo->setEnabled(save);
    cmdBrowseFile->setEnabled(save);
    // A favorite needs a saved file, so turning saving off also clears chkFave, and its toggled
    // signal disables the folder controls. Turning saving on again enables chkFave but leaves it
    // unchecked.
    if (!save)
        chkFave->setChecked(false);
    chkFave->setEnabled(save);
}

void frmNew::chkFave_Click()
{
    const bool fave = chkFave->isChecked();
    txtFave->setEnabled(fave);
    cmdBrowseFave->setEnabled(fave);
}

void frmNew::cmdBrowsePath_Click()
{
    FileDialogProvider *dialogs = m_main.Services().dialogs;
    const QString chosen =
        dialogs ? BrowseForFolder(*dialogs, QStringLiteral("Select the drive or folder that you want to catalog."),
                                  QString())
                : QString();
    // A missing dialog provider gives an empty string just as a cancelled choice does, and both
    // leave the path as it was.
    if (chosen.isEmpty())
        return;
    txtPath->setText(chosen);
    GetNewDiskInfo();
    txtSave->setFocus();
}

void frmNew::cmdBrowseFile_Click()
{
    FileDialogProvider *dialogs = m_main.Services().dialogs;
    const QString chosen =
        dialogs ? BrowseForFolder(*dialogs, QStringLiteral("Select the folder that you want to save the catalog to."),
                                  QString())
                : QString();
    if (chosen.isEmpty())
        return;
    txtSaveTo->setText(chosen);
    GetNewDiskInfo();
    txtSave->setFocus();
    // Stored as soon as it is chosen, so the folder is remembered even if the dialog is cancelled
    // later.
    m_main.Settings().savePath = chosen;
}

void frmNew::cmdBrowseFave_Click()
{
    const FavoritesBrowserResult result = m_dialogs.ShowFavoritesBrowser(
        this, QStringLiteral("Select the folder where you want to add the new catalog to."), true);
    // An empty key means that no folder was chosen, so the current one stays.
    if (!result.FolderKey.isEmpty())
        txtFave->setText(result.FolderKey);
}

void frmNew::cmdExplore_Click()
{
    Desktop &desktop = m_main.Services().desktop ? *m_main.Services().desktop : CurrentDesktop();
    desktop.ShowFolder(txtPath->text());
}

void frmNew::cmdPass_Click()
{
    // The current password is passed in and replaced by whatever comes back. It stays as entered
    // until CreateCatalog enciphers it for the header.
    m_password = m_dialogs.AskNewPassword(m_password);
}

void frmNew::cmdOptions_Click()
{
    // The options on their Catalog page.
    if (m_main.hooks.options)
        m_main.hooks.options(2);
}

// Returns nothing, so a check can write "return Warn(...)" to stop cmdOK_Click with the dialog
// still open and the focus on the control to correct.
void frmNew::Warn(const char *message, QWidget *focus)
{
    m_main.Services().prompts->ShowMessage(MessageKind::Warning, QString::fromUtf8(message));
    focus->setFocus();
}

void frmNew::cmdOK_Click()
{
    // Brings the names up to date with the path before they are checked; it does nothing if this
    // path already has its proposal.
    ProposeForTypedPath();
    // Both forms are kept because the blanks may matter. For an existing folder "/data/Old " the
    // typed text wins; for " /data/Old" the trimmed one is used, since the typed text does not
    // start with a slash.
    const QString typed = txtPath->text();
    QString path = typed.trimmed();
    if (path.isEmpty())
        return Warn(kNoSourceMessage, txtPath);
    // Blanks around the path are dropped, unless the path as it stands is a
    // folder: a folder name may end with a blank.
    if (typed.startsWith(u'/') && QFileInfo(NormaliseSourcePath(typed)).isDir())
        path = typed;
    path = NormaliseSourcePath(path);
    if (!QFileInfo(path).isDir())
        return Warn(kSourceNotReadyMessage, txtPath);
    const QString name = txtSave->text().trimmed();
    if (chkSave->isChecked() && !IsValidCatalogName(name))
        return Warn(kBadCatalogNameMessage, txtSave);
    // The folder the dialog shows.
    const QString file = CombinePath(txtSaveTo->text(), name + QStringLiteral(".tmc"), kPosix);
    // The target folder is created now and not at saving time, so a failure is reported while the
    // user can still change it, before a possibly long scan. An empty parent folder is reported as
    // "not found" through ENOENT.
    if (chkSave->isChecked()) {
        QString folder = GetParentFolder(file, false, kPosix);
        const int error = folder.isEmpty() ? ENOENT : CreateDirectoryPath(folder);
        if (error != 0) {
            m_main.Services().prompts->ShowMessage(MessageKind::Warning, GetSystemErrorText(error));
            txtSave->setFocus();
            return;
        }
    }
    // The 0 is a placeholder when no favorite is wanted; CreateCatalog reads the folder number
    // only if chkFave is checked.
    int folder = 0;
    if (chkFave->isChecked()) {
        folder = FindFavoritesFolder(m_main.Favorites(), txtFave->text().trimmed());
        if (folder < 0)
            return Warn(kNoFavoritesFolderMessage, cmdBrowseFave);
    }
    if (txtVolume->text().isEmpty())
        txtVolume->setText(txtSave->text());
    // The members are set only after every check has passed, so a refused OK leaves them
    // unchanged.
    m_path = path;
    m_file = file;
    m_folder = folder;
    accept();
}

// Returns false only if the scan fails. Once the scan has succeeded the result is true, even if
// replacing a file is declined or saving fails, because the new catalog is then already in the
// main window.
bool frmNew::CreateCatalog()
{
    hide();
    QString path = m_path;
    if (!m_main.ScanSource(path))
        return false;
    m_main.Refresh();
    CatalogRecord &record = m_main.Catalog().record;
    CatalogHeader &header = record.header;
    // An empty record has no folder 0, so the count is tested first.
    const QString root = record.FolderCount() > 0 ? record.FolderPath(0) : QString();
    if (chkEjectCD->isChecked() && header.driveType == drive_types::kCdrom && ejectMedia) {
        WaitPointer wait;
        const VolumeList volumes = m_main.Services().volumes ? m_main.Services().volumes() : VolumeList();
        // The scanned root may be a folder inside the disc, so the mount point of its volume is
        // ejected; the root itself serves if no volume matches.
        const MountedVolume *volume = VolumeOfPath(volumes, root);
        ejectMedia(volume ? volume->drive.mountPoint : root);
    }
    // The header is filled after the scan and before SaveCatalog, so that these values belong to
    // the catalog being saved. Empty boxes leave what the scan put there.
    if (!txtVolume->text().isEmpty()) {
        header.volumeName = txtVolume->text().trimmed();
        m_main.RootNameChanged();
    }
    if (!m_password.isEmpty())
        header.password = EncipherPassword(m_password, m_main.Settings().cipherKey);
    if (!txtDesc->toPlainText().isEmpty())
        header.description = txtDesc->toPlainText();

    const QString title = m_main.Services().paths.appTitle;
    // With no nodes in the tree there is nothing to save or add to favorites, so the window goes
    // back to its empty state whatever the boxes say.
    if (m_main.TreeNodeCount() == 0) {
        m_main.SetCaption(title);
        m_main.CatalogLoaded(false);
        m_main.CatalogChanged(false);
        m_main.SetStatusText(1, QStringLiteral("Ready"));
        m_main.Refresh();
        return true;
    }
    m_main.SetCaption(MainWindowCaption(title, true));
    m_main.CatalogLoaded(true);
    // Marks the catalog as changed. The early returns below keep that mark, so a catalog that was
    // not saved still counts as having unsaved changes.
    m_main.CatalogChanged(true);
    m_main.SelectFoldersTab();
    m_main.TreeView1->setFocus();
    if (!chkSave->isChecked())
        return true;
    Prompts &prompts = *m_main.Services().prompts;
    if (QFileInfo::exists(m_file)
        && prompts.AskYesNo(MessageKind::Warning, QStringLiteral("The ") + m_file
                                                      + QStringLiteral(" catalog already exists.\r\n\r\nDo you want to replace it?"))
            != Answer::Yes)
        return true;
    QString file = m_file;
    if (!m_main.Operations().SaveCatalog(file))
        return true;
    // The path is read back from the catalog after saving, and the recent list and savePath follow
    // that path. For "/data/x.tmc" the folder remembered is "/data".
    const QString saved = m_main.Catalog().currentCatalogPath;
    m_main.Recent().MoveToTop(saved);
    m_main.CatalogLoaded(true);
    m_main.CatalogChanged(false);
    m_main.Settings().savePath = GetParentFolder(saved, false, kPosix);
    if (chkFave->isChecked()) {
        // A catalog already in favorites is not added a second time, yet the tree still moves to
        // the chosen folder.
        if (!m_main.FavoritesCmds().IsCatalogInFavorites(file, true))
            AddCatalogToFolder(m_main.Favorites(), m_folder, file);
        m_main.TreeView2->setCurrentIndex(m_main.favoritesTreeModel->IndexOfFolder(m_folder));
        m_main.FavoritesCmds().ShowFavoritesFolder(m_folder);
    }
    return true;
}

// Must follow CreateCatalog, which would otherwise find an empty password and leave the header
// without one.
void frmNew::Unload()
{
    m_password.clear();
    SaveNewCatalogOptions();
}

} // namespace tamso
