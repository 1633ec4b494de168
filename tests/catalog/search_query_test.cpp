/*
 * Tests the search text from parsing to matching. ParseQuery splits it into groups of terms; a
 * name matches when all terms of at least one group do, and QueryMatcher applies this by wildcard,
 * whole word or similarity. The lower layers are tested on their own as well: compiled wildcard
 * patterns, the similarity percentage and the fast ASCII search, which is compared with a simple
 * loop over many generated texts.
 */
#include "catalog/search_query.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace tamso;

namespace {

// Renders the groups as one string so that a table row can state them: red "hot chili" or blue
// gives {red|hot chili}{blue}. Braces keep the groups apart and "|" the terms.
QString Groups(const SearchQuery &q)
{
    QStringList out;
    for (const auto &g : q.groups) {
        QStringList terms(g.begin(), g.end());
        out << QStringLiteral("{") + terms.join(u'|') + QStringLiteral("}");
    }
    return out.join(QString());
}

} // namespace

TEST(SearchQuery, ParseQueryGroupsAndPhrases)
{
    // "or" outside quotes starts a new group, while "and" has no special role here and becomes a
    // term. Empty phrases and empty groups vanish, so "x or  or y" gives two groups, not three.
    struct Row {
        const char *text;
        const char *groups;
    } rows[] = {
        {"red \"hot chili\" or blue", "{red|hot chili}{blue}"},
        {"rock and roll", "{rock|and|roll}"},
        {"a \"b c", "{a}"},                             // unclosed phrase dropped
        {"a  b", "{a|b}"},                              // double space: no empty term
        {"\"this or that\"", "{this or that}"},         // phrase keeps its "or"
        {"\"salt and pepper\" OR sugar", "{salt and pepper}{sugar}"},
        {"  ", ""},
        {"x or  or y", "{x}{y}"},
        {"\"\" z", "{z}"},
        {"a \"b or c", "{a}{c}"}, // an unclosed quote does not protect an or
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Groups(ParseQuery(QString::fromUtf8(row.text))), QString::fromUtf8(row.groups));
    }
    // The normalized form drops the quotes and writes " and " between terms. MatchQuery is given
    // text of this form further down.
    EXPECT_EQ(NormalizeQuery(QStringLiteral("red \"hot chili\" or blue")), QStringLiteral("red and hot chili or blue"));
}

TEST(SearchQuery, WildcardPatterns)
{
    // A pattern must cover the whole text, ignoring case: "*.mp3" rejects "song.mp3.txt". "?"
    // takes exactly one character and "#" one digit. The parts between stars must appear in order,
    // so "*a*b*c*" fails where c comes before b.
    struct Row {
        const char *pattern;
        const char *text;
        bool match;
    } rows[] = {
        {"*.mp3", "Song.MP3", true},
        {"*.mp3", "song.mp3.txt", false},
        {"?at", "Cat", true},
        {"?at", "at", false},
        {"disc##", "DISC07", true},
        {"disc##", "discA7", false},
        {"[a-c]*", "Banana", true},
        {"[!a-c]*", "banana", false},
        {"[!a-c]*", "zebra", true},
        {"*a*b*c*", "xxaxxbxxcxx", true},
        {"*a*b*c*", "xxaxxcxxbxx", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"*holiday*", "HOLIDAY_2009.jpg", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " ~ " + row.text);
        auto p = WildcardPattern::Compile(QString::fromUtf8(row.pattern));
        // Compile returns no value for a malformed pattern, such as an unclosed bracket, so this
        // must hold before p is dereferenced.
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->Matches(QString::fromUtf8(row.text)), row.match);
    }
    EXPECT_FALSE(WildcardPattern::Compile(u"ab[cd").has_value());
}

TEST(SearchQuery, MatchMethods)
{
    // The threshold matters in the similarity rows: "abd" and "abc" score 67, which passes 60 and
    // fails 70. A whole-word term is compared with single words, so a phrase containing a space
    // cannot match even an identical text.
    struct Row {
        const char *name;
        const char *search;
        const char *text;
        MatchMethod method;
        int threshold;
        bool match;
    } rows[] = {
        {"substring", "oli", "holiday_2009.jpg", MatchMethod::Wildcard, 0, true},
        {"all terms", "holiday 2009", "holiday_2009.jpg", MatchMethod::Wildcard, 0, true},
        {"one term missing", "holiday 2010", "holiday_2009.jpg", MatchMethod::Wildcard, 0, false},
        {"second group", "xyz or 2009", "holiday_2009.jpg", MatchMethod::Wildcard, 0, true},
        {"phrase with or", "\"rock or roll\"", "best of rock or roll.mp3", MatchMethod::Wildcard, 0, true},
        {"phrase with or, not everything", "\"rock or roll\"", "roll.mp3", MatchMethod::Wildcard, 0, false},
        {"wildcard term", "h?liday", "Holiday.jpg", MatchMethod::Wildcard, 0, true},
        {"invalid term matches nothing", "a[b", "a[b", MatchMethod::Wildcard, 0, false},
        {"whole word equal stem", "def", "abc.def", MatchMethod::WholeWord, 0, true},
        {"whole word longer stem", "def", "defx.y", MatchMethod::WholeWord, 0, false},
        {"whole word among words", "live", "band live 1999.mp3", MatchMethod::WholeWord, 0, true},
        {"whole word part only", "liv", "band live 1999.mp3", MatchMethod::WholeWord, 0, false},
        {"whole word phrase with space", "\"band live\"", "band live", MatchMethod::WholeWord, 0, false},
        {"similar enough", "abd", "abc", MatchMethod::Similarity, 60, true},
        {"not similar enough", "abd", "abc", MatchMethod::Similarity, 70, false},
        {"case folded beyond ascii", "ÄRGER", "ärger.txt", MatchMethod::Wildcard, 0, true},
        {"cyrillic case", "МОСКВА", "москва.jpg", MatchMethod::Wildcard, 0, true},
        // "é" composed in the query, decomposed (e + U+0301) in the name.
        {"decomposed name", "café", "cafe\xCC\x81.jpg", MatchMethod::Wildcard, 0, true},
        {"decomposed name, whole word", "café", "le cafe\xCC\x81.jpg", MatchMethod::WholeWord, 0, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QueryMatcher matcher(ParseQuery(QString::fromUtf8(row.search)), row.method, row.threshold);
        EXPECT_EQ(matcher.Matches(QString::fromUtf8(row.text)), row.match);
    }
}

TEST(SearchQuery, TextFormsOfTheMatchers)
{
    // An empty query or an empty text matches nothing, unlike the empty wildcard pattern above,
    // which matches empty text.
    EXPECT_FALSE(MatchQuery(QString(), QStringLiteral("a"), 0, 0));
    EXPECT_FALSE(MatchQuery(QStringLiteral("a"), QString(), 0, 0));
    EXPECT_TRUE(MatchQuery(QStringLiteral("red and hot or blue"), QStringLiteral("Blue.txt"), 0, 0));
    EXPECT_FALSE(MatchQuery(QStringLiteral("red and hot"), QStringLiteral("red.txt"), 0, 0));

    // A pattern with wildcards must cover the whole text, whereas plain text may occur anywhere in
    // it, hence the different results for "a.mp3x".
    EXPECT_TRUE(MatchText(QStringLiteral("*.mp3"), QStringLiteral("a.MP3"), 0, 0));
    EXPECT_FALSE(MatchText(QStringLiteral("*.mp3"), QStringLiteral("a.mp3x"), 0, 0));
    EXPECT_TRUE(MatchText(QStringLiteral("mp3"), QStringLiteral("a.mp3x"), 0, 0));
    // Similarity compares word by word in MatchText.
    EXPECT_TRUE(MatchText(QStringLiteral("abd"), QStringLiteral("xyz abc"), 2, 60));
}

TEST(SearchQuery, Similarity)
{
    // The score is twice the shared characters over both lengths, as a percentage: 2*2*100/(3+3) =
    // 66.7, rounded to 67. Two empty texts would divide by zero and are defined as 100.
    EXPECT_EQ(Similarity(u"abc", u"abd"), 67);
    EXPECT_EQ(Similarity(u"Hello", u"hELLO"), 100);
    EXPECT_EQ(Similarity(u"", u""), 100);
    EXPECT_EQ(Similarity(u"", u"x"), 0);
    EXPECT_EQ(Similarity(u"abcd", u"wxyz"), 0);
    // WIKIMEDIA / WIKIMANIA: runs "WIKIM" and "IA" -> 2*7/18 = 77.8
    EXPECT_EQ(Similarity(u"WIKIMEDIA", u"WIKIMANIA"), 78);
    // 2*1*100/4 = 50 exactly; 2*1*100/8 = 25; a half rounds to even: 2*1*100/(3+5)
    EXPECT_EQ(Similarity(u"ab", u"ax"), 50);
}

TEST(SearchQuery, FindFoldedAsciiAgreesWithAPlainScan)
{
    // Needles placed at every offset around the 16- and 32-byte steps, in
    // either case, among bytes that differ from a letter only by its case
    // bit ("@" and "`", "[" and "{"), and at the very end; among places
    // whose first and last bytes agree with the needle but not the rest.
    auto plain = [](std::string_view hay, std::string_view needle) -> std::size_t {
        for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
            std::size_t k = 0;
            while (k < needle.size() && std::tolower(static_cast<unsigned char>(hay[i + k])) == needle[k])
                ++k;
            if (k == needle.size())
                return i;
        }
        return hay.size();
    };
    const std::string fillers[] = {std::string(120, 'x'), std::string(120, '@'), std::string(120, '`'),
                                   std::string(120, '{'), std::string(120, '\xC8'), [] {
                                       // The 12-character piece repeats ten times to exactly 120.
                                       // Both "_12349" and "_90909" begin and end like the needle
                                       // "_99999", so checking only the first and last byte would
                                       // report a false match.
                                       std::string decoys;
                                       while (decoys.size() < 120)
                                           decoys += "_12349_90909";
                                       return decoys;
                                   }()};
    // The lengths run from 1, where first and last byte are the same, to 20, which is more than
    // one 16-byte step.
    const std::string needles[] = {"h", "ho", "holiday_12", "[a]", "a@b", "0123456789abcdefghij", "_99999"};
    for (const std::string &filler : fillers) {
        for (const std::string &needle : needles) {
            std::string upper = needle;
            for (char &c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The cast gives both pointers the same type, which the braced list requires. The
            // upper-case form goes only into the text; the search always receives the lower-case
            // needle.
            for (const std::string *form : {&needle, static_cast<const std::string *>(&upper)}) {
                // The bound includes the offset where the needle ends exactly at the last byte, so
                // a search that stops one step early fails here.
                for (std::size_t at = 0; at + form->size() <= filler.size(); ++at) {
                    std::string hay = filler;
                    hay.replace(at, form->size(), *form);
                    const auto *p = reinterpret_cast<const unsigned char *>(hay.data());
                    // An absent needle is reported as the end pointer, so the difference becomes
                    // hay.size(), the same value plain returns.
                    const std::size_t found = static_cast<std::size_t>(FindFoldedAscii(p, p + hay.size(), needle) - p);
                    ASSERT_EQ(found, plain(hay, needle)) << needle << " at " << at << " in " << filler[0];
                }
            }
        }
    }
    // Absent, longer than the text, empty text.
    const std::string hay = "abcdefghijklmnopqrstuvwxyz0123456789";
    const auto *p = reinterpret_cast<const unsigned char *>(hay.data());
    EXPECT_EQ(FindFoldedAscii(p, p + hay.size(), "zz"), p + hay.size());
    // The byte after the range is the "d" that would complete the match, so this fails if the
    // search looks past the end it was given.
    EXPECT_EQ(FindFoldedAscii(p, p + 3, "abcd"), p + 3);
    EXPECT_EQ(FindFoldedAscii(p, p, "a"), p);
    // The range starts after the "a", so the match at the front of hay must not be found.
    EXPECT_EQ(FindFoldedAscii(p + 1, p + hay.size(), "abc"), p + hay.size());
}
