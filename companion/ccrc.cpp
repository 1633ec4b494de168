#include "companion/ccrc.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tamso::dupe {

namespace {

// Slicing-by-8: table k gives the effect of a byte followed by k zero bytes,
// so eight bytes are folded in with eight independent lookups.
using Crc32Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Crc32Tables MakeCrc32Tables()
{
    Crc32Tables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 1; k < 8; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr std::array<uint16_t, 256> MakeCrc16Table()
{
    std::array<uint16_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = 0, input = i << 8;
        for (int k = 0; k < 8; ++k) {
            value = ((value ^ input) & 0x8000) ? (value << 1) ^ 0x1021 : value << 1;
            input <<= 1;
        }
        t[i] = uint16_t(value);
    }
    return t;
}

constexpr Crc32Tables kCrc32 = MakeCrc32Tables();
constexpr std::array<uint16_t, 256> kCrc16 = MakeCrc16Table();

static_assert(kCrc32[0][1] == 0x77073096u && kCrc32[0][255] == 0x2D02EF8Du);

constexpr size_t kBlock = 1 << 20;

} // namespace

uint32_t Crc32Update(uint32_t reg, const uint8_t *p, size_t n)
{
    while (n >= 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
        lo ^= reg; // little-endian: the register meets the first four bytes
        reg = kCrc32[7][lo & 0xFF] ^ kCrc32[6][(lo >> 8) & 0xFF] ^ kCrc32[5][(lo >> 16) & 0xFF] ^
              kCrc32[4][lo >> 24] ^ kCrc32[3][hi & 0xFF] ^ kCrc32[2][(hi >> 8) & 0xFF] ^
              kCrc32[1][(hi >> 16) & 0xFF] ^ kCrc32[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--)
        reg = (reg >> 8) ^ kCrc32[0][(reg ^ *p++) & 0xFF];
    return reg;
}

void cCRC::SetAlgorithm(int algorithm)
{
    crc32_ = algorithm != 0;
    Clear();
}

void cCRC::Clear()
{
    reg16_ = 0;
    reg32_ = 0xFFFFFFFFu;
}

int32_t cCRC::Value() const
{
    return crc32_ ? int32_t(~reg32_) : int32_t(reg16_ & 0xFFFF);
}

void cCRC::SetValue(int32_t value)
{
    if (crc32_)
        reg32_ = uint32_t(value);
    else
        reg16_ = uint32_t(value);
}

int32_t cCRC::AddBytes(std::span<const uint8_t> bytes)
{
    if (crc32_) {
        reg32_ = Crc32Update(reg32_, bytes.data(), bytes.size());
    } else {
        uint32_t reg = reg16_;
        for (uint8_t b : bytes)
            reg = ((reg << 8) ^ kCrc16[((reg >> 8) ^ b) & 0xFF]) & 0xFFFF;
        reg16_ = reg;
    }
    return Value();
}

int32_t cCRC::AddString(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return AddBytes(bytes.constData(), size_t(bytes.size()));
}

int32_t cCRC::CalculateBytes(std::span<const uint8_t> bytes)
{
    Clear();
    return AddBytes(bytes);
}

int32_t cCRC::CalculateString(const QString &text)
{
    Clear();
    return AddString(text);
}

std::optional<uint32_t> cCRC::CalculateFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::vector<uint8_t> buffer(regular ? kBlock : 0);
    Clear();
    bool ok = regular;
    while (ok) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        AddBytes(std::span(buffer.data(), size_t(n)));
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return uint32_t(Value());
}

std::optional<uint32_t> cCRC::CalculateFiles(const QString &path, int64_t size, const std::function<bool()> &keepGoing)
{
    if (size < 0)
        return std::nullopt;
    // Non-blocking open and a regular-file check: a FIFO must never hold the
    // search up.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    static thread_local std::vector<uint8_t> buffer(kBlock);
    Clear();
    int64_t left = size;
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::read(fd, buffer.data(), size_t(std::min<int64_t>(left, int64_t(kBlock))));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (n == 0)
            break; // shorter than told: the rest counts as zeros
        AddBytes(std::span(buffer.data(), size_t(n)));
        left -= n;
        if (keepGoing && left > 0 && !keepGoing()) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    if (left > 0) {
        std::memset(buffer.data(), 0, kBlock);
        while (left > 0) {
            const size_t n = size_t(std::min<int64_t>(left, int64_t(kBlock)));
            AddBytes(std::span(buffer.data(), n));
            left -= int64_t(n);
        }
    }
    const uint8_t zero = 0;
    AddBytes(std::span(&zero, 1));
    return uint32_t(Value());
}

} // namespace tamso::dupe
