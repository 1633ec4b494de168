// plivet's main window: the rename list, the template and its options, the
// picture preview and the copy mode, with the settings read at start and
// written at exit (plivet.ini, section "Settings").
#pragma once

#include "rename/window_on_top.h"

#include "rename/plivet/numbered_template.h"

#include <QCheckBox>
#include <QMainWindow>

#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace plivet {

// "Always on Top" takes three values (the third, grayed, is only ever set
// from the settings); a click moves between checked and unchecked.
class OnTopCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override;
};

using renamers::SetFormOnTop;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(const QString &iniPath, QWidget *parent = nullptr);

    void LoadSettings();
    void SaveSettings();

    // The list as the engine sees it, in display order.
    std::vector<RenameEntry> Entries() const;
    // Writes the New Name of every entry; false with the reason when the
    // preview cannot be made.
    bool ShowPreview(QString *error);
    // The preview before a question about a run: false, after saying why,
    // when it cannot be made.
    bool PreviewBeforeAsking();
    // Fills the preview and checks every new name before a batch; on a
    // refusal says why (nothing was "done"), leaves the busy state and
    // returns false.
    bool PrepareBatch(const QString &done, std::vector<RenameEntry> &entries);
    void RenameFiles();
    void CopyFilesToFolder();
    void AddFiles();
    // The drop handling: files are added (known ones skipped), folders not.
    void DropPaths(const QStringList &paths);
    void RemoveSelectedFile();
    void RemoveAllFiles();
    void MoveItemUp();
    void MoveItemDown();
    void SetCopyMode(bool copy);
    void SetBusy(bool busy);
    bool IsBusy() const { return m_busy; }
    // The toolbar button with that key ("add", "remove", ...).
    QAction *ToolbarButton(const QString &key) const;

    QLabel *Label1[5] = {};
    QToolBar *Toolbar1 = nullptr;
    QTreeWidget *ListView1 = nullptr;
    QLineEdit *txtTemplate = nullptr;
    QPushButton *cmdRename = nullptr;
    QLineEdit *txtStart = nullptr;
    QPushButton *cmdPreview = nullptr;
    QPushButton *cmdClose = nullptr;
    QCheckBox *chkForce = nullptr;
    QPushButton *cmdHelp = nullptr;
    QCheckBox *chkRemove = nullptr;
    QCheckBox *chkCopy = nullptr;
    QLineEdit *txtDest = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLabel *Image1 = nullptr;
    OnTopCheckBox *chkOnTop = nullptr;
    QLabel *Image2 = nullptr;
    QLabel *lblAbout = nullptr;
    QMenu *mnuPopList = nullptr;
    QAction *mnuPopListProperties = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void ButtonClick(const QString &key);
    void AddEntry(const QString &path);
    void ShowPicture(QTreeWidgetItem *item);
    void ShowListMenu(const QPoint &position);
    void cmdRename_Click();
    void cmdPreview_Click();
    void cmdBrowse_Click();
    void chkRemove_Click();
    void ResizeForMode();
    bool FilterStartKey(QKeyEvent *key);
    bool FilterTemplateKey(QKeyEvent *key);
    // Shows the problems of a refused or partly failed run.
    void ReportRun(const renamers::BatchResult &result, const std::vector<renamers::RenameRequest> &requests,
                   const QString &verb);

    QString m_iniPath;
    bool m_busy = false;
    bool m_wide = false;
    bool m_settingsSaved = false;
};

} // namespace plivet
