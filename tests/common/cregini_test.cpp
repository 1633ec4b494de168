/*
 * Checks the settings file code at two levels: functions that turn INI text into a value or into
 * new text, and the cRegINI object that applies them to a file. The tables fix the reading rules
 * and the exact bytes written, and a further test joins the two by reading back what was written.
 * The file tests use a temporary folder and look at what stays on disk after success and after
 * failure. An object needs a file name and a section name set before it can store a value.
 */
#include "common/cregini.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

using namespace tamso;

namespace {

// The marker for a file that can't be opened keeps that case apart from an empty file.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A failed ASSERT leaves just this helper, not the test that called it, though the test is still
// marked as failed.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

// No value and an empty value are different answers: nullopt lets a caller fall back to a default,
// an empty string doesn't. Where names occur twice the first one counts, for sections too: with
// [A], [B], [a], a key found only under the last is missing, because the search ends with the
// first section of that name.
TEST(cRegINI, ReadsValuesAsTheProfileRoutinesDo)
{
    struct Case {
        const char *name;
        QByteArray text;
        const char16_t *section;
        const char16_t *key;
        std::optional<QString> value;
    };
    const QString long300(300, u'x');
    // Two rows need care when edited. In "Windows-1252 value" the byte E9 is followed by a blank,
    // which is not valid UTF-8, so the text is read as Windows-1252, where 80 is the euro sign. In
    // "value cut at NUL" the length 14 is given by hand, since the literal would otherwise end at
    // the NUL.
    const Case cases[] = {
        {"plain", "[Main]\r\nKey=Value\r\n", u"Main", u"Key", QStringLiteral("Value")},
        {"case variants", "[Main]\r\nKey=Value\r\n", u"mAIN", u"KEY", QStringLiteral("Value")},
        {"missing section", "[Main]\r\nKey=Value\r\n", u"Other", u"Key", std::nullopt},
        {"missing key", "[Main]\r\nKey=Value\r\n", u"Main", u"Nope", std::nullopt},
        {"empty value is not missing", "[Main]\r\nKey=\r\n", u"Main", u"Key", QString()},
        {"blanks dropped", "[ Main ]\r\n\t Key  =  some value \t\r\n", u"Main", u"Key", QStringLiteral("some value")},
        {"double quotes dropped", "[A]\r\nk=\" padded \"\r\n", u"A", u"k", QStringLiteral(" padded ")},
        {"single quotes dropped", "[A]\r\nk='x'\r\n", u"A", u"k", QStringLiteral("x")},
        {"unmatched quotes kept", "[A]\r\nk=\"x'\r\n", u"A", u"k", QStringLiteral("\"x'")},
        {"lone quote kept", "[A]\r\nk=\"\r\n", u"A", u"k", QStringLiteral("\"")},
        {"equals inside value", "[A]\r\nk=b=c\r\n", u"A", u"k", QStringLiteral("b=c")},
        {"duplicate key: first wins", "[A]\r\nk=1\r\nK=2\r\n", u"A", u"k", QStringLiteral("1")},
        {"duplicate section: first wins", "[A]\r\nx=1\r\n[B]\r\n[a]\r\nk=3\r\n", u"A", u"k", std::nullopt},
        {"key in the next section", "[A]\r\nx=1\r\n[B]\r\nk=2\r\n", u"A", u"k", std::nullopt},
        {"key before any section", "k=1\r\n[A]\r\n", u"A", u"k", std::nullopt},
        {"comment line", "[A]\r\n;k=1\r\n", u"A", u"k", std::nullopt},
        {"line without equals", "[A]\r\nk\r\nk=2\r\n", u"A", u"k", QStringLiteral("2")},
        {"LF line ends", "[A]\nk=v\n", u"A", u"k", QStringLiteral("v")},
        {"no final line end", "[A]\r\nk=v", u"A", u"k", QStringLiteral("v")},
        {"file ends in CR", "[A]\r\nk=v\r", u"A", u"k", QStringLiteral("v")},
        {"unclosed section header", "[A\r\nk=v\r\n", u"A", u"k", QStringLiteral("v")},
        {"UTF-8 value", "[A]\r\nk=Caf\xc3\xa9\r\n", u"A", u"k", QStringLiteral("Caf\u00e9")},
        {"Windows-1252 value", "[A]\r\nk=Caf\xe9 \x80\r\n", u"A", u"k", QStringLiteral("Caf\u00e9 \u20ac")},
        {"value cut at NUL", QByteArray("[A]\r\nk=ab\0cd\r\n", 14), u"A", u"k", QStringLiteral("ab")},
        {"no length limit", "[A]\r\nk=" + long300.toUtf8() + "\r\n", u"A", u"k", long300},
        {"empty key never matches", "[A]\r\n=v\r\n", u"A", u"", std::nullopt},
        {"empty file", "", u"A", u"k", std::nullopt},
        {"byte-order mark", "\xEF\xBB\xBF[A]\r\nk=v\r\n", u"A", u"k", QStringLiteral("v")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadIniValue(c.text, QString::fromUtf16(c.section), QString::fromUtf16(c.key)), c.value);
    }
}

// The rows compare whole files, so a change to any untouched byte fails. A changed line takes the
// caller's spelling of the key and loses blanks around it. A new key goes behind the section's
// last line with content, before the blank lines that set off the next section. Line ends follow
// the file, and a file that starts out empty gets CR LF.
TEST(cRegINI, WritesByteExact)
{
    struct Case {
        const char *name;
        QByteArray before;
        const char16_t *section;
        const char16_t *key;
        // A view with a length, unlike the zero-terminated names, so that a row can pass a value
        // with a NUL in the middle.
        QStringView value;
        QByteArray after;
    };
    const Case cases[] = {
        {"new file", "", u"Main", u"Key", u"Value", "[Main]\r\nKey=Value\r\n"},
        {"in place, rest untouched", "; keep\r\n[Main]\r\n Key = old \r\nOther=1\r\n", u"Main", u"Key", u"new",
         "; keep\r\n[Main]\r\nKey=new\r\nOther=1\r\n"},
        {"case variant updates the stored key", "[Main]\r\nKey=old\r\n", u"MAIN", u"KEY", u"new",
         "[Main]\r\nKEY=new\r\n"},
        {"new key after the section's last line", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", u"A", u"z", u"3",
         "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
        {"new key in an empty section", "[A]\r\n[B]\r\n", u"A", u"z", u"3", "[A]\r\nz=3\r\n[B]\r\n"},
        {"new section at the end", "[A]\r\nx=1\r\n", u"B", u"y", u"2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"no final line end, same section", "[A]\r\nx=1", u"A", u"y", u"2", "[A]\r\nx=1\r\ny=2\r\n"},
        {"no final line end, new section", "[A]\r\nx=1", u"B", u"y", u"2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"file ends in CR: LF completes it", "[A]\r\nx=1\r", u"B", u"y", u"2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"LF file keeps LF", "[A]\nx=1\n", u"A", u"y", u"2", "[A]\nx=1\ny=2\n"},
        {"LF kept on the changed line", "[A]\nx=1\n", u"A", u"x", u"2", "[A]\nx=2\n"},
        {"duplicate key: first is changed", "[A]\r\nx=1\r\nx=2\r\n", u"A", u"x", u"9", "[A]\r\nx=9\r\nx=2\r\n"},
        {"duplicate section: first is changed", "[A]\r\n[B]\r\n[A]\r\nx=1\r\n", u"a", u"x", u"2",
         "[A]\r\nx=2\r\n[B]\r\n[A]\r\nx=1\r\n"},
        {"empty value", "[A]\r\nx=1\r\n", u"A", u"x", u"", "[A]\r\nx=\r\n"},
        {"UTF-8 out", "", u"A", u"Name", u"Caf\u00e9", "[A]\r\nName=Caf\xc3\xa9\r\n"},
        {"names trimmed", "", u" A ", u" k ", u"v", "[A]\r\nk=v\r\n"},
        {"value cut at NUL", "", u"A", u"k", QStringView(u"ab\0cd", 5), "[A]\r\nk=ab\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\nk=1\n", u"A", u"k", u"2", "\xEF\xBB\xBF[A]\nk=2\n"},
        {"blank at an end: quoted", "", u"A", u"k", u"/data/Backup ", "[A]\r\nk=\"/data/Backup \"\r\n"},
        {"quoted value: quoted again", "", u"A", u"k", u"'x'", "[A]\r\nk=\"'x'\"\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QByteArray> after =
            WriteIniValue(c.before, QString::fromUtf16(c.section), QString::fromUtf16(c.key), c.value);
        // Must be fatal: the next line dereferences the result, which is undefined when there is
        // none.
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(*after, c.after);
    }
}

// Whatever is written reads back as it was, also where reading drops blanks
// and quotes.
TEST(cRegINI, ValuesReadBackAsWritten)
{
    const QString values[] = {
        QStringLiteral("/data/Backup "), QStringLiteral(" lead"), QStringLiteral("\ttab\t"), QStringLiteral("  "),
        QStringLiteral("'80s'"), QStringLiteral("\"both\""), QStringLiteral("\"\""), QStringLiteral("\""),
        QStringLiteral("\"open"), QStringLiteral("a \"b\" c"), QStringLiteral(" \"x\" "), QStringLiteral("plain"),
        QString(),
    };
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        const std::optional<QByteArray> text = WriteIniValue("[A]\r\nk=1\r\n", u"A", u"k", value);
        ASSERT_TRUE(text.has_value());
        // Comparing with a filled optional also makes sure that the empty value comes back as
        // present and not as a missing key.
        EXPECT_EQ(ReadIniValue(*text, u"A", u"k"), std::optional<QString>(value));
    }
}

// Each row would change the structure of the file if it were written. A line feed in the value
// "a\n[Other]" would start a new section, an equals sign in the key would move the border between
// key and value, and a key starting with a semicolon would be read as a comment. The result is
// then no text at all, so a caller has nothing to save.
TEST(cRegINI, RefusesWhatCannotBeReadBack)
{
    struct Case {
        const char *name;
        const char16_t *section;
        const char16_t *key;
        const char16_t *value;
    };
    const Case cases[] = {
        {"CR LF in value", u"A", u"k", u"a\r\nb=1"},
        {"LF in value", u"A", u"k", u"a\n[Other]"},
        {"CR in value", u"A", u"k", u"a\rb"},
        {"empty key", u"A", u"", u"v"},
        {"equals in key", u"A", u"a=b", u"v"},
        {"line break in key", u"A", u"a\nb", u"v"},
        {"comment key", u"A", u";k", u"v"},
        {"bracket in section", u"A]B", u"k", u"v"},
        {"line break in section", u"A\nB", u"k", u"v"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WriteIniValue("[A]\r\nk=1\r\n", QString::fromUtf16(c.section), QString::fromUtf16(c.key),
                                   QString::fromUtf16(c.value)));
    }
}

TEST(cRegINI, FileRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tamso.ini"));

    cRegINI ini;
    ini.SetFileName(path);
    ini.SetAppName(QStringLiteral("General"));
    // The file doesn't exist yet; reading gives the default and is not an error.
    EXPECT_EQ(ini.GetINI(QStringLiteral("LastCatalog"), QStringLiteral("none")), QStringLiteral("none"));

    // More than 400 characters, to show that long paths are neither cut when stored nor when read.
    const QString longPath = QStringLiteral("/media/anna/") + QString(400, u'p') + QStringLiteral("/disc.tmc");
    EXPECT_TRUE(ini.SetINI(QStringLiteral("LastCatalog"), longPath));
    EXPECT_EQ(ReadAll(path), "[General]\r\nLastCatalog=" + longPath.toUtf8() + "\r\n");
    EXPECT_EQ(ini.GetINI(QStringLiteral("lastcatalog"), QStringLiteral("none")), longPath);

    ini.SetAppName(QStringLiteral("Recent"));
    // The same key exists under General, so getting the default shows that the search stays inside
    // the section set last.
    EXPECT_EQ(ini.GetINI(QStringLiteral("LastCatalog"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_TRUE(ini.SetINI(QStringLiteral("File1"), QString()));
    // A stored empty value wins over the default.
    EXPECT_EQ(ini.GetINI(QStringLiteral("File1"), QStringLiteral("default")), QString());

    // A refused value leaves the file exactly as it was.
    const QByteArray before = ReadAll(path);
    // The line breaks would turn one value into several lines, with a section header and a second
    // LastCatalog among them.
    EXPECT_FALSE(ini.SetINI(QStringLiteral("File2"), QStringLiteral("/tmp/a\n[General]\nLastCatalog=/etc/passwd")));
    EXPECT_EQ(ReadAll(path), before);
    ini.SetAppName(QStringLiteral("General"));
    EXPECT_EQ(ini.GetINI(QStringLiteral("LastCatalog")), longPath);
}

// The object is given the link, while content and permissions are checked on the file behind it.
// Putting a new file in the place of the link would leave the target with its old content, and a
// newly created file would not have the old permissions by itself.
TEST(cRegINI, ReplacingKeepsPermissionsAndLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("real.ini"));
    const QString link = dir.filePath(QStringLiteral("tamso.ini"));
    WriteAll(target, "[A]\r\nk=1\r\n");
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, mode));
    ASSERT_TRUE(QFile::link(target, link));

    cRegINI ini;
    ini.SetFileName(link);
    ini.SetAppName(QStringLiteral("A"));
    EXPECT_TRUE(ini.SetINI(QStringLiteral("k"), QStringLiteral("2")));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target) << "a linked settings file stays linked";
    EXPECT_EQ(ReadAll(target), "[A]\r\nk=2\r\n");
    // The mask leaves out the digit 0x0700, Qt's bits for the current user. Those are reported in
    // addition to the owner's bits and would make the comparison fail.
    EXPECT_EQ(QFile::permissions(target) & 0x7077, mode) << "owner, group and other bits kept";
}

// A failed write is reported by the return value. The cases go from no name at all, through a
// folder that doesn't exist and isn't created, to a path that is itself a folder.
TEST(cRegINI, FailedWritesSaySo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    cRegINI ini;
    ini.SetAppName(QStringLiteral("A"));
    EXPECT_FALSE(ini.SetINI(QStringLiteral("k"), QStringLiteral("v"))) << "no file name";

    ini.SetFileName(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    EXPECT_FALSE(ini.SetINI(QStringLiteral("k"), QStringLiteral("v")));

    ini.SetFileName(dir.path());
    EXPECT_FALSE(ini.SetINI(QStringLiteral("k"), QStringLiteral("v"))) << "a folder is not a settings file";

    if (geteuid() != 0) {
        const QString path = dir.filePath(QStringLiteral("locked.ini"));
        WriteAll(path, "[A]\r\nk=1\r\n");
        // Just the file is locked; its folder stays writable. Replacing the file by renaming
        // another over it would still be possible there, so the refusal has to respect the file's
        // own permissions.
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        ini.SetFileName(path);
        EXPECT_FALSE(ini.SetINI(QStringLiteral("k"), QStringLiteral("2")));
        EXPECT_EQ(ReadAll(path), "[A]\r\nk=1\r\n");
    }
}

// Separators at the end of the first part and at the start of the second are reduced to one, and
// one is added where there was none. A separator at the very end is kept, as in "/media/disc/".
// The backslashes are doubled in the source, so the first row joins parts with two each.
TEST(cRegINI, MakePathJoinsWithOneSeparator)
{
    EXPECT_EQ(cRegINI::MakePath(u"D:\\\\", u"\\\\sub", PathStyle::Windows), QStringLiteral("D:\\sub"));
    EXPECT_EQ(cRegINI::MakePath(u"D:", u"sub", PathStyle::Windows), QStringLiteral("D:\\sub"));
    EXPECT_EQ(cRegINI::MakePath(u"/media//", u"//disc/", PathStyle::Posix), QStringLiteral("/media/disc/"));
}
