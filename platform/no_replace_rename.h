// Renaming that never replaces an existing file.
//
// rename(2) silently replaces its target, so every batch rename of the suite
// goes through RenameNoReplace: renameat2 with RENAME_NOREPLACE where the
// file system supports it, else link + unlink (the link fails when the target
// exists), and only on file systems without hard links a check followed by
// rename(2).  The last form leaves a tiny window between check and rename; it
// is the best those file systems (vfat, some network mounts) allow.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tamso {

enum class NoReplaceStatus {
    Done,           // the entry now lives under the new name
    TargetExists,   // something already has the new name; nothing changed
    Failed,         // any other failure (errorNumber tells which); nothing changed
};

struct NoReplaceResult {
    NoReplaceStatus status = NoReplaceStatus::Failed;
    int errorNumber = 0; // errno of the failure, 0 on success
};

// Renames the directory entry `from` to `to` (same file system), never
// replacing an entry that already has the name `to`.
NoReplaceResult RenameNoReplace(const QString &from, const QString &to);

// Device and inode of the entry at path, a final symlink not followed.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};
std::optional<FileIdentity> EntryIdentity(const QString &path);

// The system's text for an errno value.
QString ErrorNumberText(int errorNumber);

} // namespace tamso
