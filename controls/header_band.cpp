/*
 * Builds a band from three labels in nested layouts and, separately, locks a window at the size
 * its layout works out, so texts and fonts decide both.
 */
#include "controls/header_band.h"

#include "controls/small_controls.h"
#include "platform/twips.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLayout>

#include <algorithm>

namespace tamso {

HeaderBand MakeHeaderBand(const QString &title, const QString &subtitle, const QPixmap &picture, double titlePoints)
{
    HeaderBand out;
    auto *band = new cHeader;
    out.band = band;
    out.title = new QLabel(title);
    QFont bold = out.title->font();
    bold.setBold(true);
    // Scales with the font in use: at 8.25 points a titlePoints of 9.75 gives 9.75, at 11 points
    // it gives 11 * 9.75 / 8.25 = 13.
    bold.setPointSizeF(bold.pointSizeF() * titlePoints / 8.25);
    out.title->setFont(bold);
    out.subtitle = new QLabel(subtitle);
    out.picture = new QLabel;
    out.picture->setPixmap(picture);
    out.subtitle->setIndent(TwipsToPixels(210)); // the line under the title is indented
    auto *texts = new QVBoxLayout;
    texts->setSpacing(TwipsToPixels(30));
    texts->addWidget(out.title);
    texts->addWidget(out.subtitle);
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(TwipsToPixels(210), TwipsToPixels(105), TwipsToPixels(210),
                            TwipsToPixels(cHeader::kLineAboveBottomTwips + 90));
    row->setSpacing(TwipsToPixels(210));
    // The stretch of 1 hands spare width to the texts and keeps the picture at the right edge. The
    // labels, made without a parent, become children of band here.
    row->addLayout(texts, 1);
    row->addWidget(out.picture, 0, Qt::AlignRight | Qt::AlignVCenter);
    return out;
}

void FixSizeToContents(QWidget *window)
{
    QLayout *layout = window->layout();
    // Brings the layout up to date first, so the hints read below count its present contents.
    if (layout)
        layout->activate();
    QSize size = window->sizeHint().expandedTo(window->minimumSizeHint());
    // Wrapped texts: as tall as they are at that width (the size hint
    // counts them at a narrower one).
    if (layout && layout->hasHeightForWidth())
        size.setHeight(std::max(window->minimumSizeHint().height(), layout->totalHeightForWidth(size.width())));
    window->setFixedSize(size);
}

} // namespace tamso
