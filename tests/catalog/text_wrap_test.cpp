/*
 * Checks the breaking of long text at a delimiter, the sorting of string lists, and the text
 * blocks of a report log. The log tests write into memory buffers with a fixed date and locale, so
 * that whole lines can be compared. Wrapping and the log meet where a long catalog path is spread
 * over two lines of the header.
 */
#include "catalog/report_log.h"
#include "catalog/text_wrap.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace tamso {
namespace {

// A line ends behind a delimiter, which stays on it, and takes as many pieces as the width allows.
// In the first row "C:\Programs\" is exactly 12 characters and fits, while "Catalogs\Music\" would
// be 15, so those two are separated. A piece that is too long by itself is kept whole.
TEST(WrapText, Table)
{
    struct Case {
        const char *name;
        QString text;
        QChar delimiter;
        int width;
        bool wrapped;
        QStringList lines;
    } cases[] = {
        {"the documented example", "C:\\Programs\\Catalogs\\Music\\disc.tmc", '\\', 12, true,
         {"C:\\Programs\\", "Catalogs\\", "Music\\", "disc.tmc"}},
        {"fits the width", "C:\\short\\", '\\', 45, false, {"untouched"}},
        {"exactly the width", "abc/def", '/', 7, false, {"untouched"}},
        {"word longer than the width stands alone", "/a/averyveryverylongname/b", '/', 6, true,
         {"/a/", "averyveryverylongname/", "b"}},
        {"last word on its own line", "/home/anna/x.tmc", '/', 12, true, {"/home/anna/", "x.tmc"}},
        {"paragraphs never run together", "one two\r\nthree", ' ', 5, true, {"one ", "two", "three"}},
        {"empty paragraph gives an empty line", "alpha beta\r\n\r\ngamma", ' ', 6, true,
         {"alpha ", "beta", "", "gamma"}},
    };
    for (const Case &c : cases) {
        // The marker shows that the output list is left alone when the function returns false, so
        // a caller must then use the original text.
        QStringList lines{"untouched"};
        EXPECT_EQ(WrapText(c.text, c.delimiter, c.width, lines), c.wrapped) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// Element 0 keeps its place whatever it holds; sorting starts at index 1 and ignores case. In the
// paired form the values follow their keys: "a" carried "3", so "3" moves up to index 1 with it.
TEST(SortStrings, KeepsElementZeroAndPairs)
{
    QStringList texts{"zebra", "Beta", "alpha"};
    SortStrings(texts);
    EXPECT_EQ(texts, QStringList({"zebra", "alpha", "Beta"}));
    QStringList keys{"head", "b", "C", "a"}, values{"0", "1", "2", "3"};
    SortStringPairs(keys, values);
    EXPECT_EQ(keys, QStringList({"head", "a", "b", "C"}));
    EXPECT_EQ(values, QStringList({"0", "3", "1", "2"}));
}

// Expects the bytes to end with CR LF. The split then yields one empty piece behind the last line
// end, and that one is removed so that real empty lines still count.
QStringList Lines(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split("\r\n");
    lines.removeLast(); // after the final CR LF
    return lines;
}

TEST(ReportLog, HeaderBlocks)
{
    LogHeaderContext context;
    context.versionText = "1.0";
    context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // A fixed moment and locale, since the generated line would otherwise change with the clock
    // and the machine.
    context.now = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString rule(80, '-');
    // No time-zone name after the time.
    const QString generated = "    Generated:                    3/5/24 2:07:09 PM";

    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    WriteLogHeader(plain, "Search Report", false, context);
    EXPECT_EQ(Lines(plain.data()), QStringList({"*** Tamsorin 1.0 Log ***", rule, "", "<<< General >>>", rule, "",
                                                "    Name:                         Search Report", generated, "", "",
                                                "<<< Details >>>", rule, ""}));

    // The flag adds the catalog and volume lines, which stand at index 8 and 9, behind the seven
    // lines up to the name and the generated line. No catalog has been set yet, so both read
    // "n/a".
    QBuffer none;
    none.open(QIODevice::WriteOnly);
    WriteLogHeader(none, "Verify Catalog Report", true, context);
    EXPECT_EQ(Lines(none.data()).mid(8, 2), QStringList({"    Catalog:                      n/a",
                                                          "    Volume:                       n/a"}));

    // The whole path has 59 characters and is broken behind its last slash, after 44. The rest is
    // indented by 34 blanks, the column where the values begin, and pushes the volume down to
    // index 10.
    context.catalogPath = "/home/anna/Documents/Catalogs/Holidays/2019/summer-disc.tmc";
    context.volumeLabel = "DISC01";
    QBuffer open;
    open.open(QIODevice::WriteOnly);
    WriteLogHeader(open, "Verify Catalog Report", true, context);
    const QString indent(34, ' ');
    EXPECT_EQ(Lines(open.data()).mid(8, 3),
              QStringList({"    Catalog:                      /home/anna/Documents/Catalogs/Holidays/2019/",
                           indent + "summer-disc.tmc", "    Volume:                       DISC01"}));

    QBuffer tail;
    tail.open(QIODevice::WriteOnly);
    WriteLogAborted(tail);
    WriteLogFooter(tail);
    EXPECT_EQ(Lines(tail.data()), QStringList({"", "    Aborted.", "", "", rule, "*** End of Log ***", ""}));
}

} // namespace
} // namespace tamso
