/*
 * Reads and writes the basic fields of the record files and checks that stored folder paths form a
 * tree. Readers take their values from a ByteCursor and report bad input by failing it, so its
 * ok() decides whether a returned value counts. Texts go through a RecordTextRule, which remembers
 * whether one was not valid UTF-8. FolderTreeCheck::Add must get the paths in file order, root
 * first; it finds the parent through the chain of recent ancestors and proves names new by their
 * sort order, and turns to a hash table only where those shortcuts fail.
 */
#include "catalog/record_io.h"

#include "catalog/ole_date.h"
#include "platform/path_style.h"
#include "platform/text_codec.h"

#include <QSet>

#include <algorithm>
#include <bit>
#include <cstring>

#include <cmath>
#include <limits>

namespace tamso {

namespace {

// Eight bytes at a time: a catalog's texts are mostly short ASCII names.
bool AsciiOnly(std::string_view bytes)
{
    const char *p = bytes.data();
    std::size_t n = bytes.size();
    // Collects the bits of every byte and tests once at the end: a byte of 0x80 or more leaves its
    // top bit set. The last one to seven bytes gather in the lowest byte, and an empty text
    // passes.
    uint64_t high = 0;
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        high |= word;
    }
    for (; n > 0; ++p, --n)
        high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ULL) == 0;
}

} // namespace

QString RecordTextRule::Decode(std::string_view bytes)
{
    if (m_windows1252)
        return DecodeRecordTextAs(bytes, true);
    bool wasUtf8 = true;
    QString text = DecodeRecordText(bytes, wasUtf8);
    // Once set, the note stays for the rest of the reading. The text returned is then provisional,
    // since ReadWithTextRule reads the file again.
    m_sawNonUtf8 = m_sawNonUtf8 || !wasUtf8;
    return text;
}

void RecordTextRule::Note(std::string_view bytes)
{
    if (!m_windows1252 && !m_sawNonUtf8 && !AsciiOnly(bytes) && !IsValidUtf8(bytes))
        m_sawNonUtf8 = true;
}

void ReadRecordText(ByteCursor &in, QString &out, RecordTextRule &rule)
{
    const uint16_t length = in.U16();
    if (length == 0)
        return;
    const std::string_view bytes = in.Bytes(length);
    if (in.ok())
        out = rule.Decode(bytes);
}

// An empty result can mean length zero or a failed read; only the cursor tells them apart.
QByteArray ReadRecordBytes(ByteCursor &in)
{
    const uint16_t length = in.U16();
    const std::string_view bytes = in.Bytes(length);
    if (!in.ok())
        return QByteArray();
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void WriteRecordText(ByteWriter &out, const QString &text)
{
    const qsizetype n = text.size();
    if (n == 0) {
        out.U16(0);
        return;
    }
    // Most names are ASCII: copy them straight in, without a temporary.
    if (n <= static_cast<qsizetype>(kMaxRecordTextBytes)) {
        const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
        qsizetype i = 0;
        // Below 0x80 one character is one UTF-8 byte, so n is also the byte length. A single other
        // character sends the whole text to the encoder below.
        while (i < n && chars[i] < 0x80)
            ++i;
        if (i == n) {
            out.U16(static_cast<uint16_t>(n));
            QByteArray &buffer = out.Target();
            const qsizetype at = buffer.size();
            buffer.resize(at + n);
            // Taken after the resize, which may move the buffer.
            char *dst = buffer.data() + at;
            for (qsizetype k = 0; k < n; ++k)
                dst[k] = static_cast<char>(chars[k]);
            return;
        }
    }
    const QByteArray bytes = EncodeRecordText(text);
    out.U16(static_cast<uint16_t>(bytes.size()));
    out.Bytes(bytes);
}

bool ReadArrayHead(ByteCursor &in, std::size_t minElementBytes, uint32_t &count)
{
    count = 0;
    const uint16_t dims = in.U16();
    if (dims == 0)
        return in.ok();
    if (dims != 1) {
        in.Fail();
        return false;
    }
    count = in.U32();
    const int32_t lowerBound = in.I32();
    // The count is tested against the bytes left before it is handed out, so a damaged file cannot
    // make a reader prepare for billions of elements. On failure it goes back to 0.
    if (!in.ok() || lowerBound != 0 || !in.FitsCount(count, minElementBytes)) {
        count = 0;
        in.Fail();
        return false;
    }
    return true;
}

void WriteArrayHead(ByteWriter &out, std::size_t count)
{
    if (count == 0) {
        out.U16(0);
        return;
    }
    out.U16(1);
    out.U32(static_cast<uint32_t>(count));
    out.I32(0);
}

bool ReadFormatTag(ByteCursor &in, QByteArray &magic, int16_t &version)
{
    const uint16_t length = in.U16();
    const std::string_view bytes = in.Bytes(length);
    version = in.I16();
    if (!in.ok())
        return false;
    magic = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
}

void WriteFormatTag(ByteWriter &out, const char *magic, int16_t version)
{
    const std::string_view m(magic);
    out.U16(static_cast<uint16_t>(m.size()));
    out.Bytes(m);
    out.I16(version);
}

bool MagicIs(const QByteArray &magic, const char *expected)
{
    return magic.compare(QByteArray(expected), Qt::CaseInsensitive) == 0;
}

bool IsWholeNumber(double v)
{
    // Infinity equals its own floor, so it has to be excluded separately.
    return std::isfinite(v) && v == std::floor(v);
}

double ReadOleDate(ByteCursor &in)
{
    const double date = in.F64();
    if (!IsValidOleDate(date))
        in.Fail();
    return date;
}

int64_t CurrencyToBytes(int64_t raw)
{
    // Division truncates toward zero, so a negative remainder is moved up to make whole the floor.
    // Halves go to the even number: 25000 gives 2 and 35000 gives 4, while -15000 becomes whole -2
    // with rest 5000 and stays -2.
    int64_t whole = raw / 10000;
    int64_t rest = raw % 10000;
    if (rest < 0) {
        rest += 10000;
        --whole;
    }
    if (rest > 5000 || (rest == 5000 && (whole & 1)))
        ++whole;
    return whole;
}

int64_t BytesToCurrency(int64_t bytes)
{
    // Values beyond 922,337,203,685,477 bytes are clamped, because multiplying them by 10,000
    // would overflow.
    constexpr int64_t most = std::numeric_limits<int64_t>::max() / 10000;
    if (bytes > most)
        bytes = most;
    if (bytes < -most)
        bytes = -most;
    return bytes * 10000;
}

bool IsBareDriveRoot(QStringView path)
{
    return path.size() == 2 && path[1] == u':' && path[0].unicode() < 0x80 && path[0].isLetter();
}

bool IsBareDriveRoot(std::string_view path)
{
    const auto c = path.empty() ? 0 : static_cast<unsigned char>(path[0]) | 0x20;
    return path.size() == 2 && path[1] == ':' && c >= 'a' && c <= 'z';
}

void CompleteRootPath(QString &root)
{
    if (IsBareDriveRoot(QStringView(root)))
        root += u'\\';
}

namespace {

std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace

namespace {

// True when name sorts after before with ASCII letters compared without
// regard to case, then by their bytes.
bool NameAfterIgnoringCase(std::string_view name, std::string_view before)
{
    const std::size_t n = std::min(name.size(), before.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned a = static_cast<unsigned char>(name[i]);
        unsigned b = static_cast<unsigned char>(before[i]);
        if (a - 'A' < 26u)
            a += 32;
        if (b - 'A' < 26u)
            b += 32;
        if (a != b)
            return a > b;
    }
    if (name.size() != before.size())
        return name.size() > before.size();
    // Equal names give false, which matters to Add: a repeated name never counts as sorted after
    // the last one.
    return name > before;
}

inline uint32_t NameHash(uint32_t parent, std::string_view name)
{
    uint64_t h = (0x9E3779B97F4A7C15ull ^ name.size()) + parent * 0xD6E8FEB86659FD93ull;
    const char *p = name.data();
    std::size_t n = name.size();
    uint64_t word;
    // Leaves up to eight bytes for the step below, which pads them with zeros. The length in the
    // starting value tells apart names that the padding would make alike.
    for (; n > 8; p += 8, n -= 8) {
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    word = 0;
    for (std::size_t k = 0; k < n; ++k)
        word |= uint64_t(static_cast<unsigned char>(p[k])) << (8 * k);
    h = (h ^ word) * 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

} // namespace

void FolderTreeCheck::Reserve(std::size_t folders)
{
    m_entries.reserve(folders);
}

void FolderTreeCheck::BuildTable()
{
    if (m_table)
        return;
    m_table = true;
    // The size must be a power of two for the masking in Find and Insert. It follows the room
    // reserved: a capacity of 1,000 gives 2,000, rounded up to 2,048. The root is left out below,
    // as id 0 marks an empty slot.
    m_slots.assign(std::bit_ceil(std::max<std::size_t>(64, m_entries.capacity() * 2)), Slot{});
    for (uint32_t id = 1; id < m_entries.size(); ++id) {
        const Entry &e = m_entries[id];
        Insert(Slot{NameHash(e.parent, std::string_view(e.name, e.size)), id});
    }
}

bool FolderTreeCheck::Find(uint32_t parent, std::string_view name, uint32_t hash, uint32_t &id) const
{
    if (m_slots.empty())
        return false;
    const std::size_t mask = m_slots.size() - 1;
    // Probing ends because Insert keeps at least half of the slots empty.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot slot = m_slots[i];
        if (slot.id == 0)
            return false;
        if (slot.hash != hash)
            continue;
        const Entry &e = m_entries[slot.id];
        if (e.parent == parent && e.size == name.size() && std::memcmp(e.name, name.data(), name.size()) == 0) {
            id = slot.id;
            return true;
        }
    }
}

void FolderTreeCheck::Insert(Slot slot)
{
    // 64 slots hold 32 folders; the next one doubles the table. The entries are placed anew since
    // the mask changes. Duplicates are not looked for here: Add has ruled them out before.
    if ((m_count + 1) * 2 > m_slots.size()) {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
        m_count = 0;
        for (const Slot s : old)
            if (s.id != 0)
                Insert(s);
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (m_slots[i].id != 0)
        i = (i + 1) & mask;
    m_slots[i] = slot;
    ++m_count;
}

int64_t FolderTreeCheck::Lookup(std::string_view path, std::vector<Link> &chain) const
{
    chain.clear();
    if (!path.starts_with(m_root))
        return -1;
    uint32_t id = 0;
    // The links come without knowledge of the sort order, so children added under them go through
    // the table.
    chain.push_back(Link{m_root.size(), 0, false, false, {}});
    std::size_t at = m_root.size();
    while (at < path.size()) {
        const std::size_t end = path.find(m_separator, at);
        if (end == std::string_view::npos)
            return -1;
        const std::string_view name = path.substr(at, end - at);
        // Find takes the parent by value, so id can serve as input and output: each step goes down
        // from the folder just found.
        if (!Find(id, name, NameHash(id, name), id))
            return -1;
        at = end + 1;
        chain.push_back(Link{at, id, false, false, {}});
    }
    return id;
}

std::string_view FolderTreeCheck::Own(std::string_view path, char appended)
{
    // The paths copied are kept in blocks, not one allocation each: a
    // catalog can hold a hundred thousand folders.
    constexpr std::size_t kBlockBytes = std::size_t(64) << 10;
    const std::size_t size = path.size() + (appended ? 1 : 0);
    if (m_ownedBlocks.empty() || kBlockBytes - m_ownedUsed < size) {
        // Blocks do not move when the vector grows, so views into them stay valid. A path longer
        // than 64 KiB gets a block of its own, which is then marked full.
        m_ownedBlocks.emplace_back(new char[std::max(size, kBlockBytes)]);
        m_ownedUsed = 0;
    }
    char *at = m_ownedBlocks.back().get() + m_ownedUsed;
    std::memcpy(at, path.data(), path.size());
    if (appended)
        at[path.size()] = appended;
    m_ownedUsed = size > kBlockBytes ? kBlockBytes : m_ownedUsed + size;
    return {at, size};
}

bool FolderTreeCheck::Add(std::string_view path, bool copy)
{
    if (m_first) {
        m_first = false;
        const bool windows = IsBareDriveRoot(path.substr(0, 2)) || path.starts_with("\\\\");
        m_separator = windows ? '\\' : '/';
        if (IsBareDriveRoot(path)) {
            path = Own(path, '\\');
            copy = false;
        }
        if (path.empty() || path.back() != m_separator)
            return false;
        if (copy)
            path = Own(path);
        m_root = path;
        m_previous = path;
        m_next = 1;
        m_entries.push_back(Entry{path.data(), 0, 0});
        m_chain.assign(1, Link{path.size(), 0, true, true, {}});
        if (windows)
            m_folded.emplace(AsciiLower(path), 0);
        return true;
    }
    if (path.size() < 2 || path.back() != m_separator || path.size() > UINT32_MAX)
        return false;
    if (copy)
        path = Own(path);
    // The search starts before the closing separator: "/a/b/" is cut at 2, so the parent is "/a/"
    // and the name "b".
    const std::size_t cut = path.rfind(m_separator, path.size() - 2);
    if (cut == std::string_view::npos)
        return false;
    const std::size_t parentLength = cut + 1;
    const std::string_view name = path.substr(parentLength, path.size() - parentLength - 1);
    const bool windows = m_separator == '\\';

    // The parent: the folder before or one of its ancestors, else looked
    // up by its path, else (Windows style) in other case.
    int64_t parent = -1;
    Link *level = nullptr; // the parent's link in the chain
    if (parentLength <= m_previous.size() && std::memcmp(path.data(), m_previous.data(), parentLength) == 0) {
        // Lengths grow along the chain, so the walk back can stop early. After "/a/b/" the path
        // "/a/c/" finds the link of length 3.
        for (std::size_t k = m_chain.size(); k-- > 0 && m_chain[k].length >= parentLength;) {
            if (m_chain[k].length == parentLength) {
                parent = m_chain[k].id;
                level = &m_chain[k];
                break;
            }
        }
    }
    if (parent < 0) {
        BuildTable();
        parent = Lookup(path.substr(0, parentLength), m_scratch);
    }
    if (parent < 0 && windows) {
        const auto it = m_folded.find(AsciiLower(path.substr(0, parentLength)));
        if (it == m_folded.end())
            return false;
        parent = it->second;
        // Lookup may have left part of a chain here. Clearing it makes the new chain start with
        // this folder alone.
        m_scratch.clear();
    }
    if (parent < 0)
        return false;
    const auto parentId = static_cast<uint32_t>(parent);
    // A null pointer, not an empty text, means that no child has been noted yet.
    const bool first = level && level->lastChild.data() == nullptr;
    // A name greater than the last of a sorted row differs from all before it. Two orders are
    // followed: "a" then "B" breaks the byte order but keeps the letter order. An order once
    // broken stays broken for that link.
    const bool bytesOrdered = level && level->bytesOrdered && (first || name > level->lastChild);
    const bool lettersOrdered =
        level && level->lettersOrdered && (first || NameAfterIgnoringCase(name, level->lastChild));
    const bool inOrder = bytesOrdered || lettersOrdered;
    if (!inOrder)
        BuildTable();
    uint32_t found = 0;
    const uint32_t hash = m_table ? NameHash(parentId, name) : 0;
    if (!inOrder && Find(parentId, name, hash, found))
        return false;
    const uint32_t id = m_next++;
    m_entries.push_back(Entry{name.data(), static_cast<uint32_t>(name.size()), parentId});
    if (m_table)
        Insert(Slot{hash, id});
    // The parent's link lies in m_chain, so it is updated before the push_back below, which may
    // move the links.
    if (level) {
        level->bytesOrdered = bytesOrdered;
        level->lettersOrdered = lettersOrdered;
        level->lastChild = name;
        while (m_chain.back().length > parentLength)
            m_chain.pop_back();
    } else {
        m_chain.swap(m_scratch);
    }
    m_chain.push_back(Link{path.size(), id, true, true, {}});
    m_previous = path;
    // emplace keeps an existing entry, so of folders that differ only in case the earliest serves
    // as parent for other spellings.
    if (windows)
        m_folded.emplace(AsciiLower(path), id);
    return true;
}

bool FoldersFormTree(const std::vector<FolderEntry> &folders)
{
    if (folders.empty())
        return false;
    FolderTreeCheck check;
    for (const FolderEntry &folder : folders) {
        // The encoded bytes last for one round only, hence the request for a copy.
        const QByteArray bytes = EncodeRecordText(folder.path);
        if (!check.Add(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), true))
            return false;
    }
    return true;
}

} // namespace tamso
