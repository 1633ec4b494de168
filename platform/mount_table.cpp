/*
 * Turns the kernel's mountinfo text into a list of mounts, with at most one entry per mount point.
 * ReadMountTable supplies the text, and ParseMountInfo takes it line by line through ParseLine,
 * then drops kernel-internal file systems and the memory file systems of system folders. A
 * malformed line is skipped without affecting the others.
 */
#include "platform/mount_table.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>

namespace tamso {

namespace {

// File systems the kernel uses for its own state; none of them is a disk.
constexpr std::array<const char *, 25> kPseudoTypes = {
    "autofs",    "binfmt_misc", "bpf",      "cgroup",     "cgroup2",   "configfs",
    "debugfs",   "devpts",      "devtmpfs", "efivarfs",   "fusectl",   "hugetlbfs",
    "mqueue",    "nsfs",        "proc",     "pstore",     "rpc_pipefs", "securityfs",
    "selinuxfs", "sysfs",       "tracefs",  "fuse.gvfsd-fuse", "fuse.portal", "nfsd",
    "rootfs",
};

bool IsSystemStateFolder(const QString &mountPoint)
{
    for (const char *prefix : {"/dev/", "/proc/", "/run/", "/sys/"}) {
        if (mountPoint.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// mountinfo escapes blank, tab, newline and backslash as a backslash and
// three octal digits; anything else passes through unchanged.
QString DecodeField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A blank arrives as \040: (0 << 6) | (4 << 3) | 0 is 32. The first digit stops at 3
        // because \377 is 255, the largest value a byte holds.
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], d = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                out.append(char(((a - '0') << 6) | ((b - '0') << 3) | (d - '0')));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    // Decoding to text waits until the bytes are complete, because a UTF-8 character may span
    // several of them.
    return QString::fromUtf8(out);
}

bool ParseInt(const QByteArray &text, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

bool ParseLine(const QByteArray &line, MountEntry *entry)
{
    const QList<QByteArray> fields = line.split(' ');
    // id parent major:minor root mount-point options [optional...] - type source super
    const qsizetype dash = fields.indexOf(QByteArray("-"), 6);
    // The search for the dash starts after the six fixed fields, since the number of optional
    // fields before it varies. A missing dash gives -1 and is refused here too; type and source
    // must follow it, while the super options may be absent.
    if (dash < 6 || fields.size() < dash + 3)
        return false;
    MountEntry e;
    if (!ParseInt(fields[0], &e.mountId) || !ParseInt(fields[1], &e.parentId))
        return false;
    const QList<QByteArray> numbers = fields[2].split(':');
    if (numbers.size() != 2 || !ParseInt(numbers[0], &e.major) || !ParseInt(numbers[1], &e.minor))
        return false;
    e.root = DecodeField(fields[3]);
    e.mountPoint = DecodeField(fields[4]);
    if (!e.mountPoint.startsWith(u'/'))
        return false;
    // The closing slash is an invariant the rest relies on: it lets "/run" match the prefix
    // "/run/" in IsSystemStateFolder, and callers compare mount points in this form.
    if (!e.mountPoint.endsWith(u'/'))
        e.mountPoint += u'/';
    e.fsType = DecodeField(fields[dash + 1]);
    e.source = DecodeField(fields[dash + 2]);
    if (dash + 3 < fields.size())
        e.superOptions = DecodeField(fields[dash + 3]);
    *entry = std::move(e);
    return true;
}

} // namespace

bool IsPseudoFileSystem(const QString &fsType)
{
    return std::any_of(kPseudoTypes.begin(), kPseudoTypes.end(),
                       [&](const char *t) { return fsType == QLatin1String(t); });
}

QList<MountEntry> ParseMountInfo(const QByteArray &text)
{
    QList<MountEntry> entries;
    QHash<QString, qsizetype> byMountPoint;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        MountEntry entry;
        if (line.isEmpty() || !ParseLine(line, &entry))
            continue;
        if (IsPseudoFileSystem(entry.fsType))
            continue;
        // Only the place decides here: a tmpfs on /tmp stays in the list, one on /run/user/1000
        // does not.
        if ((entry.fsType == u"tmpfs" || entry.fsType == u"ramfs") && IsSystemStateFolder(entry.mountPoint))
            continue;
        const auto it = byMountPoint.constFind(entry.mountPoint);
        // A later mount hides an earlier one at the same point, so it takes over that entry and
        // its position in the list. The hash stores indexes, which stay valid while the list
        // grows.
        if (it != byMountPoint.constEnd()) {
            entries[*it] = std::move(entry);
        } else {
            byMountPoint.insert(entry.mountPoint, entries.size());
            entries.append(std::move(entry));
        }
    }
    return entries;
}

QList<MountEntry> ReadMountTable()
{
    QFile file(QString::fromLatin1(kMountInfoPath));
    // /proc files report size 0: read until the end rather than by size.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A table that cannot be opened and one without usable mounts both give callers an empty list.
    return ParseMountInfo(file.readAll());
}

} // namespace tamso
