// Size, resolution and colour depth of a picture read from its first bytes,
// without decoding it: little-endian TIFF, JPEG (baseline frame only) and PNG.
//
// Skipped JPEG segments and PNG chunks are seeked over, never read, so a
// damaged length costs at most a failed load.
#pragma once

#include <QString>

#include <cstdint>

class QIODevice;

namespace tamso {

class cImageHeader {
public:
    // True when a header was read; the five values then describe the file.
    // A missing file leaves the values of the previous load.
    bool Load(const QString &path);
    bool Load(QIODevice &file);

    // Pixels.  Pictures wider or taller than 32767 pixels keep their real
    // size (the values are 32-bit).
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    // Horizontal dots per inch; 0 when the header gives none.
    int32_t DPI() const { return m_dpi; }
    bool IsGray() const { return m_isGray; }
    int32_t BitsPerPixel() const { return m_bitsPerPixel; }

private:
    bool ReadTiff(QIODevice &file);
    bool ReadJpeg(QIODevice &file);
    bool ReadPng(QIODevice &file);

    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_dpi = 0;
    bool m_isGray = false;
    int32_t m_bitsPerPixel = 0;
};

} // namespace tamso
