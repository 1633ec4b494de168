// One folder's entries, as every walk of the suite sees them.
//
// Listings are sorted by name, case-insensitively and then case-sensitively,
// so a walk is the same every time whatever order the file system keeps.
// Nothing is opened: entries are only examined, so FIFOs, sockets and
// devices never block a walk.  A symbolic link to a folder is reported as
// such and must never be descended (it may loop back up the tree).
//
// A walk that opens each folder relative to its parent (OpenFolder) reaches
// folders whose full path is longer than the system's path limit, and folders
// whose names are not UTF-8.
#pragma once

#include <QByteArray>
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
    // The name's bytes on disk when they are not valid UTF-8 (name is then
    // their Windows-1252 reading); empty otherwise, as name's UTF-8 is the
    // name on disk.
    QByteArray nativeName;
    Kind kind = Kind::File;
    bool hidden = false;   // the name starts with "."
    quint64 size = 0;
    qint64 modifiedSeconds = 0;   // since 1970-01-01 UTC
    qint32 modifiedNanoseconds = 0;

    // The name as the file system knows it.
    QByteArray NativeName() const { return nativeName.isEmpty() ? name.toUtf8() : nativeName; }
};

// An entry the listing saw but could not examine (its name is known, its
// kind, size and date are not).
struct DirProblem {
    QString name;
    int error = 0;   // errno
};

// An open folder (a descriptor), closed when it goes.
class OpenFolder {
public:
    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;
    OpenFolder(OpenFolder &&other) noexcept;
    OpenFolder &operator=(OpenFolder &&other) noexcept;

    // Opens the folder at path.  False (error() tells why) when it cannot.
    bool Open(const QString &path);
    // Opens the subfolder of parent named by entry, relative to parent, so
    // that the length of the full path does not matter.
    bool OpenChild(const OpenFolder &parent, const DirEntry &entry);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

// The entries of folder without "." and "..", sorted.  False when the folder
// cannot be read (the list is then empty).
bool ListDirectory(const QString &folder, QList<DirEntry> *entries);

// The entries of an open folder, sorted.  Entries that could not be examined
// go to problems (when given).  False, with *error set, when the listing
// could not be read (or only in part: entries then holds what was read).
bool ListDirectory(const OpenFolder &folder, QList<DirEntry> *entries, QList<DirProblem> *problems, int *error);

// The order listings are sorted in.
bool DirEntryNameLess(const QString &a, const QString &b);

// The bytes on disk of an absolute path as a walk recorded it.  A name whose
// bytes were no UTF-8 was recorded as their Windows-1252 reading; such a
// name is looked up under those bytes when its UTF-8 form is not there;
// a name found in neither form stays UTF-8.
QByteArray RecordedPathOnDisk(const QString &path);

} // namespace tamso
