/*
 * Supplies the working parts of a scan rig: fakes that record calls, and a ScanRig that joins them
 * to one catalog, one busy state and one temporary folder. The scan and the catalog operations get
 * pointers to the same members, so what one changes the other sees. A test fills the work folder,
 * adjusts options or the stop settings, then calls Scan or an operation and looks at the catalog,
 * logs and counters. The free functions make the input files and find entries in the resulting
 * record.
 */
#include "tests/scan/walk/scan_test_support.h"

#include "common/services.h"
#include "tests/remove_tree.h"

#include <QFile>
#include <QProcess>

namespace tamso::testing {

void FakeCatalogView::RetrieveDataTree()
{
    log << QStringLiteral("tree");
    // A negative folderCount counts as no tree and gives 0 nodes; otherwise the number comes from
    // the folder list itself.
    m_main.treeNodes = m_catalog.folderCount < 0 ? 0 : int(m_catalog.record.folders.size());
}

QString FakeCatalogView::RootNodeText() const
{
    // front() needs at least one folder, so this may be called only once the catalog holds its
    // root.
    return m_catalog.record.header.volumeName + QStringLiteral(" (") + m_catalog.record.folders.front().path
        + QLatin1Char(')');
}

void StoppingProgressWindow::SetPhase(const QString &text)
{
    m_phase = text;
    FakeProgressWindow::SetPhase(text);
}

void StoppingProgressWindow::SetItem(const QString &text)
{
    FakeProgressWindow::SetItem(text);
    // The base class has recorded the item by now, so updates that don't count still show up in
    // its log. The phase must match stopInPhase exactly.
    if (stopAfterUpdates < 0 || (!stopInPhase.isEmpty() && m_phase != stopInPhase))
        return;
    // With stopAfterUpdates at 0 the first counted item raises the stop request; with 5 it is the
    // sixth. SetPhase calls are not counted.
    if (++m_updates > stopAfterUpdates)
        busy->SetIdleFlag(true);
}

ScanRig::ScanRig()
{
    busy.Attach(&main, &prompts);
    // SetItem dereferences this pointer when the stop count is reached, so it is set before a test
    // can start a scan.
    progress.busy = &busy;
    settings.flags.fill(0);

    MountedVolume volume;
    volume.drive.mountPoint = QStringLiteral("/");
    volume.drive.driveType = drive_types::kLocal;
    volume.drive.fsType = QStringLiteral("ext4");
    volume.volume.label = QStringLiteral("TESTVOL");
    volume.volume.fileSystem = QStringLiteral("ext4");
    volume.volume.serial = 0x1234ABCD;
    volume.volume.hasSerial = true;
    scan.sources.volumes.append(volume);
    scan.sources.drives.append(volume.drive);
    // Fixed figures keep the disk space texts the same on every machine.
    scan.sources.diskSpace = [](const QString &, QString *total, QString *used, QString *free) {
        *total = QStringLiteral("10.00 GB");
        *used = QStringLiteral("4.00 GB");
        *free = QStringLiteral("6.00 GB");
        return true;
    };
    scan.catalog = &catalog;
    scan.busy = &busy;
    scan.prompts = &prompts;
    scan.mainWindow = &main;
    scan.progress = &progress;
    scan.view = &view;
    scan.appTitle = QStringLiteral("Tamsorin");
    scan.options = ScanOptions::ReadersOff();
    // Records each request as "picture <path>" or "icon <path>" and makes no image; a test that
    // wants real thumbnails replaces it.
    scan.makeThumbnail = [this](const QString &path, bool pictureMode) {
        thumbnailCalls << (pictureMode ? QStringLiteral("picture ") : QStringLiteral("icon ")) + path;
    };

    ops.catalog = &catalog;
    ops.busy = &busy;
    ops.prompts = &prompts;
    ops.mainWindow = &main;
    ops.progress = &progress;
    ops.view = &view;
    ops.settings = &settings;
    ops.desktop = &desktop;
    ops.appTitle = QStringLiteral("Tamsorin");
    ops.versionText = QStringLiteral("1.0");
    ops.logPath = LogPath();
    ops.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // Each call runs a new DataCollection over the shared scan environment. lacking may be null
    // and is filled even when the scan returns false.
    ops.getSource = [this](QString &source, bool *lacking) {
        DataCollection collection(scan);
        const bool scanned = collection.GetSource(source);
        if (lacking)
            *lacking = collection.Lacking();
        return scanned;
    };
}

ScanRig::~ScanRig()
{
    // The catalog is closed while the work folder still exists; the tree is removed after that,
    // before the members are destroyed.
    CloseCatalog(catalog, nullptr, QString());
    // The trees scanned here hold names that are no valid text.
    tamso::test::RemoveTree(work.path());
}

QString ScanRig::ReadLog() const
{
    QFile file(LogPath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool ScanRig::Scan(QString source)
{
    // GetSource takes its text by reference, so it works on this by-value copy and the caller's
    // path stays as it was.
    DataCollection collection(scan);
    return collection.GetSource(source);
}

bool RunTool(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits up to two minutes (120000 ms). A program that can't be started also ends here with
    // false.
    if (!process.waitForFinished(120000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

const FolderEntry *FindFolder(const CatalogRecord &record, const QString &suffix)
{
    for (const FolderEntry &folder : record.folders)
        if (folder.path.endsWith(suffix))
            return &folder;
    return nullptr;
}

const FileEntry *FindFile(const FolderEntry &folder, const QString &name)
{
    for (const FileEntry &file : folder.files)
        if (file.name == name)
            return &file;
    return nullptr;
}

} // namespace tamso::testing
