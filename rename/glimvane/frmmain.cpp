/*
 * Shows the main window of the photo rename, keeps its settings in an INI file and starts the
 * rename run. The constructor builds the controls, fills the lists and only then loads the
 * settings, because saved indexes are checked against the list counts. A folder from the settings,
 * the browse button, the command line or a drop ends up in txtFolder, which OK reads. The run is
 * called directly from the OK handler and handles window events as it goes, so m_running holds off
 * a second OK and a close until it returns.
 */
#include "rename/glimvane/frmmain.h"

#include "companion/companion.h"
#include "companion/frmabout.h"
#include "companion/header_band.h"
#include "platform/twips.h"
#include "rename/rename_prompts.h"
#include "common/cregini.h"
#include "common/disk_helpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace glimvane {

using renamers::Prompts;
using tamso::TwipsToPixels;

namespace {

// A whole number, or nullopt for anything else.
std::optional<int> WholeNumber(const QString &text)
{
    bool ok = false;
    // Spaces around the number are accepted, so " 2 " gives 2; empty text, "1.5" and values
    // outside int give nullopt.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

frmMain::frmMain(const QString &iniPath, ExifDateReader reader, QWidget *parent)
    : QMainWindow(parent), m_iniPath(iniPath), m_reader(std::move(reader))
{
    setWindowTitle(QStringLiteral("Zandrel Photo Rename"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setObjectName(QStringLiteral("frmMain"));
    BuildControls();
    // Form load: the lists, then the settings.
    FillTemplateList();
    LoadSettings();
    // A fixed window the size its contents need, centred on the screen.
    tamso::companion::FixSizeToContents(this);
    // The size must be fixed before this, since the position is worked out from it: with the
    // centre at (960, 520), a window of 400 by 500 goes to (760, 270). Without a screen the window
    // stays where the system puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void frmMain::BuildControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    const QColor navy(0x00, 0x00, 0x40);

    const auto band = tamso::companion::MakeHeaderBand(
        QStringLiteral("Photo Rename"), QStringLiteral("Rename Photos to the day they were taken."),
        style()->standardIcon(QStyle::SP_DirIcon).pixmap(TwipsToPixels(480)));
    Shape1 = band.band;
    Label1 = band.title;
    Label2 = band.subtitle;
    Image1 = band.picture;
    for (QLabel *label : {Label1, Label2}) {
        // Works on a copy of the label's palette and changes just the text colour, so its other
        // colours stay as they were.
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, navy);
        label->setPalette(p);
    }

    Label3 = new QLabel(QStringLiteral("Select folder :"));
    txtFolder = new QLineEdit;
    // Dropped files and folders go through the filter, not the box's own
    // text drop.
    txtFolder->setAcceptDrops(true);
    txtFolder->installEventFilter(this);
    txtFolder->setMinimumWidth(txtFolder->fontMetrics().averageCharWidth() * 40);

    cmdBrowse = new QPushButton(QStringLiteral("..."));
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        const QString folder = Prompts().ChooseFolder(this, QStringLiteral("Select Folder"), QString());
        // An empty answer leaves the folder already in the box untouched.
        if (!folder.isEmpty())
            txtFolder->setText(folder);
    });

    Label4 = new QLabel(QStringLiteral("Template :"));
    lblSample = new QLabel;
    lblSample->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbTemplate = new QComboBox;
    // Connected while the list is still empty: the first item added becomes the current one, and
    // that change already fills lblSample.
    connect(cmbTemplate, &QComboBox::currentIndexChanged, this, &frmMain::ShowSample);

    Label5 = new QLabel(QStringLiteral("File Type :"));
    cmbType = new QComboBox;

    Label6 = new QLabel(QStringLiteral("Options :"));
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmMain::cmdOK_Click);

    chkSubFolder = new QCheckBox(QStringLiteral("Include sub folder"));
    chkSubFolder->setChecked(true);
    cmdClose = new QPushButton(QStringLiteral("Close"));
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    chkForce = new QCheckBox(QStringLiteral("Force rename"));
    chkForce->setChecked(true);
    cmdAbout = new QPushButton(QStringLiteral("About"));
    connect(cmdAbout, &QPushButton::clicked, this, [this] {
        tamso::companion::frmAbout about(this, QStringLiteral("Zandrel Photo Rename"),
                                         QCoreApplication::applicationVersion());
        about.exec();
    });
    chkOnTop = new QCheckBox(QStringLiteral("Always on top"));
    // Ticked before the connection is made, so building the box does not call SetFormOnTop on a
    // half-built window.
    chkOnTop->setChecked(true);
    connect(chkOnTop, &QCheckBox::toggled, this, [this](bool on) { SetFormOnTop(this, on); });

    // The three buttons share the width of the widest caption.
    const int buttonWidth = std::max({TwipsToPixels(1140), cmdOK->sizeHint().width(), cmdClose->sizeHint().width(),
                                      cmdAbout->sizeHint().width()});
    for (QPushButton *b : {cmdOK, cmdClose, cmdAbout})
        b->setMinimumWidth(buttonWidth);
    // At least as wide as it is tall, so the short caption does not make the button narrower than
    // a square.
    cmdBrowse->setFixedWidth(std::max(TwipsToPixels(510), cmdBrowse->sizeHint().height()));

    // A twip is 1/1440 inch, so at 96 dots per inch this gap is 6 pixels.
    const int gap = TwipsToPixels(90);
    auto *form = new QVBoxLayout;
    form->setContentsMargins(TwipsToPixels(210), TwipsToPixels(150), TwipsToPixels(210), TwipsToPixels(210));
    form->setSpacing(gap);
    form->addWidget(Label3);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(cmdBrowse);
    form->addLayout(folderRow);
    form->addSpacing(gap);
    auto *templateRow = new QHBoxLayout;
    templateRow->addWidget(Label4);
    templateRow->addStretch(1);
    templateRow->addWidget(lblSample);
    form->addLayout(templateRow);
    form->addWidget(cmbTemplate);
    form->addSpacing(gap);
    form->addWidget(Label5);
    form->addWidget(cmbType);
    form->addSpacing(gap);
    auto *options = new QVBoxLayout;
    options->setSpacing(gap);
    options->addWidget(Label6);
    for (QCheckBox *box : {chkSubFolder, chkForce, chkOnTop}) {
        auto *indented = new QHBoxLayout;
        indented->addSpacing(TwipsToPixels(105));
        indented->addWidget(box);
        options->addLayout(indented);
    }
    // Takes up the spare height when the button column is the taller one, so the boxes stay
    // together at the top.
    options->addStretch(1);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(gap);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdClose);
    buttons->addWidget(cmdAbout);
    buttons->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->addLayout(options);
    bottom->addStretch(1);
    bottom->addLayout(buttons);
    form->addLayout(bottom);

    // The controls in the form were created without a parent. Adding the form to a layout
    // installed on client makes client their parent, which then owns and deletes them.
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Shape1);
    layout->addLayout(form);

    const std::pair<QWidget *, const char *> names[] = {
        {Shape1, "Shape1"},       {Label1, "Label1"},       {Label2, "Label2"},     {Image1, "Image1"},
        {Label3, "Label3"},       {txtFolder, "txtFolder"}, {cmdBrowse, "cmdBrowse"}, {Label4, "Label4"},
        {lblSample, "lblSample"}, {cmbTemplate, "cmbTemplate"}, {Label5, "Label5"}, {cmbType, "cmbType"},
        {Label6, "Label6"},       {cmdOK, "cmdOK"},         {chkSubFolder, "chkSubFolder"}, {cmdClose, "cmdClose"},
        {chkForce, "chkForce"},   {cmdAbout, "cmdAbout"},   {chkOnTop, "chkOnTop"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    QWidget *order[] = {txtFolder, cmdBrowse, cmbTemplate, cmbType, cmdOK, chkSubFolder,
                        cmdClose, chkForce, cmdAbout, chkOnTop};
    // Each call links one neighbouring pair, so ten controls need nine calls, and the i + 1 bound
    // keeps the last one inside the array. Qt wants both widgets in the same window, so this has
    // to follow the layout work above.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// The items must keep the order of kDateTemplates and kFileTypes: cmdOK_Click passes the
// template's position on as an index and compares the type's position with FileType. The settings
// store positions too, so reordering either table changes what a saved number selects.
void frmMain::FillTemplateList()
{
    cmbTemplate->clear();
    for (const char *t : kDateTemplates)
        cmbTemplate->addItem(QString::fromLatin1(t));
    cmbType->clear();
    for (const char *t : kFileTypes)
        cmbType->addItem(QString::fromLatin1(t));
    cmbTemplate->setCurrentIndex(0);
    cmbType->setCurrentIndex(0);
}

void frmMain::ShowSample()
{
    const int index = cmbTemplate->currentIndex();
    // Index -1 means no selection, as after clear(), and empties the label. Otherwise the sample
    // uses the time of the selection and does not tick on afterwards.
    lblSample->setText(index < 0 ? QString()
                                 : FormatTemplateDate(cmbTemplate->itemText(index), QDateTime::currentDateTime()));
}

// --- Settings ---------------------------------------------------------------

void frmMain::LoadSettings()
{
    tamso::cRegINI ini;
    ini.SetFileName(m_iniPath);
    ini.SetAppName(QStringLiteral("Settings"));

    // Taken as stored, even if the folder has gone since; cmdOK_Click checks it when a run is
    // asked for.
    txtFolder->setText(ini.GetINI(QStringLiteral("Path"), QString()));
    // An index the list does not have leaves the list as it was; -1 leaves
    // it without selection.
    for (auto [key, combo] : {std::pair{"Template", cmbTemplate}, std::pair{"FileType", cmbType}}) {
        const auto index = WholeNumber(ini.GetINI(QString::fromLatin1(key), QStringLiteral("0")));
        // Text that is no number is treated like an index out of range. With four items, -1 to 3
        // are taken and 4 is ignored; -1 is what SaveSettings writes for a list without selection.
        if (index && *index >= -1 && *index < combo->count())
            combo->setCurrentIndex(*index);
    }
    for (auto [key, box] : {std::pair{"IncludeSubFolder", chkSubFolder}, std::pair{"ForceRename", chkForce},
                            std::pair{"AlwaysOnTop", chkOnTop}}) {
        const auto value = WholeNumber(ini.GetINI(QString::fromLatin1(key), QStringLiteral("0")));
        // Other numbers and unreadable text leave the tick that BuildControls set.
        if (value && (*value == 0 || *value == 1))
            box->setChecked(*value == 1);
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
    // SetINI stands left of the && so that it runs for each key even after an earlier one failed.
    // The other way round, the first failure would skip the remaining keys. Once false, saved
    // stays false.
    const auto set = [&](const QString &key, const QString &value) { saved = ini.SetINI(key, value) && saved; };
    set(QStringLiteral("Path"), txtFolder->text());
    set(QStringLiteral("Template"), QString::number(cmbTemplate->currentIndex()));
    set(QStringLiteral("FileType"), QString::number(cmbType->currentIndex()));
    set(QStringLiteral("IncludeSubFolder"), chkSubFolder->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    set(QStringLiteral("ForceRename"), chkForce->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    set(QStringLiteral("AlwaysOnTop"), chkOnTop->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // Said once, whatever the number of keys lost.
    if (!saved)
        Prompts().Show(this, QMessageBox::Warning,
                       QStringLiteral("The settings could not be saved to '") + m_iniPath + QStringLiteral("'."));
}

// --- Start, drops, the run ------------------------------------------------------

void frmMain::TakeCommandLine(const QString &commandLine)
{
    // The whole text is taken as one path, so spaces inside it need no special treatment.
    const QString path = commandLine.trimmed();
    if (path.isEmpty() || !FileExists(path))
        return;
    // Made absolute first, because a bare file name has no folder part to take.
    const QString full = QFileInfo(path).absoluteFilePath();
    txtFolder->setText(tamso::companion::GetParentFolder(full, false));
}

void frmMain::DropPaths(const QStringList &paths)
{
    // A drop without local files arrives here as an empty list and leaves the current folder
    // alone.
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    // Only the first path counts. A dropped folder is used itself, a dropped file stands for the
    // folder it lies in.
    const QString &first = paths.first();
    if (IsFolder(first))
        txtFolder->setText(first);
    else
        txtFolder->setText(tamso::companion::GetParentFolder(QFileInfo(first).absoluteFilePath(), false));
}

void frmMain::cmdOK_Click()
{
    // The search lets events run: a second OK during a run is ignored.
    if (m_running)
        return;
    const QString folder = txtFolder->text();
    if (folder.isEmpty()) {
        Prompts().Show(this, QMessageBox::Warning, QStringLiteral("Please select a folder."));
        return;
    }
    if (!FileExists(folder)) {
        Prompts().Show(this, QMessageBox::Warning,
                       QStringLiteral("The selected folder does not exists. Please select a different folder."));
        return;
    }

    // Must be set before the run starts, because pump can deliver clicks and close requests in the
    // middle of it. Both this handler and closeEvent test it.
    m_running = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The folder and the options are copied out of the controls up front, so changes made in the
    // window while events are handled do not affect this run.
    RunOptions options;
    // A template list without selection gives -1, which becomes the first template.
    options.templateIndex = std::max(0, cmbTemplate->currentIndex());
    // Anything but the all-files entry, a missing selection included, runs as Jpeg, the narrower
    // choice.
    options.type = cmbType->currentIndex() == static_cast<int>(FileType::AllFiles) ? FileType::AllFiles
                                                                                   : FileType::Jpeg;
    options.includeSubFolder = chkSubFolder->isChecked();
    options.forceRename = chkForce->isChecked();
    QElapsedTimer sincePump;
    sincePump.start();
    // Handles window events at most about every 30 ms, however often the run calls it. With calls
    // at 10, 20 and 35 ms, only the third one does so. The clock restarts after the events are
    // done, so the time they took does not count towards the next interval.
    const auto pump = [&sincePump] {
        if (sincePump.elapsed() >= 30) {
            QCoreApplication::processEvents();
            sincePump.restart();
        }
    };
    const RunResult result = RunPhotoRename(folder, options, m_reader, pump);
    // Override cursors stack, so each set needs exactly one restore. It comes before the message,
    // which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    m_running = false;

    const RunMessage message = MessageFor(result);
    Prompts().Show(this, message.warning ? QMessageBox::Warning : QMessageBox::Information, message.text);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // A run is never torn down under itself.
    if (m_running) {
        event->ignore();
        return;
    }
    if (!m_settingsSaved) {
        // A window can get more than one close event. The flag is set before saving, so that a
        // further close arriving while SaveSettings shows its warning does not save again.
        m_settingsSaved = true;
        SaveSettings();
    }
    event->accept();
}

void frmMain::changeEvent(QEvent *event)
{
    // This event comes both when the window gains and when it loses activation; isActiveWindow()
    // picks out the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SetFormOnTop(this, chkOnTop->isChecked());
    QMainWindow::changeEvent(event);
}

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The first activation comes with the first showing; applied once the
    // show has finished, since a flag change re-creates the window.
    QMetaObject::invokeMethod(this, [this] { SetFormOnTop(this, chkOnTop->isChecked()); }, Qt::QueuedConnection);
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtFolder) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Qt acts on default buttons in dialogs, not in a QMainWindow, so Enter in the
                // folder box has to press OK here.
                cmdOK->click(); // OK is the default button
                return true;
            }
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // The enter and move events both derive from QDropEvent, so one cast serves both.
            // Files and folders arrive as URLs; accepting the move as well keeps the drop allowed
            // while the pointer travels over the box.
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            QStringList paths;
            for (const QUrl &url : drop->mimeData()->urls()) {
                // Links to web pages and other URLs that are not local are left out, since they
                // have no path on disk.
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            }
            drop->acceptProposedAction();
            DropPaths(paths);
            // Returning true keeps the drop from the line edit, which would otherwise insert the
            // dropped text beside the folder just set.
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace glimvane
