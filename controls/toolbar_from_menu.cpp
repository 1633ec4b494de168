// cToolbar::CreateFromMenu and CreateFromMenu2: a tool bar made of the
// items of one level of a menu.
#include "controls/toolbar.h"

#include <QActionGroup>
#include <QMenu>

namespace tamso {

namespace {

// The item with this objectName that opens a submenu, anywhere below menu.
QMenu *SubmenuKeyed(QMenu *menu, const QString &key, int depth = 0)
{
    if (!menu || key.isEmpty() || depth > 16)
        return nullptr;
    for (QAction *item : menu->actions()) {
        if (!item->menu())
            continue;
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

} // namespace

void cToolbar::CreateFromMenu(QMenu *cMenu)
{
    CreateFromMenu2(cMenu, MenuCaptionsOnly, QString());
    m_forwardMenuClicks = false;
}

void cToolbar::CreateFromMenu2(QMenu *cMenu, int eStyle, const QString &sMenuParentKey)
{
    if (m_menuBar)
        DestroyToolBar();
    if (m_toolBar) {
        for (int i = ButtonCount() - 1; i >= 0; --i)
            RemoveButton(i);
    } else {
        if (eStyle == MenuCaptionsOnly && m_drawStyle == 0)
            m_drawStyle = 1;
        CreateToolbar(16, true, true, true, 0);
    }
    m_popupMenu = cMenu;
    m_forwardMenuClicks = true;
    if (!cMenu || !m_toolBar)
        return;
    QMenu *level = SubmenuKeyed(cMenu, sMenuParentKey);
    if (!level)
        level = cMenu;

    const bool full = eStyle != MenuCaptionsOnly;
    QList<QPixmap> pictures;
    const QSize pictureSize(m_buttonSize, m_buttonSize);
    for (QAction *item : level->actions()) {
        const QString key = item->objectName();
        if (item->isSeparator()) {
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
    if (!pictures.isEmpty()) {
        SetImageSource(ImageLists);
        SetImageList(pictures, TB_SETIMAGELIST);
    }
}

} // namespace tamso
