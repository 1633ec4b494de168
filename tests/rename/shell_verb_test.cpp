/*
 * Checks the desktop entry that offers the program for JPEG files. It goes from quoting the
 * program path, through the complete entry text, to writing the file under a data folder and
 * rewriting it when the program has moved.
 */
#include "platform/desktop_entry.h"
#include "rename/glimvane/shell_verb.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace glimvane;

TEST(ShellVerb, ExecLineKeepsAnyPathOneArgument)
{
    struct Row {
        QString path;
        QString exec;
    };
    // Two layers of escaping add up. Quoting puts one backslash before a quote, dollar sign or
    // backtick, and the entry file doubles each backslash, so a quote gets two in front and a
    // single backslash becomes four. A percent sign is doubled because it starts a field code such
    // as %f.
    const Row rows[] = {
        {"/opt/tamso/bin/glimvane", R"("/opt/tamso/bin/glimvane")"},
        {"/home/an na/bin/glimvane", R"("/home/an na/bin/glimvane")"},
        {R"(/x/"q"/glimvane)", R"("/x/\\"q\\"/glimvane")"},
        {"/x/$HOME/`id`/glimvane", R"("/x/\\$HOME/\\`id\\`/glimvane")"},
        {"/x/100%/glimvane", R"("/x/100%%/glimvane")"},
        {R"(/x/back\slash/glimvane)", R"("/x/back\\\\slash/glimvane")"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(tamso::DesktopExecArgument(row.path), row.exec);
    }
    EXPECT_EQ(ShellVerbEntry("/opt/t/glimvane"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Rename with Photo Rename\n"
                             "Exec=\"/opt/t/glimvane\" %f\nMimeType=image/jpeg;\nNoDisplay=true\nTerminal=false\n"));
}

TEST(ShellVerb, WrittenUnderTheDataHomeAndRepairedWhenMoved)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString file = home.path() + QStringLiteral("/applications/") + QLatin1String(kShellVerbFile);

    EXPECT_EQ(tamso::WriteDesktopEntry(kShellVerbFile, ShellVerbEntry("/a/glimvane"), home.path()),
              tamso::DesktopEntryWrite::Written);
    // The same text again must report that nothing was written.
    EXPECT_EQ(tamso::WriteDesktopEntry(kShellVerbFile, ShellVerbEntry("/a/glimvane"), home.path()),
              tamso::DesktopEntryWrite::Unchanged);
    RegisterShellVerb("/b/glimvane", home.path());
    QFile entry(file);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/b/glimvane\" %f"));

    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    EXPECT_EQ(tamso::UserDataHome(), home.path());
    // A relative XDG_DATA_HOME is ignored in favour of the default below the home folder.
    qputenv("XDG_DATA_HOME", "relative");
    EXPECT_TRUE(tamso::UserDataHome().endsWith(QStringLiteral("/.local/share")));
}
