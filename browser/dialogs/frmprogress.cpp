/*
 * Shows a long operation's phase, item and bar position, and passes the user's wish to stop on to
 * the busy state. The constructor builds the widgets, lays them out and then fixes the window's
 * size from the finished layout. After that the operation drives the window through the
 * ProgressWindow calls, whose texts and numbers go straight to the labels and the bar. Nothing
 * here ends the work: Cancel and Esc both lead to AskToStop, and the window stays until Hide.
 */
#include "browser/dialogs/frmprogress.h"

#include "browser/dialogs/dialog_parts.h"
#include "catalog/busy_state.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace tamso {

namespace {

// Keeps the bar as wide as the room the layout gives it.
class BarHolder : public QWidget {
public:
    BarHolder(cProgressBar &bar, QWidget *parent) : QWidget(parent), m_bar(bar)
    {
        setMinimumSize(TwipsToPixels(3795), TwipsToPixels(225));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The layout sizes the holder in pixels while the bar takes twips, so both sides are
        // converted on each resize.
        QWidget::resizeEvent(event);
        m_bar.SetWidth(PixelsToTwips(width()));
        m_bar.SetHeight(PixelsToTwips(height()));
        m_bar.SetLeft(0);
    }

private:
    cProgressBar &m_bar;
};

} // namespace

frmProgress::frmProgress(BusyState &busy, QWidget *owner)
    : QDialog(owner, FixedDialogFlags(false)), m_busy(busy)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    setModal(false);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProgramPicture(TwipsToPixels(480)));
    Label1 = new QLabel(QStringLiteral("Please wait while Tamsorin is performing requested operation. "
                                       "This may takes several minutes."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(TwipsToPixels(4005));
    lblStatus = new QLabel(QStringLiteral("Initializing..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // Both lines name files and folders: shown as they are, never as markup.
    lblStatus->setTextFormat(Qt::PlainText);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setTextFormat(Qt::PlainText);
    lblProgress->setWordWrap(true);
    lblProgress->setForegroundRole(QPalette::WindowText);
    // Two lines of the item, however long its path: the window keeps its size.
    lblProgress->setFixedHeight(2 * lblProgress->fontMetrics().lineSpacing() + 2);
    lblProgress->setMinimumWidth(TwipsToPixels(4845));
    // Ignored across: the label's size hint grows with its text, and a long path would otherwise
    // have a say in the grid's columns.
    lblProgress->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_barHolder = new BarHolder(ProgressBar1, this);
    ProgressBar1.SetLeft(0);
    ProgressBar1.SetTop(0);
    ProgressBar1.Create(m_barHolder);
    if (ProgressBar1.hWnd())
        ProgressBar1.hWnd()->setObjectName(QStringLiteral("ProgressBar1"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setMinimumWidth(TwipsToPixels(1065));
    connect(cmdCancel, &QPushButton::clicked, this, &frmProgress::cmdCancel_Click);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(210), TwipsToPixels(210));
    grid->setHorizontalSpacing(TwipsToPixels(195));
    grid->addWidget(Image1, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
    grid->addWidget(Label1, 0, 1, 1, 2);
    grid->addWidget(lblStatus, 1, 0, 1, 3);
    grid->addWidget(lblProgress, 2, 0, 1, 3);
    grid->addWidget(m_barHolder, 3, 0, 1, 2, Qt::AlignVCenter);
    grid->addWidget(cmdCancel, 3, 2);
    grid->setColumnStretch(1, 1);
    // Taken after the last widget is in the grid, since the hints count only what the layout holds
    // by then.
    setFixedSize(sizeHint().expandedTo(minimumSizeHint()));
}

void frmProgress::Show()
{
    CentreOnOwner(this, parentWidget());
    show();
    raise();
    // Painted at once rather than at the next turn of the event loop, which a busy operation may
    // be slow to reach.
    repaint();
}

void frmProgress::Hide()
{
    hide();
    // Back to the main window.
    if (QWidget *owner = parentWidget()) {
        owner->raise();
        owner->activateWindow();
    }
}

void frmProgress::SetPhase(const QString &text)
{
    // The label paints itself when events are next handled, so a new phase shows once the
    // operation lets them run.
    lblStatus->setText(text);
}

void frmProgress::SetItem(const QString &text)
{
    lblProgress->setText(text);
}

void frmProgress::SetProgressMax(double max)
{
    ProgressBar1.SetMax(max);
}

void frmProgress::SetProgressValue(double value)
{
    ProgressBar1.SetValue(value);
}

void frmProgress::cmdCancel_Click()
{
    m_busy.AskToStop();
}

void frmProgress::reject()
{
    // QDialog::reject is not called, as it would hide the window while the operation still runs.
    cmdCancel_Click();
}

// Also refuses a close asked for by the window system. Hide still works, because hide() sends no
// close event.
void frmProgress::closeEvent(QCloseEvent *event)
{
    // No close box: only the operation closes the window.
    event->ignore();
}

} // namespace tamso
