// The photo rename run of glimvane: names made from the date a picture was
// taken (its EXIF date), or, when asked, from the file's own date.
//
// The run collects every path first and renames afterwards, so renamed files
// are not found again.  Each rename takes the first free name of the date
// name, the date name + "-1", "-2", ...: two photos taken in the same second
// both keep their files, and a file that already carries its date name stays
// as it is.
#pragma once

#include "rename/batch_rename.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace glimvane {

// The date templates offered, item 0 the default.
inline constexpr std::array<const char *, 10> kDateTemplates = {
    "YYMMDD-hhmmss",   "YYMMDD_hhmmss",     "YYMMDD hhmmss",       "YYYYMMDD-hhmmss",     "YYYYMMDD_hhmmss",
    "YYYYMMDD hhmmss", "YY-MM-DD_hh-mm-ss", "YY-MM-DD hh-mm-ss",   "YYYY-MM-DD_hh-mm-ss", "YYYY-MM-DD hh-mm-ss",
};

enum class FileType { Jpeg = 0, AllFiles = 1 };
inline constexpr std::array<const char *, 2> kFileTypes = {"JPEG Image (*.jpg)", "All Files (*.*)"};

// The template with its tokens (YYYY, YY, MM, DD, hh, mm, ss) replaced by
// the parts of `when`; other characters stay.
QString FormatTemplateDate(const QString &templateText, const QDateTime &when);

// The three EXIF date tags, each the stored text ("" when absent).
struct ExifDateTags {
    QString dateTime;   // tag 306, DateTime of IFD0
    QString digitized;  // tag 36868, DateTimeDigitized
    QString original;   // tag 36867, DateTimeOriginal
};

// Reads the date tags of a picture; false when the picture cannot be loaded
// (the run then treats it as a picture without EXIF date).
using ExifDateReader = std::function<bool(const QString &path, ExifDateTags &tags)>;

// "2008:02:23 16:55:04" -> that date and time (local).  nullopt for a text
// without a blank between date and time, and for a date or time that does
// not exist (all zeros, blanks).
std::optional<QDateTime> ParseExifDate(const QString &text);

// True when the path, one trailing "/" removed, names something that exists.
bool FileExists(const QString &path);
// True when the path names a folder.
bool IsFolder(const QString &path);

// Appends to found the regular files of folder that match pattern ("*.jpg"
// or "*.*", case ignored) and whose names do not start with "." (hidden),
// sorted by name; then, with includeSubFolders, those of every subfolder
// (hidden ones too) in name order.  Symlinked folders are not entered and
// symlinks, FIFOs and devices are not taken.  pump runs before each file.
// Names whose bytes are not UTF-8 cannot be reached through a path text:
// matching files, and subfolders that would be searched, go to unreachable
// (when given) under their Windows-1252 reading.
struct UnreachableEntry {
    QString path;
    bool folder = false;
};
void FindFiles(const QString &folder, const QString &pattern, bool includeSubFolders, QStringList &found,
               const std::function<void()> &pump = {}, QList<UnreachableEntry> *unreachable = nullptr);

struct RunOptions {
    int templateIndex = 0;
    FileType type = FileType::Jpeg;
    bool includeSubFolder = false;
    bool forceRename = false;
};

struct RunResult {
    int found = 0;
    int renamed = 0;
    int unchanged = 0;  // already carried its date name
    int skipped = 0;    // no EXIF date and no "Force rename"
    QStringList failures; // "name: why", one per file that could not be renamed
};

// Renames one picture after its EXIF date.  nullopt when it has none (or
// cannot be read); else the result of the rename.
std::optional<renamers::ItemResult> RenameByExifDate(const QString &path, const QString &templateText,
                                                  const ExifDateReader &reader);
// Renames one file after its last-modification time (local) and its own
// extension.
renamers::ItemResult RenameByFileDate(const QString &path, const QString &templateText);

// The run over folder.
RunResult RunPhotoRename(const QString &folder, const RunOptions &options, const ExifDateReader &reader,
                         const std::function<void()> &pump = {});

// The message that closes a run, and whether it is a warning.
struct RunMessage {
    QString text;
    bool warning = false;
};
RunMessage MessageFor(const RunResult &result);

} // namespace glimvane
