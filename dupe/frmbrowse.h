// The Add Folder window: a folder tree of the file system with Add and
// Close, so that several folders can be added in one visit.
#pragma once

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace tamso::dupe {

class frmMain;

class frmBrowse : public QDialog {
    Q_OBJECT
public:
    explicit frmBrowse(frmMain *owner);

    // Selects folder in the tree, as a click on it would.
    void SelectFolder(const QString &folder);

    QLabel *Label1;
    QTreeView *picBrowse;
    QPushButton *cmdAdd;
    QPushButton *cmdClose;

private:
    void cmdAdd_Click();
    void SelectionChanged();

    frmMain *owner_;
    QFileSystemModel *model_;
};

} // namespace tamso::dupe
