/*
 * Checks the numbered template as plain text work, on paths that need not exist. Entries are made
 * from paths, ComputePreview writes a new name into each, and the request functions join those
 * names with a folder. The preview therefore has to run before the requests are built. Splitting a
 * path into its name parts and refusing unusable names are tested on their own.
 */
#include "rename/plivet/numbered_template.h"

#include <gtest/gtest.h>

using namespace plivet;

namespace {

// Fills the parts with the functions under test, as GetFileName and GetExtension give them, and
// leaves newName empty for the preview.
std::vector<RenameEntry> Entries(const QStringList &paths)
{
    std::vector<RenameEntry> out;
    for (const QString &p : paths)
        out.push_back({p, GetFileName(p), GetExtension(p), QString()});
    return out;
}

QStringList NewNames(const std::vector<RenameEntry> &entries)
{
    QStringList out;
    for (const RenameEntry &e : entries)
        out << e.newName;
    return out;
}

} // namespace

TEST(NumberedTemplate, PreviewTable)
{
    struct Row {
        const char *name;
        QString templ;
        QString start;
        bool removeExt;
        bool lower;
        QStringList files;
        QStringList expected;
    };
    // Two names with an extension and one without, since the extension decides both what is added
    // and whether lower case applies.
    const QStringList three = {"/d/a.jpg", "/d/b.txt", "/d/notes"};
    // All # places form one field, filled from the right and padded with zeros: 5 in "##-##" gives
    // 00-05. Digits that do not fit go in at the first place, so 123 in "#_#" gives 12_3. A start
    // with a fraction is rounded, and an exact half goes to the even number: 2.5 to 2, 3.5 to 4.
    // Signs that come in with a file's own name are not read as template signs.
    const Row rows[] = {
        {"base name and three places", "File [###] (*)", "0", false, false, three,
         {"File [000] (a).jpg", "File [001] (b).txt", "File [002] (notes)"}},
        {"lower case only where an extension is added", "File [###] (*)", "0", false, true, three,
         {"file [000] (a).jpg", "file [001] (b).txt", "File [002] (notes)"}},
        {"extension removed", "File [###] (*)", "0", true, false, three,
         {"File [000] (a)", "File [001] (b)", "File [002] (notes)"}},
        {"remove wins over lower case", "File [###] (*)", "0", true, true, three,
         {"File [000] (a)", "File [001] (b)", "File [002] (notes)"}},
        {"extra digit at the single place", "IMG_#", "8", false, false, three, {"IMG_8.jpg", "IMG_9.txt", "IMG_10"}},
        {"split field zero-filled", "##-##", "5", false, false, three, {"00-05.jpg", "00-06.txt", "00-07"}},
        {"split field filled", "##-##", "123", false, false, three, {"01-23.jpg", "01-24.txt", "01-25"}},
        {"no number place", "copy", "0", false, false, three, {"copy.jpg", "copy.txt", "copy"}},
        {"empty template is the number", "", "7", false, false, three, {"7.jpg", "8.txt", "9"}},
        {"base name of a dotted name", "*_#", "1", false, false, {"/p/Photo.Holiday.JPG"}, {"Photo.Holiday_1.JPG"}},
        {"base name lower-cased too", "*_#", "1", false, true, {"/p/Photo.Holiday.JPG"}, {"photo.holiday_1.jpg"}},
        {"start 2.5 goes to 2", "#", "2.5", true, false, {"/d/x", "/d/y"}, {"2", "3"}},
        {"start 3.5 goes to 4", "#", "3.5", true, false, {"/d/x"}, {"4"}},
        {"start 3.51 goes to 4", "#", "3.51", true, false, {"/d/x"}, {"4"}},
        {"start 2.49 goes to 2", "#", "2.49", true, false, {"/d/x"}, {"2"}},
        {"empty start is 0", "#", "", true, false, {"/d/x"}, {"0"}},
        {"start .5 is 0", "#", ".5", true, false, {"/d/x"}, {"0"}},
        {"pasted letters give 0", "#", "abc", true, false, {"/d/x"}, {"0"}},
        {"leading number only", "#", "12.5.3", true, false, {"/d/x"}, {"12"}},
        {"places anywhere form one field", "a#b#c", "12", true, false, {"/d/x"}, {"a1b2c"}},
        {"extra digits at the first place", "#_#", "123", true, false, {"/d/x"}, {"12_3"}},
        {"every star is the base name", "*-*", "0", false, false, {"/d/x.png"}, {"x-x.png"}},
        {"star in a name is not replaced again", "[*]", "0", false, false, {"/d/a*b.txt"}, {"[a*b].txt"}},
        {"hash in a name stays literal", "* #", "4", false, false, {"/d/#1.txt"}, {"#1 4.txt"}},
        {"hidden file has an empty base name", "*#", "1", false, false, {"/d/.profile"}, {"1.profile"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The preview writes into the entries, so each row starts with new ones.
        std::vector<RenameEntry> entries = Entries(row.files);
        // The options are template, start, remove extension and lower case, in this order.
        ASSERT_TRUE(ComputePreview(entries, {row.templ, row.start, row.removeExt, row.lower}));
        EXPECT_EQ(NewNames(entries), row.expected);
    }
}

TEST(NumberedTemplate, NameParts)
{
    struct Row {
        QString path, fileName, extension, baseName;
    };
    // The last dot after the last slash splits the name, so the dot in "/d.x/readme" does not
    // count. A leading dot counts like any other and leaves an empty base name. Outer blanks stay
    // in the file name and the extension, but the base name loses them: "  x.y  " gives "x".
    const Row rows[] = {
        {"/d/a.tar.gz", "a.tar.gz", "gz", "a.tar"},
        {"/d/.profile", ".profile", "profile", ""},
        {"/d/name.", "name.", "", "name"},
        {"/d/readme", "readme", "", "readme"},
        {"/d.x/readme", "readme", "", "readme"},
        {"  x.y  ", "  x.y  ", "y  ", "x"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(GetFileName(row.path), row.fileName);
        EXPECT_EQ(GetExtension(row.path), row.extension);
        EXPECT_EQ(GetBaseName(row.path), row.baseName);
    }
}

TEST(NumberedTemplate, StartThatDoesNotFitChangesNothing)
{
    std::vector<RenameEntry> entries = Entries({"/d/a.jpg"});
    // A name set beforehand shows whether the refused call wrote anything.
    entries[0].newName = QStringLiteral("kept");
    // The start has more digits than a 64-bit integer can hold.
    EXPECT_FALSE(ComputePreview(entries, {"#", "999999999999999999999", false, false}));
    EXPECT_EQ(entries[0].newName, QStringLiteral("kept"));
}

TEST(NumberedTemplate, NamesThatCannotBeFileNames)
{
    EXPECT_TRUE(NameProblem(QStringLiteral("File [000] (a).jpg")).isEmpty());
    // An empty name and the two dot names cannot name a file. A slash would lead into another
    // folder, and a zero character would end the name early in system calls.
    for (const QString &bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"),
                               QStringLiteral("a/b"), QStringLiteral("a") + QChar(0)})
        EXPECT_FALSE(NameProblem(bad).isEmpty()) << bad.toStdString();
}

TEST(NumberedTemplate, RequestsPutNewNamesBesideTheFileOrInTheDestination)
{
    std::vector<RenameEntry> entries = Entries({"/d/a.jpg", "/e/b.txt"});
    ASSERT_TRUE(ComputePreview(entries, {"n#", "1", false, false}));
    const auto renames = RenameRequests(entries);
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(renames.size(), 2u);
    EXPECT_EQ(renames[0].target, QStringLiteral("/d/n1.jpg"));
    // The count runs on across folders: the file in /e is the second entry and gets 2, though it
    // is the first in its folder.
    EXPECT_EQ(renames[1].target, QStringLiteral("/e/n2.txt"));
    // Blanks around the destination are dropped, so " /out " gives "/out/n1.jpg".
    const auto copies = CopyRequests(entries, QStringLiteral(" /out "));
    EXPECT_EQ(copies[0].target, QStringLiteral("/out/n1.jpg"));
    // Only the target moves to the destination; the source remains the full old path.
    EXPECT_EQ(copies[1].source, QStringLiteral("/e/b.txt"));
}
