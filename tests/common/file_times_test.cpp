/*
 * Checks the text form of a file's times: three records joined by ";" for creation, last access
 * and last write, each with eight fields split by commas. The fields are year, month, day of week,
 * day, hour, minute, second and millisecond. The tests write records to a temporary file with
 * SetFileTimes and read them back with GetFileTimes, so both directions are judged together. A
 * record that is zero or refused leaves its time as it was, which the tests show by first setting
 * known base times.
 */
#include "common/file_times.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamso;

namespace {

void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Index 0 is the creation time, 1 the last access and 2 the last write. The tests can index
// without a check for a missing file too, since that still gives three records.
QStringList Parts(const QString &path)
{
    return GetFileTimes(path).split(u';');
}

// The two base times differ in each of the eight fields, so swapped times or fields would show.
// The third field counts from Sunday as 0: 4 July 2010 was a Sunday.
const QString kBaseAccess = QStringLiteral("2010,7,0,4,12,30,15,250");
const QString kBaseWrite = QStringLiteral("2019,12,2,31,23,59,58,999");
const QString kZero = QString::fromLatin1(kZeroTimeText);

} // namespace

TEST(FileTimes, RoundTripToTheMillisecond)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    Touch(a);
    Touch(b);

    SetFileTimes(a, kZero + u';' + kBaseAccess + u';' + kBaseWrite);
    const QStringList fromA = Parts(a);
    ASSERT_EQ(fromA.size(), 3);
    EXPECT_EQ(fromA[1], kBaseAccess);
    EXPECT_EQ(fromA[2], kBaseWrite);

    // The text read from one file is valid input for another, so times can be copied without
    // taking the text apart.
    SetFileTimes(b, GetFileTimes(a));
    const QStringList fromB = Parts(b);
    EXPECT_EQ(fromB[1], fromA[1]);
    EXPECT_EQ(fromB[2], fromA[2]);
}

TEST(FileTimes, CreationTimeIsReadButNeverSet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f"));
    Touch(path);
    const QString created = Parts(path)[0];
    EXPECT_EQ(created.split(u',').size(), 8);
    // The creation record is a valid date, 1 January 2000, so it is passed over for its position
    // and not for its content.
    SetFileTimes(path, QStringLiteral("2000,1,6,1,0,0,0,0;") + kBaseAccess + u';' + kBaseWrite);
    EXPECT_EQ(Parts(path)[0], created);
}

TEST(FileTimes, FieldsAreLimitedAndBadRecordsLeaveTimesAlone)
{
    // A null access or write means that the base time set before the case must still be there.
    struct Case {
        const char *name;
        const char *text;
        const char *access;  // expected afterwards
        const char *write;
    };
    // Month 13 is capped to 12, but month 0 is not raised to 1 and the record is refused; the
    // other record is still applied. Halves go to the even neighbour: 10.5 gives 10, 1.5 and 2.5
    // both give 2, 0.5 gives 0 and 11.5 gives 12. The year 1500 and hour -1 are raised to 1601 and
    // 0, which makes the record the zero time, so nothing is set.
    const Case cases[] = {
        {"month 13 writes 12", ";2001,13,0,17,10,0,0,0;2001,5,4,17,10,0,0,0", "2001,12,1,17,10,0,0,0",
         "2001,5,4,17,10,0,0,0"},
        {"negative hour writes 0", ";2001,5,4,17,-3,0,0,0;2001,5,4,17,10,0,0,0", "2001,5,4,17,0,0,0,0",
         "2001,5,4,17,10,0,0,0"},
        {"minute, second and ms capped", ";2001,5,4,17,10,75,99,5000;2001,5,4,17,10,0,0,0",
         "2001,5,4,17,10,59,59,999", "2001,5,4,17,10,0,0,0"},
        {"day of week is ignored", ";2001,5,6,17,10,0,0,0;2001,5,123,17,10,0,0,0", "2001,5,4,17,10,0,0,0",
         "2001,5,4,17,10,0,0,0"},
        {"leading numbers and halves to even", ";2001x,5 ,4,17,10.5,1.5,2.5,0.5;2001,5,4,17,11.5,0,0,0",
         "2001,5,4,17,10,2,2,0", "2001,5,4,17,12,0,0,0"},
        {"two parts: write time left alone", ";2001,5,4,17,10,0,0,0", "2001,5,4,17,10,0,0,0", nullptr},
        {"zero time left alone", "1601,1,1,1,0,0,0,0;1601,1,1,1,0,0,0,0;1601,1,1,1,0,0,0,0", nullptr, nullptr},
        {"zero time by clamping left alone", ";1500,1,0,1,-1,0,0,0;", nullptr, nullptr},
        {"month 0 refused", ";2001,0,4,17,10,0,0,0;2001,5,4,17,10,0,0,0", nullptr, "2001,5,4,17,10,0,0,0"},
        {"31 February refused", ";2001,2,4,31,10,0,0,0;2004,2,0,29,0,0,0,0", nullptr, "2004,2,0,29,0,0,0,0"},
        {"garbage", "x;y;z", nullptr, nullptr},
        {"empty text", "", nullptr, nullptr},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f"));
    Touch(path);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the base times; otherwise a time left alone would show the
        // result of the case before.
        SetFileTimes(path, kZero + u';' + kBaseAccess + u';' + kBaseWrite);
        SetFileTimes(path, QString::fromLatin1(c.text));
        const QStringList parts = Parts(path);
        EXPECT_EQ(parts[1], c.access ? QString::fromLatin1(c.access) : kBaseAccess);
        EXPECT_EQ(parts[2], c.write ? QString::fromLatin1(c.write) : kBaseWrite);
    }
}

TEST(FileTimes, MissingFileGivesZeroTimesAndIsLeftAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("missing"));
    EXPECT_EQ(GetFileTimes(path), QStringList(3, kZero).join(u';'));
    SetFileTimes(path, kZero + u';' + kBaseAccess + u';' + kBaseWrite);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(FileTimes, SmallHelpers)
{
    EXPECT_EQ(ClampValue(13, 0, 12), 12);
    EXPECT_EQ(ClampValue(-3, 0, 23), 0);
    // The value is read as a signed 16-bit number: up to 32767 it stays, and from 32768 on 65536
    // is taken off, so 65535 becomes -1.
    EXPECT_EQ(UnsignedToInteger(32767), 32767);
    EXPECT_EQ(UnsignedToInteger(32768), -32768);
    EXPECT_EQ(UnsignedToInteger(65535), -1);
}
