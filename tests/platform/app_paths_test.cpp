/*
 * Checks where settings and temporary files are kept, which leftover temporary folders may be
 * deleted, and how twips round to pixels. The tests use real folders inside a QTemporaryDir and
 * steer the code through environment variables, which belong to the whole process, so each must be
 * set before the call that reads it. The private temporary folder is process-wide state too:
 * repeated calls give the same path until RemovePrivateTempFolder, after which the next call makes
 * a new one. The cleanup test derives its owner lines from the one MarkTempFolderOwner writes for
 * this process, changing one field or more per case.
 */
#include "platform/app_paths.h"
#include "platform/twips.h"
#include "tests/fault_child.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tamso;

TEST(AppPaths, SettingsFolderFollowsXdgOrPortableMarker)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString program = home.path() + QStringLiteral("/bin/");
    QDir().mkpath(program);

    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/cfg")).toUtf8());
    EXPECT_FALSE(IsPortableInstall(program));
    const QString settings = SettingsFolder(program, false);
    EXPECT_EQ(settings, home.path() + QStringLiteral("/cfg/tamso/"));
    // The test made neither cfg nor tamso, so SettingsFolder itself must have created both levels.
    EXPECT_TRUE(QFileInfo(settings).isDir());

    QFile marker(program + QLatin1String(kPortableMarker));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_TRUE(IsPortableInstall(program));
    // XDG_CONFIG_HOME is still set here, and the portable flag must win over it.
    EXPECT_EQ(SettingsFolder(program, true), program);

    // A relative XDG_CONFIG_HOME is invalid by the freedesktop rules.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", "relative/cfg");
    // HOME points into the temporary folder, so the fallback lands there and not in the real home
    // of whoever runs the test.
    EXPECT_EQ(SettingsFolder(program, false), QDir::homePath() + QStringLiteral("/.config/tamso/"));
}

TEST(AppPaths, PrivateTempFolderIsOwnAndRemoved)
{
    const QString temp = PrivateTempFolder();
    ASSERT_FALSE(temp.isEmpty());
    EXPECT_TRUE(temp.endsWith(u'/'));
    EXPECT_EQ(PrivateTempFolder(), temp) << "one folder per process";
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(temp).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // With a file inside, a plain rmdir would fail, so the removal has to take the contents as
    // well.
    QFile file(temp + QStringLiteral("TMQ1.tmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    RemovePrivateTempFolder();
    EXPECT_FALSE(QFileInfo::exists(temp));
}

// A program killed (or crashed) leaves its private folder behind; the next
// program that makes its own removes the folders whose process has ended,
// and nothing else.
TEST(AppPaths, FoldersOfEndedProgramsAreRemovedAndNoOtherOnes)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const auto folder = [&](const QString &name) {
        const QString path = root.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        QFile temp(path + QStringLiteral("/TMQ1.tmp"));
        EXPECT_TRUE(temp.open(QIODevice::WriteOnly));
        return path;
    };
    // ASSERT macros need a function returning void, which this lambda is; the one above returns a
    // path and so uses EXPECT.
    const auto owner = [&](const QString &path, const QByteArray &line) {
        QFile file(path + QStringLiteral("/.owner"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(line);
    };
    // This process's own line, to make the others from.
    const QString mine = folder(QStringLiteral("tamso-mine00"));
    ASSERT_TRUE(MarkTempFolderOwner(mine));
    QFile mineOwner(mine + QStringLiteral("/.owner"));
    ASSERT_TRUE(mineOwner.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = mineOwner.readAll().trimmed().split(' ');
    ASSERT_EQ(fields.size(), 4);
    const auto line = [&](const QByteArray &pid, const QByteArray &start, const QByteArray &boot,
                          const QByteArray &ns) { return pid + ' ' + start + ' ' + boot + ' ' + ns + '\n'; };

    // A child that ends without tidying up, as a killed program does.
    const test::ChildReport child = test::RunInChild([&] {
        QTemporaryDir own(root.filePath(QStringLiteral("tamso-XXXXXX")));
        // Otherwise the destructor would delete the folder as the lambda returns, leaving nothing
        // for the sweep to find.
        own.setAutoRemove(false);
        MarkTempFolderOwner(own.path());
        return own.path().toStdString();
    });
    ASSERT_TRUE(child.ran);
    const QString killed = QString::fromStdString(child.words);
    // A folder without an owner file is kept, so the killed case below means something only if the
    // child really wrote one.
    ASSERT_TRUE(QFileInfo(killed + QStringLiteral("/.owner")).isFile());

    struct Case {
        const char *name;
        QString path;
        bool kept;
    } cases[] = {
        {"a running program's (this one)", mine, true},
        {"a killed program's", killed, false},
        {"its id now taken by another process",
         [&] {
             const QString p = folder(QStringLiteral("tamso-reused"));
             // The process id is a live one, but the start field no longer matches: 4711 would
             // become 47111. The id alone must not keep a folder.
             owner(p, line(fields[0], fields[1] + "1", fields[2], fields[3]));
             return p;
         }(),
         false},
        {"of an earlier boot",
         [&] {
             const QString p = folder(QStringLiteral("tamso-booted"));
             // Id and start both match this process; only the boot field tells that the owner is
             // gone.
             owner(p, line(fields[0], fields[1], "00000000-0000-0000-0000-000000000000", fields[3]));
             return p;
         }(),
         false},
        {"of a program in a sandbox, whose ids are not ours",
         [&] {
             const QString p = folder(QStringLiteral("tamso-sandbx"));
             // No process here has this id, yet the differing namespace field means that proves
             // nothing, so the folder must stay.
             owner(p, line("999999999", "1", fields[2], "pid:[1]"));
             return p;
         }(),
         true},
        {"without its owner file yet", folder(QStringLiteral("tamso-making")), true},
        {"of another program",
         [&] {
             const QString p = folder(QStringLiteral("other-abcdef"));
             // The owner line is as stale as in the reused case; only the name prefix protects
             // this folder.
             owner(p, line(fields[0], fields[1] + "1", fields[2], fields[3]));
             return p;
         }(),
         true},
    };
    // A link with our name to a folder of an ended program is not followed.
    const QString target = folder(QStringLiteral("elsewhere"));
    owner(target, line(fields[0], fields[1] + "1", fields[2], fields[3]));
    ASSERT_TRUE(QFile::link(target, root.filePath(QStringLiteral("tamso-linked"))));

    // The three are the killed, reused and booted folders; the link is neither counted nor
    // removed.
    EXPECT_EQ(RemoveStaleTempFolders(root.path()), 3);
    for (const Case &c : cases)
        EXPECT_EQ(QFileInfo::exists(c.path), c.kept) << c.name;
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/TMQ1.tmp")).isFile()) << "the link's folder";
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("tamso-linked"))).isSymLink());

    // The program's own folder sweeps the temporary folder it is made in.
    RemovePrivateTempFolder();
    const QString left = folder(QStringLiteral("tamso-ended0"));
    owner(left, line(fields[0], fields[1] + "1", fields[2], fields[3]));
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(root.path()));
    // The private folder was removed above, so this call makes a new one, under the new TMPDIR,
    // and sweeps there.
    const QString own = PrivateTempFolder();
    EXPECT_TRUE(own.startsWith(root.path()));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo(own + QStringLiteral(".owner")).isFile());
    RemovePrivateTempFolder();
    // A null value means the variable was unset, which differs from set but empty, so it is unset
    // again.
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}

TEST(Twips, FifteenPerPixel)
{
    EXPECT_EQ(TwipsToPixels(1500), 100);
    // Rounding is to the nearest pixel and symmetric about zero: 7/15 is under a half and gives 0,
    // 8/15 is over it and gives 1, and -8 gives -1.
    EXPECT_EQ(TwipsToPixels(7), 0);
    EXPECT_EQ(TwipsToPixels(8), 1);
    EXPECT_EQ(TwipsToPixels(-8), -1);
    EXPECT_EQ(PixelsToTwips(3), 45);
}
