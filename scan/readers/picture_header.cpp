#include "scan/readers/picture_header.h"

#include "common/byte_cursor.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>

// Format notes.
//
// TIFF (little-endian only): "II", 42, the offset of IFD0; entries of 12
// bytes (tag, type, count, value or offset).  Width 256, height 257,
// x resolution 282 (a RATIONAL at an offset from the start of the file),
// resolution unit 296 (2 inch, 3 centimetre).
//
// JPEG: segments of marker (FF xx) and big-endian length counting itself.
// The walk ends where no marker starts: at the compressed data after the
// start of scan, or at the end of the file.  APP0 (JFIF) gives the density
// and its unit; SOF0 gives height, width and the number of components.
//
// PNG: the 8-byte signature, then chunks of length, type, data and CRC.
// IHDR gives size, bit depth and colour type; pHYs pixels per unit (unit 1 is
// the metre).  The walk stops at the first IDAT or IEND.

namespace tamso {

namespace {

// Reads exactly n bytes; false at the end of the file or on a read error.
bool ReadExact(QIODevice &file, char *buf, qint64 n) { return file.read(buf, n) == n; }

// Seeks only within the file: a position past its end means the data ended.
bool SeekWithin(QIODevice &file, qint64 pos) { return pos >= 0 && pos <= file.size() && file.seek(pos); }

int32_t RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double r = std::nearbyint(value);
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(r);
}

int32_t ToSize(uint32_t value)
{
    return value > uint32_t(std::numeric_limits<int32_t>::max()) ? -1 : static_cast<int32_t>(value);
}

} // namespace

bool cImageHeader::Load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    m_width = m_height = m_dpi = m_bitsPerPixel = 0;
    m_isGray = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return Load(file);
}

bool cImageHeader::Load(QIODevice &file)
{
    m_width = m_height = m_dpi = m_bitsPerPixel = 0;
    m_isGray = false;
    if (!file.seek(0))
        return false;
    unsigned char magic[2];
    if (!ReadExact(file, reinterpret_cast<char *>(magic), 2))
        return false;
    if (magic[0] == 0x49 && magic[1] == 0x49)
        return ReadTiff(file);
    if (magic[0] == 0xFF && magic[1] == 0xD8)
        return ReadJpeg(file);
    if (magic[0] == 0x89 && magic[1] == 0x50)
        return ReadPng(file);
    return false;
}

bool cImageHeader::ReadTiff(QIODevice &file)
{
    char head[6];
    if (!ReadExact(file, head, 6) || head[0] != 42)
        return false;
    ByteCursor headCursor(head + 2, 4);
    const uint32_t ifd0 = headCursor.U32();
    char countBytes[2];
    if (!SeekWithin(file, ifd0) || !ReadExact(file, countBytes, 2))
        return false;
    const uint16_t count = ByteCursor(countBytes, 2).U16();
    if (count == 0)
        return false;
    // At most 65535 x 12 bytes: bounded, and cut short by the file's end.
    QByteArray entries = file.read(qint64(count) * 12);
    if (entries.size() != qint64(count) * 12)
        return false;

    uint32_t width = 0, height = 0, unit = 0, resolutionOffset = 0;
    bool haveUnit = false, haveResolution = false;
    ByteCursor in(entries);
    for (int i = 0; i < count; ++i) {
        const uint16_t tag = in.U16();
        in.Skip(6);
        const uint32_t value = in.U32();
        switch (tag) {
        case 256: width = value; break;
        case 257: height = value; break;
        case 282: resolutionOffset = value; haveResolution = true; break;
        case 296: unit = value; haveUnit = true; break;
        default: break;
        }
    }
    if (haveUnit && unit > 255)
        return false;
    double xResolution = 0;
    if (haveResolution) {
        char rational[8];
        if (!SeekWithin(file, resolutionOffset) || !ReadExact(file, rational, 8))
            return false;
        ByteCursor r(rational, 8);
        const uint32_t numerator = r.U32();
        const uint32_t denominator = r.U32();
        if (denominator == 0)
            return false;
        xResolution = double(numerator) / denominator;
    }
    m_width = ToSize(width);
    m_height = ToSize(height);
    if (m_width < 0 || m_height < 0)
        return false;
    if (!haveUnit || unit == 2) {
        m_dpi = RoundHalfEven(xResolution);
    } else {
        const double dpi = std::trunc(xResolution * 2.54);
        m_dpi = dpi <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(dpi) : 0;
    }
    m_bitsPerPixel = 1;
    return true;
}

bool cImageHeader::ReadJpeg(QIODevice &file)
{
    for (;;) {
        unsigned char seg[4];
        // The end of the file ends the walk like compressed data does.
        if (!ReadExact(file, reinterpret_cast<char *>(seg), 4) || seg[0] != 0xFF)
            break;
        const uint16_t length = static_cast<uint16_t>((seg[2] << 8) | seg[3]);
        if (length < 2)
            break; // a length that does not even cover itself
        const qint64 payloadLength = length - 2;
        if (seg[1] == 0xE0 || seg[1] == 0xC0) {
            const QByteArray payload = file.read(payloadLength);
            if (payload.size() != payloadLength)
                break;
            const auto *p = reinterpret_cast<const unsigned char *>(payload.constData());
            if (seg[1] == 0xE0 && payloadLength >= 12) {
                const int density = (p[8] << 8) | p[9];
                if (p[7] == 1)
                    m_dpi = density;
                else if (p[7] == 2)
                    m_dpi = RoundHalfEven(density * 2.54);
            } else if (seg[1] == 0xC0 && payloadLength >= 6) {
                m_height = (p[1] << 8) | p[2];
                m_width = (p[3] << 8) | p[4];
                m_isGray = p[5] == 1;
            }
        } else if (!SeekWithin(file, file.pos() + payloadLength)) {
            break;
        }
    }
    if (m_dpi == 0)
        m_dpi = 1;
    m_bitsPerPixel = 24;
    return true;
}

bool cImageHeader::ReadPng(QIODevice &file)
{
    char rest[6];
    if (!ReadExact(file, rest, 6) || std::string_view(rest, 6) != std::string_view("NG\r\n\x1a\n", 6))
        return false;
    const qint64 size = file.size();
    for (;;) {
        char head[8];
        if (!ReadExact(file, head, 8))
            return false;
        ByteCursor h(head, 8);
        const uint32_t length = h.U32BE();
        const std::string_view type(head + 4, 4);
        if (type == "IDAT" || type == "IEND")
            return true;
        // Past the data and its CRC; a chunk that claims more than the file
        // holds means the end came before any picture data.
        const qint64 next = file.pos() + qint64(length) + 4;
        if (next > size)
            return false;
        if (type == "IHDR" && length >= 10) {
            unsigned char d[10];
            if (!ReadExact(file, reinterpret_cast<char *>(d), 10))
                return false;
            const uint32_t width = (uint32_t(d[0]) << 24) | (uint32_t(d[1]) << 16) | (uint32_t(d[2]) << 8) | d[3];
            const uint32_t height = (uint32_t(d[4]) << 24) | (uint32_t(d[5]) << 16) | (uint32_t(d[6]) << 8) | d[7];
            m_width = ToSize(width);
            m_height = ToSize(height);
            if (m_width < 0 || m_height < 0) {
                m_width = m_height = 0;
                return false;
            }
            m_bitsPerPixel = d[8];
            if (d[8] == 8) {
                if (d[9] == 0 || d[9] == 4)
                    m_isGray = true;
                else if (d[9] == 2 || d[9] == 6)
                    m_bitsPerPixel = 24;
            }
        } else if (type == "pHYs" && length >= 9) {
            unsigned char d[9];
            if (!ReadExact(file, reinterpret_cast<char *>(d), 9))
                return false;
            const uint32_t perMetre = (uint32_t(d[0]) << 24) | (uint32_t(d[1]) << 16) | (uint32_t(d[2]) << 8) | d[3];
            if (d[8] == 1)
                m_dpi = RoundHalfEven(perMetre * 0.0254);
        }
        if (!SeekWithin(file, next))
            return false;
    }
}

} // namespace tamso
