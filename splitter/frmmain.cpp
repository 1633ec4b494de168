/*
 * Shows a fixed-size window that collects a file, a destination and a part size, then passes them
 * to SplitFile together with the window itself. The call runs inside cmdOK_Click, so the window
 * stays alive during a split only because ReportProgress pumps events. The busy_ flag ties the
 * rest together: while it is set, eventFilter drops input to the window, closeEvent refuses to
 * close it, and Esc leads to AskToStop, which leaves the answer in stopRequested_. SetBusy must
 * bracket a run, because it installs and removes both the application-wide filter and the wait
 * cursor.
 */
#include "splitter/frmmain.h"

#include "companion/companion.h"
#include "companion/companion_shell.h"
#include "companion/frmabout.h"
#include "companion/header_band.h"
#include "platform/desktop.h"
#include "platform/twips.h"
#include "splitter/part_names.h"
#include "splitter/size_texts.h"
#include "splitter/splitter_prompts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QValidator>

#include <algorithm>

#ifndef TAMSO_VERSION
// Applies only when the build defines no version. It has to stay a string literal, because
// cmdAbout_Click wraps the macro in QStringLiteral.
#define TAMSO_VERSION "1.0.0"
#endif

namespace tamso::splitter {

namespace {

// The progress bar's own range; byte counts are scaled into it, because
// they pass the range of an int for files of 2 GiB and more.
constexpr int kProgressSteps = 10000;
// How often a running split lets the window handle input and repaint.
constexpr qint64 kPumpIntervalMs = 30;

// Tells which events eventFilter holds back during a run. Paint, timer, resize and close events
// are not in the list and so still get through; closing is refused separately in closeEvent.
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
    // Rewrites the text instead of refusing it, so the answer is Acceptable in every case. Each
    // character dropped in front of the cursor moves the cursor back by one: "1a2b" with the
    // cursor at 4 becomes "12" with the cursor at 2. Only the character set is checked here;
    // "1.2.3" passes, and turning the text into a number is left to SizeToBytes.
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

// Rebuilds one path from arguments that were split at spaces: "my" and "file.txt" give "my
// file.txt". The decoded path is encoded again and compared with the original bytes; if they
// differ, the name could not be represented and the result is an empty string, which StartUp
// treats as no path given.
QString CommandLinePath(const QList<QByteArray> &arguments)
{
    const QByteArray line = arguments.join(' ');
    const QString path = QFile::decodeName(line);
    return QFile::encodeName(path) == line ? path : QString();
}

// The order of the steps matters. CreateControls sets progressSlot_, which CreateProgressBar
// fills, and creates the combo boxes that FillSizeLists needs. FitToContents comes last because it
// measures the finished contents.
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
    FitToContents();
    // Idle counts as stopped. SetBusy(true) clears the flag for a run and SetBusy(false) sets it
    // again.
    stopRequested_ = true;
}

// The override cursor belongs to the application, not to the window, so a window destroyed while
// busy must take it back or the wait cursor would remain.
frmMain::~frmMain()
{
    if (busy_) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
}

// Most widgets and layouts here are created without a parent. They get one when the grid joins the
// layout of the central widget near the end, and from then on the window owns them.
void frmMain::CreateControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    setObjectName(QStringLiteral("frmMain"));

    // The banner in the window colour across the top, with an etched edge.
    const auto band = companion::MakeHeaderBand(QStringLiteral("File Splitter"),
                                                QStringLiteral("Split selected file into multiple smaller parts."),
                                                style()->standardIcon(QStyle::SP_DriveFDIcon).pixmap(32, 32));
    Shape1 = band.band;
    Label1[0] = band.title;
    Label1[1] = band.subtitle;
    Image1 = band.picture;
    setWindowIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));

    Label1[2] = new QLabel(QStringLiteral("File name:"));
    lblSize = new QLabel;
    lblSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The window is sized once, before a file is chosen, so room for a long size text is reserved
    // now.
    lblSize->setMinimumWidth(lblSize->fontMetrics().horizontalAdvance(QStringLiteral("9,999,999 Bytes")));
    txtFile = new QLineEdit;
    txtFile->setMinimumWidth(txtFile->fontMetrics().averageCharWidth() * 40);
    cmdBrowseFile = new QPushButton(QStringLiteral("..."));

    Label1[3] = new QLabel(QStringLiteral("Destination:"));
    txtDest = new QLineEdit;
    cmdBrowseDest = new QPushButton(QStringLiteral("..."));
    for (QPushButton *b : {cmdBrowseFile, cmdBrowseDest})
        b->setFixedWidth(std::max(TwipsToPixels(330), b->sizeHint().height()));

    Label1[4] = new QLabel(QStringLiteral("Part size:"));
    lblOtherSize = new QLabel(QStringLiteral("Other size:"));
    Combo1 = new QComboBox;
    txtSize = new QLineEdit;
    txtSize->setValidator(new SizeCharacters(txtSize));
    txtSize->setMinimumWidth(txtSize->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    Combo2 = new QComboBox;

    chkDelete = new QCheckBox(QStringLiteral("Delete splitted files after joining"));
    chkExplore = new QCheckBox(QStringLiteral("Open Explorer window"));
    cmdOK = new QPushButton(QStringLiteral("OK"));
    // In a window that is not a dialog this does not make Enter work; keyPressEvent names cmdOK
    // itself as the fallback.
    cmdOK->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("Close"));
    cmdAbout = new QPushButton(QStringLiteral("About"));
    const int buttonWidth = std::max({TwipsToPixels(1140), cmdOK->sizeHint().width(), cmdClose->sizeHint().width(),
                                      cmdAbout->sizeHint().width()});
    for (QPushButton *b : {cmdOK, cmdClose, cmdAbout})
        b->setMinimumWidth(buttonWidth);
    lblProgress = new QLabel(QStringLiteral("Progress"));
    // Wide enough for the busy text, so that it never cuts.
    lblProgress->setMinimumWidth(lblProgress->fontMetrics().horizontalAdvance(
        QStringLiteral("Progress  (Press Esc to stop)")));

    const int gap = TwipsToPixels(90);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(TwipsToPixels(210), TwipsToPixels(105), TwipsToPixels(210), TwipsToPixels(210));
    grid->setVerticalSpacing(gap);
    // File and destination rows: the box spans the three size columns.
    auto *fileHead = new QHBoxLayout;
    fileHead->addWidget(Label1[2]);
    fileHead->addStretch(1);
    fileHead->addWidget(lblSize);
    grid->addLayout(fileHead, 0, 0, 1, 3);
    grid->addWidget(txtFile, 1, 0, 1, 3);
    grid->addWidget(cmdBrowseFile, 1, 3);
    grid->addWidget(Label1[3], 2, 0, 1, 3);
    grid->addWidget(txtDest, 3, 0, 1, 3);
    grid->addWidget(cmdBrowseDest, 3, 3);
    // Row 4 holds no widget; its minimum height sets the size controls apart from the paths. Row 7
    // does the same above the buttons.
    grid->setRowMinimumHeight(4, gap);
    grid->addWidget(Label1[4], 5, 0);
    grid->addWidget(lblOtherSize, 5, 1);
    grid->addWidget(Combo1, 6, 0);
    grid->addWidget(txtSize, 6, 1);
    grid->addWidget(Combo2, 6, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowMinimumHeight(7, gap * 2);

    auto *left = new QVBoxLayout;
    left->setSpacing(gap);
    left->addWidget(chkDelete);
    left->addWidget(chkExplore);
    left->addStretch(1);
    left->addWidget(lblProgress);
    // Kept so that CreateProgressBar can append the bar directly below lblProgress.
    progressSlot_ = left;
    auto *right = new QVBoxLayout;
    right->setSpacing(gap);
    right->addWidget(cmdOK);
    right->addWidget(cmdClose);
    right->addWidget(cmdAbout);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(TwipsToPixels(300));
    bottom->addLayout(left, 1);
    bottom->addLayout(right);
    grid->addLayout(bottom, 8, 0, 1, 4);

    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Shape1);
    // Adding the grid to a layout that already has a parent widget also gives the grid's widgets
    // that parent.
    layout->addLayout(grid);

    const std::pair<QWidget *, const char *> names[] = {
        {Shape1, "Shape1"}, {Image1, "Image1"}, {lblSize, "lblSize"}, {txtFile, "txtFile"},
        {cmdBrowseFile, "cmdBrowseFile"}, {txtDest, "txtDest"}, {cmdBrowseDest, "cmdBrowseDest"},
        {lblOtherSize, "lblOtherSize"}, {Combo1, "Combo1"}, {txtSize, "txtSize"}, {Combo2, "Combo2"},
        {chkDelete, "chkDelete"}, {chkExplore, "chkExplore"}, {cmdOK, "cmdOK"}, {cmdClose, "cmdClose"},
        {cmdAbout, "cmdAbout"}, {lblProgress, "lblProgress"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    for (int i = 0; i < 5; ++i)
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));

    QWidget *order[] = {txtFile, cmdBrowseFile, txtDest, cmdBrowseDest, Combo1, txtSize,
                        Combo2, chkDelete, chkExplore, cmdOK, cmdClose, cmdAbout};
    // setTabOrder links two widgets at a time, so 12 widgets take 11 calls, and the loop stops one
    // short of the end.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    for (QLabel *label : {Label1[0], Label1[1], Label1[2], Label1[3], Label1[4], lblSize, lblOtherSize,
                          lblProgress, Image1})
        label->setFocusPolicy(Qt::NoFocus);

    // When idle, these three boxes are the only objects whose events reach eventFilter; it uses
    // them to react to focus.
    txtFile->installEventFilter(this);
    txtDest->installEventFilter(this);
    txtSize->installEventFilter(this);

    // Connected before the lists are filled, so adding the first item can already call
    // Combo1_Click. The controls which that method touches must exist by now.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    connect(cmdBrowseFile, &QPushButton::clicked, this, [this] { cmdBrowseFile_Click(); });
    connect(cmdBrowseDest, &QPushButton::clicked, this, [this] { cmdBrowseDest_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdAbout, &QPushButton::clicked, this, [this] { cmdAbout_Click(); });
}

void frmMain::CreateProgressBar()
{
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, kProgressSteps);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(std::max(TwipsToPixels(225), fontMetrics().height() / 2 + 4));
    progressSlot_->addWidget(ProgressBar1);
}

void frmMain::FitToContents()
{
    // A fixed window the size its contents need at the running font.
    companion::FixSizeToContents(this);
}

// List positions carry meaning here. cmdOK_Click uses the index in Combo1 directly as an index
// into kPartSizePresets, so the items must keep the array's order, with the free size entry after
// them at kOtherSizeIndex.
void frmMain::FillSizeLists()
{
    for (const PartSizePreset &preset : kPartSizePresets)
        Combo1->addItem(QString::fromUtf16(preset.itemText));
    Combo1->addItem(QString::fromUtf16(kOtherSizeText));
    // The list opens wide enough for its longest item.
    Combo1->view()->setMinimumWidth(Combo1->view()->sizeHintForColumn(0) + 2 * Combo1->view()->frameWidth());
    // The index in Combo2 is passed to SizeToBytes as the unit, so this order must agree with
    // kUnitKB and the other unit values.
    Combo2->addItems({QStringLiteral("Bytes"), QStringLiteral("KB"), QStringLiteral("MB")});
    Combo2->setCurrentIndex(kUnitKB);
    Combo1->setCurrentIndex(0);
    // Index 0 is normally selected as soon as the first item is added, and setting it again then
    // emits no signal. The direct call makes the enabled state independent of that.
    Combo1_Click();
}

// Fills the boxes from the command line, if there is one, and shows the window. A path that does
// not exist leaves the file box empty instead of raising a message.
void frmMain::StartUp(const QString &commandLine)
{
    if (!commandLine.isEmpty()) {
        // The whole line is one path, quotes and all.
        const QFileInfo info(commandLine);
        txtFile->setText(info.exists() ? info.absoluteFilePath() : QString());
        txtDest->setText(StripExtension(txtFile->text()));
    }
    // Subtracting the window's own centre turns the screen's centre into a top-left corner. With a
    // free area of 1920 x 1080 at the origin and a window of 400 x 300, (959, 539) less (199, 149)
    // gives (760, 390).
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    txtFile->setFocus(Qt::OtherFocusReason);
}

// Shows 0 for an empty box, a missing file or a folder. It is called when a path box gains focus,
// not on each keystroke, so the label can lag behind the text while the user types.
void frmMain::ShowFileSize()
{
    const QFileInfo info(txtFile->text());
    lblSize->setText(FormatFileSize(!txtFile->text().isEmpty() && info.isFile() ? info.size() : 0));
}

void frmMain::SetBusy(bool busy)
{
    // Override cursors form a stack, so every push needs exactly one pop. Ignoring a call that
    // changes nothing keeps them paired.
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Input to the window is swallowed while it is busy, except Esc.
        qApp->installEventFilter(this);
        lblProgress->setText(QStringLiteral("Progress  (Press Esc to stop)"));
        stopRequested_ = false;
        // An invalid timer lets the first ReportProgress of the run through without waiting for
        // the interval.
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
    // At least 1, because ReportProgress divides by it and an empty file would otherwise give a
    // division by zero.
    progressMaximum_ = qMax<qint64>(maximum, 1);
}

void frmMain::ReportProgress(qint64 bytesDone)
{
    // Input, painting and the bar are served by time, not per chunk: the
    // first call after the run starts, then every kPumpIntervalMs.
    if (sincePump_.isValid() && sincePump_.elapsed() < kPumpIntervalMs)
        return;
    // The count is clamped first, so a value past the maximum gives a full bar and a negative one
    // an empty bar. For 3 GiB done of 4 GiB the share is 0.75 and the bar stands at 7500.
    const double share = static_cast<double>(qBound<qint64>(0, bytesDone, progressMaximum_)) /
                         static_cast<double>(progressMaximum_);
    ProgressBar1->setValue(static_cast<int>(share * kProgressSteps));
    // This is where Esc, repainting and a close request are handled during a split. AskToStop may
    // run inside this call, so stopRequested_ can have changed by the time it returns.
    QCoreApplication::processEvents();
    // Restarted after the events, so that time spent on them, such as an open stop question, is
    // not taken from the next interval.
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

// Puts an arrow on top of the wait cursor for as long as the message is open; restoring uncovers
// whichever cursor was there before.
void frmMain::ShowFailure(const QString &text)
{
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    prompts_.ShowMessage(this, QMessageBox::Critical, text);
    QApplication::restoreOverrideCursor();
}

// Answering No stores false, so the run goes on and a later Esc asks again. Answering Yes stores
// true, and eventFilter then ignores further Esc presses until the run ends.
void frmMain::AskToStop()
{
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    stopRequested_ = prompts_.AskYesNo(this, QMessageBox::Question,
                                       QStringLiteral("Are you sure you want to stop the splitting process?"));
    QApplication::restoreOverrideCursor();
}

// Serves two purposes. During a run it is installed on the application and sees the events of
// every object; when idle it only sees the boxes it was installed on in CreateControls.
bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (busy_) {
        // Qt delivers a key to the native window object before the widget. That object is not a
        // QWidget, so the cast gives null and the event passes on to be judged at the widget.
        // Dialogs have a window() of their own, so their input passes too and the stop question
        // can be answered.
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
        // The cast needs no check, because watched was just compared with the two line edits.
        static_cast<QLineEdit *>(watched)->selectAll();
        ShowFileSize();
    } else if (event->type() == QEvent::FocusIn && watched == txtSize) {
        txtSize->selectAll();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the button that has the focus, else the default button
    // (a window that is not a dialog has neither by itself).  A button
    // passes Enter on to its window unpressed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With the focus in a text box or a list the cast gives null, so Enter clicks cmdOK.
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        (focused && focused->isEnabled() ? focused : cmdOK)->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // A busy window may still be in use by a split further up the call stack, as close requests
    // arrive through ReportProgress. The user has to stop the run first.
    if (busy_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// The size box and its unit count only for the last entry and are disabled for the presets.
// Enabling comes before setFocus, since a disabled widget cannot take the focus. Text typed
// earlier stays in the box.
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
    // Moving the focus here also refreshes the size label, because the focus event makes
    // eventFilter call ShowFileSize for the new file.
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

// Checks the input in order, file, then size, and ends at the first problem with one message,
// before anything is split. Only then is SplitFile called.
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
    // Made absolute first, so that a bare file name also has a parent folder. The box itself stays
    // empty; only the local copy is filled in.
    if (destination.isEmpty())
        destination = companion::GetParentFolder(QFileInfo(file).absoluteFilePath(), false);

    // Tells two failures apart: no value means the size does not fit and is reported as an
    // overflow, while zero or less means no usable size was given. A part can have at most
    // 2,147,483,647 bytes, the limit of qint32.
    std::optional<qint32> size;
    const int preset = Combo1->currentIndex();
    if (preset >= 0 && preset < kOtherSizeIndex) {
        const PartSizePreset &p = kPartSizePresets[static_cast<size_t>(preset)];
        size = SizeToBytes(QString::fromLatin1(p.sizeText), p.unit);
    } else if (Combo2->currentIndex() >= 0) {
        size = SizeToBytes(txtSize->text(), Combo2->currentIndex());
    } else {
        // With no unit selected the size becomes 0, which leads to the message about an empty size
        // below.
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

    // The window passes itself as the object to report to, and the call returns when the split is
    // over. On false nothing more is shown here, and the folder is not opened.
    if (SplitFile(file, *size, destination, chkDelete->isChecked(), *this, chunkBytes_)) {
        prompts_.ShowMessage(this, QMessageBox::Information, QStringLiteral("Split file completed."));
        if (chkExplore->isChecked())
            CurrentDesktop().Open(destination);
    }
    // Reached after success and failure alike, so the next run starts with an empty bar.
    ProgressBar1->setValue(0);
}

void frmMain::cmdAbout_Click()
{
    companion::frmAbout about(this, QString::fromUtf16(kProgramTitle), QStringLiteral(TAMSO_VERSION));
    about.exec();
}

} // namespace tamso::splitter
