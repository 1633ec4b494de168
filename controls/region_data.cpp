#include "controls/region_data.h"

#include "common/byte_cursor.h"

#include <QFile>

#include <vector>

namespace tamso {

namespace {

// The union of many rectangles, joined in pairs so that the cost grows
// with n log n rather than n squared.
QRegion UnionOf(const std::vector<QRect> &rects)
{
    std::vector<QRegion> parts(rects.begin(), rects.end());
    while (parts.size() > 1) {
        std::vector<QRegion> joined;
        joined.reserve((parts.size() + 1) / 2);
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
            joined.push_back(parts[i].united(parts[i + 1]));
        if (parts.size() % 2)
            joined.push_back(std::move(parts.back()));
        parts = std::move(joined);
    }
    return parts.empty() ? QRegion() : parts.front();
}

} // namespace

std::optional<QRegion> RegionFromRgnData(const QByteArray &bytes)
{
    if (bytes.size() < kRgnHeaderSize)
        return std::nullopt;
    ByteCursor in(bytes);
    const uint32_t headerSize = in.U32();
    const uint32_t type = in.U32();
    const uint32_t count = in.U32();
    if (headerSize != kRgnHeaderSize || type != kRgnTypeRectangles)
        return std::nullopt;
    // The byte-size field is often left 0 by writers; the count decides.
    if (uint64_t(count) * kRgnRectSize > uint64_t(bytes.size() - kRgnHeaderSize))
        return std::nullopt;

    std::vector<QRect> rects;
    rects.reserve(count);
    in.Skip(kRgnHeaderSize - 12); // the byte size and the bounding rectangle
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t left = in.I32();
        const int64_t top = in.I32();
        const int64_t right = in.I32();
        const int64_t bottom = in.I32();
        if (right < left || bottom < top)
            return std::nullopt;
        // Coordinates beyond the drawing range belong to no window outline
        // (and would overflow the region arithmetic).
        for (int64_t v : {left, top, right, bottom})
            if (v < -kRgnCoordinateLimit || v > kRgnCoordinateLimit)
                return std::nullopt;
        if (right == left || bottom == top)
            continue;
        rects.emplace_back(QPoint(int(left), int(top)), QSize(int(right - left), int(bottom - top)));
    }
    return UnionOf(rects);
}

QByteArray RgnDataFromRegion(const QRegion &region)
{
    QByteArray out;
    const int count = region.rectCount();
    out.reserve(kRgnHeaderSize + count * kRgnRectSize);
    ByteWriter w(out);
    const QRect bound = region.boundingRect();
    w.I32(kRgnHeaderSize);
    w.I32(kRgnTypeRectangles);
    w.I32(count);
    w.I32(count * kRgnRectSize);
    w.I32(bound.left());
    w.I32(bound.top());
    w.I32(int32_t(int64_t(bound.left()) + bound.width()));
    w.I32(int32_t(int64_t(bound.top()) + bound.height()));
    for (const QRect &r : region) {
        w.I32(r.left());
        w.I32(r.top());
        w.I32(int32_t(int64_t(r.left()) + r.width()));
        w.I32(int32_t(int64_t(r.top()) + r.height()));
    }
    return out;
}

QByteArray RegionResourceBytes(int ResID, const QString &ResType)
{
    QFile file(QStringLiteral(":/%1/%2").arg(ResType.toUpper()).arg(ResID));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QRegion RegionFromMaskedImage(const QImage &picture, QRgb maskColor, const std::function<void(int)> &progress)
{
    if (picture.isNull())
        return {};
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb mask = maskColor | 0xFF000000u;
    const int w = image.width();
    const int h = image.height();
    // The cut-outs of every row, subtracted all at once.
    std::vector<QRect> holes;
    int lastShare = -1;
    for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int runStart = -1;
        for (int x = 0; x <= w; ++x) {
            const bool masked = x < w && (row[x] | 0xFF000000u) == mask;
            if (masked && runStart < 0)
                runStart = x;
            else if (!masked && runStart >= 0) {
                holes.emplace_back(runStart, y, x - runStart, 1);
                runStart = -1;
            }
        }
        const int share = (y + 1) * 100 / h;
        if (progress && share != lastShare) {
            lastShare = share;
            progress(share);
        }
    }
    return QRegion(0, 0, w, h).subtracted(UnionOf(holes));
}

} // namespace tamso
