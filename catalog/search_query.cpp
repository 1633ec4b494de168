/*
 * Decides whether a text matches a query made of alternative groups, where a group matches when
 * all its terms do. ParseQuery reads typed text, and SplitNormalizedQuery reads the flat form that
 * NormalizeQuery makes; both yield a SearchQuery. QueryMatcher prepares its terms once and can
 * then be asked about many texts. Wildcard queries in plain ASCII also get a folded byte copy of
 * their terms, so that ASCII records are searched without decoding; everything else takes the
 * decoded path through Matches. Both paths must agree on the answer.
 */
#include "catalog/search_query.h"

#include "platform/text_codec.h"

#include <QChar>
#include <QStringList>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tamso {

namespace {

// Maps one code unit to one code unit, so folding never shifts positions or changes lengths. ASCII
// is handled without the Unicode lookup.
char16_t Fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

// A quick scan that lets ComparableText and Matches skip normalization for texts that do not need
// it. Everything below U+0300 passes on the first comparison.
bool NeedsComposition(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x300)
            continue;
        // Combining marks, and conjoining Hangul jamo, are what decomposed
        // names hold; anything else is already as composed as it gets.
        if (c.isMark() || (u >= 0x1100 && u <= 0x11FF))
            return true;
    }
    return false;
}

QStringView Trimmed(QStringView v) { return v.trimmed(); }

// Index of the next " or " (any case) at or after from, outside the quoted
// ranges given as [open, close] pairs; -1 when none.
qsizetype FindOr(QStringView text, qsizetype from, const std::vector<std::pair<qsizetype, qsizetype>> &quotes)
{
    while (true) {
        const qsizetype at = text.indexOf(u" or ", from, Qt::CaseInsensitive);
        if (at < 0)
            return -1;
        bool quoted = false;
        for (const auto &[open, close] : quotes) {
            if (at > open && at < close) {
                quoted = true;
                // Resume at the closing quote, since the rest of the phrase cannot hold a
                // separator that counts. In "a or b" or c, with the quotes at 0 and 7, the hit at
                // 2 is skipped and the one at 8 is returned.
                from = close;
                break;
            }
        }
        if (!quoted)
            return at;
    }
}

void AppendWords(QStringView text, std::vector<QString> &terms)
{
    for (QStringView word : text.tokenize(u' ', Qt::SkipEmptyParts))
        terms.push_back(word.toString());
}

// Splits one group into terms: words outside quotes become single terms, and a quoted phrase stays
// one term with its inner spaces. For example, foo "bar baz" qux gives foo, bar baz and qux. An
// empty phrase adds no term.
std::vector<QString> ParseGroup(QStringView part)
{
    std::vector<QString> terms;
    QStringView rest = Trimmed(part);
    while (!rest.isEmpty()) {
        const qsizetype quote = rest.indexOf(u'"');
        if (quote < 0) {
            AppendWords(rest, terms);
            break;
        }
        // Take the words before the quote and cut them off, so that the next round finds the quote
        // at index 0, as the code below expects.
        if (quote > 0) {
            AppendWords(rest.first(quote), terms);
            rest = rest.sliced(quote);
            continue;
        }
        const qsizetype close = rest.indexOf(u'"', 1);
        if (close < 0)
            break; // an unclosed phrase is dropped with the rest of its group
        const QStringView phrase = Trimmed(rest.sliced(1, close - 1));
        if (!phrase.isEmpty())
            terms.push_back(phrase.toString());
        rest = Trimmed(rest.sliced(close + 1));
    }
    return terms;
}

bool Contains(QStringView text, QStringView term)
{
    return text.contains(term, Qt::CaseInsensitive);
}

// Words are separated by spaces, and a word counts up to its first dot, so that a file extension
// does not matter. The word must contain the term and its stem must be as long as the term:
// report.txt matches report, while reports.txt has a stem of seven characters against six and does
// not.
bool WholeWordMatches(QStringView text, QStringView term)
{
    for (QStringView word : text.tokenize(u' ')) {
        if (!Contains(word, term))
            continue;
        const qsizetype dot = word.indexOf(u'.');
        const qsizetype stem = dot < 0 ? word.size() : dot;
        if (stem == term.size())
            return true;
    }
    return false;
}

// A closing bracket or an exclamation mark alone does not count, because Compile gives them a
// meaning only after an opening bracket.
bool HasWildcard(QStringView term)
{
    for (QChar c : term)
        if (c == u'?' || c == u'*' || c == u'#' || c == u'[')
            return true;
    return false;
}

// Length of the longest common run plus, recursively, the common runs left
// and right of it; ranges are half-open [aBegin, aEnd).
int CommonRuns(const std::u16string &a, std::size_t aBegin, std::size_t aEnd,
               const std::u16string &b, std::size_t bBegin, std::size_t bEnd)
{
    // An empty range on either side ends the recursion. Each call removes a run of at least one
    // character, so the ranges keep shrinking.
    if (aBegin >= aEnd || bBegin >= bEnd)
        return 0;
    std::size_t best = 0, bestA = 0, bestB = 0;
    for (std::size_t i = aBegin; i < aEnd; ++i) {
        for (std::size_t j = bBegin; j < bEnd; ++j) {
            std::size_t n = 0;
            while (i + n < aEnd && j + n < bEnd && a[i + n] == b[j + n])
                ++n;
            if (n > best) { // strictly longer: the first longest run wins
                best = n;
                bestA = i;
                bestB = j;
            }
        }
    }
    if (best == 0)
        return 0;
    // What lies right of the run is compared only with what lies right of it in the other text,
    // and likewise on the left, so the runs keep their order. For abcxd and abcyd the run abc
    // gives 3, the right side adds 1 for d, and the left side is empty: 4.
    return static_cast<int>(best)
        + CommonRuns(a, bestA + best, aEnd, b, bestB + best, bEnd)
        + CommonRuns(a, aBegin, bestA, b, bBegin, bestB);
}

// The result is case-folded, so ASCII letters come out in lower case.
std::u16string UpperCodes(QStringView text)
{
    std::u16string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text)
        out.push_back(Fold(c.unicode()));
    return out;
}

} // namespace

// Brings text to composed form (NFC) but leaves its case alone; case is ignored later, during
// matching. Query terms and searched texts must both be composed, or an accented letter stored as
// two code units would not equal the single one.
QString ComparableText(QStringView text)
{
    if (NeedsComposition(text))
        return text.toString().normalized(QString::NormalizationForm_C);
    return text.toString();
}

SearchQuery ParseQuery(const QString &searchText)
{
    SearchQuery query;
    const QStringView text = Trimmed(searchText);
    // A quote opens a phrase only when a closing quote follows it; " or "
    // inside a phrase is part of the phrase.
    std::vector<std::pair<qsizetype, qsizetype>> quotes;
    for (qsizetype open = text.indexOf(u'"'); open >= 0;) {
        const qsizetype close = text.indexOf(u'"', open + 1);
        if (close < 0)
            break;
        quotes.emplace_back(open, close);
        open = text.indexOf(u'"', close + 1);
    }
    qsizetype from = 0;
    while (true) {
        const qsizetype at = FindOr(text, from, quotes);
        const QStringView part = at < 0 ? text.sliced(from) : text.sliced(from, at - from);
        std::vector<QString> terms = ParseGroup(part);
        if (!terms.empty())
            query.groups.push_back(std::move(terms));
        if (at < 0)
            break;
        // Step over the four characters of " or ". An alternative without terms was dropped above,
        // so the groups in the result are never empty.
        from = at + 4;
    }
    return query;
}

// Flattens a query to text with " and " between terms and " or " between groups. Quotes do not
// survive, but the spaces inside a phrase do: "big red" car or boat becomes big red and car or
// boat.
QString NormalizeQuery(const QString &searchText)
{
    QStringList groups;
    for (const auto &terms : ParseQuery(searchText).groups) {
        QStringList parts(terms.begin(), terms.end());
        groups.append(parts.join(QStringLiteral(" and ")));
    }
    return groups.join(QStringLiteral(" or "));
}

// Reads the form NormalizeQuery writes, not typed text: quotes have no meaning here and spaces do
// not separate terms. From big red and car or boat it makes the groups (big red, car) and (boat).
// Blank terms and groups are dropped.
SearchQuery SplitNormalizedQuery(const QString &query)
{
    SearchQuery result;
    for (const QString &group : query.split(QStringLiteral(" or "), Qt::KeepEmptyParts, Qt::CaseInsensitive)) {
        std::vector<QString> terms;
        for (const QString &term : group.split(QStringLiteral(" and "), Qt::KeepEmptyParts, Qt::CaseInsensitive)) {
            const QString trimmed = term.trimmed();
            if (!trimmed.isEmpty())
                terms.push_back(trimmed);
        }
        if (!terms.empty())
            result.groups.push_back(std::move(terms));
    }
    return result;
}

// Turns the pattern into tokens that MatchesImpl walks through. Literals and set bounds are stored
// folded, because the text is folded character by character during matching. An opening bracket
// that is never closed makes the whole pattern invalid and yields nullopt.
std::optional<WildcardPattern> WildcardPattern::Compile(QStringView pattern)
{
    WildcardPattern compiled;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i].unicode();
        Token token{Token::Literal};
        switch (c) {
        case u'?': token.kind = Token::AnyChar; break;
        case u'#': token.kind = Token::Digit; break;
        case u'*':
            if (!compiled.m_tokens.empty() && compiled.m_tokens.back().kind == Token::AnyRun)
                continue; // "**" is "*"
            token.kind = Token::AnyRun;
            break;
        case u'[': {
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close < 0)
                return std::nullopt;
            qsizetype j = i + 1;
            token.kind = Token::Set;
            if (j < close && pattern[j] == u'!') {
                token.kind = Token::NotSet;
                ++j;
            }
            // A set is kept as a half-open index range into the shared m_ranges, which stays valid
            // while that vector grows. An empty set has equal bounds and so contains no character.
            token.setBegin = static_cast<uint32_t>(compiled.m_ranges.size());
            for (; j < close; ++j) {
                char16_t lo = Fold(pattern[j].unicode());
                char16_t hi = lo;
                // A dash forms a range only with a character on both sides inside the brackets.
                // [a-cx] gives the ranges a to c and x to x, while in [a-] the dash stands for
                // itself.
                if (j + 2 < close && pattern[j + 1] == u'-') {
                    hi = Fold(pattern[j + 2].unicode());
                    j += 2;
                }
                compiled.m_ranges.emplace_back(lo, hi);
            }
            token.setEnd = static_cast<uint32_t>(compiled.m_ranges.size());
            // Continue after the closing bracket; the loop's own increment steps over it.
            i = close;
            break;
        }
        default: token.ch = Fold(c); break;
        }
        if (c >= 0x80)
            compiled.m_ascii = false;
        compiled.m_tokens.push_back(token);
    }
    return compiled;
}

// Finds the longest stretch of adjacent ASCII literals, already folded. A text that matches must
// contain it in one piece, so it serves as a cheap test before the full match. For *foo?barx* the
// runs are foo and barx, and barx is returned; the earlier one wins a tie.
std::string WildcardPattern::LongestAsciiLiteral() const
{
    std::string longest, run;
    for (const Token &token : m_tokens) {
        if (token.kind == Token::Literal && token.ch < 0x80) {
            run.push_back(static_cast<char>(token.ch));
            if (run.size() > longest.size())
                longest = run;
        } else {
            run.clear();
        }
    }
    return longest;
}

bool WildcardPattern::SetContains(const Token &token, char16_t c) const
{
    for (uint32_t k = token.setBegin; k < token.setEnd; ++k)
        if (c >= m_ranges[k].first && c <= m_ranges[k].second)
            return true;
    return false;
}

bool WildcardPattern::Matches(QStringView text) const
{
    return MatchesImpl(text, static_cast<std::size_t>(text.size()));
}

bool WildcardPattern::MatchesAscii(std::string_view text) const
{
    return MatchesImpl(text, text.size());
}

template <typename Text>
bool WildcardPattern::MatchesImpl(const Text &text, std::size_t n) const
{
    // Greedy matching with a single backtrack point: every token but "*"
    // consumes exactly one character, so resuming after the last "*" with
    // one more character swallowed finds a match whenever one exists.
    std::size_t t = 0, s = 0;
    // SIZE_MAX means that no star has been passed yet, so a mismatch is final.
    std::size_t starToken = SIZE_MAX, starText = 0;
    while (s < n) {
        if (t < m_tokens.size()) {
            const Token &token = m_tokens[t];
            char16_t c;
            if constexpr (std::is_same_v<Text, std::string_view>)
                c = Fold(static_cast<unsigned char>(text[s]));
            else
                c = Fold(text[s].unicode());
            bool ok = false;
            switch (token.kind) {
            case Token::Literal: ok = c == token.ch; break;
            case Token::AnyChar: ok = true; break;
            case Token::Digit: ok = c >= u'0' && c <= u'9'; break;
            case Token::Set: ok = SetContains(token, c); break;
            case Token::NotSet: ok = !SetContains(token, c); break;
            case Token::AnyRun:
                // The star takes no characters at first; its place is noted so that a later
                // mismatch can make it take one more.
                starToken = t++;
                starText = s;
                continue;
            }
            if (ok) {
                ++t;
                ++s;
                continue;
            }
        }
        if (starToken == SIZE_MAX)
            return false;
        // Back to the token after the star, with the star one character longer. Matching *ab
        // against aab, the b fails on the second a, the star then takes the first a, and ab fits
        // the rest. Running out of tokens while text remains leads here too.
        t = starToken + 1;
        s = ++starText;
    }
    // At the end of the text a remaining star may stand for nothing; any other token left over
    // means no match.
    while (t < m_tokens.size() && m_tokens[t].kind == Token::AnyRun)
        ++t;
    return t == m_tokens.size();
}

QueryMatcher::QueryMatcher(const SearchQuery &query, MatchMethod method, int threshold)
    : m_method(method), m_threshold(threshold)
{
    for (const auto &terms : query.groups) {
        std::vector<Term> group;
        for (const QString &text : terms) {
            Term term;
            term.text = ComparableText(text);
            if (method == MatchMethod::Wildcard && HasWildcard(term.text)) {
                // "*" + term + "*" with stars only at the ends of the term
                // is a plain substring search.
                QStringView core(term.text);
                while (core.startsWith(u'*'))
                    core = core.sliced(1);
                while (core.endsWith(u'*'))
                    core.chop(1);
                if (!core.isEmpty() && !HasWildcard(core)) {
                    term.text = core.toString();
                    group.push_back(std::move(term));
                    continue;
                }
                term.pattern = WildcardPattern::Compile(QStringLiteral("*") + term.text + QStringLiteral("*"));
                // An unclosed bracket makes the term invalid. TermMatches then refuses it, so its
                // group cannot match, but other groups still can.
                term.valid = term.pattern.has_value();
                if (term.pattern)
                    term.asciiRun = term.pattern->LongestAsciiLiteral();
            }
            group.push_back(std::move(term));
        }
        if (!group.empty())
            m_groups.push_back(std::move(group));
    }
    if (method != MatchMethod::Wildcard)
        return;
    // Build the byte form of the terms, index for index the same as m_groups, since
    // MatchesRecordText and GroupLiterals look up both by the same g and t. One invalid or
    // non-ASCII term leaves m_asciiGroups empty, which sends the whole query down the decoded
    // path.
    std::vector<std::vector<std::string>> asciiGroups;
    for (const auto &group : m_groups) {
        std::vector<std::string> ascii;
        for (const Term &term : group) {
            if (!term.valid || (term.pattern && !term.pattern->IsAscii()))
                return;
            if (term.pattern) {
                // The empty string marks a pattern term, so a plain term must not be empty here.
                // ParseQuery and SplitNormalizedQuery both drop empty terms.
                ascii.push_back(std::string()); // empty: use the pattern
                continue;
            }
            std::string folded;
            for (QChar c : term.text) {
                if (c.unicode() >= 0x80)
                    return;
                folded.push_back(static_cast<char>(Fold(c.unicode())));
            }
            ascii.push_back(std::move(folded));
        }
        asciiGroups.push_back(std::move(ascii));
    }
    m_asciiGroups = std::move(asciiGroups); // only when every group qualifies
}

namespace {

// ASCII lower-case of every byte value (bytes above 0x7F map to themselves).
constexpr std::array<unsigned char, 256> kLower = [] {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return table;
}();

// Case-insensitive search of a lower-case ASCII needle in ASCII bytes.
bool AsciiContains(std::string_view hay, const std::string &needle)
{
    const auto *h = reinterpret_cast<const unsigned char *>(hay.data());
    return FindFoldedAscii(h, h + hay.size(), needle) != h + hay.size();
}

// The needle must already be in lower case, and at least its length must be readable at p; neither
// is checked here.
bool EqualFolded(const unsigned char *p, std::string_view lowerNeedle)
{
    for (std::size_t k = 0; k < lowerNeedle.size(); ++k)
        if (kLower[p[k]] != static_cast<unsigned char>(lowerNeedle[k]))
            return false;
    return true;
}

} // namespace

namespace {

// Tests one place at a time from p up to and including last. It returns nullptr when nothing is
// found, which FindFoldedAscii turns into its own end marker. The needle must not be empty.
const unsigned char *FindFoldedTail(const unsigned char *p, const unsigned char *last, std::string_view needle)
{
    const auto first = static_cast<unsigned char>(needle[0]);
    for (; p <= last; ++p)
        if (kLower[*p] == first && EqualFolded(p, needle))
            return p;
    return nullptr;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TAMSO_FIND_AVX2 1
// Thirty-two places at a time; see the SSE2 form below.
__attribute__((target("avx2"))) const unsigned char *FindFoldedAvx2(const unsigned char *p, const unsigned char *last,
                                                                   std::string_view needle)
{
    const std::size_t m = needle.size();
    const auto first = static_cast<unsigned char>(needle[0]);
    const auto final = static_cast<unsigned char>(needle[m - 1]);
    const __m256i firstWanted = _mm256_set1_epi8(static_cast<char>(first));
    const __m256i finalWanted = _mm256_set1_epi8(static_cast<char>(final));
    const __m256i firstBit = _mm256_set1_epi8(first >= 'a' && first <= 'z' ? 0x20 : 0);
    const __m256i finalBit = _mm256_set1_epi8(final >= 'a' && final <= 'z' ? 0x20 : 0);
    // A third byte, from the middle, for needles of three bytes or more:
    // a needle of common bytes (digits, separators) agrees at both ends in
    // many places, and each such place costs a mispredicted branch.
    const std::size_t mid = m / 2;
    const auto middle = static_cast<unsigned char>(needle[mid]);
    const __m256i middleWanted = _mm256_set1_epi8(static_cast<char>(middle));
    const __m256i middleBit = _mm256_set1_epi8(middle >= 'a' && middle <= 'z' ? 0x20 : 0);
    // With 31 or more places after p, the 32 starting places tested all lie at or before last, and
    // the load at p + m - 1 ends no later than the final byte of the text.
    while (last - p >= 31) {
        const __m256i a = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), firstBit);
        const __m256i b = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + m - 1)), finalBit);
        const __m256i c = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + mid)), middleBit);
        auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(a, firstWanted), _mm256_cmpeq_epi8(b, finalWanted)),
                             _mm256_cmpeq_epi8(c, middleWanted))));
        while (mask != 0) {
            // The lowest set bit is the earliest place, so taking the bits from the bottom returns
            // the first match in the text.
            const unsigned char *at = p + std::countr_zero(mask);
            if (EqualFolded(at, needle))
                return at;
            mask &= mask - 1;
        }
        p += 32;
    }
    return FindFoldedTail(p, last, needle);
}

// FindFoldedAvx2 is compiled for AVX2 whatever the rest of the build targets, so it may be called
// only when this is true.
const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

// Returns the first place where the needle occurs, ignoring ASCII case, or end when there is none.
// The needle must be in lower case. An empty needle, or one longer than the text, also gives end,
// so callers must treat an empty needle separately.
const unsigned char *FindFoldedAscii(const unsigned char *p, const unsigned char *end, std::string_view needle)
{
    const std::size_t m = needle.size();
    if (m == 0 || static_cast<std::size_t>(end - p) < m)
        return end;
    const unsigned char *last = end - m; // the last place the needle can start
#ifdef TAMSO_FIND_AVX2
    if (kHaveAvx2 && last - p >= 64) {
        const unsigned char *at = FindFoldedAvx2(p, last, needle);
        return at ? at : end;
    }
#endif
#ifdef __SSE2__
    // Sixteen places at a time: a place is worth a full comparison only
    // when its first and the needle's last byte both agree.  Letters are
    // compared with their case bit set, which maps only the two cases of a
    // letter onto its lower case.
    const auto first = static_cast<unsigned char>(needle[0]);
    const auto final = static_cast<unsigned char>(needle[m - 1]);
    auto caseBit = [](unsigned char c) { return _mm_set1_epi8(c >= 'a' && c <= 'z' ? 0x20 : 0); };
    const __m128i firstWanted = _mm_set1_epi8(static_cast<char>(first));
    const __m128i finalWanted = _mm_set1_epi8(static_cast<char>(final));
    const __m128i firstBit = caseBit(first);
    const __m128i finalBit = caseBit(final);
    // The same bound as in the wide form: 16 places up to last, and the second load stays inside
    // the text.
    while (last - p >= 15) {
        const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), firstBit);
        const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + m - 1)), finalBit);
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firstWanted), _mm_cmpeq_epi8(b, finalWanted))));
        while (mask != 0) {
            const unsigned char *at = p + std::countr_zero(mask);
            if (EqualFolded(at, needle))
                return at;
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    // Covers the places left over after the blocks, or the whole range where no vector form is
    // compiled in.
    const unsigned char *at = FindFoldedTail(p, last, needle);
    return at ? at : end;
}

// True when each group is one plain ASCII term, so that finding one of the strings from
// GroupLiterals in an ASCII text already settles the match. A pattern term or a second term in a
// group would still need checking.
bool QueryMatcher::LiteralsDecide() const
{
    if (m_asciiGroups.empty())
        return false;
    for (const auto &group : m_asciiGroups)
        if (group.size() != 1 || group[0].empty())
            return false;
    return true;
}

// Gives one string per group that an ASCII text must contain, ignoring case, for that group to
// match: the longest among its plain terms and pattern runs. For the terms ab*cde and fg that is
// cde. If a group has none, as with a lone ?, texts cannot be ruled out this way and the result is
// false; literals may then be partly filled.
bool QueryMatcher::GroupLiterals(std::vector<std::string> &literals) const
{
    literals.clear();
    if (m_asciiGroups.empty())
        return false;
    for (std::size_t g = 0; g < m_asciiGroups.size(); ++g) {
        std::string longest;
        for (std::size_t t = 0; t < m_asciiGroups[g].size(); ++t) {
            const std::string &term = m_asciiGroups[g][t];
            std::string literal = term.empty() ? m_groups[g][t].asciiRun : term;
            if (literal.size() > longest.size())
                longest = std::move(literal);
        }
        if (longest.empty())
            return false;
        literals.push_back(std::move(longest));
    }
    return true;
}

bool QueryMatcher::MatchesRecordText(std::string_view bytes, bool windows1252) const
{
    if (bytes.empty() || m_groups.empty())
        return false;
    // Pure ASCII bytes can be compared as they are, so windows1252 matters only for the decoding
    // at the end.
    if (!m_asciiGroups.empty() && IsAsciiBytes(bytes)) {
        for (std::size_t g = 0; g < m_asciiGroups.size(); ++g) {
            const auto &group = m_asciiGroups[g];
            bool all = true;
            for (std::size_t t = 0; t < group.size(); ++t) {
                // A text the pattern matches holds its plain run, which is
                // quicker to look for than to match the pattern.
                const Term &term = m_groups[g][t];
                const bool hit = group[t].empty()
                    ? (term.asciiRun.empty() || AsciiContains(bytes, term.asciiRun)) && term.pattern->MatchesAscii(bytes)
                    : AsciiContains(bytes, group[t]);
                if (!hit) {
                    all = false;
                    break;
                }
            }
            if (all)
                return true;
        }
        return false;
    }
    return Matches(DecodeRecordTextAs(bytes, windows1252));
}

bool QueryMatcher::TermMatches(const Term &term, QStringView text) const
{
    if (!term.valid)
        return false;
    switch (m_method) {
    case MatchMethod::Wildcard:
        return term.pattern ? term.pattern->Matches(text) : Contains(text, term.text);
    case MatchMethod::WholeWord:
        return WholeWordMatches(text, term.text);
    case MatchMethod::Similarity:
        return Similarity(text, term.text) >= m_threshold;
    }
    return false;
}

bool QueryMatcher::Matches(QStringView text) const
{
    if (text.isEmpty() || m_groups.empty())
        return false;
    // Declared outside the if because text may become a view of it and is used until the end of
    // the method.
    QString composed;
    // Composition also matters for ?, which takes one code unit: an e followed by a combining
    // accent would otherwise count as two.
    if (NeedsComposition(text)) {
        composed = text.toString().normalized(QString::NormalizationForm_C);
        text = composed;
    }
    for (const auto &group : m_groups) {
        bool all = true;
        for (const Term &term : group) {
            if (!TermMatches(term, text)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

// Expects a query in the form NormalizeQuery makes. The matcher is rebuilt on each call, so
// keeping a QueryMatcher is cheaper for testing many texts.
bool MatchQuery(const QString &query, const QString &text, int16_t method, int16_t threshold)
{
    if (query.isEmpty() || text.isEmpty())
        return false;
    return QueryMatcher(SplitNormalizedQuery(query), static_cast<MatchMethod>(method), threshold).Matches(text);
}

// Matches a single pattern, without "and" or "or". With method 0 a pattern that has a star of its
// own must cover the whole text: a* needs an a at the start, while plain a becomes *a* and is
// found anywhere. With other methods the stars are removed, and one matching word of the text is
// enough.
bool MatchText(const QString &pattern, const QString &text, int16_t method, int16_t threshold)
{
    if (method == 0) {
        const QString full = pattern.contains(u'*') ? pattern : QStringLiteral("*") + pattern + QStringLiteral("*");
        const auto compiled = WildcardPattern::Compile(ComparableText(full));
        return compiled && compiled->Matches(ComparableText(text));
    }
    QString bare = pattern;
    bare.remove(u'*');
    SearchQuery single;
    single.groups.push_back({bare});
    const QueryMatcher matcher(single, static_cast<MatchMethod>(method), threshold);
    for (QStringView word : QStringView(text).tokenize(u' '))
        if (matcher.Matches(word))
            return true;
    return false;
}

// Scores two texts from 0 to 100 as twice their common characters over their combined length. For
// abcxd and abcyd that is 2 * 4 * 100 / 10 = 80. Two empty texts are equal and score 100; one
// empty text scores 0, so the division never sees a zero length.
int Similarity(QStringView a, QStringView b)
{
    if (a.compare(b, Qt::CaseInsensitive) == 0)
        return 100;
    if (a.isEmpty() || b.isEmpty())
        return 0;
    const std::u16string ua = UpperCodes(a);
    const std::u16string ub = UpperCodes(b);
    const int common = CommonRuns(ua, 0, ua.size(), ub, 0, ub.size());
    const double ratio = 2.0 * common * 100.0 / static_cast<double>(ua.size() + ub.size());
    return static_cast<int>(std::nearbyint(ratio)); // halves to the even neighbour
}

} // namespace tamso
