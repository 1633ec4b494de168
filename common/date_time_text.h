// The one date-and-time text of the suite: the locale's short date and its
// long time, without a time-zone name.  Qt's long time form ends with the
// zone's name, which would be wrong for half of the year's dates (a summer
// date shown with the winter zone's name) and is never shown.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace tamso {

// The locale's long time format without its time-zone part.
QString LongTimeFormatWithoutZone(const QLocale &locale);

// Short date + " " + long time without zone name.
QString DateTimeText(const QDate &date, const QTime &time, const QLocale &locale);

} // namespace tamso
