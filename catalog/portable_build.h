// Building a portable installation in a folder: the program, its data and
// lists, optionally the companion programs and a copy of every catalog of
// the favorites, the shared libraries the programs need that are not part
// of the system, and the marker that makes the copy run portable (settings
// and lists beside the programs).
#pragma once

#include "catalog/favorites_list.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace tamso {

class BusyState;
class ProgressWindow;

struct PortableSources {
    QString programFolder;  // the running program's folder
    QString dataFolder;     // help pages and tips
    QString settingsFolder; // tamso.tmf, tamso.tms, default.tms, tamso.ini
};

struct PortableBuildResult {
    bool cancelled = false;
    QStringList failed; // sources that exist but could not be copied
    int copied = 0;
    bool ok() const { return !cancelled && failed.isEmpty(); }
};

// The files a build copies, in order, as (source, name in the target).
// Sources that do not exist are left out when the build runs.
QList<QPair<QString, QString>> PortableFileList(const PortableSources &sources, bool withCompanions);

// Shared libraries a program loads from outside the system's library
// folders (those a Debian package provides are on every machine already).
QStringList NonSystemLibraries(const QString &program);

// Copies everything into target (which exists).  stopRequested is asked
// before each file; a stop returns at once with cancelled set.  Catalogs
// go to target/Catalogs; two different catalogs with one name are both
// kept ("name (2).tmc"), one catalog listed twice is copied once.  With
// busy the program is busy while the build runs, and without a
// stopRequested of the caller's the build stops when the user confirms a
// stop (IdleFlag).
PortableBuildResult BuildPortable(const QString &target, bool withCompanions, bool withCatalogs,
                                  const PortableSources &sources, const FavoritesList &favorites,
                                  ProgressWindow *progress, const std::function<bool()> &stopRequested,
                                  BusyState *busy = nullptr);

// The closing message of a build: success only when every file was copied.
QString PortableBuildMessage(const PortableBuildResult &result, const QString &target);

} // namespace tamso
