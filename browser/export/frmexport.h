// The export dialog (the open catalog to one file whose name and type the
// user picks) and the batch export dialog (every catalog below a folder to
// export files in another).  Both keep the user's detail choices in the
// settings file's [Export_Details], which the print dialog shares; the
// shared detail boxes are made here.
//
// The dialogs only collect and check the user's choices: the caller shows
// them (tests press their buttons without a modal loop) and runs the
// export once one was accepted.
#pragma once

#include "browser/export/catalog_export.h"
#include "browser/export/export_jobs.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace tamso {

class FileDialogProvider;
class Prompts;

// The ten detail boxes ("File Name" ticked and disabled, the others as
// flags says) in two columns of five, named chkDetails0 to chkDetails9.
std::array<QCheckBox *, kExportDetailCount> MakeDetailBoxes(QWidget *parent, QGridLayout *grid,
                                                            const ExportDetailFlags &flags);
ExportDetailFlags DetailFlagsOf(const std::array<QCheckBox *, kExportDetailCount> &boxes);

// What both dialogs need besides their own choices.
struct ExportDialogServices {
    Prompts *prompts = nullptr;
    FileDialogProvider *dialogs = nullptr;
    QString settingsPath;
    QString *savePath = nullptr; // the remembered save folder
    QString *openPath = nullptr; // the remembered open folder
    QString documentsFolder;     // whose "Catalogs" is made when first written to
    std::function<void()> help;
};

class frmExport : public QDialog {
    Q_OBJECT
public:
    // defaultName: the name the target starts from (CatalogExportName).
    frmExport(const ExportDialogServices &services, const QString &defaultName, QWidget *owner);

    void cmbType_Click();
    void cmdBrowsePath_Click();
    void cmdOK_Click();

    // After OK: the target and the details.
    QString TargetPath() const;
    ExportDetailFlags Flags() const;

    // Saves the choices whichever way the dialog closes.
    void done(int result) override;

    QLineEdit *txtFile;
    QComboBox *cmbType;
    std::array<QCheckBox *, kExportDetailCount> chkDetails{};
    QPushButton *cmdBrowsePath;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SelectExportType(const QString &extension);

    ExportDialogServices m_services;
    QString m_defaultName;
    bool m_saved = false;
};

class frmExportBatch : public QDialog {
    Q_OBJECT
public:
    frmExportBatch(const ExportDialogServices &services, QWidget *owner);

    void cmdBrowseSource_Click();
    void cmdBrowseTarget_Click();
    void cmdOK_Click();

    // After OK: the folders (without a trailing separator), the type's
    // extension and the details.
    QString Source() const { return m_source; }
    QString Target() const { return m_target; }
    QString Extension() const;
    ExportDetailFlags Flags() const;

    void done(int result) override;

    QLineEdit *txtSource;
    QLineEdit *txtTarget;
    QComboBox *cbType;
    std::array<QCheckBox *, kExportDetailCount> chkDetails{};
    QPushButton *cmdBrowseSource;
    QPushButton *cmdBrowseTarget;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ExportDialogServices m_services;
    QString m_source;
    QString m_target;
    bool m_saved = false;
};

} // namespace tamso
