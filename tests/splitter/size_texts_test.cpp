/*
 * Checks the conversions between size texts and byte counts, and the building of paths for parts
 * and batch files. The tables sit on the edges where rounding, unit or range changes, so a change
 * in any of these rules shows up as one named row or value.
 */
#include "splitter/part_names.h"
#include "splitter/size_texts.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace tamso::splitter;

namespace {

// Two kinds of bad input are kept apart: text that gives no size yields 0, while a size too large
// for qint32 yields nullopt. 2047.99 MB is 2147473162.24 bytes and still fits; 2048 MB is
// 2147483648, one more than qint32 holds.
TEST(SizeTexts, SizeToBytes)
{
    struct Row {
        const char *text;
        int unit;
        std::optional<qint32> bytes;
    } rows[] = {
        {"1.44", kUnitKB, 1475},     // 1474.56 rounds up
        {"1.5", kUnitKB, 1536},
        {"0.5", kUnitBytes, 0},      // halves go to the even neighbour
        {"1.5", kUnitBytes, 2},
        {"2.5", kUnitBytes, 2},
        {"0.4", kUnitBytes, 0},
        {"", kUnitKB, 0},
        {"abc", kUnitMB, 0},
        {"12abc", kUnitBytes, 12},   // reading stops at the first non-digit
        {"1.2.3", kUnitBytes, 1},    // at most one point
        {"-5", kUnitMB, 0},          // no sign: a pasted minus gives no size
        {"100", 3, 0},               // unknown unit
        {"2047.99", kUnitMB, 2147473162},
        {"2048", kUnitMB, std::nullopt},  // one past the largest count
        {"3000", kUnitMB, std::nullopt},
        {"99999999999999999999", kUnitBytes, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.text) + " unit " + std::to_string(row.unit));
        EXPECT_EQ(SizeToBytes(QString::fromUtf8(row.text), row.unit), row.bytes);
    }
}

TEST(SizeTexts, PresetsGiveTheirSizes)
{
    const qint32 expected[] = {1228800, 1433600, 2867200, 104857600, 262144000, 681574400, 734003200};
    // The presets are matched by position, so a new or moved one needs the same change in
    // expected; the count is asserted first to keep the loop inside the array.
    ASSERT_EQ(std::size(expected), kPartSizePresets.size());
    for (size_t i = 0; i < kPartSizePresets.size(); ++i) {
        const PartSizePreset &preset = kPartSizePresets[i];
        EXPECT_EQ(SizeToBytes(QString::fromLatin1(preset.sizeText), preset.unit), expected[i]) << i;
    }
    EXPECT_EQ(QString::fromUtf16(kPartSizePresets[1].itemText), QStringLiteral("Floppy 3\u00BD'' - 1.44 MB"));
}

TEST(SizeTexts, FormatFileSize)
{
    // The default locale belongs to the whole process, so the expected texts do not depend on the
    // machine's settings.
    QLocale::setDefault(QLocale::c());
    struct Row {
        qint64 bytes;
        const char *text;
    } rows[] = {
        {0, "0 Bytes"},
        {1023, "1,023 Bytes"},
        {1024, "1 KB"},
        {1536, "2 KB"},            // a half rounds up
        {1048575, "1,024 KB"},
        {1048576, "1 MB"},
        {1073741823, "1,024 MB"},
        {1073741824, "1 GB"},
        {1099511627775, "1,024 GB"},
        {1099511627776, "1 TB"},
        {5000000000000000, "4,547 TB"},
    };
    // The unit follows from the exact byte count, before rounding: 1048575 is below 1 MB and so
    // reads 1,024 KB. TB is the largest unit, which is why 5000000000000000 gives 4,547 TB.
    for (const Row &row : rows)
        EXPECT_EQ(FormatFileSize(row.bytes), QString::fromUtf8(row.text)) << row.bytes;
}

TEST(PartNames, Paths)
{
    struct Row {
        const char *path, *stripped;
    } rows[] = {
        {"/video/film.avi", "/video/film"},
        {"/video/film", "/video"},        // no extension: the file's folder
        {"/a.b/c", "/a.b"},               // a dot in a folder is no extension
        {"film.avi", "film"},
        {"/film", "/"},
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const QString path = QString::fromUtf8(row.path);
        EXPECT_EQ(StripExtension(path), QString::fromUtf8(row.stripped));
    }
    EXPECT_EQ(CombinePath(QStringLiteral("/d"), QStringLiteral("n")), QStringLiteral("/d/n"));
    EXPECT_EQ(CombinePath(QStringLiteral("/d/"), QStringLiteral("n")), QStringLiteral("/d/n"));
    // An empty folder still gets the slash, so the result lies in the root and not in the current
    // folder.
    EXPECT_EQ(CombinePath(QString(), QStringLiteral("n")), QStringLiteral("/n"));
    // The number goes after the full name, extension included.
    EXPECT_EQ(PartPath(QStringLiteral("/d/film.avi"), 12), QStringLiteral("/d/film.avi.12"));
    EXPECT_EQ(BatchPath(QStringLiteral("/d/film.avi")), QStringLiteral("/d/film.avi.bat"));
}

} // namespace
