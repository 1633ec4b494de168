// One folder's entries, as every walk of the suite sees them.
//
// Listings are sorted by name, case-insensitively and then case-sensitively,
// so a walk is the same every time whatever order the file system keeps.
// Nothing is opened: entries are only examined, so FIFOs, sockets and
// devices never block a walk.  A symbolic link to a folder is reported as
// such and must never be descended (it may loop back up the tree).
#pragma once

#include <QList>
#include <QString>

namespace tamso {

struct DirEntry {
    enum class Kind {
        File,        // a regular file, or a link to one
        Folder,      // a real folder
        FolderLink,  // a symbolic link to a folder: listed, never descended
        Special,     // FIFO, socket, device or dangling link: never opened
    };
    QString name;
    Kind kind = Kind::File;
    bool hidden = false;   // the name starts with "."
    quint64 size = 0;
    qint64 modifiedSeconds = 0;   // since 1970-01-01 UTC
    qint32 modifiedNanoseconds = 0;
};

// The entries of folder without "." and "..", sorted.  False when the folder
// cannot be read (the list is then empty).
bool ListDirectory(const QString &folder, QList<DirEntry> *entries);

// The order listings are sorted in.
bool DirEntryNameLess(const QString &a, const QString &b);

} // namespace tamso
