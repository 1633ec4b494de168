// The customisation dialog of a cToolbar (cToolbar::Customise): the
// buttons the bar has now ("Current toolbar buttons") and the ones that can
// go on it ("Available toolbar buttons": a separator, and every button
// taken off while the dialog is open).  Add puts the chosen available
// button before the chosen current one (at the end when the end is
// chosen), Remove takes the chosen current button off, Move Up and Move
// Down move it one place; each change acts on the bar at once and only
// when the bar's owner allows it (CustomiseCanInsertBefore for the place
// it goes to, CustomiseCanDelete for the place it leaves).  A button that
// carries a window stays where it is.  Reset puts the bar back as it was
// when the dialog opened and raises CustomiseResetPressed; Help raises
// CustomiseHelpPressed.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QString>

#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tamso {

class cToolbar;

class cToolbarCustomise : public QDialog {
    Q_OBJECT
public:
    // owner: the window the dialog belongs to.
    cToolbarCustomise(cToolbar &bar, QWidget *owner);

    QListWidget *lstAvailable = nullptr;
    QListWidget *lstCurrent = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdRemove = nullptr;
    QPushButton *cmdMoveUp = nullptr;
    QPushButton *cmdMoveDown = nullptr;
    QPushButton *cmdReset = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdClose = nullptr;

    // The actions of the buttons, for a caller that drives the dialog.
    void AddChosen();
    void RemoveChosen();
    void MoveChosen(int step);
    void Reset();

private:
    // All a button needs to be made again.
    struct ButtonCopy {
        QString key;
        QString tip;
        QString caption;
        QIcon picture;
        int image = -1;
        int style = 0;
        bool enabled = true;
        bool visible = true;
        bool checked = false;
        bool textVisible = false;
        bool hostsWindow = false;
    };
    ButtonCopy Copy(int index) const;
    int Put(const ButtonCopy &copy, int before);
    QString Label(const ButtonCopy &copy) const;
    QListWidgetItem *Item(const ButtonCopy &copy, QListWidget *list) const;
    void Refill(int current, int available);
    void UpdateButtons();

    cToolbar &m_bar;
    std::vector<ButtonCopy> m_start;     // the bar when the dialog opened
    std::vector<ButtonCopy> m_available; // after the separator
};

} // namespace tamso
