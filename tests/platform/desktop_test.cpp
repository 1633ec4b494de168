#include "platform/desktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <memory>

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

// Without a file manager on the session bus, showing a folder falls back on
// xdg-open, which starts (and so "succeeds") even when no program takes
// folders: the answer must then be false so that the user is told.
TEST(Desktop, ShowingAFolderOrPropertiesWithoutAFileManagerIsNoSuccess)
{
    static int argc = 1;
    static char name[] = "desktop_test";
    static char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opened = bin.filePath(QStringLiteral("opened"));
    const auto script = [&](const char *file, const QByteArray &body) {
        QFile f(bin.filePath(QLatin1String(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QByteArray oldPath = qgetenv("PATH");
    const QByteArray oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    // No file manager answers: the bus is not there.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(bin.filePath(QStringLiteral("no-bus"))));
    script("xdg-open", "touch '" + QFile::encodeName(opened) + "'\nexit 3\n");
    struct Case {
        const char *name;
        QByteArray folderHandler; // what xdg-mime names for folders
        bool shown;
    } cases[] = {
        {"no program takes folders", "", false},
        {"a program takes folders", "echo files.desktop\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script("xdg-mime", c.folderHandler);
        EXPECT_EQ(CurrentDesktop().ShowFolder(bin.path()), c.shown);
        EXPECT_FALSE(CurrentDesktop().ShowProperties(bin.path()));
    }
    // The folder was handed to xdg-open, which runs on its own: it must have
    // done so, and it must be done before the folder goes, or its file stays.
    QDeadlineTimer deadline(20000);
    while (!QFileInfo::exists(opened) && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(QFileInfo::exists(opened));
    qputenv("PATH", oldPath);
    if (oldBus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus);
}
