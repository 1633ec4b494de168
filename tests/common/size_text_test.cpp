/*
 * Checks both directions of size handling: byte counts written as text by FormatSize and
 * FormatSizeKB, and texts read back by ParseSizeText and SizeSortKey. The tables pair an English
 * with a German result, because the two locales swap the grouping and decimal marks. The last test
 * joins the directions and feeds what FormatSize writes into SizeSortKey, to see that sorting by
 * the text keeps the order of the bytes.
 */
#include "common/size_text.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tamso;

namespace {

const QLocale kEnglish(QStringLiteral("en_US"));
const QLocale kGerman(QStringLiteral("de_DE"));

} // namespace

// Two decimals hide small steps: 1025 / 1024 = 1.00098 still reads 1.00 KB, and one byte short of
// 1 GiB rounds up to 1,024.00 MB.
TEST(SizeText, FormatSizeAtUnitBoundaries)
{
    struct Case {
        int64_t bytes;
        const char *english;
        const char *german;
    };
    const Case cases[] = {
        {0, "0 bytes", "0 bytes"},
        {1023, "1,023 bytes", "1.023 bytes"},
        {1024, "1.00 KB", "1,00 KB"},
        {1025, "1.00 KB", "1,00 KB"},
        {1536, "1.50 KB", "1,50 KB"},
        // The KB range ends at 1 MiB inclusive, the MB range one byte short
        // of 1 GiB.
        {1048576, "1,024.00 KB", "1.024,00 KB"},
        {1048577, "1.00 MB", "1,00 MB"},
        {(int64_t(1) << 30) - 1, "1,024.00 MB", "1.024,00 MB"},
        {int64_t(1) << 30, "1.00 GB", "1,00 GB"},
        {(int64_t(1) << 40) - 1, "1,024.00 GB", "1.024,00 GB"},
        {int64_t(1) << 40, "1.00 TB", "1,00 TB"},
        {int64_t(5000) << 40, "5,000.00 TB", "5.000,00 TB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FormatSize(c.bytes, kEnglish), QString::fromUtf8(c.english));
        EXPECT_EQ(FormatSize(c.bytes, kGerman), QString::fromUtf8(c.german));
    }
}

// A nonzero size below 1 KB shows as 1 KB instead of 0. Above that the nearest KB counts: 1535 /
// 1024 = 1.499 gives 1, 1536 / 1024 = 1.5 gives 2. Grouping marks are skipped, so "1.234.567" is
// 1234567 / 1024 = 1205.6, shown as 1206.
TEST(SizeText, FormatSizeKBReadsDigitsOfAnyLocale)
{
    struct Case {
        const char16_t *sizeText;
        const char *english;
        const char *german;
    };
    const Case cases[] = {
        {u"0", "0 KB", "0 KB"},
        {u"", "0 KB", "0 KB"},
        {u"not a number", "0 KB", "0 KB"},
        {u"1", "1 KB", "1 KB"},
        {u"1023", "1 KB", "1 KB"},
        {u"1024", "1 KB", "1 KB"},
        {u"1025", "1 KB", "1 KB"},
        {u"1535", "1 KB", "1 KB"},
        {u"1536", "2 KB", "2 KB"},
        {u"1048576", "1,024 KB", "1.024 KB"},
        {u"1073741823", "1,048,576 KB", "1.048.576 KB"},
        {u"1099511627776", "1,073,741,824 KB", "1.073.741.824 KB"},
        // Stored with the grouping of whichever locale wrote the catalog.
        {u"1,234,567", "1,206 KB", "1.206 KB"},
        {u"1.234.567", "1,206 KB", "1.206 KB"},
        {u"1\u00a0234\u00a0567", "1,206 KB", "1.206 KB"},
        // Only ASCII digits count.
        {u"\u0661\u0662\u0663\u0664", "0 KB", "0 KB"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.sizeText);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(FormatSizeKB(text, kEnglish), QString::fromUtf8(c.english));
        EXPECT_EQ(FormatSizeKB(text, kGerman), QString::fromUtf8(c.german));
    }
}

// The second value is one above the 64-bit maximum and would wrap to 0, which would make a huge
// size look empty.
TEST(SizeText, ParseSaturatesInsteadOfWrapping)
{
    EXPECT_EQ(ParseSizeText(u"18446744073709551615"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(ParseSizeText(u"18446744073709551616"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(ParseSizeText(u"99999999999999999999999999"), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(ParseSizeText(u"12 345"), 12345u);
}

// With two different marks the last one is the decimal mark. A single mark before exactly three
// digits groups, so "1,234 KB" is 1234 KB, while "650,25 MB" and "0.9835 TB" are fractions.
TEST(SizeText, SortKeyReadsEveryUnitAndBothDecimalMarks)
{
    constexpr double KB = 1024.0, MB = KB * 1024, GB = MB * 1024, TB = GB * 1024;
    struct Case {
        const char16_t *text;
        double key;
    } cases[] = {
        {u"", 0},
        {u"   ", 0},
        {u"0 bytes", 0},
        {u"999 bytes", 999},
        {u"1,000 bytes", 1000},
        {u"1.000 bytes", 1000}, // German grouping
        {u"999 KB", 999 * KB},
        {u"1,234 KB", 1234 * KB},
        {u"1,024.00 KB", 1024 * KB},
        {u"1.024,00 KB", 1024 * KB},
        {u"650.25 MB", 650.25 * MB},
        {u"650,25 MB", 650.25 * MB},
        {u"1.20 GB", 1.2 * GB},
        {u"1,2 GB", 1.2 * GB},
        {u"0.9835 TB", 0.9835 * TB},
        {u"1\u202f234,56 KB", 1234.56 * KB}, // French grouping
        {u"12 kb", 12 * KB},
        {u"4096", 4096},
        {u"  7 MB  ", 7 * MB},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        // The tolerance is relative, so a key of 0 must match exactly.
        EXPECT_NEAR(SizeSortKey(text), c.key, c.key * 1e-12);
    }
    // Blank text sorts as 0, but text that cannot be read gets a key of its own.
    for (const char16_t *unreadable : {u"KB", u"abc", u"12 parsecs", u"1.5.", u",5 KB", u"1,234.5.6 KB"}) {
        SCOPED_TRACE(QString::fromUtf16(unreadable).toStdString());
        EXPECT_EQ(SizeSortKey(QString::fromUtf16(unreadable)), kUnreadableSizeKey);
    }
}

TEST(SizeText, SortKeyOrdersWhatFormatSizeWritesInAnyLocale)
{
    const int64_t sizes[] = {0, 1, 999, 1000, 1023, 1024, 1536, 999'999, 1 << 20, (1 << 20) + 1, 650'250'000,
                             1'288'490'189, int64_t(1) << 40, int64_t(3) << 40};
    for (const QLocale &locale : {kEnglish, kGerman, QLocale(QStringLiteral("fr_FR"))}) {
        double previous = -1;
        for (int64_t bytes : sizes) {
            const QString text = FormatSize(bytes, locale);
            SCOPED_TRACE(text.toStdString());
            const double key = SizeSortKey(text);
            // 1 MiB is written "1,024.00 KB" and one byte more "1.00 MB"; both read back as
            // 1048576, hence equal keys are allowed.
            EXPECT_GE(key, previous) << "sizes written with two decimals may meet, never cross";
            EXPECT_NEAR(key, double(bytes), double(bytes) * 0.005 + 0.5);
            previous = key;
        }
    }
}
