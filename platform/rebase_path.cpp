/*
 * Works out which part of a catalogued path is the volume and puts the current mount point in its
 * place. CatalogVolumeRoot finds the volume's root; RebasePath takes such a root off the front of
 * a path and joins the rest to the mount point. Both add missing trailing separators first, so
 * that prefix tests end at a whole folder name.
 */
#include "platform/rebase_path.h"

#include <QStringList>

namespace tamso {

namespace {

QString WithSeparator(const QString &path, PathStyle style)
{
    const QChar sep = Separator(style);
    return path.endsWith(sep) ? path : path + sep;
}

QString WindowsVolumeRoot(const QString &root)
{
    if (root.startsWith(u"\\\\")) {
        // "\\server\share\..." : the share is the volume.
        int found = 0;
        // For "\\server\share\dir\" the scan starts at "server" and stops at the second backslash
        // it meets, giving "\\server\share\".
        for (qsizetype i = 2; i < root.size(); ++i) {
            if (root[i] == u'\\' && ++found == 2)
                return root.left(i + 1);
        }
        return WithSeparator(root, PathStyle::Windows);
    }
    return root.left(2) + u'\\';
}

} // namespace

QString CatalogVolumeRoot(const QString &rootFolder, PathStyle style, const QString &foundMountPoint,
                          const QString &label)
{
    if (style == PathStyle::Windows)
        return WindowsVolumeRoot(rootFolder);
    const QString root = WithSeparator(rootFolder, style);
    const QString mount = WithSeparator(foundMountPoint, style);
    // The test for an empty mount point is needed because WithSeparator turns it into "/", which
    // holds every absolute path.
    if (!foundMountPoint.isEmpty() && PathIsAtOrBelow(root, mount, style))
        return mount;
    if (!label.isEmpty()) {
        const QStringList parts = root.split(u'/');
        // Searches from the deepest folder up; part 0 is the empty text before the first "/". With
        // the label PHOTOS, "/media/PHOTOS/2020/" gives "/media/PHOTOS/".
        for (qsizetype i = parts.size() - 1; i > 0; --i) {
            if (parts[i] == label)
                return parts.mid(0, i + 1).join(u'/') + u'/';
        }
    }
    return root;
}

QString RebasePath(const QString &path, const QString &volumeRoot, const QString &mountPoint,
                   PathStyle style)
{
    const QString root = WithSeparator(volumeRoot, style);
    // The volume root itself may be given without its separator ("E:").
    const QString probe = path.size() + 1 == root.size() ? WithSeparator(path, style) : path;
    if (!PathIsAtOrBelow(probe, root, style))
        return QString();
    // With root "E:\" and mount point "/mnt/disc", "E:\a\b" becomes "/mnt/disc/a/b".
    QString below = probe.mid(root.size());
    if (style == PathStyle::Windows)
        below.replace(u'\\', u'/');
    return WithSeparator(mountPoint, PathStyle::Posix) + below;
}

} // namespace tamso
