// File icons: a file's own icon and the icon of a file type.
//
// Types are told by the MIME database from the extension alone and their
// icons come from the desktop's icon theme; where there is no theme (or no
// GUI application object) the program's own fallback pictures are used, so
// a list never lacks an icon.  Icon files and Windows programs show the
// icon they hold.
#pragma once

#include <QImage>
#include <QString>

class QPainter;

namespace tamso {

enum class FallbackIcon { File, Text, Image, Audio, Video, Program, Folder, Archive };

// One of the program's own icons at size x size.
QImage FallbackIconImage(FallbackIcon kind, int size);

// The icon of the type of files with this extension (".txt"; "." for files
// without one) at size x size.
QImage TypeIconImage(const QString &dottedExtension, int size);

// The file's own icon: the picture of an .ico file, the icon inside a
// Windows program or library, else the icon of its type.
QImage FileIconImage(const QString &path, int size);

// Draws FileIconImage (path, 32) with its top-left corner at (x, y),
// keeping transparent parts transparent; draws nothing when there is none.
void DrawFileIcon(const QString &path, QPainter &painter, int x, int y);

} // namespace tamso
