// Loading pictures fitted into a box, and the stored thumbnails back from
// their bytes.
//
// Pictures are decoded at the size they will be shown (QImageReader's
// scaled decoding lets JPEG skip most of the work), never at full size
// only to be shrunk afterwards.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace tamso {

// Where a picture of size image goes inside box.  With keepAspect a larger
// picture is shrunk to fit, keeping its proportions (a side never below one
// pixel), a smaller one keeps its size, and either is centred (halves of a
// pixel rounded to even); without it the picture fills the box.
QRect FittedRect(QSize image, QSize box, bool keepAspect);

// A width x height picture of background with the file's picture drawn
// fitted on it; -1 for width or height means the picture's own size.  A
// null image and, when error is given, "Error loading picture " + path when
// the file cannot be read as a picture.
QImage LoadPictureFitted(const QString &path, int width, int height, const QColor &background, bool keepAspect,
                         QString *error = nullptr);

// The file's picture shrunk to fit box with its proportions, without a
// background around it; a null image when it cannot be read.
QImage LoadPictureScaled(const QString &path, QSize box);

// The picture in bytes (a stored thumbnail: a JPEG and its trailing zero);
// a null image for no bytes or bytes that are no picture.
QImage LoadPictureFromBytes(const QByteArray &bytes);

} // namespace tamso
