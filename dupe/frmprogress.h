// The progress window of a search: phase, folder, file, a bar and Cancel.
// Cancel stops the search at its next yield, without a question; Esc and
// the title bar cannot close it.
#pragma once

#include "dupe/dupe_search.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tamso::dupe {

class frmMain;

class frmProgress : public QDialog, public SearchProgress {
    Q_OBJECT
public:
    explicit frmProgress(frmMain *owner);
    ~frmProgress() override;

    bool Yield(const SearchState &state) override;

    QLabel *Image1;
    QLabel *Label1;
    QLabel *lblStatus;
    QLabel *lblFolder;
    QLabel *lblFile;
    QPushButton *cmdCancel;
    QProgressBar *ProgressBar1;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override {}

private:
    void CoverResultList();
    void CreateProgressBar();

    frmMain *owner_;
    bool closing_ = false;
    QHBoxLayout *bottom_ = nullptr; // the progress bar and Cancel

public:
    // Closes the window at the end of a search: uncovers the result list.
    void Finish();
};

} // namespace tamso::dupe
