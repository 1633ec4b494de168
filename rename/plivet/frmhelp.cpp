/*
 * Builds the help dialog once, in its constructor: a header band, the numbered steps with indented
 * explanations, a dividing line and an OK button. The labels are made first, then stacked in
 * layouts, which also makes the dialog their owner, and then named. The window is sized last,
 * because its size is taken from the finished contents. After that the dialog keeps no state and
 * only waits to be closed.
 */
#include "rename/plivet/frmhelp.h"

#include "companion/header_band.h"
#include "controls/small_controls.h"
#include "platform/twips.h"
#include "rename/plivet/frmmain.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace plivet {

using tamso::TwipsToPixels;

namespace {

// A step (one line) or its explanation (indented, wrapped).
QLabel *MakeLabel(const QString &text, int indentTwips)
{
    auto *label = new QLabel(text);
    // The indent doubles as the switch for wrapping. A label with indent 0 stays on one line, so
    // its sizeHint gives the full text width that the constructor measures on Label3.
    label->setWordWrap(indentTwips > 0);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(TwipsToPixels(indentTwips), 0, 0, 0);
    return label;
}

} // namespace

frmHelp::frmHelp(QWidget *owner, bool onTop)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Advanced Rename Help"));
    // The caller owns the dialog. The main window creates it on the stack, where deletion on close
    // would free memory that was never allocated.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The dialog takes over the on-top state so that it does not end up behind an owner that is
    // kept on top.
    if (onTop)
        SetFormOnTop(this, true);

    const auto band = tamso::companion::MakeHeaderBand(
        QStringLiteral("Advanced Rename"), QStringLiteral("Rename a group of files according to a numbered series."),
        QApplication::style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(32), 8.25);
    Label0[0] = band.title;
    Label0[1] = band.subtitle;

    Label1[0] = MakeLabel(QStringLiteral("1. Select files:"), 0);
    Label1[1] = MakeLabel(QStringLiteral("Click {+} to add files, {-} to remove the selected file, and {x} to "
                                         "remove all the files."),
                          210);
    Label2[0] = MakeLabel(QStringLiteral("2. Enter Template:"), 0);
    Label2[1] = MakeLabel(QStringLiteral("Use #'s to specify positions used by numeric enumerator.\n"
                                         "Use * to insert original filename in pattern."),
                          210);
    Label3 = MakeLabel(QStringLiteral("3. Enter Start at to specify the starting index."), 0);
    Label4 = MakeLabel(QStringLiteral("4. Click <Preview> to see the new names."), 0);
    Label5 = MakeLabel(QStringLiteral("5. Click <Rename> to start renaming."), 0);

    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    // 1140 twips is the least width; a larger font can ask for more.
    cmdOK->setMinimumWidth(std::max(TwipsToPixels(1140), cmdOK->sizeHint().width()));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *steps = new QVBoxLayout;
    steps->setContentsMargins(TwipsToPixels(315), TwipsToPixels(210), TwipsToPixels(315), TwipsToPixels(105));
    steps->setSpacing(TwipsToPixels(45));
    steps->addWidget(Label1[0]);
    steps->addWidget(Label1[1]);
    steps->addSpacing(TwipsToPixels(60));
    steps->addWidget(Label2[0]);
    steps->addWidget(Label2[1]);
    steps->addSpacing(TwipsToPixels(60));
    steps->addWidget(Label3);
    steps->addWidget(Label4);
    steps->addWidget(Label5);
    auto *layout = new QVBoxLayout(this);
    // No side margins here, so the band and the line reach the window's edges; the steps bring
    // their own margins.
    layout->setContentsMargins(0, 0, 0, TwipsToPixels(135));
    layout->setSpacing(0);
    layout->addWidget(band.band);
    layout->addLayout(steps);
    layout->addWidget(new tamso::cLine);
    layout->addSpacing(TwipsToPixels(60));
    layout->addWidget(cmdOK, 0, Qt::AlignHCenter);

    const std::pair<QWidget *, const char *> names[] = {
        {Label1[0], "Label1_0"}, {Label1[1], "Label1_1"}, {Label2[0], "Label2_0"}, {Label2[1], "Label2_1"},
        {Label3, "Label3"},      {Label4, "Label4"},      {Label5, "Label5"},      {cmdOK, "cmdOK"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
    // Word-wrapped texts need a width to wrap at: the form's width, or what
    // the longest unwrapped line needs, whichever is more.
    Label1[1]->setMinimumWidth(std::max(TwipsToPixels(4425), Label3->sizeHint().width()));
    // Has to follow the minimum width above, or the wrapped texts would be measured at another
    // width.
    tamso::companion::FixSizeToContents(this);
}

} // namespace plivet
