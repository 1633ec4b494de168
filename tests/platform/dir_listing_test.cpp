#include "platform/dir_listing.h"
#include "tests/remove_tree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Paths recorded by a walk: names that were no UTF-8 on disk were recorded
// as their Windows-1252 reading and are found under their own bytes again.
TEST(DirListing, RecordedPathsFindNamesThatWereNoUtf8)
{
    QTemporaryDir dir;
    const tamso::test::TreeRemover cleanup(dir);
    const QByteArray base = QFile::encodeName(dir.path());
    ASSERT_EQ(::mkdir((base + "/lat\xe9").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((base + "/ok \xc3\xa9").constData(), 0755), 0);
    for (const char *name : {"/lat\xe9/caf\xe9.txt", "/ok \xc3\xa9/na\xefve.txt", "/lat\xe9/utf8 \xc3\xa9.txt"}) {
        const int fd = ::open((base + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    const QString root = dir.path();
    const struct {
        QString recorded;
        QByteArray onDisk;
    } cases[] = {
        {root + QStringLiteral("/lat\u00e9/caf\u00e9.txt"), base + "/lat\xe9/caf\xe9.txt"},
        {root + QStringLiteral("/lat\u00e9/"), base + "/lat\xe9/"},
        {root + QStringLiteral("/ok \u00e9/na\u00efve.txt"), base + "/ok \xc3\xa9/na\xefve.txt"},
        {root + QStringLiteral("/lat\u00e9/utf8 \u00e9.txt"), base + "/lat\xe9/utf8 \xc3\xa9.txt"},
        // Not there in either form: the UTF-8 path, as it was recorded.
        {root + QStringLiteral("/lat\u00e9/gone \u00e0.txt"), base + "/lat\xe9/gone \xc3\xa0.txt"},
        {root + QStringLiteral("/nowhere/x"), base + "/nowhere/x"},
        {QStringLiteral("relative/caf\u00e9"), QByteArray("relative/caf\xc3\xa9")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecordedPathOnDisk(c.recorded), c.onDisk) << c.recorded.toStdString();
}

// The listing order is Qt's case-insensitive order, ties broken case by
// case; ASCII names take a shorter way to it that must agree everywhere,
// also where a character outside ASCII folds onto an ASCII one.
TEST(DirListing, NameOrderIsQtsCaseInsensitiveOrder)
{
    auto qtOrder = [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.compare(b, Qt::CaseSensitive) < 0;
    };
    QStringList names = {QString(), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ab"),
                         QStringLiteral("aB"), QStringLiteral("Ab"), QStringLiteral("a_"), QStringLiteral("a["),
                         QStringLiteral("a`"), QStringLiteral("a{"), QStringLiteral("file10.dat"),
                         QStringLiteral("File2.dat"), QStringLiteral("file2.DAT"),
                         QStringLiteral("k"), QString(QChar(0x212A)), // KELVIN SIGN folds to k
                         QStringLiteral("s1"), QString(QChar(0x017F)) + u'1', // LONG S folds to s
                         QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\u00c9T\u00c9"), QStringLiteral("ete"),
                         QStringLiteral("\u00e9a"), QStringLiteral("\u00c9b"),
                         QStringLiteral("zz\u00e9"), QStringLiteral("ZZe"), QStringLiteral("zz")};
    // Every pair of one- and two-character ASCII names over a few letters,
    // digits and the signs between the cases.
    const QString alphabet = QStringLiteral("aAzZ09_[`{~\x01\x7f");
    for (const QChar c : alphabet) {
        names.append(QString(c));
        for (const QChar d : alphabet)
            names.append(QString(c) + d);
    }
    for (const QString &a : names)
        for (const QString &b : names)
            ASSERT_EQ(DirEntryNameLess(a, b), qtOrder(a, b)) << qPrintable(a) << " < " << qPrintable(b);
}
