// The column chooser: which detail columns the main window's file list (11)
// or the search window's result list (13) shows.  The Name column is always
// shown, first, at its stored width; a hidden column keeps its width in the
// settings for when it comes back.  The choice is stored ([Main_ListView]
// or [Search_ListView] "Column") and applied at once on OK.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace tamso {

class frmMain;
class frmSearch;
class Prompts;

// 0: the main file list; 1: the search result list.
enum ColumnTarget : int { kMainColumns = 0, kSearchColumns = 1 };

// The check marks of a stored "Column" value for count items: item 0 is
// always on; a missing or unreadable part counts as on.
QList<bool> ColumnChecks(const QString &stored, int count);
// The "Column" value of the check marks: "1" first whatever item 0 says.
QString ColumnValue(const QList<bool> &checks);

class frmDetails : public QDialog {
    Q_OBJECT
public:
    // The target is said by the caller (the window whose list it is).
    frmDetails(frmMain &main, frmSearch *search, ColumnTarget target, QWidget *owner);

    ColumnTarget Target() const { return m_target; }
    QList<bool> Checks() const;
    void SetCheck(int item, bool on);

    void cmdOK_Click();
    void cmdReset_Click();

    QListWidget *List1;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdReset;

private:
    void FillColumnList();
    void ApplyMainColumns();
    bool ApplySearchColumns();

    frmMain &m_main;
    frmSearch *m_search;
    ColumnTarget m_target;
};

} // namespace tamso
