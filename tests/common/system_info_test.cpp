/*
 * Checks the temporary files the program makes for itself and the texts that describe the machine
 * it runs on. The temp file tests redirect the environment through TempEnvironment, then ask for
 * files and look at where they landed, who may read them and what cleanup leaves behind. The last
 * test reads the real system, so it compares with the kernel's own figure or asks only that a text
 * is not empty.
 */
#include "common/system_info.h"

#include "fake_messages.h"
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace tamso;

namespace {

// A failed assertion here returns from this helper only; the calling test is marked as failed but
// runs on.
void Touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Points TMPDIR and XDG_CACHE_HOME at folders of the test for its lifetime.
class TempEnvironment {
public:
    TempEnvironment(const QString &tmp, const QString &cache)
        : m_tmp(qgetenv("TMPDIR")), m_cache(qgetenv("XDG_CACHE_HOME"))
    {
        // The private folder is dropped before the variables change, so a folder made under the
        // old TMPDIR is not carried into the test. The old values were already saved by the
        // initializer list.
        RemovePrivateTempFolder();
        qputenv("TMPDIR", tmp.toUtf8());
        qputenv("XDG_CACHE_HOME", cache.toUtf8());
    }
    ~TempEnvironment()
    {
        // Runs while the test's own QTemporaryDir still exists, since that is declared earlier and
        // so destroyed later.
        RemovePrivateTempFolder();
        qputenv("TMPDIR", m_tmp);
        qputenv("XDG_CACHE_HOME", m_cache);
    }

private:
    QByteArray m_tmp;
    QByteArray m_cache;
};

} // namespace

TEST(SystemInfo, TempFilesAreUniqueAndCleanupSparesOtherInstances)
{
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    TempEnvironment env(shared.path(), shared.filePath(QStringLiteral("cache")));

    // Files of another running instance: one loose, one in its own folder.
    Touch(shared.filePath(QStringLiteral("TMQ1A2B.tmp")));
    QDir().mkpath(shared.filePath(QStringLiteral("tamso-other")));
    Touch(shared.filePath(QStringLiteral("tamso-other/TMQ3C4D.tmp")));

    const QString folder = GetTempFolder();
    ASSERT_TRUE(folder.startsWith(shared.path() + u'/'));
    ASSERT_TRUE(folder.endsWith(u'/'));
    // In Qt's permission bits 0x0070 is the group and 0x0007 everyone else, so the mask is 0 only
    // if neither has any access.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "the folder is private";

    QSet<QString> names;
    for (int i = 0; i < 20; ++i) {
        const QString path = NewTempFile();
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(path.startsWith(folder + QStringLiteral("TMQ"))) << path.toStdString();
        EXPECT_TRUE(path.endsWith(QStringLiteral(".tmp")));
        const QFileInfo info(path);
        EXPECT_TRUE(info.isFile());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.permissions() & 0x0077, 0) << "only the owner may read or write it";
        names.insert(path);
    }
    EXPECT_EQ(names.size(), 20);

    RemovePrivateTempFolder();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(shared.filePath(QStringLiteral("TMQ1A2B.tmp"))));
    EXPECT_TRUE(QFileInfo::exists(shared.filePath(QStringLiteral("tamso-other/TMQ3C4D.tmp"))));
}

TEST(SystemInfo, TempFileFallsBackToTheCacheFolderThenReports)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A plain file where the folders should be: nothing can be made below
    // it, not even by root.
    const QString blocker = root.filePath(QStringLiteral("blocker"));
    Touch(blocker);

    FakeMessages messages;
    {
        TempEnvironment env(blocker, root.filePath(QStringLiteral("cache")));
        const QString path = NewTempFile(&messages);
        EXPECT_TRUE(path.startsWith(root.filePath(QStringLiteral("cache/tamso/TMQ")))) << path.toStdString();
        EXPECT_TRUE(QFileInfo(path).isFile());
        // The fallback is silent. The same FakeMessages serves the second block, so its list must
        // still be empty here for the later comparison to prove exactly one error.
        EXPECT_TRUE(messages.errors.isEmpty());
    }
    {
        TempEnvironment env(blocker, blocker + QStringLiteral("/cache"));
        EXPECT_EQ(NewTempFile(&messages), QString());
        EXPECT_EQ(messages.errors, QStringList(QStringLiteral("Unable to create temporary file.")));
    }
}

TEST(SystemInfo, DescribesTheRunningSystem)
{
    // The memory figure is the kernel's MemTotal, which it gives in KiB.
    std::ifstream meminfo("/proc/meminfo");
    std::string label;
    unsigned long long totalKb = 0;
    // Skips the rest of each line until the label matches. If the file cannot be read, totalKb
    // keeps its 0 and the assertion below stops the test.
    while (meminfo >> label && label != "MemTotal:") {
        meminfo.ignore(1 << 10, '\n');
    }
    meminfo >> totalKb;
    ASSERT_GT(totalKb, 0u);
    const QLocale english(QStringLiteral("en_US"));
    EXPECT_EQ(GetPhysicalMemoryText(english), english.toString(totalKb) + QStringLiteral(" KB"));

    EXPECT_FALSE(GetWindowsName().isEmpty());
    EXPECT_FALSE(GetComputerNameText().isEmpty());
    EXPECT_FALSE(GetUserNameText().isEmpty());

    const QString documents = GetSpecialFolder(kSpecialFolderDocuments);
    EXPECT_FALSE(documents.isEmpty());
    EXPECT_FALSE(documents.endsWith(u'/'));
    // A folder number of 0 gives an empty string, not some default folder.
    EXPECT_EQ(GetSpecialFolder(0), QString());
}
