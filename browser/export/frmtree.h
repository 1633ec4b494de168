// The folder-tree text dialog: the file to write, which part of the main
// window's folder tree (all of it, the selected folder with everything
// below, or with only what is shown below), and the indent per level.
//
// The dialog checks the name and asks before replacing a file; the caller
// writes the text and shows the dialog again when that failed.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tamso {

class FileDialogProvider;
class Prompts;

class frmTree : public QDialog {
    Q_OBJECT
public:
    // defaultName: the name without extension the dialog suggests (already
    // sanitised); savePath: the remembered save folder.
    frmTree(Prompts &prompts, FileDialogProvider &dialogs, QString &savePath, const QString &defaultName,
            QWidget *owner);

    void cmdBrowse_Click();
    void cmdOK_Click();

    QString Path() const;
    int Scope() const;  // 0 all folders, 1 the selected one and below, 2 with the shown ones below
    int Indent() const; // 0 to 99

    std::function<void()> help;

    QLineEdit *txtFile;
    QPushButton *cmdBrowse;
    QRadioButton *Option1[3];
    QSpinBox *VScroll1;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Prompts &m_prompts;
    FileDialogProvider &m_dialogs;
    QString &m_savePath;
    QString m_defaultName;
};

// The name the dialog suggests for a catalog's tree: its export name and
// "_FolderTree", with the characters a file name cannot hold replaced.
QString FolderTreeName(const QString &exportName);

} // namespace tamso
