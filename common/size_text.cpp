#include "common/size_text.h"

#include <limits>

namespace tamso {

namespace {

struct SizeUnit {
    int64_t upTo;  // inclusive upper bound of the range
    double divisor;
    const char16_t *text;
};

constexpr int64_t kKB = 1024;
constexpr int64_t kMB = kKB * 1024;
constexpr int64_t kGB = kMB * 1024;
constexpr int64_t kTB = kGB * 1024;

// The KB range includes exactly 1 MiB: "1,024.00 KB" is what users of older
// catalogs have always seen for that size.
constexpr SizeUnit kUnits[] = {
    {kMB, double(kKB), u" KB"},
    {kGB - 1, double(kMB), u" MB"},
    {kTB - 1, double(kGB), u" GB"},
};

} // namespace

QString FormatSize(int64_t bytes, const QLocale &locale)
{
    if (bytes < kKB)
        return locale.toString(qlonglong(bytes)) + QStringLiteral(" bytes");
    for (const SizeUnit &unit : kUnits) {
        if (bytes <= unit.upTo)
            return locale.toString(double(bytes) / unit.divisor, 'f', 2) + QString::fromUtf16(unit.text);
    }
    return locale.toString(double(bytes) / double(kTB), 'f', 2) + QStringLiteral(" TB");
}

uint64_t ParseSizeText(QStringView sizeText)
{
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (QChar c : sizeText) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            continue;
        const unsigned digit = u - u'0';
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

QString FormatSizeKB(QStringView sizeText, const QLocale &locale)
{
    const uint64_t bytes = ParseSizeText(sizeText);
    if (bytes == 0)
        return QStringLiteral("0 KB");
    if (bytes <= uint64_t(kKB))
        return QStringLiteral("1 KB");
    // Integer rounding: exact for every size, where a double would not be.
    const uint64_t kb = bytes / kKB + (bytes % kKB >= kKB / 2 ? 1 : 0);
    return locale.toString(qulonglong(kb)) + QStringLiteral(" KB");
}

} // namespace tamso
