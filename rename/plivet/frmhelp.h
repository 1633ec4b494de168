// The short help of plivet: the five steps of a rename.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace plivet {

class frmHelp : public QDialog {
    Q_OBJECT
public:
    // onTop: the main window's "Always on Top" is checked.
    frmHelp(QWidget *owner, bool onTop);

    QLabel *Label0[2] = {};
    QLabel *Label1[2] = {};
    QLabel *Label2[2] = {};
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QPushButton *cmdOK = nullptr;
};

} // namespace plivet
