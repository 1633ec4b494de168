// Window geometry given in twips.  Positions and limits that define
// behaviour (splitter limits, minimum widths) were laid out in twips; we keep
// 15 twips per logical pixel, which is what they meant at the usual 96 dpi,
// and let Qt scale logical pixels for high-density screens.
#pragma once

namespace tamso {

inline constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel, halves away from zero.
constexpr int TwipsToPixels(int twips)
{
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

constexpr int PixelsToTwips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

} // namespace tamso
