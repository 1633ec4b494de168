/*
 * Checks that a path's style is told from the form of its root, and that comparison ignores letter
 * case for Windows paths but not for Posix ones.
 */
#include "platform/path_style.h"

#include <gtest/gtest.h>

using namespace tamso;

TEST(PathStyle, DetectAndCompare)
{
    // A drive letter or a double backslash at the start marks Windows; the other forms here, a
    // relative and an empty root among them, count as Posix.
    struct Row {
        const char *root;
        PathStyle style;
    } rows[] = {
        {"C:\\", PathStyle::Windows},
        {"d:\\Photos\\", PathStyle::Windows},
        {"\\\\server\\share\\", PathStyle::Windows},
        {"/media/anna/PHOTOS/", PathStyle::Posix},
        {"/", PathStyle::Posix},
        {"relative/", PathStyle::Posix},
        {"", PathStyle::Posix},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.root);
        EXPECT_EQ(DetectPathStyle(QString::fromUtf8(row.root)), row.style);
    }

    EXPECT_TRUE(PathsEqual(u"C:\\Music\\", u"c:\\MUSIC\\", PathStyle::Windows));
    EXPECT_FALSE(PathsEqual(u"/home/Music/", u"/home/music/", PathStyle::Posix));
    EXPECT_TRUE(PathIsAtOrBelow(u"C:\\MUSIC\\a.mp3", u"c:\\music\\", PathStyle::Windows));
    EXPECT_FALSE(PathIsAtOrBelow(u"/MUSIC/a.mp3", u"/music/", PathStyle::Posix));
    EXPECT_EQ(Separator(PathStyle::Windows), QChar(u'\\'));
    EXPECT_EQ(Separator(PathStyle::Posix), QChar(u'/'));
}
