/*
 * Breaks text into lines, brings line ends to CR LF and sorts lists below their heading. The
 * functions share no state. WrapText parts paragraphs at CR LF alone, so text with a lone LF or CR
 * has to go through WithCrLfBreaks first to break there.
 */
#include "catalog/text_wrap.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace tamso {

bool WrapText(const QString &text, QChar delimiter, int width, QStringList &lines)
{
    // The whole text is measured, CR LF included, so a short text of several paragraphs also
    // returns false.
    if (width >= text.size())
        return false;
    QStringList out;
    const QStringList paragraphs = text.split(QStringLiteral("\r\n"));
    for (const QString &paragraph : paragraphs) {
        QString current;
        bool holdsWord = false;
        const QStringList words = paragraph.split(delimiter);
        for (const QString &word : words) {
            const QString candidate = current + word + delimiter;
            // The closing delimiter is not counted: at width 5, "ab cd ef" gives "ab cd " and
            // "ef". holdsWord keeps an overlong first word from putting an empty line before it.
            if (candidate.size() - 1 > width && holdsWord) {
                out << current;
                current = word + delimiter;
            } else {
                current = candidate;
            }
            holdsWord = true;
        }
        current.chop(1); // the last line of a paragraph loses its delimiter
        out << current;
    }
    lines = out;
    return true;
}

QString WithCrLfBreaks(const QString &text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            out += QStringLiteral("\r\n");
            // Takes the LF of a pair along; otherwise CR LF would come out as two breaks.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

void SortStrings(QStringList &texts)
{
    if (texts.size() < 3)
        return;
    std::stable_sort(texts.begin() + 1, texts.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

void SortStringPairs(QStringList &keys, QStringList &values)
{
    const qsizetype n = std::min(keys.size(), values.size());
    if (n < 3)
        return;
    // Positions are sorted instead of keys, so one order serves both lists: keys H, b, A give 2,
    // 1.
    std::vector<qsizetype> order(static_cast<std::size_t>(n - 1));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return keys[a].compare(keys[b], Qt::CaseInsensitive) < 0;
    });
    QStringList sortedKeys{keys[0]}, sortedValues{values[0]};
    for (qsizetype i : order) {
        sortedKeys << keys[i];
        sortedValues << values[i];
    }
    keys = sortedKeys;
    values = sortedValues;
}

} // namespace tamso
