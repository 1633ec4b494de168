// The menus of the main window: the nine menus of the menu bar, which the
// tool bar drop-downs and the file list's empty-area menu pop up as well,
// and the popup menus of the folder tree, the file list, the archive view
// and the favorites tree and list.
//
// Every item is a QAction whose objectName is the item's name
// ("mnuFileOpen"); the shortcut shows after a Tab in its text, while the
// keys themselves are served by the main window's key table.  Items are
// reached by name, and a chosen item runs its own command: two recent
// catalogs whose paths differ only in dots or hold "&" stay apart.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QMenu;
class QObject;

namespace tamso {

class MainMenus {
public:
    explicit MainMenus(QWidget *owner);
    ~MainMenus();

    // The item or submenu of that name; nullptr when there is none.
    QAction *Item(const QString &name) const;
    QMenu *Menu(const QString &name) const;
    // The nine menus of the menu bar, in order.
    const QList<QMenu *> &BarMenus() const { return m_barMenus; }
    // Every command item (no separators, no submenus), in menu order.
    const QList<QAction *> &CommandItems() const { return m_commands; }

    // The hidden form that holds the nine menus: its actions() are their
    // menu actions, in order, as the menu bar control wants them.
    QWidget *Form() const { return m_form.get(); }

    // The four recent items.
    QAction *RecentItem(int index) const { return m_recent[index]; }

    // The caption of an item as the menu bar reports it: every "&" and "."
    // removed, cut at the Tab, trimmed.
    static QString CleanCaption(const QString &text);

private:
    QAction *Add(QMenu *menu, const char *name, const QString &caption, const QString &shortcut = QString());
    QAction *Separator(QMenu *menu, const char *name);
    QMenu *SubMenu(QMenu *parent, const char *name, const QString &caption);
    QMenu *TopMenu(const char *name, const QString &caption);
    QMenu *PopupMenu(const char *name);

    QWidget *m_owner;
    std::unique_ptr<QWidget> m_form;
    QHash<QString, QAction *> m_items;
    QHash<QString, QMenu *> m_menus;
    QList<QMenu *> m_barMenus;
    QList<QMenu *> m_allMenus;
    QList<QAction *> m_commands;
    QAction *m_recent[4] = {};
};

} // namespace tamso
