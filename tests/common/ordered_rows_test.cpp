// The order of rows sorted by a text column: without regard to case, in the
// order a case-insensitive comparison of the texts gives, rows with equal
// keys in their old order.
#include "common/ordered_rows.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <numeric>

using namespace tamso;

namespace {

// Only the text keys are filled in. OrderOfRows returns row numbers, not texts, so they are turned
// back into texts here to compare readable lists.
QStringList Ordered(const QStringList &texts, Qt::SortOrder order)
{
    RowKeys keys;
    keys.texts.assign(texts.begin(), texts.end());
    QStringList out;
    for (int row : OrderOfRows(keys.texts.size(), keys, order))
        out << texts[row];
    return out;
}

// The same order by comparing the texts pair by pair.
QStringList ComparedPairwise(const QStringList &texts, Qt::SortOrder order)
{
    // The rows start in their old order, 0, 1, 2 and so on, which the stable sort then keeps for
    // texts that compare equal.
    std::vector<int> rows(static_cast<std::size_t>(texts.size()));
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int c = texts[a].compare(texts[b], Qt::CaseInsensitive);
        // Descending turns the comparison round instead of reversing the finished list. Reversing
        // would also turn round equal rows: "Song", "song", "SONG" must stay in that order both
        // ways.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    QStringList out;
    for (int row : rows)
        out << texts[row];
    return out;
}

} // namespace

TEST(OrderOfRows, TextsWithoutRegardToCase)
{
    // An empty ascending list means that the case has no written-out result and is checked against
    // the pairwise sort alone.
    const struct {
        const char *what;
        QStringList texts;
        QStringList ascending;
    } cases[] = {
        {"ASCII letters and digits",
         {"b song.mp3", "A song.txt", "c SONG.mp3", "10.txt", "9.txt", "_x", "a"},
         {"10.txt", "9.txt", "_x", "a", "A song.txt", "b song.mp3", "c SONG.mp3"}},
        {"equal but for case keep their order", {"Song", "song", "SONG", "a"}, {"a", "Song", "song", "SONG"}},
        {"letters beyond ASCII",
         {"Zürich", "ÅLESUND", "ålesund", "Müller", "MÜLLER", "müller", "Σοφία", "σοφία", "Straße", "STRASSE"},
         {}},
        {"a prefix first", {"photos", "Photo", "PHOTO 1"}, {"Photo", "PHOTO 1", "photos"}},
        {"characters outside the first plane",
         {QString::fromUcs4(U"\U00010400b"), QString::fromUcs4(U"\U00010428a"), QStringLiteral("\uFF21"),
          QStringLiteral("\uFF41"), QStringLiteral("z")},
         {}},
        {"empty texts", {"b", "", "A", ""}, {"", "", "A", "b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            // The direction is traced as well, because the same texts run twice and a failure
            // would otherwise not tell which way was wrong.
            SCOPED_TRACE(order);
            EXPECT_EQ(Ordered(c.texts, order), ComparedPairwise(c.texts, order));
        }
        if (!c.ascending.isEmpty()) {
            EXPECT_EQ(Ordered(c.texts, Qt::AscendingOrder), c.ascending);
        }
    }
}

TEST(OrderOfRows, NumbersAndGroups)
{
    RowKeys keys;
    // Rows 1 and 3 share the key 1, so row 1 comes before row 3 in both directions, and the
    // descending result is not the ascending one read backwards.
    keys.numbers = {3, 1, 2, 1};
    EXPECT_EQ(OrderOfRows(4, keys, Qt::AscendingOrder), (std::vector<int>{1, 3, 2, 0}));
    EXPECT_EQ(OrderOfRows(4, keys, Qt::DescendingOrder), (std::vector<int>{0, 2, 1, 3}));
    // Rows of the first group lead ascending and close descending.
    keys.numbers.clear();
    // With the numbers emptied, the texts are the key. Rows 2 and 3 form the first group and lead
    // ascending although "c" and "d" sort after "a" and "b". Within each group the direction still
    // counts: descending gives "b", "a" and then "d", "c".
    keys.texts = {"b", "a", "c", "d"};
    keys.firstGroup = [](int row) { return row >= 2; };
    EXPECT_EQ(OrderOfRows(4, keys, Qt::AscendingOrder), (std::vector<int>{2, 3, 1, 0}));
    EXPECT_EQ(OrderOfRows(4, keys, Qt::DescendingOrder), (std::vector<int>{0, 1, 3, 2}));
}
