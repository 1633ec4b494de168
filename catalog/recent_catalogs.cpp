/*
 * Keeps a four-entry list of paths in memory, in the settings file and in a menu. A change edits
 * the slots first, then writes all four keys and refreshes the menu, so the three stay in step.
 * The fifth slot is never stored or shown; it feeds the shifts when an entry is added or removed.
 */
#include "catalog/recent_catalogs.h"

#include "catalog/settings.h"
#include "common/services.h"
#include "common/cregini.h"
#include "platform/path_style.h"

namespace tamso {

namespace {

cRegINI RecentIni(const QString &path)
{
    cRegINI ini;
    ini.SetFileName(path);
    ini.SetAppName(QStringLiteral("RecentFiles"));
    return ini;
}

bool SamePath(const QString &a, const QString &b)
{
    return PathsEqual(a, b, DetectPathStyle(a));
}

} // namespace

void RecentCatalogs::LoadRecentFiles()
{
    const cRegINI ini = RecentIni(m_settingsPath);
    for (int i = 0; i < 4; ++i)
        m_slots[static_cast<std::size_t>(i)] = ini.GetINI(QString::number(i + 1), QString());
    RefreshRecentMenu();
}

void RecentCatalogs::WriteKeys()
{
    for (int i = 0; i < 4; ++i)
        WriteSettingsKey(m_settingsPath, QStringLiteral("RecentFiles"), QString::number(i + 1),
                         m_slots[static_cast<std::size_t>(i)]);
}

int RecentCatalogs::IndexOf(const QString &path) const
{
    // Empty slots are skipped, so an empty path is not found in a list with free places.
    for (int i = 0; i < 4; ++i)
        if (!m_slots[static_cast<std::size_t>(i)].isEmpty() && SamePath(m_slots[static_cast<std::size_t>(i)], path))
            return i;
    return -1;
}

void RecentCatalogs::AddRecentFile(const QString &path)
{
    m_slots[4] = path;
    if (IndexOf(path) >= 0)
        return;
    // Runs from the end so that each entry is read before it is overwritten: adding E to A, B, C,
    // D gives E, A, B, C.
    for (std::size_t i = 3; i > 0; --i)
        m_slots[i] = m_slots[i - 1];
    m_slots[0] = m_slots[4];
    WriteKeys();
    RefreshRecentMenu();
}

void RecentCatalogs::RemoveRecentFile(int index)
{
    if (index < 0 || index > 3)
        return;
    // The cleared scratch slot moves into the last place: removing index 1 from A, B, C, D leaves
    // A, C, D and an empty entry.
    m_slots[4].clear();
    for (std::size_t i = static_cast<std::size_t>(index); i < 4; ++i)
        m_slots[i] = m_slots[i + 1];
    WriteKeys();
    RefreshRecentMenu();
}

void RecentCatalogs::ReplaceFirstRecentFile(const QString &path)
{
    ReplaceRecentFile(0, path);
}

void RecentCatalogs::ReplaceRecentFile(int index, const QString &path)
{
    if (index < 0 || index > 3)
        return;
    m_slots[static_cast<std::size_t>(index)] = path;
    WriteKeys();
    RefreshRecentMenu();
}

void RecentCatalogs::ClearRecentFiles()
{
    for (std::size_t i = 0; i < 4; ++i)
        m_slots[i].clear();
    WriteKeys();
    RefreshRecentMenu();
}

void RecentCatalogs::MoveToTop(const QString &path)
{
    // The removal must come first, since AddRecentFile ignores a path already listed. Moving C in
    // A, B, C, D gives C, A, B, D.
    const int at = IndexOf(path);
    if (at >= 0)
        RemoveRecentFile(at);
    AddRecentFile(path);
}

void RecentCatalogs::RefreshRecentMenu()
{
    if (!m_menu)
        return;
    // The first item is set last because its text depends on the others: "(Empty)" appears only
    // when all four slots are empty.
    bool laterFilled = false;
    for (int i = 1; i < 4; ++i) {
        const QString &slot = m_slots[static_cast<std::size_t>(i)];
        m_menu->SetRecentItem(i, slot, !slot.isEmpty(), true);
        laterFilled = laterFilled || !slot.isEmpty();
    }
    const QString &first = m_slots[0];
    if (laterFilled)
        m_menu->SetRecentItem(0, first, !first.isEmpty(), true);
    else if (first.isEmpty())
        m_menu->SetRecentItem(0, QStringLiteral("(Empty)"), true, false);
    else
        m_menu->SetRecentItem(0, first, true, true);
}

} // namespace tamso
