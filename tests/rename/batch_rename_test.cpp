/*
 * Runs rename and copy batches on real files in temporary folders and checks where each file ended
 * up. A Folder creates the files, turns pairs of short names into requests with full paths, and
 * reads everything back as a map from name to content; as a file's content is by default its first
 * name, one map comparison shows both moves and losses. The tests cover batches whose names
 * overlap, batches refused as a whole, single renames that must not overwrite, and copies that
 * fail midway. Two tests run the copy in a child process, because they set a limit or an alarm for
 * the whole process, and compare the text it reports.
 */
#include "platform/no_replace_rename.h"
#include "platform/whole_file.h"
#include "rename/batch_rename.h"
#include "tests/fault_child.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace renamers;
using tamso::NoReplaceStatus;
using tamso::RenameNoReplace;

namespace {

// A folder of small files whose contents name the file they started as, so
// that a test can see where every original went and that none was lost.
class Folder {
public:
    // Not an ASSERT, because the fatal macros return from the function and cannot be used in a
    // constructor.
    Folder() { EXPECT_TRUE(m_dir.isValid()); }
    // An empty name gives the folder's path with a slash at the end, which the free-name test uses
    // as its directory argument.
    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }
    // NewOnly makes a name used twice fail instead of replacing the first file. The ASSERT leaves
    // this method only; the calling test goes on. Empty content stands for "use the name", so this
    // cannot create an empty file.
    void add(const QString &name, const QByteArray &content = {})
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        f.write(content.isEmpty() ? name.toUtf8() : content);
    }
    // name -> content of every entry in the folder, hidden ones included
    QMap<QString, QByteArray> contents() const
    {
        QMap<QString, QByteArray> out;
        // Hidden files are listed so that a temporary file left under a dotted name would spoil
        // the comparison. Subfolders are not listed, so files copied into them do not appear in
        // the map.
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            QFile f(path(name));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            out.insert(name, f.readAll());
        }
        return out;
    }
    std::vector<RenameRequest> requests(const std::vector<std::pair<QString, QString>> &pairs) const
    {
        // The order of the pairs is kept, so an index in a result or a clash refers to the same
        // position in the test's table.
        std::vector<RenameRequest> out;
        for (const auto &[from, to] : pairs)
            out.push_back({path(from), path(to)});
        return out;
    }

private:
    QTemporaryDir m_dir;
};

using Pairs = std::vector<std::pair<QString, QString>>;

// A name that fits every Linux file system, and stops fitting with a few
// more characters.
const QString kLongName = QString(250, u'L');
using Contents = QMap<QString, QByteArray>;

} // namespace

TEST(BatchRename, OverlappingBatchesKeepEveryFile)
{
    struct Row {
        const char *name;
        QStringList files;
        Pairs moves;
        Contents expected;
    };
    // In the expected maps the key is the new name and the value the old one: {"IMG_4", "IMG_3"}
    // says that the file once called IMG_3 is now IMG_4. Renaming in the listed order would run
    // into IMG_2 at the first step. For the swap and the three-cycle no order of plain renames
    // works, since each target is still occupied.
    const Row rows[] = {
        {"renumber one up over existing numbers",
         {"IMG_1", "IMG_2", "IMG_3"},
         {{"IMG_1", "IMG_2"}, {"IMG_2", "IMG_3"}, {"IMG_3", "IMG_4"}},
         {{"IMG_2", "IMG_1"}, {"IMG_3", "IMG_2"}, {"IMG_4", "IMG_3"}}},
        {"renumber one down", {"n2", "n3"}, {{"n2", "n1"}, {"n3", "n2"}}, {{"n1", "n2"}, {"n2", "n3"}}},
        {"swap", {"a", "b"}, {{"a", "b"}, {"b", "a"}}, {{"a", "b"}, {"b", "a"}}},
        {"three-cycle", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}, {"c", "a"}},
         {{"a", "c"}, {"b", "a"}, {"c", "b"}}},
        {"own name is left alone", {"a", "b"}, {{"a", "a"}, {"b", "c"}}, {{"a", "a"}, {"c", "b"}}},
        {"case-only change", {"photo.JPG"}, {{"photo.JPG", "photo.jpg"}}, {{"photo.jpg", "photo.JPG"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Folder folder;
        for (const QString &f : row.files)
            folder.add(f);
        const auto requests = folder.requests(row.moves);
        const BatchResult result = RunRenameBatch(requests);
        EXPECT_FALSE(result.refused());
        EXPECT_EQ(result.failed, 0);
        EXPECT_EQ(folder.contents(), row.expected);
        // The reported path is the target for each request, including the one whose source and
        // target are the same.
        for (std::size_t i = 0; i < requests.size(); ++i)
            EXPECT_EQ(result.items[i].path, requests[i].target);
    }
}

TEST(BatchRename, ClashesRefuseTheWholeBatch)
{
    struct Row {
        const char *name;
        QStringList files;
        Pairs moves;
        ClashKind kind;
        int item;
    };
    // The last number is the index of the request to blame. When two requests share a target, the
    // later one is blamed, so two files going to copy.jpg give a single clash at index 1. A file
    // that keeps its own name still claims it as a target: moving b onto it is SameTarget, not
    // TargetExists.
    const Row rows[] = {
        {"template without a number", {"a.jpg", "b.jpg"}, {{"a.jpg", "copy.jpg"}, {"b.jpg", "copy.jpg"}},
         ClashKind::SameTarget, 1},
        {"target outside the batch", {"a", "b", "keep"}, {{"a", "x"}, {"b", "keep"}}, ClashKind::TargetExists, 1},
        {"name of a file the batch leaves alone", {"a", "b"}, {{"a", "a"}, {"b", "a"}}, ClashKind::SameTarget, 1},
        {"file gone", {"a"}, {{"a", "b"}, {"gone", "c"}}, ClashKind::SourceMissing, 1},
        // The too long name stands between two good ones: neither may move.
        {"name too long for the file system", {"a", kLongName, "c"},
         {{"a", "x"}, {kLongName, kLongName + "_copy_1"}, {"c", "y"}}, ClashKind::NameTooLong, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Folder folder;
        for (const QString &f : row.files)
            folder.add(f);
        // Taken before the run, so the later comparison also notices a file that was moved and not
        // put back.
        const Contents before = folder.contents();
        const auto requests = folder.requests(row.moves);
        const BatchResult result = RunRenameBatch(requests);
        // Fatal, because the lines below read the first clash.
        ASSERT_EQ(result.clashes.size(), 1u);
        EXPECT_EQ(result.clashes[0].kind, row.kind);
        EXPECT_EQ(result.clashes[0].item, row.item);
        // A message box wraps lines only between words: no word may be
        // wider than the box, however long the names are.
        const QString description = DescribeClash(result.clashes[0], requests);
        EXPECT_FALSE(description.isEmpty());
        // The row with the 250-letter name is the hard case: a description that printed that name
        // unbroken would fail here.
        for (const QString &word : description.split(u' '))
            EXPECT_LT(word.size(), 80) << description.toStdString();
        EXPECT_EQ(result.done, 0);
        EXPECT_EQ(folder.contents(), before) << "nothing may move when the batch is refused";
    }
}

TEST(BatchRename, FileThatAppearsAfterTheCheckIsNotOverwritten)
{
    Folder folder;
    folder.add("a");
    folder.add("b");
    // "b" is allowed as a target although it exists, because the second request moves it away.
    const auto requests = folder.requests({{"a", "b"}, {"b", "c"}});
    ASSERT_TRUE(CheckRenameBatch(requests).empty());
    // Someone creates "c" between the check a window showed and the run.
    folder.add("c", "intruder");
    const BatchResult result = RunRenameBatch(requests);
    // The empty answer of the earlier check no longer holds, so the run has to find the new file
    // itself. It must refuse the whole batch: if it skipped just the second request, "a" would
    // have no free name to move to.
    EXPECT_TRUE(result.refused());
    EXPECT_EQ(folder.contents(), (Contents{{"a", "a"}, {"b", "b"}, {"c", "intruder"}}));
}

TEST(BatchRename, RenameNoReplaceNeverReplaces)
{
    Folder folder;
    folder.add("a");
    folder.add("b");
    // The three calls build on each other. The first two must leave "a" in place and "c" unused,
    // or the third could not succeed, and the final map shows that "b" kept its own content.
    EXPECT_EQ(RenameNoReplace(folder.path("a"), folder.path("b")).status, NoReplaceStatus::TargetExists);
    EXPECT_EQ(RenameNoReplace(folder.path("missing"), folder.path("c")).status, NoReplaceStatus::Failed);
    EXPECT_EQ(RenameNoReplace(folder.path("a"), folder.path("c")).status, NoReplaceStatus::Done);
    EXPECT_EQ(folder.contents(), (Contents{{"b", "b"}, {"c", "a"}}));
}

TEST(BatchRename, CopyBatchWritesNewFilesOnly)
{
    Folder from;
    from.add("a.jpg");
    from.add("b.txt");
    Folder to;
    to.add("kept.txt", "old");

    // Into a folder that does not exist yet.
    const QString fresh = to.path("sub/deeper/");
    BatchResult ok = RunCopyBatch({{from.path("a.jpg"), fresh + "n1.jpg"}, {from.path("b.txt"), fresh + "n2.txt"}});
    EXPECT_EQ(ok.done, 2);
    QFile copied(fresh + "n2.txt");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("b.txt"));

    // A copy keeps the original's modification time (a small file is
    // written at the last moment, which must not change it again).
    const QDateTime then = QDateTime::fromSecsSinceEpoch(1200000000);
    {
        QFile old(from.path("old.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        old.write("an old file");
        // Written out before the time is set; data still buffered would be written on closing and
        // set the modification time to now. The surrounding block closes the file before it is
        // copied.
        old.flush();
        ASSERT_TRUE(old.setFileTime(then, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(RunCopyBatch({{from.path("old.txt"), fresh + "n3.txt"}}).done, 1);
    EXPECT_EQ(QFileInfo(fresh + "n3.txt").lastModified(), then);
    // Removed so that the final check of the source folder has just the two original files to
    // expect.
    ASSERT_TRUE(QFile::remove(from.path("old.txt")));

    struct Row {
        const char *name;
        std::vector<RenameRequest> requests;
        ClashKind kind;
    };
    // Copying a file onto itself is a clash, unlike renaming it to its own name, which is left
    // alone. In the last two rows the first request would be fine by itself; the check after the
    // loop shows that its "x" was not written either.
    const Row rows[] = {
        {"existing file in the destination", {{from.path("a.jpg"), to.path("kept.txt")}}, ClashKind::TargetExists},
        {"onto itself", {{from.path("a.jpg"), from.path("a.jpg")}}, ClashKind::TargetExists},
        {"two to one name",
         {{from.path("a.jpg"), to.path("x")}, {from.path("b.txt"), to.path("x")}},
         ClashKind::SameTarget},
        {"name too long for the file system",
         {{from.path("a.jpg"), to.path("x")}, {from.path("b.txt"), to.path(kLongName + "_copy_1")}},
         ClashKind::NameTooLong},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const BatchResult refused = RunCopyBatch(row.requests);
        ASSERT_FALSE(refused.clashes.empty());
        EXPECT_EQ(refused.clashes[0].kind, row.kind);
    }
    // The copies under "sub" do not show here, since contents() lists the files of the top folder
    // only.
    EXPECT_EQ(to.contents(), (Contents{{"kept.txt", "old"}}));
    EXPECT_EQ(from.contents(), (Contents{{"a.jpg", "a.jpg"}, {"b.txt", "b.txt"}}));
}

TEST(BatchRename, ACopyCutShortSaysWhyAndLeavesNoHalfFile)
{
    // A file-size limit in a child process stands for a full disc.
    Folder from;
    // 3 MiB, well above the limit of 1,049,576 bytes set below. It is written before the child
    // starts, so the limit does not affect it.
    from.add("big.jpg", QByteArray(3 << 20, 'j'));
    Folder to;
    const auto report = tamso::test::RunInChild([&] {
        // By default the signal for exceeding the limit ends the process. Ignored, it lets the
        // write fail with an error that the copy can report.
        tamso::IgnoreFileSizeSignal();
        tamso::test::LimitFileSize((1 << 20) + 1000); // mid-block: the write comes back short
        const BatchResult result = RunCopyBatch({{from.path("big.jpg"), to.path("copy.jpg")}});
        // The result leaves the child as text, and the checks are made in the parent. The empty
        // case is handled first because a refused or empty result may have no item to read.
        return result.items.empty() ? std::string("no result") : result.items[0].message.toStdString();
    });
    ASSERT_TRUE(report.ran) << report.words;
    EXPECT_EQ(report.words, "File too large");
    // The parent looks at the same folder on disc, so a partial copy would be found here, even
    // under a hidden name.
    EXPECT_TRUE(to.contents().isEmpty());
}

TEST(BatchRename, ACopyOfAPipeFailsAtOnce)
{
    // Opening a named pipe waits for a writer that never comes: the copy
    // must refuse it and go on.  The alarm only ends a run that hangs.
    Folder from;
    from.add("a.jpg");
    // The pipe is created outside the child, and encodeName gives the system call the name as
    // bytes.
    ASSERT_EQ(mkfifo(QFile::encodeName(from.path("pipe")).constData(), 0600), 0);
    Folder to;
    const auto report = tamso::test::RunInChild([&] {
        // Set before the batch starts. The signal would end the child alone, and the test would
        // then fail at report.ran instead of hanging.
        alarm(60);
        const BatchResult result =
            RunCopyBatch({{from.path("pipe"), to.path("1")}, {from.path("a.jpg"), to.path("2.jpg")}});
        std::string words;
        for (const ItemResult &item : result.items)
            words += std::to_string(int(item.outcome)) + " " + item.message.toStdString() + "\n";
        return words;
    });
    ASSERT_TRUE(report.ran) << report.words;
    // A finished item has an empty message, so its line is the outcome number, a space and the
    // line break; that space must stay.
    EXPECT_EQ(report.words, std::to_string(int(ItemOutcome::Failed)) + " Only files can be copied.\n"
                                + std::to_string(int(ItemOutcome::Done)) + " \n");
    EXPECT_EQ(to.contents(), (Contents{{"2.jpg", "a.jpg"}}));
}

TEST(BatchRename, FreeNameTakesTheNextCounter)
{
    Folder folder;
    folder.add("p1.JPG");
    folder.add("p2.jpg");
    folder.add("p3.jpg");
    folder.add("080223-165504.jpg", "older photo");
    const QString dir = folder.path(QString());

    // The plain name belongs to the older photo, so the first call gets "-1". The second finds
    // both taken and gets "-2", so the order of the calls matters. The given ".jpg" replaces the
    // ".JPG" of the source.
    ItemResult first = RenameToFreeName(folder.path("p1.JPG"), dir, "080223-165504", ".jpg");
    ItemResult second = RenameToFreeName(folder.path("p2.jpg"), dir, "080223-165504", ".jpg");
    EXPECT_EQ(first.outcome, ItemOutcome::Done);
    EXPECT_EQ(first.path, folder.path("080223-165504-1.jpg"));
    EXPECT_EQ(second.path, folder.path("080223-165504-2.jpg"));
    // A file that already holds one of its candidate names stays put.
    ItemResult again = RenameToFreeName(second.path, dir, "080223-165504", ".jpg");
    EXPECT_EQ(again.outcome, ItemOutcome::Unchanged);
    EXPECT_EQ(folder.contents(), (Contents{{"080223-165504.jpg", "older photo"},
                                           {"080223-165504-1.jpg", "p1.JPG"},
                                           {"080223-165504-2.jpg", "p2.jpg"},
                                           {"p3.jpg", "p3.jpg"}}));
}
