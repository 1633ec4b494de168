// glimvane's main window: the folder, the date template with its sample,
// the file type and the options, with the settings read at start and
// written at exit (gmv.ini, section "Settings").
#pragma once

#include "rename/window_on_top.h"

#include "rename/glimvane/photo_rename.h"

#include <QMainWindow>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace glimvane {

using renamers::SetFormOnTop;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // reader: the EXIF date reader the run uses.
    frmMain(const QString &iniPath, ExifDateReader reader, QWidget *parent = nullptr);

    void FillTemplateList();
    void LoadSettings();
    void SaveSettings();
    // The start-up's command line: the whole line is one path; when it
    // exists, the folder that holds it goes into the folder box.
    void TakeCommandLine(const QString &commandLine);
    // The drop handling of the folder box.
    void DropPaths(const QStringList &paths);
    // The run behind OK.
    void cmdOK_Click();
    bool IsRunning() const { return m_running; }

    QWidget *Shape1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *txtFolder = nullptr;
    QPushButton *cmdBrowse = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *lblSample = nullptr;
    QComboBox *cmbTemplate = nullptr;
    QLabel *Label5 = nullptr;
    QComboBox *cmbType = nullptr;
    QLabel *Label6 = nullptr;
    QPushButton *cmdOK = nullptr;
    QCheckBox *chkSubFolder = nullptr;
    QPushButton *cmdClose = nullptr;
    QCheckBox *chkForce = nullptr;
    QPushButton *cmdAbout = nullptr;
    QCheckBox *chkOnTop = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void ShowSample();

    QString m_iniPath;
    ExifDateReader m_reader;
    bool m_running = false;
    bool m_settingsSaved = false;
};

} // namespace glimvane
