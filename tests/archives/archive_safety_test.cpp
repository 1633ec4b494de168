// What every archive kind must hold to, whatever the archive says: nothing
// is written outside the destination, refused entries are named, and a
// damaged archive never passes for a whole one.
#include "scan/archives/archive_front.h"

#include "archive_builders.h"
#include "archive_test_support.h"
#include "platform/whole_file.h"
#include "tests/fault_child.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tamso;
using namespace tamso::testing;

namespace {

struct Kind {
    const char *name;
    int kind;
    const char *extension;
    QByteArray (*build)(const std::vector<BuildEntry> &);
    bool endMarker; // the format says where it ends (ACE does not)
};

QByteArray Rar4(const std::vector<BuildEntry> &e) { return BuildRar4(e); }
QByteArray Ace(const std::vector<BuildEntry> &e) { return BuildAce(e); }

const Kind kKinds[] = {
    {"zip", kArchiveZip, "zip", &BuildZip, true},
    {"rar4", kArchiveRar, "rar", &Rar4, true},
    {"rar5", kArchiveRar, "rar", &BuildRar5, true},
    {"cab", kArchiveCab, "cab", &BuildCab, true},
    {"ace", kArchiveAce, "ace", &Ace, false},
};

} // namespace

TEST(ArchiveSafety, HostileNamesExtractNothingOutsideTheDestination)
{
    UseUtc();
    for (const Kind &k : kKinds) {
        QTemporaryDir dir;
        const QString outside = dir.filePath(QStringLiteral("outside"));
        const QByteArray absolute = (outside + QStringLiteral("/abs.txt")).toUtf8();
        const std::vector<QByteArray> hostile = {"../up.txt", "..\\up2.txt", absolute, "a/../../up3.txt",
                                                 "a\\..\\..\\up4.txt", "C:\\drive.txt"};
        for (const QByteArray &name : hostile) {
            SCOPED_TRACE(std::string(k.name) + " " + name.toStdString());
            const QString box = dir.filePath(QStringLiteral("box-") + QString::number(qHash(name)));
            QDir().mkpath(box);
            const QString archive = box + QStringLiteral("/hostile.") + QString::fromLatin1(k.extension);
            ASSERT_TRUE(WriteFile(archive, k.build({Entry("good.txt", "fine"), Entry(name, "evil")})));
            QString dest = box + QStringLiteral("/dest/inner");
            FakePrompts prompts;
            const ArchiveResult result = ExtractArchive(k.kind, archive, dest, QString(), prompts);
            EXPECT_FALSE(result.ok);
            ASSERT_FALSE(prompts.errors.isEmpty());
            EXPECT_TRUE(prompts.errors.join(u'\n').contains(StoredEntryPath(QString::fromUtf8(name))))
                << prompts.errors.join(u'\n').toStdString();
            // Only the archive and what lies below the destination exist.
            for (const QString &f : FilesBelow(box))
                EXPECT_TRUE(f == QStringLiteral("hostile.") + QString::fromLatin1(k.extension) || f.startsWith(QStringLiteral("dest/inner/")))
                    << f.toStdString();
            EXPECT_FALSE(QFileInfo::exists(outside));
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("up.txt"))));
            if (k.kind != kArchiveAce) { // ACE refuses the whole archive before unace runs
                EXPECT_EQ(ReadFile(dest + QStringLiteral("/good.txt")), QByteArray("fine"));
            }
        }
    }
}

TEST(ArchiveSafety, LinksNeverLeadOutside)
{
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    struct Row {
        const char *name;
        std::vector<BuildEntry> entries;
        QStringList expectedFiles; // below the destination
        const char *refused;       // entry named in the message, "" for none
    };
    auto link = [](const QByteArray &name, const QByteArray &target) {
        BuildEntry e = Entry(name, {});
        e.linkTarget = target;
        return e;
    };
    const std::vector<Row> rows = {
        {"link up and out", {link("out", "../../outside"), Entry("out/evil.txt", "x")}, {QStringLiteral("out/evil.txt")}, "out"},
        {"absolute link", {link("abs", outside.toUtf8())}, {}, "abs"},
        {"link that stays inside", {Entry("real.txt", "r"), link("alias", "real.txt")},
         {QStringLiteral("alias"), QStringLiteral("real.txt")}, ""},
        {"link up then down again", {Entry("d/real.txt", "r"), link("d/up", "../d/real.txt")},
         {QStringLiteral("d/real.txt"), QStringLiteral("d/up")}, ""},
        // "here" is made (a link to a folder is no file); "far" would leave.
        {"chain through a link to here", {link("here", "."), link("far", "here/here/here/../../../outside")}, {}, "far"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QString box = dir.filePath(QString::fromUtf8(r.name).replace(u' ', u'-'));
        QDir().mkpath(box);
        const QString archive = box + QStringLiteral("/links.zip");
        ASSERT_TRUE(WriteFile(archive, BuildZip(r.entries)));
        QString dest = box + QStringLiteral("/dest");
        FakePrompts prompts;
        const ArchiveResult result = ExtractArchive(kArchiveZip, archive, dest, QString(), prompts);
        EXPECT_EQ(result.ok, *r.refused == 0) << prompts.errors.join(u'\n').toStdString();
        if (*r.refused) {
            EXPECT_TRUE(prompts.errors.join(u'\n').contains(QStringLiteral("'") + QString::fromUtf8(r.refused) + u'\''));
        }
        EXPECT_EQ(FilesBelow(dest), r.expectedFiles);
        EXPECT_TRUE(FilesBelow(outside).isEmpty());
    }

    // A link already in the destination is never written through.
    const QString box = dir.filePath(QStringLiteral("existing"));
    QDir().mkpath(box + QStringLiteral("/dest"));
    ASSERT_TRUE(QFile::link(outside, box + QStringLiteral("/dest/pre")));
    ASSERT_TRUE(WriteFile(box + QStringLiteral("/a.zip"), BuildZip({Entry("pre/evil.txt", "x")})));
    QString dest = box + QStringLiteral("/dest");
    FakePrompts prompts;
    EXPECT_FALSE(ExtractArchive(kArchiveZip, box + QStringLiteral("/a.zip"), dest, QString(), prompts).ok);
    EXPECT_TRUE(prompts.errors.join(u'\n').contains(QStringLiteral("'pre\\evil.txt'")));
    EXPECT_TRUE(FilesBelow(outside).isEmpty());
}

namespace {

// Everything below root, links shown with their text and never followed:
// "d/", "d/f", "l -> target".
QStringList Tree(const QString &root)
{
    namespace fs = std::filesystem;
    QStringList out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root.toStdString(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const QString name = QDir(root).relativeFilePath(QString::fromStdString(it->path().string()));
        if (it->is_symlink())
            out << name + QStringLiteral(" -> ") + QString::fromStdString(fs::read_symlink(it->path()).string());
        else if (it->is_directory())
            out << name + u'/';
        else
            out << name;
    }
    out.sort();
    return out;
}

BuildEntry Link(const QByteArray &name, const QByteArray &target)
{
    BuildEntry e = Entry(name, {});
    e.linkTarget = target;
    return e;
}

BuildEntry HardLink(const QByteArray &name, const QByteArray &target)
{
    BuildEntry e = Entry(name, {});
    e.hardLinkTarget = target;
    return e;
}

} // namespace

TEST(ArchiveSafety, NoLinkLeadsOutsideThroughALaterEntry)
{
    // Each archive sits beside a secret file the extraction must never reach.
    struct Row {
        const char *name;
        std::vector<BuildEntry> entries;
        bool zipToo;               // no hard links: the same entries as a ZIP
        QStringList tree;          // what the destination holds afterwards
        QStringList refused;       // entries named in the messages
    };
    const std::vector<Row> rows = {
        // "d" looks inside until "e2" becomes a link to "."; then d would be
        // the destination's parent and the hard link would copy the secret
        // in.
        {"link turned outward by a later link, then copied through",
         {Link("d", "e2/e2/.."), Link("e2", "."), HardLink("secret_copy", "d/secret.txt")},
         false,
         {QStringLiteral("e2 -> .")},
         {QStringLiteral("d"), QStringLiteral("secret_copy")}},
        {"the same with the link first made",
         {Link("e2", "."), Link("d", "e2/e2/.."), HardLink("secret_copy", "d/secret.txt")},
         false,
         {QStringLiteral("e2 -> .")},
         {QStringLiteral("d"), QStringLiteral("secret_copy")}},
        // ZIP variant: "y" would point at the destination's parent.
        {"parent through a link made later", {Link("y", "x/.."), Link("x", ".")}, true,
         {QStringLiteral("x -> .")}, {QStringLiteral("y")}},
        // x is first a link into sub, so d = x/../.. is the destination;
        // pointing x at "." later would move d up by one.
        {"a link replaced by another",
         {Link("x", "sub/deep"), Entry("sub/deep/f.txt", "f"), Link("d", "x/../.."), Link("x", ".")},
         true,
         {QStringLiteral("d -> x/../.."), QStringLiteral("sub/"), QStringLiteral("sub/deep/"),
          QStringLiteral("sub/deep/f.txt"), QStringLiteral("x -> sub/deep")},
         {QStringLiteral("x")}},
        {"hard link to a file outside", {HardLink("copy", "../secret.txt")}, false, {}, {QStringLiteral("copy")}},
        {"hard link to a file reached through a link",
         {Entry("real/a.txt", "a"), Link("alias", "real"), HardLink("copy", "alias/a.txt")},
         false,
         {QStringLiteral("alias -> real"), QStringLiteral("real/"), QStringLiteral("real/a.txt")},
         {QStringLiteral("copy")}},
        // What archives of programs hold: links into folders that come later,
        // links through links, hard links to files just written.
        {"ordinary links",
         {Link("bin/tool", "../lib/tool.so"), Entry("lib/tool.so", "so"), Link("alias", "lib"),
          Link("inner", "alias/tool.so"), HardLink("lib/copy.so", "lib/tool.so")},
         false,
         {QStringLiteral("alias -> lib"), QStringLiteral("bin/"), QStringLiteral("bin/tool -> ../lib/tool.so"),
          QStringLiteral("inner -> alias/tool.so"), QStringLiteral("lib/"), QStringLiteral("lib/copy.so"),
          QStringLiteral("lib/tool.so")},
         {}},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Row &r : rows) {
        for (bool zip : {false, true}) {
            if (zip && !r.zipToo)
                continue;
            SCOPED_TRACE(std::string(r.name) + (zip ? " (zip)" : " (rar 5)"));
            const QString box = dir.filePath(QString::number(++n));
            QDir().mkpath(box);
            ASSERT_TRUE(WriteFile(box + QStringLiteral("/secret.txt"), "secret"));
            const QString archive = box + (zip ? QStringLiteral("/links.zip") : QStringLiteral("/links.rar"));
            ASSERT_TRUE(WriteFile(archive, zip ? BuildZip(r.entries) : BuildRar5(r.entries)));
            QString dest = box + QStringLiteral("/dest");
            FakePrompts prompts;
            const ArchiveResult result = ExtractArchive(zip ? kArchiveZip : kArchiveRar, archive, dest, QString(), prompts);
            const QString said = prompts.errors.join(u'\n');
            EXPECT_EQ(result.ok, r.refused.isEmpty()) << said.toStdString();
            for (const QString &name : r.refused)
                EXPECT_TRUE(said.contains(u'\'' + name + u'\'')) << said.toStdString();
            EXPECT_EQ(Tree(dest), r.tree) << said.toStdString();
            EXPECT_EQ(ReadFile(dest + QStringLiteral("/lib/copy.so")), r.refused.isEmpty() ? QByteArray("so") : QByteArray());
        }
    }
}

TEST(ArchiveSafety, ZipLinksMadeByZipStayInside)
{
    // The ZIP variant as the zip tool stores it (-y keeps links as links).
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(src);
    ASSERT_TRUE(QFile::link(QStringLiteral("x/.."), src + QStringLiteral("/y")));
    ASSERT_TRUE(QFile::link(QStringLiteral("."), src + QStringLiteral("/x")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../.."), src + QStringLiteral("/up")));
    const QString archive = dir.filePath(QStringLiteral("links.zip"));
    ASSERT_TRUE(RunTool(src, QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-y"), archive, QStringLiteral("y"),
                                                     QStringLiteral("x"), QStringLiteral("up")}));
    QString dest = dir.filePath(QStringLiteral("dest"));
    FakePrompts prompts;
    EXPECT_FALSE(ExtractArchive(kArchiveZip, archive, dest, QString(), prompts).ok);
    const QString said = prompts.errors.join(u'\n');
    EXPECT_TRUE(said.contains(QStringLiteral("'y'"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("'up'"))) << said.toStdString();
    EXPECT_EQ(Tree(dest), QStringList{QStringLiteral("x -> .")});
}

TEST(ArchiveSafety, HardLinksCopyOnlyFilesThisExtractionWrote)
{
    // A file that was in the destination before is no file of the archive.
    QTemporaryDir dir;
    QString dest = dir.filePath(QStringLiteral("dest"));
    QDir().mkpath(dest);
    ASSERT_TRUE(WriteFile(dest + QStringLiteral("/there.txt"), "mine"));
    const QString archive = dir.filePath(QStringLiteral("a.rar"));
    ASSERT_TRUE(WriteFile(archive, BuildRar5({HardLink("copy", "there.txt"), Entry("new.txt", "new"),
                                              HardLink("copy2", "new.txt")})));
    FakePrompts prompts;
    EXPECT_FALSE(ExtractArchive(kArchiveRar, archive, dest, QString(), prompts).ok);
    EXPECT_TRUE(prompts.errors.join(u'\n').contains(QStringLiteral("'copy'")));
    EXPECT_EQ(Tree(dest), (QStringList{QStringLiteral("copy2"), QStringLiteral("new.txt"), QStringLiteral("there.txt")}));
    EXPECT_EQ(ReadFile(dest + QStringLiteral("/copy2")), QByteArray("new"));
}

TEST(ArchiveSafety, AWriteCutShortSaysWhyAndLeavesNoHalfFile)
{
    // A file-size limit in a child process stands for a full disc.
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    ASSERT_TRUE(WriteFile(archive, BuildZip({Entry("small.txt", "small"), Entry("big.bin", QByteArray(40000, 'b'))})));
    const QString dest = dir.filePath(QStringLiteral("dest"));
    const auto report = test::RunInChild([&] {
        IgnoreFileSizeSignal();
        test::LimitFileSize(16384);
        QString to = dest;
        FakePrompts prompts;
        const bool ok = ExtractArchive(kArchiveZip, archive, to, QString(), prompts).ok;
        return (ok ? "extracted: " : "failed: ") + prompts.errors.join(u'\n').toStdString();
    });
    ASSERT_TRUE(report.ran) << report.words;
    EXPECT_EQ(report.words, "failed: The entry 'big.bin' was not extracted: File too large");
    EXPECT_EQ(Tree(dest), QStringList{QStringLiteral("small.txt")});
}

TEST(ArchiveSafety, DamagedArchivesNeverPassForWholeListings)
{
    UseUtc();
    QTemporaryDir dir;
    std::vector<BuildEntry> entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back(Entry("dir\\file" + QByteArray::number(i) + ".txt", QByteArray(100 + i * 37, char('a' + i)),
                                DosDateTime(2021, 3, 4, 5, 6, 8)));
    for (const Kind &k : kKinds) {
        const QByteArray whole = k.build(entries);
        const QString path = dir.filePath(QStringLiteral("a.") + QString::fromLatin1(k.extension));
        ASSERT_TRUE(WriteFile(path, whole));
        FakePrompts prompts;
        FileEntry reference;
        CatalogEntrySink refSink(reference.archiveEntries);
        ASSERT_TRUE(ListArchive(k.kind, path, refSink, prompts).complete) << k.name;
        ASSERT_EQ(reference.archiveEntries.size(), entries.size()) << k.name;

        // Every cut and a byte flipped at many places: a listing is either
        // whole or marked incomplete with a message.
        std::vector<QByteArray> damaged;
        for (qsizetype cut = 1; cut < whole.size(); cut += 7)
            damaged.push_back(whole.left(cut));
        for (qsizetype at = 0; at < whole.size(); at += 5) {
            QByteArray flipped = whole;
            flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
            damaged.push_back(flipped);
        }
        for (const QByteArray &bytes : damaged) {
            ASSERT_TRUE(WriteFile(path, bytes));
            FakePrompts p;
            FileEntry file;
            CatalogEntrySink sink(file.archiveEntries);
            const ArchiveResult r = ListArchive(k.kind, path, sink, p);
            if (r.complete && r.ok) {
                // Flipped bytes that no check covers may change a name or a
                // date; a lost entry never passes.  An ACE file cut exactly
                // between two entries cannot be told from a shorter whole one.
                if (k.endMarker)
                    EXPECT_EQ(file.archiveEntries.size(), reference.archiveEntries.size()) << k.name << " size " << bytes.size();
                else
                    EXPECT_LE(file.archiveEntries.size(), reference.archiveEntries.size()) << k.name;
            } else {
                EXPECT_FALSE(r.complete) << k.name;
                EXPECT_FALSE(r.message.isEmpty()) << k.name;
            }
        }
    }
}

TEST(ArchiveSafety, AFileToBeReplacedStaysUntilTheWholeEntryIsWritten)
{
    // Yes to all, then one entry whose data fails its check: the file it
    // was to replace is still the user's, the good entry replaces its file
    // with that file's permissions, and nothing else is left in the folder.
    QTemporaryDir dir;
    for (const Kind &k : kKinds) {
        if (std::string_view(k.name) == "cab" || std::string_view(k.name) == "ace")
            continue; // stored cabinet data carries no checksum here; ACE goes through its own program
        SCOPED_TRACE(k.name);
        QByteArray bytes = k.build({Entry("kept.txt", "fresh text"), Entry("hurt.txt", "hello world")});
        const qsizetype at = bytes.indexOf("hello world");
        ASSERT_GT(at, 0);
        bytes[at] = 'j';
        const QString archive = dir.filePath(QStringLiteral("d.") + QString::fromLatin1(k.extension));
        ASSERT_TRUE(WriteFile(archive, bytes));
        const QString dest = dir.filePath(QStringLiteral("dest-") + QString::fromLatin1(k.name));
        MakeTree(dest, {{QStringLiteral("kept.txt"), "old kept"}, {QStringLiteral("hurt.txt"), "old hurt"}});
        ASSERT_TRUE(QFile::setPermissions(dest + QStringLiteral("/kept.txt"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

        FakePrompts prompts;
        prompts.replaceAnswers = {ReplaceAnswer::YesToAll};
        QString to = dest;
        EXPECT_FALSE(ExtractArchive(k.kind, archive, to, QString(), prompts).ok);
        ASSERT_FALSE(prompts.errors.isEmpty());
        EXPECT_TRUE(prompts.errors[0].contains(QStringLiteral("'hurt.txt'"))) << prompts.errors[0].toStdString();
        EXPECT_EQ(ReadFile(dest + QStringLiteral("/hurt.txt")), QByteArray("old hurt"));
        EXPECT_EQ(ReadFile(dest + QStringLiteral("/kept.txt")), QByteArray("fresh text"));
        EXPECT_EQ(QFile::permissions(dest + QStringLiteral("/kept.txt")),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
        EXPECT_EQ(Tree(dest), (QStringList{QStringLiteral("hurt.txt"), QStringLiteral("kept.txt")}));
    }

    // A write the system cuts short (a file-size limit for a full disc)
    // leaves the file it was to replace as it was.
    const QString archive = dir.filePath(QStringLiteral("big.zip"));
    ASSERT_TRUE(WriteFile(archive, BuildZip({Entry("big.bin", QByteArray(40000, 'b'))})));
    const QString dest = dir.filePath(QStringLiteral("full"));
    MakeTree(dest, {{QStringLiteral("big.bin"), "old big"}});
    const auto report = test::RunInChild([&] {
        IgnoreFileSizeSignal();
        test::LimitFileSize(16384);
        QString to = dest;
        FakePrompts prompts;
        prompts.replaceAnswers = {ReplaceAnswer::Yes};
        const bool ok = ExtractArchive(kArchiveZip, archive, to, QString(), prompts).ok;
        return (ok ? "extracted: " : "failed: ") + prompts.errors.join(u'\n').toStdString();
    });
    ASSERT_TRUE(report.ran) << report.words;
    EXPECT_EQ(report.words, "failed: The entry 'big.bin' was not extracted: File too large");
    EXPECT_EQ(ReadFile(dest + QStringLiteral("/big.bin")), QByteArray("old big"));
    EXPECT_EQ(Tree(dest), QStringList{QStringLiteral("big.bin")});
}

TEST(ArchiveSafety, AStopDuringOneLargeEntryEndsItThereAndLeavesNoHalfFile)
{
    // The stop is granted on the third question: after the one before the
    // entry, part way through its data.
    class StopOnThird : public FakePrompts {
    public:
        bool StopRequested() override { return ++asked >= 3; }
        int asked = 0;
    };
    QTemporaryDir dir;
    const QByteArray big = QByteArray("0123456789abcdef").repeated(256 * 1024); // 4 MiB, read in many blocks
    for (const Kind &k : kKinds) {
        if (std::string_view(k.name) == "ace")
            continue; // extracted by its own program, stopped between entries
        SCOPED_TRACE(k.name);
        const QString archive = dir.filePath(QStringLiteral("big.") + QString::fromLatin1(k.extension));
        ASSERT_TRUE(WriteFile(archive, k.build({Entry("big.bin", big), Entry("after.txt", "after")})));
        const QString dest = dir.filePath(QStringLiteral("dest-") + QString::fromLatin1(k.name));
        MakeTree(dest, {{QStringLiteral("big.bin"), "old big"}});
        StopOnThird prompts;
        prompts.replaceAnswers = {ReplaceAnswer::Yes};
        QString to = dest;
        EXPECT_FALSE(ExtractArchive(k.kind, archive, to, QString(), prompts).ok);
        EXPECT_GE(prompts.asked, 3);
        EXPECT_EQ(ReadFile(dest + QStringLiteral("/big.bin")), QByteArray("old big"));
        EXPECT_EQ(Tree(dest), QStringList{QStringLiteral("big.bin")});
    }
}
