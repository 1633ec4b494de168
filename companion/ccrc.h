// CRC-32 (the ZIP/PNG one) and CRC-16/XMODEM over bytes, texts and files,
// in one call or piece by piece through a running register.
//
// The duplicate search uses CalculateFiles, whose value is the checksum of
// the file's bytes followed by one zero byte (so an empty file gives
// D202EF8D).  A file that cannot be read gives no value at all, never a
// number that could equal another file's checksum.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace tamso::dupe {

class cCRC {
public:
    cCRC() { Clear(); }

    // -1 for CRC-32, 0 for CRC-16.  Writing 0 selects CRC-16, anything else
    // CRC-32; either way the registers are cleared.
    int Algorithm() const { return crc32_ ? -1 : 0; }
    void SetAlgorithm(int algorithm);

    void Clear();
    // CRC-32: the complement of the register (as a signed 32-bit number);
    // CRC-16: the register.  Writing stores the number in the selected
    // register as it is.
    int32_t Value() const;
    void SetValue(int32_t value);

    int32_t AddBytes(std::span<const uint8_t> bytes);
    int32_t AddBytes(const char *data, size_t size)
    {
        return AddBytes(std::span(reinterpret_cast<const uint8_t *>(data), size));
    }
    // Texts are fed as UTF-8, the system's code page.
    int32_t AddString(const QString &text);
    int32_t CalculateBytes(std::span<const uint8_t> bytes);
    int32_t CalculateString(const QString &text);

    // The whole file's checksum; nothing when it cannot be read.
    std::optional<uint32_t> CalculateFile(const QString &path);
    // The checksum of the first `size` bytes of the file (zeros standing in
    // for bytes a shorter file lacks) and one zero byte.  keepGoing, when
    // given, is asked between blocks; false abandons the file (no value).
    std::optional<uint32_t> CalculateFiles(const QString &path, int64_t size,
                                           const std::function<bool()> &keepGoing = {});

private:
    bool crc32_ = true;
    uint32_t reg32_ = 0xFFFFFFFFu;
    uint32_t reg16_ = 0;
};

// The raw CRC-32 step over a block: reg is the running register (start
// 0xFFFFFFFF, complement at the end).
uint32_t Crc32Update(uint32_t reg, const uint8_t *data, size_t size);

} // namespace tamso::dupe
