// zlib helpers for the catalog body and the older compressed-file form
// (a little-endian i32 expanded length followed by a zlib stream).
//
// Every zlib result is checked.  Expanding never hands back partial data:
// a damaged or truncated stream, or one whose expanded length differs from
// the stored length, is an error and leaves the array empty.  The stored
// length comes from a file, so it is bounded by what the compressed bytes
// can possibly expand to before anything is allocated.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

struct inflate_state;

namespace tamso {

// zlib's own result codes (Z_OK is 0, errors are negative).
inline constexpr int kZOk = 0;

// The most a zlib stream can expand: deflate's best ratio is a little under
// 1032:1, plus room for a stream of an empty input.
inline constexpr int64_t kMaxInflateRatio = 1032;

// Replaces bytes by their zlib stream at level (-1 = zlib's default).
// Returns the code of compress2; on failure bytes are left unchanged.
int CompressBytes(QByteArray &bytes, int level);

// Replaces bytes (a zlib stream) by exactly expectedLength expanded bytes.
// Returns Z_OK, or a negative zlib code: Z_DATA_ERROR for a damaged or
// truncated stream, a length that is negative or more than the stream can
// hold, or an expanded length other than expectedLength; Z_BUF_ERROR when
// the stream expands to more than expectedLength; Z_MEM_ERROR when memory
// runs out.  On any failure bytes is emptied.
int UncompressBytes(QByteArray &bytes, int64_t expectedLength);

// The same expansion from size bytes at data into out, whose storage is
// reused when it is large enough: a reader going through many catalogs
// allocates (and has the system clear) its memory once.  On failure out is
// emptied.  A stream whose stated length is at most 64 times its own is
// expanded in one call into room for exactly that length.
int ExpandZlib(const char *data, std::size_t size, int64_t expectedLength, QByteArray &out);

// Expands a zlib stream a piece at a time, for a reader that passes over
// the expanded bytes once (the search): its memory is a window of about a
// hundred KiB, grown only to hold the longest run of bytes the reader must
// keep at once, however long the body is.  A stream is taken on the same terms
// as ExpandZlib takes it: exactly expectedLength bytes and a right Adler-32
// sum; the reader learns of a fault when it asks for more, or from Finish.
class ZlibExpander {
public:
    // The expansion copies 64 KiB with every window it fills (32 KiB through
    // a buffer of its own and the 32 KiB of history it keeps), so a wider
    // window copies less of what it expands.  But malloc maps a block of
    // 128 KiB or more (its threshold until a larger block is freed) fresh
    // from the system, page faults and all: the window stays under that,
    // its slack included.
    static constexpr std::size_t kWindow = (std::size_t(128) << 10) - (std::size_t(2) << 10);

    explicit ZlibExpander(std::size_t windowBytes = kWindow);
    ~ZlibExpander();
    ZlibExpander(const ZlibExpander &) = delete;
    ZlibExpander &operator=(const ZlibExpander &) = delete;

    // The window's first size (at least 64 bytes), for the next Start.
    void SetFirstWindow(std::size_t bytes);
    std::size_t firstWindow() const { return m_firstCapacity; }

    // Starts on size bytes at data, which stay in place until the reader is
    // done, and expands the first window's worth.  False when they cannot
    // be a stream of that length, or their first piece is damaged.
    bool Start(const char *data, std::size_t size, int64_t expectedLength);
    // Starts the same stream again from its first byte.
    bool Restart();

    // The expanded bytes held: [begin(), end()), and how many of the stream's
    // bytes are not yet held after end().
    const unsigned char *begin() const { return m_window.get(); }
    const unsigned char *end() const { return m_window.get() + m_held; }
    uint64_t left() const { return static_cast<uint64_t>(m_expected) - m_produced; }

    // Keeps the bytes from keep (within the window) on, moved to its start,
    // and expands more after them; the window doubles when they fill most of
    // it.  Pointers into the window move with begin(): keep is now begin().
    // False when nothing more can be had: the stream ended, or it is
    // damaged or cut short.
    bool More(const unsigned char *keep);

    // Expands the rest of the stream without keeping it: true when it gives
    // exactly the expected length and its sum is right.
    bool Finish();

private:
    bool Fill();
    bool SumMatches() const;

    std::unique_ptr<inflate_state> m_state;
    std::unique_ptr<unsigned char[]> m_window;
    std::size_t m_capacity = 0;
    std::size_t m_firstCapacity;
    std::size_t m_held = 0;
    uint64_t m_produced = 0; // bytes expanded so far, held or not
    int64_t m_expected = 0;
    const char *m_data = nullptr;
    std::size_t m_size = 0;
    uint32_t m_sum = 1;    // Adler-32 of the bytes expanded so far
    bool m_ended = false;  // the stream's end and sum were read and right
    bool m_failed = false; // damaged, cut short, or longer than expected
};

// The Adler-32 sum of size bytes, continued from adler (1 to start), as
// zlib computes it; vector code where the processor has it.
uint32_t Adler32(uint32_t adler, const unsigned char *data, std::size_t size);

// True when the two bytes opening data can start a zlib stream (deflate,
// window size within limits, header check bits right).
bool LooksLikeZlibHeader(const QByteArray &data);

// Writes the compressed-file form of source to target.  Returns the zlib
// code, or Z_ERRNO when a file cannot be read or written (target untouched).
int CompressFile(const QString &source, const QString &target, int level);

// Expands a file of the compressed-file form into target.  Returns Z_OK or
// the error of UncompressBytes; Z_ERRNO when a file cannot be read or
// written.  On any failure target is not created or changed.
int UncompressFile(const QString &source, const QString &target);

// A short description of a zlib code for messages.
QString CompressionErrorText(int code);

} // namespace tamso
