// The splitter's one window: the file, the destination, the part size and
// two options, OK to split, a progress bar, and Esc to stop a split.
//
// While a split runs the window stays enabled for Qt (a disabled window
// would not see the Esc key); an application event filter swallows the
// user's input to it instead, except Esc, which asks whether to stop.
#pragma once

#include "splitter/split_file.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QVBoxLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tamso::splitter {

class SplitterPrompts;

inline constexpr char16_t kProgramTitle[] = u"Zandrel File Splitter";

// The command line as StartUp takes it: the arguments after the program's
// name, as the bytes the program was given, joined by blanks.  A path whose
// bytes are not UTF-8 has no spelling as a text: its decoded form, with
// replacement characters, would name another file or none.  Such a line
// gives "", which leaves the boxes empty as a path that does not exist does.
QString CommandLinePath(const QList<QByteArray> &arguments);

class frmMain : public QMainWindow, private SplitHost {
    Q_OBJECT
public:
    // prompts: not owned; the window's message boxes and Open dialog.
    explicit frmMain(SplitterPrompts &prompts, QWidget *parent = nullptr);
    ~frmMain() override;

    // Shows the window.  A non-empty command line is taken as one path:
    // when it names something that exists, the file box gets its full path
    // and the destination box the default destination beside it; otherwise
    // both boxes stay empty.
    void StartUp(const QString &commandLine);

    // The size of the file named in the file box into lblSize.
    void ShowFileSize();
    void SetBusy(bool busy) override;
    bool StopRequested() const override { return stopRequested_; }

    // For tests: the most one chunk of a split moves.
    void SetChunkBytes(qint64 bytes) { chunkBytes_ = bytes; }

    QWidget *Shape1;
    QLabel *Label1[5];
    QLabel *Image1;
    QLabel *lblSize;
    QLineEdit *txtFile;
    QPushButton *cmdBrowseFile;
    QLineEdit *txtDest;
    QPushButton *cmdBrowseDest;
    QLabel *lblOtherSize;
    QComboBox *Combo1;
    QLineEdit *txtSize;
    QComboBox *Combo2;
    QCheckBox *chkDelete;
    QCheckBox *chkExplore;
    QPushButton *cmdOK;
    QPushButton *cmdClose;
    QPushButton *cmdAbout;
    QLabel *lblProgress;
    QProgressBar *ProgressBar1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QVBoxLayout *progressSlot_ = nullptr; // where the progress bar goes when it is made
    void CreateControls();
    void CreateProgressBar();
    void FitToContents();
    void FillSizeLists();
    void Combo1_Click();
    void cmdBrowseFile_Click();
    void cmdBrowseDest_Click();
    void cmdOK_Click();
    void cmdAbout_Click();
    void AskToStop();

    // SplitHost
    void ShowWarning(const QString &text) override;
    bool ConfirmSplit(const QString &text) override;
    void ShowFailure(const QString &text) override;
    void SetProgressMaximum(qint64 maximum) override;
    void ReportProgress(qint64 bytesDone) override;

    SplitterPrompts &prompts_;
    bool stopRequested_ = true;
    bool busy_ = false;
    qint64 progressMaximum_ = 1;
    qint64 chunkBytes_ = kChunkBytes;
    QElapsedTimer sincePump_;
};

} // namespace tamso::splitter
