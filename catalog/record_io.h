// Field-level reading and writing shared by the record files (catalogs of
// every format, favorites lists, search lists): texts with a 16-bit byte
// length, dynamic arrays with their descriptor, OLE dates, currency, and the
// format tag that opens each file.
//
// Format notes:
//  - text: u16 byte length, then the bytes (UTF-8 written).  A text longer
//    than 65,535 bytes is cut at a character boundary before its length is
//    written.  On reading, the texts of one file share one encoding: UTF-8
//    when every text of the file is valid UTF-8, otherwise Windows-1252 (a
//    Windows name such as "MÃ¼ller" happens to be valid UTF-8 on its own
//    and must still read as the Windows program wrote it).
//  - dynamic array: u16 number of dimensions; 0 for an array that was never
//    given elements (nothing follows); 1, then u32 element count and i32
//    lower bound 0, then the elements.  Other dimension counts and lower
//    bounds do not occur in our files and are refused.
//  - date: an OLE automation date (f64 days since 1899-12-30).
//  - currency: i64 holding the value times 10,000.
//  - format tag: a text (the magic, e.g. "TMF") and an i16 version.
#pragma once

#include "catalog/catalog_record.h"
#include "common/byte_cursor.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tamso {

// How the texts of one file are decoded.  A reader first reads with the
// UTF-8 rule, which notes any text that is not valid UTF-8; when one was,
// the whole file is read again with the Windows-1252 rule (ReadWithTextRule).
class RecordTextRule {
public:
    RecordTextRule() = default;
    static RecordTextRule Windows1252()
    {
        RecordTextRule rule;
        rule.m_windows1252 = true;
        return rule;
    }

    bool windows1252() const { return m_windows1252; }
    // True when a text read under the UTF-8 rule was not UTF-8: what was
    // read must be read again under Windows-1252.
    bool needsWindows1252() const { return m_sawNonUtf8 && !m_windows1252; }

    QString Decode(std::string_view bytes);
    // Notes a text that is not decoded now (it will be when shown).
    void Note(std::string_view bytes);

private:
    bool m_windows1252 = false;
    bool m_sawNonUtf8 = false;
};

// Runs read(rule) under the UTF-8 rule and, when a text was not UTF-8, once
// more under Windows-1252.  read must start afresh on each call.
template <typename Read>
bool ReadWithTextRule(Read &&read)
{
    RecordTextRule rule;
    if (!read(rule))
        return false;
    if (!rule.needsWindows1252())
        return true;
    RecordTextRule windows = RecordTextRule::Windows1252();
    return read(windows);
}

// Reads a text; an empty text leaves out as it was.
void ReadRecordText(ByteCursor &in, QString &out, RecordTextRule &rule);
// Reads a text field as raw bytes (enciphered passwords are not text).
QByteArray ReadRecordBytes(ByteCursor &in);
void WriteRecordText(ByteWriter &out, const QString &text);

// Reads an array descriptor.  count is 0 for an empty array.  Fails the
// cursor when the descriptor is malformed or count elements of at least
// minElementBytes each cannot follow.
bool ReadArrayHead(ByteCursor &in, std::size_t minElementBytes, uint32_t &count);
// Writes a descriptor; count 0 writes the never-given-elements form.
void WriteArrayHead(ByteWriter &out, std::size_t count);

bool ReadFormatTag(ByteCursor &in, QByteArray &magic, int16_t &version);
void WriteFormatTag(ByteWriter &out, const char *magic, int16_t version);

// Magic texts compare without regard to case ("tmf" opens like "TMF").
bool MagicIs(const QByteArray &magic, const char *expected);

bool IsWholeNumber(double v);
// Reads a date; a value no OLE date can hold (NaN, out of range) fails the
// cursor.
double ReadOleDate(ByteCursor &in);

// Currency holds the value times 10,000; sizes are whole bytes, rounded
// half to even should a fraction ever be stored.
int64_t CurrencyToBytes(int64_t raw);
int64_t BytesToCurrency(int64_t bytes);

// The folder array must be a tree: every path ends with the separator, no
// path repeats, and each folder's parent came before it (folder 0 is the
// root).  The folder tree and everything that indexes folders by position
// depend on it.  Paths compare exactly, also under a Windows root: folders
// of a case-sensitive network share may differ only in case.  Under a
// Windows root a parent spelt in other (ASCII) case still counts.  The Windows
// program stores a drive given as "E:" as a root without its backslash
// ("E:", then "E:\Fotos\"); such a root is taken as "E:\".
//
// FolderTreeCheck checks the stored paths one by one as a reader meets them
// (the bytes: the two encodings a file can hold map the separator bytes and
// nothing else to the separators, and each maps different bytes to
// different texts).  Paths added without copy must stay in memory while the
// check is used.
class FolderTreeCheck {
public:
    // Makes room for folders paths (as many as the array says, bounded by
    // the caller by the bytes they take).
    void Reserve(std::size_t folders);
    bool Add(std::string_view path, bool copy = false);

private:
    // Each folder is known by its parent's number and its name.  Folders
    // come in pre-order, so the parent is nearly always the folder before or
    // one of its ancestors (chain), found without looking anything up; and
    // the children of a folder mostly come sorted by name (by their bytes,
    // or letters without regard to case first), so a name that sorts after
    // its sibling before cannot repeat one.  Only what breaks
    // these patterns builds the table of all folders (open addressing, a
    // catalog can hold a hundred thousand folders checked on every search).
    struct Slot {
        uint32_t hash = 0;
        uint32_t id = 0; // 0: empty (the root is never in the table)
    };
    struct Entry {
        const char *name = nullptr;
        uint32_t size = 0;
        uint32_t parent = 0;
    };
    struct Link {
        std::size_t length; // of the ancestor's path
        uint32_t id;
        // Its children so far came in name order: their bytes, or ASCII
        // letters without regard to case first; the name of the last.
        bool bytesOrdered = false;
        bool lettersOrdered = false;
        std::string_view lastChild = {};
    };
    bool Find(uint32_t parent, std::string_view name, uint32_t hash, uint32_t &id) const;
    void Insert(Slot slot);
    void BuildTable();
    // The number of the folder path names exactly, or -1; fills chain.
    int64_t Lookup(std::string_view path, std::vector<Link> &chain) const;

    char m_separator = '/';
    bool m_first = true;
    std::string_view m_root;
    std::string_view m_previous; // the folder added last
    uint32_t m_next = 0;
    std::vector<Link> m_chain; // the last folder added and its ancestors
    std::vector<Link> m_scratch;
    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries; // by number
    std::size_t m_count = 0;
    bool m_table = false; // m_slots holds every folder
    // Windows style: the paths in ASCII lower case and their numbers.
    std::unordered_map<std::string, uint32_t> m_folded;
    // Copies of the paths added with copy.
    std::string_view Own(std::string_view path, char appended = 0);
    std::vector<std::unique_ptr<char[]>> m_ownedBlocks;
    std::size_t m_ownedUsed = 0;
};

bool FoldersFormTree(const std::vector<FolderEntry> &folders);

// True for a Windows drive root stored without its backslash ("E:").
bool IsBareDriveRoot(QStringView path);
bool IsBareDriveRoot(std::string_view path);

// The root path as the program uses it: "E:" becomes "E:\\".
void CompleteRootPath(QString &root);

} // namespace tamso
