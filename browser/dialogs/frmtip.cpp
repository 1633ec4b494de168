/*
 * Shows one tip at a time from the tips file and keeps the start-up option in step with its check
 * box. The constructor builds the widgets first, because LoadTips writes to the label and the Next
 * Tip button. LoadTips has ParseTips cut the file into lines and PickNextTip draw an index, which
 * DisplayCurrentTip turns into text. Indexes run from 1, with 0 for no tip. The height is measured
 * over the whole list afterwards, so changing tips leaves the window's size alone.
 */
#include "browser/dialogs/frmtip.h"

#include "browser/dialogs/dialog_parts.h"
#include "controls/header_band.h"
#include "controls/small_controls.h"
#include "platform/text_codec.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <random>

namespace tamso {

namespace {

// The generator is seeded once for the process, so a window opened again carries on the sequence
// and does not start it over.
double RandomUnit()
{
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

// The strip at the left: a blue band with the program's picture at the top.
QPixmap SidePicture(int width, int height)
{
    QPixmap picture(width, height);
    QPainter p(&picture);
    QLinearGradient fill(0, 0, 0, height);
    fill.setColorAt(0, QColor(60, 90, 160));
    fill.setColorAt(1, QColor(150, 175, 220));
    p.fillRect(picture.rect(), fill);
    // With a width of 57 the picture is asked for at 38 and drawn 9 from the left and 12 from the
    // top.
    const int size = width * 2 / 3;
    p.drawPixmap((width - size) / 2, size / 3, ProgramPicture(size));
    return picture;
}

} // namespace

QStringList ParseTips(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const QString text = DecodeRecordText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // The text "One", CR LF, "Two", CR LF splits into three parts, the last of them empty; that
    // one is dropped, and the CR at the end of the others is chopped below. split gives at least
    // one part, so last() has something to look at.
    QStringList tips = text.split(u'\n');
    if (tips.last().isEmpty())
        tips.removeLast(); // the end of the last line
    for (QString &tip : tips) {
        if (tip.endsWith(u'\r'))
            tip.chop(1);
    }
    return tips;
}

int PickTipIndex(int count, int current, double random01)
{
    if (count <= 0)
        return 0;
    if (count == 1)
        return 1;
    // Kept below 1, so that the products below stay under count: with 5 tips an input of 1 would
    // otherwise give index 6.
    const double unit = std::clamp(random01, 0.0, 0.999999999);
    // No valid tip is shown yet, as after LoadTips sets 0: the draw covers the whole list.
    if (current < 1 || current > count)
        return int(unit * count) + 1;
    // One of the count - 1 others, each as likely.
    const int step = int(unit * (count - 1)) + 1;
    // Steps forward from the current tip and wraps round. The step is 1 to count - 1, so it never
    // lands on current: with count 5, current 4 and unit 0.5 the step is 3, and (3 + 3) % 5 + 1
    // gives 2.
    return (current - 1 + step) % count + 1;
}

frmTip::frmTip(uint8_t &showTips, const QString &tipsFile, QWidget *owner)
    : QDialog(owner, FixedDialogFlags()), m_showTips(showTips)
{
    setObjectName(QStringLiteral("frmTip"));
    setWindowTitle(QStringLiteral("Tamsorin Tip of the Day"));

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette white = Picture1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Picture1->setPalette(white);
    Label1 = new QLabel(QStringLiteral("Did you know..."), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont heading = Label1->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 12.0 / 8.25);
    Label1->setFont(heading);
    lblTipText = new QLabel(Picture1);
    lblTipText->setObjectName(QStringLiteral("lblTipText"));
    lblTipText->setWordWrap(true);
    lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The width is fixed before any tip is measured, as FitTipHeight asks how high the text runs
    // at this width.
    lblTipText->setFixedWidth(TwipsToPixels(3120) * 3 / 2);
    Label2 = new QLabel(QStringLiteral("Select Hints and Tips form the Help menu for the complete tips."), Picture1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    auto *inside = new QVBoxLayout(Picture1);
    inside->setContentsMargins(TwipsToPixels(315), TwipsToPixels(180), TwipsToPixels(210), TwipsToPixels(105));
    inside->setSpacing(TwipsToPixels(150));
    inside->addWidget(Label1);
    inside->addWidget(lblTipText, 1);
    inside->addWidget(Label2);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setFixedWidth(TwipsToPixels(855));
    Image1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto *line = new cLine(this);
    line->setObjectName(QStringLiteral("cLine1"));
    chkLoadTipsAtStartup = new QCheckBox(QStringLiteral("Show Tips at Startup"), this);
    chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));
    cmdNextTip = new QPushButton(QStringLiteral("Next Tip"), this);
    cmdNextTip->setObjectName(QStringLiteral("cmdNextTip"));
    // Without this the button would take over Enter once it has the focus; now Enter keeps to
    // Close.
    cmdNextTip->setAutoDefault(false);
    cmdOK = new QPushButton(QStringLiteral("Close"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    for (QPushButton *b : {cmdNextTip, cmdOK})
        b->setMinimumWidth(TwipsToPixels(1065));
    connect(cmdNextTip, &QPushButton::clicked, this, &frmTip::PickNextTip);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(Image1);
    top->addWidget(Picture1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(TwipsToPixels(105), 0, TwipsToPixels(105), TwipsToPixels(105));
    bottom->addWidget(chkLoadTipsAtStartup);
    bottom->addStretch(1);
    bottom->addWidget(cmdNextTip);
    bottom->addWidget(cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(TwipsToPixels(60));
    layout->addLayout(top, 1);
    layout->addWidget(line);
    layout->addLayout(bottom);

    chkLoadTipsAtStartup->setChecked(m_showTips != 0);
    if (!LoadTips(tipsFile)) {
        lblTipText->setText(QStringLiteral("That the ") + QLatin1String(kTipsFileName)
                            + QStringLiteral(" file was not found?"));
        // The box is what done() stores, so closing the window with it left clear turns the
        // start-up tips off.
        chkLoadTipsAtStartup->setChecked(false);
        cmdNextTip->setEnabled(false);
    }
    // The order counts: the tip's height goes into the window's size and into the height the side
    // picture is drawn for.
    FitTipHeight();
    FixSizeToContents(this);
    Image1->setPixmap(SidePicture(Image1->width(), std::max(Picture1->minimumSizeHint().height(), 1)));
}

frmTip::~frmTip() = default;

bool frmTip::LoadTips(const QString &file)
{
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    m_tips = ParseTips(in.readAll());
    m_current = 0;
    // Nothing else to go to with fewer than two tips.
    cmdNextTip->setEnabled(m_tips.size() >= 2);
    PickNextTip();
    return true;
}

void frmTip::PickNextTip()
{
    m_current = PickTipIndex(int(m_tips.size()), m_current, RandomUnit());
    DisplayCurrentTip();
}

void frmTip::DisplayCurrentTip()
{
    if (m_current >= 1 && m_current <= m_tips.size())
        lblTipText->setText(m_tips[m_current - 1]);
}

void frmTip::FitTipHeight()
{
    // As tall as the longest tip needs, so the window keeps its size.
    int height = lblTipText->fontMetrics().lineSpacing() * 5;
    // A label that is never shown, with the tip's font and wrapping, gives each tip's height
    // without touching the visible one.
    QLabel probe;
    probe.setFont(lblTipText->font());
    probe.setWordWrap(true);
    for (const QString &tip : std::as_const(m_tips)) {
        probe.setText(tip);
        height = std::max(height, probe.heightForWidth(lblTipText->width()));
    }
    // The text on show is measured too: the message for a missing file is not in m_tips.
    probe.setText(lblTipText->text());
    height = std::max(height, probe.heightForWidth(lblTipText->width()));
    lblTipText->setMinimumHeight(height);
}

// Close, Esc and the close box all end in done(), so the option is written whichever way the
// window is left.
void frmTip::done(int result)
{
    m_showTips = chkLoadTipsAtStartup->isChecked() ? 1 : 0;
    QDialog::done(result);
}

} // namespace tamso
