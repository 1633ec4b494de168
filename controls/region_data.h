// Window outlines kept as region data: a 32-byte header (header size 32,
// type 1 = rectangles, rectangle count, byte size of the rectangles, the
// bounding rectangle) followed by the rectangles, 16 bytes each (left, top,
// right, bottom as little-endian 32-bit integers; right and bottom are
// exclusive).  The splash and About windows take their shapes from two such
// blocks among the program's resources ("REGION" 102 and 101).
//
// The bytes may come from a file, so every field is checked against the
// data before anything is made of it.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRegion>
#include <QString>

#include <cstdint>

#include <functional>
#include <optional>

namespace tamso {

// Layout of the header.
inline constexpr int kRgnHeaderSize = 32;
inline constexpr int kRgnRectSize = 16;
inline constexpr int kRgnTypeRectangles = 1;
// The drawing range of window coordinates (27 bits either way).
inline constexpr int64_t kRgnCoordinateLimit = (int64_t(1) << 27) - 1;

// The region the bytes describe; nothing when the header is not the one
// above, the count needs more bytes than there are, or a rectangle is
// inverted or lies beyond the drawing range.  Empty rectangles add nothing.
std::optional<QRegion> RegionFromRgnData(const QByteArray &bytes);

// The bytes of a region in that layout (the header alone for an empty one).
QByteArray RgnDataFromRegion(const QRegion &region);

// The bytes of a resource of the program: ResType "REGION" and ResID 101 is
// the About box's outline, 102 the splash window's.  Empty when there is no
// such resource.
QByteArray RegionResourceBytes(int ResID, const QString &ResType);

// The region of a picture without the pixels of the mask colour: it starts
// as the picture's whole rectangle, and every run of mask-coloured pixels in
// a row is cut out of it.  progress, when given, hears the share of rows
// done (0 to 100) each time it changes.
QRegion RegionFromMaskedImage(const QImage &picture, QRgb maskColor,
                              const std::function<void(int)> &progress = {});

} // namespace tamso
