/*
 * Pins the batch text that joins split parts, byte for byte, and the rule for the names that may
 * go into it. Short joins are compared with literal text. The long one is read back through
 * JoinOrder instead, so that what counts is the sequence of parts and the length of each line, not
 * where the lines are divided. The last test then only has to compare the bytes JoinBatchFile
 * writes with what JoinBatchText returns.
 */
#include "splitter/join_batch_file.h"

#include "batch_simulator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamso::splitter;
using tamso::splitter::testing::BatchLines;
using tamso::splitter::testing::JoinOrder;

namespace {

TEST(JoinBatchFile, GoldenText)
{
    struct Row {
        const char *name;
        const char *fileName;
        qint64 parts;
        bool deleteAfterJoin;
        const char *text;
    } rows[] = {
        {"plain, three parts", "film.avi", 3, false,
         "@echo off\r\necho:\r\necho Assembling files ...\r\necho:\r\n"
         "copy /b \"film.avi.1\"+\"film.avi.2\"+\"film.avi.3\" \"film.avi\"\r\n"},
        {"one part", "film.avi", 1, false,
         "@echo off\r\necho:\r\necho Assembling files ...\r\necho:\r\n"
         "copy /b \"film.avi.1\" \"film.avi\"\r\n"},
        {"delete after a join that succeeded", "film.avi", 3, true,
         "@echo off\r\necho:\r\necho Assembling files ...\r\necho:\r\n"
         "copy /b \"film.avi.1\"+\"film.avi.2\"+\"film.avi.3\" \"film.avi\"\r\n"
         "for %%F in (\"film.avi\") do if not \"%%~zF\"==\"3000000\" exit /b 1\r\n"
         "del \"film.avi.1\"\r\ndel \"film.avi.2\"\r\ndel \"film.avi.3\"\r\ndel \"film.avi.bat\"\r\n"},
        {"spaces", "my holiday film.avi", 2, true,
         "@echo off\r\necho:\r\necho Assembling files ...\r\necho:\r\n"
         "copy /b \"my holiday film.avi.1\"+\"my holiday film.avi.2\" \"my holiday film.avi\"\r\n"
         "for %%F in (\"my holiday film.avi\") do if not \"%%~zF\"==\"3000000\" exit /b 1\r\n"
         "del \"my holiday film.avi.1\"\r\ndel \"my holiday film.avi.2\"\r\ndel \"my holiday film.avi.bat\"\r\n"},
        {"percent signs are doubled", "100%PATH%.zip", 2, true,
         "@echo off\r\necho:\r\necho Assembling files ...\r\necho:\r\n"
         "copy /b \"100%%PATH%%.zip.1\"+\"100%%PATH%%.zip.2\" \"100%%PATH%%.zip\"\r\n"
         "for %%F in (\"100%%PATH%%.zip\") do if not \"%%~zF\"==\"3000000\" exit /b 1\r\n"
         "del \"100%%PATH%%.zip.1\"\r\ndel \"100%%PATH%%.zip.2\"\r\ndel \"100%%PATH%%.zip.bat\"\r\n"},
        {"single quotes and operators stay inert in quotes", "Bob's a&b (1)^.iso", 2, false,
         "@echo off\r\necho:\r\necho Assembling files ...\r\necho:\r\n"
         "copy /b \"Bob's a&b (1)^.iso.1\"+\"Bob's a&b (1)^.iso.2\" \"Bob's a&b (1)^.iso\"\r\n"},
        {"a name outside ASCII switches the console to UTF-8", "caf\xc3\xa9.avi", 2, false,
         "@echo off\r\nchcp 65001 >nul\r\necho:\r\necho Assembling files ...\r\necho:\r\n"
         "copy /b \"caf\xc3\xa9.avi.1\"+\"caf\xc3\xa9.avi.2\" \"caf\xc3\xa9.avi\"\r\n"},
    };
    // Each row passes 3000000 as the size of the whole file, but the number shows up only in the
    // rows that delete: there the guard line compares it with the joined file and leaves before
    // the first del if they differ.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.fileName);
        ASSERT_TRUE(NameFitsJoinBatch(name));
        EXPECT_EQ(JoinBatchText(name, row.parts, 3000000, row.deleteAfterJoin), QByteArray(row.text));
    }
}

TEST(JoinBatchFile, NamesThatCannotBeQuoted)
{
    const char *refused[] = {"say \"hi\".avi", "a*.avi", "what?.avi", "a\\b.avi", "c:x.avi",
                             "a<b.avi", "a>b.avi", "a|b.avi", "two\nlines.avi", "cr\r.avi", ""};
    for (const char *name : refused)
        EXPECT_FALSE(NameFitsJoinBatch(QString::fromUtf8(name))) << name;
    // A percent sign is accepted because the text doubles it, and the operators because they stand
    // inside quotes.
    const char *accepted[] = {"film.avi", "100%.avi", "a&b^c!(1).avi", "Bob's.avi", "caf\xc3\xa9"};
    for (const char *name : accepted)
        EXPECT_TRUE(NameFitsJoinBatch(QString::fromUtf8(name))) << name;
}

// A 700 MB file in floppy parts needs hundreds of names: no line may pass
// the interpreter's limit, and the lines together join every part in order.
TEST(JoinBatchFile, LongJoinIsContinuedInOrder)
{
    // The name is 90 characters long, so 600 quoted sources take about 58,000 characters, far more
    // than one command line can hold.
    const QString name = QStringLiteral("A rather long recording name from the archive %1.wav")
                             .arg(QString(40, u'x'));
    const qint64 parts = 600;
    const QByteArray text = JoinBatchText(name, parts, 123, true);
    int copyLines = 0;
    // BatchLines also checks that each line ends in CR LF and strips both, so the size compared
    // here is that of the command alone.
    for (const QByteArray &line : BatchLines(text)) {
        EXPECT_LE(line.size(), kLongestBatchLine);
        copyLines += line.startsWith("copy /b ");
    }
    // With a single copy line the test would pass without trying a continued join.
    EXPECT_GT(copyLines, 1);

    QString target;
    // JoinOrder drops the target that leads each later copy, which leaves only the parts.
    const QStringList order = JoinOrder(text, &target);
    EXPECT_EQ(target, name);
    ASSERT_EQ(order.size(), parts);
    for (qint64 k = 1; k <= parts; ++k)
        EXPECT_EQ(order[k - 1], name + u'.' + QString::number(k));
}

TEST(JoinBatchFile, WritesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("film.avi.bat"));
    // An empty string means success; on failure JoinBatchFile returns a text instead.
    EXPECT_EQ(JoinBatchFile(path, QStringLiteral("film.avi"), 2, 10, false), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), JoinBatchText(QStringLiteral("film.avi"), 2, 10, false));
    // The folder "missing" does not exist and is not created for the batch file, so this call has
    // to report a failure.
    EXPECT_FALSE(JoinBatchFile(dir.filePath(QStringLiteral("missing/x.bat")),
                               QStringLiteral("x"), 2, 10, false).isEmpty());
}

} // namespace
