#include "scan/thumbnails/picture_fit.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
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

// Larger JPEGs are read from the file as they are decoded.
constexpr qint64 kWholeJpegLimit = 64 * 1024 * 1024;

bool HasJpegSuffix(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("jpe"), Qt::CaseInsensitive) == 0;
}

// The reader of a picture file.  A JPEG (by its name and its first bytes)
// is read whole into memory and decoded from there: fed from the file a few
// kilobytes at a time, the decoder leaves its fast Huffman path near the
// end of every chunk, and a photo's entropy-coded data is most of the time
// a thumbnail takes.  The decoder and its settings are the same either way.
class PictureSource {
public:
    explicit PictureSource(const QString &path) : m_buffer(&m_bytes)
    {
        if (HasJpegSuffix(path)) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.size() <= kWholeJpegLimit) {
                m_bytes = file.readAll();
                if (m_bytes.size() >= 3 && m_bytes.startsWith("\xFF\xD8\xFF") && m_buffer.open(QIODevice::ReadOnly)) {
                    m_reader.setDevice(&m_buffer);
                    m_reader.setFormat("jpeg");
                    return;
                }
                m_bytes.clear();
            }
        }
        m_reader.setFileName(path);
    }
    PictureSource(const PictureSource &) = delete;
    PictureSource &operator=(const PictureSource &) = delete;

    QImageReader &Reader() { return m_reader; }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QImageReader m_reader;
};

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
    PictureSource source(path);
    QImageReader &reader = source.Reader();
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
    PictureSource source(path);
    return ReadScaled(source.Reader(), box, true, nullptr);
}

QImage LoadPictureFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    return QImage::fromData(bytes);
}

} // namespace tamso
