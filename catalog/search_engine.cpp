#include "catalog/search_engine.h"
#include "common/date_time_text.h"

#include "catalog/catalog_file.h"
#include "catalog/ole_date.h"
#include "catalog/record_io.h"
#include "common/services.h"
#include "common/file_dialogs.h"
#include "common/path_helpers.h"
#include "common/shell_ops.h"
#include "common/size_text.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QDateTime>
#include <QStringEncoder>
#include <QHash>
#include <QStringList>

#include <bit>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <optional>
#include <cstring>
#include <limits>
#include <memory>

namespace tamso {

namespace {

// An OLE date's day and time: the integer part counts days from 1899-12-30
// and the fraction is the time of day even for negative dates, so -1.25 is
// 1899-12-29 06:00, later than -1.0.  This maps a date onto a line.
double Linear(double oleDate)
{
    const double day = std::trunc(oleDate);
    return day + std::fabs(oleDate - day);
}

QString DateCell(double oleDate, const QLocale &locale)
{
    // The stored date and time as they are: no local time is made of them,
    // which would ask the system's time zone for every cell.
    QDate day;
    QTime time;
    if (!OleDateParts(oleDate, day, time))
        return QString();
    return DateTimeText(day, time, locale);
}

// A picture date in one of the forms "yyyy/MM/dd HH:mm:ss",
// "yyyy:MM:dd HH:mm:ss" and "yyyy-MM-dd HH:mm:ss", every field with all its
// digits: the date and time it gives (invalid when a field is out of range).
// Nothing when the text has another shape.
std::optional<QDateTime> FixedFormPictureDate(QStringView text)
{
    if (text.size() != 19)
        return std::nullopt;
    const QChar separator = text[4];
    if ((separator != u'/' && separator != u':' && separator != u'-') || text[7] != separator || text[10] != u' '
        || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    auto number = [&](int at, int digits, int *value) {
        *value = 0;
        for (int i = at; i < at + digits; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            *value = *value * 10 + (c - u'0');
        }
        return true;
    };
    int year, month, day, hour, minute, second;
    if (!number(0, 4, &year) || !number(5, 2, &month) || !number(8, 2, &day) || !number(11, 2, &hour)
        || !number(14, 2, &minute) || !number(17, 2, &second))
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

class NoProgress final : public SearchProgress {
public:
    void SetFolderRange(int) override {}
    void SetFolder(int) override {}
    bool ShouldStop() override { return false; }
};

} // namespace

bool MatchSizeFilter(const SizeFilter &filter, int64_t bytes)
{
    const int64_t kb = bytes / 1024;
    switch (filter.kind) {
    case kFilterAny: return true;
    case kFilterEqual: return kb == filter.bound1KB;
    case kFilterAtLeast: return kb >= filter.bound1KB;
    case kFilterAtMost: return kb <= filter.bound1KB;
    case kFilterBetween: return kb >= filter.bound1KB && kb <= filter.bound2KB;
    default: return false;
    }
}

bool MatchDateFilter(const DateFilter &filter, double oleDate)
{
    if (filter.kind == kFilterAny)
        return true;
    if (!std::isfinite(oleDate))
        return false;
    const double at = Linear(oleDate);
    switch (filter.kind) {
    case kFilterEqual: return std::trunc(oleDate) == std::trunc(filter.bound1);
    case kFilterAtLeast: return at >= Linear(filter.bound1);
    case kFilterAtMost: return at <= Linear(filter.bound1);
    case kFilterBetween: return at >= Linear(filter.bound1) && at <= Linear(filter.bound2);
    default: return false;
    }
}

namespace {

// The walk below reads a million fields per search: a cursor of its own,
// inlined, with one bound check per field and a sticky failure like
// ByteCursor's.
struct WalkCursor {
    const unsigned char *p;
    const unsigned char *end;
    bool ok = true;
    std::size_t beyond = 0; // bytes of the body after end, not yet held

    bool Need(std::size_t n)
    {
        if (ok && static_cast<std::size_t>(end - p) >= n)
            return true;
        ok = false;
        return false;
    }
    std::string_view Text()
    {
        if (!Need(2))
            return {};
        const std::size_t n = static_cast<std::size_t>(p[0]) | (static_cast<std::size_t>(p[1]) << 8);
        p += 2;
        if (!Need(n))
            return {};
        std::string_view v(reinterpret_cast<const char *>(p), n);
        p += n;
        return v;
    }
    template <typename T>
    T Read()
    {
        T v{};
        if (Need(sizeof(T))) {
            std::memcpy(&v, p, sizeof(T)); // the files are little-endian, like this machine
            p += sizeof(T);
        }
        return v;
    }
    void Skip(std::size_t n)
    {
        if (Need(n))
            p += n;
    }
    // An array descriptor: 0 dimensions, or 1 with a count whose elements of
    // at least minBytes each can still follow and a lower bound of 0.
    bool ArrayHead(std::size_t minBytes, uint32_t &count)
    {
        count = 0;
        const uint16_t dims = Read<uint16_t>();
        if (!ok || dims == 0)
            return ok;
        const uint32_t n = Read<uint32_t>();
        const int32_t lower = Read<int32_t>();
        if (!ok || dims != 1 || lower != 0 || n > (static_cast<std::size_t>(end - p) + beyond) / minBytes) {
            ok = false;
            return false;
        }
        count = n;
        return true;
    }
};

static_assert(std::endian::native == std::endian::little, "record fields are read in place");

constexpr unsigned char kZeroes[16] = {};
constexpr std::string_view kNoTexts[7];

QString Text(std::string_view bytes, bool windows1252)
{
    return DecodeRecordTextAs(bytes, windows1252);
}

// NotUtf8: a text is not UTF-8, so every text of the catalog is
// Windows-1252 and the walk must start again under that rule.
enum class WalkEnd { Done, Stopped, Damaged, NotUtf8 };

inline bool ValidDateAt(const unsigned char *p)
{
    double date;
    std::memcpy(&date, p, sizeof date);
    return IsValidOleDate(date);
}

// True when the name of n bytes at p is ASCII.  At least 34 bytes must be
// readable from p (the rest of the entry follows the name), so names of up
// to 32 bytes, most of them, are tested in two vector loads.
[[gnu::always_inline]] inline bool AsciiName(const unsigned char *p, std::size_t n)
{
#ifdef __SSE2__
    if (n <= 32) {
        const auto low = static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))));
        const auto high =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16))));
        const uint64_t within = (uint64_t(1) << n) - 1;
        return ((low | (high << 16)) & within) == 0;
    }
#endif
    return IsAsciiBytes({reinterpret_cast<const char *>(p), n});
}

// The entry at p, when it is a common one: a name and a size and nothing
// else.  It is one when its lengths lie within end, the sixteen zero bytes
// say that no other text and no archive entry follow, and its date is valid.
struct PlainEntry {
    const unsigned char *next; // just past it
    std::size_t nameBytes;
    std::size_t sizeBytes;
};

[[gnu::always_inline]] inline bool PlainEntryAt(const unsigned char *p, const unsigned char *end, PlainEntry &e)
{
    const std::size_t room = static_cast<std::size_t>(end - p);
    if (room < 44)
        return false;
    e.nameBytes = p[0] | std::size_t(p[1]) << 8;
    if (room < e.nameBytes + 44)
        return false;
    const unsigned char *sizeAt = p + 2 + e.nameBytes;
    e.sizeBytes = sizeAt[0] | std::size_t(sizeAt[1]) << 8;
    const std::size_t whole = e.nameBytes + e.sizeBytes + 44;
    if (room < whole)
        return false;
    e.next = p + whole;
    uint64_t rest[2];
    std::memcpy(rest, e.next - 32, 16);
    return (rest[0] | rest[1]) == 0 && ValidDateAt(e.next - 40);
}

// Passes over a run of the common entries, each a name and a size and
// nothing else, none of which holds a literal of the query before limit
// (where one occurs next), and at most most of them: at moves past them and
// their number is returned.  Such an entry is checked here as the walk
// checks any entry (its lengths within the body, the sixteen zero bytes
// that say that no other text and no archive entry follow, a valid date),
// and its name must be ASCII (kAscii 1), or its name, size length and size
// as one run (kAscii 2): other text could still match, or not be UTF-8.
// The first entry that fails any of these ends the run; the walk then takes
// it the long way.
template <int kAscii>
uint32_t SkipPlainEntries(const unsigned char *&at, const unsigned char *end, const unsigned char *limit,
                          uint32_t most)
{
    const unsigned char *p = at;
    uint32_t k = 0;
    for (; k < most; ++k) {
        PlainEntry e;
        if (!PlainEntryAt(p, end, e) || e.next - 16 > limit)
            break;
        const std::size_t nameBytes = e.nameBytes, sizeBytes = e.sizeBytes;
        const unsigned char *next = e.next;
        if constexpr (kAscii == 1) {
            if (!AsciiName(p + 2, nameBytes))
                break;
        } else if constexpr (kAscii == 2) {
            if (!AsciiName(p + 2, nameBytes + 2 + sizeBytes))
                break;
        }
        p = next;
    }
    at = p;
    return k;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TAMSO_SKIP_AVX2 1

const bool kSkipWithAvx2 = __builtin_cpu_supports("avx2");

// The same over thirty-two bytes at a time, for a query of one literal,
// without looking for it ahead in the whole body: a common entry is passed
// over unless its name holds the literal (kNamed: file names are searched;
// else a common entry cannot match at all).  Its first, middle and last
// bytes are compared at every place of names of up to 31 bytes more than
// the literal, which most names are, in three vector loads; longer names
// are searched in full.  Every load stays inside the entry, whose date and
// 32 bytes of fixed fields follow the name and size.
template <int kAscii, bool kNamed>
__attribute__((target("avx2"))) uint32_t SkipPlainEntriesAvx2(const unsigned char *&at, const unsigned char *end,
                                                              std::string_view literal, uint32_t most)
{
    const std::size_t m = literal.size();
    const std::size_t mid = m / 2;
    const auto first = static_cast<unsigned char>(literal[0]);
    const auto middle = static_cast<unsigned char>(literal[mid]);
    const auto final = static_cast<unsigned char>(literal[m - 1]);
    const __m256i firstWanted = _mm256_set1_epi8(static_cast<char>(first));
    const __m256i middleWanted = _mm256_set1_epi8(static_cast<char>(middle));
    const __m256i finalWanted = _mm256_set1_epi8(static_cast<char>(final));
    // Letters are compared with their case bit set.
    const __m256i firstBit = _mm256_set1_epi8(first >= 'a' && first <= 'z' ? 0x20 : 0);
    const __m256i middleBit = _mm256_set1_epi8(middle >= 'a' && middle <= 'z' ? 0x20 : 0);
    const __m256i finalBit = _mm256_set1_epi8(final >= 'a' && final <= 'z' ? 0x20 : 0);
    const unsigned char *p = at;
    uint32_t k = 0;
    for (; k < most; ++k) {
        PlainEntry e;
        if (!PlainEntryAt(p, end, e))
            break;
        const std::size_t nameBytes = e.nameBytes, sizeBytes = e.sizeBytes;
        const unsigned char *next = e.next;
        const unsigned char *name = p + 2;
        const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(name));
        if constexpr (kAscii != 0) {
            const std::size_t run = kAscii == 2 ? nameBytes + 2 + sizeBytes : nameBytes;
            if (run <= 32) {
                const uint64_t within = (uint64_t(1) << run) - 1;
                if ((static_cast<uint32_t>(_mm256_movemask_epi8(head)) & within) != 0)
                    break;
            } else if (!IsAsciiBytes({reinterpret_cast<const char *>(name), run})) {
                break;
            }
        }
        if constexpr (kNamed) {
            if (nameBytes >= m) {
                const std::size_t places = nameBytes - m + 1;
                if (places > 32) {
                    if (FindFoldedAscii(name, name + nameBytes, literal) != name + nameBytes)
                        break;
                } else {
                    const __m256i a = _mm256_cmpeq_epi8(_mm256_or_si256(head, firstBit), firstWanted);
                    const __m256i b = _mm256_cmpeq_epi8(
                        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(name + m - 1)), finalBit),
                        finalWanted);
                    const __m256i c = _mm256_cmpeq_epi8(
                        _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(name + mid)), middleBit),
                        middleWanted);
                    auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(_mm256_and_si256(a, b), c)))
                        & static_cast<uint32_t>((uint64_t(1) << places) - 1);
                    bool holds = false;
                    for (; mask != 0 && !holds; mask &= mask - 1)
                        holds = FindFoldedAscii(name + std::countr_zero(mask), name + std::countr_zero(mask) + m, literal)
                            != name + std::countr_zero(mask) + m;
                    if (holds)
                        break;
                }
            }
        }
        p = next;
    }
    at = p;
    return k;
}
#endif

// The bytes of a body as the walk reads them: held whole in memory, or a
// window onto its stream that moves on as the walk asks for more.
class BodyBytes {
public:
    explicit BodyBytes(const QByteArray &whole) : m_whole(&whole) {}
    explicit BodyBytes(ZlibExpander &stream) : m_stream(&stream) {}
    bool streamed() const { return m_stream != nullptr; }
    const unsigned char *begin() const
    {
        return m_stream ? m_stream->begin() : reinterpret_cast<const unsigned char *>(m_whole->constData());
    }
    const unsigned char *end() const { return m_stream ? m_stream->end() : begin() + m_whole->size(); }
    std::size_t left() const { return m_stream ? static_cast<std::size_t>(m_stream->left()) : 0; }
    // The window moves on when fewer bytes than this are left in it at the
    // start of a folder or an entry (a quarter of a small window, so that a
    // test's window of a few dozen bytes is moved on in every way).
    std::ptrdiff_t lowWater() const
    {
        return m_stream ? static_cast<std::ptrdiff_t>(std::min<std::size_t>(4096, m_stream->firstWindow() / 4)) : 0;
    }
    // See ZlibExpander: keep becomes begin().
    bool More(const unsigned char *keep) { return m_stream && m_stream->More(keep); }
    bool Restart() { return !m_stream || m_stream->Restart(); }
    // True when the rest of the body is whole (its stream's length and sum).
    bool Finish() { return !m_stream || m_stream->Finish(); }

private:
    const QByteArray *m_whole = nullptr;
    ZlibExpander *m_stream = nullptr;
};

// Searches a serialised record (the expanded body of a catalog file) as it
// lies in memory, or as its stream expands.  Most entries are passed over
// without decoding anything: when every group of the query has a plain
// ASCII term, the next place each such term occurs in the body is found
// with vector code (or, for a query of one such term, each common entry's
// name is tested for it as it is passed), and only the entries holding one
// (or holding non-ASCII text, which could match through case folding or
// composition) are tested in full.  A match keeps its stored fields in
// hits; the rows point into them.
//
// The walk accepts exactly what the catalog reader accepts (the same
// lengths, dates, folder tree and count of folders), so a catalog that
// cannot be opened adds no rows, and no row is made of bytes from the wrong
// fields.  Under the UTF-8 rule every text is checked on the way: the
// first that is not UTF-8 ends the walk with NotUtf8.
//
// A streamed body is read through a window.  Whatever runs past the window
// (a header, a folder's head, an entry) is read again once the window has
// moved on to hold it from its first byte; only the folder's path is kept
// from before, copied.
WalkEnd SearchSerialisedRecord(BodyBytes &body, const CatalogHeader &header, SearchHits &hits,
                               const SearchRequest &request, const QueryMatcher &matcher,
                               std::vector<SearchResultRow> &found, SearchProgress &p)
{
    const unsigned char *bodyEnd = body.end();
    const std::ptrdiff_t lowWater = body.lowWater();
    WalkCursor in{body.begin(), bodyEnd};
    in.beyond = body.left();
    const bool windows1252 = hits.windows1252;
    auto isText = [windows1252](std::string_view bytes) {
        return windows1252 || IsAsciiBytes(bytes) || IsValidUtf8(bytes);
    };
    std::vector<std::string> literals;
    const bool prefiltered = matcher.GroupLiterals(literals);
    const bool literalsDecide = prefiltered && matcher.LiteralsDecide();
    std::vector<const unsigned char *> nextAt(literals.size(), nullptr);
    std::string_view folderBytes; // the path of the folder being walked
    bool folderBytesHeld = false;  // it lies in the window
    std::string folderPath;       // or here, once the window moved on
    // Moves the window on, keeping the bytes from keep, and reads on from
    // there.  False when the body cannot give more.
    auto moveOn = [&](const unsigned char *keep) {
        if (in.beyond == 0)
            return false;
        if (folderBytesHeld) {
            folderPath.assign(folderBytes);
            folderBytes = folderPath;
            folderBytesHeld = false;
        }
        const bool more = body.More(keep);
        in.p = body.begin();
        in.end = bodyEnd = body.end();
        in.beyond = body.left();
        in.ok = true;
        std::fill(nextAt.begin(), nextAt.end(), nullptr);
        return more;
    };
    // Read past the window: it moves on and the piece is read again.
    auto cutByWindow = [&] { return !in.ok && in.beyond > 0; };

    // The header inside the body repeats the outer one, which counts.
    uint32_t folderCount = 0;
    bool headIsText = true;
    bool headArray = false;
    for (const unsigned char *headAt = in.p;; headAt = in.p) {
        headIsText = true;
        in.Skip(4);
        for (int i = 0; i < 7; ++i)
            headIsText = isText(in.Text()) && headIsText;
        in.Skip(16);
        headIsText = isText(in.Text()) && headIsText;
        in.Text(); // the password: enciphered bytes
        headArray = in.ArrayHead(14, folderCount);
        if (!cutByWindow())
            break;
        if (!moveOn(headAt))
            return WalkEnd::Damaged;
    }
    if (!in.ok)
        return WalkEnd::Damaged;
    if (!headIsText)
        return WalkEnd::NotUtf8;
    if (!headArray || folderCount == 0)
        return WalkEnd::Damaged;
    if (!IsWholeNumber(header.lastFolderIndex) || header.lastFolderIndex != static_cast<double>(folderCount) - 1
        || !std::isfinite(header.fileCount))
        return WalkEnd::Damaged;
    FolderTreeCheck tree;
    tree.Reserve(std::min<uint32_t>(folderCount, 1 << 17));
    p.SetFolderRange(static_cast<int>(folderCount) - 1);
    p.SetFolder(0);
    const bool foldersPossible = request.size.kind == kFilterAny;
    const bool sizeFiltered = request.size.kind != kFilterAny;
    const bool dateFiltered = request.date.kind != kFilterAny;
    const bool inFileName = request.inFileName;
    const bool inComment = request.inComment;
    const bool inArchive = request.inArchive;
    const bool inMp3 = request.inMp3;
    SearchHits &store = hits;
    // The rows made here are counted among the holders of the hits once,
    // when the walk ends, however it ends: no row is let go of before.
    struct CountRows {
        const SearchHits &hits;
        const std::vector<SearchResultRow> &found;
        const std::size_t before;
        ~CountRows() { HoldHits(&hits, found.size() - before); }
    } countRows{hits, found, found.size()};
    // Could the entry at [from, to) match?  Only when a literal occurs in it.
    auto mayHold = [&](const unsigned char *from, const unsigned char *to) {
        bool any = false;
        for (std::size_t g = 0; g < literals.size(); ++g) {
            if (nextAt[g] < from)
                nextAt[g] = FindFoldedAscii(from, bodyEnd, literals[g]);
            any = any || nextAt[g] < to;
        }
        return any;
    };
    std::string_view moreTexts[7];
#ifdef TAMSO_SKIP_AVX2
    // Runs of common entries are passed over testing each name for the one
    // literal, rather than looking for it ahead in the body.
    bool namesTested = kSkipWithAvx2 && literals.size() == 1;
    uint32_t shortRuns = 0;
#endif

    for (uint32_t f = 0; f < folderCount; ++f) {
        if (p.ShouldStop())
            return WalkEnd::Stopped;
        p.SetFolder(static_cast<int>(f));
        if (in.beyond > 0 && bodyEnd - in.p < lowWater && !moveOn(in.p))
            return WalkEnd::Damaged;
        double folderDate = 0;
        const unsigned char *folderCommentAt = nullptr;
        std::string_view folderComment;
        uint32_t fileCount = 0;
        bool fileArray = false;
        for (const unsigned char *folderAt = in.p;; folderAt = in.p) {
            folderBytes = in.Text();
            folderBytesHeld = body.streamed();
            folderDate = in.Read<double>();
            folderCommentAt = in.p;
            folderComment = in.Text();
            fileArray = in.ArrayHead(44, fileCount);
            if (!cutByWindow())
                break;
            if (!moveOn(folderAt))
                return WalkEnd::Damaged;
        }
        if (!in.ok || !tree.Add(folderBytes, body.streamed()))
            return WalkEnd::Damaged;
        if (!isText(folderBytes))
            return WalkEnd::NotUtf8;
        if (f == 0)
            store.style = DetectPathStyle(Text(folderBytes, windows1252));
        if (!fileArray || !IsValidOleDate(folderDate))
            return WalkEnd::Damaged;
        if (!isText(folderComment))
            return WalkEnd::NotUtf8;
        // The path is decoded, and the folder added to store.folders for
        // its rows to refer to, with the folder's first match.
        const uint32_t noFolder = UINT32_MAX;
        uint32_t folderIndex = noFolder;
        auto folderRef = [&] {
            if (folderIndex == noFolder) {
                folderIndex = static_cast<uint32_t>(store.folders.size());
                store.folders.push_back(Text(folderBytes, windows1252));
                if (f == 0)
                    CompleteRootPath(store.folders.back());
            }
            return folderIndex;
        };
        auto keep = [&](const unsigned char *from, const unsigned char *to) {
            const auto at = static_cast<qsizetype>(store.fields.size());
            store.fields.append(reinterpret_cast<const char *>(from), static_cast<std::size_t>(to - from));
            return at;
        };

        if (foldersPossible && MatchDateFilter(request.date, folderDate)) {
            bool hit = request.inComment && matcher.MatchesRecordText(folderComment, windows1252);
            if (!hit && request.inFolderName) {
                if (IsAsciiBytes(folderBytes)) {
                    // An ASCII path splits at its separator bytes as its
                    // text does.
                    const char separator = store.style == PathStyle::Windows ? '\\' : '/';
                    std::string_view name = folderBytes;
                    if (!name.empty() && name.back() == separator)
                        name.remove_suffix(1);
                    const std::size_t last = name.rfind(separator);
                    hit = matcher.MatchesRecordText(last == std::string_view::npos ? folderBytes
                                                                                    : name.substr(last + 1));
                } else {
                    hit = matcher.Matches(GetFileName(Text(folderBytes, windows1252), store.style));
                }
            }
            if (hit) {
                const qsizetype at = keep(folderCommentAt, folderCommentAt + 2 + folderComment.size());
                found.emplace_back(SearchResultRow::Uncounted(), &store, folderRef(), at, true, folderDate);
            }
        }

        for (uint32_t i = 0; i < fileCount; ++i) {
            if ((i & 1023) == 1023 && p.ShouldStop())
                return WalkEnd::Stopped;
            if (in.beyond > 0 && bodyEnd - in.p < lowWater && !moveOn(in.p))
                return WalkEnd::Damaged;
            const unsigned char *recordAt = in.p;
            if (prefiltered && in.ok) {
                // The common entries, a name and a size and nothing else,
                // are passed over in runs while they hold no literal, their
                // names (and sizes) are ASCII and their dates are dates,
                // up to the next entry before which a stop is asked for.
                // (Under the UTF-8 rule name, size length and size are
                // tested as one run: a size text of 128 bytes or more takes
                // the long way.)
                const uint32_t most = std::min(fileCount - i, (i & 1023) == 1023 ? 1024 : (i | 1023) - i);
                uint32_t passed = 0;
#ifdef TAMSO_SKIP_AVX2
                if (namesTested) {
                    const std::string_view literal = literals[0];
                    passed = !windows1252 ? (inFileName ? SkipPlainEntriesAvx2<2, true>(in.p, bodyEnd, literal, most)
                                                        : SkipPlainEntriesAvx2<2, false>(in.p, bodyEnd, literal, most))
                        : inFileName      ? SkipPlainEntriesAvx2<1, true>(in.p, bodyEnd, literal, most)
                                          : SkipPlainEntriesAvx2<0, false>(in.p, bodyEnd, literal, most);
                    // Many short runs: the literal is common, or so are
                    // other entries; looking ahead for it costs less then.
                    if (passed < 16 && passed < most && ++shortRuns == 64)
                        namesTested = false;
                } else
#endif
                {
                    const unsigned char *limit = bodyEnd;
                    for (std::size_t g = 0; g < literals.size(); ++g) {
                        if (nextAt[g] < recordAt)
                            nextAt[g] = FindFoldedAscii(recordAt, bodyEnd, literals[g]);
                        limit = std::min(limit, nextAt[g]);
                    }
                    passed = !windows1252 ? SkipPlainEntries<2>(in.p, bodyEnd, limit, most)
                        : inFileName      ? SkipPlainEntries<1>(in.p, bodyEnd, limit, most)
                                          : SkipPlainEntries<0>(in.p, bodyEnd, limit, most);
                }
                if (passed > 0) {
                    i += passed - 1;
                    continue;
                }
            }
            const std::string_view name = in.Text();
            const std::string_view size = in.Text();
            const double date = in.Read<double>();
            const std::string_view *texts = kNoTexts; // comment, picture date, dimensions, duration, title, artist, album
            uint32_t entryCount = 0;
            bool allText = isText(name) && isText(size);
            if (in.ok && bodyEnd - in.p >= 16 && std::memcmp(in.p, kZeroes, 16) == 0) {
                in.p += 16; // the usual entry: no texts beyond name and size, no archive entries
            } else {
                for (auto &t : moreTexts) {
                    t = in.Text();
                    allText = allText && isText(t);
                }
                texts = moreTexts;
                if (!in.ArrayHead(18, entryCount) && !cutByWindow())
                    return WalkEnd::Damaged;
            }
            const unsigned char *textsEnd = in.p - (entryCount > 0 ? 10 : 2);
            const unsigned char *entriesAt = in.p;
            bool datesValid = IsValidOleDate(date);
            for (uint32_t e = 0; e < entryCount; ++e) {
                allText = isText(in.Text()) && allText;
                in.Skip(8);
                datesValid = datesValid && in.Need(8) && ValidDateAt(in.p);
                in.Skip(8);
            }
            const unsigned char *entriesEnd = in.p;
            in.Skip(16);
            if (cutByWindow()) {
                // The entry runs past the window: read again once it holds it.
                if (!moveOn(recordAt))
                    return WalkEnd::Damaged;
                --i;
                continue;
            }
            if (!in.ok || !datesValid)
                return WalkEnd::Damaged;
            if (!allText)
                return WalkEnd::NotUtf8;

            if (prefiltered && !mayHold(recordAt, entriesEnd)) {
                // No literal here: only text outside ASCII could still match.
                bool plain = (!inFileName || IsAsciiBytes(name)) && (!inComment || IsAsciiBytes(texts[0]))
                    && (!inMp3 || (IsAsciiBytes(texts[4]) && IsAsciiBytes(texts[5]) && IsAsciiBytes(texts[6])));
                if (plain && inArchive && entryCount > 0) {
                    WalkCursor entries{entriesAt, entriesEnd};
                    for (uint32_t e = 0; e < entryCount && plain; ++e) {
                        plain = IsAsciiBytes(entries.Text());
                        entries.Skip(16);
                    }
                }
                if (plain)
                    continue;
            }
            if (dateFiltered && !MatchDateFilter(request.date, date))
                continue;
            if (sizeFiltered) {
                const uint64_t bytes = ParseSizeText(Text(size, windows1252));
                if (!MatchSizeFilter(request.size, static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX))))
                    continue;
            }
            // When each group is one plain term, its first place inside an
            // ASCII name is already the answer for the name.
            bool hit = false;
            if (literalsDecide && inFileName) {
                const auto *nameAt = reinterpret_cast<const unsigned char *>(name.data());
                for (std::size_t g = 0; g < literals.size() && !hit; ++g)
                    hit = nextAt[g] >= nameAt && nextAt[g] + literals[g].size() <= nameAt + name.size();
                hit = hit && IsAsciiBytes(name);
            }
            hit = hit || (inFileName && matcher.MatchesRecordText(name, windows1252))
                || (inComment && matcher.MatchesRecordText(texts[0], windows1252));
            if (!hit && inArchive && entryCount > 0) {
                // The first entry whose path matches decides, by its own
                // date and size.
                WalkCursor entries{entriesAt, entriesEnd};
                for (uint32_t e = 0; e < entryCount; ++e) {
                    const std::string_view path = entries.Text();
                    const int64_t entrySize = CurrencyToBytes(entries.Read<int64_t>());
                    const double entryDate = entries.Read<double>();
                    if (matcher.MatchesRecordText(path, windows1252)) {
                        hit = MatchDateFilter(request.date, entryDate) && MatchSizeFilter(request.size, entrySize);
                        break;
                    }
                }
            }
            if (!hit && inMp3)
                hit = matcher.MatchesRecordText(texts[4], windows1252) || matcher.MatchesRecordText(texts[5], windows1252)
                    || matcher.MatchesRecordText(texts[6], windows1252);
            if (!hit)
                continue;
            found.emplace_back(SearchResultRow::Uncounted(), &store, folderRef(), keep(recordAt, textsEnd), false,
                              date);
        }
    }
    return in.ok ? WalkEnd::Done : WalkEnd::Damaged;
}

} // namespace

namespace {

struct HitsLetGo {
    void operator()(const SearchHits *hits) const { LetGoOfHits(hits); }
};

// Walks a body and adds its rows.  A damaged catalog adds nothing: the rows
// it added are taken back when the walk fails.
// stored: the file's header as stored, to decode its texts again when the
// catalog's texts turn out to be Windows-1252 (absent for a body given
// with its header already decoded).
bool RunSearch(BodyBytes &body, const CatalogHeader &header, const QString &catalogPath,
               const SearchRequest &request, const QueryMatcher &matcher, std::vector<SearchResultRow> &results,
               SearchProgress *progress, const CatalogBodyBuffers *stored = nullptr)
{
    NoProgress quiet;
    SearchProgress &p = progress ? *progress : quiet;
    if (p.ShouldStop())
        return true;
    const std::size_t before = results.size();
    bool windows1252 = stored && stored->headNeedsWindows1252;
    for (;;) {
        // Held here until the walk has counted its rows; freed here when
        // no row refers to them.
        const std::unique_ptr<SearchHits, HitsLetGo> hits(new SearchHits);
        HoldHits(hits.get());
        hits->catalogPath = catalogPath;
        hits->windows1252 = windows1252;
        CatalogHeader decoded;
        const bool redecode = windows1252 && stored && DecodeCatalogHeader(stored->head, true, decoded);
        hits->volumeLabel = redecode ? decoded.volumeLabel : header.volumeLabel;
        hits->volumeName = redecode ? decoded.volumeName : header.volumeName;
        WalkEnd end = SearchSerialisedRecord(body, header, *hits, request, matcher, results, p);
        // A walk that ended (or was stopped) leaves the rest of a streamed
        // body to be expanded and checked: a catalog whose stream is damaged
        // anywhere adds no rows.
        if ((end == WalkEnd::Done || end == WalkEnd::Stopped) && !body.Finish())
            end = WalkEnd::Damaged;
        if (end == WalkEnd::Damaged || end == WalkEnd::NotUtf8)
            results.erase(results.begin() + static_cast<std::ptrdiff_t>(before), results.end());
        if (end == WalkEnd::Damaged)
            return false;
        if (end == WalkEnd::NotUtf8) {
            windows1252 = true;
            if (!body.Restart())
                return false;
            continue;
        }
        hits->fields.shrink_to_fit();
        return true;
    }
}

// The reader expands a body whole, with an expansion that also passes over
// a few malformed codes when the sum still comes out right; the stream's
// expansion refuses them.  A body refused through its stream is therefore
// expanded whole and searched again before it is given up, so that a
// search takes exactly the catalogs the reader opens.  Only a catalog that
// is malformed or damaged pays for the second try.
bool SearchCatalogBodyOf(const QString &path, const SearchRequest &request, const QueryMatcher &matcher,
                         std::vector<SearchResultRow> &results, SearchProgress *progress, CatalogBodyBuffers &buffers)
{
    CatalogHeader header;
    if (OpenCatalogBody(path, header, buffers)) {
        BodyBytes stream(buffers.stream);
        if (RunSearch(stream, header, path, request, matcher, results, progress, &buffers))
            return true;
    }
    if (!ReadCatalogBody(path, header, buffers))
        return false;
    BodyBytes whole(buffers.body);
    const bool ok = RunSearch(whole, header, path, request, matcher, results, progress, &buffers);
    buffers.body = QByteArray();
    return ok;
}

std::unique_ptr<QueryMatcher> MatcherFor(const SearchRequest &request)
{
    if (request.searchText.trimmed().isEmpty())
        return nullptr;
    auto matcher = std::make_unique<QueryMatcher>(ParseQuery(request.searchText), request.method, request.threshold);
    if (matcher->empty())
        return nullptr;
    return matcher;
}

} // namespace

CatalogSearch::CatalogSearch(const SearchRequest &request)
    : m_request(request), m_matcher(MatcherFor(request)), m_buffers(std::make_unique<CatalogBodyBuffers>())
{
}

CatalogSearch::~CatalogSearch()
{
    SearchResultRow::Clear(m_replaced);
}

void CatalogSearch::SetBodyWindow(std::size_t bytes)
{
    m_bodyWindow = bytes;
    m_buffers->stream.SetFirstWindow(bytes);
}

bool CatalogSearch::SearchBody(const QByteArray &body, const CatalogHeader &header, const QString &catalogPath,
                               std::vector<SearchResultRow> &results, SearchProgress *progress)
{
    BodyBytes bytes(body);
    return m_matcher && RunSearch(bytes, header, catalogPath, m_request, *m_matcher, results, progress);
}

bool CatalogSearch::SearchStream(const QByteArray &stream, int64_t expandedLength, const CatalogHeader &header,
                                 const QString &catalogPath, std::vector<SearchResultRow> &results,
                                 SearchProgress *progress)
{
    if (!m_matcher)
        return false;
    if (m_buffers->stream.Start(stream.constData(), static_cast<std::size_t>(stream.size()), expandedLength)) {
        BodyBytes bytes(m_buffers->stream);
        if (RunSearch(bytes, header, catalogPath, m_request, *m_matcher, results, progress))
            return true;
    }
    // As for a catalog file: what the whole expansion takes is searched.
    QByteArray body;
    if (ExpandZlib(stream.constData(), static_cast<std::size_t>(stream.size()), expandedLength, body) != kZOk)
        return false;
    BodyBytes whole(body);
    return RunSearch(whole, header, catalogPath, m_request, *m_matcher, results, progress);
}

bool CatalogSearch::SearchFile(const QString &catalogPath, Prompts &prompts, const QByteArray &cipherKey,
                               std::vector<SearchResultRow> &results, SearchProgress *progress)
{
    if (!m_matcher || !CheckCatalogFile(catalogPath, false, m_request.skipProtected, prompts, cipherKey))
        return false;
    return SearchCatalogBodyOf(catalogPath, m_request, *m_matcher, results, progress, *m_buffers);
}

namespace {

// What the search threads share: the catalogs to search, how many of them
// the calling thread has checked, whose turn is next, and each catalog's
// rows until the calling thread takes them in order.
struct ParallelRun {
    struct Slot {
        std::vector<SearchResultRow> rows;
        bool started = false;
        bool done = false;
        bool searched = false;
    };
    explicit ParallelRun(std::size_t count) : entries(count), passed(count, 0) {}
    std::vector<Slot> entries;
    std::vector<char> passed;    // written before checkedCount counts it
    std::size_t checkedCount = 0; // under mutex
    bool checksStopped = false;   // under mutex: stopped while checking
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::condition_variable checked;
};

// Progress inside a search thread: only the stop, which the calling thread
// sets.
class StopFlag final : public SearchProgress {
public:
    explicit StopFlag(const std::atomic<bool> &stop) : m_stop(stop) {}
    void SetFolderRange(int) override {}
    void SetFolder(int) override {}
    bool ShouldStop() override { return m_stop.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool> &m_stop;
};

// Progress of a catalog the calling thread searches itself while it waits
// for the one due: the caller's stop, which it passes on to the threads.
class CallerStop final : public SearchProgress {
public:
    CallerStop(std::atomic<bool> &stop, SearchProgress *progress) : m_stop(stop), m_progress(progress) {}
    void SetFolderRange(int) override {}
    void SetFolder(int) override {}
    bool ShouldStop() override
    {
        if (!m_stop.load() && m_progress && m_progress->ShouldStop())
            m_stop = true;
        return m_stop.load();
    }

private:
    std::atomic<bool> &m_stop;
    SearchProgress *m_progress;
};

// At most this many threads besides the calling one search catalogs, which
// joins them once every catalog is checked.  Each expands a body through a
// window of its own (about a hundred KiB, not the body's size), so that a
// thread more costs little memory.
constexpr unsigned kMostSearchThreads = 6;

} // namespace

int CatalogSearch::SearchFiles(const QStringList &catalogPaths, Prompts &prompts, const QByteArray &cipherKey,
                               std::vector<SearchResultRow> &results, SearchProgress *progress,
                               const std::function<void(qsizetype, bool)> &searched)
{
    auto report = [&](qsizetype index, bool ok) {
        if (searched)
            searched(index, ok);
    };
    auto stopped = [&] { return progress && progress->ShouldStop(); };
    const qsizetype count = catalogPaths.size();
    if (!m_matcher) {
        for (qsizetype i = 0; i < count; ++i)
            report(i, false);
        return 0;
    }
    auto check = [&](qsizetype i) {
        const bool passed = CheckCatalogFile(catalogPaths[i], false, m_request.skipProtected, prompts, cipherKey);
        if (!passed && m_checkFailed)
            m_checkFailed(i);
        return passed;
    };
    const unsigned threads = std::min<unsigned>(
        {std::max(1u, std::thread::hardware_concurrency()), kMostSearchThreads, static_cast<unsigned>(count)});
    // The rows replaced go before any row is added to results; a room
    // larger than the list would keep after a clear is given back.
    auto letGoOfReplaced = [&] {
        SearchResultRow::Clear(m_replaced);
        if (results.empty() && m_replaced.capacity() * sizeof(SearchResultRow) <= kMostRowRoomKept)
            results.swap(m_replaced);
        m_replaced = std::vector<SearchResultRow>();
    };
    int done = 0;
    if (threads <= 1) {
        letGoOfReplaced();
        // The checks ask for passwords, so they all come before the search.
        std::vector<char> passed(static_cast<std::size_t>(count), 0);
        for (qsizetype i = 0; i < count; ++i) {
            if (stopped()) {
                std::fill(passed.begin(), passed.end(), 0); // stopped before the search began: nothing is searched
                break;
            }
            passed[static_cast<std::size_t>(i)] = check(i) ? 1 : 0;
        }
        for (qsizetype i = 0; i < count; ++i) {
            bool ok = false;
            if (passed[static_cast<std::size_t>(i)] && !stopped())
                ok = SearchCatalogBodyOf(catalogPaths[i], m_request, *m_matcher, results, progress, *m_buffers);
            done += ok ? 1 : 0;
            report(i, ok);
        }
        return done;
    }

    // The threads search each catalog once this thread has checked it; the
    // checks (and any password prompt) go on here, in order, meanwhile.
    ParallelRun run(static_cast<std::size_t>(count));
    // Searches catalog k into its slot once it is checked and has passed.
    // False when the search was stopped before it began.
    auto searchOne = [&](std::size_t k, CatalogBodyBuffers &buffers, SearchProgress &stop) {
        ParallelRun::Slot &slot = run.entries[k];
        {
            std::unique_lock<std::mutex> lock(run.mutex);
            run.checked.wait(lock, [&] { return run.checkedCount > k || run.checksStopped; });
            if (run.checksStopped || run.stop.load())
                return false;
            if (!run.passed[k])
                return true;
            slot.started = true;
        }
        const bool ok = SearchCatalogBodyOf(catalogPaths[static_cast<qsizetype>(k)], m_request, *m_matcher,
                                            slot.rows, &stop, buffers);
        {
            std::lock_guard<std::mutex> lock(run.mutex);
            slot.searched = ok;
            slot.done = true;
        }
        run.finished.notify_all();
        return true;
    };
    auto work = [&](CatalogBodyBuffers &buffers) {
        StopFlag stop(run.stop);
        for (std::size_t k = run.next.fetch_add(1); k < run.entries.size(); k = run.next.fetch_add(1))
            if (!searchOne(k, buffers, stop))
                return;
    };
    // One thread is started before the first check, as a thread takes a
    // while to begin, and the others once the first catalog is checked:
    // started one by one between later checks, they held back the checks
    // the threads wait for.  A thread that finds no catalog left to search
    // ends at once.
    std::vector<CatalogBodyBuffers> buffers(threads);
    if (m_bodyWindow > 0)
        for (CatalogBodyBuffers &b : buffers)
            b.stream.SetFirstWindow(m_bodyWindow);
    std::vector<std::thread> pool;
    pool.reserve(threads);
    pool.emplace_back(work, std::ref(buffers[0]));
    auto finish = [&] {
        for (std::thread &thread : pool)
            thread.join();
    };
    for (qsizetype i = 0; i < count; ++i) {
        if (stopped()) {
            // Stopped before every catalog was checked: nothing is searched,
            // whatever the threads have found so far.
            {
                std::lock_guard<std::mutex> lock(run.mutex);
                run.checksStopped = true;
            }
            run.stop = true;
            run.checked.notify_all();
            finish();
            for (qsizetype j = 0; j < count; ++j)
                report(j, false);
            return 0;
        }
        const bool ok = check(i);
        {
            std::lock_guard<std::mutex> lock(run.mutex);
            run.passed[static_cast<std::size_t>(i)] = ok ? 1 : 0;
            run.checkedCount = static_cast<std::size_t>(i) + 1;
        }
        run.checked.notify_all();
        while (pool.size() < threads)
            pool.emplace_back(work, std::ref(buffers[pool.size()]));
    }

    // The threads are busy with the catalogs checked: the time to let go of
    // the rows replaced.
    letGoOfReplaced();

    // This thread takes the catalogs in order as they are ready, and passes
    // a stop on.  While the one due is not, it searches a catalog no thread
    // has taken yet.
    if (progress)
        progress->SetFolderRange(static_cast<int>(count) - 1);
    CallerStop callerStop(run.stop, progress);
    bool handedOverStop = false; // the catalogs after the one a stop came in are dropped
    std::size_t handedOver = 0;  // rows of the catalogs kept
    std::vector<qsizetype> kept;
    for (qsizetype i = 0; i < count; ++i) {
        if (!run.passed[static_cast<std::size_t>(i)] || handedOverStop) {
            report(i, false);
            continue;
        }
        ParallelRun::Slot &slot = run.entries[static_cast<std::size_t>(i)];
        {
            std::unique_lock<std::mutex> lock(run.mutex);
            while (!slot.done && !(run.stop && !slot.started)) {
                lock.unlock();
                if (!run.stop && stopped())
                    run.stop = true;
                if (!run.stop) {
                    const std::size_t k = run.next.fetch_add(1);
                    if (k < run.entries.size()) {
                        searchOne(k, *m_buffers, callerStop);
                        lock.lock();
                        continue;
                    }
                }
                lock.lock();
                run.finished.wait_for(lock, std::chrono::milliseconds(15),
                                      [&] { return slot.done || (run.stop && !slot.started); });
            }
        }
        handedOverStop = run.stop;
        if (!slot.done) {
            report(i, false); // never started: the search was stopped
            continue;
        }
        handedOver += slot.rows.size();
        kept.push_back(i);
        done += slot.searched ? 1 : 0;
        if (progress)
            progress->SetFolder(static_cast<int>(i));
        report(i, slot.searched);
    }
    finish();
    // The rows go into results once, in catalog order, without growing it
    // catalog after catalog.
    results.reserve(results.size() + handedOver);
    for (const qsizetype i : kept) {
        std::vector<SearchResultRow> &rows = run.entries[static_cast<std::size_t>(i)].rows;
        results.insert(results.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        rows = std::vector<SearchResultRow>();
    }
    return done;
}

bool SearchRecord(const CatalogRecord &record, const QString &catalogPath, const SearchRequest &request,
                  std::vector<SearchResultRow> &results, SearchProgress *progress)
{
    // The counts of a record in memory may lag behind its folders; the
    // serialised record states the true ones.
    CatalogHeader header = record.header;
    header.fileCount = static_cast<double>(CountFiles(record));
    header.lastFolderIndex = static_cast<double>(record.FolderCount()) - 1;
    return CatalogSearch(request).SearchBody(SerialiseCatalogRecord(record), header, catalogPath, results, progress);
}

bool SearchCatalogBody(const QByteArray &body, const CatalogHeader &header, const QString &catalogPath,
                       const SearchRequest &request, std::vector<SearchResultRow> &results, SearchProgress *progress)
{
    return CatalogSearch(request).SearchBody(body, header, catalogPath, results, progress);
}

bool SearchCatalog(const QString &catalogPath, const SearchRequest &request, Prompts &prompts,
                   const QByteArray &cipherKey, std::vector<SearchResultRow> &results, SearchProgress *progress)
{
    return CatalogSearch(request).SearchFile(catalogPath, prompts, cipherKey, results, progress);
}

void LetGoOfHits(const SearchHits *hits, std::size_t n)
{
    if (hits && n > 0 && hits->holders.fetch_sub(n, std::memory_order_acq_rel) == n)
        delete hits;
}

void SearchResultRow::Clear(std::vector<SearchResultRow> &rows)
{
    const SearchHits *run = nullptr;
    std::size_t inRun = 0;
    for (SearchResultRow &row : rows) {
        if (row.m_hits != run) {
            LetGoOfHits(run, inRun);
            run = row.m_hits;
            inRun = 0;
        }
        ++inRun;
        row.m_hits = nullptr;
    }
    LetGoOfHits(run, inRun);
    rows.clear();
}

const SearchHits &SearchResultRow::Hits() const
{
    static const SearchHits none;
    return m_hits ? *m_hits : none;
}

std::string_view SearchResultRow::StoredText(int index) const
{
    if (!m_hits)
        return {};
    const std::string &fields = m_hits->fields;
    const auto *at = reinterpret_cast<const unsigned char *>(fields.data()) + m_fieldsAt;
    WalkCursor in{at, reinterpret_cast<const unsigned char *>(fields.data()) + fields.size()};
    for (int i = 0; i < index; ++i) {
        in.Text();
        if (i == 1 && !m_isFolder)
            in.Skip(8); // the file date, between the size and the comment
    }
    return in.Text();
}

QString SearchResultRow::entryPath() const
{
    if (!m_hits)
        return QString();
    const QString &folder = m_hits->folders[m_folder];
    return m_isFolder ? folder : folder + name();
}

QString SearchResultRow::name() const
{
    if (!m_hits)
        return QString();
    return m_isFolder ? GetFileName(m_hits->folders[m_folder], m_hits->style) : Text(StoredText(0), m_hits->windows1252);
}

QString SearchResultRow::folderPath() const
{
    if (!m_hits)
        return QString();
    const QString &folder = m_hits->folders[m_folder];
    return m_isFolder ? GetParentFolder(folder, true, m_hits->style) : folder;
}

QString SearchResultRow::sizeText() const { return m_isFolder ? QString() : Text(StoredText(1), Hits().windows1252); }
QString SearchResultRow::comment() const { return Text(StoredText(m_isFolder ? 0 : 2), Hits().windows1252); }
QString SearchResultRow::pictureDate() const { return m_isFolder ? QString() : Text(StoredText(3), Hits().windows1252); }
QString SearchResultRow::dimensions() const { return m_isFolder ? QString() : Text(StoredText(4), Hits().windows1252); }
QString SearchResultRow::duration() const { return m_isFolder ? QString() : Text(StoredText(5), Hits().windows1252); }
QString SearchResultRow::title() const { return m_isFolder ? QString() : Text(StoredText(6), Hits().windows1252); }
QString SearchResultRow::artist() const { return m_isFolder ? QString() : Text(StoredText(7), Hits().windows1252); }
QString SearchResultRow::album() const { return m_isFolder ? QString() : Text(StoredText(8), Hits().windows1252); }

QString SearchResultCell(const SearchResultRow &row, QStringView key, const QLocale &locale)
{
    // The lengths first: a saved list asks this for every cell.
    auto is = [&](const char *k) {
        const QLatin1String name(k);
        return key.size() == name.size() && key.compare(name, Qt::CaseInsensitive) == 0;
    };
    if (is("name"))
        return row.name();
    if (is("size"))
        return row.isFolder() ? QString() : FormatSizeKB(row.sizeText(), locale);
    if (is("date"))
        return DateCell(row.date(), locale);
    if (is("path"))
        return row.folderPath();
    if (is("catalog"))
        return GetFileName(row.catalogPath(), kNativePathStyle);
    if (is("volume"))
        return row.volumeName() + QStringLiteral(" <") + row.volumeLabel() + u'>';
    if (is("comment"))
        return row.comment();
    if (row.isFolder())
        return QString();
    if (is("datepic")) {
        // The picture date is stored as text; only a text that reads as a
        // date is shown, in the same form as the file date.  The scan stores
        // the EXIF text with its date part written with slashes
        // ("2005/06/07 12:34:56"); the EXIF form itself and ISO dates are
        // read too.
        // Most files have none: nothing to read.
        const QString text = row.pictureDate().trimmed();
        if (text.isEmpty())
            return QString();
        // The scan's own form, read without the general date parser, which
        // is slow enough to be felt when a million rows are sorted.
        if (const std::optional<QDateTime> dt = FixedFormPictureDate(text))
            return dt->isValid() ? DateTimeText(dt->date(), dt->time(), locale) : QString();
        for (const QString &format : {QStringLiteral("yyyy/MM/dd HH:mm:ss"), QStringLiteral("yyyy:MM:dd HH:mm:ss"),
                                      QStringLiteral("yyyy-MM-dd HH:mm:ss")}) {
            const QDateTime dt = QDateTime::fromString(text, format);
            if (dt.isValid())
                return DateTimeText(dt.date(), dt.time(), locale);
        }
        const QDateTime dt = locale.toDateTime(text, QLocale::ShortFormat);
        return dt.isValid() ? DateTimeText(dt.date(), dt.time(), locale) : QString();
    }
    if (is("dimensions"))
        return row.dimensions();
    if (is("duration"))
        return row.duration();
    if (is("title"))
        return row.title();
    if (is("artis"))
        return row.artist();
    if (is("album"))
        return row.album();
    return QString();
}

bool SaveSearchResults(const SearchResultsSaving &with, const std::vector<SearchResultColumn> &columns,
                       const std::vector<SearchResultRow> &rows, const LogHeaderContext &context)
{
    const QString path = ShowSaveDialog(
        with.dialogs, QStringLiteral("Comma Separated Values (*.csv)|*.csv|Text Document (*.txt)|*.txt"),
        QStringLiteral("Search Results"), with.saveFolder, QStringLiteral("Save Search Results As"));
    if (path.isEmpty())
        return false;
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (gui)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (with.window)
        with.window->SetStatusText(QStringLiteral("Saving..."));
    QString error;
    const bool saved = SaveSearchResults(path, columns, rows, context, &error);
    if (gui)
        QGuiApplication::restoreOverrideCursor();
    if (!saved) {
        with.prompts.ShowMessage(MessageKind::Critical,
                                 QStringLiteral("Unable to save the search results as ") + path
                                     + QStringLiteral("\r\n\r\n") + error);
    } else if (with.prompts.AskYesNo(MessageKind::Information,
                                     QStringLiteral("The Search Results is successfuly saved as ") + path
                                         + QStringLiteral("\r\n\r\nDo you want to open the saved file?"))
               == Answer::Yes) {
        ShellOpen(path, QStringList(), QString(), with.messages);
    }
    if (with.window)
        with.window->SetStatusText(QString::number(rows.size()) + QStringLiteral(" Files"));
    return saved;
}

QString CsvField(const QString &field, QChar separator)
{
    if (!field.contains(separator) && !field.contains(u'"') && !field.contains(u'\n') && !field.contains(u'\r'))
        return field;
    QString quoted = field;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The bytes of a saved list gathered before they go to the file: an append
// is a copy into room that is already there (the room only grows for a
// line longer than all that is left).
class ResultBytes {
public:
    explicit ResultBytes(std::size_t capacity) : m_data(new char[capacity]), m_capacity(capacity) {}

    Q_ALWAYS_INLINE void append(const char *p, std::size_t n)
    {
        if (m_size + n > m_capacity) [[unlikely]]
            Grow(n);
        if (n) // an empty view may have no data
            std::memcpy(m_data.get() + m_size, p, n);
        m_size += n;
    }
    Q_ALWAYS_INLINE ResultBytes &operator+=(char c)
    {
        if (m_size + 1 > m_capacity) [[unlikely]]
            Grow(1);
        m_data[m_size++] = c;
        return *this;
    }
    ResultBytes &operator+=(std::string_view bytes)
    {
        append(bytes.data(), bytes.size());
        return *this;
    }
    template <std::size_t N>
    ResultBytes &operator+=(const char (&text)[N])
    {
        append(text, N - 1);
        return *this;
    }
    ResultBytes &operator+=(const QByteArray &bytes)
    {
        append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return *this;
    }
    // Room for n more bytes at the end; Resize then says how many were used.
    char *Reserve(std::size_t n)
    {
        if (m_size + n > m_capacity)
            Grow(n);
        return m_data.get() + m_size;
    }
    void Resize(std::size_t size) { m_size = size; }

    std::size_t size() const { return m_size; }
    char *data() { return m_data.get(); }
    QByteArrayView View() const { return QByteArrayView(m_data.get(), static_cast<qsizetype>(m_size)); }

private:
    Q_NEVER_INLINE void Grow(std::size_t n)
    {
        const std::size_t capacity = std::max(m_capacity * 2, m_size + n);
        std::unique_ptr<char[]> grown(new char[capacity]);
        std::memcpy(grown.get(), m_data.get(), m_size);
        m_data = std::move(grown);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
};

// Writes the cells of saved rows as UTF-8, the same bytes as encoding
// SearchResultCell's text, without making a text of most cells: stored
// texts go out as the bytes they are (the search checked them), sizes and
// dates are put together from kept texts, and what a catalog or a folder
// shares is made once.  Anything else takes SearchResultCell's way.
class SearchResultsWriter {
public:
    enum class Key {
        Name, Size, Date, Path, Catalog, Volume, Comment, PictureDate, Title, Artist, Album, Dimensions, Duration, Other
    };

    explicit SearchResultsWriter(const QLocale &locale) : m_locale(locale)
    {
        m_groupSeparator = locale.groupSeparator().toUtf8();
        if (locale.numberOptions() & QLocale::OmitGroupSeparator)
            m_groupSeparator.clear();
        // Grouping by threes is put together here only where it gives the
        // locale's own text.
        m_threes = locale.toString(qulonglong(1234567)).toUtf8()
                == "1" + m_groupSeparator + "234" + m_groupSeparator + "567"
            && locale.toString(qulonglong(1234)).toUtf8() == "1" + m_groupSeparator + "234";
        m_timeFormat = LongTimeFormatWithoutZone(locale);
    }

    static Key KeyOf(QStringView key)
    {
        static const struct {
            const char *name;
            Key key;
        } keys[] = {{"name", Key::Name},       {"size", Key::Size},         {"date", Key::Date},
                    {"path", Key::Path},       {"catalog", Key::Catalog},   {"volume", Key::Volume},
                    {"comment", Key::Comment}, {"datepic", Key::PictureDate}, {"title", Key::Title},       {"artis", Key::Artist},
                    {"album", Key::Album},     {"dimensions", Key::Dimensions}, {"duration", Key::Duration}};
        for (const auto &k : keys) {
            const QLatin1String name(k.name);
            if (key.size() == name.size() && key.compare(name, Qt::CaseInsensitive) == 0)
                return k.key;
        }
        return Key::Other;
    }

    // Appends the cell's bytes to out.
    void Cell(const SearchResultRow &row, Key key, QStringView keyText, ResultBytes &out)
    {
        if (!row.m_hits || row.m_isFolder) {
            AppendText(out, SearchResultCell(row, keyText, m_locale));
            return;
        }
        const SearchHits &hits = *row.m_hits;
        switch (key) {
        case Key::Name: Stored(out, row.StoredText(0), hits.windows1252); return;
        case Key::Size: SizeKB(out, row.StoredText(1)); return;
        case Key::Date: Date(out, row.m_date); return;
        case Key::Path: FolderOf(out, row); return;
        case Key::Catalog:
        case Key::Volume: {
            if (m_catalogOf != &hits) {
                m_catalogOf = &hits;
                m_catalog = GetFileName(hits.catalogPath, kNativePathStyle).toUtf8();
                m_volume = (hits.volumeName + QStringLiteral(" <") + hits.volumeLabel + u'>').toUtf8();
            }
            out += key == Key::Catalog ? m_catalog : m_volume;
            return;
        }
        case Key::Comment: Stored(out, row.StoredText(2), hits.windows1252); return;
        case Key::Dimensions: Stored(out, row.StoredText(4), hits.windows1252); return;
        case Key::Duration: Stored(out, row.StoredText(5), hits.windows1252); return;
        case Key::Title: Stored(out, row.StoredText(6), hits.windows1252); return;
        case Key::Artist: Stored(out, row.StoredText(7), hits.windows1252); return;
        case Key::Album: Stored(out, row.StoredText(8), hits.windows1252); return;
        case Key::PictureDate:
            if (!PictureDate(out, row.StoredText(3)))
                AppendText(out, SearchResultCell(row, keyText, m_locale));
            return;
        case Key::Other: AppendText(out, SearchResultCell(row, keyText, m_locale)); return;
        }
    }

    // The name of a row, as SearchResultRow::name gives it.
    void Name(const SearchResultRow &row, ResultBytes &out)
    {
        if (row.m_hits && !row.m_isFolder)
            Stored(out, row.StoredText(0), row.m_hits->windows1252);
        else
            AppendText(out, row.name());
    }

    static void AppendText(ResultBytes &out, const QString &text)
    {
        if (text.isEmpty())
            return;
        QStringEncoder utf8(QStringEncoder::Utf8);
        char *at = out.Reserve(static_cast<std::size_t>(utf8.requiredSpace(text.size())));
        char *end = utf8.appendToBuffer(at, text);
        out.Resize(static_cast<std::size_t>(end - out.data()));
    }

private:
    // A stored text as its decoded text encodes: ASCII and (outside
    // Windows-1252 catalogs) checked UTF-8 are already those bytes.
    static void Stored(ResultBytes &out, std::string_view bytes, bool windows1252)
    {
        if (IsAsciiBytes(bytes) || (!windows1252 && IsValidUtf8(bytes)))
            out.append(bytes.data(), bytes.size());
        else
            AppendText(out, Text(bytes, windows1252));
    }

    // FormatSizeKB of the stored size text, whose digits are ASCII in
    // either encoding.
    void SizeKB(ResultBytes &out, std::string_view sizeText)
    {
        constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
        uint64_t bytes = 0;
        for (const char c : sizeText) {
            if (c < '0' || c > '9')
                continue;
            const unsigned digit = static_cast<unsigned>(c - '0');
            if (bytes > (kMax - digit) / 10) {
                bytes = kMax;
                break;
            }
            bytes = bytes * 10 + digit;
        }
        if (!m_threes) {
            AppendText(out, FormatSizeKB(Text(sizeText, false), m_locale));
            return;
        }
        if (bytes == 0) {
            out += "0 KB";
            return;
        }
        constexpr uint64_t kKB = 1024;
        uint64_t kb = bytes <= kKB ? 1 : bytes / kKB + (bytes % kKB >= kKB / 2 ? 1 : 0);
        char digits[24];
        int n = 0;
        while (kb) {
            digits[n++] = static_cast<char>('0' + kb % 10);
            kb /= 10;
        }
        while (n) {
            out += digits[--n];
            if (n && n % 3 == 0)
                out += m_groupSeparator;
        }
        out += " KB";
    }

    // DateCell: the day's text and the time's are kept as they are made.
    void Date(ResultBytes &out, double oleDate)
    {
        QDate day;
        QTime time;
        if (OleDateParts(oleDate, day, time))
            DayAndTime(out, day, time);
    }

    void DayAndTime(ResultBytes &out, const QDate &day, const QTime &time)
    {
        out += m_texts.Day(day);
        out += ' ';
        if (time.msec() != 0) {
            AppendText(out, m_locale.toString(time, m_timeFormat));
            return;
        }
        out += m_texts.Clock(time.msecsSinceStartOfDay() / 1000);
    }

    // The picture date cell of the scan's own forms, as SearchResultCell
    // makes it, from kept day and time texts.  False for any other text,
    // and on a day whose clock is changed (there the date and time are
    // made through the local time, as the cell does).
    bool PictureDate(ResultBytes &out, std::string_view text)
    {
        auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!text.empty() && space(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && space(text.back()))
            text.remove_suffix(1);
        if (text.empty())
            return true; // most files have none
        if (text.size() != 19)
            return false;
        const char separator = text[4];
        if ((separator != '/' && separator != ':' && separator != '-') || text[7] != separator || text[10] != ' '
            || text[13] != ':' || text[16] != ':')
            return false;
        auto number = [&](int at, int digits, int *value) {
            *value = 0;
            for (int i = at; i < at + digits; ++i) {
                if (text[i] < '0' || text[i] > '9')
                    return false;
                *value = *value * 10 + (text[i] - '0');
            }
            return true;
        };
        int year, month, day, hour, minute, second;
        if (!number(0, 4, &year) || !number(5, 2, &month) || !number(8, 2, &day) || !number(11, 2, &hour)
            || !number(14, 2, &minute) || !number(17, 2, &second))
            return false;
        const QDate date(year, month, day);
        const QTime time(hour, minute, second);
        if (!date.isValid() || !time.isValid())
            return true; // no date: an empty cell
        auto steady = m_steadyDays.constFind(date.toJulianDay());
        if (steady == m_steadyDays.constEnd()) {
            const QTime noon(12, 0);
            steady = m_steadyDays.insert(date.toJulianDay(), QDateTime(date.addDays(-1), noon).offsetFromUtc()
                                                                 == QDateTime(date.addDays(1), noon).offsetFromUtc());
        }
        if (!*steady)
            return false;
        DayAndTime(out, date, time);
        return true;
    }

    // The folder of a file row; rows of one folder follow each other.
    void FolderOf(ResultBytes &out, const SearchResultRow &row)
    {
        if (m_folderHits != row.m_hits || m_folder != row.m_folder) {
            m_folderHits = row.m_hits;
            m_folder = row.m_folder;
            m_folderText = row.m_hits->folders[row.m_folder].toUtf8();
        }
        out += m_folderText;
    }

    QLocale m_locale;
    QByteArray m_groupSeparator;
    bool m_threes = false;
    QString m_timeFormat;
    DateTimeBytes m_texts{m_locale};
    QHash<qint64, bool> m_steadyDays; // days without a change of the clock
    const SearchHits *m_catalogOf = nullptr;
    QByteArray m_catalog, m_volume;
    const SearchHits *m_folderHits = nullptr;
    uint32_t m_folder = 0;
    QByteArray m_folderText;
};

bool SaveSearchResults(const QString &path, const std::vector<SearchResultColumn> &columns,
                       const std::vector<SearchResultRow> &rows, const LogHeaderContext &context, QString *error)
{
    const QString ext = path.section(u'/', -1).contains(u'.') ? path.section(u'.', -1).toLower() : QString();
    // The lines gather in a buffer that goes to the file whenever it holds
    // a megabyte, so that a million rows never stand in memory as one text.
    WholeFileWriter file(path);
    if (!file.Open()) {
        if (error)
            *error = file.ErrorText();
        return false;
    }
    // Full chunks are written on a thread of their own while the next
    // one fills.
    constexpr std::size_t kChunk = 1 << 20;
    ResultBytes chunk(kChunk + (64 << 10));
    ResultBytes spare(kChunk + (64 << 10));
    WholeFileBlockWriter blocks(file);
    auto endLine = [&] {
        chunk += "\r\n";
        if (chunk.size() < kChunk)
            return;
        blocks.Hand(chunk.View());
        std::swap(chunk, spare);
        chunk.Resize(0);
    };
    auto appendDevice = [&](const auto &write) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        write(buffer);
        chunk += bytes;
    };
    SearchResultsWriter cells(context.locale);
    std::vector<SearchResultsWriter::Key> keys;
    for (const SearchResultColumn &column : columns)
        keys.push_back(SearchResultsWriter::KeyOf(column.key));
    if (ext == QLatin1String("csv")) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                chunk += ';';
            SearchResultsWriter::AppendText(chunk, CsvField(columns[i].caption.toUpper()));
        }
        endLine();
        // Bytes that make a field quoted: the separator, a quote, a line
        // break.
        static constexpr auto kSpecial = [] {
            std::array<bool, 256> special{};
            for (const unsigned char c : {';', '"', '\n', '\r'})
                special[c] = true;
            return special;
        }();
        std::string quoted;
        for (const auto &row : rows) {
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i > 0)
                    chunk += ';';
                // As CsvField: quoted (quotes doubled) when the field holds
                // the separator, a quote or a line break.  The cell goes in
                // place and is quoted there when it must be.
                const std::size_t at = chunk.size();
                cells.Cell(row, keys[i], columns[i].key, chunk);
                const char *begin = chunk.data() + at;
                const char *end = chunk.data() + chunk.size();
                const char *special = begin;
                while (special != end && !kSpecial[static_cast<unsigned char>(*special)])
                    ++special;
                if (special == end)
                    continue;
                quoted.assign(begin, end);
                chunk.Resize(at);
                chunk += '"';
                for (const char c : quoted) {
                    chunk += c;
                    if (c == '"')
                        chunk += '"';
                }
                chunk += '"';
            }
            endLine();
        }
    } else if (ext == QLatin1String("txt")) {
        appendDevice([&](QIODevice &device) { WriteLogHeader(device, QStringLiteral("Search Report"), false, context); });
        // Caption from column 5, value from column 35 (1-based); a caption
        // reaching past column 34 puts the value below it.
        std::vector<QByteArray> captions;
        for (std::size_t i = 1; i < columns.size(); ++i) {
            const QString caption = QLatin1String("    ") + columns[i].caption + u':';
            captions.push_back(caption.size() > 34 ? caption.toUtf8() + "\r\n" + QByteArray(34, ' ')
                                                   : caption.leftJustified(34, u' ').toUtf8());
        }
        for (const auto &row : rows) {
            chunk += "  < ";
            cells.Name(row, chunk);
            chunk += " >";
            endLine();
            for (std::size_t i = 1; i < columns.size(); ++i) {
                chunk += captions[i - 1];
                cells.Cell(row, keys[i], columns[i].key, chunk);
                endLine();
            }
            endLine();
        }
        appendDevice([&](QIODevice &device) { WriteLogFooter(device); });
    }
    blocks.Hand(chunk.View());
    blocks.Finish();
    if (!file.Commit()) {
        if (error)
            *error = file.ErrorText();
        return false;
    }
    return true;
}

} // namespace tamso
