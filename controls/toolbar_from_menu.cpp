// cToolbar::CreateFromMenu and CreateFromMenu2: a tool bar made of the
// items of one level of a menu, and the chevron of such a bar, which shows
// that menu.
#include "controls/toolbar.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

#include <array>

namespace tamso {

namespace {

// The item with this objectName that opens a submenu, anywhere below menu.
QMenu *SubmenuKeyed(QMenu *menu, const QString &key, int depth = 0)
{
    // An empty key finds nothing, and the caller then uses the whole menu. The depth limit ends
    // the search in a menu that contains itself.
    if (!menu || key.isEmpty() || depth > 16)
        return nullptr;
    for (QAction *item : menu->actions()) {
        if (!item->menu())
            continue;
        // The item's own name is tested before its submenu is searched, and the first match in
        // menu order wins.
        if (item->objectName() == key)
            return item->menu();
        if (QMenu *found = SubmenuKeyed(item->menu(), key, depth + 1))
            return found;
    }
    return nullptr;
}

bool IsRadioItem(const QAction *item)
{
    return item->isCheckable() && item->actionGroup() && item->actionGroup()->isExclusive();
}

// What the chevron's own entries carry, to tell them from the menu's items.
constexpr int kChevronEntryData = 0x56291024;

// The chevron entries' names: one prefix, the bar, what the entry does.
QString ChevronEntryKey(const QObject *bar, const char *suffix)
{
    // The bar's address in hexadecimal keeps the names of two bars on one menu apart: address
    // 0x7f30a0 and "reset" give tbChevron:7f30a0:reset.
    return QStringLiteral("tbChevron:%1:%2")
        .arg(reinterpret_cast<quintptr>(bar), 0, 16)
        .arg(QLatin1String(suffix));
}

} // namespace

void cToolbar::CreateFromMenu(QMenu *cMenu)
{
    CreateFromMenu2(cMenu, MenuCaptionsOnly, QString());
    // Cleared after the call, because CreateFromMenu2 sets it to true.
    m_forwardMenuClicks = false;
}

void cToolbar::CreateFromMenu2(QMenu *cMenu, int eStyle, const QString &sMenuParentKey)
{
    // Runs before m_toolBar is tested, so what it leaves decides whether the bar is emptied or
    // created below.
    if (m_menuBar)
        DestroyToolBar();
    if (m_toolBar) {
        for (int i = ButtonCount() - 1; i >= 0; --i)
            RemoveButton(i);
    } else {
        // Set before CreateToolbar; a bar that already exists keeps its draw style.
        if (eStyle == MenuCaptionsOnly && m_drawStyle == 0)
            m_drawStyle = 1;
        CreateToolbar(16, true, true, true, 0);
    }
    m_popupMenu = cMenu;
    m_popupLevel = nullptr;
    m_forwardMenuClicks = true;
    if (!cMenu || !m_toolBar)
        return;
    // A key that is empty or matches no submenu falls back to the top level.
    QMenu *level = SubmenuKeyed(cMenu, sMenuParentKey);
    if (!level)
        level = cMenu;
    m_popupLevel = level;

    const bool full = eStyle != MenuCaptionsOnly;
    QList<QPixmap> pictures;
    const QSize pictureSize(m_buttonSize, m_buttonSize);
    for (QAction *item : level->actions()) {
        const QString key = item->objectName();
        if (item->isSeparator()) {
            // Separators get no menuItem here, so ResetFromMenu passes them over.
            const int index = AddButton({}, -1, {}, 0, {}, BTNS_SEP, key);
            if (index >= 0 && !item->isVisible())
                SetButtonVisible(index, false);
            continue;
        }
        int style = BTNS_AUTOSIZE;
        QString tip;
        int image = -1;
        if (full) {
            if (item->menu() && eStyle == MenuDropDowns)
                style |= BTNS_DROPDOWN;
            if (IsRadioItem(item))
                style |= BTNS_CHECK | BTNS_GROUP;
            tip = item->statusTip();
            if (!item->icon().isNull()) {
                // The index into pictures, which grows only for items with an icon: icon, none,
                // icon give 0, -1, 1.
                image = static_cast<int>(pictures.size());
                pictures << item->icon().pixmap(pictureSize);
            }
        }
        const int index = AddButton(tip, image, {}, 0, item->text(), style, key);
        if (index < 0)
            continue;
        Record &record = m_records[static_cast<size_t>(index)];
        record.submenu = item->menu();
        record.menuItem = item;
        SetButtonEnabled(index, item->isEnabled());
        if (full && item->isChecked())
            SetButtonChecked(index, true);
        if (full && eStyle == MenuDropDowns && m_listStyle)
            SetButtonTextVisible(index, false);
        if (!item->isVisible())
            SetButtonVisible(index, false);
    }
    // Handed over once complete. With no icons at all, the bar's image source stays as it was.
    if (!pictures.isEmpty()) {
        SetImageSource(ImageLists);
        SetImageList(pictures, TB_SETIMAGELIST);
    }
}

void cToolbar::MenuChevronPress(const QPoint &at)
{
    // Guarded, since exec runs an event loop in which the menu can be destroyed. m_popupLevel must
    // be set on entry.
    QPointer<QMenu> level = m_popupLevel;
    // The items the menu hides are offered while the chevron is open.
    QList<QPointer<QAction>> shownForNow;
    for (QAction *item : level->actions()) {
        if (!item->isVisible()) {
            item->setVisible(true);
            shownForNow << item;
        }
    }
    // The entries the chevron flags ask for, after a separator; the choice
    // is carried out once the menu has closed and the entries are gone.
    enum class Choice { None, Toggle, Customise, Reset, Item };
    // The handlers below write these locals by reference, so the entries must be gone before this
    // method returns.
    Choice choice = Choice::None;
    int toggled = -1;
    QPointer<QAction> chosenItem;
    QList<QAction *> added;
    QPointer<QMenu> buttons;
    const bool anyEntry = ChevronButton(ChevronAddRemove) || ChevronButton(ChevronCustomise)
                          || ChevronButton(ChevronReset);
    // No separator when the menu is empty, as there is nothing to divide.
    if (anyEntry && !level->actions().isEmpty())
        added << level->addSeparator();
    if (ChevronButton(ChevronAddRemove)) {
        buttons = new QMenu(ChevronButtonCaption(ChevronAddRemove), level);
        QAction *entry = level->addMenu(buttons);
        entry->setObjectName(ChevronEntryKey(m_toolBar, "addremove"));
        entry->setData(kChevronEntryData);
        added << entry;
        // Separators are skipped but i still counts them, so entries carry real bar indices: Cut,
        // separator, Paste give 0 and 2.
        for (int i = 0; i < ButtonCount(); ++i) {
            const Record &record = m_records[static_cast<size_t>(i)];
            if (record.style & BTNS_SEP)
                continue;
            QString label = record.caption.trimmed();
            if (label.isEmpty())
                label = record.tip.isEmpty() ? record.key : record.tip;
            QAction *item = buttons->addAction(IconFor(record.image), label);
            item->setCheckable(true);
            item->setChecked(ButtonVisible(i));
            item->setData(i);
            connect(item, &QAction::triggered, this, [&choice, &toggled, i] {
                choice = Choice::Toggle;
                toggled = i;
            });
        }
    }
    const std::array<std::pair<int, const char *>, 2> others{{{ChevronReset, "reset"}, {ChevronCustomise, "customise"}}};
    for (const auto &[which, suffix] : others) {
        if (!ChevronButton(which))
            continue;
        QAction *entry = level->addAction(ChevronButtonCaption(which));
        entry->setObjectName(ChevronEntryKey(m_toolBar, suffix));
        entry->setData(kChevronEntryData);
        added << entry;
        const Choice mine = which == ChevronReset ? Choice::Reset : Choice::Customise;
        connect(entry, &QAction::triggered, this, [&choice, mine] { choice = mine; });
    }
    // After exec and up to the test of self, only locals are used, as the bar can be deleted while
    // the menu is open.
    QPointer<cToolbar> self(this);
    QAction *result = level->actions().isEmpty() ? nullptr : level->exec(at);
    // An entry added here has already set choice through its handler. Anything else is an item of
    // the menu, perhaps from a deeper submenu.
    if (result && !added.contains(result) && (!buttons || !buttons->actions().contains(result))) {
        choice = Choice::Item;
        chosenItem = result;
    }
    if (level) {
        for (QAction *entry : std::as_const(added)) {
            level->removeAction(entry);
            // buttons owns its menuAction, so deleting it here as well would delete it twice.
            if (!buttons || entry != buttons->menuAction())
                delete entry; // the submenu's own entry goes with the submenu
        }
    }
    delete buttons.data();
    // Hidden again before the choice is carried out, because ResetFromMenu reads the items'
    // visibility.
    for (const QPointer<QAction> &item : std::as_const(shownForNow))
        if (item)
            item->setVisible(false);

    if (!self)
        return; // the bar went with its window while the menu was open
    switch (choice) {
    case Choice::Toggle:
        // The bar can have lost buttons while the menu was open.
        if (toggled < ButtonCount())
            SetButtonVisible(toggled, !ButtonVisible(toggled));
        break;
    case Choice::Customise:
        Customise();
        break;
    case Choice::Reset:
        ResetFromMenu();
        emit CustomiseResetPressed();
        break;
    case Choice::Item:
        // The menu has run the item; its button on the bar is told too.
        for (int i = 0; i < ButtonCount(); ++i) {
            // An item from a deeper submenu matches no button, so no click is raised for it.
            if (m_records[static_cast<size_t>(i)].menuItem == chosenItem) {
                emit ButtonClick(i);
                break;
            }
        }
        break;
    case Choice::None:
        break;
    }
}

// Takes each button's visibility from its menu item. Buttons without an item, and the order of the
// buttons, are left alone.
void cToolbar::ResetFromMenu()
{
    for (int i = 0; i < ButtonCount(); ++i) {
        const Record &record = m_records[static_cast<size_t>(i)];
        if (record.menuItem && ButtonVisible(i) != record.menuItem->isVisible())
            SetButtonVisible(i, record.menuItem->isVisible());
    }
}

} // namespace tamso
