/*
 * Shows the state of a running search in a modal window and carries Cancel back to it. Each Yield
 * copies the state to the labels and the bar, lets Qt handle waiting events and returns
 * StopRequested, which the Cancel button sets. The constructor has the owner cover its result
 * list; Finish uncovers it, or the destructor when Finish never ran. Until Finish sets closing_,
 * the window refuses to close.
 */
#include "dupe/frmprogress.h"

#include "dupe/frmmain.h"
#include "companion/header_band.h"
#include "platform/twips.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace tamso::dupe {

frmProgress::frmProgress(frmMain *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), owner_(owner)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    // The search runs on this thread and lets events through; only this
    // window may take input meanwhile.
    setWindowModality(Qt::ApplicationModal);

    Image1 = new QLabel;
    Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(TwipsToPixels(480)));
    Label1 = new QLabel(QStringLiteral("Please wait while Duplicated Files Finder is performing requested operation."));
    Label1->setWordWrap(true);
    lblStatus = new QLabel(QStringLiteral("Initializing..."));
    lblFolder = new QLabel;
    lblFile = new QLabel;
    // The folder comes shortened to 57 characters; the labels keep room for
    // that at the running font.
    const int pathWidth = lblFolder->fontMetrics().horizontalAdvance(QString(57, u'n'));
    for (QLabel *label : {lblFolder, lblFile}) {
        label->setMinimumWidth(pathWidth);
        label->setIndent(TwipsToPixels(105));
        // Both labels start empty; a minimum of one text line keeps their rows from collapsing.
        label->setMinimumHeight(label->fontMetrics().height());
    }
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setMinimumWidth(std::max(TwipsToPixels(1065), cmdCancel->sizeHint().width()));
    // The click only raises the flag. It is not cleared here, so it must be false before the first
    // Yield, or that call already reports a stop.
    connect(cmdCancel, &QPushButton::clicked, this, [] { StopRequested = true; });

    auto *top = new QHBoxLayout;
    top->setSpacing(TwipsToPixels(315));
    top->addSpacing(TwipsToPixels(105));
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    bottom_ = new QHBoxLayout;
    bottom_->setSpacing(TwipsToPixels(195));
    bottom_->addWidget(cmdCancel, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(210));
    layout->setSpacing(TwipsToPixels(90));
    layout->addLayout(top);
    layout->addSpacing(TwipsToPixels(90));
    layout->addWidget(lblStatus);
    layout->addWidget(lblFolder);
    layout->addWidget(lblFile);
    layout->addSpacing(TwipsToPixels(150));
    layout->addLayout(bottom_);

    const std::pair<QWidget *, const char *> names[] = {{Image1, "Image1"},       {Label1, "Label1"},
                                                        {lblStatus, "lblStatus"}, {lblFolder, "lblFolder"},
                                                        {lblFile, "lblFile"},     {cmdCancel, "cmdCancel"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));

    CoverResultList();
    // Needs bottom_ with Cancel already in it, and runs before the window is sized so that the bar
    // is part of the layout.
    CreateProgressBar();
    companion::FixSizeToContents(this);
}

frmProgress::~frmProgress()
{
    if (!closing_ && owner_)
        owner_->UncoverResultList();
}

void frmProgress::CoverResultList()
{
    if (owner_)
        owner_->CoverResultList();
}

void frmProgress::CreateProgressBar()
{
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Half the font height plus 4 pixels lets the bar grow with the font: a height of 30 gives at
    // least 19.
    ProgressBar1->setFixedHeight(std::max(TwipsToPixels(225), fontMetrics().height() / 2 + 4));
    // Index 0 puts the bar left of Cancel; stretch 1 gives it the spare width.
    bottom_->insertWidget(0, ProgressBar1, 1, Qt::AlignVCenter);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
}

bool frmProgress::Yield(const SearchState &state)
{
    lblStatus->setText(state.status);
    lblFolder->setText(state.folder);
    lblFile->setText(state.file);
    // A range of 0 to 0 would turn the bar into a busy indicator, so a maximum of 0 becomes 1.
    if (ProgressBar1->maximum() != std::max(state.maximum, 1))
        ProgressBar1->setRange(0, std::max(state.maximum, 1));
    // QProgressBar ignores values outside its range; clipping makes 120 of 100 show as full.
    ProgressBar1->setValue(std::min(state.value, ProgressBar1->maximum()));
    // Repaints the labels and delivers a click on Cancel, so the flag read next already includes
    // it.
    QApplication::processEvents();
    return StopRequested;
}

void frmProgress::Finish()
{
    // Keeps the destructor from uncovering the list a second time.
    closing_ = true;
    hide();
    if (owner_) {
        owner_->UncoverResultList();
        owner_->activateWindow();
        owner_->raise();
    }
}

void frmProgress::keyPressEvent(QKeyEvent *event)
{
    // Esc does nothing here: Cancel is the only way to stop a search.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmProgress::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open, however the close was requested.
    if (!closing_)
        event->ignore();
}

} // namespace tamso::dupe
