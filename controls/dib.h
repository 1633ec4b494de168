// Off-screen pictures: cDib, a picture of a given size and colour depth
// with the metrics of a device-independent bitmap, and pcMemDC, a drawing
// surface whose size only grows.  Both hold a QImage; the JPEG encoder
// samples that image directly.
//
// A bitmap file's headers can be read on their own (ProbeBitmapFile) to
// learn its size and depth: a header that claims 100000 x 100000 pixels
// costs a few dozen bytes of reading.  cDib::CreateFromBitmapFile checks the
// same headers against the file's length before it decodes any pixels.
#pragma once

#include "controls/bar_helpers.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QString>

#include <cstdint>

class QIODevice;

namespace tamso {

// What the headers of a bitmap file say.  ok is set only when the file is
// one the platform's bitmap loader accepts: a Windows or OS/2 header, one
// plane, a depth of 1, 4, 8, 16, 24 or 32 bits with a compression that fits
// it (none, RLE8 at 8 bits, RLE4 at 4 bits, bit fields at 16 and 32 bits),
// top-down rows only uncompressed, and pixel data the file really holds
// (uncompressed) or a DIB of a size that can be made (RLE).
struct BitmapProbe {
    bool ok = false;
    int32_t width = 0;
    int32_t height = 0; // always positive
    int32_t bitsPerPixel = 0;
    bool topDown = false;
    uint32_t compression = 0;
};

// Reads the headers at the start of bytes; fileSize is the whole file's
// length (bytes may be just its first part).
BitmapProbe ProbeBitmapHeader(const QByteArray &bytes, int64_t fileSize);
BitmapProbe ProbeBitmapFile(QIODevice &file);

// The picture of a bitmap file read from its current position, in the
// file's own depth (1 and 4 bits held as Mono and Indexed8 with 2 and 16
// colours, 8 as Indexed8, 16 as RGB555, 24 as BGR888, 32 as RGB32), with
// its colour table; null when the probe refuses the headers or the pixels
// cannot be decoded.  probe, when given, receives what the headers say.
QImage DecodeBitmapFile(QIODevice &file, BitmapProbe *probe = nullptr);

// Bytes of one padded row: every row is a multiple of 4 bytes.
int64_t DibBytesPerScanLine(int64_t width, int64_t bitsPerPixel);

class cDib {
public:
    cDib() = default;

    // A new picture of that size and depth, all zero (black, with an all-
    // black colour table up to 8 bits).  False when it cannot be made.
    bool Create(int32_t NewWidth, int32_t NewHeight, int32_t NewBpp);

    // Copies a picture; returns its depth (the depth kept unless Force32bpp),
    // 0 when there is no picture.
    uint8_t CreateFromStdPicture(const QImage &picture, bool Force32bpp);

    // Loads a bitmap file at its own size and depth, with its colour table;
    // returns the file's bits per pixel.  0 and the object untouched for an
    // empty file or one that cannot be opened; 0 and the object emptied for
    // a file the bitmap loader refuses: another format (a GIF, for one),
    // headers that do not fit the file, pixels that cannot be decoded.
    uint8_t CreateFromBitmapFile(const QString &FileName);

    // Gives other a copy of this picture: size, depth, colour table and
    // pixels, the right way up.  An empty picture leaves other empty.
    void CloneTo(cDib &other) const;

    void Destroy();

    // Copies the rectangle at (x, y) of source to the same place in this
    // picture (cut to both); a width or height of 0 or less means this
    // picture's.  With a colour table, each colour becomes the nearest one
    // of the table.  False when this picture or source is empty.
    bool LoadBlt(const QImage &source, int32_t x = 0, int32_t y = 0, int32_t width = 0, int32_t height = 0);

    // Draws a rectangle of the picture (a source width or height of 0 or
    // less means the picture's) stretched onto a rectangle of painter, in
    // whole pixels without smoothing, by the composition rop; the painter's
    // own smoothing and composition are put back.  False when empty.
    bool Stretch(QPainter &painter, int x, int y, int width, int height, int srcX = 0, int srcY = 0,
                 int srcWidth = 0, int srcHeight = 0,
                 QPainter::CompositionMode rop = QPainter::CompositionMode_Source) const;

    // Fills the whole picture with one colour (with a colour table: the
    // nearest entry); nothing when empty.  An OLE colour may name a system
    // colour, taken from palette; one that names none fills nothing.
    void Cls(const QColor &BackColor);
    void Cls(OleColor BackColor, const QPalette &palette);

    // Colour table as blue, green, red, reserved per entry; only for 8 bits
    // or fewer.
    void SetPalette(const QByteArray &entries);
    QByteArray GetPalette() const;

    // A picture of the new size, same depth and colour table: stretched,
    // or copied at its own size to the top-left corner (cropped or padded
    // with zero).
    void Resize(int32_t NewWidth, int32_t NewHeight, bool StretchDIB);

    // Where the picture goes, centred and keeping its proportions, inside a
    // DstW x DstH box.  Unless StretchFit, a picture that already fits keeps
    // its size.  Nothing is written when empty.
    void GetBestFitInfo(int32_t DstW, int32_t DstH, int32_t &x, int32_t &y, int32_t &w, int32_t &h,
                        bool StretchFit) const;

    // The surface itself, in the picture's own depth; null when empty.
    const QImage &hDIBDC() const { return m_image; }
    // A new full-colour copy of the picture, drawn 1:1; null when empty.
    QImage image() const;
    bool hasImage() const { return !m_image.isNull(); }

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t BPP() const { return m_bpp; }
    int32_t BytesPerScanLine() const { return m_bytesPerScanLine; }
    int32_t SIZE() const { return m_size; }

private:
    void SetMetrics(int32_t width, int32_t height, int32_t bpp);

    QImage m_image;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bpp = 0;
    int32_t m_bytesPerScanLine = 0;
    int32_t m_size = 0;
};

class pcMemDC {
public:
    // Copies the whole picture in at (0, 0), growing the surface as needed.
    void CreateFromPicture(const QImage &picture);

    // Copies from the surface onto painter; a negative width or height
    // means the surface's.
    void PaintPicture(QPainter &painter, int left, int top, int width = -1, int height = -1, int srcLeft = 0,
                      int srcTop = 0, QPainter::CompositionMode rop = QPainter::CompositionMode_Source) const;

    // A copy of a part of the surface; a null image when there is none.
    QImage Picture(int left = 0, int top = 0, int width = -1, int height = -1) const;

    const QImage &hdc() const { return m_image; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // A larger value makes a new, empty surface; an equal or smaller one
    // changes nothing.
    void setWidth(int width);
    void setHeight(int height);

private:
    void Grow(int width, int height);

    QImage m_image;
    int m_width = 0;
    int m_height = 0;
};

} // namespace tamso
