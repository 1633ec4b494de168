#include "splitter/frmmain.h"

#include "companion/companion.h"
#include "companion/companion_shell.h"
#include "companion/frmabout.h"
#include "platform/desktop.h"
#include "platform/twips.h"
#include "splitter/part_names.h"
#include "splitter/size_texts.h"
#include "splitter/splitter_prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QValidator>

#ifndef TAMSO_VERSION
#define TAMSO_VERSION "1.0.0"
#endif

namespace tamso::splitter {

namespace {

// The progress bar's own range; byte counts are scaled into it, because
// they pass the range of an int for files of 2 GiB and more.
constexpr int kProgressSteps = 10000;
// How often a running split lets the window handle input and repaint.
constexpr qint64 kPumpIntervalMs = 30;

QRect Twips(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

template <typename W>
W *Place(W *widget, int left, int top, int width, int height)
{
    widget->setGeometry(Twips(left, top, width, height));
    return widget;
}

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// The size box takes digits and the point only, typed or pasted: anything
// else is dropped from what comes in.
class SizeCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        int keptPos = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if ((c >= u'0' && c <= u'9') || c == u'.')
                kept += c;
            else if (i < pos)
                --keptPos;
        }
        input = kept;
        pos = keptPos;
        return Acceptable;
    }
};

} // namespace

frmMain::frmMain(SplitterPrompts &prompts, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                              Qt::MSWindowsFixedSizeDialogHint),
      prompts_(prompts)
{
    setWindowTitle(QString::fromUtf16(kProgramTitle));
    CreateControls();
    // Load: the progress bar, the size lists, and idle.
    CreateProgressBar();
    FillSizeLists();
    stopRequested_ = true;
}

frmMain::~frmMain()
{
    if (busy_) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
}

void frmMain::CreateControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    setFixedSize(TwipsToPixels(5250), TwipsToPixels(4860));

    // A banner in the window colour across the top, with an etched edge.
    Shape1 = Place(new QFrame(client), 0, 0, 6840, 840);
    Shape1->setAutoFillBackground(true);
    QPalette banner = Shape1->palette();
    banner.setColor(QPalette::Window, banner.color(QPalette::Base));
    Shape1->setPalette(banner);
    Line1 = new QFrame(client);
    Line1->setGeometry(0, TwipsToPixels(840), TwipsToPixels(5250), 1);
    Line1->setAutoFillBackground(true);
    QPalette shadow = Line1->palette();
    shadow.setColor(QPalette::Window, shadow.color(QPalette::Dark));
    Line1->setPalette(shadow);
    Line2 = new QFrame(client);
    Line2->setGeometry(0, TwipsToPixels(840) + 1, TwipsToPixels(5250), 1);
    Line2->setAutoFillBackground(true);
    QPalette light = Line2->palette();
    light.setColor(QPalette::Window, Qt::white);
    Line2->setPalette(light);

    Label1[0] = Place(new QLabel(QStringLiteral("File Splitter"), client), 210, 105, 1155, 300);
    QFont heading = Label1[0]->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 9.75 / 8.25);
    Label1[0]->setFont(heading);
    Label1[1] = Place(new QLabel(QStringLiteral("Split selected file into multiple smaller parts."), client),
                      420, 420, 3240, 195);
    Image1 = Place(new QLabel(client), 4515, 180, 480, 480);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveFDIcon).pixmap(32, 32));
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));

    Label1[2] = Place(new QLabel(QStringLiteral("File name:"), client), 210, 945, 855, 225);
    lblSize = Place(new QLabel(client), 1155, 945, 3480, 225);
    lblSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtFile = Place(new QLineEdit(client), 210, 1260, 4425, 285);
    cmdBrowseFile = Place(new QPushButton(QStringLiteral("..."), client), 4725, 1230, 330, 330);

    Label1[3] = Place(new QLabel(QStringLiteral("Destination:"), client), 210, 1680, 855, 225);
    txtDest = Place(new QLineEdit(client), 210, 1995, 4425, 285);
    cmdBrowseDest = Place(new QPushButton(QStringLiteral("..."), client), 4725, 1965, 330, 330);

    Label1[4] = Place(new QLabel(QStringLiteral("Part size:"), client), 210, 2415, 855, 225);
    lblOtherSize = Place(new QLabel(QStringLiteral("Other size:"), client), 2415, 2415, 855, 225);
    Combo1 = Place(new QComboBox(client), 210, 2730, 2115, 315);
    txtSize = Place(new QLineEdit(client), 2415, 2730, 1695, 285);
    txtSize->setValidator(new SizeCharacters(txtSize));
    Combo2 = Place(new QComboBox(client), 4200, 2730, 855, 315);

    chkDelete = Place(new QCheckBox(QStringLiteral("Delete splitted files after joining"), client),
                      210, 3360, 2640, 225);
    chkExplore = Place(new QCheckBox(QStringLiteral("Open Explorer window"), client), 210, 3675, 2010, 225);
    cmdOK = Place(new QPushButton(QStringLiteral("OK"), client), 3885, 3465, 1140, 330);
    cmdOK->setDefault(true);
    cmdClose = Place(new QPushButton(QStringLiteral("Close"), client), 3885, 3885, 1140, 330);
    cmdAbout = Place(new QPushButton(QStringLiteral("About"), client), 3885, 4305, 1140, 330);
    lblProgress = Place(new QLabel(QStringLiteral("Progress"), client), 210, 4095, 3480, 225);

    // The places are those of a narrower font; a caption that does not fit
    // grows to the right rather than being cut (labels draw no background).
    for (QWidget *w : {static_cast<QWidget *>(Label1[0]), static_cast<QWidget *>(Label1[1]),
                       static_cast<QWidget *>(Label1[2]), static_cast<QWidget *>(Label1[3]),
                       static_cast<QWidget *>(Label1[4]), static_cast<QWidget *>(lblOtherSize),
                       static_cast<QWidget *>(chkDelete), static_cast<QWidget *>(chkExplore)}) {
        if (w->sizeHint().width() > w->width())
            w->resize(w->sizeHint().width(), w->height());
    }

    QWidget *order[] = {txtFile, cmdBrowseFile, txtDest, cmdBrowseDest, Combo1, txtSize,
                        Combo2, chkDelete, chkExplore, cmdOK, cmdClose, cmdAbout};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QLabel *label : {Label1[0], Label1[1], Label1[2], Label1[3], Label1[4], lblSize, lblOtherSize,
                          lblProgress, Image1})
        label->setFocusPolicy(Qt::NoFocus);

    txtFile->installEventFilter(this);
    txtDest->installEventFilter(this);
    txtSize->installEventFilter(this);

    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    connect(cmdBrowseFile, &QPushButton::clicked, this, [this] { cmdBrowseFile_Click(); });
    connect(cmdBrowseDest, &QPushButton::clicked, this, [this] { cmdBrowseDest_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdAbout, &QPushButton::clicked, this, [this] { cmdAbout_Click(); });
}

void frmMain::CreateProgressBar()
{
    ProgressBar1 = Place(new QProgressBar(centralWidget()), 210, 4410, 3375, 225);
    ProgressBar1->setRange(0, kProgressSteps);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
}

void frmMain::FillSizeLists()
{
    for (const PartSizePreset &preset : kPartSizePresets)
        Combo1->addItem(QString::fromUtf16(preset.itemText));
    Combo1->addItem(QString::fromUtf16(kOtherSizeText));
    // The list opens wide enough for its longest item.
    Combo1->view()->setMinimumWidth(Combo1->view()->sizeHintForColumn(0) + 2 * Combo1->view()->frameWidth());
    Combo2->addItems({QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB")});
    Combo2->setCurrentIndex(kUnitKB);
    Combo1->setCurrentIndex(0);
    Combo1_Click();
}

void frmMain::StartUp(const QString &commandLine)
{
    if (!commandLine.isEmpty()) {
        // The whole line is one path, quotes and all.
        const QFileInfo info(commandLine);
        txtFile->setText(info.exists() ? info.absoluteFilePath() : QString());
        txtDest->setText(StripExtension(txtFile->text()));
    }
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    txtFile->setFocus(Qt::OtherFocusReason);
}

void frmMain::ShowFileSize()
{
    const QFileInfo info(txtFile->text());
    lblSize->setText(FormatFileSize(!txtFile->text().isEmpty() && info.isFile() ? info.size() : 0));
}

void frmMain::SetBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Input to the window is swallowed while it is busy, except Esc.
        qApp->installEventFilter(this);
        lblProgress->setText(QStringLiteral("Progress  (Press Esc to stop)"));
        stopRequested_ = false;
        sincePump_.invalidate();
    } else {
        qApp->removeEventFilter(this);
        lblProgress->setText(QStringLiteral("Progress"));
        QApplication::restoreOverrideCursor();
        stopRequested_ = true;
    }
}

void frmMain::SetProgressMaximum(qint64 maximum)
{
    progressMaximum_ = qMax<qint64>(maximum, 1);
}

void frmMain::ReportProgress(qint64 bytesDone)
{
    // Input, painting and the bar are served by time, not per chunk: the
    // first call after the run starts, then every kPumpIntervalMs.
    if (sincePump_.isValid() && sincePump_.elapsed() < kPumpIntervalMs)
        return;
    const double share = static_cast<double>(qBound<qint64>(0, bytesDone, progressMaximum_)) /
                         static_cast<double>(progressMaximum_);
    ProgressBar1->setValue(static_cast<int>(share * kProgressSteps));
    QCoreApplication::processEvents();
    sincePump_.restart();
}

void frmMain::ShowWarning(const QString &text)
{
    prompts_.ShowMessage(this, QMessageBox::Warning, text);
}

bool frmMain::ConfirmSplit(const QString &text)
{
    return prompts_.AskYesNo(this, QMessageBox::Information, text);
}

void frmMain::ShowFailure(const QString &text)
{
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    prompts_.ShowMessage(this, QMessageBox::Critical, text);
    QApplication::restoreOverrideCursor();
}

void frmMain::AskToStop()
{
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    stopRequested_ = prompts_.AskYesNo(this, QMessageBox::Question,
                                       QStringLiteral("Are you sure you want to stop the splitting process?"));
    QApplication::restoreOverrideCursor();
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (busy_) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this && IsUserInput(event->type())) {
            // Esc is seen once, as a key press; everything else is dropped.
            if (event->type() == QEvent::KeyPress &&
                static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !stopRequested_)
                AskToStop();
            return true;
        }
        return false;
    }

    if (event->type() == QEvent::FocusIn && (watched == txtFile || watched == txtDest)) {
        static_cast<QLineEdit *>(watched)->selectAll();
        ShowFileSize();
    } else if (event->type() == QEvent::FocusIn && watched == txtSize) {
        txtSize->selectAll();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::keyPressEvent(QKeyEvent *event)
{
    // The default button of a window that is not a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOK->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (busy_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void frmMain::Combo1_Click()
{
    const bool other = Combo1->currentIndex() == kOtherSizeIndex;
    lblOtherSize->setEnabled(other);
    Combo2->setEnabled(other);
    txtSize->setEnabled(other);
    if (other)
        txtSize->setFocus(Qt::OtherFocusReason);
}

void frmMain::cmdBrowseFile_Click()
{
    const QString path = prompts_.ChooseOpenFile(this, QStringLiteral("All Files (*.*)|*.*"), QString(),
                                                 QStringLiteral("Select File"), QString());
    if (path.isEmpty()) {
        txtFile->setFocus(Qt::OtherFocusReason);
        return;
    }
    txtFile->setText(path);
    txtDest->setText(StripExtension(path));
    txtDest->setFocus(Qt::OtherFocusReason);
}

void frmMain::cmdBrowseDest_Click()
{
    const QString folder = companion::BrowseForFolder(
        this, QStringLiteral("Select the folder where you want to save the splitted files to."), txtDest->text());
    if (!folder.isEmpty())
        txtDest->setText(folder);
    txtDest->setFocus(Qt::OtherFocusReason);
}

void frmMain::cmdOK_Click()
{
    if (busy_)
        return;
    const QString file = txtFile->text();
    if (file.isEmpty()) {
        prompts_.ShowMessage(this, QMessageBox::Warning, QStringLiteral("Please specify a file to split."));
        txtFile->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!companion::PathExists(file)) {
        prompts_.ShowMessage(this, QMessageBox::Critical, QStringLiteral("File not found: ") + file);
        txtFile->setFocus(Qt::OtherFocusReason);
        return;
    }
    QString destination = txtDest->text();
    if (destination.isEmpty())
        destination = companion::GetParentFolder(QFileInfo(file).absoluteFilePath(), false);

    std::optional<qint32> size;
    const int preset = Combo1->currentIndex();
    if (preset >= 0 && preset < kOtherSizeIndex) {
        const PartSizePreset &p = kPartSizePresets[static_cast<size_t>(preset)];
        size = SizeToBytes(QString::fromLatin1(p.sizeText), p.unit);
    } else if (Combo2->currentIndex() >= 0) {
        size = SizeToBytes(txtSize->text(), Combo2->currentIndex());
    } else {
        size = 0;
    }
    if (!size) {
        prompts_.ShowMessage(this, QMessageBox::Critical, QStringLiteral("Error: Overflow."));
        return;
    }
    if (*size <= 0) {
        prompts_.ShowMessage(this, QMessageBox::Warning, QStringLiteral("Split size cannot be zero or empty."));
        txtSize->setFocus(Qt::OtherFocusReason);
        return;
    }

    if (SplitFile(file, *size, destination, chkDelete->isChecked(), *this, chunkBytes_)) {
        prompts_.ShowMessage(this, QMessageBox::Information, QStringLiteral("Split file completed."));
        if (chkExplore->isChecked())
            CurrentDesktop().Open(destination);
    }
    ProgressBar1->setValue(0);
}

void frmMain::cmdAbout_Click()
{
    companion::frmAbout about(this, QString::fromUtf16(kProgramTitle), QStringLiteral(TAMSO_VERSION), 2100, 1575);
    about.exec();
}

} // namespace tamso::splitter
