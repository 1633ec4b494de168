// Keeping the favorites usable when catalog files move: checking every
// catalog and searching a folder for missing ones, re-pointing them at the
// copies below one folder (a portable installation), and the favorites as
// an HTML page.
#pragma once

#include "catalog/favorites_list.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace tamso {

class BusyState;
class MainWindow;
class Prompts;

// The catalog files found below a folder by the last search; several
// look-ups share one walk of the disk.
class FoundCatalogs {
public:
    using StopFn = std::function<bool()>;
    explicit FoundCatalogs(StopFn stopRequested = {}) : m_stop(std::move(stopRequested)) {}

    // A file named like catalogPath's file (its base name + ".tmc",
    // compared without regard to case) below searchFolder; an empty
    // searchFolder looks in the files the previous search found.  "" when
    // there is none.
    QString FindCatalogFile(const QString &catalogPath, const QString &searchFolder, MainWindow *main = nullptr);
    const QStringList &Paths() const { return m_found; }

private:
    StopFn m_stop;
    QStringList m_found;
};

// Checks every catalog of the favorites, asking about each missing one:
// search a folder for it (the folder is then used for the ones that
// follow), remove it, or stop.  browseForFolder returns "" for Cancel.
// Returns false when the user stopped; changes made so far stay.  After the
// first question the program is busy (busy, when given) until the update
// ends, so a folder walk that stops on IdleFlag runs until Esc stops it.
bool UpdateFavorites(FavoritesList &list, Prompts &prompts, MainWindow &main,
                     const std::function<QString()> &browseForFolder, FoundCatalogs &finder,
                     BusyState *busy = nullptr);

// Points every catalog at a file of the same name below searchFolder (one
// walk), also when the old path still exists.
void RelocateFavoritesCatalogs(FavoritesList &list, const QString &searchFolder, FoundCatalogs &finder,
                               MainWindow *main = nullptr);

// The favorites as an HTML page.  Every key and path is escaped; links are
// file URLs.  False with the reason when the file cannot be written.
bool ExportFavoritesHtml(const QString &path, const FavoritesList &list, const QString &versionText,
                         const QDateTime &now, QString *error = nullptr);

} // namespace tamso
