// Size and free space of the volume that holds a path.
#pragma once

#include <QString>

namespace tamso {

// Total bytes and free bytes (all free blocks, as the volume reports them,
// including those kept for the superuser) of the volume holding path.
// False when the volume cannot be asked.
bool QueryDiskSpace(const QString &path, quint64 *total, quint64 *free);

} // namespace tamso
