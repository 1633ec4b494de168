// The two favorites dialogs: the folder picker ("Browse for Favorites"),
// which hands back a folder key, whether sub-folders are wanted and whether
// the caller's list is to be emptied first, and the add-to-favorites dialog,
// which puts the open catalog into a folder.
//
// Both work on the favorites list in memory and on the favorites commands
// (new folders, the main window's tree); neither writes the favorites file.
// The caller shows them; tests press their buttons without a modal loop.
#pragma once

#include "catalog/favorites_list.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;

namespace tamso {

class FavoritesCommands;
class Prompts;
class FavoritesTreeModel;

// What the picker answers when it closes.
struct FavoritesBrowserResult {
    QString FolderKey;      // "" when cancelled or closed
    bool Recurse = false;   // "Recurse subfolders" was ticked on OK
    bool ClearList = false; // OK was clicked with the mouse, no Shift, Ctrl or Alt held
};

// The picker as its callers reach it: owner, description ("" for the
// default one), whether it offers "Make New Folder".  Programs show the
// dialog; tests answer with a script.
using FavoritesBrowserFn =
    std::function<FavoritesBrowserResult(QWidget *owner, const QString &caption, bool allowNewFolder)>;

inline constexpr char kDefaultPickerText[] = "Please select a folder.";

class frmFaveBrowse : public QDialog {
    Q_OBJECT
public:
    // commands may be null (no new folders then).
    frmFaveBrowse(FavoritesList &list, FavoritesCommands *commands, QWidget *owner);

    // What ShowFavoritesBrowser does before showing: a non-empty caption
    // becomes the description; with new folders "Make New Folder" shows and
    // "Recurse subfolders" hides, the reverse otherwise.  The picker sits a
    // little right of and below its owner's corner.
    void Setup(const QString &caption, bool allowNewFolder);

    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdNew_Click();
    // Expand Tree / Collapse Tree of the tree's popup.
    void ExpandTree(bool expand);
    // The folder selected (the root when none is).
    int SelectedFolder() const;
    void SelectFolder(int folder);

    const FavoritesBrowserResult &Result() const { return m_result; }

    QLabel *lblDesc;
    QTreeView *TreeView1;
    QPushButton *cmdNew;
    QCheckBox *chkRecurse;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QMenu *mnuPopTree;

public slots:
    void reject() override; // Cancel, Esc and the close box

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FavoritesList &m_list;
    FavoritesCommands *m_commands;
    FavoritesTreeModel *m_model;
    FavoritesBrowserResult m_result;
    bool bClearList = false;
};

// Favorites > Add to Favorites: the open catalog into a folder.
class frmFaveAdd : public QDialog {
    Q_OBJECT
public:
    frmFaveAdd(FavoritesList &list, FavoritesCommands &commands, Prompts &prompts, const QString &catalogPath,
               QWidget *owner);

    // Adds the catalog to the selected folder and closes; a catalog the
    // favorites hold already is refused and the dialog stays.  The folder
    // added to, or -1.
    int cmdOK_Click();
    void cmdNew_Click();
    int SelectedFolder() const;
    void SelectFolder(int folder);
    int AddedFolder() const { return m_added; }

    // F1 and Help.
    std::function<void()> help;

    QLineEdit *Text1;
    QTreeView *TreeView1;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;
    QPushButton *cmdNewFolder;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    FavoritesList &m_list;
    FavoritesCommands &m_commands;
    Prompts &m_prompts;
    FavoritesTreeModel *m_model;
    int m_added = -1;
};

} // namespace tamso
