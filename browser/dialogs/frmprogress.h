// The progress window of long operations (the scan, verifying, the
// portable build, batch export): what the operation is doing, the item it
// is at, a bar, and Cancel, which asks whether to stop.
//
// It is modeless and owned by the main window.  The busy state swallows the
// main window's input only, so Cancel here stays usable while the program
// is busy; a confirmed stop reaches the running loop through IdleFlag.
#pragma once

#include "common/services.h"
#include "common/widgets/cprogressbar.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace tamso {

class BusyState;

class frmProgress : public QDialog, public ProgressWindow {
    Q_OBJECT
public:
    frmProgress(BusyState &busy, QWidget *owner);

    // --- ProgressWindow ---
    void Show() override;
    void Hide() override;
    void SetPhase(const QString &text) override;
    void SetItem(const QString &text) override;
    void SetProgressMax(double max) override;
    void SetProgressValue(double value) override;

    // Asks "Are you sure you want to stop the current process?"; Yes stops.
    void cmdCancel_Click();

    QLabel *Image1;
    QLabel *Label1;
    QLabel *lblStatus;
    QLabel *lblProgress;
    cProgressBar ProgressBar1;
    QPushButton *cmdCancel;

public slots:
    void reject() override; // Esc: the same question as Cancel

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    BusyState &m_busy;
    QWidget *m_barHolder;
};

} // namespace tamso
