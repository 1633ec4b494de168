/*
 * Holds a 32-bit picture with alpha and fills, blends, tints, resizes and serialises it. The pixel
 * format expects colours already multiplied by alpha, so code that computes pixels scales them
 * itself. A plain bitmap from CreateFromHBitmap is the exception: it has full colours at alpha 0
 * until MakeTransparent sets the alpha, which must happen before AlphaPaintPicture blends it.
 * DisabledVersion and Resample leave this picture alone and return a new one owned by the caller,
 * or null.
 */
#include "controls/alpha_dib.h"

#include "common/byte_cursor.h"
#include "platform/whole_file.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace tamso {

namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
// 14 + 40 + 4 bytes. PictureBytes writes exactly this many before the pixels, so the two must
// change together.
constexpr int kBitmapHeaderBytes = 58; // file header, information header, one colour entry

// Halves go to the even number in the default rounding mode, so 126.5 gives 126 and 127.5 gives
// 128; the clamp keeps the cast in range.
uint8_t RoundByte(float value) { return uint8_t(std::clamp(std::nearbyint(value), 0.0f, 255.0f)); }

QRgb *Row(QImage &image, int y) { return reinterpret_cast<QRgb *>(image.scanLine(y)); }
// constScanLine reads without detaching, so a shared image is not copied just to be looked at.
const QRgb *Row(const QImage &image, int y) { return reinterpret_cast<const QRgb *>(image.constScanLine(y)); }

// A negative size means the image's full width or height, not what remains after left or top.
QRect Part(const QImage &image, int left, int top, int width, int height)
{
    return QRect(left, top, width < 0 ? image.width() : width, height < 0 ? image.height() : height);
}

} // namespace

// Hue is counted in sextants from -1 to 5 rather than in degrees: red is 0, green 2, blue 4, and
// magenta, with red as the maximum, comes out as (0 - 1) / 1 = -1.
Hls RgbToHls(uint8_t r8, uint8_t g8, uint8_t b8)
{
    const float r = r8 / 255.0f, g = g8 / 255.0f, b = b8 / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    Hls out;
    out.l = (max + min) / 2;
    // Greys have no hue, and going on would divide by a zero difference; h and s stay as Hls
    // initialises them.
    if (max == min)
        return out;
    const float d = max - min;
    out.s = out.l <= 0.5f ? d / (max + min) : d / (2 - max - min);
    if (max == r)
        out.h = (g - b) / d;
    else if (max == g)
        out.h = 2 + (b - r) / d;
    else
        out.h = 4 + (r - g) / d;
    return out;
}

// Inverse of RgbToHls, expecting h in the same -1 to 5 range. The result is opaque, so callers
// that need alpha must add it.
QRgb HlsToRgb(const Hls &hls)
{
    float r, g, b;
    if (hls.s == 0) {
        r = g = b = hls.l;
    } else {
        // m1 is the smallest channel and m2 the largest, placed evenly around l. With l 0.5 and s
        // 1 they are 0 and 1, and h -1 then gives red 1, green 0, blue 1.
        const float m1 = hls.l <= 0.5f ? hls.l * (1 - hls.s) : hls.l - hls.s * (1 - hls.l);
        const float m2 = 2 * hls.l - m1;
        const float d = m2 - m1;
        const float h = hls.h;
        if (h < 0) {
            r = m2, g = m1, b = m1 - h * d;
        } else if (h < 1) {
            r = m2, g = m1 + h * d, b = m1;
        } else if (h < 2) {
            r = m1 - (h - 2) * d, g = m2, b = m1;
        } else if (h < 3) {
            r = m1, g = m2, b = m1 + (h - 2) * d;
        } else if (h < 4) {
            r = m1, g = m1 - (h - 4) * d, b = m2;
        } else {
            r = m1 + (h - 4) * d, g = m1, b = m2;
        }
    }
    return qRgb(RoundByte(r * 255), RoundByte(g * 255), RoundByte(b * 255));
}

// ClearUp comes before the size check, so it runs even when the call returns false.
bool cAlphaDibSection::Create(int lWidth, int lHeight)
{
    ClearUp();
    if (lWidth <= 0 || lHeight <= 0)
        return false;
    QImage image(lWidth, lHeight, kFormat);
    if (image.isNull())
        return false;
    // A new QImage holds undefined bytes; zero makes each pixel transparent black.
    image.fill(0);
    m_image = std::move(image);
    return true;
}

// A null bitmap leaves the current picture as it was.
void cAlphaDibSection::CreateFromHBitmap(const QImage &bitmap)
{
    if (bitmap.isNull())
        return;
    // A plain bitmap carries no alpha: its fourth byte is 0, as a bitmap's
    // reserved byte is, so MakeTransparent can tell it has none.
    if (!bitmap.hasAlphaChannel()) {
        if (!Create(bitmap.width(), bitmap.height()))
            return;
        const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            const QRgb *in = Row(rgb, y);
            QRgb *out = Row(m_image, y);
            for (int x = 0; x < rgb.width(); ++x)
                out[x] = in[x] & 0x00FFFFFFu;
        }
        return;
    }
    m_image = bitmap.convertToFormat(kFormat);
}

// Needs a picture made by Create first. A negative size takes this picture's dimensions, not the
// source's, and source mode replaces the alpha too instead of blending.
void cAlphaDibSection::LoadPictureBlt(const QImage &source, int lSrcLeft, int lSrcTop, int lSrcWidth,
                                      int lSrcHeight)
{
    if (m_image.isNull() || source.isNull())
        return;
    const QRect from = Part(m_image, lSrcLeft, lSrcTop, lSrcWidth, lSrcHeight);
    QPainter painter(&m_image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), source.convertToFormat(kFormat), from);
}

// The destination size also selects the source part, so nothing is scaled. Saving and restoring
// keeps the composition mode from leaking into the caller's later drawing.
void cAlphaDibSection::PaintPicture(QPainter &painter, int lDestLeft, int lDestTop, int lDestWidth,
                                    int lDestHeight, int lSrcLeft, int lSrcTop) const
{
    if (m_image.isNull())
        return;
    const QRect part = Part(m_image, lSrcLeft, lSrcTop, lDestWidth, lDestHeight);
    // A plain copy: the bytes as they are, the alpha not applied.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(lDestLeft, lDestTop), m_image, part);
    painter.restore();
}

void cAlphaDibSection::AlphaPaintPicture(QPainter &painter, int lDestLeft, int lDestTop, int lDestWidth,
                                         int lDestHeight, int lSrcLeft, int lSrcTop, int lConstantAlpha) const
{
    if (m_image.isNull())
        return;
    const QRect part = Part(m_image, lSrcLeft, lSrcTop, lDestWidth, lDestHeight);
    painter.save();
    // This opacity multiplies each pixel's own alpha: 255 leaves it unchanged, 0 draws nothing.
    painter.setOpacity(std::clamp(lConstantAlpha, 0, 255) / 255.0);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(lDestLeft, lDestTop), m_image, part);
    painter.restore();
}

// Works only on a picture whose alpha is 0 throughout; a single non-zero alpha leaves everything
// untouched. Matching pixels become 0 and the others opaque, which needs no scaling of their
// colours.
void cAlphaDibSection::MakeTransparent(std::optional<QColor> key)
{
    if (m_image.isNull())
        return;
    const int w = m_image.width();
    const int h = m_image.height();
    for (int y = 0; y < h; ++y) {
        const QRgb *row = Row(m_image, y);
        for (int x = 0; x < w; ++x)
            if (qAlpha(row[x]) != 0)
                return; // the picture brings its own transparency
    }
    // Without a key the bottom left pixel decides. Alpha is masked off on both sides, so only the
    // colour is compared.
    const QRgb keyColour = (key ? key->rgb() : Row(m_image, h - 1)[0]) & 0x00FFFFFFu;
    for (int y = 0; y < h; ++y) {
        QRgb *row = Row(m_image, y);
        for (int x = 0; x < w; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) == keyColour ? 0 : row[x] | 0xFF000000u;
    }
}

std::unique_ptr<cAlphaDibSection> cAlphaDibSection::DisabledVersion(int xSrc, int ySrc, int srcWidth,
                                                                    int srcHeight, const QColor &tint) const
{
    if (m_image.isNull())
        return nullptr;
    if (srcWidth == 0)
        srcWidth = m_image.width();
    if (srcHeight == 0)
        srcHeight = m_image.height();
    // Clipping to the picture keeps the row pointers below inside its memory; a part wholly
    // outside gives null.
    const QRect part = QRect(xSrc, ySrc, srcWidth, srcHeight).intersected(m_image.rect());
    if (part.isEmpty())
        return nullptr;
    auto out = std::make_unique<cAlphaDibSection>();
    if (!out->Create(part.width(), part.height()))
        return nullptr;
    const QRgb t = tint.rgb();
    const Hls target = RgbToHls(uint8_t(qRed(t)), uint8_t(qGreen(t)), uint8_t(qBlue(t)));
    for (int y = 0; y < part.height(); ++y) {
        const QRgb *in = Row(m_image, part.top() + y) + part.left();
        QRgb *row = Row(out->m_image, y);
        for (int x = 0; x < part.width(); ++x) {
            const QRgb p = in[x];
            const float own = RgbToHls(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))).l;
            // Hue and saturation come from the tint, and only a quarter of the lightness
            // difference survives: a tint at 0.5 turns 1.0 into 0.625 and 0 into 0.375.
            const QRgb c = HlsToRgb({target.h, target.l + (own - target.l) / 4, target.s});
            const int a = qAlpha(p);
            // Scales back to the premultiplied form: 200 at alpha 128 is stored as 100.
            row[x] = qRgba(RoundByte(qRed(c) * a / 255.0f), RoundByte(qGreen(c) * a / 255.0f),
                           RoundByte(qBlue(c) * a / 255.0f), a);
        }
    }
    return out;
}

// The values are stored as given, so the caller passes colours already multiplied by bAlpha:
// half-transparent white is 128 four times.
void cAlphaDibSection::Clear(uint8_t bR, uint8_t bG, uint8_t bB, uint8_t bAlpha)
{
    if (!m_image.isNull())
        m_image.fill(qRgba(bR, bG, bB, bAlpha));
}

// Bilinear resize. Note the order: height comes first here, but width first in Create, which also
// refuses sizes of zero or less.
std::unique_ptr<cAlphaDibSection> cAlphaDibSection::Resample(int lNewHeight, int lNewWidth) const
{
    auto out = std::make_unique<cAlphaDibSection>();
    if (m_image.isNull() || !out->Create(lNewWidth, lNewHeight))
        return nullptr;
    const int w = m_image.width();
    const int h = m_image.height();
    // An equal size must skip the sampling: 4 pixels would be read at steps of 0.75 and blur.
    if (w == lNewWidth && h == lNewHeight) {
        out->m_image = m_image.copy();
        return out;
    }
    // Dividing by the new size keeps samples short of the last pixel: 5 rows to 8 gives steps of
    // 0.5, ending at 3.5.
    const float stepY = float(h - 1) / float(lNewHeight);
    const float stepX = float(w - 1) / float(lNewWidth);
    for (int i = 0; i < lNewHeight; ++i) {
        const float sy = i * stepY;
        const int y0 = std::min(int(sy), h - 1);
        const int y1 = std::min(y0 + 1, h - 1); // a 1-pixel-high picture has no next row
        const float fy = sy - float(y0);
        QRgb *row = Row(out->m_image, i);
        for (int j = 0; j < lNewWidth; ++j) {
            const float sx = j * stepX;
            const int x0 = std::min(int(sx), w - 1);
            const int x1 = std::min(x0 + 1, w - 1);
            const float fx = sx - float(x0);
            const QRgb p00 = Row(m_image, y0)[x0], p01 = Row(m_image, y0)[x1];
            const QRgb p10 = Row(m_image, y1)[x0], p11 = Row(m_image, y1)[x1];
            auto channel = [&](int shift) {
                auto c = [shift](QRgb p) { return float((p >> shift) & 0xFF); };
                // Blends vertically, rounds, then blends horizontally. Alpha takes the same path
                // as the colours, which premultiplied pixels allow.
                const float left = std::nearbyint(c(p00) * (1 - fy) + c(p10) * fy);
                const float right = std::nearbyint(c(p01) * (1 - fy) + c(p11) * fy);
                return uint32_t(RoundByte(left * (1 - fx) + right * fx)) << shift;
            };
            row[j] = channel(24) | channel(16) | channel(8) | channel(0);
        }
    }
    return out;
}

void cAlphaDibSection::RandomiseBits(bool bGray)
{
    if (m_image.isNull())
        return;
    // The seed is the second of the day, so calls on equal sizes within one second give the same
    // pattern.
    QRandomGenerator random(quint32(QTime::currentTime().msecsSinceStartOfDay() / 1000));
    for (int y = 0; y < m_image.height(); ++y) {
        QRgb *row = Row(m_image, y);
        for (int x = 0; x < m_image.width(); ++x) {
            const int a = int(random.bounded(256));
            // Scales a level by the alpha drawn just before, as the format requires; alpha has to
            // be drawn first.
            auto level = [&](int value) { return value * a / 255; };
            if (bGray) {
                const int g = level(int(random.bounded(256)));
                row[x] = qRgba(g, g, g, a);
            } else {
                const int r = level(int(random.bounded(256)));
                const int g = level(int(random.bounded(256)));
                const int b = level(int(random.bounded(256)));
                row[x] = qRgba(r, g, b, a);
            }
        }
    }
}

// Builds a complete bitmap file in memory, empty without a picture. With 8 bytes a row and 2 rows,
// the image takes 16 bytes and the file 74.
QByteArray cAlphaDibSection::PictureBytes() const
{
    if (m_image.isNull())
        return {};
    const uint32_t imageSize = uint32_t(BytesPerScanLine()) * uint32_t(height());
    QByteArray out;
    out.reserve(int(kBitmapHeaderBytes + imageSize));
    ByteWriter w(out);
    w.Bytes(std::string_view("BM"));
    w.U32(kBitmapHeaderBytes + imageSize);
    w.U32(0);
    w.U32(kBitmapHeaderBytes);
    w.U32(40);
    w.I32(width());
    w.I32(height()); // positive: bottom row first
    w.U16(1);
    w.U16(32);
    w.U32(0);
    w.U32(imageSize);
    for (int i = 0; i < 4; ++i)
        w.U32(0);
    w.U32(0); // the one colour entry
    for (int y = height() - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char *>(m_image.constScanLine(y)), BytesPerScanLine());
    return out;
}

// The error pointer may be null. With no picture, it returns before any file is touched.
bool cAlphaDibSection::SavePicture(const QString &sFilename, QString *error) const
{
    const QByteArray bytes = PictureBytes();
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("There is no picture to save.");
        return false;
    }
    return WriteWholeFile(sFilename, {bytes}, error);
}

} // namespace tamso
