// Feeds arbitrary bytes as region data (a window outline file) to the
// reader; whatever it accepts must write back and read again the same.
#include "controls/region_data.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Outlines are small; a huge count of tiny rectangles only measures the
    // region arithmetic.
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<QRegion> region = tamso::RegionFromRgnData(bytes);
    if (region && tamso::RegionFromRgnData(tamso::RgnDataFromRegion(*region)) != region)
        __builtin_trap();
    return 0;
}
