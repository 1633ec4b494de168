// libarchive behind the ZIP, 7-Zip, RAR and cabinet readers: one walk over
// the entries for listing, and one extraction that never writes outside its
// destination folder.
//
// Extraction writes each file itself instead of handing entries to
// libarchive's disk writer, because the checks must hold whatever folder
// the user picked (that folder may itself lie behind a link): every entry
// name is split into components and refused when it is absolute, has a
// drive prefix or a ".." component; no component below the destination may
// be a link; a link entry is made only when its target, read from the
// link's own folder and followed through the links already there, stays
// inside the destination at every step, and can never be turned outward by
// a later entry (no ".." after a name that does not exist yet; a link is
// never replaced by another).  A hard link entry copies only a file this
// extraction wrote.  Refused entries are named in the report.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <string_view>
#include <memory>
#include <vector>

class QFile;
struct archive;

namespace tamso {

// The library formats an archive is opened with.  Each kind is opened with
// its own format only: a RAR that stores a ZIP is listed as the RAR it is.
enum class LaFormat { Any, Zip, SevenZip, Rar, Cab };

// The format of an archive kind (kArchiveZip ...); Any for other values.
LaFormat LaFormatOfKind(int kind);

// An entry name that is not UTF-8 (a ZIP or RAR without the Unicode flag,
// a cabinet without the UTF-8 attribute), in the code page the archiver
// used: Japanese Shift-JIS (CP932) when japanese is set, else the DOS code
// page 437 (ZIP, RAR) or Windows-1252 (cabinets, the code page of the
// Windows tools that make them).  One archiver wrote every name of an
// archive, so the code page is chosen once for the archive (NamesReadAsJapanese)
// and every name is read in it.  The bytes are decoded before they are split
// at "\", so a 0x5C that is the second byte of a Shift-JIS character never
// splits a name.
QString DecodeArchiveName(std::string_view raw, LaFormat format, bool japanese);

// The names that are not UTF-8 of one archive all read as Japanese text in
// Shift-JIS (and there is at least one).
bool NamesReadAsJapanese(const std::vector<QByteArray> &names);

// The date libarchive gives for a DOS date field of 0 (1979-11-30 00:00
// local time): such an entry has no date.
bool IsZeroDosDate(int64_t unixSeconds);

struct LaEntryInfo {
    QString path;           // stored form, "\" between folders
    QString libraryPath;    // as libarchive gives it ("/")
    int64_t size = 0;
    bool sizeKnown = false;
    double date = 0;        // OLE date, local time; 0 when none
    int64_t mtime = 0;      // seconds since 1970, for the written file
    bool isDir = false;
    bool isSymlink = false;
    bool isHardlink = false;
    QString linkTarget;     // symbolic or hard link target as stored
    bool encrypted = false;
};

// One open archive (or one volume set) read entry after entry.
class LaArchive {
public:
    LaArchive();
    ~LaArchive();
    LaArchive(const LaArchive &) = delete;
    LaArchive &operator=(const LaArchive &) = delete;

    // Asked when an encrypted entry that the format can decrypt needs a
    // password; "" = none.  Asked again after a wrong one.
    using PasswordSource = std::function<QString(const QString &entry)>;

    bool Open(const QStringList &volumes, PasswordSource password = {}, LaFormat format = LaFormat::Any);

    enum class Step { Entry, End, Damaged };
    Step Next(LaEntryInfo &info);

    // Skips the current entry's data; false when that fails (damage or a
    // missing volume).
    bool SkipData();

    // True when the current entry is encrypted and this format cannot
    // decrypt it (RAR and 7-Zip in this libarchive).
    bool CannotDecrypt(const LaEntryInfo &info) const;

    // Writes the current entry's data to an open file; "" or the reason,
    // with readError telling a bad archive from a failed write.
    // The CRC-32 of the data written goes to crc when it is given.  stop
    // is asked between blocks, so that one large entry can be stopped part
    // way; stopped then tells it (with "stopped" returned).
    QString CopyDataTo(QFile &out, int64_t expectedSize, bool &readError, uint32_t *crc = nullptr,
                       const std::function<bool()> &stop = {}, bool *stopped = nullptr);

    QString Error() const;
    bool IsRar() const;

    // The password last answered for the current entry's data; "" when the
    // question was refused or none was asked.
    QString PasswordTried() const;

private:
    static const char *PassphraseCallback(struct archive *, void *self);
    // An entry's name: UTF-8 where libarchive could convert it, else its
    // stored bytes in the archive's code page.
    QString EntryText(const char *utf8, const wchar_t *wide, const char *raw);
    // Reads every name of the archive once, with a reader of its own, to
    // choose the code page of the names that are not UTF-8; current is the
    // name that asked (counted also when the other reader fails).
    bool ChooseJapanese(const char *current);
    // Which code page those names are read in: not chosen yet, Shift-JIS,
    // or the archiver's DOS or Windows code page.
    enum class NamePage { Unchosen, Japanese, Dos };
    NamePage m_namePage = NamePage::Unchosen;

    void *m_previousLocale = nullptr;
    struct archive *m_archive = nullptr;
    LaFormat m_format = LaFormat::Any;
    std::vector<QByteArray> m_names;
    PasswordSource m_password;
    QString m_currentEntry;
    QByteArray m_passphrase;
    int m_passwordAsks = 0;
    bool m_passwordRefused = false;
};

enum class WriteDecision { Write, Skip, Cancel };

// Why a wanted entry was not written: its name or link leads outside the
// destination (or through a link), it is encrypted beyond what the format
// can decrypt, the file could not be made here, the archive's data is bad,
// or the data was read whole but fails the check its headers give.
enum class ProblemKind { Refused, Encrypted, Create, Data, Check };

// How one extraction run treats entries; unset hooks take the defaults
// (every entry wanted, existing files replaced, errors end the run).
// What an archive's own headers say an entry's data must be, for formats
// whose data the library does not check itself (stored RAR entries).
struct EntryDataCheck {
    int64_t size = 0;
    uint32_t crc = 0;
    bool hasCrc = false;
};

struct ExtractPlan {
    QStringList volumes;
    LaFormat format = LaFormat::Any;
    QString destination; // folder on disk
    std::function<bool(const LaEntryInfo &)> wanted;
    bool stopAfterFirstWanted = false;
    LaArchive::PasswordSource password;
    // Before a file is written; exists tells whether the target is there.
    std::function<WriteDecision(const LaEntryInfo &, const QString &target, bool exists)> beforeWrite;
    // Relative target below the destination in place of the entry's own
    // path (an output name given by the caller); must itself be safe.
    std::function<QString(const LaEntryInfo &)> targetName;
    std::function<void(const QString &target)> afterWrite;
    // A wanted entry failed (damage, encryption, refusal); true goes on with
    // the next entry.
    std::function<bool(const LaEntryInfo &, ProblemKind, const QString &problem)> onEntryProblem;
    // Called once for every wanted entry that is finished with (written,
    // skipped, or refused and passed over).
    std::function<void()> entryDone;
    std::function<bool()> stop;
    // By entry index, from the first entry on: a file whose size matches
    // and whose written data has another CRC is damaged.
    std::vector<EntryDataCheck> dataChecks;
};

struct ExtractReport {
    bool opened = false;
    int written = 0;        // files, folders and links made
    int wantedSeen = 0;
    int skipped = 0;        // wanted but skipped on request
    bool cancelled = false; // Cancel in a question, or the stop request
    bool damaged = false;   // the walk ended on an error
    QStringList problems;   // one line per refused or failed entry
    QString damage;         // libarchive's text for the walk's end
    bool lastOk = false;    // the last wanted entry was written or skipped cleanly
};

ExtractReport RunExtraction(const ExtractPlan &plan);

// How a listing in a worker process ended.
enum class WorkerListing {
    NotOpened,   // not an archive of the format
    Whole,       // every entry listed
    Damaged,     // the listing ended on an error (error says which)
    OverLimits,  // the archive asked for more memory or time than a listing may take
    Stopped,     // the user asked to stop
};

// Lists an archive in a child process whose memory and processor time are
// bounded, so that a small hostile file (a header claiming a hundred
// million entries) costs the program nothing but a message.  Each entry's
// path, size and date are handed to onEntry as they arrive.
WorkerListing ListInWorker(const QString &path, LaFormat format,
                           const std::function<void(const LaEntryInfo &)> &onEntry,
                           const std::function<bool()> &stop, QString *error);

// The text for a refused entry.
QString RefusedEntryText(const QString &entry);
QString EncryptedEntryText(const QString &entry);

} // namespace tamso
