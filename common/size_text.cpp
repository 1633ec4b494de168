#include "common/size_text.h"

#include <iterator>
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

double SizeSortKey(QStringView sizeText)
{
    const QStringView text = sizeText.trimmed();
    if (text.isEmpty())
        return 0.0;

    // The number: digits with "." and "," marks, and spaces or apostrophes
    // that only group digits.
    auto groupsOnly = [](char16_t c) {
        return c == u' ' || c == u'\u00a0' || c == u'\u202f' || c == u'\'' || c == u'\u2019';
    };
    // Read into a small buffer: keys are made for every row of a list, and a
    // size of more than 40 characters is no size.
    char16_t digits[40];
    qsizetype count = 0;
    qsizetype end = 0;
    qsizetype dots = 0;
    qsizetype commas = 0;
    qsizetype lastMark = -1;
    while (end < text.size()) {
        const char16_t c = text[end].unicode();
        if (c == u'.' || c == u',') {
            (c == u'.' ? dots : commas)++;
        } else if (groupsOnly(c) && end > 0 && end + 1 < text.size() && text[end + 1].isDigit()
                   && text[end - 1].isDigit()) {
            ++end;
            continue;
        } else if (c < u'0' || c > u'9') {
            break;
        }
        if (count == qsizetype(std::size(digits)))
            return kUnreadableSizeKey;
        if (c == u'.' || c == u',')
            lastMark = count;
        digits[count++] = c;
        ++end;
    }
    const QStringView number(digits, count);
    if (number.isEmpty() || lastMark == number.size() - 1 || lastMark == 0)
        return kUnreadableSizeKey;
    qsizetype decimalAt = -1;
    if (dots && commas)
        decimalAt = lastMark;
    else if (dots + commas == 1 && number.size() - lastMark - 1 != 3)
        decimalAt = lastMark;

    double value = 0.0;
    double scale = 0.0;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const char16_t c = number[i].unicode();
        if (i == decimalAt) {
            scale = 1.0;
            continue;
        }
        if (c == u'.' || c == u',') {
            // Grouping marks are the other mark, and none follows the decimal.
            if (decimalAt >= 0 && (i > decimalAt || c == number[decimalAt].unicode()))
                return kUnreadableSizeKey;
            continue;
        }
        if (scale > 0.0) {
            scale /= 10.0;
            value += (c - u'0') * scale;
        } else {
            value = value * 10.0 + (c - u'0');
        }
    }

    const QStringView unit = text.sliced(end).trimmed();
    struct UnitName {
        const char16_t *name;
        double bytes;
    };
    static constexpr UnitName kNames[] = {
        {u"", 1.0},           {u"b", 1.0},          {u"byte", 1.0},       {u"bytes", 1.0},
        {u"kb", double(kKB)}, {u"mb", double(kMB)}, {u"gb", double(kGB)}, {u"tb", double(kTB)},
    };
    for (const UnitName &u : kNames) {
        if (unit.compare(QStringView(u.name), Qt::CaseInsensitive) == 0)
            return value * u.bytes;
    }
    return kUnreadableSizeKey;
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
