#include "common/date_time_text.h"

namespace tamso {

QString LongTimeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    out.reserve(format.size());
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.trimmed();
}

QString DateTimeText(const QDate &date, const QTime &time, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat) + u' ' + locale.toString(time, LongTimeFormatWithoutZone(locale));
}

} // namespace tamso
