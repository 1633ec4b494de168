// One frame of a video, for its thumbnail.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace tamso {

// A frame from about a tenth into the video (the first frames are often
// black), shrunk to fit box with its displayed proportions; a null image
// when the file has no video stream that can be decoded.
QImage GrabVideoFrame(const QString &path, QSize box);

} // namespace tamso
