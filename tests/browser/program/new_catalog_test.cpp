// The new-catalog dialog from File > New to the saved catalog: what it
// proposes for a drive or folder, its check boxes, the order of its checks,
// the scan under the progress window (Cancel asks; No goes on, Yes stops
// and nothing is saved), the replace question, the recent list, the
// favorites folder, the password asked again on Open, the eject, and the
// [New_Catalog] settings.
#include "tests/browser/browser_rig.h"

#include "archive_builders.h"

#include "browser/favorites/frmfavorites.h"
#include "browser/dialogs/dialog_parts.h"
#include "browser/program/frmnew.h"
#include "browser/dialogs/frmpass.h"
#include "browser/dialogs/frmprogress.h"
#include "browser/program/main_dialogs.h"
#include "catalog/favorites_model.h"
#include "common/cregini.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace tamso::testing {

namespace {

// One row of the proposal table: path, label, driveType and isRoot go into ProposeNewDisk as they
// stand, while name and volume are what must come out. The what text only names the row when it
// fails.
struct ProposalCase {
    const char *what;
    QString path, label;
    int driveType;
    bool isRoot;
    QString name, volume;
};

TEST(NewCatalogProposal, NamesAndVolumesForDrivesFoldersAndShares)
{
    // A root proposes the label alone and leaves the volume name empty. A folder proposes the
    // label, an underscore and its own name, and that name is also the volume name: /data/Music on
    // SYSTEM gives SYSTEM_Music and Music. A slash in a label turns into an underscore, as a/b
    // becomes a_b, so that the result can be a file name.
    const ProposalCase cases[] = {
        {"labelled disc", "/media/anna/PHOTOS", "PHOTOS", 2, true, "PHOTOS", ""},
        {"labelled disc, trailing /", "/media/anna/PHOTOS/", "PHOTOS", 2, true, "PHOTOS", ""},
        {"unlabelled CD: no / in a file name", "/media/anna/cdrom", "", 5, true, "CD_DVD", ""},
        {"folder on a labelled volume", "/data/Music", "SYSTEM", 3, false, "SYSTEM_Music", "Music"},
        {"folder on an unlabelled volume", "/home/anna/Music/", "", 3, false, "Local Disk_Music", "Music"},
        {"the file system's root", "/", "", 3, true, "Local Disk", ""},
        {"share", "\\\\server\\share", "", 4, false, "server_share", ""},
        {"label holding a /", "/mnt/x", "a/b", 2, true, "a_b", ""},
    };
    for (const ProposalCase &c : cases) {
        SCOPED_TRACE(c.what);
        const NewDiskProposal p = ProposeNewDisk(c.path, c.label, c.driveType, c.isRoot);
        EXPECT_EQ(p.catalogName, c.name);
        EXPECT_EQ(p.volumeName, c.volume);
    }
    // Names that are empty, that mean the current or parent folder, or that hold a slash are
    // refused, since the name becomes one file inside the save folder.
    for (const char *bad : {"", ".", "..", "a/b", "/"})
        EXPECT_FALSE(IsValidCatalogName(QString::fromUtf8(bad))) << bad;
    // Dots alone do not make a name bad: three dots or a leading dot are ordinary file names, so
    // the check must compare with "." and ".." exactly.
    for (const char *good : {"PHOTOS", "...", "a b", "CD_DVD", ".hidden"})
        EXPECT_TRUE(IsValidCatalogName(QString::fromUtf8(good))) << good;
    EXPECT_EQ(NormaliseSourcePath(QStringLiteral("/data/")), QStringLiteral("/data"));
    EXPECT_EQ(NormaliseSourcePath(QStringLiteral("/")), QStringLiteral("/"));
    // Just one trailing slash is cut, so /data// keeps one, and the root stays as it is instead of
    // becoming empty.
    EXPECT_EQ(NormaliseSourcePath(QStringLiteral("/data//")), QStringLiteral("/data/"));
}

// Writes a file of the test tree, replacing one that is there. A failed ASSERT leaves this helper
// only; the calling test is marked as failed but runs on.
void WriteBytes(const QString &path, const QByteArray &bytes = QByteArrayLiteral("x"))
{
    // Missing parent folders are made first, so callers can write nested files in whatever order
    // they like, and a path below a new name makes that name a folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Drives the real dialogs without a user. The run hook is replaced by a function that looks at the
// type of the dialog it is given, works its controls and returns its result; for the new-catalog
// dialog it hands over to onNew, which each test sets before it starts File > New. GoogleTest
// builds a fresh fixture for each test, so the counters and lists start empty.
class NewCatalog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The disc: a labelled volume mounted at src/ with a small tree.
        source = rig.dir.filePath(QStringLiteral("src"));
        // These files make four folders: the root, Music, Music/Live and Photos. The tests count
        // on that four in FolderCount and TreeNodeCount, so a folder added here changes their
        // numbers.
        WriteBytes(source + QStringLiteral("/a.txt"), "hello");
        WriteBytes(source + QStringLiteral("/Music/song.txt"), "la la");
        WriteBytes(source + QStringLiteral("/Music/Live/encore.txt"));
        WriteBytes(source + QStringLiteral("/Photos/p1.txt"));
        Mount(source, QStringLiteral("PHOTOS"), 3);

        FavoritesList &list = rig.window->Favorites();
        list.folders.clear();
        // The order matters: the Discs folder ends up at index 1, the index that SelectFolder and
        // FolderCatalogs are given further down.
        for (const char *key : {"Favorites\\", "Favorites\\Discs\\"}) {
            FavoritesFolder f;
            f.key = QString::fromUtf8(key);
            list.folders.push_back(f);
        }
        // The list was filled directly, past the model, so the model has to be rebuilt before the
        // tree can show these folders.
        rig.window->favoritesTreeModel->Rebuild();
        // Only the path is set and the folder is not made, so a test can check that nothing was
        // saved by finding that it does not exist.
        saveTo = rig.dir.filePath(QStringLiteral("catalogs"));
        rig.window->Settings().savePath = saveTo;

        dialogs = new MainDialogs(*rig.window);
        dialogs->ConnectHooks();
        // Trays and ejects are only recorded, so the tests touch no real drive; the eject reports
        // success.
        dialogs->closeTrays = [this] { ++traysClosed; };
        dialogs->ejectMedia = [this](const QString &drive) {
            ejected << drive;
            return true;
        };
        // Stands in for showing a dialog modally and returns the same kind of result code. The
        // count is taken before the type is looked at, so it also covers dialogs that are not
        // expected.
        dialogs->run = [this](QDialog &d) -> int {
            ++shown[d.objectName()];
            // Without an onNew the dialog counts as cancelled, so a test that forgets to set it
            // does not hang.
            if (auto *n = qobject_cast<frmNew *>(&d))
                return onNew ? onNew(*n) : QDialog::Rejected;
            if (auto *p = qobject_cast<frmPassNew *>(&d)) {
                // Both boxes get the same text, so that the password and its confirmation match.
                p->txtPass->setText(password);
                p->txtConfirm->setText(password);
                QTest::mouseClick(p->cmdOK, Qt::LeftButton);
                return p->result();
            }
            // The path the scan asks for is noted before Cancel is pressed, so a test can check
            // which volume was wanted although none is supplied.
            if (auto *v = qobject_cast<frmVolume *>(&d)) {
                volumesAsked << v->Text1->text();
                QTest::mouseClick(v->cmdCancel, Qt::LeftButton);
                return v->result();
            }
            if (auto *b = qobject_cast<frmFaveBrowse *>(&d)) {
                // Index 1 is Favorites\Discs\, as set up above.
                b->SelectFolder(1);
                QTest::mouseClick(b->cmdOK, Qt::LeftButton);
                return b->result();
            }
            // A dialog with no branch here fails the test at once and is answered as cancelled,
            // instead of waiting for a user who is not there.
            ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
            return QDialog::Rejected;
        };
    }

    // Makes this the one mounted volume and has the window read its drives again. The slash is
    // added here, so pass the mount point without one.
    void Mount(const QString &mountPoint, const QString &label, int driveType)
    {
        MountedVolume volume;
        volume.drive.mountPoint = mountPoint + QLatin1Char('/');
        volume.drive.driveType = driveType;
        volume.volume.label = label;
        volume.volume.fileSystem = QStringLiteral("ext4");
        volume.volume.serial = 0xABCD1234;
        volume.volume.hasSerial = true;
        // The assignment drops volumes mounted earlier; a test that needs two adds the second to
        // rig.volumes itself and calls InitDrives again.
        rig.volumes = {volume};
        rig.window->InitDrives();
    }

    // File > New with the dialog.
    void FileNew() { rig.window->StartNewCatalog(); }

    // Presses OK in the dialog and says what OK did.
    static int PressOK(frmNew &dialog)
    {
        // An OK that is refused leaves the result at its initial 0, which equals
        // QDialog::Rejected. The code alone therefore does not tell a refused OK from a Cancel;
        // for that the tests also look at whether the dialog is still visible.
        QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        return dialog.result();
    }

    // Presses the progress window's Cancel as soon as the scan lets events
    // run.
    void CancelWhenScanning()
    {
        // Call this before FileNew, once for each scan to be interrupted, because a watcher fires
        // a single time. The progress window owns the watcher, and a spent one from an earlier
        // round stays installed but does nothing.
        frmProgress *progress = &dialogs->Progress();
        auto *watcher = new ShowWatcher(progress);
        progress->installEventFilter(watcher);
    }

    // An event filter that waits for the progress window to be shown and then queues one click on
    // its Cancel button.
    class ShowWatcher : public QObject {
    public:
        explicit ShowWatcher(frmProgress *progress) : QObject(progress), m_progress(progress) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Armed once only: after No the scan goes on, and a further Show event must not press
            // Cancel again with no answer queued for it.
            if (event->type() == QEvent::Show && !m_armed) {
                m_armed = true;
                // The zero timer puts the click off until events are next processed, which happens
                // inside the running scan; a click made right here would come while the window is
                // still being shown. With the window as context object the timer is dropped if the
                // window goes first.
                QTimer::singleShot(0, m_progress, [p = m_progress] { QTest::mouseClick(p->cmdCancel, Qt::LeftButton); });
            }
            // The event is only watched, so it goes on to the window as usual.
            return false;
        }

    private:
        frmProgress *m_progress;
        bool m_armed = false;
    };

    QString CatalogFile(const QString &name) const { return saveTo + QLatin1Char('/') + name + QStringLiteral(".tmc"); }

    MainRig rig;
    MainDialogs *dialogs = nullptr;
    QString source, saveTo;
    QString password = QStringLiteral("Secret");
    // Plays the user in the new-catalog dialog and returns the dialog's result. The lambdas often
    // capture locals of the test or of one loop round by reference, so set it anew in each round
    // before FileNew.
    std::function<int(frmNew &)> onNew;
    QHash<QString, int> shown;
    QStringList volumesAsked;
    int traysClosed = 0;
    QStringList ejected;
};

TEST_F(NewCatalog, FileNewScansSavesAndFilesTheCatalogAndItsPasswordIsAskedOnOpen)
{
    onNew = [this](frmNew &d) {
        // The trays are closed once, and before the dialog appears.
        EXPECT_EQ(traysClosed, 1);
        EXPECT_EQ(d.txtSaveTo->text(), saveTo);
        d.txtPath->setText(source + QStringLiteral("/Music"));
        // Makes the proposal from the path now in the box: Music on the volume PHOTOS gives
        // PHOTOS_Music, with Music as the volume name.
        d.GetNewDiskInfo();
        EXPECT_EQ(d.txtSave->text(), QStringLiteral("PHOTOS_Music"));
        EXPECT_EQ(d.txtVolume->text(), QStringLiteral("Music"));
        // The disc's root instead: its label, no volume name.
        rig.dialogs.answers = {source};
        QTest::mouseClick(d.cmdBrowsePath, Qt::LeftButton);
        EXPECT_EQ(d.txtPath->text(), source);
        EXPECT_EQ(d.txtSave->text(), QStringLiteral("PHOTOS"));
        EXPECT_EQ(d.txtVolume->text(), QString());
        QTest::mouseClick(d.cmdPass, Qt::LeftButton);
        // The password comes from the frmPassNew branch of the run hook, which typed it into both
        // boxes.
        EXPECT_EQ(d.EnteredPassword(), QStringLiteral("Secret"));
        QTest::mouseClick(d.cmdBrowseFave, Qt::LeftButton);
        EXPECT_EQ(d.txtFave->text(), QStringLiteral("Favorites\\Discs\\"));
        d.txtDesc->setPlainText(QStringLiteral("  Holiday\nphotos  "));
        return PressOK(d);
    };
    FileNew();
    EXPECT_EQ(shown[QStringLiteral("frmNew")], 1);
    // The messages are joined into the failure text, so a failed run shows what the program said.
    EXPECT_TRUE(rig.prompts.messages.isEmpty()) << rig.prompts.messages.join(u'|').toStdString();

    const QString file = CatalogFile(QStringLiteral("PHOTOS"));
    ASSERT_TRUE(QFileInfo::exists(file));
    frmMain &w = *rig.window;
    EXPECT_EQ(w.Catalog().currentCatalogPath, file);
    EXPECT_EQ(w.Recent().Entry(0), file);
    EXPECT_FALSE(w.Catalog().catalogModified);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tamsorin - PHOTOS.tmc"));
    EXPECT_EQ(w.Settings().savePath, saveTo);
    EXPECT_EQ(FolderCatalogs(w.Favorites(), 1), QStringList{file});
    EXPECT_EQ(w.FavoritesCmds().ShownFolder(), 1);
    const CatalogHeader &h = w.Catalog().record.header;
    // An empty volume box takes the catalog name; the label stays the disc's.
    EXPECT_EQ(h.volumeName, QStringLiteral("PHOTOS"));
    EXPECT_EQ(h.volumeLabel, QStringLiteral("PHOTOS"));
    // The blanks at both ends and the line break must survive saving; the description is not
    // trimmed as a path is.
    EXPECT_EQ(h.description, QStringLiteral("  Holiday\nphotos  "));
    EXPECT_EQ(w.Catalog().record.FolderCount(), 4);
    EXPECT_TRUE(ejected.isEmpty());

    // Opened again, the catalog asks for the password set in the dialog.
    w.CloseOpenCatalog();
    // The queue answers the one password question. The count of prompts covers the whole test, so
    // it also shows that this question did not come while the catalog was being made.
    rig.prompts.passwords = {QStringLiteral("Secret")};
    EXPECT_TRUE(w.OpenCatalogFile(file));
    EXPECT_EQ(rig.prompts.passwordPrompts.size(), 1);
    EXPECT_EQ(w.Catalog().record.header.description, QStringLiteral("  Holiday\nphotos  "));
}

// A folder typed into the path box (the dialog opened on another volume's
// folder) is read as Browse reads it when the box is left, or at OK: the
// name and volume come from its own volume, never the other's, and the
// catalog goes to the folder the dialog shows.
TEST_F(NewCatalog, ATypedFolderProposesFromItsOwnVolumeAndSavesWhereShown)
{
    const QString home = rig.dir.filePath(QStringLiteral("home"));
    WriteBytes(home + QStringLiteral("/docs/letter.txt"), "dear");
    // Starts as a copy of the first volume and then gets its own mount point, label and serial, so
    // the two differ in what identifies them.
    MountedVolume second = rig.volumes.front();
    second.drive.mountPoint = home + QLatin1Char('/');
    second.volume.label = QStringLiteral("HOME");
    second.volume.serial = 0x1111;
    rig.volumes.push_back(second);
    rig.window->InitDrives();
    const QString typed = home + QStringLiteral("/docs");
    const QString elsewhere = rig.dir.filePath(QStringLiteral("exports"));
    const struct {
        const char *how;
        bool leaveBox;   // the box is left before OK (and the name is typed)
        const char *file; // the catalog's name
    } cases[] = {
        {"typed, then OK", false, "HOME_docs"},
        {"typed, box left, own name typed, then OK", true, "mine"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        cRegINI ini;
        // The stored NewPath makes the dialog open on Music of the other volume, PHOTOS. It is
        // written again in each round because the dialog keeps its own last path under the same
        // key.
        ini.SetFileName(rig.paths.settingsPath);
        ini.SetAppName(QStringLiteral("New_Catalog"));
        ASSERT_TRUE(ini.SetINI(QStringLiteral("NewPath"), source + QStringLiteral("/Music")));
        // The round before pointed savePath elsewhere, so it is set back before the dialog opens
        // and reads it.
        rig.window->Settings().savePath = saveTo;
        onNew = [&](frmNew &d) {
            EXPECT_EQ(d.txtSave->text(), QStringLiteral("PHOTOS_Music"));
            EXPECT_EQ(d.txtVolume->text(), QStringLiteral("Music"));
            // The save folder changes behind the dialog (its Options ..).
            rig.window->Settings().savePath = elsewhere;
            d.show();
            d.txtPath->clear();
            // Real key presses go in at the cursor, which is why the box is cleared first;
            // otherwise the typed path would be added to the old one.
            QTest::keyClicks(d.txtPath, typed);
            if (c.leaveBox) {
                // The focus leaves the box (offscreen, the dialog is never
                // the active window that a real focus change needs).
                QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
                // sendEvent delivers at once, so the new proposal is already in the boxes when the
                // next lines read them.
                QApplication::sendEvent(d.txtPath, &leave);
                EXPECT_EQ(d.txtSave->text(), QStringLiteral("HOME_docs"));
                EXPECT_EQ(d.txtVolume->text(), QStringLiteral("docs"));
                // A name typed after the proposal must still stand at OK: the file is mine.tmc and
                // not HOME_docs.tmc, while the volume name stays docs.
                d.txtSave->setText(QLatin1String(c.file));
            }
            return PressOK(d);
        };
        FileNew();
        EXPECT_TRUE(rig.prompts.messages.isEmpty()) << rig.prompts.messages.join(u'|').toStdString();
        const QString file = CatalogFile(QLatin1String(c.file));
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_EQ(rig.window->Catalog().currentCatalogPath, file);
        const CatalogHeader &h = rig.window->Catalog().record.header;
        EXPECT_EQ(h.volumeName, QStringLiteral("docs"));
        EXPECT_EQ(h.volumeLabel, QStringLiteral("HOME"));
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
        // Closed so that the next round starts with no catalog open.
        rig.window->CloseOpenCatalog();
    }
}

TEST_F(NewCatalog, TheScanAsksForAnArchivesNextVolumeAndReportsDamageOnce)
{
    Rar4Volume first;
    first.volume = 0;
    // The first volume holds a.txt whole and 400 of the 800 bytes of big.bin, marked as continued,
    // so the scan cannot finish the set without the next volume.
    first.entries = {Entry("a.txt", "first file"), Entry("big.bin", QByteArray(400, 'b'))};
    first.lastContinues = true;
    first.fullSizeOfSplit = 800;
    WriteBytes(source + QStringLiteral("/set.part1.rar"), BuildRar4(first));
    // Both files begin with the signature of a zip entry and go on with plain text, so they are
    // taken for archives and fail only when they are read.
    WriteBytes(source + QStringLiteral("/broken.zip"), QByteArrayLiteral("PK\x03\x04 this is no zip"));
    WriteBytes(source + QStringLiteral("/broken2.zip"), QByteArrayLiteral("PK\x03\x04 nor this"));
    // Indexing inside archives is switched on for both kinds; the test depends on the scan opening
    // these files.
    rig.window->Settings()[IndexRar] = 1;
    rig.window->Settings()[IndexZip] = 1;
    onNew = [&](frmNew &d) {
        d.txtPath->setText(source);
        d.chkSave->setChecked(false);
        return PressOK(d);
    };
    FileNew();
    // The name asked for is worked out from the first one: set.part1.rar leads to set.part2.rar in
    // the same folder.
    EXPECT_EQ(volumesAsked, QStringList{source + QStringLiteral("/set.part2.rar")});
    // The damaged archives are said once, together, when the scan ends.
    ASSERT_EQ(rig.prompts.messages.size(), 1) << rig.prompts.messages.join(u'|').toStdString();
    EXPECT_TRUE(rig.prompts.messages[0].contains(QStringLiteral("broken.zip")));
    EXPECT_TRUE(rig.prompts.messages[0].contains(QStringLiteral("broken2.zip")));
    // Still the four folders of the tree: the archives add no node.
    EXPECT_EQ(rig.window->TreeNodeCount(), 4);
}

TEST_F(NewCatalog, ProgressCancelAnsweredNoGoesOnAndYesStopsWithNothingSaved)
{
    // No comes first and leaves a saved catalog open. The Yes round therefore also shows that a
    // stopped scan leaves an empty tree and a plain title, and does not bring the earlier catalog
    // back.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        const QString name = answer == Answer::Yes ? QStringLiteral("stopped") : QStringLiteral("goes_on");
        onNew = [&](frmNew &d) {
            d.txtPath->setText(source);
            // Each round has its own name, so the file saved after No cannot be mistaken for one
            // saved after Yes.
            d.txtSave->setText(name);
            d.chkFave->setChecked(false);
            return PressOK(d);
        };
        rig.prompts.answers = {answer};
        rig.prompts.log.clear();
        CancelWhenScanning();
        FileNew();
        EXPECT_TRUE(rig.prompts.log.join(u'|').contains(QStringLiteral("Are you sure you want to stop the current process?")))
            << rig.prompts.log.join(u'|').toStdString();
        EXPECT_FALSE(dialogs->Progress().isVisible());
        frmMain &w = *rig.window;
        if (answer == Answer::No) {
            EXPECT_TRUE(QFileInfo::exists(CatalogFile(name)));
            EXPECT_EQ(w.Catalog().record.FolderCount(), 4);
            EXPECT_EQ(w.Recent().Entry(0), CatalogFile(name));
        } else {
            EXPECT_FALSE(QFileInfo::exists(CatalogFile(name)));
            EXPECT_EQ(w.TreeNodeCount(), 0);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("Tamsorin"));
            EXPECT_NE(w.Recent().Entry(0), CatalogFile(name));
            EXPECT_FALSE(w.Catalog().catalogModified);
        }
    }
}

// One way for OK to be refused: what is put into the dialog, the single message expected, and the
// object name of the control that must have the focus afterwards.
struct CheckCase {
    const char *what;
    QString path;     // "%src" stands for the source
    QString name;
    bool fave;
    QString faveKey;
    QString message;
    const char *focus;
};

TEST_F(NewCatalog, OkChecksInOrderAndKeepsTheDialogOpen)
{
    QString src = source;
    // Apart from the value it is about, a row is filled so that the other checks pass. Blanks
    // alone count as empty, both for the path and for the name.
    const CheckCase cases[] = {
        {"no path", "  ", "n", false, "", kNoSourceMessage, "txtPath"},
        {"missing folder", src + "/nowhere", "n", false, "", kSourceNotReadyMessage, "txtPath"},
        {"a file, not a folder", src + "/a.txt", "n", false, "", kSourceNotReadyMessage, "txtPath"},
        {"empty name", src, "  ", false, "", kBadCatalogNameMessage, "txtSave"},
        {"dot", src, ".", false, "", kBadCatalogNameMessage, "txtSave"},
        {"dot dot", src, "..", false, "", kBadCatalogNameMessage, "txtSave"},
        {"slash", src, "../../etc/x", false, "", kBadCatalogNameMessage, "txtSave"},
        {"favorites folder gone", src, "n", true, "Favorites\\Gone\\", kNoFavoritesFolderMessage, "cmdBrowseFave"},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.what);
        rig.prompts.messages.clear();
        // Built directly and not through the run hook, so the dialog can be examined while it is
        // still open after OK.
        frmNew d(*rig.window, *dialogs, {});
        d.show();
        d.txtPath->setText(c.path);
        d.txtSave->setText(c.name);
        // Save is ticked before the favorites box, because a cleared Save box also clears and
        // disables that one.
        d.chkSave->setChecked(true);
        d.chkFave->setChecked(c.fave);
        d.txtFave->setText(c.faveKey);
        EXPECT_EQ(PressOK(d), QDialog::Rejected);
        EXPECT_TRUE(d.isVisible());
        // Exactly one message: OK stops at the first check that fails and does not go on to the
        // others.
        EXPECT_EQ(rig.prompts.messages, QStringList{c.message});
        ASSERT_NE(d.focusWidget(), nullptr);
        EXPECT_EQ(d.focusWidget()->objectName(), QLatin1String(c.focus));
        d.Unload();
    }
    // Without saving, the name does not matter; an empty volume box takes it.
    frmNew d(*rig.window, *dialogs, {});
    d.txtPath->setText(source + QLatin1Char('/'));
    d.chkSave->setChecked(false);
    d.txtSave->setText(QString());
    d.txtVolume->setText(QString());
    EXPECT_EQ(PressOK(d), QDialog::Accepted);
}

// A folder whose name ends with a blank is catalogued as it is named; blanks
// typed around another path are still dropped.
TEST_F(NewCatalog, AFolderNameEndingWithABlankIsKept)
{
    // The folder name itself ends with a blank, so a path that is simply trimmed would point to a
    // folder that does not exist.
    WriteBytes(source + QStringLiteral("/trail /in.txt"), "x");
    const struct {
        QString typed;
        QString root;
    } cases[] = {
        {source + QStringLiteral("/trail "), source + QStringLiteral("/trail /")},
        {source + QStringLiteral("/trail /"), source + QStringLiteral("/trail /")},
        {QStringLiteral("  ") + source + QStringLiteral("/Music  "), source + QStringLiteral("/Music/")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        rig.prompts.messages.clear();
        // A scan that cannot start brings the dialog back: answer it once.
        bool answered = false;
        onNew = [&](frmNew &d) {
            // The cast gives both returns the type int; a lambda whose returns differ in type,
            // here the enum and an int, would not compile.
            if (answered)
                return int(QDialog::Rejected);
            answered = true;
            d.txtPath->setText(c.typed);
            d.chkSave->setChecked(false);
            return PressOK(d);
        };
        FileNew();
        EXPECT_TRUE(rig.prompts.messages.isEmpty()) << rig.prompts.messages.join(u'|').toStdString();
        // Checked with ASSERT, because the next line reads folder 0, which an empty catalog does
        // not have.
        ASSERT_GT(rig.window->Catalog().record.FolderCount(), 0);
        EXPECT_EQ(rig.window->Catalog().record.FolderPath(0), c.root);
    }
}

// Enter presses the button that has the focus; from a text box it presses
// OK, the default. Enter on Cancel or Browse must never start the scan.
TEST_F(NewCatalog, EnterPressesTheFocusedButtonAndOkFromATextBox)
{
    // Installed on the application, the filter sees the key events of every widget. It is declared
    // before the dialogs and so outlives them, and Qt drops it when it is destroyed at the end of
    // the test.
    EnterPressesFocusedButton enterOnButtons;
    qApp->installEventFilter(&enterOnButtons);
    struct EnterCase {
        const char *focus;
        Qt::Key key;
        bool stillOpen;
        QStringList messages;
        QString path; // the path box afterwards
    };
    const QString browsed = source + QStringLiteral("/Music");
    // With an empty path box OK can only answer with the missing-source message, so that message
    // shows that OK was pressed. Cancel closes the dialog in silence, and Browse fills the box and
    // leaves the dialog open.
    const EnterCase cases[] = {
        {"cmdCancel", Qt::Key_Return, false, {}, QString()},
        {"cmdCancel", Qt::Key_Enter, false, {}, QString()},
        {"cmdBrowsePath", Qt::Key_Return, true, {}, browsed},
        {"cmdOK", Qt::Key_Return, true, {QString::fromLatin1(kNoSourceMessage)}, QString()},
        {"txtVolume", Qt::Key_Return, true, {QString::fromLatin1(kNoSourceMessage)}, QString()},
    };
    for (const EnterCase &c : cases) {
        SCOPED_TRACE(std::string(c.focus) + (c.key == Qt::Key_Enter ? " keypad Enter" : " Return"));
        rig.prompts.messages.clear();
        rig.dialogs.answers = {browsed};
        frmNew d(*rig.window, *dialogs, {});
        d.show();
        // The dialog may open with a remembered path; emptied, the box makes sure that an OK
        // pressed by mistake stops at its first check.
        d.txtPath->clear();
        auto *target = d.findChild<QWidget *>(QLatin1String(c.focus));
        ASSERT_NE(target, nullptr);
        target->setFocus();
        // The keypad's Enter is a key of its own in Qt and comes with the keypad modifier, so it
        // is tried apart from Return.
        QTest::keyClick(target, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(d.isVisible(), c.stillOpen);
        EXPECT_EQ(rig.prompts.messages, c.messages);
        EXPECT_EQ(d.txtPath->text(), c.path);
        d.Unload();
    }
    // Passes if the save folder was never made or if it holds no file; either way no catalog was
    // written.
    EXPECT_TRUE(!QDir(saveTo).exists() || QDir(saveTo).entryList(QDir::Files).isEmpty());
}

TEST_F(NewCatalog, SaveBoxGovernsTheFavoritesBoxAndAnUnsavedScanStaysUntitled)
{
    frmNew d(*rig.window, *dialogs, {});
    d.chkSave->setChecked(true);
    d.chkFave->setChecked(true);
    EXPECT_TRUE(d.txtSave->isEnabled());
    EXPECT_TRUE(d.cmdBrowseFile->isEnabled());
    EXPECT_TRUE(d.txtFave->isEnabled());
    EXPECT_TRUE(d.cmdBrowseFave->isEnabled());
    // Clearing Save must both clear the favorites box and disable it, since a catalog without a
    // file cannot be filed.
    d.chkSave->setChecked(false);
    EXPECT_FALSE(d.chkFave->isChecked());
    EXPECT_FALSE(d.chkFave->isEnabled());
    EXPECT_FALSE(d.txtSave->isEnabled());
    EXPECT_FALSE(d.txtSaveTo->isEnabled());
    EXPECT_FALSE(d.cmdBrowseFile->isEnabled());
    EXPECT_FALSE(d.txtFave->isEnabled());
    d.chkSave->setChecked(true);
    EXPECT_TRUE(d.chkFave->isEnabled());
    // Ticking Save again only enables the favorites box; the tick it had before does not come
    // back.
    EXPECT_FALSE(d.chkFave->isChecked());
    d.Unload();

    onNew = [&](frmNew &n) {
        n.txtPath->setText(source);
        n.chkSave->setChecked(false);
        return PressOK(n);
    };
    FileNew();
    frmMain &w = *rig.window;
    EXPECT_EQ(w.TreeNodeCount(), 4);
    EXPECT_TRUE(w.Catalog().currentCatalogPath.isEmpty());
    EXPECT_TRUE(w.Catalog().catalogModified);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tamsorin - Untitled"));
    // A scan that is not saved does not even make the save folder.
    EXPECT_FALSE(QDir(saveTo).exists());
}

TEST_F(NewCatalog, ReplacingAnExistingFileAsksAndNoKeepsTheScanUnsaved)
{
    // The content "old" is a marker: it tells afterwards whether the file was left alone or
    // replaced.
    WriteBytes(CatalogFile(QStringLiteral("PHOTOS")), "old");
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        onNew = [&](frmNew &d) {
            d.txtPath->setText(source);
            d.GetNewDiskInfo();
            d.chkFave->setChecked(false);
            return PressOK(d);
        };
        // The second round first drops the unsaved scan of the first.
        rig.prompts.answers = answer == Answer::No ? std::deque<Answer>{Answer::No}
                                                   : std::deque<Answer>{Answer::No, Answer::Yes};
        rig.prompts.log.clear();
        FileNew();
        const QString file = CatalogFile(QStringLiteral("PHOTOS"));
        ASSERT_FALSE(rig.prompts.log.isEmpty());
        // The last entry is read because the second round asks two questions, first about the
        // unsaved scan and then about replacing.
        EXPECT_TRUE(rig.prompts.log.last().contains(QStringLiteral("The ") + file
                                                + QStringLiteral(" catalog already exists.\r\n\r\nDo you want to replace it?")));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (answer == Answer::No) {
            EXPECT_EQ(f.readAll(), QByteArrayLiteral("old"));
            EXPECT_TRUE(rig.window->Catalog().catalogModified);
            EXPECT_TRUE(rig.window->Catalog().currentCatalogPath.isEmpty());
        } else {
            EXPECT_NE(f.readAll(), QByteArrayLiteral("old"));
            EXPECT_EQ(rig.window->Catalog().currentCatalogPath, file);
        }
    }
}

// A save that fails is no saved catalog: it goes neither into the recent
// list nor into the favorites, and the scan stays an unsaved change.
TEST_F(NewCatalog, ASaveThatFailsLeavesTheScanUnsavedOutOfRecentAndFavorites)
{
    // A folder in the catalog's place: the replace question is answered
    // Yes, yet nothing can replace it.
    const QString file = CatalogFile(QStringLiteral("PHOTOS"));
    // Writing a file below PHOTOS.tmc makes that name a folder, and one that is not empty, so the
    // save cannot put a file there.
    WriteBytes(file + QStringLiteral("/inside.txt"));
    onNew = [&](frmNew &d) {
        d.txtPath->setText(source);
        d.GetNewDiskInfo();
        d.chkFave->setChecked(true);
        // Picks folder 1, the one checked below, so the test shows that the catalog was held back
        // and not merely filed elsewhere.
        QTest::mouseClick(d.cmdBrowseFave, Qt::LeftButton);
        return PressOK(d);
    };
    rig.prompts.answers = {Answer::Yes};
    FileNew();
    frmMain &w = *rig.window;
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_EQ(w.Catalog().record.FolderCount(), 4) << "the scan is kept";
    EXPECT_TRUE(w.Catalog().catalogModified);
    EXPECT_NE(w.Catalog().currentCatalogPath, file);
    EXPECT_NE(w.Recent().Entry(0), file);
    EXPECT_TRUE(FolderCatalogs(w.Favorites(), 1).isEmpty());
    EXPECT_FALSE(rig.prompts.messages.isEmpty()) << "the failure is said";
}

TEST_F(NewCatalog, AScanThatCannotStartShowsTheDialogAgainAsItWas)
{
    int round = 0;
    onNew = [&](frmNew &d) {
        ++round;
        // The first call fills in the dialog and presses OK; the second is the dialog coming back
        // after the failed scan, with what was entered still in place.
        if (round == 1) {
            d.txtPath->setText(source);
            d.txtSave->setText(QStringLiteral("kept"));
            d.txtDesc->setPlainText(QStringLiteral("notes"));
            rig.volumes.clear(); // the disc went away between the check and the scan
            return PressOK(d);
        }
        EXPECT_EQ(d.txtPath->text(), source);
        EXPECT_EQ(d.txtSave->text(), QStringLiteral("kept"));
        EXPECT_EQ(d.txtDesc->toPlainText(), QStringLiteral("notes"));
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        return d.result();
    };
    FileNew();
    EXPECT_EQ(round, 2);
    EXPECT_EQ(rig.prompts.messages.size(), 1); // the scan's own message
    // For a folder that does not exist entryList returns an empty list, so this holds whether or
    // not the save folder was made.
    EXPECT_TRUE(QDir(saveTo).entryList(QDir::Files).isEmpty());
}

TEST_F(NewCatalog, OnlyADiscIsEjectedAfterIndexing)
{
    // The two rounds differ only in the drive type, and the eject box is ticked in both, so the
    // type alone decides.
    for (const int driveType : {5, 2}) {
        SCOPED_TRACE(driveType);
        Mount(source, QStringLiteral("PHOTOS"), driveType);
        ejected.clear();
        onNew = [&](frmNew &d) {
            d.txtPath->setText(source);
            d.chkSave->setChecked(false);
            d.chkEjectCD->setChecked(true);
            return PressOK(d);
        };
        rig.prompts.answers = {Answer::No}; // drop the unsaved scan of the round before
        FileNew();
        // The eject is given the mount point with its trailing slash, as Mount stored it.
        EXPECT_EQ(ejected, driveType == 5 ? QStringList{source + QLatin1Char('/')} : QStringList());
    }
}

TEST_F(NewCatalog, SettingsAreKeptAfterCancelAndAPasswordIsForgotten)
{
    onNew = [&](frmNew &d) {
        d.txtPath->setText(source);
        d.chkEjectCD->setChecked(true);
        QTest::mouseClick(d.cmdBrowseFave, Qt::LeftButton);
        QTest::mouseClick(d.cmdPass, Qt::LeftButton);
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        return d.result();
    };
    FileNew();
    cRegINI ini;
    ini.SetFileName(rig.paths.settingsPath);
    ini.SetAppName(QStringLiteral("New_Catalog"));
    // The values are read from the settings file itself, which shows that Cancel stores them too.
    EXPECT_EQ(ini.GetINI(QStringLiteral("NewPath")), source);
    EXPECT_EQ(ini.GetINI(QStringLiteral("EjectCD")), QStringLiteral("1"));
    EXPECT_EQ(ini.GetINI(QStringLiteral("IsSave")), QStringLiteral("1"));
    EXPECT_EQ(ini.GetINI(QStringLiteral("IsFave")), QStringLiteral("1"));
    EXPECT_EQ(ini.GetINI(QStringLiteral("LastFave")), QStringLiteral("Favorites\\Discs\\"));

    // The next showing starts from them, without the password.
    frmNew d(*rig.window, *dialogs, {});
    EXPECT_EQ(d.txtPath->text(), source);
    // The name is proposed from the remembered path as the dialog opens: the root of PHOTOS gives
    // the bare label.
    EXPECT_EQ(d.txtSave->text(), QStringLiteral("PHOTOS"));
    EXPECT_TRUE(d.chkEjectCD->isChecked());
    EXPECT_EQ(d.txtFave->text(), QStringLiteral("Favorites\\Discs\\"));
    EXPECT_TRUE(d.EnteredPassword().isEmpty());
}

// An inserted disc shows the dialog on it first; the open catalog's changes
// are offered for saving after OK, before the new catalog replaces it.
TEST_F(NewCatalog, AnInsertedDiscAsksToSaveTheChangedCatalogAfterOk)
{
    const struct {
        const char *how;
        bool pressOk;
        Answer answer;   // to the save question
        bool asked;      // whether it came
        bool replaced;   // whether the new catalog came
    } cases[] = {
        {"Cancel in the dialog", false, Answer::Yes, false, false},
        {"OK, then Cancel to the question", true, Answer::Cancel, true, false},
        {"OK, then No", true, Answer::No, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        const QString open = rig.Open();
        // Marks the catalog as changed, without which there would be nothing to ask about.
        rig.window->CatalogChanged(true);
        rig.prompts.log.clear();
        rig.prompts.answers = {c.answer};
        shown.clear();
        onNew = [&](frmNew &d) {
            // An empty log at this point proves that the save question has not come before the
            // dialog.
            EXPECT_TRUE(rig.prompts.log.isEmpty()) << "asked before the dialog";
            EXPECT_EQ(d.txtPath->text(), source + QLatin1Char('/'));
            EXPECT_EQ(d.txtSave->text(), QStringLiteral("PHOTOS"));
            d.chkSave->setChecked(false);
            if (c.pressOk)
                return PressOK(d);
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
            return d.result();
        };
        // Calls the hook for an inserted disc directly, with the mount point as the drive list
        // holds it, slash included.
        rig.window->hooks.newCatalogOnDisc(source + QLatin1Char('/'));
        EXPECT_EQ(shown[QStringLiteral("frmNew")], 1);
        EXPECT_EQ(rig.prompts.log.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_TRUE(rig.prompts.log[0].contains(QStringLiteral("Do you want to save the changes?")));
        }
        // The label tells which catalog is open: DISC is the one opened at the start of the round,
        // PHOTOS the newly scanned one.
        EXPECT_EQ(rig.window->Catalog().record.header.volumeLabel, c.replaced ? QStringLiteral("PHOTOS") : QStringLiteral("DISC"));
        if (!c.replaced) {
            EXPECT_EQ(rig.window->Catalog().currentCatalogPath, open);
        }
        // The changed mark is taken off first, so that closing has no changes to ask about.
        rig.window->CatalogChanged(false);
        rig.window->CloseOpenCatalog();
    }
}

} // namespace

} // namespace tamso::testing

int main(int argc, char **argv)
{
    // Has to come before the QApplication is made, because Qt chooses its platform plugin there;
    // offscreen lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed style keeps the widgets from depending on the desktop the tests run on.
    QApplication::setStyle(QStringLiteral("Fusion"));
    ::testing::InitGoogleTest(&argc, argv);
    // The tests run while the application object exists, as widgets and timers need it.
    return RUN_ALL_TESTS();
}
