// A catalog file assembled field by field from the published layout, without
// our writer, so that reader and writer are both checked against the layout
// itself.  Every knob changes one thing, which is how the rejection table
// damages one check at a time.
#pragma once

#include "catalog/catalog_record.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace tamso::testing {

// Little-endian field writer for fixtures.
struct Fields {
    QByteArray bytes;
    Fields &u16(uint16_t v);
    Fields &i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
    Fields &u32(uint32_t v);
    Fields &i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Fields &i64(int64_t v);
    Fields &f64(double v);
    Fields &raw(const QByteArray &b)
    {
        bytes += b;
        return *this;
    }
    Fields &text(const QByteArray &b) { return u16(static_cast<uint16_t>(b.size())).raw(b); }
    Fields &array(uint32_t count, int32_t lowerBound = 0) { return u16(1).u32(count).i32(lowerBound); }
    Fields &none() { return u16(0); }
};

struct CatalogFixture {
    // Tag.
    QByteArray magic = "ZKAT";
    int16_t version = 4;
    // The header outside the body (the one that counts).
    double outerFileCount = 2;
    double outerLastFolderIndex = 2;
    QByteArray outerPassword;
    QByteArray outerLabel = "DISC01";
    std::optional<uint16_t> outerLabelLength; // a lying length
    // Body block.
    std::optional<int32_t> expandedLength;    // default: the true length
    int32_t expandedLengthDelta = 0;
    uint16_t bodyDims = 1;
    int32_t bodyLowerBound = 0;
    std::optional<uint32_t> compressedLength; // default: the true length
    bool flipStreamByte = false;
    // Serialised record.
    std::optional<QByteArray> storedBody; // stored as it is instead of the one below
    QByteArray innerLabel = "DISC01";
    QByteArray rootComment = "caf\xE9 comment"; // Windows-1252, as the Windows program wrote
    uint16_t folderDims = 1;
    int32_t folderLowerBound = 0;
    std::optional<uint32_t> folderCount;
    QList<QByteArray> paths = {"D:\\", "D:\\sub\\", "D:\\sub\\deep\\"};
    std::optional<uint32_t> rootFileCount;
    QByteArray rootFileName = "a.jpg";
    std::optional<uint16_t> rootFileNameLength;
    std::optional<uint32_t> archiveCount;
    double firstFileDate = 45000.25;
    double thumbnailPosition = 1;
    double thumbnailLength = 3;
    // Thumbnail block.
    int32_t thumbnailFlag = -1;
    uint16_t thumbnailDims = 1;
    std::optional<uint32_t> thumbnailCount;
    QByteArray thumbnails = QByteArray("JPG\0ABC\0", 8);

    // Where each region of the assembled file starts (for truncation).
    struct Offsets {
        qsizetype header = 0, body = 0, stream = 0, thumbnails = 0, thumbnailBytes = 0, end = 0;
    };

    QByteArray Body() const;         // the serialised record
    QByteArray File(Offsets *offsets = nullptr) const;

    // The record the default fixture holds.
    static CatalogRecord Expected();
};

} // namespace tamso::testing
