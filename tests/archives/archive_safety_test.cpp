// What every archive kind must hold to, whatever the archive says: nothing
// is written outside the destination, refused entries are named, and a
// damaged archive never passes for a whole one.
#include "scan/archives/archive_front.h"

#include "archive_builders.h"
#include "archive_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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
