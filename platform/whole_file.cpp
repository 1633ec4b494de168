#include "platform/whole_file.h"

#include <QSaveFile>

namespace tamso {

bool WriteWholeFile(const QString &path, std::initializer_list<QByteArrayView> parts, QString *error)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    for (auto part = parts.begin(); written && part != parts.end(); ++part)
        written = file.write(part->data(), part->size()) == part->size();
    if (written && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false; // an uncommitted QSaveFile leaves the old file as it was
}

} // namespace tamso
