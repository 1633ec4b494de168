/*
 * Works out a sorted row order from one key per row and moves a model's persistent indexes to
 * match. The sort handles row numbers only; the rows themselves are moved afterwards by the
 * model's Reorder, which inverts the order into a table from old row to new row. That table is
 * what the index update here needs.
 */
#include "common/ordered_rows.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace tamso {

namespace {

// Appends text with every character case-folded, as a comparison without
// regard to case sees it.
void AppendFolded(const QString &text, std::u16string &out)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = p + text.size();
    for (; p < end; ++p) {
        const char16_t c = *p;
        if (c < 0x80) {
            out.push_back(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c);
        } else if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            // A pair is folded as one character, since its halves have no case of their own. It is
            // written back as two units, so the folded text stays as long as the original.
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(c, p[1]));
            out.push_back(QChar::highSurrogate(folded));
            out.push_back(QChar::lowSurrogate(folded));
            ++p;
        } else {
            out.push_back(static_cast<char16_t>(QChar::toCaseFolded(char32_t(c))));
        }
    }
}

} // namespace

std::vector<int> OrderOfRows(std::size_t count, const RowKeys &keys, Qt::SortOrder order)
{
    std::vector<int> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    // Texts are folded once, side by side in one buffer, so that each
    // comparison is a plain one: a comparison without regard to case folds
    // every character it reads, and a million rows take some twenty million
    // comparisons.
    std::u16string folded;
    std::vector<qsizetype> foldedAt;
    // Numbers win when both kinds of key are given, and texts are then never read. The kind in use
    // needs an entry for each of the count rows.
    if (keys.numbers.empty()) {
        qsizetype total = 0;
        for (const QString &text : keys.texts)
            total += text.size();
        folded.reserve(static_cast<std::size_t>(total));
        foldedAt.reserve(keys.texts.size() + 1);
        for (const QString &text : keys.texts) {
            foldedAt.push_back(static_cast<qsizetype>(folded.size()));
            AppendFolded(text, folded);
        }
        // The closing offset gives the last text an end. For "Ab" and "C" the buffer is "abc" and
        // the offsets are 0, 2, 3, so row 1 is one character from 2.
        foldedAt.push_back(static_cast<qsizetype>(folded.size()));
    }
    auto foldedText = [&](int row) {
        const auto at = static_cast<std::size_t>(row);
        return QStringView(folded.data() + foldedAt[at], foldedAt[at + 1] - foldedAt[at]);
    };
    auto less = [&](int a, int b) {
        if (keys.firstGroup) {
            const bool fa = keys.firstGroup(a);
            const bool fb = keys.firstGroup(b);
            if (fa != fb)
                return fa;
        }
        if (!keys.numbers.empty())
            return keys.numbers[static_cast<std::size_t>(a)] < keys.numbers[static_cast<std::size_t>(b)];
        return foldedText(a).compare(foldedText(b), Qt::CaseSensitive) < 0;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return less(b, a); });
    return rows;
}

// Must run between the two layout signals. An order of {2, 0, 1} arrives as {1, 2, 0}, so an index
// on old row 2 moves to row 0; columns stay.
void OrderedRowsModel::MovePersistentIndexes(const std::vector<int> &newRowOf)
{
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &idx : before)
        after.append(index(newRowOf[static_cast<std::size_t>(idx.row())], idx.column()));
    changePersistentIndexList(before, after);
}

} // namespace tamso
