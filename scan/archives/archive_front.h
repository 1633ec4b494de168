// What the archive readers share: the kinds, the helpers for entry names and
// dates, the two places a listing goes (the open catalog or the archive
// view) and the interface through which the readers reach the user.
//
// Entry paths are stored with "\" between folders, as catalogs made on
// Windows store them, so that search and whole-path comparisons agree for
// catalogs from either system.  The readers convert at the library boundary.
#pragma once

#include "catalog/catalog_record.h"
#include "scan/archives/archive_extract.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tamso {

// Kind of archive the file list shows or extracts; 0 = a catalog folder.
enum ArchiveViewKindValue : int {
    kArchiveNone = 0,
    kArchiveZip = 1,
    kArchiveRar = 2,
    kArchiveCab = 3,
    kArchive7Zip = 4,
    kArchiveAce = 5,
};

// The kind from a file's extension, case-insensitive ("zip", "rar", "cab",
// "7z", "ace"); kArchiveNone for anything else.
int ArchiveKindFromPath(const QString &path);

// "Zip", "Rar", "Cab", "7-Zip", "Ace"; "" for any other value.
QString ArchiveKindWord(int kind);

// Status texts of the archive view.
QString ReadingArchiveStatus(int kind);     // "Reading Zip archive..."
QString ArchiveObjectsStatus(int rowCount); // "12 objects"

// The type column of an archive-view row for the entry's own extension:
// "ZIP Archive" etc. for the archive kinds and the fixed text for "nfo";
// for other extensions typeByExtension (the system's type name) is used.
QString ArchiveEntryTypeText(const QString &entryPath, const QString &typeByExtension);
// True when the entry's type is decided without the system's type names.
bool ArchiveEntryHasOwnType(const QString &entryPath);

// The text after the last "/" or "\" (the whole path when there is neither).
QString GetEntryName(const QString &entryPath);

// The question asked before an extracted entry replaces a file of its name.
QString ReplaceQuestionText(const QString &entryPath);

// Text up to the first NUL.
QString TrimNulls(const QString &text);

// The path ending in exactly one "\" (a "\" is added when it has none).
// Archive-internal folders use "\"; destination folders on disk use
// AddTrailingSlash.
QString AddBackslash(const QString &path);
QString AddTrailingSlash(const QString &folder);

// OLE date of the two 16-bit DOS fields, taken as they are (no time-zone
// shift), to whole seconds.  Fields that name no real date give 0.
double DosDateTimeToDate(uint16_t dosDate, uint16_t dosTime);

// OLE date of a time_t, in local time (what the DOS fields of an archive
// made here hold); 0 for 0.
double UnixTimeToDate(int64_t seconds);

// Entry path as stored: "/" becomes "\", a trailing separator is dropped.
QString StoredEntryPath(const QString &libraryPath);

// Splits a stored or library entry path into relative folder components
// when it is safe to create below a destination folder; empty when it is
// not (absolute, drive prefix, "..", empty name, NUL).
QStringList SafeRelativeComponents(const QString &entryPath);

// The message for an archive that could be read only in part.
QString IncompleteListingText(const QString &path, const QString &why);

// Where a listing goes.  The catalog sink appends to a FileEntry's array;
// the archive view (implemented by the main window) shows rows and frames
// the refill with Begin/End.
class ArchiveEntrySink {
public:
    virtual ~ArchiveEntrySink() = default;
    virtual bool IntoCatalog() const = 0;
    virtual void BeginArchiveView() {}
    virtual void AddArchiveEntry(const QString &path, int64_t size, double date) = 0;
    virtual void EndArchiveView(const QString &archivePath) { (void)archivePath; }
};

// Appends to the entry array of the FileEntry being filled during a scan.
class CatalogEntrySink final : public ArchiveEntrySink {
public:
    explicit CatalogEntrySink(std::vector<ArchiveEntry> &entries) : m_entries(entries) {}
    bool IntoCatalog() const override { return true; }
    void AddArchiveEntry(const QString &path, int64_t size, double date) override;

private:
    std::vector<ArchiveEntry> &m_entries;
};

// Answers of the replace question: Yes, Yes to all, No, Cancel.
enum class ReplaceAnswer { Yes = 0, YesToAll = 1, No = 2, Cancel = 3 };

// The user, as the readers see it: the password and next-volume windows,
// the replace question, error boxes and the status line.  During an
// unattended scan the implementation collects errors instead of showing one
// box per archive.  Tests script the answers.
class ArchivePrompts {
public:
    virtual ~ArchivePrompts() = default;
    // "Password Required" for an archive entry; "" = cancel.
    virtual QString AskArchivePassword(const QString &archivePath, const QString &entry) = 0;
    // "Next Volume Required": shows the expected volume; returns the path to
    // use, "" = cancel.
    virtual QString AskNextVolume(const QString &expectedPath) = 0;
    // "This folder already contains a file named ..." (Yes, Yes to all, No, Cancel).
    virtual ReplaceAnswer ConfirmReplace(const QString &message) = 0;
    // A question with Yes and No (No the default); true for Yes.
    virtual bool AskYesNo(const QString &message) = 0;
    // An error box (critical icon), or a collected message during a scan.
    virtual void ShowError(const QString &message) = 0;
    // Status panel 1 of the main window.
    virtual void SetStatus(const QString &text) { (void)text; }
    // The user asked to stop (Esc).
    virtual bool StopRequested() { return false; }
};

// Before an extracted entry replaces a file of its name: the replace
// question, unless "Yes to all" (replaceAll) was answered before.  Write,
// Skip (No) or Cancel (the extraction ends).
WriteDecision AskBeforeReplacing(ArchivePrompts &prompts, const QString &entryPath, bool &replaceAll);

// Result of a listing or an extraction.  ok is the readers' documented
// true/false; complete is false when entries were left out (damage, a
// refused or undecryptable entry, a cancelled volume), with the reason in
// message, so that a cut-short listing is never taken for a whole one.
struct ArchiveResult {
    bool ok = false;
    bool complete = true;
    QString message;
    explicit operator bool() const { return ok; }
};

// The readers by kind, as the scan and the archive view call them (the
// cabinet through ListCab).  ACE extraction takes "*.*" for all entries;
// here "" means all for every kind.
ArchiveResult ListArchive(int kind, const QString &path, ArchiveEntrySink &sink, ArchivePrompts &prompts);
ArchiveResult ExtractArchive(int kind, const QString &archivePath, QString &destination, const QString &entry,
                             ArchivePrompts &prompts);

} // namespace tamso
