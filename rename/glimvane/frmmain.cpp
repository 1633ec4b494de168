#include "rename/glimvane/frmmain.h"

#include "companion/companion.h"
#include "companion/frmabout.h"
#include "platform/twips.h"
#include "rename/rename_prompts.h"
#include "common/cregini.h"
#include "common/disk_helpers.h"

#include <QApplication>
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
#include <QStyle>

namespace glimvane {

using renamers::Prompts;
using tamso::TwipsToPixels;

namespace {

void Place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// A whole number, or nullopt for anything else.
std::optional<int> WholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

frmMain::frmMain(const QString &iniPath, ExifDateReader reader, QWidget *parent)
    : QMainWindow(parent), m_iniPath(iniPath), m_reader(std::move(reader))
{
    setWindowTitle(QStringLiteral("Zandrel Photo Rename"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(TwipsToPixels(5280), TwipsToPixels(5085));
    BuildControls();
    // Form load: the lists, then the settings.
    FillTemplateList();
    LoadSettings();
}

void frmMain::BuildControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    const QColor navy(0x00, 0x00, 0x40);

    Shape1 = new QWidget(client);
    Place(Shape1, 0, 0, 6840, 840);
    Shape1->setAutoFillBackground(true);
    QPalette band = Shape1->palette();
    band.setColor(QPalette::Window, Qt::white);
    Shape1->setPalette(band);

    Label1 = new QLabel(QStringLiteral("Photo Rename"), client);
    Place(Label1, 210, 105, 2100, 270);
    QFont title = Label1->font();
    title.setPointSizeF(9.75);
    title.setBold(true);
    Label1->setFont(title);
    Label2 = new QLabel(QStringLiteral("Rename Photos to the day they were taken."), client);
    Place(Label2, 420, 420, 3840, 195);
    for (QLabel *label : {Label1, Label2}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, navy);
        label->setPalette(p);
    }
    Image1 = new QLabel(client);
    Place(Image1, 4515, 105, 480, 480);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(TwipsToPixels(480)));

    Line1 = new QFrame(client);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Line1->setGeometry(0, TwipsToPixels(840), TwipsToPixels(6210), 2);

    Label3 = new QLabel(QStringLiteral("Select folder :"), client);
    Place(Label3, 210, 1050, 1170, 225);
    txtFolder = new QLineEdit(client);
    Place(txtFolder, 210, 1365, 4185, 285);
    // Dropped files and folders go through the filter, not the box's own
    // text drop.
    txtFolder->setAcceptDrops(true);
    txtFolder->installEventFilter(this);

    cmdBrowse = new QPushButton(QStringLiteral("..."), client);
    Place(cmdBrowse, 4515, 1330, 510, 345);
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        const QString folder = Prompts().ChooseFolder(this, QStringLiteral("Select Folder"), QString());
        if (!folder.isEmpty())
            txtFolder->setText(folder);
    });

    Label4 = new QLabel(QStringLiteral("Template :"), client);
    Place(Label4, 210, 1890, 855, 225);
    lblSample = new QLabel(client);
    Place(lblSample, 3045, 1890, 2010, 225);
    lblSample->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbTemplate = new QComboBox(client);
    Place(cmbTemplate, 210, 2205, 4845, 315);
    connect(cmbTemplate, &QComboBox::currentIndexChanged, this, &frmMain::ShowSample);

    Label5 = new QLabel(QStringLiteral("File Type :"), client);
    Place(Label5, 210, 2730, 855, 225);
    cmbType = new QComboBox(client);
    Place(cmbType, 210, 3045, 4845, 315);

    Label6 = new QLabel(QStringLiteral("Options :"), client);
    Place(Label6, 210, 3675, 855, 225);
    cmdOK = new QPushButton(QStringLiteral("OK"), client);
    Place(cmdOK, 3885, 3675, 1140, 345);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmMain::cmdOK_Click);

    chkSubFolder = new QCheckBox(QStringLiteral("Include sub folder"), client);
    Place(chkSubFolder, 315, 3990, 1590, 225);
    chkSubFolder->setChecked(true);
    cmdClose = new QPushButton(QStringLiteral("Close"), client);
    Place(cmdClose, 3885, 4095, 1140, 345);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    chkForce = new QCheckBox(QStringLiteral("Force rename"), client);
    Place(chkForce, 315, 4305, 1590, 225);
    chkForce->setChecked(true);
    cmdAbout = new QPushButton(QStringLiteral("About"), client);
    Place(cmdAbout, 3885, 4515, 1140, 345);
    connect(cmdAbout, &QPushButton::clicked, this, [this] {
        tamso::companion::frmAbout about(this, QStringLiteral("Zandrel Photo Rename"),
                                         QCoreApplication::applicationVersion(), 2100, 1575);
        about.exec();
    });
    chkOnTop = new QCheckBox(QStringLiteral("Always on top"), client);
    Place(chkOnTop, 315, 4620, 1590, 225);
    chkOnTop->setChecked(true);
    connect(chkOnTop, &QCheckBox::toggled, this, [this](bool on) { SetFormOnTop(this, on); });
}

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
    lblSample->setText(index < 0 ? QString()
                                 : FormatTemplateDate(cmbTemplate->itemText(index), QDateTime::currentDateTime()));
}

// --- Settings ---------------------------------------------------------------

void frmMain::LoadSettings()
{
    tamso::cRegINI ini;
    ini.SetFileName(m_iniPath);
    ini.SetAppName(QStringLiteral("Settings"));

    txtFolder->setText(ini.GetINI(QStringLiteral("Path"), QString()));
    // An index the list does not have leaves the list as it was; -1 leaves
    // it without selection.
    for (auto [key, combo] : {std::pair{"Template", cmbTemplate}, std::pair{"FileType", cmbType}}) {
        const auto index = WholeNumber(ini.GetINI(QString::fromLatin1(key), QStringLiteral("0")));
        if (index && *index >= -1 && *index < combo->count())
            combo->setCurrentIndex(*index);
    }
    for (auto [key, box] : {std::pair{"IncludeSubFolder", chkSubFolder}, std::pair{"ForceRename", chkForce},
                            std::pair{"AlwaysOnTop", chkOnTop}}) {
        const auto value = WholeNumber(ini.GetINI(QString::fromLatin1(key), QStringLiteral("0")));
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
    ini.SetINI(QStringLiteral("Path"), txtFolder->text());
    ini.SetINI(QStringLiteral("Template"), QString::number(cmbTemplate->currentIndex()));
    ini.SetINI(QStringLiteral("FileType"), QString::number(cmbType->currentIndex()));
    ini.SetINI(QStringLiteral("IncludeSubFolder"), chkSubFolder->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    ini.SetINI(QStringLiteral("ForceRename"), chkForce->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    ini.SetINI(QStringLiteral("AlwaysOnTop"), chkOnTop->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- Start, drops, the run ------------------------------------------------------

void frmMain::TakeCommandLine(const QString &commandLine)
{
    const QString path = commandLine.trimmed();
    if (path.isEmpty() || !FileExists(path))
        return;
    const QString full = QFileInfo(path).absoluteFilePath();
    txtFolder->setText(tamso::companion::GetParentFolder(full, false));
}

void frmMain::DropPaths(const QStringList &paths)
{
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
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

    m_running = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RunOptions options;
    options.templateIndex = std::max(0, cmbTemplate->currentIndex());
    options.type = cmbType->currentIndex() == static_cast<int>(FileType::AllFiles) ? FileType::AllFiles
                                                                                   : FileType::Jpeg;
    options.includeSubFolder = chkSubFolder->isChecked();
    options.forceRename = chkForce->isChecked();
    QElapsedTimer sincePump;
    sincePump.start();
    const auto pump = [&sincePump] {
        if (sincePump.elapsed() >= 30) {
            QCoreApplication::processEvents();
            sincePump.restart();
        }
    };
    const RunResult result = RunPhotoRename(folder, options, m_reader, pump);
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
        m_settingsSaved = true;
        SaveSettings();
    }
    event->accept();
}

void frmMain::changeEvent(QEvent *event)
{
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
                cmdOK->click(); // OK is the default button
                return true;
            }
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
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
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            }
            drop->acceptProposedAction();
            DropPaths(paths);
            return true;
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace glimvane
