#include "dupe/frmprogress.h"

#include "dupe/frmmain.h"
#include "platform/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

namespace tamso::dupe {

namespace {

QRect Twips(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

} // namespace

frmProgress::frmProgress(frmMain *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), owner_(owner)
{
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(TwipsToPixels(5415), TwipsToPixels(2640));
    // The search runs on this thread and lets events through; only this
    // window may take input meanwhile.
    setWindowModality(Qt::ApplicationModal);

    Image1 = new QLabel(this);
    Image1->setGeometry(Twips(315, 210, 480, 480));
    Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(TwipsToPixels(480)));
    Label1 = new QLabel(QStringLiteral("Please wait while Duplicated Files Finder is performing requested operation."), this);
    Label1->setGeometry(Twips(1155, 210, 4005, 435));
    Label1->setWordWrap(true);
    lblStatus = new QLabel(QStringLiteral("Initializing..."), this);
    lblStatus->setGeometry(Twips(210, 945, 5055, 225));
    lblFolder = new QLabel(this);
    lblFolder->setGeometry(Twips(315, 1260, 4950, 225));
    lblFile = new QLabel(this);
    lblFile->setGeometry(Twips(315, 1575, 4950, 225));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setGeometry(Twips(4200, 2100, 1065, 345));
    connect(cmdCancel, &QPushButton::clicked, this, [] { StopRequested = true; });

    CoverResultList();
    CreateProgressBar();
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
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(Twips(210, 2100, 3795, 225));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
}

bool frmProgress::Yield(const SearchState &state)
{
    lblStatus->setText(state.status);
    lblFolder->setText(state.folder);
    lblFile->setText(state.file);
    if (ProgressBar1->maximum() != std::max(state.maximum, 1))
        ProgressBar1->setRange(0, std::max(state.maximum, 1));
    ProgressBar1->setValue(std::min(state.value, ProgressBar1->maximum()));
    QApplication::processEvents();
    return StopRequested;
}

void frmProgress::Finish()
{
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
    if (!closing_)
        event->ignore();
}

} // namespace tamso::dupe
