// A main window for tests: a private program and settings folder, scripted
// prompts and file dialogs, a recording desktop, no mounted volumes, and a
// small catalog written to a real file.
#pragma once

#include "browser/main/frmmain.h"
#include "catalog/busy_state.h"
#include "catalog/catalog_file.h"
#include "catalog/startup.h"
#include "platform/desktop.h"
#include "tests/catalog/catalog_fakes.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace tamso::testing {

inline FolderEntry Folder(const QString &path)
{
    FolderEntry f;
    f.path = path;
    f.date = 45000.5;
    return f;
}

inline FileEntry File(const QString &name, const QString &size)
{
    FileEntry f;
    f.name = name;
    f.size = size;
    f.date = 45001.25;
    return f;
}

// The disc of the tests: a root with two folders (one with a subfolder
// named like its parent's parent), files whose names hold ";", "&" and a
// blank, an .nfo and a zip.
//   /media/test/DISC/            b.txt (1,536), a&b;c.txt, my disc.nfo, bundle.zip
//   /media/test/DISC/Music/      song.mp3
//   /media/test/DISC/Music/DISC/ deep.txt
//   /media/test/DISC/Photos/     z.jpg, a.jpg
inline CatalogRecord TestCatalog(const QString &root = QStringLiteral("/media/test/DISC/"))
{
    CatalogRecord r;
    r.header.driveType = 3;
    r.header.volumeLabel = QStringLiteral("DISC");
    r.header.serialNumber = QStringLiteral("1234");
    r.header.fileSystem = QStringLiteral("ext4");
    FolderEntry top = Folder(root);
    top.files = {File(QStringLiteral("b.txt"), QStringLiteral("1,536")), File(QStringLiteral("a&b;c.txt"), QStringLiteral("10")),
                 File(QStringLiteral("my disc.nfo"), QStringLiteral("20")),
                 File(QStringLiteral("bundle.zip"), QStringLiteral("300"))};
    FolderEntry music = Folder(root + QStringLiteral("Music/"));
    music.files = {File(QStringLiteral("song.mp3"), QStringLiteral("5,000,000"))};
    FolderEntry deep = Folder(root + QStringLiteral("Music/DISC/"));
    deep.files = {File(QStringLiteral("deep.txt"), QStringLiteral("1"))};
    FolderEntry photos = Folder(root + QStringLiteral("Photos/"));
    photos.files = {File(QStringLiteral("z.jpg"), QStringLiteral("2,000")), File(QStringLiteral("a.jpg"), QStringLiteral("1,000"))};
    r.folders = {top, music, deep, photos};
    UpdateHeaderCounts(r);
    return r;
}

// The test disc (label and serial of TestCatalog) mounted at mount.
inline MountedVolume TestDiscMountedAt(const QString &mount)
{
    MountedVolume volume;
    volume.drive.mountPoint = mount;
    volume.drive.driveType = 3;
    volume.volume.label = QStringLiteral("DISC");
    volume.volume.serial = 1234;
    volume.volume.hasSerial = true;
    return volume;
}

class MainRig {
public:
    // home: the folder of the program and its settings; "" for a folder of
    // the rig's own.  Two rigs on one home are two programs of one user.
    explicit MainRig(bool portable = false, const QString &home = QString())
    {
        const QDir base(home.isEmpty() ? dir.path() : home);
        QDir().mkpath(base.filePath(QStringLiteral("prog")));
        QDir().mkpath(base.filePath(QStringLiteral("cfg")));
        QDir().mkpath(base.filePath(QStringLiteral("tmp")));
        paths = InitPaths(base.filePath(QStringLiteral("prog/")), base.filePath(QStringLiteral("cfg/")), portable,
                          QStringLiteral("1.0"));
        MainServices services;
        services.paths = paths;
        services.prompts = &prompts;
        services.dialogs = &dialogs;
        services.desktop = &desktop;
        services.volumes = [this] { return volumes; };
        // The drives of the mounted volumes.
        services.drives = [this] {
            DriveTable drives;
            for (const MountedVolume &v : volumes)
                drives << v.drive;
            return drives;
        };
        services.documentsFolder = base.filePath(QStringLiteral("docs"));
        SetDesktop(&desktop);
        window = std::make_unique<frmMain>(services);
        window->ReadSettings();
        window->Load();
        window->resize(900, 600);
    }
    ~MainRig()
    {
        window.reset();
        SetDesktop(nullptr);
        AppBusy().SetBusy(false);
    }

    // Writes a catalog file; its path.
    QString WriteCatalog(const QString &name, const CatalogRecord &record = TestCatalog())
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteCatalogFile(path, record, QString(), false));
        return path;
    }

    void CommandLine(const QString &text)
    {
        Startup startup{paths, window->Settings(), window->Catalog(), *window, prompts,
                        window->Recent(), AppBusy(), *window};
        startup.ProcessCommandLine(text);
    }

    // Opens a catalog as the command line does.
    QString Open(const QString &name = QStringLiteral("disc.tmc"))
    {
        const QString path = WriteCatalog(name);
        CommandLine(QStringLiteral("/o ") + path);
        return path;
    }

    QString Address() const { return window->txtAddress->text(); }
    QStringList ListNames() const
    {
        QStringList names;
        for (int row = 0; row < window->listModel->rowCount(); ++row)
            names << window->listModel->CellText(row, 0);
        return names;
    }

    QTemporaryDir dir;
    ProgramPaths paths;
    FakePrompts prompts;
    FakeFileDialogs dialogs;
    RecordingDesktop desktop;
    VolumeList volumes; // what is mounted
    std::unique_ptr<frmMain> window;
};

} // namespace tamso::testing
