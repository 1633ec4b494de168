/*
 * Converts between byte counts and the texts a user reads or types. Typed sizes pass through
 * LeadingNumber, are scaled by their unit and rounded twice to a 32-bit count. Sizes for display
 * take the largest unit that fits and are rounded to a whole number, grouped by the current
 * locale.
 */
#include "splitter/size_texts.h"

#include <QLocale>

#include <cfenv>
#include <cmath>

namespace tamso::splitter {

// The row order is the list order, and kOtherSizeIndex must stay one past the last row.
const std::array<PartSizePreset, 7> kPartSizePresets = {{
    {u"Floppy 5\u00BC'' - 1.20 MB", "1200", kUnitKB},
    {u"Floppy 3\u00BD'' - 1.44 MB", "1400", kUnitKB},
    {u"Floppy 3\u00BD'' - 2.88 MB", "2800", kUnitKB},
    {u"Zip 100 Disk - 100 MB", "100", kUnitMB},
    {u"Zip 250 Disk - 250 MB", "250", kUnitMB},
    {u"CD ROM - 650 MB", "650", kUnitMB},
    {u"CD ROM - 700 MB", "700", kUnitMB},
}};

double RoundTo(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::floor(x * scale + 0.5) / scale;
}

namespace {

// The leading "digits, at most one point" number of the text.
double LeadingNumber(const QString &text)
{
    QString number;
    bool seenPoint = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            number.append(c);
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            number.append(c);
        } else {
            break;
        }
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    return ok ? value : 0.0;
}

} // namespace

std::optional<qint32> SizeToBytes(const QString &text, int unit)
{
    double factor;
    switch (unit) {
    case kUnitBytes: factor = 1.0; break;
    case kUnitKB: factor = 1024.0; break;
    case kUnitMB: factor = 1024.0 * 1024.0; break;
    default: return 0;
    }
    // The first rounding can change the result: 0.504 bytes becomes 0.5 and then 0, where 0.504
    // rounded directly would give 1.
    const double value = RoundTo(LeadingNumber(text) * factor, 2);
    // Ties go to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
    const int oldMode = std::fegetround();
    // nearbyint follows the current rounding mode, so the mode is set for this one call and then
    // put back.
    std::fesetround(FE_TONEAREST);
    const double whole = std::nearbyint(value);
    std::fesetround(oldMode);
    // This must come before the cast, which is undefined for values out of range. 2047 MB still
    // fits; 2048 MB is 2147483648, one too many.
    if (!std::isfinite(whole) || whole > 2147483647.0 || whole < -2147483648.0)
        return std::nullopt;
    return static_cast<qint32>(whole);
}

QString GroupedNumber(qint64 value)
{
    QLocale locale;
    // Some locales, the C locale among them, leave separators out unless this option is cleared.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

QString FormatFileSize(qint64 bytes)
{
    struct Step {
        qint64 below;
        double divisor;
        const char *unit;
    };
    static constexpr Step steps[] = {
        {1024LL, 1.0, " Bytes"},
        {1048576LL, 1024.0, " KB"},
        {1073741824LL, 1048576.0, " MB"},
        {1099511627776LL, 1073741824.0, " GB"},
    };
    const char *unit = " TB";
    double divisor = 1099511627776.0;
    for (const Step &step : steps) {
        if (bytes < step.below) {
            unit = step.unit;
            divisor = step.divisor;
            break;
        }
    }
    // The unit is chosen before rounding, so 1536 bytes shows as 2 KB, but 1048575 bytes as 1,024
    // KB rather than 1 MB.
    const auto rounded = static_cast<qint64>(std::floor(static_cast<double>(bytes) / divisor + 0.5));
    return GroupedNumber(rounded) + QLatin1String(unit);
}

} // namespace tamso::splitter
