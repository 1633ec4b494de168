/*
 * Runs updating, verifying, saving, opening and comment reporting of disc catalogs against a small
 * real folder tree. A test normally scans and saves the tree first, then changes the disc or the
 * open record, queues answers, calls one operation, and compares the record, the catalog file, the
 * log and the recorded prompts. The rig supplies the open catalog, the hooks and the recorders
 * that the operations work through. The rig's current catalog path matters between steps: opening
 * the catalog that is already open is refused, so tests clear the path before they open it again.
 */
#include "tests/scan/walk/scan_test_support.h"

#include "catalog/catalog_file.h"
#include "common/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamso::testing {
namespace {

// The log wraps a long path at 80 columns and carries it on under the field's
// value; a long temporary folder makes the paths here long enough for that.
QString WithPathsJoined(QString log)
{
    // 34 blanks are the width of an indented field label up to its value, so a break followed by
    // exactly that much indent is a continued path and not a new field.
    return log.replace(QStringLiteral("\r\n") + QString(34, QLatin1Char(' ')), QString());
}

// Holds one rig, one set of operations on it and the disc tree that the tests alter.
class OperationsTest : public ::testing::Test {
protected:
    // One test calls this again to rebuild the tree, so it must stay repeatable within a fixture.
    // Readme and README differ only in case, which needs a file system that tells them apart.
    void SetUp() override
    {
        ASSERT_TRUE(rig.work.isValid());
        root = rig.work.filePath(QStringLiteral("disc"));
        QDir().mkpath(root + "/sub");
        WriteFile(root + "/keep.txt", "keep");
        WriteFile(root + "/Readme", "one");
        WriteFile(root + "/README", "two");
        WriteFile(root + "/sub/gone.txt", "gone");
        WriteFile(root + "/sub/grow.txt", "small");
        catalogPath = rig.work.filePath(QStringLiteral("disc.tmc"));
    }

    // Scans the disc and saves it as catalogPath.
    void ScanAndSave()
    {
        ASSERT_TRUE(rig.Scan(root));
        // SaveCatalog takes the path by reference and may write the final name into it, so it gets
        // a copy and catalogPath stays as set up.
        QString path = catalogPath;
        ASSERT_TRUE(ops.SaveCatalog(path));
    }

    // Finds an entry of the open catalog by the end of its folder path and returns it for reading
    // or changing. "/disc/" matches the root alone, because the path of the folder below ends in
    // "/sub/". Changes reach the record in memory, not the saved file. Fetch the entry anew after
    // an operation that scans again, since the record is then rebuilt.
    FileEntry &File(const QString &folderSuffix, const QString &name)
    {
        for (FolderEntry &folder : rig.catalog.record.folders)
            if (folder.path.endsWith(folderSuffix))
                for (FileEntry &file : folder.files)
                    if (file.name == name)
                        return file;
        // A missing entry fails the test but still yields a valid object, so the calling line does
        // not crash before the failure is reported.
        ADD_FAILURE() << "no " << name.toStdString();
        static FileEntry none;
        return none;
    }

    ScanRig rig;
    // Declared after the rig because members are built in that order. Tests replace hooks in
    // rig.ops later and count on this object calling the new ones.
    CatalogOperations ops{rig.ops};
    QString root;
    QString catalogPath;
};

TEST_F(OperationsTest, UpdateBringsTheCatalogUpToDateAndKeepsComments)
{
    ScanAndSave();
    // These comments are set after the save, so only the open catalog has them; the update must
    // take them from there.
    File("/disc/", "keep.txt").comment = "kept comment";
    File("/disc/", "Readme").comment = "mixed case";
    File("/disc/", "README").comment = "upper case";
    rig.catalog.record.folders[1].comment = "folder comment";
    rig.catalog.record.header.description = "  my disc ";
    rig.catalog.record.header.volumeName = "Holiday";

    // The disc now has one file gone, one grown and one new, the three differences an update has
    // to pick up.
    QFile::remove(root + "/sub/gone.txt");
    WriteFile(root + "/sub/grow.txt", QByteArray(1234567, 'g'));
    WriteFile(root + "/sub/new.txt", "new");

    // Yes at the comment question means that the comments are carried over; the answers No and
    // Cancel have a test of their own.
    rig.prompts.answers = {Answer::Yes};
    bool complete = false;
    ASSERT_TRUE(ops.UpdateCatalog(catalogPath, root + "/", &complete));
    EXPECT_TRUE(complete);
    EXPECT_TRUE(rig.prompts.log.first().startsWith("yesnocancel question: This catalog contains file/folder comments."));
    EXPECT_EQ(rig.prompts.messages.last(), "The " + catalogPath + " catalog is successfully updated.");

    // What is on the disc now, with the comments where they were; names
    // that differ only in case keep their own comments.
    CatalogRecord saved;
    QString thumbs;
    // Reading the file back and comparing whole records shows that what was written equals what is
    // open.
    ASSERT_TRUE(ReadCatalogFile(catalogPath, saved, thumbs, true));
    EXPECT_EQ(saved, rig.catalog.record);
    EXPECT_EQ(File("/disc/", "keep.txt").comment, "kept comment");
    EXPECT_EQ(File("/disc/", "Readme").comment, "mixed case");
    EXPECT_EQ(File("/disc/", "README").comment, "upper case");
    EXPECT_EQ(rig.catalog.record.folders[1].comment, "folder comment");
    // The size is kept as text with its digits grouped, so 1234567 bytes become "1,234,567".
    EXPECT_EQ(File("/sub/", "grow.txt").size, "1,234,567");
    EXPECT_EQ(File("/sub/", "new.txt").comment, "");
    QStringList subFiles;
    for (const FileEntry &f : rig.catalog.record.folders[1].files)
        subFiles << f.name;
    // The removed file has left the list, and the new one is there without a comment.
    EXPECT_EQ(subFiles, QStringList({"grow.txt", "new.txt"}));
    // The blanks around the description are trimmed on the way, while the volume name is carried
    // over as it was.
    EXPECT_EQ(saved.header.description, "my disc");
    EXPECT_EQ(saved.header.volumeName, "Holiday");
    EXPECT_TRUE(rig.view.log.contains("root name Holiday"));
    EXPECT_FALSE(rig.busy.IsBusy());
    // The updated catalog is the open one, saved: its commands are on again.
    EXPECT_TRUE(rig.main.loaded);
    EXPECT_FALSE(rig.main.changed);
}

TEST_F(OperationsTest, UpdateFromTheDiscMountedElsewhereKeepsTheComments)
{
    ScanAndSave();
    File("/disc/", "keep.txt").comment = "kept comment";
    File("/sub/", "grow.txt").comment = "below the root";
    rig.catalog.record.folders[1].comment = "folder comment";
    // The same disc, mounted at another place now.
    const QString moved = rig.work.filePath(QStringLiteral("elsewhere/DISC"));
    // The rename needs the parent of the new place to exist.
    QDir().mkpath(rig.work.filePath(QStringLiteral("elsewhere")));
    // Even the disc's own folder changes its name, from disc to DISC, so comments can only be
    // matched by the path below the root.
    ASSERT_TRUE(QDir().rename(root, moved));

    rig.prompts.answers = {Answer::Yes};
    ASSERT_TRUE(ops.UpdateCatalog(catalogPath, moved + "/"));
    EXPECT_EQ(rig.catalog.record.folders.front().path, moved + "/");
    EXPECT_EQ(File("/DISC/", "keep.txt").comment, "kept comment");
    EXPECT_EQ(File("/sub/", "grow.txt").comment, "below the root");
    EXPECT_EQ(rig.catalog.record.folders[1].comment, "folder comment");
    // A file that had no comment must not pick one up from the similarly named README.
    EXPECT_EQ(File("/DISC/", "Readme").comment, "");
}

// A file or folder renamed only in letter case keeps its comment; a name
// that could belong to more than one commented entry, or whose entry is still
// there under its own name, takes none.
TEST_F(OperationsTest, UpdateKeepsTheCommentsOfNamesChangedOnlyInCase)
{
    // An ASSERT inside a lambda returns from the lambda only; a failed rename is recorded and the
    // case then goes on.
    const auto rename = [&](const QString &from, const QString &to) {
        ASSERT_TRUE(QFile::rename(root + from, root + to)) << from.toStdString();
    };
    // Expected paths are relative to the root, with a slash at the end for folders. In the third
    // case both Readme and README could have become readme, so it gets no comment. In the fourth,
    // KEEP.txt and Keep.txt both fit the old keep.txt, and neither gets one.
    const struct {
        const char *what;
        std::function<void()> change;
        QList<std::pair<QString, QString>> expected; // path below the root, comment
    } cases[] = {
        {"a file", [&] { rename("/keep.txt", "/KEEP.txt"); }, {{"KEEP.txt", "keep"}}},
        {"a folder and so its files", [&] { rename("/sub", "/Sub"); },
         {{"Sub/", "sub folder"}, {"Sub/grow.txt", "grow"}}},
        {"a name two commented files had", [&] {
             QFile::remove(root + "/Readme");
             QFile::remove(root + "/README");
             WriteFile(root + "/readme", "new");
         }, {{"readme", ""}}},
        {"a file renamed beside a new one of the same name", [&] {
             rename("/keep.txt", "/KEEP.txt");
             WriteFile(root + "/Keep.txt", "new");
         }, {{"KEEP.txt", ""}, {"Keep.txt", ""}}},
        {"a new file beside the one still there", [&] { WriteFile(root + "/KEEP.TXT", "new"); },
         {{"keep.txt", "keep"}, {"KEEP.TXT", ""}, {"Readme", "mixed case"}, {"README", "upper case"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the original tree, because the one before has renamed or added
        // files.
        ASSERT_TRUE(QDir(root).removeRecursively());
        SetUp();
        rig.catalog.currentCatalogPath.clear();
        ScanAndSave();
        File("/disc/", "keep.txt").comment = "keep";
        File("/disc/", "Readme").comment = "mixed case";
        File("/disc/", "README").comment = "upper case";
        File("/sub/", "grow.txt").comment = "grow";
        // The folder is looked up by its path, so the case does not depend on its place in the
        // record.
        for (FolderEntry &folder : rig.catalog.record.folders)
            if (folder.path.endsWith("/sub/"))
                folder.comment = "sub folder";
        c.change();
        rig.prompts.answers = {Answer::Yes};
        ASSERT_TRUE(ops.UpdateCatalog(catalogPath, root + "/"));
        const CatalogRecord &record = rig.catalog.record;
        for (const auto &[path, comment] : c.expected) {
            // An entry that is not found leaves this text, so a missing file cannot pass for one
            // with an empty comment.
            QString found = QStringLiteral("(not catalogued)");
            // Folder paths end with a slash, so "Sub/" is compared with the folder path itself and
            // "Sub/grow.txt" with folder path plus file name.
            for (int n = 0; n < record.FolderCount(); ++n) {
                if (record.FolderPath(n) == root + "/" + path)
                    found = record.FolderComment(n);
                for (int i = 0; i < record.FileCount(n); ++i)
                    if (record.FolderPath(n) + record.FileName(n, i) == root + "/" + path)
                        found = record.FileField(n, i, FileText::Comment);
            }
            EXPECT_EQ(found, comment) << path.toStdString();
        }
    }
}

TEST_F(OperationsTest, UpdateAnsweredNoOrCancelAtTheCommentQuestion)
{
    ScanAndSave();
    File("/disc/", "keep.txt").comment = "a comment";
    // The bytes are read before the update, as the saved file is the thing that must not change.
    const QByteArray before = [&] {
        QFile f(catalogPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // Cancel stops the whole update: the result is false, the comment stays in memory and the busy
    // state is released.
    rig.prompts.answers = {Answer::Cancel};
    EXPECT_FALSE(ops.UpdateCatalog(catalogPath, root + "/"));
    EXPECT_EQ(File("/disc/", "keep.txt").comment, "a comment"); // nothing changed
    EXPECT_FALSE(rig.busy.IsBusy());
    QFile f(catalogPath);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);

    // No goes on with the update and drops the comments.
    rig.prompts.answers = {Answer::No};
    ASSERT_TRUE(ops.UpdateCatalog(catalogPath, root + "/"));
    EXPECT_EQ(File("/disc/", "keep.txt").comment, "");
}

// An update whose scan the user stopped, while counting or while reading,
// writes nothing: the catalog file stays the old one, whole.
TEST_F(OperationsTest, UpdateStoppedByTheUserLeavesTheCatalogFileAsItWas)
{
    ScanAndSave();
    File("/disc/", "keep.txt").comment = "a comment";
    QString again = catalogPath;
    // The second save puts the comment into the file as well. The reopened catalog therefore has
    // it again in the next pass, and the comment question comes up both times.
    ASSERT_TRUE(ops.SaveCatalog(again));
    const QByteArray before = [&] {
        QFile f(catalogPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // With a file gone the disc differs from the catalog, so an update that wrote anyway would
    // change the bytes.
    QFile::remove(root + "/sub/gone.txt");
    rig.progress.busy = &rig.busy;
    for (const char *phase : {"Scanning... ", "Indexing..."}) {
        SCOPED_TRACE(phase);
        rig.progress.stopInPhase = QString::fromLatin1(phase);
        // 0 asks for the stop at the first progress update; -1, set at the end of the pass,
        // switches it off.
        rig.progress.stopAfterUpdates = 0;
        rig.prompts.answers = {Answer::Yes};
        rig.prompts.messages.clear();
        EXPECT_FALSE(ops.UpdateCatalog(catalogPath, root + "/"));
        QFile f(catalogPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        // The user asked for the stop, so no message may appear, neither of success nor of
        // failure.
        EXPECT_TRUE(rig.prompts.messages.isEmpty()) << rig.prompts.messages.join('\n').toStdString();
        EXPECT_FALSE(rig.busy.IsBusy());
        // The stopped scan is closed, not left open to be saved half-read.
        EXPECT_EQ(rig.main.treeNodes, 0);
        rig.progress.stopAfterUpdates = -1;
        QString reopen = catalogPath;
        // The path is cleared because opening a catalog that counts as already open returns false.
        // Reopening gives the next phase a loaded catalog again.
        rig.catalog.currentCatalogPath.clear();
        ASSERT_TRUE(ops.OpenCatalog(reopen));
    }
}

// A scan that could not read part of the disc (an unreadable folder) is
// still saved as the update, but the caller learns that the catalog now
// lacks what the scan left out, so it can keep the backup.
TEST_F(OperationsTest, UpdateTellsWhenItsScanCouldNotReadEverything)
{
    ScanAndSave();
    // The original hook is kept and called from the replacement, so the scan really takes place
    // and only its report of missing parts is overruled.
    const auto scan = rig.ops.getSource;
    for (const bool lacking : {true, false}) {
        rig.ops.getSource = [&](QString &source, bool *scanLacking) {
            const bool scanned = scan(source, scanLacking);
            *scanLacking = lacking;
            return scanned;
        };
        // Starts as the opposite of the expected value, so an update that never sets it fails the
        // check in both passes.
        bool complete = lacking;
        ASSERT_TRUE(ops.UpdateCatalog(catalogPath, root + "/", &complete));
        EXPECT_EQ(complete, !lacking);
        EXPECT_EQ(rig.prompts.messages.last(), "The " + catalogPath + " catalog is successfully updated.");
    }
}

TEST_F(OperationsTest, VerifyListsExactlyTheMissingFiles)
{
    ScanAndSave();
    QFile::remove(root + "/sub/gone.txt");
    QFile::remove(root + "/Readme");
    // The first path is where the disc is now, the second the one it was catalogued under. Here
    // they are the same.
    const SourceDrive here{root + "/", root + "/"};
    rig.prompts.answers = {Answer::Yes};
    ASSERT_TRUE(ops.VerifyCatalog(here));

    const QString log = WithPathsJoined(rig.ReadLog());
    EXPECT_TRUE(log.contains("    [ No longer exist on TESTVOL (" + root + "/) ]\r\n"));
    QStringList missing;
    // Only entry lines start with this mark, so the collected list is complete: a file wrongly
    // reported would show up as an extra line.
    for (const QString &line : log.split("\r\n"))
        if (line.startsWith("  < "))
            missing << line;
    // README is still on the disc but must not stand in for Readme. Files of the root come before
    // those of the folder below.
    EXPECT_EQ(missing, QStringList({"  < Readme >", "  < gone.txt >"}));
    EXPECT_TRUE(log.contains("    Path:                         " + root + "/sub/\r\n"
                             "    Size:                         4 bytes\r\n"));
    EXPECT_EQ(rig.prompts.log.last(), "yesno warning: There 2 files are no longer exist on TESTVOL (" + root
                                          + "/)\r\n\r\nDo you want to see the log file?");
    // The Yes queued above answers the question about the log file, and opening the log is the
    // only thing asked of the desktop.
    EXPECT_EQ(rig.desktop.calls, QStringList({"Open " + rig.LogPath()}));
    EXPECT_EQ(rig.main.status[1], "Done");
    EXPECT_FALSE(rig.busy.IsBusy());
}

// Names whose bytes are no UTF-8 (Latin-1, from an old disc) are catalogued
// as their Windows-1252 reading: they are still found where they are, and
// only a file that is really gone is listed.
TEST_F(OperationsTest, VerifyFindsFilesWhoseNamesAreNoUtf8)
{
    // The names are built as raw bytes and passed to the system calls directly, since a QString
    // path would be encoded as valid text. A hex escape runs on over every following hex digit, so
    // the character after each one here must not be such a digit.
    const QByteArray disc = QFile::encodeName(root);
    ASSERT_EQ(::mkdir((disc + "/lat\xe9").constData(), 0755), 0);
    for (const QByteArray &name : {QByteArray("/caf\xe9.txt"), QByteArray("/lat\xe9/na\xefve.txt"),
                                  QByteArray("/lat\xe9/gone \xe0.txt")}) {
        const int fd = ::open((disc + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << name.constData();
        ::close(fd);
    }
    ScanAndSave();
    ASSERT_EQ(::unlink((disc + "/lat\xe9/gone \xe0.txt").constData()), 0);
    rig.prompts.answers = {Answer::No};
    ASSERT_TRUE(ops.VerifyCatalog(SourceDrive{root + "/", root + "/"}));
    QStringList missing;
    for (const QString &line : rig.ReadLog().split("\r\n"))
        if (line.startsWith("  < "))
            missing << line;
    // Byte E0 is read as the letter with code U+00E0. The two other files, one of them inside a
    // folder with such a name, must not be listed.
    EXPECT_EQ(missing, QStringList{QStringLiteral("  < gone \u00e0.txt >")});
}

// Links are catalogued as the entries they are, whatever they point at: a
// link whose target is gone, or that points at itself, is still there and
// is not listed; only the link that was removed is.
TEST_F(OperationsTest, VerifyLooksForLinksThemselvesNotTheirTargets)
{
    // A relative link target is resolved from the folder of the link. The first target does not
    // exist, and the second link leads back to itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere.txt"), root + "/dangling.lnk"));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop.lnk"), root + "/loop.lnk"));
    ASSERT_TRUE(QFile::link(QStringLiteral("keep.txt"), root + "/sub/removed.lnk"));
    ScanAndSave();
    // First makes sure that both links were catalogued; otherwise their absence from the report
    // would prove nothing.
    for (const QString name : {"dangling.lnk", "loop.lnk"})
        ASSERT_NE(FindFile(*FindFolder(rig.catalog.record, "/disc/"), name), nullptr) << name.toStdString();
    // Removing a link deletes the link itself and leaves its target alone.
    ASSERT_TRUE(QFile::remove(root + "/sub/removed.lnk"));

    rig.prompts.answers = {Answer::No};
    ASSERT_TRUE(ops.VerifyCatalog(SourceDrive{root + "/", root + "/"}));
    const QString log = rig.ReadLog();
    QStringList listed;
    for (const QString &line : log.split("\r\n"))
        if (line.startsWith("  < "))
            listed << line;
    EXPECT_EQ(listed, QStringList{"  < removed.lnk >"}) << log.toStdString();
    // The links must not end up in the other section either, the one for files that could not be
    // looked at.
    EXPECT_FALSE(log.contains("[ Not checked on "));
    EXPECT_EQ(rig.prompts.log.last(), "yesno warning: There 1 files are no longer exist on TESTVOL (" + root
                                          + "/)\r\n\r\nDo you want to see the log file?");
}

// A file whose folder cannot be entered now (for a user, a folder without
// rights; here a folder replaced by a link to itself, which no one can
// enter) may well be there: it is listed as not checked, with the reason,
// and not counted as gone.
TEST_F(OperationsTest, VerifyDoesNotCallAFileGoneWhenItCouldNotBeLookedAt)
{
    ScanAndSave();
    // The folder held gone.txt and grow.txt, which are the two files counted as not checked.
    // Following the link that replaces it fails with ELOOP.
    ASSERT_TRUE(QDir(root + "/sub").removeRecursively());
    ASSERT_TRUE(QFile::link(QStringLiteral("sub"), root + "/sub"));
    const QString where = "TESTVOL (" + root + "/)";
    const QString notChecked = "2 files on " + where + " could not be checked.";
    // The cases build on each other: the first has only unchecked files, and the second also
    // removes Readme from the same disc.
    const struct {
        bool readmeGone;
        QString question;
    } cases[] = {
        {false, notChecked},
        {true, "There 1 files are no longer exist on " + where + "\r\n" + notChecked},
    };
    for (const auto &c : cases) {
        if (c.readmeGone)
            QFile::remove(root + "/Readme");
        rig.prompts.answers = {Answer::No};
        ASSERT_TRUE(ops.VerifyCatalog(SourceDrive{root + "/", root + "/"}));
        EXPECT_EQ(rig.prompts.log.last(), "yesno warning: " + c.question + "\r\n\r\nDo you want to see the log file?");

        const QString log = WithPathsJoined(rig.ReadLog());
        // The log is split at the heading of the unchecked section. What comes before lists the
        // files that are gone, what comes after the files that could not be examined.
        const QString missing = log.section("    [ Not checked on ", 0, 0);
        const QString unchecked = log.section("    [ Not checked on ", 1);
        EXPECT_EQ(missing.contains("  < Readme >"), c.readmeGone);
        EXPECT_FALSE(missing.contains("gone.txt"));
        // Even when nothing is known to be gone, files left unchecked must keep the report from
        // saying that all is verified.
        EXPECT_FALSE(missing.contains("All files are verified."));
        EXPECT_TRUE(unchecked.startsWith(where + " ]\r\n\r\n  < gone.txt >\r\n"
                                         "    Path:                         " + root + "/sub/\r\n"
                                         "    Reason:                       " + QString::fromLocal8Bit(std::strerror(ELOOP))
                                         + "\r\n\r\n  < grow.txt >\r\n"))
            << unchecked.toStdString();
    }
}

TEST_F(OperationsTest, VerifyFindsEverythingOnTheDiscMountedElsewhere)
{
    ScanAndSave();
    const QString moved = rig.work.filePath("mnt/disc");
    QDir().mkpath(rig.work.filePath("mnt"));
    ASSERT_TRUE(QDir().rename(root, moved));
    // Catalogued paths start with the second path and are looked up below the first, so
    // root/sub/grow.txt is sought at moved/sub/grow.txt.
    ASSERT_TRUE(ops.VerifyCatalog(SourceDrive{moved + "/", root + "/"}));
    EXPECT_TRUE(rig.ReadLog().contains("    All files are verified.\r\n"));
    EXPECT_TRUE(rig.prompts.messages.last().startsWith("Verifying is complete for\r\n\r\nCatalog\t\t: disc.tmc\r\n"));
    EXPECT_TRUE(rig.prompts.messages.last().endsWith("You do not need to update this catalog."));

    // The same file opened from the list: found through the disc's new place.
    rig.ops.findSourceDrive = [&](SourceDrive *drive) {
        *drive = SourceDrive{moved + "/", root + "/"};
        // True tells the caller that the drive was found and the structure filled in.
        return true;
    };
    // The flag chooses between opening the file directly (true) and through the choice of a
    // program (false).
    ops.OpenListedFile(root + "/sub/grow.txt", true);
    ops.OpenListedFile(root + "/keep.txt", false);
    EXPECT_EQ(rig.desktop.calls, QStringList({"Open " + moved + "/sub/grow.txt", "OpenWith " + moved + "/keep.txt"}));
}

TEST_F(OperationsTest, VerifyStoppedByTheUserMarksTheReportAborted)
{
    ScanAndSave();
    // The stop comes at the first progress update of the verification; the scan and save before it
    // are already done.
    rig.progress.stopAfterUpdates = 0;
    EXPECT_FALSE(ops.VerifyCatalog(SourceDrive{root + "/", root + "/"}));
    const QString log = rig.ReadLog();
    EXPECT_TRUE(log.contains("    Aborted.\r\n"));
    // An aborted report is still finished with its closing line, and the progress display is taken
    // down.
    EXPECT_TRUE(log.contains("*** End of Log ***"));
    EXPECT_FALSE(rig.busy.IsBusy());
    EXPECT_FALSE(rig.progress.shown);
}

TEST_F(OperationsTest, SaveFailureIsVisibleAndKeepsTheOldFile)
{
    ScanAndSave();
    QFile old(catalogPath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    // The new file makes the catalog to be saved differ from the stored one, so an overwrite would
    // show in the bytes.
    WriteFile(root + "/sub/new.txt", "new");
    ASSERT_TRUE(rig.Scan(root));

    // Each failure is one the system reports whoever runs the test.  The
    // message names the target and the reason: the reason alone ("No such
    // file or directory.") did not say that nothing was saved.
    const QString goneFolder = rig.work.filePath(QStringLiteral("gone"));
    const QString folderTarget = rig.work.filePath(QStringLiteral("folder.tmc"));
    struct Case {
        const char *what;
        QString target;
        const char *reason;
        bool sizeLimit = false;
    };
    const Case cases[] = {
        // Below the catalog's size the write fails part way, as on a full disc.
        {"file-size limit", catalogPath, "File too large", true},
        {"the catalog's folder gone", goneFolder + "/disc.tmc", "No such file or directory"},
        {"a folder of the catalog's name", folderTarget, "Is a directory"},
    };
    QDir().mkpath(folderTarget);
    // Writing beyond the size limit raises SIGXFSZ, which ends the process by default. When it is
    // ignored, the write fails with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each case so that the later check shows a failed save does not take over
        // the target as the open catalog.
        rig.catalog.currentCatalogPath.clear();
        rig.prompts.log.clear();
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        if (c.sizeLimit) {
            rlimit small = saved;
            // Only the soft limit is lowered to 64 bytes. The hard limit stays as it was, so the
            // old value can be put back.
            small.rlim_cur = 64;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        QString path = c.target;
        const bool written = ops.SaveCatalog(path);
        // Restored before the checks, because the limit holds for every file this process writes.
        setrlimit(RLIMIT_FSIZE, &saved);

        EXPECT_FALSE(written);
        // The joined log must equal this single line, so a second message or an unexpected
        // question fails the case too.
        EXPECT_EQ(rig.prompts.log.join('\n').toStdString(),
                  ("message critical: Unable to save the catalog to " + c.target + ": " + c.reason + ".").toStdString());
        EXPECT_TRUE(rig.catalog.currentCatalogPath.isEmpty());
        EXPECT_FALSE(rig.busy.IsBusy());
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
    // A failed save must not create the missing folder on its own.
    EXPECT_FALSE(QFileInfo::exists(goneFolder));
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());
    // The pattern with hidden files included would also find temporaries of the failed saves. The
    // folder folder.tmc is left out because only files are listed.
    EXPECT_EQ(QDir(rig.work.path()).entryList({"*.tmc*"}, QDir::Files | QDir::Hidden), QStringList({"disc.tmc"}));
}

TEST_F(OperationsTest, SaveNamesAndRefusals)
{
    ASSERT_TRUE(rig.Scan(root));
    // The suggestion joins the volume label and the name of the scanned folder. For the root of a
    // drive there is no folder name, so the label stands alone.
    EXPECT_EQ(CatalogOperations::SuggestedCatalogName(rig.catalog.record), "TESTVOL_disc");
    CatalogRecord driveRoot;
    driveRoot.header.volumeLabel = "MUSIC";
    driveRoot.folders.push_back(FolderEntry{"D:\\", 0, {}, {}});
    EXPECT_EQ(CatalogOperations::SuggestedCatalogName(driveRoot), "MUSIC");

    struct Case {
        QString chosen;
        QString written;
    };
    // A name without the extension gets it, so "a" becomes "a.tmc". An extension that differs only
    // in case counts as present and is kept as typed.
    const Case cases[] = {
        {rig.work.filePath("a"), rig.work.filePath("a.tmc")},
        {rig.work.filePath("b.TMC"), rig.work.filePath("b.TMC")},
    };
    for (const Case &c : cases) {
        QStringList asked;
        // Records title and suggested name and returns the choice of the case, in place of a real
        // dialog.
        rig.ops.showSaveDialog = [&](const QString &title, const QString &, const QString &, const QString &name) {
            asked << title + ": " + name;
            return c.chosen;
        };
        // An empty path makes SaveCatalog ask for a name; the path finally used comes back through
        // the same variable.
        QString path;
        ASSERT_TRUE(ops.SaveCatalog(path));
        EXPECT_EQ(path, c.written);
        EXPECT_TRUE(QFile::exists(c.written));
        EXPECT_EQ(asked, QStringList({"Save Catalog As: TESTVOL_disc"}));
        EXPECT_EQ(rig.catalog.currentCatalogPath, c.written);
        // The folder is remembered as a folder: no trailing separator.
        EXPECT_EQ(rig.settings.savePath, rig.work.path());
    }

    // A catalog without files is saved only when the user says so.
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    ASSERT_TRUE(rig.Scan(root));
    // No must stop the save before anything is written, which the missing file at the end
    // confirms.
    rig.prompts.answers = {Answer::No};
    QString path = catalogPath;
    EXPECT_FALSE(ops.SaveCatalog(path));
    EXPECT_EQ(rig.prompts.log.last(),
              "yesno warning: This catalog contains no files. Do you want to save it anyway?");
    EXPECT_FALSE(QFile::exists(catalogPath));
}

TEST_F(OperationsTest, OpeningTheOpenCatalogOrADamagedOne)
{
    ScanAndSave();
    QString same = catalogPath;
    rig.view.log.clear();
    // Opening the open catalog again returns false and does no more than bring its folders tab to
    // the front.
    EXPECT_FALSE(ops.OpenCatalog(same));
    EXPECT_EQ(rig.view.log, QStringList({"folders tab"}));

    const QString damaged = rig.work.filePath("damaged.tmc");
    QFile::copy(catalogPath, damaged);
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The start of the file stays intact, so the damage shows only when the body is read.
    file.resize(file.size() - 40); // the body cut short
    file.close();
    QString path = damaged;
    EXPECT_FALSE(ops.OpenCatalog(path));
    EXPECT_TRUE(rig.prompts.messages.contains("The 'damaged.tmc' catalog is damaged or corrupted."));
    // The rejected catalog is not left half loaded: the record is back to a single folder and the
    // main window shows nothing as loaded.
    EXPECT_EQ(rig.catalog.record.folders.size(), 1u);
    EXPECT_FALSE(rig.main.loaded);
    EXPECT_FALSE(rig.busy.IsBusy());
}

TEST_F(OperationsTest, OpeningOrSavingClearsWhatAKilledSaveLeft)
{
    // Temporaries of saves killed on a file system without unnamed files;
    // no running save holds them.
    ScanAndSave();
    // Such a temporary starts with a dot and has ".save-" and six characters after the catalog's
    // name. The backup file only shares the beginning of that name and must survive.
    const QString leftover = rig.work.filePath(QStringLiteral(".disc.tmc.save-Ab12cD"));
    const QString unrelated = rig.work.filePath(QStringLiteral("disc.tmc.backup"));
    WriteFile(leftover, "half");
    WriteFile(unrelated, "mine");
    // Without this the open would be refused as a repeat and the cleaning would not be reached.
    rig.catalog.currentCatalogPath.clear();
    QString path = catalogPath;
    ASSERT_TRUE(ops.OpenCatalog(path));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_EQ(rig.main.caption, "Tamsorin - disc.tmc"); // the one caption rule

    // The leftover is put back to check the saving side as well. Each save is checked for the
    // leftover of the name it writes, first again.tmc and then disc.tmc.
    WriteFile(leftover, "half");
    path = rig.work.filePath(QStringLiteral("again.tmc"));
    WriteFile(rig.work.filePath(QStringLiteral(".again.tmc.save-Ab12cD")), "half");
    ASSERT_TRUE(ops.SaveCatalog(path));
    EXPECT_FALSE(QFileInfo::exists(rig.work.filePath(QStringLiteral(".again.tmc.save-Ab12cD"))));
    EXPECT_EQ(rig.main.caption, "Tamsorin - again.tmc");
    path = catalogPath;
    ASSERT_TRUE(ops.SaveCatalog(path));
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(unrelated));
}

TEST_F(OperationsTest, CommentsReport)
{
    ASSERT_TRUE(rig.Scan(root));
    struct Case {
        int comments;
        QString message;
    };
    // The cases build up on one record: none, then a file comment, then a folder comment as well.
    // The wording differs for none, one and several.
    for (const Case &c : {Case{0, "message information: There is no comment found in this catalog."},
                          Case{1, "yesno information: There is only one comment found in this catalog.\r\n\r\n"
                                  "Do you want to see the log file?"},
                          Case{2, "yesno information: There are 2 comments found in this catalog.\r\n\r\n"
                                  "Do you want to see the log file?"}}) {
        if (c.comments >= 1)
            File("/disc/", "keep.txt").comment = "first";
        // The blanks around this comment must be gone in the log.
        if (c.comments >= 2)
            rig.catalog.record.folders[1].comment = " second ";
        ops.PopulateComments();
        EXPECT_EQ(rig.prompts.log.last(), c.message);
    }
    // The log read here belongs to the last case, so it holds both the file and the folder
    // comment.
    const QString log = rig.ReadLog();
    EXPECT_TRUE(log.contains("  < keep.txt >\r\n    Path:                         " + root + "/\r\n"
                             "    Size:                         4 bytes\r\n"
                             "    Comment:                      first\r\n"));
    EXPECT_TRUE(log.contains("  < " + root + "/sub/ >\r\n"));
    EXPECT_TRUE(log.contains("    Comment:                      second\r\n"));

    // Paths stand whole on their line, however long: only the verify report
    // breaks them.
    FolderEntry &sub = rig.catalog.record.folders[1];
    // Only the record is changed. The report is made from it alone, so neither this folder nor the
    // file added next has to exist on disc.
    sub.path = root + "/a folder name long enough to pass the width the verify report breaks at/";
    FileEntry &noted = sub.files.emplace_back();
    noted.name = "noted.txt";
    noted.size = "1";
    noted.comment = "third";
    ops.PopulateComments();
    // The log is searched as it is, without WithPathsJoined, so a path broken over two lines would
    // fail.
    EXPECT_TRUE(rig.ReadLog().contains("  < noted.txt >\r\n    Path:                         " + sub.path + "\r\n"));
}

} // namespace
} // namespace tamso::testing

int main(int argc, char **argv)
{
    // Set before the application object is created, since that is when Qt picks its platform; the
    // tests then run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
