/*
 * Turns the block counts of statvfs into bytes; the outputs are written only on success.
 */
#include "platform/disk_space.h"

#include <QFile>

#include <sys/statvfs.h>

namespace tamso {

bool QueryDiskSpace(const QString &path, quint64 *total, quint64 *free)
{
    struct statvfs st {};
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || ::statvfs(native.constData(), &st) != 0)
        return false;
    // Block counts are in units of f_frsize; f_bsize steps in when that is zero.
    const quint64 unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    *total = quint64(st.f_blocks) * unit;
    *free = quint64(st.f_bfree) * unit;
    return true;
}

} // namespace tamso
