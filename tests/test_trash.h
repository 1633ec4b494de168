// The trash of a test program.  GLib reads HOME and XDG_DATA_HOME once per
// process, at the first move to the trash, so a test program that trashes
// files gets one home for its whole run, in the temporary folder (the same
// volume as the tests' files, so that they go to this home trash).  Call it
// before the first delete; it returns the trash folder ("<data home>/Trash").
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace tamso::test {

inline QString TestTrash()
{
    static QTemporaryDir home;
    static const QString trash = [] {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
        return home.path() + "/.local/share/Trash";
    }();
    return trash;
}

} // namespace tamso::test
