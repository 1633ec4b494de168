// GIO first: its headers use names that Qt defines as macros.
#include <gio/gio.h>

#include "platform/trash.h"

#include <QFile>

namespace tamso {

bool MoveToTrash(const QString &path, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    GFile *file = g_file_new_for_path(native.constData());
    GError *failure = nullptr;
    const bool done = g_file_trash(file, nullptr, &failure);
    if (!done && error)
        *error = failure ? QString::fromUtf8(failure->message) : QStringLiteral("The item cannot be moved to the trash.");
    if (failure)
        g_error_free(failure);
    g_object_unref(file);
    return done;
}

} // namespace tamso
