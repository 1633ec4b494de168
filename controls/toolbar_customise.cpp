/*
 * Lets a user rearrange a live toolbar through two lists, and asks the bar's owner before a button
 * is added, removed or moved. An edit changes the bar first and then has Refill rebuild both lists
 * from it, so a row in the current list is also the button's index on the bar. Buttons taken off
 * survive only as copies, from which Put makes new ones. A snapshot taken in the constructor is
 * what Reset works from.
 */
#include "controls/toolbar_customise.h"

#include "controls/bar_helpers.h"
#include "controls/toolbar.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamso {

namespace {

// One answer shared by all bars: 1 or 0 from the latest QueryInsertBefore or QueryDelete, and 0
// until one of them has run.
int g_notifyResult = 0;

} // namespace

// --- cToolbar's side ------------------------------------------------------------

int cToolbar::ToolbarNotifyResult()
{
    return g_notifyResult;
}

bool cToolbar::QueryInsertBefore(int iButton)
{
    // Starts as true, so with no slot connected the insertion goes ahead. A slot refuses by
    // writing false, and must be directly connected to do so before the result is read.
    bool allowed = true;
    emit CustomiseCanInsertBefore(iButton, allowed);
    g_notifyResult = allowed ? 1 : 0;
    return allowed;
}

bool cToolbar::QueryDelete(int iButton)
{
    bool allowed = true;
    emit CustomiseCanDelete(iButton, allowed);
    g_notifyResult = allowed ? 1 : 0;
    return allowed;
}

void cToolbar::Customise()
{
    if (!m_toolBar)
        return;
    // Raised before the dialog is built, so changes a slot makes to the bar here are part of the
    // snapshot Reset goes back to.
    emit CustomiseBegin();
    QWidget *owner = m_owner ? m_owner->window() : nullptr;
    cToolbarCustomise dialog(*this, owner);
    // A set m_customiseRun takes the place of exec and gets the finished dialog. The dialog lives
    // on this stack frame, so the callback must not keep it after returning.
    if (m_customiseRun)
        m_customiseRun(dialog);
    else
        dialog.exec();
}

// --- The dialog -----------------------------------------------------------------

cToolbarCustomise::cToolbarCustomise(cToolbar &bar, QWidget *owner) : QDialog(owner), m_bar(bar)
{
    setObjectName(QStringLiteral("frmCustomiseToolbar"));
    setWindowTitle(QStringLiteral("Customise Toolbar"));

    lstAvailable = new QListWidget(this);
    lstAvailable->setObjectName(QStringLiteral("lstAvailable"));
    lstCurrent = new QListWidget(this);
    lstCurrent->setObjectName(QStringLiteral("lstCurrent"));
    for (QListWidget *list : {lstAvailable, lstCurrent}) {
        list->setIconSize(QSize(16, 16));
        list->setMinimumHeight(list->fontMetrics().height() * 12);
        list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 28);
    }
    auto makeButton = [this](const char *name, const QString &text) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        return button;
    };
    cmdAdd = makeButton("cmdAdd", QStringLiteral("&Add ->"));
    cmdRemove = makeButton("cmdRemove", QStringLiteral("<- &Remove"));
    cmdMoveUp = makeButton("cmdMoveUp", QStringLiteral("Move &Up"));
    cmdMoveDown = makeButton("cmdMoveDown", QStringLiteral("Move &Down"));
    cmdReset = makeButton("cmdReset", QStringLiteral("R&eset"));
    cmdHelp = makeButton("cmdHelp", QStringLiteral("&Help"));
    cmdClose = makeButton("cmdClose", QStringLiteral("&Close"));
    cmdClose->setDefault(true);

    auto *available = new QLabel(QStringLiteral("A&vailable toolbar buttons:"), this);
    available->setBuddy(lstAvailable);
    auto *current = new QLabel(QStringLiteral("&Current toolbar buttons:"), this);
    current->setBuddy(lstCurrent);

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(cmdAdd);
    middle->addWidget(cmdRemove);
    middle->addStretch();
    auto *side = new QVBoxLayout;
    side->addWidget(cmdClose);
    side->addWidget(cmdReset);
    side->addWidget(cmdHelp);
    side->addStretch();
    side->addWidget(cmdMoveUp);
    side->addWidget(cmdMoveDown);

    auto *grid = new QGridLayout(this);
    grid->addWidget(available, 0, 0);
    grid->addWidget(current, 0, 2);
    grid->addWidget(lstAvailable, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(lstCurrent, 1, 2);
    grid->addLayout(side, 1, 3);

    connect(cmdAdd, &QPushButton::clicked, this, &cToolbarCustomise::AddChosen);
    connect(cmdRemove, &QPushButton::clicked, this, &cToolbarCustomise::RemoveChosen);
    connect(cmdMoveUp, &QPushButton::clicked, this, [this] { MoveChosen(-1); });
    connect(cmdMoveDown, &QPushButton::clicked, this, [this] { MoveChosen(1); });
    connect(cmdReset, &QPushButton::clicked, this, &cToolbarCustomise::Reset);
    connect(cmdHelp, &QPushButton::clicked, &m_bar, &cToolbar::RaiseCustomiseHelp);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(lstAvailable, &QListWidget::currentRowChanged, this, &cToolbarCustomise::UpdateButtons);
    connect(lstCurrent, &QListWidget::currentRowChanged, this, &cToolbarCustomise::UpdateButtons);
    // A double click works even when the matching button is disabled, so AddChosen and
    // RemoveChosen repeat the checks made in UpdateButtons.
    connect(lstAvailable, &QListWidget::itemDoubleClicked, this, &cToolbarCustomise::AddChosen);
    connect(lstCurrent, &QListWidget::itemDoubleClicked, this, &cToolbarCustomise::RemoveChosen);

    // Buttons carrying a window are copied too, so that positions in m_start equal positions on
    // the bar.
    for (int i = 0; i < m_bar.ButtonCount(); ++i)
        m_start.push_back(Copy(i));
    Refill(0, 0);
}

cToolbarCustomise::ButtonCopy cToolbarCustomise::Copy(int index) const
{
    ButtonCopy copy;
    copy.key = m_bar.ButtonKey(index);
    copy.tip = m_bar.ButtonToolTip(index);
    copy.caption = m_bar.ButtonCaption(index);
    copy.image = m_bar.ButtonImage(index);
    copy.style = m_bar.ButtonStyle(index);
    copy.enabled = m_bar.ButtonEnabled(index);
    copy.visible = m_bar.ButtonVisible(index);
    copy.checked = m_bar.ButtonChecked(index);
    copy.textVisible = m_bar.ButtonTextVisible(index);
    copy.hostsWindow = m_bar.ButtonControl(index) != nullptr;
    if (auto *button = qobject_cast<QAbstractButton *>(m_bar.ButtonWidget(index)))
        copy.picture = button->icon();
    return copy;
}

int cToolbarCustomise::Put(const ButtonCopy &copy, int before)
{
    // A position at or past the last button becomes an empty ButtonRef, which adds at the end:
    // with 3 buttons, before = 3 appends. Callers never pass a negative value.
    const ButtonRef place = before < m_bar.ButtonCount() ? ButtonRef(before) : ButtonRef();
    const int index = m_bar.AddButton(copy.tip, copy.image, place, 0, copy.caption, copy.style, copy.key);
    if (index < 0)
        return index;
    m_bar.SetButtonTextVisible(index, copy.textVisible);
    m_bar.SetButtonEnabled(index, copy.enabled);
    if (copy.checked)
        m_bar.SetButtonChecked(index, true);
    if (!copy.visible)
        m_bar.SetButtonVisible(index, false);
    return index;
}

QString cToolbarCustomise::Label(const ButtonCopy &copy) const
{
    if (copy.style & cToolbar::BTNS_SEP)
        return QStringLiteral("Separator");
    QString label = CleanMenuCaption(copy.caption);
    if (label.isEmpty())
        label = copy.tip;
    if (label.isEmpty())
        label = copy.key;
    return label;
}

QListWidgetItem *cToolbarCustomise::Item(const ButtonCopy &copy, QListWidget *list) const
{
    // Items without a picture keep their text in line with the others.
    QIcon picture = copy.picture;
    if (picture.isNull()) {
        QPixmap blank(list->iconSize());
        blank.fill(Qt::transparent);
        picture = QIcon(blank);
    }
    return new QListWidgetItem(picture, Label(copy), list);
}

// Both arguments are rows to select afterwards. Each list has at least one row, the end entry or
// the separator, so the upper clamp limit is never negative. With 2 buttons left, a request for
// row 5 lands on row 2, the end entry.
void cToolbarCustomise::Refill(int current, int available)
{
    lstCurrent->clear();
    for (int i = 0; i < m_bar.ButtonCount(); ++i) {
        const ButtonCopy copy = Copy(i);
        QListWidgetItem *item = Item(copy, lstCurrent);
        if (copy.hostsWindow)
            item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    }
    // The end of the bar, to add buttons after the last one.
    new QListWidgetItem(QString(), lstCurrent);
    lstAvailable->clear();
    // The separator takes row 0, which puts m_available[k] at row k + 1.
    ButtonCopy separator;
    separator.style = cToolbar::BTNS_SEP;
    Item(separator, lstAvailable);
    for (const ButtonCopy &copy : m_available)
        Item(copy, lstAvailable);
    lstCurrent->setCurrentRow(std::clamp(current, 0, lstCurrent->count() - 1));
    lstAvailable->setCurrentRow(std::clamp(available, 0, lstAvailable->count() - 1));
    // The selection signals can run UpdateButtons while the lists are half built; this call
    // settles the state.
    UpdateButtons();
}

void cToolbarCustomise::UpdateButtons()
{
    const int row = lstCurrent->currentRow();
    const int count = m_bar.ButtonCount();
    // The end entry has row == count: Add works there, but Remove and the moves do not.
    const bool onButton = row >= 0 && row < count;
    const bool movable = onButton && !m_bar.ButtonControl(row);
    cmdAdd->setEnabled(lstAvailable->currentRow() >= 0 && row >= 0);
    cmdRemove->setEnabled(movable);
    cmdMoveUp->setEnabled(movable && row > 0);
    cmdMoveDown->setEnabled(movable && row + 1 < count);
}

void cToolbarCustomise::AddChosen()
{
    const int chosen = lstAvailable->currentRow();
    const int before = lstCurrent->currentRow();
    if (chosen < 0 || before < 0 || !m_bar.QueryInsertBefore(before))
        return;
    ButtonCopy copy;
    // The separator is never used up. Any other entry leaves m_available: row 2 is m_available[1],
    // copied out before it is erased.
    if (chosen == 0) {
        copy.style = cToolbar::BTNS_SEP;
    } else {
        copy = m_available[static_cast<size_t>(chosen - 1)];
        m_available.erase(m_available.begin() + (chosen - 1));
    }
    const int index = Put(copy, before);
    // Selects the button after the new one, so repeated adds land in the order they were chosen.
    Refill(index + 1, chosen);
}

void cToolbarCustomise::RemoveChosen()
{
    const int row = lstCurrent->currentRow();
    if (row < 0 || row >= m_bar.ButtonCount() || m_bar.ButtonControl(row) || !m_bar.QueryDelete(row))
        return;
    // Copied first, since Copy reads the live button. Separators are not kept because the
    // available list has one at all times.
    const ButtonCopy copy = Copy(row);
    m_bar.RemoveButton(row);
    if (!(copy.style & cToolbar::BTNS_SEP))
        m_available.push_back(copy);
    Refill(row, lstAvailable->currentRow());
}

void cToolbarCustomise::MoveChosen(int step)
{
    const int row = lstCurrent->currentRow();
    const int to = row + step;
    if (row < 0 || row >= m_bar.ButtonCount() || to < 0 || to >= m_bar.ButtonCount() || m_bar.ButtonControl(row))
        return;
    // Taken off its place and put before the button that then stands at
    // the new place (one further down for a move down).
    if (!m_bar.QueryDelete(row) || !m_bar.QueryInsertBefore(step > 0 ? to + 1 : to))
        return;
    const ButtonCopy copy = Copy(row);
    m_bar.RemoveButton(row);
    // The index counts on the bar without the button: A C D with B put before 2 gives A C B D. In
    // a move to the last place, to equals ButtonCount and Put appends.
    Put(copy, to);
    Refill(to, lstAvailable->currentRow());
}

void cToolbarCustomise::Reset()
{
    // Every button that can move goes; the ones carrying a window stay,
    // and the rest come back around them at their first places.
    for (int i = m_bar.ButtonCount() - 1; i >= 0; --i)
        if (!m_bar.ButtonControl(i))
            m_bar.RemoveButton(i);
    // Front to back, so everything before place i is already there. For A W B, where W carries a
    // window, only W is left: A goes before 0, W is skipped, and B at 2 is appended.
    for (size_t i = 0; i < m_start.size(); ++i)
        if (!m_start[i].hostsWindow)
            Put(m_start[i], static_cast<int>(i));
    // The buttons are back on the bar, so leaving the copies here would offer them twice.
    m_available.clear();
    Refill(0, 0);
    m_bar.RaiseCustomiseReset();
}

} // namespace tamso
