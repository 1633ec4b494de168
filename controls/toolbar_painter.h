// The office-style painting of tool-bar buttons (cToolbar with DrawStyle
// 2): a hot button is filled with a blend of the highlight colour and
// framed in the highlight colour, a pressed hot button a deeper blend, a
// checked button a light one; a split button gets a divider 13 pixels from
// its right edge and each drop-down a small arrow 4 to 9 pixels from it;
// pictures are drawn a little faded unless the button is hot or checked,
// lifted over a grey shadow while hot, greyed while disabled; the caption
// is centred in one line (beside the picture in list style), its mnemonic
// underlined only while the program shows mnemonics (a menu open, keyboard
// menu mode).  The colours are the office colours of bar_helpers.h, from
// the button's palette.
#pragma once

class QPainter;
class QStyleOptionToolButton;

namespace tamso {

// option: the button as QToolButton describes it (rect, state, icon,
// text, tool-button style, palette, font), its text being the caption with
// its "&" marks ("&&" for a plain "&"); buttonStyle: its tool-bar style
// bits; hot: the button is the bar's hot item; mnemonics: the marked
// letter is underlined, else only the marks are dropped.
void DrawOfficeButton(QPainter &painter, const QStyleOptionToolButton &option, int buttonStyle, bool hot,
                      bool mnemonics = false);

// The width the office painter keeps for the arrow of a split button.
inline constexpr int kOfficeSplitWidth = 13;

} // namespace tamso
