#include "catalog/search_query.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tamso;

namespace {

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
    EXPECT_EQ(NormalizeQuery(QStringLiteral("red \"hot chili\" or blue")), QStringLiteral("red and hot chili or blue"));
}

TEST(SearchQuery, WildcardPatterns)
{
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
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->Matches(QString::fromUtf8(row.text)), row.match);
    }
    EXPECT_FALSE(WildcardPattern::Compile(u"ab[cd").has_value());
}

TEST(SearchQuery, MatchMethods)
{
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
    EXPECT_FALSE(MatchQuery(QString(), QStringLiteral("a"), 0, 0));
    EXPECT_FALSE(MatchQuery(QStringLiteral("a"), QString(), 0, 0));
    EXPECT_TRUE(MatchQuery(QStringLiteral("red and hot or blue"), QStringLiteral("Blue.txt"), 0, 0));
    EXPECT_FALSE(MatchQuery(QStringLiteral("red and hot"), QStringLiteral("red.txt"), 0, 0));

    EXPECT_TRUE(MatchText(QStringLiteral("*.mp3"), QStringLiteral("a.MP3"), 0, 0));
    EXPECT_FALSE(MatchText(QStringLiteral("*.mp3"), QStringLiteral("a.mp3x"), 0, 0));
    EXPECT_TRUE(MatchText(QStringLiteral("mp3"), QStringLiteral("a.mp3x"), 0, 0));
    // Similarity compares word by word in MatchText.
    EXPECT_TRUE(MatchText(QStringLiteral("abd"), QStringLiteral("xyz abc"), 2, 60));
}

TEST(SearchQuery, Similarity)
{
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
