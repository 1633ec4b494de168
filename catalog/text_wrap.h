// Breaking long texts into lines, and the small text sorts.
#pragma once

#include <QString>
#include <QStringList>

namespace tamso {

// Breaks text at delimiter into lines of at most width characters (a word
// longer than that stands alone).  Every CR LF starts a new line; every
// line but the last of its paragraph ends with the delimiter, which suits
// paths broken at their separator.  Returns false, leaving lines as they
// were, when the text fits the width.
bool WrapText(const QString &text, QChar delimiter, int width, QStringList &lines);

// Sorts texts[1..] without regard to case; element 0 stays in place (the
// arrays this serves keep a heading there).  Equal texts keep their order.
void SortStrings(QStringList &texts);

// As SortStrings on keys, each value moving with its key.
void SortStringPairs(QStringList &keys, QStringList &values);

} // namespace tamso
