// A scan set up as the program runs it, with every window replaced by a
// recording fake, over trees the tests build in temporary folders.
#pragma once

#include "catalog/busy_state.h"
#include "scan/operations/catalog_operations.h"
#include "catalog/settings.h"
#include "platform/desktop.h"
#include "scan/walk/catalog_scan.h"
#include "tests/catalog/catalog_fakes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace tamso::testing {

// The folder tree as far as the scan and the operations need it: the node
// count the main window reports.
class FakeCatalogView : public CatalogView {
public:
    FakeCatalogView(OpenCatalogState &catalog, FakeMainWindow &main) : m_catalog(catalog), m_main(main) {}
    void RetrieveDataTree() override;
    void RetrieveRootList() override { log << QStringLiteral("list root"); }
    QString RootNodeText() const override;
    void RootNameChanged() override { log << QStringLiteral("root name ") + m_catalog.record.header.volumeName; }
    void SelectFoldersTab() override { log << QStringLiteral("folders tab"); }
    void ViewRefresh() override { log << QStringLiteral("refresh"); }
    QStringList log;

private:
    OpenCatalogState &m_catalog;
    FakeMainWindow &m_main;
};

// A progress window that can pull the stop request after a number of its
// updates, as a user pressing Cancel would.
class StoppingProgressWindow : public FakeProgressWindow {
public:
    BusyState *busy = nullptr;
    int stopAfterUpdates = -1; // -1: never
    QString stopInPhase;       // only count updates in this phase ("" = any)
    void SetPhase(const QString &text) override;
    void SetItem(const QString &text) override;

private:
    QString m_phase;
    int m_updates = 0;
};

// Everything a scan and the catalog operations talk to.
struct ScanRig {
    ScanRig();
    ~ScanRig();

    OpenCatalogState catalog;
    BusyState busy;
    FakePrompts prompts;
    FakeMainWindow main;
    StoppingProgressWindow progress;
    FakeCatalogView view{catalog, main};
    RecordingDesktop desktop;
    AppSettings settings;
    QTemporaryDir work;
    ScanEnvironment scan;
    CatalogOperationsEnvironment ops;
    QStringList thumbnailCalls;

    QString LogPath() const { return work.filePath(QStringLiteral("tamsolog.txt")); }
    QString ReadLog() const;
    bool Scan(QString source);
};

// Runs a program; true when it exited with 0.
bool RunTool(const QString &program, const QStringList &arguments, const QString &workingFolder = QString());

void WriteFile(const QString &path, const QByteArray &bytes);

// The folder of the open catalog whose path ends with suffix; nullptr when none.
const FolderEntry *FindFolder(const CatalogRecord &record, const QString &suffix);
const FileEntry *FindFile(const FolderEntry &folder, const QString &name);

} // namespace tamso::testing
