// Small helpers on windows and controls: a window that cannot be resized
// while a search runs, edit boxes that select their text on focus, a tree
// that is emptied in one step, and the walks' view of a tree control.
#pragma once

#include "scan/volumes/tree_report.h"

class QObject;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tamso {

// Switches a top-level window between resizable and fixed at its current
// size.  The limits it had before are kept and given back; making a fixed
// window fixed again changes nothing.  A maximised or full-screen window is
// left as it is: a window manager drops that state from a window whose size
// is fixed, and the window would come back at the size of the screen, no
// longer maximised.
void SetResizable(QWidget *window, bool resizable);

// Brings a top-level window back to its normal state when it is minimised
// or maximised, raises it and makes it the active window (the main and
// search windows switch to each other this way).  A window minimised from
// maximised comes back maximised.
void RestoreAndActivate(QWidget *window);

// Selects the whole text of an edit box (line edit, editable combo box,
// plain or rich text edit, spin box); other widgets are left alone.
void SelectAllText(QWidget *edit);
// Whether widget is such an edit box with text the user can select (a
// combo box only when it is editable).
bool IsTextBox(const QObject *widget);

// Deletes every node of a tree control at once.
void ClearTreeFast(QTreeWidget *tree);

// FolderTree over a QTreeWidget: nodes are its items.
class TreeWidgetFolderTree : public FolderTree {
public:
    explicit TreeWidgetFolderTree(QTreeWidget *tree) : tree_(tree) {}
    Node FirstNode() const override;
    Node SelectedNode() const override;
    Node Parent(Node node) const override;
    Node FirstChild(Node node) const override;
    Node NextSibling(Node node) const override;
    QString Text(Node node) const override;
    bool IsExpanded(Node node) const override;
    void SetExpanded(Node node, bool expanded) override;

    static Node NodeOf(QTreeWidgetItem *item) { return reinterpret_cast<Node>(item); }
    static QTreeWidgetItem *ItemOf(Node node) { return reinterpret_cast<QTreeWidgetItem *>(node); }

private:
    QTreeWidget *tree_;
    mutable int lastSiblingIndex_ = -1;
};

} // namespace tamso
