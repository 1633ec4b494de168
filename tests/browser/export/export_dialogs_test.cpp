// The export dialog and the batch export: the names and types they offer,
// the choices they keep, the targets they refuse, failures that are
// reported as such, and a batch over a folder with a damaged catalog and
// two catalogs of the same name.
#include "tests/browser/browser_rig.h"

#include "browser/export/export_jobs.h"
#include "browser/export/export_commands.h"
#include "browser/export/frmexport.h"
#include "browser/export/frmtree.h"
#include "catalog/password_cipher.h"
#include "common/cregini.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <utility>

namespace tamso::testing {

namespace {

// A file that cannot be opened reads as empty bytes, the same as an empty file. The tests look for
// a prefix or a substring, so a missing export still fails them.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test puts a function into commands->run, which receives the dialog a command would show,
// works its widgets and returns its result. The test then calls a window hook or a command
// directly and reads what the rig recorded: prompts, desktop calls, status texts and settings.
class ExportDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.Open();
        out = rig.dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        // The save folder decides the path the dialogs propose, so the expected targets in the
        // tests start with out. The folder is made first, because the dialogs refuse one that does
        // not exist.
        rig.window->Settings().savePath = out;
        commands = new ExportCommands(*rig.window, &progress);
        // The tests open the dialogs through the window's hooks, so these must be connected before
        // a test body runs.
        commands->ConnectHooks();
    }

    // Reads one key of the Export_Details section through a new cRegINI. The default text tells a
    // key that was not written from one that holds "0" or an empty value.
    QString Ini(const QString &key) const
    {
        cRegINI ini;
        ini.SetFileName(rig.paths.settingsPath);
        ini.SetAppName(QStringLiteral("Export_Details"));
        return ini.GetINI(key, QStringLiteral("<missing>"));
    }

    MainRig rig;
    FakeProgressWindow progress;
    ExportCommands *commands = nullptr;
    QString out;
};

} // namespace

// Goes through a whole export by dialog: proposed name, change of type, OK, the question whether
// to open the file, and the choices left in the settings.
TEST_F(ExportDialogs, ExportOffersTheCatalogsNameAndTheTypeSwitchRenamesTheTarget)
{
    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmExport &>(d);
        EXPECT_EQ(dialog.txtFile->text(), out + QStringLiteral("/DISC_DISC.htm"));
        EXPECT_EQ(dialog.cmbType->currentIndex(), 0);
        EXPECT_FALSE(dialog.chkDetails[0]->isEnabled());
        dialog.cmbType->setCurrentIndex(1);
        // The handler is called by hand after the index is set. Only the extension of the target
        // may change, from .htm to .csv; folder and base name stay.
        dialog.cmbType_Click();
        EXPECT_EQ(dialog.txtFile->text(), out + QStringLiteral("/DISC_DISC.csv"));
        dialog.chkDetails[5]->setChecked(false); // "Dimension" of this dialog only
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        return dialog.result();
    };
    // The answer must be queued before the hook runs, because the question comes up inside that
    // call.
    rig.prompts.answers = {Answer::Yes};
    QString statusWhileAsked;
    // Takes the status text while the question is still open. After the hook returns the panel
    // already reads "Ready" again, so "Done" can be seen only from here.
    rig.prompts.whileAsking = [&] { statusWhileAsked = rig.window->StatusText(1); };
    rig.window->hooks.exportDialog();
    const QString target = out + QStringLiteral("/DISC_DISC.csv");
    EXPECT_TRUE(ReadAll(target).startsWith("NAME;PATH;SIZE;DATE;COMMENT;DATE PICTURE;DURATION;"));
    EXPECT_EQ(statusWhileAsked, QStringLiteral("Done")) << "the status bar says the export is over";
    EXPECT_EQ(rig.window->StatusText(1), QStringLiteral("Ready"));
    ASSERT_FALSE(rig.prompts.log.isEmpty());
    EXPECT_EQ(rig.prompts.log.last(), QStringLiteral("yesno information: The catalog is successfuly exported as ") +
                                          target + QStringLiteral("\r\n\r\nDo you want to open the exported file?"));
    // The queued Yes must lead to the new file being opened, and with the same path the question
    // named.
    EXPECT_EQ(rig.desktop.calls.last(), QStringLiteral("Open ") + target);
    EXPECT_EQ(Ini(QStringLiteral("FileType")), QStringLiteral("csv"));
    EXPECT_EQ(Ini(QStringLiteral("Dimension")), QStringLiteral("0"));
    // The export dialog stores this choice as "Dimension". Writing "Dimensions" too would change a
    // setting that belongs to other commands.
    EXPECT_EQ(Ini(QStringLiteral("Dimensions")), QStringLiteral("<missing>"));
}

TEST_F(ExportDialogs, OkRefusesWhatCannotBeExported)
{
    struct Case {
        QString path;
        QString warning;
    };
    // A bare file name gets the same warning as a missing folder. The last case lies in an
    // existing folder, so only its extension can be the reason, and the capitals show that case
    // does not matter.
    const Case cases[] = {
        {QString(), QStringLiteral("Please specify the export file.")},
        {out + QStringLiteral("/missing/x.htm"), QStringLiteral("The specified folder does not exists.")},
        {QStringLiteral("bare.htm"), QStringLiteral("The specified folder does not exists.")},
        {out + QStringLiteral("/mine.TMC"),
         QStringLiteral("A catalog, favorites or search list file cannot be the target of an export.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Cleared for each case, since the check below expects exactly one message.
        rig.prompts.messages.clear();
        commands->run = [&](QDialog &d) {
            auto &dialog = dynamic_cast<frmExport &>(d);
            dialog.txtFile->setText(c.path);
            dialog.cmdOK_Click();
            // A QDialog's result is 0 until it is accepted, so this shows that OK left the dialog
            // open. The reject() after it then ends the dialog without an export.
            EXPECT_EQ(dialog.result(), 0);
            dialog.reject();
            return dialog.result();
        };
        rig.window->hooks.exportDialog();
        EXPECT_EQ(rig.prompts.messages, QStringList{c.warning});
    }
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/mine.TMC")));
}

// A new user has no catalogs folder yet: the export, the folder-tree text
// and the batch export each propose it, and taking the proposal writes the
// file there (the folder is made, as the first saved catalog makes it)
// instead of failing with "No such file or directory" or saying the folder
// the program proposed does not exist.
TEST_F(ExportDialogs, TheProposedDefaultFolderIsMadeWhenFirstWrittenTo)
{
    const QString docs = rig.dir.filePath(QStringLiteral("docs"));
    const QString catalogs = docs + QStringLiteral("/Catalogs");
    const QString source = rig.dir.filePath(QStringLiteral("src"));
    QDir().mkpath(source);
    // The batch export names its output after the catalog file, so disc.tmc becomes disc.htm. The
    // other two commands build their names from the catalog's contents and give DISC_DISC.
    ASSERT_TRUE(WriteCatalogFile(source + QStringLiteral("/disc.tmc"), TestCatalog(), QString(), false));
    struct Case {
        const char *command;
        std::function<int(QDialog &)> acceptTheProposal;
        std::function<void()> open;
        QString written;
    };
    // Each case checks the proposed path before accepting it unchanged; the batch case fills in
    // only the source. The path in the last column must exist afterwards.
    const Case cases[] = {
        {"export",
         [&](QDialog &d) {
             auto &dialog = dynamic_cast<frmExport &>(d);
             EXPECT_EQ(dialog.txtFile->text(), catalogs + QStringLiteral("/DISC_DISC.htm"));
             dialog.cmdOK_Click();
             return dialog.result();
         },
         [&] { rig.window->hooks.exportDialog(); }, catalogs + QStringLiteral("/DISC_DISC.htm")},
        {"folder tree",
         [&](QDialog &d) {
             auto &dialog = dynamic_cast<frmTree &>(d);
             EXPECT_EQ(dialog.Path(), catalogs + QStringLiteral("/DISC_DISC_FolderTree.txt"));
             dialog.cmdOK_Click();
             return dialog.result();
         },
         [&] { rig.window->hooks.saveTreeDialog(); }, catalogs + QStringLiteral("/DISC_DISC_FolderTree.txt")},
        {"batch export",
         [&](QDialog &d) {
             auto &dialog = dynamic_cast<frmExportBatch &>(d);
             EXPECT_EQ(dialog.txtTarget->text(), catalogs);
             dialog.txtSource->setText(source);
             dialog.cmdOK_Click();
             return dialog.result();
         },
         [&] { rig.window->hooks.batchExport(); }, catalogs + QStringLiteral("/disc.htm")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // Removes the parent as well, so every case starts with neither folder. A folder made by
        // the case before would hide a command that fails to make its own.
        QDir(docs).removeRecursively();
        // SetUp pointed the save folder at out, which exists; here it must name one that does not.
        rig.window->Settings().savePath = catalogs; // as a new user's settings have it
        rig.prompts.messages.clear();
        rig.prompts.answers = {Answer::No}; // not opened
        // A dialog shown again after a failure is cancelled.
        bool shown = false;
        // std::exchange returns the old value and sets the flag: the first call gets false and
        // accepts, a later one gets true and cancels. Without this, a command that shows its
        // dialog again after a failure would loop forever.
        commands->run = [&](QDialog &d) {
            if (std::exchange(shown, true)) {
                d.reject();
                return d.result();
            }
            return c.acceptTheProposal(d);
        };
        c.open();
        EXPECT_TRUE(QFileInfo(c.written).isFile());
        // Other messages are allowed; only the wordings of a missing folder or file count as a
        // failure. "exists" also matches the dialogs' own text "does not exists".
        for (const QString &message : rig.prompts.messages)
            EXPECT_FALSE(message.contains(QStringLiteral("exists")) || message.contains(QStringLiteral("No such")))
                << message.toStdString();
    }
}

// Two dialogs in a row: the first is cancelled with a changed target, the second must start from
// what the first stored.
TEST_F(ExportDialogs, CancelKeepsTheChoicesAndAnUnknownTypeComesBackAsTyped)
{
    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmExport &>(d);
        dialog.txtFile->setText(out + QStringLiteral("/page.html"));
        dialog.reject();
        return dialog.result();
    };
    rig.window->hooks.exportDialog();
    // The stored type is the last three characters of the path, so "page.html" gives "tml", and it
    // is stored although the dialog was cancelled.
    EXPECT_EQ(Ini(QStringLiteral("FileType")), QStringLiteral("tml"));
    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmExport &>(d);
        EXPECT_EQ(dialog.txtFile->text(), out + QStringLiteral("/DISC_DISC.tml"));
        // No entry of the type list stands for "tml", so the list shows its first entry while the
        // proposed name keeps the odd extension.
        EXPECT_EQ(dialog.cmbType->currentIndex(), 0);
        dialog.reject();
        return dialog.result();
    };
    rig.window->hooks.exportDialog();
}

TEST_F(ExportDialogs, AFailedExportIsReportedAndNeverCalledASuccess)
{
    // The target is a folder: nothing can replace it.
    const QString target = out + QStringLiteral("/taken.txt");
    QDir().mkpath(target);
    EXPECT_FALSE(commands->ExportCatalog(target, ExportDetailFlags{}));
    // One entry means the warning alone: the question whether to open the file must not follow a
    // failed export.
    ASSERT_EQ(rig.prompts.log.size(), 1);
    EXPECT_TRUE(rig.prompts.log[0].startsWith(QStringLiteral("message warning: The catalog could not be exported as ") + target))
        << rig.prompts.log[0].toStdString();
    EXPECT_TRUE(rig.desktop.calls.isEmpty());
    EXPECT_TRUE(QFileInfo(target).isDir());
}

TEST_F(ExportDialogs, AReadOnlyEarlierExportIsReplaced)
{
    const QString target = out + QStringLiteral("/earlier.htm");
    {
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("old page");
    }
    // The file can now be read but not written, so opening it for writing would normally fail. The
    // export has to put a new file in its place, which is why the result is writable again.
    QFile::setPermissions(target, QFileDevice::ReadOwner);
    rig.prompts.answers = {Answer::No};
    EXPECT_TRUE(commands->ExportCatalog(target, ExportDetailFlags{}));
    EXPECT_TRUE(ReadAll(target).startsWith("<html>\r\n"));
    EXPECT_TRUE(QFileInfo(target).isWritable());
}

// The source tree holds four catalogs: two good ones that share a file name in different folders,
// one cut short and one with a password. Only the two good ones may produce files.
TEST_F(ExportDialogs, BatchExportSkipsADamagedCatalogAndKeepsSameNamesApart)
{
    const QString source = rig.dir.filePath(QStringLiteral("src"));
    QDir().mkpath(source + QStringLiteral("/a"));
    QDir().mkpath(source + QStringLiteral("/b"));
    CatalogRecord second = TestCatalog();
    // The label tells the two outputs apart, as their source files have the same name.
    second.header.volumeLabel = QStringLiteral("SECOND");
    ASSERT_TRUE(WriteCatalogFile(source + QStringLiteral("/a/disc.tmc"), TestCatalog(), QString(), false));
    ASSERT_TRUE(WriteCatalogFile(source + QStringLiteral("/b/disc.tmc"), second, QString(), false));
    // A damaged catalog: the first half of a good one.
    const QString damaged = source + QStringLiteral("/broken.tmc");
    ASSERT_TRUE(WriteCatalogFile(damaged, TestCatalog(), QString(), false));
    QFile::resize(damaged, QFileInfo(damaged).size() / 2);
    // A protected catalog whose password the user does not give.
    CatalogRecord locked = TestCatalog();
    // The password is enciphered with the key from the window's own settings, the one the batch
    // export works with.
    locked.header.password = EncipherPassword(QStringLiteral("secret"), rig.window->Settings().cipherKey);
    ASSERT_TRUE(WriteCatalogFile(source + QStringLiteral("/locked.tmc"), locked, QString(), false));

    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmExportBatch &>(d);
        // The trailing slash is there on purpose: the folder remembered as openPath further down
        // must come back without it.
        dialog.txtSource->setText(source + u'/');
        dialog.txtTarget->setText(out);
        dialog.cbType->setCurrentIndex(3);
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        return dialog.result();
    };
    rig.window->hooks.batchExport();

    QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
    // The space in "disc (2).txt" sorts before the dot in "disc.txt", hence this order. Neither
    // the damaged nor the locked catalog may leave a file, not even a partial one.
    EXPECT_EQ(written, (QStringList{QStringLiteral("disc (2).txt"), QStringLiteral("disc.txt")}));
    // Which catalog gets the plain name is left open, so both files are searched together.
    const QByteArray both = ReadAll(out + QStringLiteral("/disc.txt")) + ReadAll(out + QStringLiteral("/disc (2).txt"));
    EXPECT_TRUE(both.contains("SECOND"));
    EXPECT_TRUE(both.contains("    Volume Name:                  DISC\r\n"));
    ASSERT_EQ(rig.prompts.messages.size(), 1);
    EXPECT_TRUE(rig.prompts.messages[0].startsWith(QStringLiteral("Batch export is completed.\r\n\r\nThese catalogs were not exported:\r\n") + damaged));
    EXPECT_EQ(rig.prompts.passwordPrompts.size(), 1) << "asked once, Cancel skips it";
    // Only failures are listed. Skipping a catalog by cancelling its password is the user's choice
    // and is not reported as one.
    EXPECT_FALSE(rig.prompts.messages[0].contains(QStringLiteral("locked")));
    EXPECT_EQ(rig.window->Settings().openPath, source);
    EXPECT_EQ(Ini(QStringLiteral("FileType")), QStringLiteral("txt"));
    EXPECT_TRUE(progress.log.contains(QStringLiteral("phase Exporting...")));
    // The busy state must be released even though two of the catalogs were not exported.
    EXPECT_FALSE(AppBusy().IsBusy());
}

// The one message takes the place of the completion report, and the target folder stays empty.
TEST_F(ExportDialogs, BatchExportOfAFolderWithoutCatalogs)
{
    const QString source = rig.dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(source);
    commands->run = [&](QDialog &d) {
        auto &dialog = dynamic_cast<frmExportBatch &>(d);
        dialog.txtSource->setText(source);
        dialog.txtTarget->setText(out);
        dialog.cmdOK_Click();
        return dialog.result();
    };
    rig.window->hooks.batchExport();
    EXPECT_EQ(rig.prompts.messages, QStringList{QStringLiteral("No catalog found.")});
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportDialogs, BatchDialogRefusesMissingFolders)
{
    const QString missing = rig.dir.filePath(QStringLiteral("nowhere"));
    struct Case {
        QString source, target, warning;
    };
    // Each row has one fault and uses the existing folder out for the other field, so the warning
    // can come only from the field under test.
    const Case cases[] = {
        {QString(), out, QStringLiteral("Please specify the source folder.")},
        {missing, out, QStringLiteral("The source folder doesn't exists.")},
        {out, QString(), QStringLiteral("Please specify the target folder.")},
        {out, missing, QStringLiteral("The target folder doesn't exists.")},
    };
    for (const Case &c : cases) {
        rig.prompts.messages.clear();
        commands->run = [&](QDialog &d) {
            auto &dialog = dynamic_cast<frmExportBatch &>(d);
            dialog.txtSource->setText(c.source);
            dialog.txtTarget->setText(c.target);
            dialog.cmdOK_Click();
            EXPECT_EQ(dialog.result(), 0);
            dialog.reject();
            return dialog.result();
        };
        rig.window->hooks.batchExport();
        EXPECT_EQ(rig.prompts.messages, QStringList{c.warning});
    }
}

TEST(ExportSettings, TheExportDialogAndTheSharedKeysAreApart)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("tamso.ini"));
    ExportDetailFlags flags;
    flags.Set(ExportDetail::Dimensions, false);
    flags.Set(ExportDetail::Artist, false);
    SaveExportDetails(ini, DetailKeys::ExportDialog, flags);
    // Artist is off under the export dialog's keys but still on under the shared ones, which were
    // not written. A missing key therefore counts as on.
    EXPECT_FALSE(LoadExportDetails(ini, DetailKeys::ExportDialog).Has(ExportDetail::Artist));
    EXPECT_TRUE(LoadExportDetails(ini, DetailKeys::BatchAndPrint).Has(ExportDetail::Artist));
    EXPECT_TRUE(LoadExportDetails(ini, DetailKeys::BatchAndPrint).Has(ExportDetail::Dimensions));
    // A value that is no number leaves the detail on.
    cRegINI raw;
    raw.SetFileName(ini);
    raw.SetAppName(QStringLiteral("Export_Details"));
    raw.SetINI(QStringLiteral("Title"), QStringLiteral("yes"));
    raw.SetINI(QStringLiteral("Album"), QStringLiteral("0"));
    // "yes" is not a number and leaves Title on, while "0" turns Album off.
    const ExportDetailFlags read = LoadExportDetails(ini, DetailKeys::BatchAndPrint);
    EXPECT_TRUE(read.Has(ExportDetail::Title));
    EXPECT_FALSE(read.Has(ExportDetail::Album));
    // No file type was saved in this file, so the default comes back.
    EXPECT_EQ(LoadExportFileType(ini), QStringLiteral("htm"));
}

TEST(ExportSettings, CatalogExportNames)
{
    // The name is the volume label, then "_" and the last folder of the first path. A bare root,
    // "/" or "E:\", has no folder name and gives the label alone. Both kinds of slash separate
    // folders.
    CatalogRecord catalog = TestCatalog(QStringLiteral("/"));
    catalog.header.volumeLabel = QStringLiteral("LABEL");
    EXPECT_EQ(CatalogExportName(catalog), QStringLiteral("LABEL"));
    catalog.folders.front().path = QStringLiteral("E:\\");
    EXPECT_EQ(CatalogExportName(catalog), QStringLiteral("LABEL"));
    catalog.folders.front().path = QStringLiteral("E:\\Photos\\");
    EXPECT_EQ(CatalogExportName(catalog), QStringLiteral("LABEL_Photos"));
    catalog.folders.front().path = QStringLiteral("/home/anna/Music/");
    EXPECT_EQ(CatalogExportName(catalog), QStringLiteral("LABEL_Music"));
}

// The export starts from a file in the save folder, whatever the volume
// label holds: "/" in a label made a path into a folder that is not there.
TEST(ExportSettings, DefaultTargetIsOneFileInTheSaveFolder)
{
    QString savePath = QStringLiteral("/home/anna/Documents");
    ExportDialogServices services;
    // With no settings file to read, the type falls back to htm, which gives the expected names
    // their extension.
    services.settingsPath = QStringLiteral("/nonexistent/tamso.ini");
    // The dialog gets a pointer to the save folder, so savePath must outlive the dialogs made
    // below.
    services.savePath = &savePath;
    // "/", ":" and "?" each become "_", while blanks, "-" and "$" stay. In the last name "?" turns
    // into "_" in front of the "_" already there, giving "1__-rf".
    const struct {
        const char *name;
        const char *file;
    } cases[] = {{"LABEL_Music", "LABEL_Music.htm"},
                 {"AC/DC_Live", "AC_DC_Live.htm"},
                 {"Q: 1?_-rf $x", "Q_ 1__-rf $x.htm"}};
    for (const auto &c : cases) {
        frmExport dialog(services, QString::fromUtf8(c.name), nullptr);
        EXPECT_EQ(dialog.TargetPath(), savePath + u'/' + QString::fromUtf8(c.file)) << c.name;
    }
}

} // namespace tamso::testing

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin when the QApplication is constructed, so this must be set
    // first. The tests then need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed style keeps the widgets independent of the desktop theme of the machine that runs
    // the tests.
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
