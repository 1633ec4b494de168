/*
 * Lets tree walks written against FolderTree run over a QTreeView and its model. Each call turns
 * the node into a folder index, asks the model about structure and text or the view about
 * selection and expansion, and turns the answer back into a node. Node 0 or one past the folder
 * count yields 0, an empty text or false.
 */
#include "scan/views/tree_view_folder_tree.h"

#include <QTreeView>

namespace tamso {

FolderTree::Node TreeViewFolderTree::FirstNode() const
{
    return m_model->FolderCount() > 0 ? NodeOfFolder(0) : 0;
}

FolderTree::Node TreeViewFolderTree::SelectedNode() const
{
    return NodeOfFolder(CatalogTreeModel::FolderOf(m_view->currentIndex()));
}

FolderTree::Node TreeViewFolderTree::Parent(Node node) const
{
    return Valid(node) ? NodeOfFolder(m_model->ParentFolder(FolderOfNode(node))) : 0;
}

FolderTree::Node TreeViewFolderTree::FirstChild(Node node) const
{
    if (!Valid(node))
        return 0;
    const std::vector<int> &children = m_model->ChildFolders(FolderOfNode(node));
    return children.empty() ? 0 : NodeOfFolder(children.front());
}

FolderTree::Node TreeViewFolderTree::NextSibling(Node node) const
{
    if (!Valid(node))
        return 0;
    const int folder = FolderOfNode(node);
    const int parent = m_model->ParentFolder(folder);
    if (parent < 0)
        return 0;
    const std::vector<int> &siblings = m_model->ChildFolders(parent);
    // The row under the parent serves as the position in siblings. With three children, row 2
    // gives next 3, which is past the end, so the answer is 0.
    const std::size_t next = static_cast<std::size_t>(m_model->IndexOfFolder(folder).row()) + 1;
    return next < siblings.size() ? NodeOfFolder(siblings[next]) : 0;
}

QString TreeViewFolderTree::Text(Node node) const
{
    return Valid(node) ? m_model->FolderText(FolderOfNode(node)) : QString();
}

bool TreeViewFolderTree::IsExpanded(Node node) const
{
    return Valid(node) && m_view->isExpanded(m_model->IndexOfFolder(FolderOfNode(node)));
}

void TreeViewFolderTree::SetExpanded(Node node, bool expanded)
{
    if (Valid(node))
        m_view->setExpanded(m_model->IndexOfFolder(FolderOfNode(node)), expanded);
}

bool TreeViewFolderTree::ExpandAll(Node node, bool expand, const std::function<bool()> &stopRequested)
{
    if (!Valid(node))
        return true;
    bool stopped = false;
    const auto stop = [&] {
        // A yes is remembered, because ExpandAllNodes leaves one level at a time and each outer
        // level asks again before its next sibling.
        if (!stopped && stopRequested && stopRequested())
            stopped = true;
        return stopped;
    };
    // The earlier setting is put back afterwards, so a caller that had already switched updates
    // off keeps them off.
    const bool updates = m_view->updatesEnabled();
    m_view->setUpdatesEnabled(false);
    ExpandAllNodes(*this, node, expand, stop);
    m_view->setUpdatesEnabled(updates);
    return !stopped;
}

} // namespace tamso
