#include "platform/app_paths.h"
#include "platform/twips.h"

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
    EXPECT_TRUE(QFileInfo(settings).isDir());

    QFile marker(program + QLatin1String(kPortableMarker));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_TRUE(IsPortableInstall(program));
    EXPECT_EQ(SettingsFolder(program, true), program);

    // A relative XDG_CONFIG_HOME is invalid by the freedesktop rules.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", "relative/cfg");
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

    QFile file(temp + QStringLiteral("TMQ1.tmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    RemovePrivateTempFolder();
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST(Twips, FifteenPerPixel)
{
    EXPECT_EQ(TwipsToPixels(1500), 100);
    EXPECT_EQ(TwipsToPixels(7), 0);
    EXPECT_EQ(TwipsToPixels(8), 1);
    EXPECT_EQ(TwipsToPixels(-8), -1);
    EXPECT_EQ(PixelsToTwips(3), 45);
}
