/*
 * Paints one tool-bar button in steps: the face, chosen from the hot, pressed and checked states;
 * the arrow; then the picture and caption, placed together in the room the arrow leaves. The flags
 * worked out at the start of DrawOfficeButton steer all of these steps, so a change to one of them
 * shows in colours, layout and picture alike. Nothing is kept between calls, and the painter's
 * state is put back at the end.
 */
#include "controls/toolbar_painter.h"

#include "controls/bar_helpers.h"
#include "controls/toolbar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionToolButton>

namespace tamso {

namespace {

// A silhouette of the picture in one colour.
QPixmap Shadow(const QPixmap &picture, const QColor &colour)
{
    // The same pixel size and device pixel ratio as the picture keep the two aligned on scaled
    // displays. The transparent fill must come first, as a new pixmap's content is undefined;
    // SourceIn then keeps the alpha drawn so far and replaces only the colour.
    QPixmap shadow(picture.size());
    shadow.setDevicePixelRatio(picture.devicePixelRatio());
    shadow.fill(Qt::transparent);
    QPainter painter(&shadow);
    painter.drawPixmap(0, 0, picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shadow.rect(), colour);
    return shadow;
}

void DrawArrow(QPainter &painter, const QRect &button, const QColor &colour)
{
    // Five pixels across, three down, 4 to 9 pixels from the right edge.
    const int right = button.right() - 4;
    // Each row loses a pixel at both ends. For a button 50 wide and 22 high at 0,0, right is 45
    // and top is 9, so the rows run from 41 to 45, from 42 to 44, and 43 alone.
    const int top = button.center().y() - 1;
    painter.setPen(colour);
    for (int row = 0; row < 3; ++row)
        painter.drawLine(right - 4 + row, top + row, right - row, top + row);
}

} // namespace

void DrawOfficeButton(QPainter &painter, const QStyleOptionToolButton &option, int buttonStyle, bool hot,
                      bool mnemonics)
{
    const QPalette &palette = option.palette;
    const QRect rect = option.rect;
    const bool enabled = option.state & QStyle::State_Enabled;
    const bool checked = option.state & QStyle::State_On;
    const bool pressed = option.state & QStyle::State_Sunken;
    // A disabled button is never hot, even under the mouse.
    hot = enabled && (hot || (option.state & QStyle::State_MouseOver));
    const bool split =
        (buttonStyle & cToolbar::BTNS_DROPDOWN) && !(buttonStyle & cToolbar::BTNS_WHOLEDROPDOWN);
    const bool arrow = buttonStyle & (cToolbar::BTNS_DROPDOWN | cToolbar::BTNS_WHOLEDROPDOWN);

    painter.save();
    // The face.
    QColor fill;
    if (hot && (pressed || checked))
        fill = OfficeHighlightPressedColor(palette);
    else if (hot)
        fill = OfficeHighlightColor(palette);
    else if (checked || pressed)
        fill = OfficeHighlightLightColor(palette);
    // The colour stays invalid when no state applies; the button then has no face, border or
    // divider.
    if (fill.isValid()) {
        const QColor border = OfficeHighlightBorderColor(palette);
        painter.fillRect(rect, fill);
        painter.setPen(border);
        // An outline reaches one pixel past the rectangle's width and height, hence the shrinking.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        if (split)
            painter.drawLine(rect.right() - kOfficeSplitWidth, rect.top(), rect.right() - kOfficeSplitWidth,
                             rect.bottom());
    }
    const QColor menuText = palette.color(QPalette::Active, QPalette::WindowText);
    const QColor text = enabled ? menuText : BlendColor(menuText, palette.color(QPalette::Base), 120);
    if (arrow)
        DrawArrow(painter, rect, text);

    // What the picture and caption have: the face without the arrow part.
    QRect content = rect.adjusted(2, 2, -2, -2);
    // With x from 0 to 49, a split button's divider is at 36 and its content ends at 35; a whole
    // drop-down's content ends at 39, clear of the arrow at 41.
    if (split)
        content.setRight(rect.right() - kOfficeSplitWidth - 1);
    else if (arrow)
        content.setRight(rect.right() - 10);
    const bool showText = option.toolButtonStyle != Qt::ToolButtonIconOnly && !option.text.isEmpty();
    const bool showIcon = option.toolButtonStyle != Qt::ToolButtonTextOnly && !option.icon.isNull();
    const QSize iconSize = showIcon ? option.iconSize : QSize();
    const QFontMetrics metrics(option.font);
    // Measured and drawn by the mnemonic rules: a single "&" marks the
    // next letter and takes no room, "&&" is one "&".
    const int mnemonicFlag = mnemonics ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    // Measured the same way whether or not the underline is drawn, so the caption does not move
    // when mnemonics appear.
    const int textWidth =
        showText ? metrics.size(Qt::TextSingleLine | Qt::TextShowMnemonic, option.text).width() : 0;

    QRect iconRect;
    QRect textRect;
    int textAlign = Qt::AlignLeft | Qt::AlignVCenter;
    if (option.toolButtonStyle == Qt::ToolButtonTextUnderIcon && showIcon && showText) {
        const int height = iconSize.height() + 2 + metrics.height();
        const int top = content.top() + (content.height() - height) / 2;
        iconRect = QRect(QPoint(content.center().x() - iconSize.width() / 2, top), iconSize);
        textRect = QRect(content.left(), top + iconSize.height() + 2, content.width(), metrics.height());
        textAlign = Qt::AlignHCenter | Qt::AlignVCenter;
    } else {
        const int gap = showIcon && showText ? 4 : 0;
        const int width = iconSize.width() + gap + textWidth;
        // Content too wide for its room starts at the left edge instead of being centred: with
        // content from 2 to 35, a 16 pixel icon and a 40 pixel caption, left is 2 and the caption
        // gets 22 to 35.
        const int left = content.left() + std::max(0, (content.width() - width) / 2);
        if (showIcon)
            iconRect = QRect(QPoint(left, content.center().y() - iconSize.height() / 2 + 1), iconSize);
        textRect = QRect(left + iconSize.width() + gap, content.top(), content.right() - left - iconSize.width() - gap + 1,
                         content.height());
    }

    if (showIcon) {
        const QPixmap picture = option.icon.pixmap(iconSize, painter.device()->devicePixelRatioF(),
                                                   enabled ? QIcon::Normal : QIcon::Disabled);
        if (!enabled) {
            painter.drawPixmap(iconRect.topLeft(), picture);
        } else if (hot && !pressed) {
            // Lifted over its shadow.
            painter.drawPixmap(iconRect.topLeft() + QPoint(1, 1), Shadow(picture, palette.color(QPalette::Mid)));
            painter.drawPixmap(iconRect.topLeft() - QPoint(1, 1), picture);
        } else {
            painter.setOpacity(hot || checked ? 1.0 : 160.0 / 255.0);
            painter.drawPixmap(iconRect.topLeft(), picture);
            painter.setOpacity(1.0);
        }
    }
    if (showText) {
        painter.setFont(option.font);
        painter.setPen(text);
        painter.drawText(textRect, textAlign | Qt::TextSingleLine | mnemonicFlag, option.text);
    }
    painter.restore();
}

} // namespace tamso
