#include "platform/dir_listing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace tamso;

namespace {

void Touch(const QString &path, int bytes = 0)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
}

} // namespace

TEST(DirListing, SortedKindsWithoutOpeningAnything)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir d(dir.path());
    Touch(d.filePath("b.txt"), 3);
    Touch(d.filePath("B.txt"), 1);
    Touch(d.filePath("a.txt"));
    Touch(d.filePath(".hidden"));
    ASSERT_TRUE(d.mkdir("Sub"));
    ASSERT_TRUE(QFile::link(d.filePath("Sub"), d.filePath("loop")));
    ASSERT_TRUE(QFile::link(d.filePath("b.txt"), d.filePath("c-link.txt")));
    ASSERT_TRUE(QFile::link(d.filePath("gone"), d.filePath("dangling")));
    // Opening a FIFO without a writer would block the walk for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(d.filePath("pipe")).constData(), 0600), 0);

    QList<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(dir.path(), &entries));
    struct Row {
        const char *name;
        DirEntry::Kind kind;
        quint64 size;
        bool hidden;
    } expected[] = {
        {".hidden", DirEntry::Kind::File, 0, true},
        {"a.txt", DirEntry::Kind::File, 0, false},
        {"B.txt", DirEntry::Kind::File, 1, false},
        {"b.txt", DirEntry::Kind::File, 3, false},
        {"c-link.txt", DirEntry::Kind::File, 3, false},
        {"dangling", DirEntry::Kind::Special, 0, false},
        {"loop", DirEntry::Kind::FolderLink, 0, false},
        {"pipe", DirEntry::Kind::Special, 0, false},
        {"Sub", DirEntry::Kind::Folder, 0, false},
    };
    ASSERT_EQ(entries.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(entries[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(entries[i].kind, expected[i].kind);
        EXPECT_EQ(entries[i].size, expected[i].size);
        EXPECT_EQ(entries[i].hidden, expected[i].hidden);
    }
    EXPECT_GT(entries[1].modifiedSeconds, 0);

    EXPECT_FALSE(ListDirectory(d.filePath("missing"), &entries));
    EXPECT_TRUE(entries.isEmpty());
}
