/*
 * Checks the path helpers against tables of inputs and expected strings, then against a temporary
 * folder on the real file system. Each table row is converted from UTF-8, passed through the
 * helper and compared, with the path as trace text so that a failure names its row. Rows share no
 * state and can be added in any order.
 */
#include "companion/companion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace tamso::companion;

TEST(Companion, CompactPath)
{
    // A path that fits comes back whole, its final slash kept even with slash false:
    // "/fits/exactly/" is 14 characters for a limit of 14. The shortened last row fills its limit
    // too, "/abcde" + "..." + "/q/" being 12.
    struct Row {
        const char *path;
        int max;
        bool slash;
        const char *expected;
    } rows[] = {
        // 71 characters into a 57-character label.
        {"C:/Documents and Settings/User/My Documents/Projects/2008/Reports/March", 57, false,
         "C:/Documents and Settings/User/My Documents/Proj.../March"},
        // Last component longer than the label.
        {"C:/Data/Photos/AVeryLongFolderNameThatIsLongerThanTheWholeLabelWidthItself", 57, false,
         "..yLongFolderNameThatIsLongerThanTheWholeLabelWidthItself"},
        {"/fits/exactly/", 14, false, "/fits/exactly/"},
        {"/one/too/long/", 13, false, "/one/too/long"},
        {"/one/too/long/", 13, true, "/one/too/long/"},
        {"/a/long/path/name", 2, false, "me"},
        {"/a/long/path/name", 0, false, ""},
        {"/abcdefghij/klmnop/q", 12, true, "/abcde.../q/"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const QString out = CompactPath(QString::fromUtf8(row.path), row.max, row.slash);
        EXPECT_EQ(out, QString::fromUtf8(row.expected));
    }
}

TEST(Companion, GetParentFolder)
{
    // A final slash adds no level, so "/home/anna/" gives "/home". The root keeps its one slash
    // whatever the flag says.
    struct Row {
        const char *path;
        bool slash;
        const char *expected;
    } rows[] = {
        {"/home/anna/file.txt", false, "/home/anna"},
        {"/home/anna/file.txt", true, "/home/anna/"},
        {"/home/anna/", false, "/home"},
        {"/x", false, "/"},
        {"/x", true, "/"},
        {"/", false, ""},
        {"file.txt", true, ""},
        {"", false, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(GetParentFolder(QString::fromUtf8(row.path), row.slash), QString::fromUtf8(row.expected));
    }
}

TEST(Companion, PathExistsAndNames)
{
    QTemporaryDir dir;
    EXPECT_FALSE(PathExists(QString()));
    EXPECT_TRUE(PathExists(dir.path()));
    EXPECT_FALSE(PathExists(dir.path() + "/none"));
    // A dangling link tells a test of the entry itself from one that follows links, which would
    // answer false here.
    ASSERT_EQ(symlink("/nonexistent-target", QFile::encodeName(dir.path() + "/dangling").constData()), 0);
    EXPECT_TRUE(PathExists(dir.path() + "/dangling"));

    EXPECT_EQ(SanitizeFileName("a:b/c\\d?e<f>g|h\"i*j"), "a_b_c_d_e_f_g_h_i*j");
    EXPECT_EQ(CombinePath("", "n"), "n");
    EXPECT_EQ(CombinePath("/d", "n"), "/d/n");
    EXPECT_EQ(CombinePath("/d/", "n"), "/d/n");
}
