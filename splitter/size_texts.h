// Part sizes and file sizes as the splitter's window shows and reads them.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace tamso::splitter {

// The units of the "Other size" list, by list index.
enum SizeUnit : int { kUnitBytes = 0, kUnitKB = 1, kUnitMB = 2 };

struct PartSizePreset {
    const char16_t *itemText;  // as listed in the part-size list
    const char *sizeText;      // handed to SizeToBytes with unit
    SizeUnit unit;
};

// The part-size list in its order; the last item, "Other size", takes its
// size from the size box and the unit list instead.
inline constexpr int kOtherSizeIndex = 7;
extern const std::array<PartSizePreset, 7> kPartSizePresets;
inline constexpr char16_t kOtherSizeText[] = u"Other size";

// x rounded to `decimals` places, halves away from zero for positive x.
double RoundTo(double x, int decimals);

// The part size in bytes for a size text and a unit (see SizeUnit): the
// leading decimal number of the text ("." as the point whatever the locale,
// 0 when there is none), scaled by the unit, rounded to two places and then
// to a whole number with halves going to the even neighbour.  An unknown
// unit gives 0.  nullopt: the value does not fit a 32-bit signed count
// (the caller reports an overflow).
std::optional<qint32> SizeToBytes(const QString &text, int unit);

// "1,023 Bytes", "2 KB", "700 MB", ... in the current locale's grouping.
QString FormatFileSize(qint64 bytes);

// A whole number with the current locale's thousands separators.
QString GroupedNumber(qint64 value);

} // namespace tamso::splitter
