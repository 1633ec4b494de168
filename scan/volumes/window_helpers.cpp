#include "scan/volumes/window_helpers.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVariant>

namespace tamso {

namespace {

// Where the limits a window had before it was fixed are kept.
constexpr char kSavedMinimum[] = "tamsoResizableMinimum";
constexpr char kSavedMaximum[] = "tamsoResizableMaximum";

} // namespace

void RestoreAndActivate(QWidget *window)
{
    if (!window)
        return;
    if (window->isMinimized()) {
        // Back to the state it had before it was minimised: a maximised
        // window comes back maximised, as the taskbar brings it back.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
    } else if (window->isMaximized()) {
        window->showNormal();
    } else if (window->isHidden()) {
        window->show();
    }
    window->raise();
    window->activateWindow();
}

void SetResizable(QWidget *window, bool resizable)
{
    if (!window)
        return;
    const bool fixedByUs = window->property(kSavedMinimum).isValid();
    if (!resizable) {
        if (fixedByUs || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        window->setProperty(kSavedMinimum, window->minimumSize());
        window->setProperty(kSavedMaximum, window->maximumSize());
        window->setFixedSize(window->size());
    } else if (fixedByUs) {
        window->setMinimumSize(window->property(kSavedMinimum).toSize());
        window->setMaximumSize(window->property(kSavedMaximum).toSize());
        window->setProperty(kSavedMinimum, QVariant());
        window->setProperty(kSavedMaximum, QVariant());
    }
}

void SelectAllText(QWidget *edit)
{
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->selectAll();
    else if (auto *combo = qobject_cast<QComboBox *>(edit)) {
        if (combo->lineEdit())
            combo->lineEdit()->selectAll();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(edit))
        plain->selectAll();
    else if (auto *rich = qobject_cast<QTextEdit *>(edit))
        rich->selectAll();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(edit))
        spin->selectAll();
}

bool IsTextBox(const QObject *widget)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

void ClearTreeFast(QTreeWidget *tree)
{
    // One model reset instead of a removal notice per item.
    if (tree)
        tree->clear();
}

FolderTree::Node TreeWidgetFolderTree::FirstNode() const
{
    return NodeOf(tree_->topLevelItem(0));
}

FolderTree::Node TreeWidgetFolderTree::SelectedNode() const
{
    return NodeOf(tree_->currentItem());
}

FolderTree::Node TreeWidgetFolderTree::Parent(Node node) const
{
    return NodeOf(ItemOf(node)->parent());
}

FolderTree::Node TreeWidgetFolderTree::FirstChild(Node node) const
{
    QTreeWidgetItem *item = ItemOf(node);
    return item->childCount() ? NodeOf(item->child(0)) : 0;
}

FolderTree::Node TreeWidgetFolderTree::NextSibling(Node node) const
{
    QTreeWidgetItem *item = ItemOf(node);
    QTreeWidgetItem *parent = item->parent();
    auto childAt = [&](int i) { return parent ? parent->child(i) : tree_->topLevelItem(i); };
    // Walks go from one sibling to the next, so the last answer usually
    // gives the index at once; finding it again would make a wide folder
    // cost the square of its width.
    int index = lastSiblingIndex_;
    if (index < 0 || childAt(index) != item)
        index = parent ? parent->indexOfChild(item) : tree_->indexOfTopLevelItem(item);
    const int count = parent ? parent->childCount() : tree_->topLevelItemCount();
    if (index < 0 || index + 1 >= count)
        return 0;
    lastSiblingIndex_ = index + 1;
    return NodeOf(childAt(index + 1));
}

QString TreeWidgetFolderTree::Text(Node node) const
{
    return ItemOf(node)->text(0);
}

bool TreeWidgetFolderTree::IsExpanded(Node node) const
{
    return ItemOf(node)->isExpanded();
}

void TreeWidgetFolderTree::SetExpanded(Node node, bool expanded)
{
    ItemOf(node)->setExpanded(expanded);
}

} // namespace tamso
