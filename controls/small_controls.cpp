/*
 * Draws the dialogs' small decorations from the palette, the font and sizes in twips, holds back a
 * window's painting on request, and reads sizes and fonts from the style. The size hints and the
 * painting of a control use the same constants and helpers, so a change to one shows in both. In
 * the frame, a new caption or font goes through UpdateMargins, which moves the contents clear of
 * the text and tells the layout. The font cache is filled on demand from what GetMetrics last
 * read, so that call has to come first.
 */
#include "controls/small_controls.h"

#include "platform/twips.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLayout>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace tamso {

QColor ButtonShadowColor(const QWidget *widget)
{
    // The Active group is named so that the lines keep their colour when the window is inactive or
    // the widget disabled.
    return widget->palette().color(QPalette::Active, QPalette::Dark);
}

// --- cHeader ---------------------------------------------------------------

cHeader::cHeader(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int cHeader::LineY() const
{
    // At 15 twips to a pixel, a height of 57 is 855 twips; less 30 that is 825, row 55.
    return TwipsToPixels(PixelsToTwips(height()) - kLineAboveBottomTwips);
}

QSize cHeader::sizeHint() const
{
    // Without a layout the width stays -1, which Qt reads as no preference, and the height is 855
    // twips, 57 pixels.
    const QSize contents = layout() ? layout()->sizeHint() : QSize();
    return {contents.width(), std::max(TwipsToPixels(kHeightTwips), contents.height())};
}

QSize cHeader::minimumSizeHint() const
{
    const QSize contents = layout() ? layout()->minimumSize() : QSize();
    return {contents.width(), std::max(TwipsToPixels(kHeightTwips), contents.height())};
}

void cHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(ButtonShadowColor(this));
    const int y = LineY();
    painter.drawLine(0, y, width(), y);
}

// --- cLine -----------------------------------------------------------------

cLine::cLine(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize cLine::sizeHint() const { return {TwipsToPixels(kHeightTwips), TwipsToPixels(kHeightTwips)}; }

// The width may shrink to nothing, while the fixed height of 105 twips, 7 pixels, stays.
QSize cLine::minimumSizeHint() const { return {0, TwipsToPixels(kHeightTwips)}; }

void cLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int offset = TwipsToPixels(kWhiteLineTwips);
    painter.setPen(ButtonShadowColor(this));
    painter.drawLine(0, 0, width(), 0);
    painter.setPen(Qt::white);
    painter.drawLine(offset, offset, width(), offset);
}

// --- cFrame ----------------------------------------------------------------

namespace {

// Room between the border and what the frame holds.
constexpr int kFrameInset = 6;
// The caption starts 8 pixels in; the gap in the border reaches 4 past it.
constexpr int kCaptionLeft = 8;
constexpr int kGapBeyondCaption = 4;

} // namespace

cFrame::cFrame(QWidget *parent)
    : QWidget(parent)
{
    UpdateMargins();
}

// A caption set to an empty string counts as set and does not fall back to the name.
QString cFrame::Caption() const { return m_caption ? *m_caption : objectName(); }

void cFrame::setCaption(const QString &caption)
{
    m_caption = caption;
    UpdateMargins();
    update();
}

void cFrame::setFont(const QFont &font)
{
    QWidget::setFont(font); // changeEvent lays out and redraws
}

QRect cFrame::CaptionRect() const
{
    const QFontMetrics metrics(font());
    const int w = metrics.horizontalAdvance(QLatin1Char(' ') + Caption());
    // A text 60 pixels wide gives a rectangle from x 8 of width 64, whose right() is 71.
    return {kCaptionLeft, 0, w + kGapBeyondCaption, metrics.height()};
}

int cFrame::BorderTop() const { return QFontMetrics(font()).height() / 2; }

QSize cFrame::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint().expandedTo(QSize(0, 0));
    const QRect caption = CaptionRect();
    // right() is the last column inside, hence the 1: for a right() of 71 the width is at least
    // 80, leaving the same room after the caption as before it.
    size.setWidth(std::max(size.width(), caption.right() + 1 + kCaptionLeft));
    size.setHeight(std::max(size.height(), caption.height() + 2 * kFrameInset));
    return size;
}

void cFrame::UpdateMargins()
{
    // The top margin spans the full text height, so a layout inside the frame starts below the
    // caption.
    setContentsMargins(kFrameInset, QFontMetrics(font()).height() + kFrameInset / 2, kFrameInset, kFrameInset);
    // Needed on its own because a new caption leaves the margins alone but changes the minimum
    // width.
    updateGeometry();
}

void cFrame::changeEvent(QEvent *event)
{
    // This also catches fonts inherited from a parent or set through a QWidget pointer, which do
    // not pass through setFont above.
    if (event->type() == QEvent::FontChange) {
        UpdateMargins();
        update();
    }
    QWidget::changeEvent(event);
}

void cFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect caption = CaptionRect();
    const int top = BorderTop();

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor::fromRgb(kBorderColor));
    painter.setBrush(Qt::NoBrush);
    // The pen draws one pixel past the rectangle's size: at height 100 and top 8 the rectangle is
    // 91 high and its lower edge falls on row 99, the last one.
    painter.drawRoundedRect(QRect(0, top, width() - 1, height() - 1 - top), 4, 4);

    // Overdraws the border in the background colour to open the gap, so it must come after the
    // border and before the text.
    painter.setPen(palette().color(backgroundRole()));
    painter.drawLine(kCaptionLeft, top, caption.right(), top);

    painter.setPen(QColor::fromRgb(kCaptionColor));
    painter.setFont(font());
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QLatin1Char(' ') + Caption());
}

// --- cNoFlicker --------------------------------------------------------------

void cNoFlicker::ApplyNoFlicker()
{
    // Holds do not nest: a second Apply does nothing, and a single Stop ends the hold. The window
    // must stay the same in between, since Stop releases the one set at that moment.
    if (!m_window || m_held)
        return;
    m_window->setUpdatesEnabled(false);
    m_held = true;
}

void cNoFlicker::StopNoFlicker()
{
    if (!m_window || !m_held)
        return;
    m_held = false;
    m_window->setUpdatesEnabled(true);
    m_window->update();
}

// --- pcNCMetrics -------------------------------------------------------------

bool pcNCMetrics::GetMetrics()
{
    // The cached fonts go even when there is no application; the sizes then keep their earlier
    // values.
    ClearUp();
    if (!qApp)
        return false;
    const QStyle *style = QApplication::style();
    m_borderWidth = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    m_scrollWidth = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_scrollHeight = m_scrollWidth;
    m_captionHeight = style->pixelMetric(QStyle::PM_TitleBarHeight);
    m_captionWidth = m_captionHeight;
    const QFont small = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    // Uses the border and caption sizes read above. With a font height of 14, a border of 1 and a
    // caption of 24 it is the larger of 16 and 18.
    m_smCaptionHeight = std::max(QFontMetrics(small).height() + 2 * m_borderWidth, m_captionHeight * 3 / 4);
    m_smCaptionWidth = m_smCaptionHeight;
    const QFont menu = QApplication::font("QMenuBar");
    m_menuHeight = QFontMetrics(menu).height() + 2 * style->pixelMetric(QStyle::PM_MenuBarVMargin)
        + 2 * style->pixelMetric(QStyle::PM_MenuBarItemSpacing);
    m_menuWidth = m_menuHeight;

    // The order must match FontNumber, as FontHandle takes number - 1 as the index.
    m_sourceFonts = {QApplication::font("QListView"),        QFontDatabase::systemFont(QFontDatabase::TitleFont),
                     small,                                  menu,
                     QApplication::font("QStatusBar"),       QApplication::font("QMessageBox")};
    return true;
}

const QFont &pcNCMetrics::FontHandle(int eFontNum)
{
    if (eFontNum < IconFont || eFontNum > MessageFont)
        return m_none;
    const auto slot = static_cast<std::size_t>(eFontNum - 1);
    if (!m_cache[slot])
        m_cache[slot] = m_sourceFonts[slot];
    // The reference points into the cache and ends with ClearUp or GetMetrics; Font gives a copy
    // that outlasts them.
    return *m_cache[slot];
}

QFont pcNCMetrics::BoldenedFontHandle(int eFontNum)
{
    // Works on a copy, so the cached font keeps its weight.
    QFont font = FontHandle(eFontNum);
    font.setWeight(font.weight() >= QFont::Bold ? QFont::Black : QFont::Bold);
    return font;
}

void pcNCMetrics::ClearUp()
{
    // The source fonts stay, so FontHandle can make the fonts again without another GetMetrics.
    for (auto &font : m_cache)
        font.reset();
}

} // namespace tamso
