// The folder-tree text report of a catalog and two walks over the folder
// tree that the main window shows.
//
// The walks see the tree through FolderTree, so they run over the window's
// tree control and, in tests, over a tree built in memory.
#pragma once

#include "catalog/catalog_record.h"
#include "platform/path_style.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace tamso {

class MessageSink;

// A tree of folder nodes.  Nodes are opaque handles; 0 is "no node".
class FolderTree {
public:
    using Node = quintptr;
    virtual ~FolderTree() = default;
    virtual Node FirstNode() const = 0;   // the root
    virtual Node SelectedNode() const = 0;
    virtual Node Parent(Node node) const = 0;
    virtual Node FirstChild(Node node) const = 0;
    virtual Node NextSibling(Node node) const = 0;
    virtual QString Text(Node node) const = 0;
    virtual bool IsExpanded(Node node) const = 0;
    virtual void SetExpanded(Node node, bool expanded) = 0;
};

// Which folders the report lists (the save dialog's options, in order).
enum TreeReportScope : int {
    kReportAllFolders = 0,        // the root and every node below it
    kReportSelectedFolder = 1,    // the selected node and every node below it
    kReportSelectedVisible = 2,   // the selected node and the nodes below it that are shown
};

// The summary of the report, from the catalog's header.
struct TreeReportHeader {
    int driveType = 0;
    QString volumeLabel;
    QString serialText;
    QString fileSystem;
    QString rootPath;   // the path of folder 0
    QString diskSpace;
    QString diskUsed;
    QString diskFree;
    qint64 folderCount = 0;   // the folders below the root (the last folder index)
    qint64 fileCount = 0;
    QString description;
};

// The summary of a catalog's header and root folder.
TreeReportHeader TreeReportHeaderOf(const CatalogRecord &record);

// Appends the full path (node texts from the root joined by "\") of every
// node listed below node for scope, in tree order, and counts them.  pump,
// when given, runs before each sibling.
void CollectNodePaths(const FolderTree &tree, FolderTree::Node node, QStringList *paths, int *count,
                      int scope, const std::function<void()> &pump = {});

// The report text (UTF-8, lines ending in CR LF).  versionText and dateText
// go into the closing line; the default locale gives the digit grouping of
// the counts.
QByteArray BuildTreeReport(const TreeReportHeader &header, const FolderTree &tree, int scope,
                           int indent, const QString &versionText, const QString &dateText);

// Writes BuildTreeReport to path, replacing the file only when the whole
// report was written.  On failure messages gets a warning with the system's
// description followed by "." and the result is false.
bool SaveTreeInfo(const QString &path, const TreeReportHeader &header, const FolderTree &tree,
                  int scope, int indent, const QString &versionText, const QString &dateText,
                  MessageSink *messages);

// Sets the expanded state of node and of every node below it that has
// children.  stopRequested is asked before each sibling; true stops the walk.
void ExpandAllNodes(FolderTree &tree, FolderTree::Node node, bool expand,
                    const std::function<bool()> &stopRequested = {});

// The stored folder path of the catalog equal to path (a separator appended
// when missing): an exact match first, then one under the case rule of the
// catalog's path style (Windows-style catalogs ignore case).  "" when none.
QString FindFolderPath(const QString &path, const CatalogRecord &record);

} // namespace tamso
