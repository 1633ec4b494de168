/*
 * Turns captions, colour codes, rectangles and button lists into the values a bar needs to lay out
 * and paint itself. Nothing is remembered between calls: the palette, the registry of rebars and
 * the item states come in as arguments, so a caller must ask again after they change. Colours pass
 * through TranslateOleColor and then BlendColor, where a code that could not be translated turns
 * into white. Failure is told by value rather than by exception: an empty string, an invalid
 * colour, an empty tile list or -1.
 */
#include "controls/bar_helpers.h"

#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace tamso {

QString CleanMenuCaption(const QString &caption)
{
    QString text = caption;
    text.remove(QLatin1Char('&'));
    text.remove(QLatin1Char('.'));
    // The search runs after the deletions, because removing characters before the Tab moves it to
    // the left.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        text.truncate(tab);
    return text.trimmed();
}

int MnemonicVirtualKey(const QString &character, int languageId)
{
    Q_UNUSED(languageId);
    if (character.size() != 1)
        return 0;
    const char16_t c = character.at(0).unicode();
    // "A" to "z": capitals keep their code, small letters give the
    // capital's, and the six signs between "Z" and "a" keep their own.
    if (c >= u'A' && c <= u'z')
        return c >= u'a' ? c - 32 : c;
    if ((c >= u'0' && c <= u'9') || c == u' ')
        return c;
    // The rest of what the US layout types, by the key that types it.
    switch (c) {
    case u')': return '0';
    case u'!': return '1';
    case u'@': return '2';
    case u'#': return '3';
    case u'$': return '4';
    case u'%': return '5';
    case u'&': return '7';
    case u'*': return '8';
    case u'(': return '9';
    case u';': case u':': return 0xBA;
    case u'=': case u'+': return 0xBB;
    case u',': case u'<': return 0xBC;
    case u'-': return 0xBD;
    case u'.': case u'>': return 0xBE;
    case u'/': case u'?': return 0xBF;
    case u'~': return 0xC0;
    case u'{': return 0xDB;
    case u'|': return 0xDC;
    case u'}': return 0xDD;
    case u'\'': case u'"': return 0xDE;
    default: return 0;
    }
}

QString CaptionMnemonic(const QString &caption)
{
    // Both searches find the first match, so equal positions mean that the first "&" opens a
    // doubled one. "&File" gives p = 0 and q = -1 and goes on; "A&&B &C" gives 1 and 1 and has no
    // mnemonic, even though a single "&" follows.
    const qsizetype p = caption.indexOf(QLatin1Char('&'));
    const qsizetype q = caption.indexOf(QLatin1String("&&"));
    if (p < 0 || p == q || p >= caption.size() - 1)
        return {};
    // Upper-casing can lengthen the text: a German sharp s becomes "SS", which is no longer one
    // character and so yields 0 and an empty result. For punctuation the result is the key's code
    // as a character, not the sign itself: "&!" gives "1".
    const int key = MnemonicVirtualKey(caption.mid(p + 1, 1).toUpper(), 0x409);
    return key ? QString(QChar(key)) : QString();
}

QColor TranslateOleColor(OleColor colour, const QPalette &palette)
{
    // The top byte selects the kind of colour and the lower three hold the value. 0x00FF8000 is
    // kind 0 with red 0, green 128 and blue 255.
    const uint32_t kind = colour >> 24;
    if (kind == 0x00 || kind == 0x02) // RGB, palette-relative RGB
        return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    if (kind != 0x80)
        return {};
    // System colour indexes, by the role that plays the part on this desktop.
    struct Entry {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
    };
    // The position of a row is the system colour index, so rows cannot be moved or dropped; index
    // 25 keeps a filler row for that reason and is refused below.
    static constexpr Entry kSystem[] = {
        {QPalette::Active, QPalette::Button},          // 0 scroll bar
        {QPalette::Active, QPalette::Window},          // 1 desktop
        {QPalette::Active, QPalette::Highlight},       // 2 active caption
        {QPalette::Inactive, QPalette::Highlight},     // 3 inactive caption
        {QPalette::Active, QPalette::Window},          // 4 menu
        {QPalette::Active, QPalette::Base},            // 5 window
        {QPalette::Active, QPalette::Shadow},          // 6 window frame
        {QPalette::Active, QPalette::WindowText},      // 7 menu text
        {QPalette::Active, QPalette::Text},            // 8 window text
        {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
        {QPalette::Active, QPalette::Window},          // 10 active border
        {QPalette::Inactive, QPalette::Window},        // 11 inactive border
        {QPalette::Active, QPalette::Mid},             // 12 application workspace
        {QPalette::Active, QPalette::Highlight},       // 13 highlight
        {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
        {QPalette::Active, QPalette::Button},          // 15 button face
        {QPalette::Active, QPalette::Dark},            // 16 button shadow
        {QPalette::Disabled, QPalette::Text},          // 17 grey text
        {QPalette::Active, QPalette::ButtonText},      // 18 button text
        {QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
        {QPalette::Active, QPalette::Light},           // 20 button highlight
        {QPalette::Active, QPalette::Shadow},          // 21 3D dark shadow
        {QPalette::Active, QPalette::Midlight},        // 22 3D light
        {QPalette::Active, QPalette::ToolTipText},     // 23 info text
        {QPalette::Active, QPalette::ToolTipBase},     // 24 info background
        {QPalette::Active, QPalette::Button},          // 25 (unused index)
        {QPalette::Active, QPalette::Link},            // 26 hot light
        {QPalette::Active, QPalette::Highlight},       // 27 active caption gradient
        {QPalette::Inactive, QPalette::Highlight},     // 28 inactive caption gradient
        {QPalette::Active, QPalette::Highlight},       // 29 menu highlight
        {QPalette::Active, QPalette::Window},          // 30 menu bar
    };
    const uint32_t index = colour & 0x00FFFFFF;
    // This must come before the table is read, as the index can be anything up to 0xFFFFFF.
    // 0x8000000F gives 15, the button face.
    if (index >= std::size(kSystem) || index == 25)
        return {};
    const QColor c = palette.color(kSystem[index].group, kSystem[index].role);
    // Rebuilding from the three channels drops any alpha the palette's colour carries, so callers
    // get an opaque colour.
    return QColor(c.red(), c.green(), c.blue());
}

QColor BlendColor(const QColor &c1, const QColor &c2, int alpha)
{
    alpha = std::clamp(alpha, 0, 255);
    const QColor a = c1.isValid() ? c1 : QColor(255, 255, 255);
    const QColor b = c2.isValid() ? c2 : QColor(255, 255, 255);
    const auto mix = [alpha](int x, int y) {
        // With alpha 220, channels 255 and 240 give 220 + 32.94, rounded to 253. The two weights
        // add up to 255 and alpha is clamped, so the result stays within 0 to 255.
        return static_cast<int>(std::lround(alpha * x / 255.0 + y * (255 - alpha) / 255.0));
    };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QColor BlendColor(OleColor c1, OleColor c2, int alpha, const QPalette &palette)
{
    return BlendColor(TranslateOleColor(c1, palette), TranslateOleColor(c2, palette), alpha);
}

QColor OfficeBackColor(const QPalette &palette)
{
    return BlendColor(kOleWindow, kOleButtonFace, 220, palette);
}

QColor OfficeMenuBackColor(const QPalette &palette)
{
    // The second colour is itself a blend. With a window channel of 255 and a button face of 240
    // the office back colour is 253, and 195 parts of 240 with 60 parts of 253 give 243.
    return BlendColor(TranslateOleColor(kOleButtonFace, palette), OfficeBackColor(palette), 195);
}

QColor OfficeHighlightLightColor(const QPalette &palette)
{
    return BlendColor(kOleHighlight, kOleWindow, 30, palette);
}

QColor OfficeHighlightBorderColor(const QPalette &palette)
{
    return TranslateOleColor(kOleHighlight, palette);
}

QColor OfficeHighlightColor(const QPalette &palette)
{
    return BlendColor(kOleHighlight, kOleWindow, 70, palette);
}

QColor OfficeHighlightPressedColor(const QPalette &palette)
{
    // Highlight goes in twice: 70/255 directly, and 70/255 of the remaining 185/255 through the
    // highlight colour, about 47 percent in all. The pressed colour therefore follows any change
    // to the highlight colour.
    return BlendColor(TranslateOleColor(kOleHighlight, palette), OfficeHighlightColor(palette), 70);
}

void RebarSpaceOfOthers(const std::vector<RebarPlacementRecord> &registry, const void *rebar, int &left, int &top,
                        int &width, int &height)
{
    constexpr int kGap = 2;
    const auto self = std::find_if(registry.begin(), registry.end(),
                                   [rebar](const RebarPlacementRecord &r) { return r.rebar == rebar; });
    if (self == registry.end())
        return;
    const int mine = self->position;
    // Stopping at the rebar's own record is what gives earlier bars precedence; a later bar has to
    // make room for this one instead.
    for (auto other = registry.begin(); other != self; ++other) {
        if (other->parent != self->parent || !other->visible || other->rebar == rebar)
            continue;
        const int w = other->width + kGap;
        const int h = other->height + kGap;
        // Own position times 4 plus the other's gives each pair of positions 0 to 3 its own
        // number, such as 1 * 4 + 3 = 7 for left against bottom. A bar on the same edge only
        // shifts this one, so they stack at full size. A bar on an adjoining edge shortens it: a
        // left bar 30 wide moves a top one right by 32 and takes 32 off its width.
        switch (mine * 4 + other->position) {
        case RebarTop * 4 + RebarTop: top += h; break;
        case RebarTop * 4 + RebarLeft: left += w; width -= w; break;
        case RebarTop * 4 + RebarRight: width -= w; break;
        case RebarLeft * 4 + RebarTop: top += h; height -= h; break;
        case RebarLeft * 4 + RebarLeft: left += w; break;
        case RebarLeft * 4 + RebarBottom: height -= h; break;
        case RebarRight * 4 + RebarTop: top += h; height -= h; break;
        case RebarRight * 4 + RebarRight: left -= w; break;
        case RebarRight * 4 + RebarBottom: height -= h; break;
        case RebarBottom * 4 + RebarLeft: left += w; width -= w; break;
        case RebarBottom * 4 + RebarRight: width -= w; break;
        case RebarBottom * 4 + RebarBottom: top -= h; break;
        default: break; // the pairs that do not touch, and unknown positions
        }
    }
}

std::vector<Tile> TileLayout(const QRect &target, const QSize &source, const QPoint &offset)
{
    std::vector<Tile> tiles;
    const int sw = source.width();
    const int sh = source.height();
    if (sw <= 0 || sh <= 0 || target.isEmpty())
        return tiles;
    // The remainder keeps the sign of its left operand, so a negative start needs the second step:
    // -3 with size 16 gives -3, then 13.
    const auto startIn = [](int at, int size) { return ((at % size) + size) % size; };
    // These edges are exclusive, one past the last pixel, unlike QRect::right() and
    // QRect::bottom().
    const int right = target.x() + target.width();
    const int bottom = target.y() + target.height();
    int sy = startIn(target.y() + offset.y(), sh);
    for (int y = target.y(); y < bottom;) {
        // Only the first row can start inside the picture and only the last can be cut by the
        // target. A target 40 high, a picture 16 high and a start of 13 give rows of 3, 16, 16 and
        // 5. Each step is at least one pixel, so the loops end.
        const int h = std::min(sh - sy, bottom - y);
        int sx = startIn(target.x() + offset.x(), sw);
        for (int x = target.x(); x < right;) {
            const int w = std::min(sw - sx, right - x);
            tiles.push_back({QRect(x, y, w, h), QPoint(sx, sy)});
            x += w;
            sx = 0;
        }
        y += h;
        sy = 0;
    }
    return tiles;
}

void TileBitmap(QPainter &painter, const QRect &target, const QPixmap &picture, const QPoint &offset)
{
    const QSize size = picture.deviceIndependentSize().toSize();
    for (const Tile &tile : TileLayout(target, size, offset))
        painter.drawPixmap(tile.target, picture, QRect(tile.source, tile.target.size()));
}

ButtonRef::ButtonRef(const QString &key)
{
    bool number = false;
    const QString trimmed = key.trimmed();
    const int value = trimmed.toInt(&number);
    // " 3 " becomes index 3, while "3rd" stays a key. A number too large for an int fails to
    // convert and stays a key too. Keys are stored untrimmed, so their spaces count in the lookup.
    if (number && !trimmed.isEmpty()) {
        m_index = value;
        m_isIndex = true;
    } else {
        m_key = key;
    }
}

int ButtonRef::resolve(const QStringList &keys) const
{
    if (m_isIndex)
        return m_index >= 0 && m_index < keys.size() ? m_index : -1;
    // Without this check an empty reference would match the first button that has an empty key.
    if (m_key.isEmpty())
        return -1;
    // The match is exact and case-sensitive, and the first of several equal keys wins.
    const qsizetype at = keys.indexOf(m_key);
    return at >= 0 ? static_cast<int>(at) : -1;
}

int SeparatorToFollow(const std::vector<BarItemState> &items, int index, bool shown)
{
    const int count = static_cast<int>(items.size());
    if (index < 0 || index >= count || items[index].separator)
        return -1;
    if (shown) {
        // Hidden buttons in between are passed over, so the separator found is the next one along
        // the bar. With a shown button, a hidden button and a hidden separator, showing item 0
        // returns 2.
        int j = index + 1;
        while (j < count && !items[j].separator && items[j].hidden)
            ++j;
        if (j >= count || !items[j].separator || !items[j].hidden)
            return -1;
        // A shown separator directly behind the candidate already divides the buttons; showing
        // both would put two side by side.
        const bool nextIsShownSeparator = j + 1 < count && items[j + 1].separator && !items[j + 1].hidden;
        return nextIsShownSeparator ? -1 : j;
    }
    // The nearest shown item on each side decides. For separator, hidden button, separator the
    // answer is 2, which leaves one separator in place. With a shown button before the gap the
    // separator still divides something, and with nothing shown after it there is none to hide.
    int before = index - 1;
    while (before >= 0 && items[before].hidden)
        --before;
    if (before >= 0 && !items[before].separator)
        return -1;
    int after = index + 1;
    while (after < count && items[after].hidden)
        ++after;
    return after < count && items[after].separator ? after : -1;
}

int StretchShare(int width, int others, int stretched)
{
    if (stretched <= 0)
        return 0;
    // A bar of 300 with 100 taken and three windows gives 66 - 1 = 65. When the others need more
    // than the bar has, the share is negative: 100 with 120 taken and one window gives -21.
    return (width - others) / stretched - 1;
}

int HostedWindowTop(int itemTop, int itemHeight, int windowHeight)
{
    const int difference = itemHeight - windowHeight;
    // Halved toward minus infinity; an odd difference leaves a half that
    // goes to whichever neighbour is even.
    int half = difference >= 0 ? difference / 2 : -((1 - difference) / 2);
    // An even difference is exact and must stay as it is: 6 gives 3. A window 5 pixels taller than
    // its item gives -3 and then -2, so it starts above the item.
    if (difference % 2 != 0 && half % 2 != 0)
        ++half;
    return itemTop + half;
}

} // namespace tamso
