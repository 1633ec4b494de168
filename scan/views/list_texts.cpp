#include "scan/views/list_texts.h"

#include "catalog/ole_date.h"
#include "common/disk_helpers.h"

namespace tamso {

QString ReadingStatusText(qsizetype fileCount)
{
    return QString::fromLatin1(fileCount >= kReadingStopThreshold ? kReadingStopStatus : kReadingStatus);
}

static QString LongTimeFormat(const QLocale &locale)
{
    // Qt's long time form ends with the zone name, which the list never
    // shows; keep hours, minutes, seconds and the day half.
    QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    return out.trimmed();
}

QString FormatListDate(double oleDate, bool general, const QLocale &locale)
{
    if (oleDate == 0)
        return {};
    QDateTime moment = DateTimeFromOleDate(oleDate);
    if (!moment.isValid())
        return {};
    QString text = locale.toString(moment.date(), QLocale::ShortFormat);
    const QTime time = moment.time();
    if (general && time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return text;
    return text + QLatin1Char(' ') + locale.toString(time, LongTimeFormat(locale));
}

QString FileTypeText(const QString &fileName)
{
    int dot = fileName.lastIndexOf(u'.');
    QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (ext == u"zip" || ext == u"rar" || ext == u"cab" || ext == u"7z" || ext == u"ace")
        return ext.toUpper() + QStringLiteral(" Archive");
    if (ext == u"nfo")
        return QStringLiteral("VAV Ovovar File");
    return GetTypeNameByExtension(fileName);
}

} // namespace tamso
