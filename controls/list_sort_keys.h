// Sort keys of list cells that are only known as the text a list shows:
// dates, money amounts and percentages (sizes: SizeSortKey in
// common/size_text.h).  Each text becomes its key once per sort, so the
// comparisons compare numbers, and every text has a key: texts that are not
// a date or a number get one fixed key, never "equal to everything".
#pragma once

#include <QLocale>
#include <QStringView>

namespace tamso {

// Dates are keyed as OLE dates: days since 1899-12-30, the time of day as
// the fraction.  An empty cell is day 0 (1899-12-30), before every real
// date; a text that is no date is 4501-01-01, after every real date.
inline constexpr double kEmptyDateKey = 0.0;
double UnreadableDateKey();

// A date, or a date and a time, as the locale writes them (short or long
// format, the time with or without seconds) or in ISO form.  A two-digit
// year means 1930 to 2029.
double DateSortKey(QStringView text, const QLocale &locale);

// A money amount with or without the currency sign, rounded to a whole
// number (halves to even); 0 for an empty cell.  Texts that are no amount
// sort after every amount.
double CurrencySortKey(QStringView text, const QLocale &locale);

// A percentage, with or without its "%", rounded to a whole number (halves
// to even); 0 for an empty cell.  Texts that are no number sort after every
// percentage.
double PercentSortKey(QStringView text, const QLocale &locale);

inline constexpr double kUnreadableNumberKey = 1e300;

} // namespace tamso
