// The main window's folder tree (a QTreeView over CatalogTreeModel) as the
// walks of the folder-tree text report and of Expand All / Collapse All see
// it.  A node is its folder index + 1 (0 is "no node").
#pragma once

#include "scan/views/catalog_tree_model.h"
#include "scan/volumes/tree_report.h"

#include <functional>

class QTreeView;

namespace tamso {

class TreeViewFolderTree : public FolderTree {
public:
    // The view shows model; neither is owned.
    TreeViewFolderTree(QTreeView *view, const CatalogTreeModel *model) : m_view(view), m_model(model) {}

    Node FirstNode() const override;
    Node SelectedNode() const override;
    Node Parent(Node node) const override;
    Node FirstChild(Node node) const override;
    Node NextSibling(Node node) const override;
    QString Text(Node node) const override;
    bool IsExpanded(Node node) const override;
    void SetExpanded(Node node, bool expanded) override;

    // Expands or collapses node and every node below it that has children,
    // in one pass with the view's updates off (a catalog of 100,000 folders
    // opens at once).  stopRequested is asked before each sibling, as
    // ExpandAllNodes does; true stops the walk, leaving what was done.
    // Returns false when it was stopped.
    bool ExpandAll(Node node, bool expand, const std::function<bool()> &stopRequested = {});

    static Node NodeOfFolder(int folder) { return folder < 0 ? 0 : static_cast<Node>(folder) + 1; }
    static int FolderOfNode(Node node) { return static_cast<int>(node) - 1; }

private:
    bool Valid(Node node) const { return node > 0 && FolderOfNode(node) < m_model->FolderCount(); }

    QTreeView *m_view;
    const CatalogTreeModel *m_model;
};

} // namespace tamso
