#include "companion/ccrc.h"

#include <QFile>

#include <libdeflate.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tamso::dupe {

namespace {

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

constexpr std::array<uint16_t, 256> kCrc16 = MakeCrc16Table();

constexpr size_t kBlock = 1 << 20;

// The running register through libdeflate, which folds the bytes 16 at a
// time with the processor's carry-less multiply where there is one (several
// times the speed of table lookups).  It keeps its register complemented,
// as zlib's crc32() does.
uint32_t LibdeflateUpdate(uint32_t reg, const uint8_t *p, size_t n)
{
    return ~uint32_t(libdeflate_crc32(~reg, p, n));
}

#if defined(__x86_64__)
// x^n modulo the CRC-32 polynomial, bit-reflected as the register is.
constexpr uint64_t XPowerModP(int n)
{
    uint64_t v = 1;
    for (int i = 0; i < n; ++i) {
        v <<= 1;
        if (v >> 32)
            v ^= 0x104C11DB7ull;
    }
    uint64_t reflected = 0;
    for (int i = 0; i < 32; ++i)
        if (v & (uint64_t(1) << i))
            reflected |= uint64_t(1) << (31 - i);
    return reflected;
}
static_assert(XPowerModP(95) == 0xCCAA009Eu && XPowerModP(159) == 0xAE689191u);

// The multipliers that carry a 16-byte lane `bits` bits further on: the
// lane's first eight bytes are its high powers (x^64 above its last eight),
// and a 64 x 32-bit carry-less product lands 33 places up.
constexpr uint64_t kFoldLow(int bits) { return XPowerModP(bits + 64 - 33); }
constexpr uint64_t kFoldHigh(int bits) { return XPowerModP(bits - 33); }

// Where the processor multiplies four lanes at once (VPCLMULQDQ on 256-bit
// registers): 128 bytes a round in four registers, folded together at the
// end into one lane, whose 16 bytes, with the bytes after the last whole
// round, go through the plain step from a zero register.  n >= 256.
#define TAMSO_WIDE __attribute__((target("avx2,pclmul,vpclmulqdq")))

TAMSO_WIDE inline __m256i Load(const uint8_t *at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
}

// into + from carried forward by the distance k is made for.
TAMSO_WIDE inline __m256i Fold(__m256i from, __m256i into, __m256i k)
{
    into = _mm256_xor_si256(into, _mm256_clmulepi64_epi128(from, k, 0x00));
    return _mm256_xor_si256(into, _mm256_clmulepi64_epi128(from, k, 0x11));
}

TAMSO_WIDE uint32_t WideUpdate(uint32_t reg, const uint8_t *p, size_t n)
{
    const __m256i k1024 = _mm256_set_epi64x(kFoldHigh(1024), kFoldLow(1024), kFoldHigh(1024), kFoldLow(1024));
    const __m256i k256 = _mm256_set_epi64x(kFoldHigh(256), kFoldLow(256), kFoldHigh(256), kFoldLow(256));
    // The register meets the first four bytes; from there on the register
    // is the lanes themselves.
    __m256i a0 = _mm256_xor_si256(Load(p), _mm256_set_epi32(0, 0, 0, 0, 0, 0, 0, int(reg)));
    __m256i a1 = Load(p + 32), a2 = Load(p + 64), a3 = Load(p + 96);
    p += 128;
    n -= 128;
    for (; n >= 128; p += 128, n -= 128) {
        a0 = Fold(a0, Load(p), k1024);
        a1 = Fold(a1, Load(p + 32), k1024);
        a2 = Fold(a2, Load(p + 64), k1024);
        a3 = Fold(a3, Load(p + 96), k1024);
    }
    a1 = Fold(a0, a1, k256);
    a2 = Fold(a1, a2, k256);
    a3 = Fold(a2, a3, k256);
    const __m128i k128 = _mm_set_epi64x(kFoldHigh(128), kFoldLow(128));
    const __m128i first = _mm256_castsi256_si128(a3);
    __m128i last = _mm256_extracti128_si256(a3, 1);
    last = _mm_xor_si128(last, _mm_clmulepi64_si128(first, k128, 0x00));
    last = _mm_xor_si128(last, _mm_clmulepi64_si128(first, k128, 0x11));
    alignas(16) uint8_t lane[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(lane), last);
    return LibdeflateUpdate(LibdeflateUpdate(0, lane, sizeof lane), p, n);
}

bool HasWideMultiply()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") &&
                            __builtin_cpu_supports("vpclmulqdq");
    return has;
}
#undef TAMSO_WIDE
#endif

} // namespace

uint32_t Crc32Update(uint32_t reg, const uint8_t *p, size_t n)
{
#if defined(__x86_64__)
    if (n >= 256 && HasWideMultiply())
        return WideUpdate(reg, p, n);
#endif
    return LibdeflateUpdate(reg, p, n);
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
