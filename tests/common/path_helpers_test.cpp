/*
 * Checks the helpers that split, join, shorten and clean paths, mostly with tables of inputs and
 * expected results. They are given nothing but text and no file is made, so Windows and POSIX
 * rules can both be tested on one machine by passing the style. The tables hold UTF-16 literals,
 * which the loops turn into QString before the calls. The central rule is that a parent is always
 * shorter than its path, because callers walk upwards until the text is empty.
 */
#include "common/path_helpers.h"

#include <gtest/gtest.h>

using namespace tamso;

namespace {

constexpr PathStyle W = PathStyle::Windows;
constexpr PathStyle P = PathStyle::Posix;

// Both parent columns are needed because a root keeps its separator either way: the parent of
// "C:\dir" is "C:\" in both, since "C:" alone would mean the current folder of that drive.
struct SplitCase {
    PathStyle style;
    const char16_t *path;
    const char16_t *parent;          // without trailing separator
    const char16_t *parentWithSep;   // with trailing separator
    const char16_t *name;
    const char16_t *extension;
    const char16_t *baseName;
};

// Only the separator of the given style splits a path, so "C:/dir/a.txt" is one long name in
// Windows style, and so is "C:\dir\file.txt" in POSIX style. A root has no parent and is its own
// name. The extension follows the last dot of the name, never a dot in a folder: "file.tar.gz"
// gives "gz", "my.dir\file" gives none, and ".profile" is all extension with an empty base name.
const SplitCase kSplitCases[] = {
    {W, u"C:\\dir", u"C:\\", u"C:\\", u"dir", u"", u"dir"},
    {W, u"C:\\dir\\sub\\", u"C:\\dir", u"C:\\dir\\", u"sub", u"", u"sub"},
    {W, u"C:\\", u"", u"", u"C:\\", u"", u"C:\\"},
    {W, u"C:\\my.dir\\file", u"C:\\my.dir", u"C:\\my.dir\\", u"file", u"", u"file"},
    {W, u"C:\\dir\\file.tar.gz", u"C:\\dir", u"C:\\dir\\", u"file.tar.gz", u"gz", u"file.tar"},
    {W, u"C:\\dir\\name.", u"C:\\dir", u"C:\\dir\\", u"name.", u"", u"name"},
    {W, u"C:\\dir\\.profile", u"C:\\dir", u"C:\\dir\\", u".profile", u"profile", u""},
    {W, u"\\\\server\\share\\a.txt", u"\\\\server\\share", u"\\\\server\\share\\", u"a.txt", u"txt", u"a"},
    {W, u"file.TXT", u"", u"", u"file.TXT", u"TXT", u"file"},
    {W, u"C:/dir/a.txt", u"", u"", u"C:/dir/a.txt", u"txt", u"C:/dir/a"},
    {P, u"/home/anna", u"/home", u"/home/", u"anna", u"", u"anna"},
    {P, u"/dir", u"/", u"/", u"dir", u"", u"dir"},
    {P, u"/", u"", u"", u"/", u"", u"/"},
    {P, u"/media/PHOTOS/sub/", u"/media/PHOTOS", u"/media/PHOTOS/", u"sub", u"", u"sub"},
    {P, u"/my.dir/file", u"/my.dir", u"/my.dir/", u"file", u"", u"file"},
    {P, u"/a\\b/c.d", u"/a\\b", u"/a\\b/", u"c.d", u"d", u"c"},
    {P, u"C:\\dir\\file.txt", u"", u"", u"C:\\dir\\file.txt", u"txt", u"C:\\dir\\file"},
    {P, u"ab/c", u"ab", u"ab/", u"c", u"", u"c"},
};

} // namespace

TEST(PathHelpers, SplitsPathsInBothStyles)
{
    for (const SplitCase &c : kSplitCases) {
        const QString path = QString::fromUtf16(c.path);
        // The style belongs in the trace because the path alone does not tell by which rules it
        // was split.
        SCOPED_TRACE(path.toStdString() + (c.style == W ? " (Windows)" : " (POSIX)"));
        EXPECT_EQ(GetParentFolder(path, false, c.style), QString::fromUtf16(c.parent));
        EXPECT_EQ(GetParentFolder(path, true, c.style), QString::fromUtf16(c.parentWithSep));
        EXPECT_EQ(GetFileName(path, c.style), QString::fromUtf16(c.name));
        EXPECT_EQ(GetExtension(path, c.style), QString::fromUtf16(c.extension));
        EXPECT_EQ(GetBaseName(path, c.style), QString::fromUtf16(c.baseName));
    }
}

TEST(PathHelpers, EveryWalkUpTheParentsEnds)
{
    // Doubled separators once made the drive rule give "A\\" back as its
    // own parent, and the favorites tree walked up it for ever.
    struct Case {
        PathStyle style;
        const char16_t *path;
        const char16_t *parentWithSep;
    };
    // Each step up from doubled separators takes off just one: "A" with two backslashes has the
    // parent "A\", and "///x//" has "///x/".
    const Case cases[] = {
        {W, u"A\\\\", u"A\\"},   {W, u"AB\\\\", u"AB\\"},  {W, u"C:\\\\", u"C:\\"},
        {W, u"C:\\dir", u"C:\\"},  {W, u"\\\\", u"\\"},     {W, u":\\\\", u":\\"},
        {W, u"Favorites\\A\\\\\\", u"Favorites\\A\\\\"},
        {P, u"//", u"/"},               {P, u"a//", u"a/"},           {P, u"///x//", u"///x/"},
    };
    for (const Case &c : cases) {
        QString path = QString::fromUtf16(c.path);
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(GetParentFolder(path, true, c.style), QString::fromUtf16(c.parentWithSep));
        // Both forms of the parent are walked, since a rule that adds the separator back could
        // return the same text in one form only.
        for (bool withSep : {true, false}) {
            int steps = 0;
            // The limit of 64 steps ends the test even if a walk would not. The longest path here
            // has 14 characters and each step must drop at least one, so a correct walk stays far
            // below it.
            for (QString p = path; !p.isEmpty() && steps < 64; ++steps) {
                const QString parent = GetParentFolder(p, withSep, c.style);
                ASSERT_LT(parent.size(), p.size()) << p.toStdString();
                p = parent;
            }
            EXPECT_LT(steps, 64);
        }
    }
}

TEST(PathHelpers, BaseNameKeepsBlankInput)
{
    // An empty path gives an empty base name, while three blanks come back as they are and are not
    // trimmed away.
    EXPECT_EQ(GetBaseName(u"", P), QString());
    EXPECT_EQ(GetBaseName(u"   ", W), QStringLiteral("   "));
}

TEST(PathHelpers, CombinesAndTrimsSeparators)
{
    struct Case {
        PathStyle style;
        const char16_t *folder;
        const char16_t *name;
        const char16_t *combined;
    };
    // A separator goes in only if the folder does not already end with that of its style. An empty
    // folder gives the bare name, as a leading separator would make it a path from the root. In
    // POSIX style a backslash is an ordinary character, so "/home\" still gets its "/".
    const Case cases[] = {
        {W, u"", u"a.txt", u"a.txt"},
        {W, u"C:\\", u"a.txt", u"C:\\a.txt"},
        {W, u"C:\\dir", u"a.txt", u"C:\\dir\\a.txt"},
        {P, u"/", u"a", u"/a"},
        {P, u"/home", u"a", u"/home/a"},
        {P, u"/home/", u"a", u"/home/a"},
        {P, u"/home\\", u"a", u"/home\\/a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.folder).toStdString());
        EXPECT_EQ(CombinePath(QString::fromUtf16(c.folder), QString::fromUtf16(c.name), c.style),
                  QString::fromUtf16(c.combined));
    }

    // At most one separator is taken off, so a doubled one leaves one behind. A root gets no
    // special treatment here: "/" becomes empty.
    EXPECT_EQ(RemoveBackslash(u"C:\\dir\\", W), QStringLiteral("C:\\dir"));
    EXPECT_EQ(RemoveBackslash(u"C:\\dir\\\\", W), QStringLiteral("C:\\dir\\"));
    EXPECT_EQ(RemoveBackslash(u"/home/", P), QStringLiteral("/home"));
    EXPECT_EQ(RemoveBackslash(u"/home\\", P), QStringLiteral("/home\\"));
    EXPECT_EQ(RemoveBackslash(u"/", P), QString());
    EXPECT_EQ(TrimTrailingBackslash(u"/", P), QString());
    // A text of one character becomes empty even when that character is no separator.
    EXPECT_EQ(TrimTrailingBackslash(u"a", P), QString());
    EXPECT_EQ(TrimTrailingBackslash(u"ab/", P), QStringLiteral("ab"));
}

TEST(PathHelpers, CompactsPathsForLabels)
{
    struct Case {
        PathStyle style;
        const char16_t *path;
        int max;
        bool trailing;
        const char16_t *compact;
    };
    // The limit counts the whole result, dots and trailing separator included: "C:\Progr" (8),
    // "..." (3) and "\catalogs" (9) make 20. With a trailing separator the front gives up one more
    // character. At 12 only the dots and the last name fit; at 8 the name itself is cut to two
    // dots and its last 6 characters, and at 2 the dots go too. Zero and negative limits give an
    // empty text.
    const Case cases[] = {
        {W, u"C:\\Program Files\\Data\\catalogs", 20, false, u"C:\\Progr...\\catalogs"},
        {W, u"C:\\Program Files\\Data\\catalogs\\", 100, false, u"C:\\Program Files\\Data\\catalogs"},
        {W, u"C:\\Program Files\\Data\\catalogs", 100, true, u"C:\\Program Files\\Data\\catalogs\\"},
        {W, u"C:\\Program Files\\Data\\catalogs", 20, true, u"C:\\Prog...\\catalogs\\"},
        {W, u"C:\\Program Files\\Data\\catalogs", 12, false, u"...\\catalogs"},
        {W, u"C:\\Program Files\\Data\\catalogs", 8, false, u"..talogs"},
        {W, u"C:\\Program Files\\Data\\catalogs", 2, false, u"gs"},
        {W, u"C:\\Program Files\\Data\\catalogs", 0, false, u""},
        {W, u"C:\\Program Files\\Data\\catalogs", -5, true, u""},
        {P, u"/home/anna/Music/catalogs", 16, false, u"/hom.../catalogs"},
        {P, u"/home/", 10, true, u"/home/"},
        // In POSIX style a Windows path is one long name: only its end fits.
        {P, u"C:\\Program Files\\Data\\catalogs", 20, false, u"..iles\\Data\\catalogs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.path).toStdString() + " max " + std::to_string(c.max));
        EXPECT_EQ(CompactPath(QString::fromUtf16(c.path), c.max, c.trailing, c.style), QString::fromUtf16(c.compact));
    }
}

TEST(PathHelpers, SanitizesAndTrimsBuffers)
{
    // Each refused character is replaced by one "_", so the length stays the same. The "*" is kept
    // while "?" is replaced.
    EXPECT_EQ(SanitizeFileName(u"a*b?c"), QStringLiteral("a*b_c"));
    EXPECT_EQ(SanitizeFileName(u"/\\:?<>|\""), QStringLiteral("________"));
    EXPECT_EQ(SanitizeFileName(u"plain name.txt"), QStringLiteral("plain name.txt"));

    EXPECT_EQ(TrimAtNul(u"  abc  "), QStringLiteral("abc"));
    EXPECT_EQ(TrimAtNul(QStringView(u"\0abc", 4)), QString());
    // The lengths are passed so that the view reaches beyond the embedded zero character. A text
    // with a zero is cut there and otherwise left as it is, so " ab " keeps its blanks; blanks at
    // the ends are trimmed only when there is no zero.
    EXPECT_EQ(TrimAtNul(QStringView(u"ab\0cd  ", 7)), QStringLiteral("ab"));
    EXPECT_EQ(TrimAtNul(QStringView(u" ab \0", 5)), QStringLiteral(" ab "));
    // Only blanks are trimmed: the tabs stop the trimming and stay.
    EXPECT_EQ(TrimAtNul(u" \tx\t "), QStringLiteral("\tx\t"));
}
