#include "common/file_times.h"

#include "platform/file_stamps.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <cmath>
#include <optional>

namespace tamso {

namespace {

constexpr int64_t kNsPerMs = 1000000;

QString TimeText(std::optional<StampNs> ns)
{
    if (!ns)
        return QString::fromLatin1(kZeroTimeText);
    // Floor to the millisecond, also before 1970.
    int64_t ms = *ns / kNsPerMs;
    if (*ns % kNsPerMs < 0)
        --ms;
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    const QDate date = when.date();
    const QTime time = when.time();
    const int dayOfWeek = date.dayOfWeek() % 7; // Qt counts Monday = 1 .. Sunday = 7
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
        .arg(date.year())
        .arg(date.month())
        .arg(dayOfWeek)
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second())
        .arg(time.msec());
}

// The number at the start of a field: blanks, an optional sign, digits and
// an optional fraction; 0 when the field does not start with a number.
double LeadingNumber(QStringView field)
{
    qsizetype i = 0;
    while (i < field.size() && (field[i] == u' ' || field[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < field.size() && (field[i] == u'-' || field[i] == u'+'))
        ++i;
    while (i < field.size() && field[i].unicode() >= u'0' && field[i].unicode() <= u'9')
        ++i;
    if (i < field.size() && field[i] == u'.') {
        ++i;
        while (i < field.size() && field[i].unicode() >= u'0' && field[i].unicode() <= u'9')
            ++i;
    }
    bool ok = false;
    const double value = field.mid(start, i - start).toDouble(&ok);
    return ok && std::isfinite(value) ? value : (ok ? std::copysign(1e18, value) : 0.0);
}

struct FieldRange {
    double low;
    double high;
};

// year, month, day of week (not limited), day, hour, minute, second, ms
constexpr std::array<FieldRange, 8> kRanges = {{
    {1601, kMaxTimeYear},
    {0, 12},
    {-1e18, 1e18},
    {0, 31},
    {0, 23},
    {0, 59},
    {0, 59},
    {0, 999},
}};

// The time a record names; nullopt for a record that is no real time, and
// for the zero time, which means "not known".
std::optional<StampNs> ParseTimeRecord(QStringView record)
{
    std::array<int64_t, 8> v {};
    const QList<QStringView> fields = record.split(u',');
    for (size_t i = 0; i < v.size(); ++i) {
        const double raw = i < size_t(fields.size()) ? LeadingNumber(fields[qsizetype(i)]) : 0.0;
        v[i] = int64_t(std::nearbyint(ClampValue(raw, kRanges[i].low, kRanges[i].high)));
    }
    const QDate date(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[3]));
    const QTime time(static_cast<int>(v[4]), static_cast<int>(v[5]), static_cast<int>(v[6]),
                     static_cast<int>(v[7]));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (date == QDate(1601, 1, 1) && time == QTime(0, 0))
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() * kNsPerMs;
}

} // namespace

QString GetFileTimes(const QString &path)
{
    const std::optional<FileStamps> stamps = ReadFileStamps(path);
    if (!stamps)
        return QStringList(3, QString::fromLatin1(kZeroTimeText)).join(u';');
    return TimeText(stamps->created) + u';' + TimeText(stamps->accessed) + u';' + TimeText(stamps->written);
}

void SetFileTimes(const QString &path, const QString &fileTimes)
{
    const QList<QStringView> parts = QStringView(fileTimes).split(u';');
    const auto part = [&](qsizetype i) { return i < parts.size() ? parts[i] : QStringView(); };
    // Part 0, the creation time, cannot be set on Linux.
    const std::optional<StampNs> accessed = ParseTimeRecord(part(1));
    const std::optional<StampNs> written = ParseTimeRecord(part(2));
    if (accessed || written)
        WriteFileStamps(path, accessed, written);
}

} // namespace tamso
