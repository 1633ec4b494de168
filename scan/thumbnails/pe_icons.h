// The icon of a Windows program or library, read from its resources.
//
// Catalogued discs are full of .exe and .dll files; their own icon sits in
// the resource section of the PE file as an icon group (RT_GROUP_ICON)
// listing the sizes and depths, each image stored as a separate RT_ICON
// resource.  We pick one image of the first group and rebuild it as a
// one-image .ico file, which Qt's icon reader decodes.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>

namespace tamso {

// The .ico file of the image of the program's first icon group whose size
// is nearest to wantedSize (the deeper one on a tie); empty when the bytes
// are not a PE file with an icon.  data may be the whole file or a map of it.
QByteArray PeIconToIco(const char *data, std::size_t size, int wantedSize);

// The program's icon at wantedSize x wantedSize; a null image when it has
// none or cannot be read.
QImage ReadProgramIcon(const QString &path, int wantedSize);

} // namespace tamso
