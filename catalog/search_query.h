// Query syntax and text matching of the catalog search.
//
// A search text is a list of groups joined by "or"; a group is a list of
// terms that must all match; a term is a word or a phrase in double quotes.
// A term matches a text in one of three ways: as a wildcard pattern found
// anywhere in the text, as a whole word, or by similarity above a threshold.
//
// Texts are compared in Unicode normalization form C with full-script case
// folding, so a name stored decomposed (as discs written on macOS hold them)
// matches a query typed composed, and "Ä" matches "ä" as "A" matches "a".
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamso {

enum class MatchMethod : int16_t {
    Wildcard = 0,   // "Normal search"
    WholeWord = 1,  // "Normal search" with "Search whole word"
    Similarity = 2, // "Similarity search"
};

// Groups of terms: a text matches when every term of some group matches.
struct SearchQuery {
    std::vector<std::vector<QString>> groups;
    bool empty() const { return groups.empty(); }
};

// Parses a search text.  Phrases in double quotes stay whole terms (an "or"
// or "and" inside them is part of the phrase); runs of spaces make no empty
// terms; a quote without its closing quote drops the rest of its group.
SearchQuery ParseQuery(const QString &searchText);

// The query as text: terms joined by " and ", groups by " or ".
QString NormalizeQuery(const QString &searchText);

// Splits a normalised query text back into groups and terms.
SearchQuery SplitNormalizedQuery(const QString &query);

// A wildcard pattern: "?" one character, "*" any run, "#" one digit,
// "[abc]" / "[a-z]" one character of the list, "[!...]" one character not in
// it.  Letters compare without regard to case.  The whole text must match.
class WildcardPattern {
public:
    // nullopt when the pattern is invalid (an unclosed "[").
    static std::optional<WildcardPattern> Compile(QStringView pattern);
    bool Matches(QStringView text) const;
    // The same over ASCII bytes.
    bool MatchesAscii(std::string_view text) const;
    // True when every literal of the pattern is ASCII (MatchesAscii then
    // agrees with Matches on ASCII text).
    bool IsAscii() const { return m_ascii; }
    // The longest run of plain ASCII characters of the pattern, folded to
    // lower case: a text the pattern matches holds it, ignoring ASCII case.
    std::string LongestAsciiLiteral() const;

private:
    template <typename Text>
    bool MatchesImpl(const Text &text, std::size_t n) const;
    struct Token {
        enum Kind : uint8_t { Literal, AnyChar, AnyRun, Digit, Set, NotSet } kind;
        char16_t ch = 0;       // folded literal
        uint32_t setBegin = 0; // index into m_ranges
        uint32_t setEnd = 0;
    };
    bool SetContains(const Token &token, char16_t c) const;

    std::vector<Token> m_tokens;
    std::vector<std::pair<char16_t, char16_t>> m_ranges; // folded, inclusive
    bool m_ascii = true;
};

// Matches texts against a parsed query by one method.  Built once per
// search; Matches() allocates nothing for texts already in NFC.
class QueryMatcher {
public:
    QueryMatcher(const SearchQuery &query, MatchMethod method, int threshold);
    bool Matches(QStringView text) const;
    // The same over a text as stored in a record (UTF-8 bytes, or
    // Windows-1252 when the file's texts are).  Plain words meet plain ASCII
    // names without decoding them.
    bool MatchesRecordText(std::string_view bytes, bool windows1252 = false) const;
    bool empty() const { return m_groups.empty(); }
    // For each group, an ASCII text (lower case) that any ASCII text the
    // group matches must hold, ignoring case: its longest plain term, or
    // run of plain characters of a pattern.  False when some group has
    // none (a group of patterns of wildcards only, a non-ASCII term, a
    // method other than the wildcard search).
    bool GroupLiterals(std::vector<std::string> &literals) const;
    // True when every group is a single plain ASCII term: then an ASCII
    // text holding a group's literal matches.
    bool LiteralsDecide() const;

private:
    struct Term {
        QString text;                           // NFC
        std::optional<WildcardPattern> pattern; // wildcard terms that hold wildcard characters
        std::string asciiRun; // the pattern's longest run of plain ASCII characters, lower case
        bool valid = true;
    };
    bool TermMatches(const Term &term, QStringView text) const;

    std::vector<std::vector<Term>> m_groups;
    // Every term folded to ASCII lower case, when every term is plain ASCII
    // and the method is a wildcard search: such terms are substrings.
    std::vector<std::vector<std::string>> m_asciiGroups;
    MatchMethod m_method;
    int m_threshold;
};

// The first place at or after from where lowerNeedle (non-empty, lower-case
// ASCII) occurs in the bytes up to end, ignoring ASCII case; end when it
// does not occur.
const unsigned char *FindFoldedAscii(const unsigned char *from, const unsigned char *end,
                                     std::string_view lowerNeedle);

// True when no byte of text is above 0x7F.  Called for every name a search
// passes, so it reads words, never single bytes past the first few.
inline bool IsAsciiBytes(std::string_view text)
{
    const char *p = text.data();
    std::size_t n = text.size();
    auto word = [](const char *at) {
        uint64_t v;
        std::memcpy(&v, at, 8);
        return v;
    };
    uint64_t seen = 0;
    if (n >= 8) {
        for (; n > 8; p += 8, n -= 8)
            seen |= word(p);
        seen |= word(p + n - 8); // the last eight bytes, overlapping the word before
    } else {
        for (; n > 0; ++p, --n)
            seen |= static_cast<unsigned char>(*p);
    }
    return (seen & 0x8080808080808080ULL) == 0;
}

// The query-text forms: query is a normalised query text.
bool MatchQuery(const QString &query, const QString &text, int16_t method, int16_t threshold);

// One pattern, no groups.  Method 0: the pattern itself when it holds "*",
// else "*pattern*".  Methods 1 and 2: "*" removed, tested word by word.
bool MatchText(const QString &pattern, const QString &text, int16_t method, int16_t threshold);

// Ratcliff/Obershelp similarity, 0 to 100, ignoring case.
int Similarity(QStringView a, QStringView b);

// Text in the form compared: NFC when it holds combining characters.
QString ComparableText(QStringView text);

} // namespace tamso
