/*
 * Covers the translation of paths stored in a catalog to where the volume is mounted now.
 * CatalogVolumeRoot works out which leading part of a catalog path named the volume, and
 * RebasePath swaps that part for the present mount point.
 */
#include "platform/rebase_path.h"

#include <gtest/gtest.h>

using namespace tamso;

TEST(RebasePath, MovesCatalogPathsOntoTheFoundMountPoint)
{
    struct Row {
        const char *name;
        const char *path;
        const char *volumeRoot;
        const char *mountPoint;
        PathStyle style;
        const char *expected;
    } rows[] = {
        {"windows file", "E:\\Photos\\2019\\a.jpg", "E:\\", "/media/anna/PHOTOS", PathStyle::Windows,
         "/media/anna/PHOTOS/Photos/2019/a.jpg"},
        {"windows case", "e:\\Photos\\", "E:\\", "/media/anna/PHOTOS/", PathStyle::Windows,
         "/media/anna/PHOTOS/Photos/"},
        {"windows drive root", "E:\\", "E:\\", "/media/cd/", PathStyle::Windows, "/media/cd/"},
        {"windows drive bare", "E:", "E:\\", "/media/cd/", PathStyle::Windows, "/media/cd/"},
        {"unc share", "\\\\server\\share\\docs\\a.txt", "\\\\server\\share\\", "/mnt/share",
         PathStyle::Windows, "/mnt/share/docs/a.txt"},
        {"other drive", "F:\\a.txt", "E:\\", "/media/x/", PathStyle::Windows, ""},
        {"posix moved", "/media/anna/PHOTOS/2019/a.jpg", "/media/anna/PHOTOS/", "/media/bob/PHOTOS/",
         PathStyle::Posix, "/media/bob/PHOTOS/2019/a.jpg"},
        {"posix same", "/home/anna/Music/", "/home/", "/home/", PathStyle::Posix, "/home/anna/Music/"},
        {"posix case differs", "/media/anna/photos/a.jpg", "/media/anna/PHOTOS/", "/media/bob/PHOTOS/",
         PathStyle::Posix, ""},
        {"posix backslash name", "/media/a/X/b\\c.txt", "/media/a/X/", "/mnt/X/", PathStyle::Posix,
         "/mnt/X/b\\c.txt"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // E:\Photos\2019\a.jpg loses E:\, the rest becomes Photos/2019/a.jpg and is joined to the
        // mount point with one slash, whether or not the mount point ends in one. Under Posix
        // style a backslash is part of a name and stays.
        EXPECT_EQ(RebasePath(QString::fromUtf8(row.path), QString::fromUtf8(row.volumeRoot),
                             QString::fromUtf8(row.mountPoint), row.style),
                  QString::fromUtf8(row.expected));
    }
}

TEST(RebasePath, CatalogVolumeRoot)
{
    // Windows roots follow from the path alone: the drive, or server and share. A Posix path has
    // no such mark, so its root is the found mount if the path lies below it, or else the path up
    // to a folder named like the label, here /media/anna/PHOTOS/. When neither fits, the whole
    // catalog root is returned with a closing slash.
    struct Row {
        const char *name;
        const char *root;
        PathStyle style;
        const char *foundMount;
        const char *label;
        const char *expected;
    } rows[] = {
        {"drive", "E:\\Photos\\2019\\", PathStyle::Windows, "/media/x/", "PHOTOS", "E:\\"},
        {"share", "\\\\server\\share\\docs\\", PathStyle::Windows, "", "", "\\\\server\\share\\"},
        {"mounted where it was", "/media/anna/PHOTOS/2019/", PathStyle::Posix, "/media/anna/PHOTOS/",
         "PHOTOS", "/media/anna/PHOTOS/"},
        {"moved, found by label folder", "/media/anna/PHOTOS/2019/", PathStyle::Posix,
         "/media/bob/PHOTOS/", "PHOTOS", "/media/anna/PHOTOS/"},
        {"moved, no label folder", "/mnt/usb/2019/", PathStyle::Posix, "/media/bob/PHOTOS/", "PHOTOS",
         "/mnt/usb/2019/"},
        {"no label", "/mnt/usb", PathStyle::Posix, "/media/bob/disk/", "", "/mnt/usb/"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CatalogVolumeRoot(QString::fromUtf8(row.root), row.style,
                                    QString::fromUtf8(row.foundMount), QString::fromUtf8(row.label)),
                  QString::fromUtf8(row.expected));
    }
}
