// The two wizards that work through a list of catalog files: one moves
// every folder path of each catalog to another drive letter (catalogs made
// on Windows) or another root folder (catalogs made here), the other
// converts catalogs of the older formats to the current one, optionally
// after a backup and keeping the file's dates.
//
// Both share the list, its Add, Remove and Clear, the two progress bars, the
// run with its status pictures, the stop question and the refusal to close
// while running; they differ in the step each catalog gets.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace tamso {

class FileDialogProvider;
class Prompts;
class cFrame;

// The status picture of a listed catalog.
enum WizardIcon : int { kIconListed = 1, kIconRunning = 2, kIconDone = 3, kIconFailed = 4 };

enum class StepResult { Done, Failed, Stopped };

// Where a catalog's folders move to: the drive letter for catalogs made on
// Windows ("D:\Music\" becomes "E:\Music\"), the root folder for catalogs
// made here ("/media/anna/OLD/Music/" becomes "/mnt/disc/Music/" for the
// root "/mnt/disc": the catalogued volume's place is replaced).
struct RootChange {
    QChar letter;
    QString posixRoot; // "" leaves catalogs made here alone
};

struct StepHooks {
    Prompts *prompts = nullptr;   // a protected catalog's password question
    QByteArray cipherKey;
    std::function<bool()> stopRequested;             // asked before each folder
    std::function<void(int64_t, int64_t)> progress; // value of max
};

// Rewrites the folder paths of the catalog at path.  Only catalogs of the
// current format are touched (older ones need the migration first), whose
// password the user gave; a catalog of a network share keeps its paths.
// A catalog whose paths are already there is left as it is.  A stop leaves
// the file as it was.  reason says why it failed.
StepResult ChangeCatalogRoot(const QString &path, const RootChange &change, const StepHooks &hooks,
                             QString *reason);

// "<folder>/_ backup of <base name>.tmc".
QString MigrationBackupPath(const QString &path);

// Converts the older-format catalog at path to the current format in
// place, after copying it to its backup when asked.  A file that is not of
// an older format, or whose conversion cannot be written, stays as it was;
// false with the reason then.
bool ConvertCatalog(const QString &path, bool backup, const StepHooks &hooks, QString *reason);

// What both wizards need from the program.
struct WizardServices {
    Prompts *prompts = nullptr;
    FileDialogProvider *dialogs = nullptr;
    QString *openPath = nullptr;
    QByteArray cipherKey;
};

class WizardWindow : public QDialog {
    Q_OBJECT
public:
    void cmdAdd_Click();
    void cmdRemove_Click();
    void cmdClear_Click();
    void cmdOK_Click();
    void cmdReset_Click();
    void cmdCancel_Click();
    void ListView1_ColumnClick(int column);

    bool IsRunning() const { return m_running; }
    int Count() const;
    QString PathAt(int row) const;
    int IconAt(int row) const;

    // Lets pending events run during a run (tests replace it).
    std::function<void()> pump;

    QLabel *Label1;
    QLabel *lblCount;
    QTreeView *ListView1;
    QStandardItemModel *model;
    QPushButton *cmdAdd;
    QPushButton *cmdRemove;
    QPushButton *cmdClear;
    // The progress frame: a group box on the letter wizard, the drawn
    // frame on the migration wizard; the other one is null.
    QGroupBox *Frame1 = nullptr;
    cFrame *cFrame1 = nullptr;
    QProgressBar *Progress1; // the current catalog
    QProgressBar *Progress2; // overall
    QPushButton *cmdOK;
    QPushButton *cmdReset;
    QPushButton *cmdCancel;

public slots:
    void reject() override;

protected:
    enum class ProgressFrame { GroupBox, Drawn };
    WizardWindow(const WizardServices &services, const char *name, const QString &caption, const QString &heading,
                 const QString &filter, ProgressFrame frame, QWidget *owner);
    // Lays the window out with the wizard's own options beside the buttons.
    void Build(QLayout *options);
    void closeEvent(QCloseEvent *event) override;

    virtual StepResult Step(int row, int number, int count) = 0;
    virtual void EnableOptions(bool enabled) = 0;
    virtual QString CompletedText() const = 0;
    virtual QString NotCompletedText() const = 0;
    // The migration says when a run was stopped; the letter wizard does not.
    virtual void Interrupted() {}
    // After catalogs were added to the list.
    virtual void Added() {}
    void Pump();
    bool StopRequested();

    WizardServices m_services;
    bool m_running = false;

private:
    void EnableControls(bool enabled);
    void SetIcon(int row, int icon);
    void SelectRow(int row);
    void ShowCount(bool zeroAsText);

    QWidget *m_progressFrame = nullptr; // Frame1 or cFrame1
    QString m_filter;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

class frmWizLetter : public WizardWindow {
    Q_OBJECT
public:
    frmWizLetter(const WizardServices &services, QWidget *owner);

    QComboBox *Combo1;     // "A" to "Z"
    QLineEdit *txtRoot;    // the new root folder of catalogs made here

protected:
    StepResult Step(int row, int number, int count) override;
    void EnableOptions(bool enabled) override;
    QString CompletedText() const override;
    QString NotCompletedText() const override;
};

class frmWizMigration : public WizardWindow {
    Q_OBJECT
public:
    frmWizMigration(const WizardServices &services, QWidget *owner);

    QCheckBox *chkBackup;
    QCheckBox *chkFileDate;

protected:
    StepResult Step(int row, int number, int count) override;
    void EnableOptions(bool enabled) override;
    QString CompletedText() const override;
    QString NotCompletedText() const override;
    void Interrupted() override;
    void Added() override;
};

} // namespace tamso
