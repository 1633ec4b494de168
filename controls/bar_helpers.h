// The arithmetic the bar controls (cToolbar, cReBar) share, kept free of
// widgets so that it can be checked on its own: menu captions and
// mnemonics, colour blends and OLE colours, how rebars on one window share
// its edges, how a picture is tiled, which separator follows a button that
// is shown or hidden, and how a button is named by index or key.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QPainter;
class QPalette;
class QPixmap;

namespace tamso {

// --- Menu captions -------------------------------------------------------

// The text a menu-bar choice is reported with: every "&" and every "."
// deleted, cut before the first Tab (the shortcut text), trimmed.  So
// "Open ..\tCtrl+O" gives "Open" and "Ver 1.2" gives "Ver 12".
QString CleanMenuCaption(const QString &caption);

// The virtual-key code of one character on the US English layout: letters
// give their capital's code, digits and the space their own, punctuation
// the code of the key that types it (shifted or not); 0 for a text that is
// not exactly one character and for a character that layout cannot type.
// languageId is accepted for the callers' sake; the program always asks
// for 0x409, the only layout this table knows.
int MnemonicVirtualKey(const QString &character, int languageId = 0x409);

// The mnemonic of a caption as the character of its virtual key: the
// character after the first "&", upper-cased, unless that "&" begins a
// doubled "&&" or ends the caption; "" when there is none.
QString CaptionMnemonic(const QString &caption);

// --- Colours -----------------------------------------------------------

// An OLE colour: an RGB value with red in the low byte, or 0x80000000 plus
// a system colour index (button face 0x8000000F, window 0x80000005,
// highlight 0x8000000D, ...).
using OleColor = uint32_t;
inline constexpr OleColor kOleButtonFace = 0x8000000F;
inline constexpr OleColor kOleWindow = 0x80000005;
inline constexpr OleColor kOleHighlight = 0x8000000D;
inline constexpr OleColor kOleButtonText = 0x80000012;
inline constexpr OleColor kOleWindowText = 0x80000008;

// The colour an OLE colour stands for; system colours come from the
// palette's roles (button face from Button, window from Base, highlight
// from Highlight, ...).  An invalid QColor when it cannot be translated (an
// unknown system index, a palette-index colour).
QColor TranslateOleColor(OleColor colour, const QPalette &palette);

// alpha x c1 + (255 - alpha) x c2, per channel, rounded: alpha 255 gives
// c1, 0 gives c2.  An invalid colour counts as white.
QColor BlendColor(const QColor &c1, const QColor &c2, int alpha);
QColor BlendColor(OleColor c1, OleColor c2, int alpha, const QPalette &palette);

// The office-style colours, derived anew from the palette on every call.
QColor OfficeBackColor(const QPalette &palette);
QColor OfficeMenuBackColor(const QPalette &palette);
QColor OfficeHighlightLightColor(const QPalette &palette);
QColor OfficeHighlightBorderColor(const QPalette &palette);
QColor OfficeHighlightColor(const QPalette &palette);
QColor OfficeHighlightPressedColor(const QPalette &palette);

// --- Rebars sharing one window's edges ----------------------------------

enum RebarPosition { RebarTop = 0, RebarLeft = 1, RebarRight = 2, RebarBottom = 3 };

// One bar registered on a parent window, in registration order, with what
// the placement needs to know of it now.
struct RebarPlacementRecord {
    const void *rebar = nullptr;
    const void *parent = nullptr;
    int position = RebarTop;
    bool visible = true;
    int width = 0;
    int height = 0;
};

// Shrinks the rectangle (left, top, width, height) of `rebar` by the
// visible bars registered on the same parent before it, with a gap of 2
// pixels: earlier bars claim their edge first.  Unchanged for a rebar that
// was never registered or has a position outside 0..3.
void RebarSpaceOfOthers(const std::vector<RebarPlacementRecord> &registry, const void *rebar, int &left, int &top,
                        int &width, int &height);

// --- Tiling ------------------------------------------------------------

struct Tile {
    QRect target; // where the tile goes
    QPoint source; // top-left of the part of the picture drawn there
};

// The tiles that cover `target` with a picture of size `source`, row by
// row, aligned so that the picture's origin lies at target - offset
// (modulo its size); empty for an empty picture.
std::vector<Tile> TileLayout(const QRect &target, const QSize &source, const QPoint &offset = {});

// Draws the tiles of TileLayout with painter.
void TileBitmap(QPainter &painter, const QRect &target, const QPixmap &picture, const QPoint &offset = {});

// --- Buttons -------------------------------------------------------------

// How a button is named: by its 0-based index or by its key.  A key made
// only of digits (an optional sign allowed) is an index, never looked up.
class ButtonRef {
public:
    ButtonRef() = default; // names no button
    ButtonRef(int index) : m_index(index), m_isIndex(true) {}
    ButtonRef(const QString &key);
    ButtonRef(const char *key) : ButtonRef(QString::fromUtf8(key)) {}

    bool isIndex() const { return m_isIndex; }
    bool isEmpty() const { return !m_isIndex && m_key.isEmpty(); }
    int index() const { return m_index; }
    const QString &key() const { return m_key; }

    // The index this names among buttons with these keys; -1 when none
    // (an index outside 0..count-1, a key no button has, the empty ref).
    int resolve(const QStringList &keys) const;

private:
    int m_index = -1;
    QString m_key;
    bool m_isIndex = false;
};

struct BarItemState {
    bool separator = false;
    bool hidden = false;
};

// After the button at `index` was shown (shown = true) or hidden, the
// separator whose visibility should follow it, or -1: showing a button
// shows a hidden separator that then stands alone after it; hiding the
// only shown button between two separators (or between the start and a
// separator) hides the separator after it.  `items` holds the states with
// the button's own change already made; a separator's own change moves no
// other.
int SeparatorToFollow(const std::vector<BarItemState> &items, int index, bool shown);

// The width each of `stretched` hosted windows gets on a bar `width`
// pixels wide whose other shown buttons take `others` pixels: the free
// width shared out, truncated toward zero, less one pixel.  A window whose
// natural width is larger keeps that instead.  0 when nothing stretches.
int StretchShare(int width, int others, int stretched);

// The top of a window windowHeight pixels high hosted on a button whose
// item starts at itemTop and is itemHeight high: centred, the half pixel
// of an odd difference rounded to the even neighbour, so (21 - 16) / 2
// gives 2 and (23 - 16) / 2 gives 4 below itemTop.
int HostedWindowTop(int itemTop, int itemHeight, int windowHeight);

} // namespace tamso
