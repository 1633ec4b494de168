#include "controls/dib.h"

#include "common/byte_cursor.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace tamso {

namespace {

// Bitmap file notes.  A 14-byte file header ("BM", file size, two reserved
// words, offset of the pixels) is followed by an information header whose
// first field is its own size: 12 for the OS/2 1.x core header (16-bit
// width and height, planes, depth), 16 or 64 for the OS/2 2.x header and
// 40, 52, 56, 108 or 124 for the Windows headers (32-bit width and height,
// planes, depth, compression, ...).  A negative height means the rows are
// stored top-down, which only uncompressed files may do.
constexpr int kFileHeaderBytes = 14;
constexpr int kLargestInfoHeader = 124;
constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitFields = 3;
// An RLE file can claim any size in a few bytes; the loader must make a DIB
// of the claimed size before it decodes, and one this large cannot be made.
constexpr int64_t kLargestRleDib = int64_t{256} * 1024 * 1024;

bool IsWindowsHeader(uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool IsOs2Header(uint32_t size) { return size == 16 || size == 64; }

QImage::Format FormatForDepth(int32_t bpp)
{
    switch (bpp) {
    case 1:
        return QImage::Format_Mono;
    case 4:
    case 8:
        return QImage::Format_Indexed8;
    case 16:
        return QImage::Format_RGB555;
    case 24:
        return QImage::Format_BGR888;
    case 32:
        return QImage::Format_RGB32;
    default:
        return QImage::Format_Invalid;
    }
}

} // namespace

int64_t DibBytesPerScanLine(int64_t width, int64_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

BitmapProbe ProbeBitmapHeader(const QByteArray &bytes, int64_t fileSize)
{
    BitmapProbe probe;
    ByteCursor in(bytes);
    if (in.Bytes(2) != "BM")
        return probe;
    in.Skip(8); // file size and reserved words: loaders ignore them
    const uint32_t pixelOffset = in.U32();
    const uint32_t infoSize = in.U32();

    int64_t width = 0;
    int64_t height = 0;
    uint16_t planes = 0;
    uint16_t bpp = 0;
    uint32_t compression = kCompressionRgb;
    if (infoSize == kCoreHeader) {
        width = in.U16();
        height = in.U16();
        planes = in.U16();
        bpp = in.U16();
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24)
            return probe;
    } else if (IsWindowsHeader(infoSize) || IsOs2Header(infoSize)) {
        width = in.I32();
        height = in.I32();
        planes = in.U16();
        bpp = in.U16();
        if (infoSize >= 20)
            compression = in.U32();
        // OS/2 2.x uses 3 and 4 for Huffman and RLE24, which loaders refuse.
        if (IsOs2Header(infoSize) && compression > kCompressionRle4)
            return probe;
    } else {
        return probe;
    }
    if (!in.ok() || planes != 1 || width <= 0 || height == 0)
        return probe;

    switch (compression) {
    case kCompressionRgb:
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
            return probe;
        break;
    case kCompressionRle8:
        if (bpp != 8)
            return probe;
        break;
    case kCompressionRle4:
        if (bpp != 4)
            return probe;
        break;
    case kCompressionBitFields:
        if (bpp != 16 && bpp != 32)
            return probe;
        break;
    default: // JPEG or PNG inside a bitmap file: not a bitmap the loader makes
        return probe;
    }
    const bool topDown = height < 0;
    const bool rle = compression == kCompressionRle8 || compression == kCompressionRle4;
    if (topDown && rle)
        return probe;
    // -2^31 has no positive counterpart in 32 bits: no bitmap is that tall.
    height = std::abs(height);
    if (height > std::numeric_limits<int32_t>::max())
        return probe;

    // Compared by division: a scan line of up to 2^33 bytes times a height
    // of up to 2^31 does not fit in 64 bits.
    const int64_t lineBytes = DibBytesPerScanLine(width, bpp);
    if (rle) {
        if (height > kLargestRleDib / lineBytes || pixelOffset >= fileSize)
            return probe;
    } else if (pixelOffset > fileSize || height > (fileSize - pixelOffset) / lineBytes) {
        return probe; // the file does not hold the pixels its header claims
    }

    probe.width = static_cast<int32_t>(width);
    probe.height = static_cast<int32_t>(height);
    probe.bitsPerPixel = bpp;
    probe.topDown = topDown;
    probe.compression = compression;
    probe.ok = true;
    return probe;
}

BitmapProbe ProbeBitmapFile(QIODevice &file)
{
    const QByteArray head = file.read(kFileHeaderBytes + kLargestInfoHeader);
    return ProbeBitmapHeader(head, file.size());
}

// ---------------------------------------------------------------------------
// cDib

void cDib::SetMetrics(int32_t width, int32_t height, int32_t bpp)
{
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    m_bytesPerScanLine = static_cast<int32_t>(DibBytesPerScanLine(width, bpp));
    m_size = m_bytesPerScanLine * height;
}

void cDib::Destroy()
{
    m_image = QImage();
    m_width = m_height = m_bpp = m_bytesPerScanLine = m_size = 0;
}

bool cDib::Create(int32_t NewWidth, int32_t NewHeight, int32_t NewBpp)
{
    Destroy();
    const QImage::Format format = FormatForDepth(NewBpp);
    if (format == QImage::Format_Invalid || NewWidth <= 0 || NewHeight <= 0 ||
        DibBytesPerScanLine(NewWidth, NewBpp) * NewHeight > std::numeric_limits<int32_t>::max())
        return false;
    QImage image(NewWidth, NewHeight, format);
    if (image.isNull())
        return false;
    if (NewBpp <= 8)
        image.setColorTable(QList<QRgb>(1 << NewBpp, qRgb(0, 0, 0)));
    image.fill(0);
    m_image = std::move(image);
    SetMetrics(NewWidth, NewHeight, NewBpp);
    return true;
}

uint8_t cDib::CreateFromStdPicture(const QImage &picture, bool Force32bpp)
{
    if (picture.isNull())
        return 0;
    const int sourceDepth = picture.depth();
    int32_t bpp = Force32bpp ? 32 : sourceDepth;
    if (FormatForDepth(bpp) == QImage::Format_Invalid)
        bpp = 32;
    if (!Create(picture.width(), picture.height(), bpp))
        return 0;
    if (bpp <= 8 && picture.colorCount() > 0) {
        QList<QRgb> table = picture.colorTable();
        table.resize(1 << bpp, qRgb(0, 0, 0));
        m_image = picture.convertToFormat(FormatForDepth(bpp), table);
    } else {
        m_image = picture.convertToFormat(FormatForDepth(bpp));
    }
    if (m_image.isNull()) {
        Destroy();
        return 0;
    }
    return static_cast<uint8_t>(std::min(sourceDepth, 255));
}

QImage DecodeBitmapFile(QIODevice &file, BitmapProbe *probeOut)
{
    const qint64 start = file.pos();
    const BitmapProbe probe = ProbeBitmapFile(file);
    if (probeOut)
        *probeOut = probe;
    // The headers were checked against the file's length: a claimed size
    // the file cannot hold never reaches the decoder.
    if (!probe.ok || !file.seek(start))
        return {};
    QImageReader reader(&file, "bmp");
    reader.setDecideFormatFromContent(false);
    QImage decoded = reader.read();
    if (decoded.isNull() || decoded.width() != probe.width || decoded.height() != probe.height)
        return {};
    // The picture in the file's own depth, with its colour table filled up
    // with black to its full length.
    const QImage::Format format = FormatForDepth(probe.bitsPerPixel);
    if (probe.bitsPerPixel <= 8) {
        QList<QRgb> table = decoded.colorTable();
        table.resize(qsizetype{1} << probe.bitsPerPixel, qRgb(0, 0, 0));
        if (decoded.format() != format)
            decoded = decoded.convertToFormat(format, table);
        decoded.setColorTable(table);
    } else if (decoded.format() != format) {
        decoded = decoded.convertToFormat(format);
    }
    return decoded;
}

uint8_t cDib::CreateFromBitmapFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return 0;
    Destroy();
    BitmapProbe probe;
    QImage decoded = DecodeBitmapFile(file, &probe);
    if (decoded.isNull())
        return 0;
    m_image = std::move(decoded);
    SetMetrics(probe.width, probe.height, probe.bitsPerPixel);
    return static_cast<uint8_t>(probe.bitsPerPixel);
}

void cDib::CloneTo(cDib &other) const
{
    if (&other == this)
        return;
    other.Destroy();
    if (m_image.isNull())
        return;
    // Rows are held top row first whatever order the file stored them in,
    // so the copy stands the right way up.
    other.m_image = m_image.copy();
    if (other.m_image.isNull())
        return;
    other.SetMetrics(m_width, m_height, m_bpp);
}

bool cDib::LoadBlt(const QImage &source, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (m_image.isNull() || source.isNull())
        return false;
    const QRect part = QRect(x, y, width <= 0 ? m_width : width, height <= 0 ? m_height : height)
                           .intersected(m_image.rect())
                           .intersected(source.rect());
    if (part.isEmpty())
        return true;
    if (m_bpp > 8) {
        QPainter painter(&m_image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(part.topLeft(), source, part);
        return true;
    }
    // A painter cannot draw on a picture with a colour table: draw on a full-
    // colour copy and map it back to the nearest colours of the table.
    const QList<QRgb> table = m_image.colorTable();
    QImage full = m_image.convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&full);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(part.topLeft(), source, part);
    }
    QImage mapped = full.convertToFormat(m_image.format(), table, Qt::ThresholdDither | Qt::AvoidDither);
    if (mapped.isNull())
        return false;
    m_image = std::move(mapped);
    m_image.setColorTable(table);
    return true;
}

bool cDib::Stretch(QPainter &painter, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                   int srcHeight, QPainter::CompositionMode rop) const
{
    if (m_image.isNull())
        return false;
    const QRect from(srcX, srcY, srcWidth <= 0 ? m_width : srcWidth, srcHeight <= 0 ? m_height : srcHeight);
    // Whole pixels, no smoothing; the painter's own settings are put back.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(rop);
    painter.drawImage(QRect(x, y, width, height), m_image, from);
    painter.setCompositionMode(mode);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    return true;
}

QImage cDib::image() const
{
    if (m_image.isNull())
        return {};
    QImage copy(m_width, m_height, QImage::Format_RGB32);
    if (copy.isNull())
        return {};
    copy.fill(0);
    QPainter painter(&copy);
    Stretch(painter, 0, 0, m_width, m_height, 0, 0, m_width, m_height);
    return copy;
}

void cDib::Cls(const QColor &BackColor)
{
    if (m_image.isNull())
        return;
    if (m_bpp > 8) {
        m_image.fill(BackColor);
        return;
    }
    const QList<QRgb> table = m_image.colorTable();
    uint nearest = 0;
    int best = INT_MAX;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const int dr = qRed(table[i]) - BackColor.red();
        const int dg = qGreen(table[i]) - BackColor.green();
        const int db = qBlue(table[i]) - BackColor.blue();
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best) {
            best = distance;
            nearest = uint(i);
        }
    }
    m_image.fill(nearest);
}

void cDib::Cls(OleColor BackColor, const QPalette &palette)
{
    const QColor colour = TranslateOleColor(BackColor, palette);
    if (colour.isValid())
        Cls(colour);
}

void cDib::SetPalette(const QByteArray &entries)
{
    if (m_image.isNull() || m_bpp > 8)
        return;
    QList<QRgb> table = m_image.colorTable();
    const auto *p = reinterpret_cast<const uint8_t *>(entries.constData());
    const qsizetype count = std::min<qsizetype>(entries.size() / 4, table.size());
    for (qsizetype i = 0; i < count; ++i)
        table[i] = qRgb(p[4 * i + 2], p[4 * i + 1], p[4 * i]);
    m_image.setColorTable(table);
}

QByteArray cDib::GetPalette() const
{
    if (m_image.isNull() || m_bpp > 8)
        return {};
    const QList<QRgb> table = m_image.colorTable();
    QByteArray out(4 * (qsizetype{1} << m_bpp), '\0');
    for (qsizetype i = 0; i < table.size() && 4 * i < out.size(); ++i) {
        out[4 * i] = static_cast<char>(qBlue(table[i]));
        out[4 * i + 1] = static_cast<char>(qGreen(table[i]));
        out[4 * i + 2] = static_cast<char>(qRed(table[i]));
    }
    return out;
}

void cDib::Resize(int32_t NewWidth, int32_t NewHeight, bool StretchDIB)
{
    const QImage old = m_image;
    const int32_t bpp = m_bpp;
    if (!Create(NewWidth, NewHeight, bpp) || old.isNull())
        return;
    if (bpp <= 8)
        m_image.setColorTable(old.colorTable());
    if (StretchDIB) {
        QImage scaled = old.scaled(NewWidth, NewHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (scaled.format() != m_image.format())
            scaled = scaled.convertToFormat(m_image.format(), m_image.colorTable());
        if (!scaled.isNull())
            m_image = std::move(scaled);
        return;
    }
    // A smaller picture keeps its top-left part; beyond a larger one the
    // pixels are zero, as in a new picture.
    QImage copied = old.copy(0, 0, NewWidth, NewHeight);
    if (!copied.isNull())
        m_image = std::move(copied);
}

void cDib::GetBestFitInfo(int32_t DstW, int32_t DstH, int32_t &x, int32_t &y, int32_t &w, int32_t &h,
                          bool StretchFit) const
{
    if (m_width <= 0 || m_height <= 0)
        return;
    if (StretchFit || DstW < m_width || DstH < m_height) {
        const auto ratioH = static_cast<float>(static_cast<double>(DstH) / m_height);
        const auto ratioW = static_cast<float>(static_cast<double>(DstW) / m_width);
        if (ratioH > ratioW) {
            w = DstW;
            h = static_cast<int32_t>(std::nearbyint(static_cast<double>(m_height) * ratioW));
        } else {
            h = DstH;
            w = static_cast<int32_t>(std::nearbyint(static_cast<double>(m_width) * ratioH));
        }
    } else {
        w = m_width;
        h = m_height;
    }
    x = (DstW - w) / 2;
    y = (DstH - h) / 2;
}

// ---------------------------------------------------------------------------
// pcMemDC

void pcMemDC::Grow(int width, int height)
{
    if (width <= m_width && height <= m_height)
        return;
    m_width = std::max(width, m_width);
    m_height = std::max(height, m_height);
    m_image = QImage(m_width, m_height, QImage::Format_RGB32);
    if (m_image.isNull()) {
        m_width = m_height = 0;
        return;
    }
    m_image.fill(0);
}

void pcMemDC::setWidth(int width)
{
    if (width > m_width)
        Grow(width, m_height);
}

void pcMemDC::setHeight(int height)
{
    if (height > m_height)
        Grow(m_width, height);
}

void pcMemDC::CreateFromPicture(const QImage &picture)
{
    if (picture.isNull())
        return;
    Grow(picture.width(), picture.height());
    if (m_image.isNull())
        return;
    QPainter painter(&m_image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture);
}

void pcMemDC::PaintPicture(QPainter &painter, int left, int top, int width, int height, int srcLeft, int srcTop,
                           QPainter::CompositionMode rop) const
{
    if (m_image.isNull())
        return;
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(rop);
    painter.drawImage(QPoint(left, top), m_image,
                      QRect(srcLeft, srcTop, width < 0 ? m_width : width, height < 0 ? m_height : height));
    painter.setCompositionMode(mode);
}

QImage pcMemDC::Picture(int left, int top, int width, int height) const
{
    if (m_image.isNull())
        return {};
    return m_image.copy(left, top, width < 0 ? m_width : width, height < 0 ? m_height : height);
}

} // namespace tamso
