// The quick look at a folder that the scan's counting pass needs: how many
// non-folder entries it holds and which subfolders it has.  Only the
// directory entries are read (a file's own data is never touched), so the
// pass costs little more than the listing itself.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace tamso {

struct FolderCount {
    QStringList subfolders; // real folders only: links to folders are never entered
    int64_t files = 0;      // every entry that is not a folder or a link to one, hidden ones too
};

// Counts the entries of folder; subfolders whose name starts with "." are
// left out unless withHidden is set.  False when the folder cannot be read.
bool CountFolderEntries(const QString &folder, bool withHidden, FolderCount *count);

} // namespace tamso
