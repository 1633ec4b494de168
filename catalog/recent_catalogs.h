// The four catalogs opened most recently, newest first, kept in the
// settings file (section "RecentFiles", keys "1" to "4") and shown as the
// File menu's recent items.
//
// Paths compare by the rule of their style: catalogs made here have POSIX
// paths, in which letter case tells two files apart.
#pragma once

#include <QString>

#include <array>

namespace tamso {

class RecentMenu;

class RecentCatalogs {
public:
    RecentCatalogs(const QString &settingsPath, RecentMenu *menu) : m_settingsPath(settingsPath), m_menu(menu) {}

    // Reads the four keys and refreshes the menu.
    void LoadRecentFiles();
    // Puts path first unless the list holds it already; the oldest drops out.
    void AddRecentFile(const QString &path);
    // Removes entry index (0 to 3); the later ones move up.
    void RemoveRecentFile(int index);
    // Entry 0 := path (after Save As or a rename of the open catalog).
    void ReplaceFirstRecentFile(const QString &path);
    // Entry index (0 to 3) := path (a renamed catalog keeps its place).
    void ReplaceRecentFile(int index, const QString &path);
    void ClearRecentFiles();
    void RefreshRecentMenu();

    // Index of path in the list, or -1.
    int IndexOf(const QString &path) const;
    // Moves path to the top: removes it where it stands, then adds it.
    void MoveToTop(const QString &path);

    const QString &Entry(int index) const { return m_slots[static_cast<std::size_t>(index)]; }

private:
    void WriteKeys();

    QString m_settingsPath;
    RecentMenu *m_menu;
    std::array<QString, 5> m_slots; // 0 to 3 the list, 4 scratch
};

} // namespace tamso
