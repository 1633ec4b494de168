// Starting programs and opening links always goes through the Desktop
// layer, whose recording fake receives every request unchanged: no test
// starts a real program.
#include "common/message_sink.h"
#include "common/shell_ops.h"
#include "platform/desktop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tamso {
namespace {

// Both kinds of message go into one list, so a single check for emptiness shows that nothing at
// all was reported.
class SilentSink : public MessageSink {
public:
    void ShowError(const QString &text) override { errors << text; }
    void ShowWarning(const QString &text) override { errors << text; }
    QStringList errors;
};

// Googletest builds a new fixture for each test, so the recorded calls start out empty. SetDesktop
// gets a pointer to a member here, and TearDown takes it back before that member is destroyed.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override { SetDesktop(&desktop); }
    void TearDown() override { SetDesktop(nullptr); }
    RecordingDesktop desktop;
    SilentSink sink;
};

TEST_F(Launcher, ProgramsAndLinksReachTheDesktopUnchanged)
{
    // A shell would expand "$HOME" and "$(reboot)", split at the blanks and end the command at
    // ";". Equal texts on the other side show that nothing read them that way, and the empty
    // argument must survive as an entry of its own.
    const QString program = "/opt/My Programs/split $HOME;ls";
    const QStringList arguments{"/data/two words.bin", "$(reboot)", "a;b", "\"quoted\"", "", "-n"};
    ASSERT_TRUE(CurrentDesktop().StartProgram(program, arguments));
    ASSERT_EQ(desktop.starts.size(), 1);
    EXPECT_EQ(desktop.starts[0].program, program);
    EXPECT_EQ(desktop.starts[0].arguments, arguments);

    const char *links[] = {
        "https://www.example.com/search?q=a%20b&lang=en#results",
        "mailto:help@example.com?subject=Tamsorin&body=a#b",
        "https://example.com/?q=$x;y",
    };
    for (const char *link : links)
        EXPECT_TRUE(CurrentDesktop().OpenUrl(QString::fromUtf8(link)));
    // The calls list holds one text per request in order of arrival, whatever its kind. A start
    // appears there with its program only; its arguments are kept in starts.
    EXPECT_EQ(desktop.calls, QStringList({"StartProgram " + program, QString("OpenUrl ") + links[0],
                                          QString("OpenUrl ") + links[1], QString("OpenUrl ") + links[2]}));
}

TEST_F(Launcher, ShellOpenStartsProgramsAndOpensEverythingElse)
{
    QTemporaryDir dir;
    // A compiled program is started even without arguments (the companion
    // programs of the Extras menu); an executable script or document is
    // opened with its program, not run.
    const QString elf = QStandardPaths::findExecutable("true");
    ASSERT_FALSE(elf.isEmpty());
    const QString program = dir.path() + "/tool $1; x";
    // A copy of a real compiled program gives the file genuine binary content, under a name full
    // of characters that a shell would act on.
    ASSERT_TRUE(QFile::copy(elf, program));
    const QString script = dir.path() + "/run.sh";
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho hi\n");
    }
    // The script and the picture both get the execute permission, so that permission alone cannot
    // mark a program: IsProgramFile has to tell them apart by something else.
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    const QString picture = dir.path() + "/photo.jpg";
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xff\xd8\xff\xe0");
    }
    QFile::setPermissions(picture, QFile::permissions(picture) | QFile::ExeOwner);

    EXPECT_TRUE(IsProgramFile(program));
    EXPECT_FALSE(IsProgramFile(script));
    EXPECT_FALSE(IsProgramFile(picture));

    // A bare name is joined to the folder, while the full path of the picture comes with an empty
    // folder. The last call goes to StartProgram although the test made no file at
    // "/opt/tools/viewer"; it is the one call with an argument, which stays a single entry despite
    // its blank.
    ShellOpen("tool $1; x", {}, dir.path(), &sink);
    ShellOpen("run.sh", {}, dir.path(), &sink);
    ShellOpen(picture, {}, QString(), &sink);
    ShellOpen("viewer", {"/media/disc/read me.nfo"}, "/opt/tools", &sink);
    EXPECT_EQ(desktop.calls, QStringList({"StartProgram " + program, "Open " + script, "Open " + picture,
                                          "StartProgram /opt/tools/viewer"}));
    ASSERT_EQ(desktop.starts.size(), 2);
    EXPECT_TRUE(desktop.starts[0].arguments.isEmpty());
    EXPECT_EQ(desktop.starts[1].arguments, QStringList{"/media/disc/read me.nfo"});
    EXPECT_EQ(desktop.starts[1].folder, "/opt/tools");
    EXPECT_TRUE(sink.errors.isEmpty());
}

TEST(SystemDesktop, OpensOnlyLinksAsLinks)
{
    // Texts that are no link are refused before anything is started.
    SetDesktop(nullptr);
    for (const char *text : {"", "notes.txt", "/etc/passwd", "file:///etc/passwd", "-h", "C:\\x", "https//x"})
        EXPECT_FALSE(CurrentDesktop().OpenUrl(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(CurrentDesktop().StartProgram(QString(), {"x"}));
}

} // namespace
} // namespace tamso
