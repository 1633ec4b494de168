// The standard button pictures a cToolbar shows with ImageSource 4, drawn
// here (never taken from the desktop), in the order of their indexes:
//
//   standard set (types 0 small, 1 large): cut, copy, paste, undo, redo,
//     delete, new, open, save, print preview, properties, help, find,
//     replace, print;
//   view set (4 small, 5 large): large icons, small icons, list, details,
//     sort by name, sort by size, sort by date, sort by type, parent
//     folder, connect network drive, disconnect network drive, new folder,
//     view menu;
//   history set (8 small, 9 large): back, forward, favorites, add to
//     favorites, view tree.
//
// Small pictures are 16 pixels square, large ones 24.
#pragma once

#include <QList>
#include <QPixmap>

namespace tamso {

// The pictures of one standard set; empty for a type that names none.
QList<QPixmap> StandardToolbarPictures(int bitmapType);

// How many pictures a set has (0 for an unknown type) and their size.
int StandardToolbarPictureCount(int bitmapType);
int StandardToolbarPictureSize(int bitmapType);

} // namespace tamso
