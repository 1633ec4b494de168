#include "scan/thumbnails/picture_fit.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tamso {

namespace {

int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Qt scales a one-bit picture into a one-bit picture again, dithered to
// black and white whatever its two colours are (a green PNG or BMP of two
// palette entries comes out as a black and white pattern).  Such pictures,
// and those whose kind the reader cannot tell before decoding, are decoded
// whole and scaled here in full colour.
bool OneBit(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
}

bool ReaderScalesSafely(const QImageReader &reader)
{
    const QImage::Format format = reader.imageFormat();
    return format != QImage::Format_Invalid && !OneBit(format);
}

QImage ReadScaled(QImageReader &reader, QSize box, bool keepAspect, QRect *placed)
{
    const QSize own = reader.size();
    if (own.isValid() && own.width() > 0 && own.height() > 0 && ReaderScalesSafely(reader)) {
        const QRect target = FittedRect(own, box, keepAspect);
        if (target.size() != own)
            reader.setScaledSize(target.size());
        if (placed)
            *placed = target;
        return reader.read();
    }
    // No size from the header, or a picture the reader would spoil: decode,
    // then place what came out.
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (OneBit(image.format()))
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QRect target = FittedRect(image.size(), box, keepAspect);
    if (placed)
        *placed = target;
    if (target.size() != image.size())
        image = image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

QRect FittedRect(QSize image, QSize box, bool keepAspect)
{
    const int W = box.width();
    const int H = box.height();
    if (!keepAspect || image.width() <= 0 || image.height() <= 0)
        return QRect(0, 0, W, H);
    int w = image.width();
    int h = image.height();
    if (w > W || h > H) {
        const double a = static_cast<double>(w) / h;
        if (a > static_cast<double>(W) / H) {
            w = W;
            h = std::max(1, RoundEven(W / a));
        } else {
            h = H;
            w = std::max(1, RoundEven(H * a));
        }
    }
    return QRect(RoundEven((W - w) / 2.0), RoundEven((H - h) / 2.0), w, h);
}

QImage LoadPictureFitted(const QString &path, int width, int height, const QColor &background, bool keepAspect,
                         QString *error)
{
    QImageReader reader(path);
    QSize box(width, height);
    if (width == -1 || height == -1)
        box = reader.size();
    QRect placed;
    const QImage picture = box.isValid() && !box.isEmpty() ? ReadScaled(reader, box, keepAspect, &placed) : QImage();
    if (picture.isNull()) {
        if (error)
            *error = QStringLiteral("Error loading picture ") + path;
        return {};
    }
    QImage canvas(box, QImage::Format_RGB32);
    canvas.fill(background);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placed, picture);
    return canvas;
}

QImage LoadPictureScaled(const QString &path, QSize box)
{
    QImageReader reader(path);
    return ReadScaled(reader, box, true, nullptr);
}

QImage LoadPictureFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    return QImage::fromData(bytes);
}

} // namespace tamso
