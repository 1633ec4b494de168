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

// The text with every line break as CR LF: a lone LF or CR (what a
// multi-line box on this system hands back) counts as the CR LF of a text
// typed on Windows, so that reports written line by line keep CR LF line
// ends and wrap such a text paragraph by paragraph.
QString WithCrLfBreaks(const QString &text);

// Sorts texts[1..] without regard to case; element 0 stays in place (the
// arrays this serves keep a heading there).  Equal texts keep their order.
void SortStrings(QStringList &texts);

// As SortStrings on keys, each value moving with its key.
void SortStringPairs(QStringList &keys, QStringList &values);

} // namespace tamso
