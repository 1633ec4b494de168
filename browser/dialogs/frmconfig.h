// The options dialog: the program's option flags, the thumbnail quality and
// the three remembered folders on four pages (General, Catalog, Shell,
// Paths).
//
// OK stores everything in the settings in memory (the settings file is
// written at exit), switches the lists' grid lines and registers or removes
// the file types and context actions; Cancel and the close box store
// nothing.
#pragma once

#include "catalog/settings.h"

#include <QDialog>

#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tamso {

class FileDialogProvider;

class frmConfig : public QDialog {
    Q_OBJECT
public:
    frmConfig(AppSettings &settings, FileDialogProvider *dialogs, QWidget *owner);

    // Shows page n (1 General, 2 Catalog, 3 Shell, 4 Paths).
    void ShowTabPane(int n);
    // Sets every box from the settings.
    void ShowSettingsRecord();
    // Stores the boxes into the settings and applies them (OK).
    void ApplySettings();
    // The "..." button of a folder box: the chosen folder replaces its text.
    void BrowseFolder(QLineEdit *box);

    // What OK does beyond storing: the grid lines of every list, and the
    // desktop's file types and context actions.  Set by the program.
    std::function<void(bool showGrid)> applyGrid;
    std::function<void(const AppSettings &settings)> applyShell;
    std::function<void()> help;

    // The check box of an option flag; nullptr for ThumbQuality.
    QCheckBox *Box(SettingFlag flag) const;

    QTabWidget *TabStrip1;
    QWidget *picTab[4];
    QComboBox *cmbThumbQuality;
    QLineEdit *txtOpen;
    QLineEdit *txtSave;
    QLineEdit *txtCopy;
    QPushButton *cmdOpen;
    QPushButton *cmdSave;
    QPushButton *cmdCopy;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

private:
    void BuildGeneral(QWidget *page);
    void BuildCatalog(QWidget *page);
    void BuildShell(QWidget *page);
    void BuildPaths(QWidget *page);
    QCheckBox *Check(SettingFlag flag, const char *name, const QString &caption, QWidget *parent);

    AppSettings &m_settings;
    FileDialogProvider *m_dialogs;
    std::map<SettingFlag, QCheckBox *> m_boxes;
};

} // namespace tamso
