// cAlphaDibSection: a 32-bit picture with an alpha byte per pixel, as the
// tool bars draw their button images: made from a picture, a key colour
// turned fully transparent, a greyed and tinted copy for disabled buttons,
// drawn with per-pixel alpha.  It can save itself as a .bmp file and make a
// resampled copy.
//
// The pixels are a QImage in premultiplied ARGB (in memory blue, green,
// red, alpha, as the bitmap file stores them).  Rows are counted from the
// top; the bitmap file stores them bottom row first, and "the first pixel"
// of the picture, whose colour is its own key colour, is the bottom-left
// one.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace tamso {

class cAlphaDibSection {
public:
    // A new transparent black picture; false (and empty) when it cannot
    // be made.
    bool Create(int lWidth, int lHeight);
    // A copy of a picture at its own size; nothing for a null one.
    void CreateFromHBitmap(const QImage &bitmap);
    void CreateFromPicture(const QImage &picture) { CreateFromHBitmap(picture); }
    // Copies a part of source to (0, 0); a negative width or height means
    // this picture's.
    void LoadPictureBlt(const QImage &source, int lSrcLeft = 0, int lSrcTop = 0, int lSrcWidth = -1,
                        int lSrcHeight = -1);

    // Draws the picture as it is (its alpha bytes as colour) or blended by
    // its alpha and a constant alpha 0 to 255.  A negative width or height
    // means the picture's.
    void PaintPicture(QPainter &painter, int lDestLeft = 0, int lDestTop = 0, int lDestWidth = -1,
                      int lDestHeight = -1, int lSrcLeft = 0, int lSrcTop = 0) const;
    void AlphaPaintPicture(QPainter &painter, int lDestLeft = 0, int lDestTop = 0, int lDestWidth = -1,
                           int lDestHeight = -1, int lSrcLeft = 0, int lSrcTop = 0, int lConstantAlpha = 255) const;

    // Every pixel of the key colour becomes fully transparent and every
    // other one opaque; without a key, the bottom-left pixel's colour.  A
    // picture that already has any alpha is left as it is.
    void MakeTransparent(std::optional<QColor> key = std::nullopt);

    // A copy of the rectangle (0 width or height: the whole picture) in the
    // hue and saturation of tint, its lightness three quarters the tint's
    // and one quarter the pixel's own, with the pixels' transparency.  The
    // rectangle is cut to the picture; nothing when nothing is left.
    std::unique_ptr<cAlphaDibSection> DisabledVersion(int xSrc, int ySrc, int srcWidth, int srcHeight,
                                                      const QColor &tint) const;

    // Every pixel becomes these bytes, not premultiplied.
    void Clear(uint8_t bR, uint8_t bG, uint8_t bB, uint8_t bAlpha);

    // A copy of another size, by bilinear resampling of all four channels;
    // nothing when it cannot be made.
    std::unique_ptr<cAlphaDibSection> Resample(int lNewHeight, int lNewWidth) const;

    // Random pixels, grey or coloured, premultiplied by a random alpha.
    void RandomiseBits(bool bGray);

    // Writes the picture as a 32-bit bitmap file: 14-byte file header, 40-
    // byte information header, one empty colour entry, then the rows,
    // bottom row first (58 + width x 4 x height bytes).  False, with the
    // reason in error when given, when the file cannot be written.
    bool SavePicture(const QString &sFilename, QString *error = nullptr) const;
    QByteArray PictureBytes() const;

    // Kept for drawing through the video drawing library, which draws as
    // PaintPicture does here.
    bool UseDrawDib() const { return m_useDrawDib; }
    void setUseDrawDib(bool use) { m_useDrawDib = use; }

    void ClearUp() { m_image = QImage(); }

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    int BytesPerScanLine() const { return m_image.width() * 4; }
    const QImage &hdc() const { return m_image; }
    bool IsEmpty() const { return m_image.isNull(); }

private:
    QImage m_image;
    bool m_useDrawDib = false;
};

// The colour model of the tint: lightness and saturation 0 to 1, hue in
// sixths of the circle (-1 to 5).
struct Hls {
    float h = 0, l = 0, s = 0;
};
Hls RgbToHls(uint8_t r, uint8_t g, uint8_t b);
// Each channel rounded to a whole number, halves to even.
QRgb HlsToRgb(const Hls &hls);

} // namespace tamso
