#include "controls/bar_helpers.h"

#include <QPalette>

#include <gtest/gtest.h>

#include <tuple>

namespace tamso {
namespace {

TEST(CleanMenuCaption, Table)
{
    const std::pair<const char *, const char *> cases[] = {
        {"&Open ..\tCtrl+O", "Open"},
        {"New ..\tCtrl+N", "New"},
        {"Save Tree ..", "Save Tree"},
        {"Find in Default Search List ..\tCtrl+Shift+F", "Find in Default Search List"},
        {"&&Copy", "Copy"},          // doubled ampersands go too
        {"Ver 1.2", "Ver 12"},       // dots inside a caption as well
        {"C:\\R&D\\a.tmc", "C:\\RD\\atmc"},
        {"  Spaced  \t  Ctrl+S", "Spaced"},
        {"\tOnly a shortcut", ""},
        {"", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(CleanMenuCaption(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(Mnemonics, VirtualKeys)
{
    const std::pair<const char *, int> cases[] = {
        {"f", 70}, {"F", 70}, {"z", 90}, {"1", 49}, {"[", 91}, {"_", 95}, {"!", 49},
        {".", 0xBE}, {" ", 32}, {"ab", 0}, {"", 0}, {"\xc3\xa9", 0}, // é: not on the US layout
    };
    for (const auto &[in, key] : cases)
        EXPECT_EQ(MnemonicVirtualKey(QString::fromUtf8(in)), key) << in;
}

TEST(Mnemonics, CaptionMnemonic)
{
    const std::pair<const char *, const char *> cases[] = {
        {"&File", "F"},
        {"E&xit", "X"},
        {"Save &As ..", "A"},
        {"&&Copy", ""},         // the first ampersand begins a doubled one
        {"&&Copy &Now", ""},    // ... even with a single one later
        {"Tail&", ""},          // nothing after it
        {"No mnemonic", ""},
        {"&1 recent", "1"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(CaptionMnemonic(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(Colours, BlendColor)
{
    const QColor black(0, 0, 0), white(255, 255, 255), red(200, 10, 0);
    const std::tuple<QColor, QColor, int, QColor> cases[] = {
        {black, white, 128, QColor(127, 127, 127)},
        {white, black, 128, QColor(128, 128, 128)},
        {red, white, 255, red},
        {red, white, 0, white},
        {QColor(), black, 255, white}, // an untranslatable colour counts as white
        {red, black, 300, red},        // alpha beyond the range is held to it
    };
    for (const auto &[c1, c2, alpha, expected] : cases)
        EXPECT_EQ(BlendColor(c1, c2, alpha), expected) << c1.name().toStdString() << " " << alpha;
}

QPalette TestPalette()
{
    QPalette palette;
    palette.setColor(QPalette::All, QPalette::Button, QColor(10, 20, 30));
    palette.setColor(QPalette::All, QPalette::Base, QColor(250, 250, 240));
    palette.setColor(QPalette::All, QPalette::Highlight, QColor(0, 90, 200));
    palette.setColor(QPalette::All, QPalette::Dark, QColor(60, 60, 60));
    palette.setColor(QPalette::All, QPalette::ButtonText, QColor(1, 2, 3));
    return palette;
}

TEST(Colours, TranslateOleColor)
{
    const QPalette palette = TestPalette();
    const std::pair<OleColor, QColor> cases[] = {
        {kOleButtonFace, QColor(10, 20, 30)},
        {kOleWindow, QColor(250, 250, 240)},
        {kOleHighlight, QColor(0, 90, 200)},
        {0x80000010, QColor(60, 60, 60)},  // button shadow
        {kOleButtonText, QColor(1, 2, 3)},
        {0x000000FF, QColor(255, 0, 0)},   // red in the low byte
        {0x00FF8000, QColor(0, 128, 255)},
        {0x80000063, QColor()},            // no such system colour
        {0x01000005, QColor()},            // a palette index
    };
    for (const auto &[ole, expected] : cases)
        EXPECT_EQ(TranslateOleColor(ole, palette), expected) << std::hex << ole;
}

TEST(Colours, OfficeColoursFollowThePalette)
{
    const QPalette palette = TestPalette();
    EXPECT_EQ(OfficeBackColor(palette), BlendColor(QColor(250, 250, 240), QColor(10, 20, 30), 220));
    EXPECT_EQ(OfficeHighlightBorderColor(palette), QColor(0, 90, 200));
    EXPECT_EQ(OfficeHighlightColor(palette), BlendColor(QColor(0, 90, 200), QColor(250, 250, 240), 70));
    EXPECT_EQ(OfficeHighlightPressedColor(palette),
              BlendColor(QColor(0, 90, 200), OfficeHighlightColor(palette), 70));
}

TEST(RebarSpaceOfOthers, Table)
{
    int a = 0, b = 0, c = 0, d = 0; // stand-ins for bars
    int parent = 0, otherParent = 0;
    struct Case {
        const char *what;
        std::vector<RebarPlacementRecord> registry;
        const void *rebar;
        QRect in;
        QRect out;
    };
    const QRect window(0, 0, 400, 300);
    const Case cases[] = {
        {"never registered", {{&a, &parent, RebarTop, true, 400, 30}}, &b, window, window},
        {"the first bar keeps its place", {{&a, &parent, RebarTop, true, 400, 30}}, &a, window, window},
        {"top under top",
         {{&a, &parent, RebarTop, true, 400, 30}, {&b, &parent, RebarTop, true, 400, 20}}, &b, window,
         QRect(0, 32, 400, 300)},
        {"a bottom bar ignores a top bar",
         {{&a, &parent, RebarTop, true, 400, 30}, {&b, &parent, RebarBottom, true, 400, 20}}, &b,
         QRect(0, 280, 400, 20), QRect(0, 280, 400, 20)},
        {"left after top and bottom",
         {{&a, &parent, RebarTop, true, 400, 30},
          {&b, &parent, RebarBottom, true, 400, 20},
          {&c, &parent, RebarLeft, true, 40, 300}},
         &c, QRect(0, 0, 40, 300), QRect(0, 32, 40, 300 - 32 - 22)},
        {"right beside right", {{&a, &parent, RebarRight, true, 40, 300}, {&b, &parent, RebarRight, true, 30, 300}},
         &b, QRect(370, 0, 30, 300), QRect(328, 0, 30, 300)},
        {"top beside left and right",
         {{&a, &parent, RebarLeft, true, 40, 300}, {&b, &parent, RebarRight, true, 30, 300},
          {&c, &parent, RebarTop, true, 400, 20}},
         &c, QRect(0, 0, 400, 20), QRect(42, 0, 400 - 42 - 32, 20)},
        {"bottom above bottom", {{&a, &parent, RebarBottom, true, 400, 20}, {&b, &parent, RebarBottom, true, 400, 25}},
         &b, QRect(0, 275, 400, 25), QRect(0, 253, 400, 25)},
        {"a hidden bar takes no room",
         {{&a, &parent, RebarTop, false, 400, 30}, {&b, &parent, RebarTop, true, 400, 20}}, &b, window, window},
        {"another window's bar takes no room",
         {{&a, &otherParent, RebarTop, true, 400, 30}, {&b, &parent, RebarTop, true, 400, 20}}, &b, window, window},
        {"bars registered later take no room",
         {{&b, &parent, RebarTop, true, 400, 20}, {&a, &parent, RebarTop, true, 400, 30}}, &b, window, window},
        {"an unknown position changes nothing",
         {{&a, &parent, RebarTop, true, 400, 30}, {&d, &parent, 7, true, 400, 20}}, &d, window, window},
    };
    for (const Case &c : cases) {
        int left = c.in.x(), top = c.in.y(), width = c.in.width(), height = c.in.height();
        RebarSpaceOfOthers(c.registry, c.rebar, left, top, width, height);
        EXPECT_EQ(QRect(left, top, width, height), c.out) << c.what;
    }
}

TEST(StretchShare, FreeWidthSharedLessOne)
{
    struct Case {
        int width, others, stretched, share;
    };
    const Case cases[] = {
        {500, 100, 2, 199}, // 400 / 2 - 1
        {500, 100, 3, 132}, // 400 / 3 = 133, truncated, less one
        {500, 0, 1, 499},
        {100, 150, 2, -26}, // less room than the others take: -50 / 2 - 1
        {500, 100, 0, 0},   // nothing stretches
    };
    for (const Case &c : cases)
        EXPECT_EQ(StretchShare(c.width, c.others, c.stretched), c.share) << c.width << " " << c.stretched;
}

TEST(HostedWindowTop, CentredWithHalvesToEven)
{
    struct Case {
        int itemTop, itemHeight, windowHeight, top;
    };
    const Case cases[] = {
        {0, 21, 16, 2},  // 2.5: down to the even 2
        {0, 23, 16, 4},  // 3.5: up to the even 4
        {0, 25, 16, 4},  // 4.5: down to 4
        {0, 27, 16, 6},  // 5.5: up to 6
        {0, 22, 16, 3},  // an even difference halves exactly
        {0, 16, 16, 0},
        {0, 17, 16, 0},  // 0.5: down to 0
        {0, 15, 16, 0},  // -0.5: up to 0
        {0, 16, 21, -2}, // a window taller than its item: -2.5 to -2
        {0, 16, 23, -4}, // -3.5 to -4
        {5, 23, 16, 9},  // from the item's own top
    };
    for (const Case &c : cases)
        EXPECT_EQ(HostedWindowTop(c.itemTop, c.itemHeight, c.windowHeight), c.top)
            << c.itemTop << " " << c.itemHeight << " " << c.windowHeight;
}

TEST(TileLayout, CoversTheRectangleRowByRow)
{
    // 16 x 16 over 40 x 20: columns 16, 16, 8 and rows 16, 4.
    const auto tiles = TileLayout(QRect(0, 0, 40, 20), QSize(16, 16));
    ASSERT_EQ(tiles.size(), 6u);
    const int widths[] = {16, 16, 8, 16, 16, 8};
    const int heights[] = {16, 16, 16, 4, 4, 4};
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].target.width(), widths[i]) << i;
        EXPECT_EQ(tiles[i].target.height(), heights[i]) << i;
        EXPECT_EQ(tiles[i].source, QPoint(0, 0)) << i;
    }
    EXPECT_EQ(tiles[5].target, QRect(32, 16, 8, 4));
}

TEST(TileLayout, OffsetsKeepThePatternAligned)
{
    // Starting 5 pixels into the picture: the first column and row are
    // shorter, the rest whole.
    const auto tiles = TileLayout(QRect(10, 0, 20, 16), QSize(16, 16), QPoint(-5, 3));
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0].target, QRect(10, 0, 11, 13));
    EXPECT_EQ(tiles[0].source, QPoint(5, 3));
    EXPECT_EQ(tiles[1].target, QRect(21, 0, 9, 13));
    EXPECT_EQ(tiles[1].source, QPoint(0, 3));
    EXPECT_EQ(tiles[2].target, QRect(10, 13, 11, 3));
    EXPECT_EQ(tiles[2].source, QPoint(5, 0));
    EXPECT_TRUE(TileLayout(QRect(0, 0, 10, 10), QSize(0, 16)).empty());
}

TEST(ButtonRef, IndexOrKey)
{
    const QStringList keys = {"new", "open", "7", "", "open"};
    const std::pair<ButtonRef, int> cases[] = {
        {ButtonRef(0), 0},
        {ButtonRef(4), 4},
        {ButtonRef(5), -1},      // past the last
        {ButtonRef(-1), -1},
        {ButtonRef("open"), 1},  // the first of equal keys
        {ButtonRef("Open"), -1}, // keys are compared exactly
        {ButtonRef("2"), 2},     // digits are an index ...
        {ButtonRef("7"), -1},    // ... never looked up as a key
        {ButtonRef(" 3 "), 3},
        {ButtonRef("missing"), -1},
        {ButtonRef(""), -1},
        {ButtonRef(), -1},
    };
    for (const auto &[ref, index] : cases)
        EXPECT_EQ(ref.resolve(keys), index) << (ref.isIndex() ? QString::number(ref.index()) : ref.key()).toStdString();
}

TEST(SeparatorToFollow, Table)
{
    // B a shown button, b a hidden one, S a shown separator, s a hidden
    // one; the states are those after the button's own change.
    const auto parse = [](const char *text) {
        std::vector<BarItemState> items;
        for (const char *c = text; *c; ++c)
            items.push_back({*c == 'S' || *c == 's', *c == 'b' || *c == 's'});
        return items;
    };
    struct Case {
        const char *items;
        int index;
        bool shown;
        int expected;
    };
    const Case cases[] = {
        {"BSbSB", 2, false, 3},  // the only button between two separators: the one after goes
        {"BSbBSB", 2, false, -1}, // another button stays between them
        {"bSB", 0, false, 1},    // nothing shown before it
        {"BbSB", 1, false, -1},  // a button before it
        {"BSb", 2, false, -1},   // no separator after it
        {"BSBsB", 2, true, 3},   // showing it shows the hidden separator after it
        {"BSBbsB", 2, true, 4},  // past hidden buttons
        {"BSBsSB", 2, true, -1}, // a shown separator follows that one
        {"BSBBsB", 2, true, -1}, // a shown button comes first
        {"BSB", 1, true, -1},    // a separator's own change moves nothing
        {"BSB", 9, false, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SeparatorToFollow(parse(c.items), c.index, c.shown), c.expected) << c.items << " " << c.index;
}

} // namespace
} // namespace tamso
