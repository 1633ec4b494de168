#include "platform/desktop.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace tamso;

// The file must stay one argument whatever it contains, in the place the
// entry's field code asks for.
TEST(Desktop, ExpandDesktopExecKeepsTheFileOneArgument)
{
    const QString file = QStringLiteral("/tmp/a \"b\" $c;rm -rf ~");
    struct Row {
        const char *exec;
        QStringList expected;
    } rows[] = {
        {"gedit %U", {"gedit", QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)}},
        {"mousepad %F", {"mousepad", file}},
        {"kate -b %f", {"kate", "-b", file}},
        {"editor", {"editor", file}},
        {"\"/opt/my editor/bin/ed\" --name=\"x\\\"y\" %f %i %%", {"/opt/my editor/bin/ed", "--name=x\"y", file, "%"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.exec);
        EXPECT_EQ(ExpandDesktopExec(QString::fromUtf8(row.exec), file), row.expected);
    }
}

TEST(Desktop, RecordingDesktopReplacesTheSystemOne)
{
    RecordingDesktop fake;
    SetDesktop(&fake);
    EXPECT_EQ(CurrentDesktop().Open("/x"), OpenResult::Opened);
    CurrentDesktop().ShowFolder("/d");
    SetDesktop(nullptr);
    EXPECT_EQ(fake.calls, (QStringList{"Open /x", "ShowFolder /d"}));
    EXPECT_NE(&CurrentDesktop(), &fake);
}
