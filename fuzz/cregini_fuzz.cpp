// Feeds arbitrary settings files to the INI reader and writer.
//
// Input layout: a section name line, a key name line, then the file text.
// Besides looking for memory errors, it checks two properties of the writer
// on every input: a value it agreed to write reads back unchanged, and
// writing one key leaves another key's value as it was.
#include "common/cregini.h"

#include <cstdint>
#include <cstdlib>

using namespace tamso;

namespace {

QString NameLine(QByteArrayView &rest)
{
    const qsizetype nl = rest.indexOf('\n');
    if (nl < 0)
        return QString();
    const QString name = QString::fromUtf8(rest.first(nl));
    rest = rest.sliced(nl + 1);
    return name;
}

bool SameEntry(const QString &sectionA, const QString &keyA, const QString &sectionB, const QString &keyB)
{
    return sectionA.trimmed().compare(sectionB.trimmed(), Qt::CaseInsensitive) == 0
        && keyA.trimmed().compare(keyB.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArrayView rest(reinterpret_cast<const char *>(data), qsizetype(size));
    QString section = NameLine(rest);
    QString key = NameLine(rest);
    if (key.isEmpty()) {
        section = QStringLiteral("General");
        key = QStringLiteral("Key");
    }
    const QByteArrayView text = rest;

    const QString otherSection = QStringLiteral("General");
    const QString otherKey = QStringLiteral("LastCatalog");
    const std::optional<QString> otherBefore = ReadIniValue(text, otherSection, otherKey);
    ReadIniValue(text, section, key);

    const QString value = QStringLiteral("written value");
    const std::optional<QByteArray> written = WriteIniValue(text, section, key, value);
    if (!written)
        return 0;
    if (ReadIniValue(*written, section, key) != value)
        std::abort();
    if (!SameEntry(section, key, otherSection, otherKey) && ReadIniValue(*written, otherSection, otherKey) != otherBefore)
        std::abort();
    return 0;
}
