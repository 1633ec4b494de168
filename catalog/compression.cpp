#include "catalog/compression.h"

#include "common/byte_cursor.h"
#include "platform/whole_file.h"

#include <QFile>
#include <QIODevice>

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace tamso {

int CompressBytes(QByteArray &bytes, int level)
{
    const uLong sourceLength = static_cast<uLong>(bytes.size());
    uLongf capacity = compressBound(sourceLength);
    QByteArray out;
    try {
        out.resize(static_cast<qsizetype>(capacity));
    } catch (const std::bad_alloc &) {
        return Z_MEM_ERROR;
    }
    const int code = compress2(reinterpret_cast<Bytef *>(out.data()), &capacity,
                               reinterpret_cast<const Bytef *>(bytes.constData()), sourceLength, level);
    if (code != Z_OK)
        return code;
    out.resize(static_cast<qsizetype>(capacity));
    bytes = std::move(out);
    return Z_OK;
}

bool LooksLikeZlibHeader(const QByteArray &data)
{
    if (data.size() < 2)
        return false;
    const unsigned cmf = static_cast<unsigned char>(data[0]);
    const unsigned flg = static_cast<unsigned char>(data[1]);
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

namespace {

// Whether a stream of size bytes opening with head (two bytes at least)
// could expand to expectedLength bytes.  The length is bounded by what the
// stream can hold before anything is allocated for it: a few damaged bytes
// must not ask for gigabytes.
bool StreamCanHold(const char *head, std::size_t size, int64_t expectedLength)
{
    const uint64_t most = static_cast<uint64_t>(size) * kMaxInflateRatio + 64;
    return expectedLength >= 0 && static_cast<uint64_t>(expectedLength) <= most
           && LooksLikeZlibHeader(QByteArray::fromRawData(head, 2))
           && expectedLength < std::numeric_limits<qsizetype>::max();
}

} // namespace

uint32_t Adler32(uint32_t adler, const unsigned char *data, std::size_t size)
{
    return libdeflate_adler32(adler, data, size);
}

namespace {

// The expansion over a stream handed over in pieces: next(piece, length)
// gives the next piece (false when none can be had).  size is the whole
// stream's length.
template <typename Next>
int ExpandZlibPieces(Next &&next, std::size_t size, int64_t expectedLength, QByteArray &out)
{
    auto fail = [&out](int code) {
        out.clear();
        return code;
    };
    const char *piece = nullptr;
    std::size_t pieceLength = 0;
    if (size < 2 || !next(piece, pieceLength) || pieceLength < 2)
        return fail(Z_DATA_ERROR);
    if (!StreamCanHold(piece, size, expectedLength))
        return fail(Z_DATA_ERROR);
    // One byte of slack tells a stream that runs past the length apart from
    // one that ends exactly on it.  The output grows as the stream expands,
    // never straight to the length a damaged file may claim.
    const std::size_t limit = static_cast<std::size_t>(expectedLength) + 1;
    std::size_t capacity = std::min<std::size_t>(limit, std::max<std::size_t>(size * 8, std::size_t(1) << 20));
    try {
        out.resize(static_cast<qsizetype>(capacity));
    } catch (const std::bad_alloc &) {
        return fail(Z_MEM_ERROR);
    }

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return fail(Z_MEM_ERROR);
    // zlib's own check runs byte by byte; ours below runs on vectors.
    inflateValidate(&stream, 0);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    std::size_t totalLeft = size - pieceLength; // not yet handed over
    const char *pieceAt = piece;                // not yet given to zlib
    std::size_t pieceLeft = pieceLength;
    std::size_t outLeft = capacity; // room not yet handed to zlib
    constexpr std::size_t kMaxRun = std::numeric_limits<uInt>::max();
    // The last four bytes zlib consumed: the stream's check value.
    unsigned char tail[4] = {};
    bool cutShort = false;
    int code = Z_OK;
    while (code == Z_OK) {
        if (stream.avail_in == 0) {
            if (pieceLeft == 0 && totalLeft > 0) {
                if (!next(piece, pieceLength) || pieceLength == 0 || pieceLength > totalLeft) {
                    cutShort = true;
                    break;
                }
                totalLeft -= pieceLength;
                pieceAt = piece;
                pieceLeft = pieceLength;
            }
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(pieceAt));
            stream.avail_in = static_cast<uInt>(std::min(pieceLeft, kMaxRun));
            pieceAt += stream.avail_in;
            pieceLeft -= stream.avail_in;
        }
        if (stream.avail_out == 0 && outLeft == 0 && capacity < limit) {
            const std::size_t at = capacity;
            capacity = std::min(limit, capacity * 2);
            try {
                out.resize(static_cast<qsizetype>(capacity));
            } catch (const std::bad_alloc &) {
                inflateEnd(&stream);
                return fail(Z_MEM_ERROR);
            }
            stream.next_out = reinterpret_cast<Bytef *>(out.data() + at);
            outLeft = capacity - at;
        }
        if (stream.avail_out == 0) {
            stream.avail_out = static_cast<uInt>(std::min(outLeft, kMaxRun));
            outLeft -= stream.avail_out;
        }
        const Bytef *before = stream.next_in;
        code = inflate(&stream, Z_NO_FLUSH);
        const std::size_t used = static_cast<std::size_t>(stream.next_in - before);
        if (used >= 4) {
            std::memcpy(tail, stream.next_in - 4, 4);
        } else if (used > 0) {
            std::memmove(tail, tail + used, 4 - used);
            std::memcpy(tail + 4 - used, before, used);
        }
        const bool moreInput = pieceLeft > 0 || totalLeft > 0;
        if (code == Z_BUF_ERROR && stream.avail_in == 0 && moreInput)
            code = Z_OK; // more input in the next run
        if (code == Z_BUF_ERROR && stream.avail_out == 0 && (outLeft > 0 || capacity < limit))
            code = Z_OK;
    }
    const std::size_t produced = static_cast<std::size_t>(
        reinterpret_cast<const char *>(stream.next_out) - out.constData());
    inflateEnd(&stream);
    if (cutShort)
        return fail(Z_DATA_ERROR);
    if (code == Z_STREAM_END) {
        if (produced != static_cast<std::size_t>(expectedLength))
            return fail(produced > static_cast<std::size_t>(expectedLength) ? Z_BUF_ERROR : Z_DATA_ERROR);
        // The stream ends with the big-endian Adler-32 of what it expands to.
        const uint32_t stored = (uint32_t(tail[0]) << 24) | (uint32_t(tail[1]) << 16) | (uint32_t(tail[2]) << 8) | tail[3];
        if (stored != Adler32(1, reinterpret_cast<const unsigned char *>(out.constData()), produced))
            return fail(Z_DATA_ERROR);
        out.resize(static_cast<qsizetype>(expectedLength));
        return Z_OK;
    }
    if (code == Z_NEED_DICT)
        return fail(Z_DATA_ERROR);
    if (code == Z_BUF_ERROR)
        // Out of room: the stream holds more than the length; out of input:
        // it was cut short.
        return fail(stream.avail_out == 0 && outLeft == 0 && capacity == limit ? Z_BUF_ERROR : Z_DATA_ERROR);
    return fail(code);
}

} // namespace

namespace {

// libdeflate expands a whole stream in one call, about twice as fast as
// zlib, but needs room for all of the output before it starts.  It is used
// only where that room is at most this many times the stream's length, so
// that a damaged length still cannot ask for much more memory than the
// stream itself takes; a longer claim takes zlib's way, which grows the
// output as the stream expands.
constexpr int64_t kMaxWholeRatio = 64;

struct DecompressorFree {
    void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

// Each thread keeps one decompressor (a few tens of KiB of tables).
libdeflate_decompressor *ThreadDecompressor()
{
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    return decompressor.get();
}

} // namespace

int ExpandZlib(const char *data, std::size_t size, int64_t expectedLength, QByteArray &out)
{
    if (size < 2 || !StreamCanHold(data, size, expectedLength)) {
        out.clear();
        return Z_DATA_ERROR;
    }
    if (expectedLength <= static_cast<int64_t>(size) * kMaxWholeRatio) {
        libdeflate_decompressor *decompressor = ThreadDecompressor();
        if (!decompressor) {
            out.clear();
            return Z_MEM_ERROR;
        }
        try {
            out.resize(static_cast<qsizetype>(expectedLength));
        } catch (const std::bad_alloc &) {
            out.clear();
            return Z_MEM_ERROR;
        }
        // Without a place for the actual length, anything but exactly
        // expectedLength bytes is an error; the stream's Adler-32 is checked.
        if (libdeflate_zlib_decompress(decompressor, data, size, out.data(), static_cast<std::size_t>(expectedLength),
                                       nullptr)
            == LIBDEFLATE_SUCCESS)
            return Z_OK;
        // A stream that fails goes through zlib again, which tells a stream
        // cut short from one longer than its length (libdeflate reads past
        // a cut as if more followed).
    }
    bool given = false;
    return ExpandZlibPieces(
        [&](const char *&piece, std::size_t &length) {
            if (given)
                return false;
            given = true;
            piece = data;
            length = size;
            return true;
        },
        size, expectedLength, out);
}

namespace {

// Bytes past the window's end that vector code may read (never use).
constexpr std::size_t kWindowSlack = 64;
static_assert(ZlibExpander::kWindow + kWindowSlack < (std::size_t(128) << 10));

} // namespace

ZlibExpander::ZlibExpander(std::size_t windowBytes) : m_firstCapacity(std::max<std::size_t>(windowBytes, 64)) {}

ZlibExpander::~ZlibExpander() = default;

void ZlibExpander::SetFirstWindow(std::size_t bytes)
{
    m_firstCapacity = std::max<std::size_t>(bytes, 64);
    m_window.reset();
    m_capacity = 0;
    m_held = 0;
    m_data = nullptr;
}

bool ZlibExpander::Start(const char *data, std::size_t size, int64_t expectedLength)
{
    m_data = nullptr;
    m_held = 0;
    m_failed = true;
    if (size < 2 || size > std::numeric_limits<uint32_t>::max() || !StreamCanHold(data, size, expectedLength))
        return false;
    if (static_cast<unsigned char>(data[1]) & 0x20)
        return false; // a preset dictionary, which a catalog never asks for
    m_data = data;
    m_size = size;
    m_expected = expectedLength;
    return Restart();
}

bool ZlibExpander::Restart()
{
    m_held = 0;
    m_produced = 0;
    m_ended = false;
    m_failed = m_data == nullptr;
    if (m_failed)
        return false;
    try {
        if (!m_state)
            m_state.reset(new inflate_state); // 87 KiB that the expansion sets up itself
        if (!m_window || m_capacity != m_firstCapacity) {
            m_window.reset(new unsigned char[m_firstCapacity + kWindowSlack]);
            m_capacity = m_firstCapacity;
        }
    } catch (const std::bad_alloc &) {
        m_failed = true;
        return false;
    }
    // The stream is expanded as bare deflate after its two-byte header
    // (checked in Start); its Adler-32 sum is kept here, on each piece while
    // it is still in the cache, with a faster sum than the expansion's own.
    isal_inflate_init(m_state.get());
    m_state->crc_flag = ISAL_DEFLATE;
    m_state->next_in = reinterpret_cast<uint8_t *>(const_cast<char *>(m_data)) + 2;
    m_state->avail_in = static_cast<uint32_t>(m_size - 2);
    m_sum = 1;
    return Fill();
}

// Expands into the window after the bytes held until it is full or the
// stream ends.  One byte more than the length is asked for at most, which
// tells a stream longer than its length apart from one that ends on it.
bool ZlibExpander::Fill()
{
    while (!m_failed && !m_ended && m_held < m_capacity) {
        const uint64_t wanted = static_cast<uint64_t>(m_expected) + 1 - m_produced;
        const auto room = static_cast<uint32_t>(std::min<uint64_t>({m_capacity - m_held, wanted, UINT32_MAX}));
        m_state->next_out = m_window.get() + m_held;
        m_state->avail_out = room;
        const uint32_t inputBefore = m_state->avail_in;
        const int code = isal_inflate(m_state.get());
        const uint32_t made = room - m_state->avail_out;
        m_sum = Adler32(m_sum, m_window.get() + m_held, made);
        m_held += made;
        m_produced += made;
        if (code != ISAL_DECOMP_OK && code != ISAL_END_INPUT && code != ISAL_OUT_OVERFLOW) {
            m_failed = true; // damaged, a wrong sum, or a dictionary asked for
        } else if (m_produced > static_cast<uint64_t>(m_expected)) {
            m_failed = true; // longer than its length
        } else if (m_state->block_state == ISAL_BLOCK_FINISH) {
            m_ended = true;
            m_failed = m_produced != static_cast<uint64_t>(m_expected) || !SumMatches();
        } else if (made == 0 && (m_state->avail_in == 0 || m_state->avail_in == inputBefore)) {
            m_failed = true; // cut short
        }
    }
    return !m_failed;
}

// The four bytes after the deflate data hold the sum, most significant
// first.  The expansion may have read some of them ahead, whole bytes it
// still holds unused.
bool ZlibExpander::SumMatches() const
{
    const auto unused = static_cast<std::size_t>(std::max(m_state->read_in_length, 0) / 8);
    const uint8_t *next = m_state->next_in;
    const auto *first = reinterpret_cast<const uint8_t *>(m_data) + 2;
    if (static_cast<std::size_t>(next - first) < unused || m_state->avail_in + unused < 4)
        return false; // cut within the sum
    const uint8_t *sum = next - unused;
    const uint32_t stored = (uint32_t(sum[0]) << 24) | (uint32_t(sum[1]) << 16) | (uint32_t(sum[2]) << 8) | sum[3];
    return stored == m_sum;
}

bool ZlibExpander::More(const unsigned char *keep)
{
    if (m_failed || m_ended)
        return false;
    const auto kept = static_cast<std::size_t>(end() - keep);
    if (kept > m_capacity / 2) {
        // The bytes kept fill most of the window: it doubles.
        std::unique_ptr<unsigned char[]> larger;
        try {
            larger.reset(new unsigned char[m_capacity * 2 + kWindowSlack]);
        } catch (const std::bad_alloc &) {
            m_failed = true;
            return false;
        }
        std::memcpy(larger.get(), keep, kept);
        m_window = std::move(larger);
        m_capacity *= 2;
    } else {
        std::memmove(m_window.get(), keep, kept);
    }
    m_held = kept;
    return Fill();
}

bool ZlibExpander::Finish()
{
    while (!m_failed && !m_ended) {
        m_held = 0;
        Fill();
    }
    m_held = 0;
    return !m_failed && m_ended;
}

int UncompressBytes(QByteArray &bytes, int64_t expectedLength)
{
    QByteArray out;
    const int code = ExpandZlib(bytes.constData(), static_cast<std::size_t>(bytes.size()), expectedLength, out);
    bytes = std::move(out);
    return code;
}

namespace {

bool ReadWholeFile(const QString &path, QByteArray &out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return file.error() == QFileDevice::NoError;
}

} // namespace

int CompressFile(const QString &source, const QString &target, int level)
{
    QByteArray bytes;
    if (!ReadWholeFile(source, bytes))
        return Z_ERRNO;
    const qsizetype length = bytes.size();
    if (length > std::numeric_limits<int32_t>::max())
        return Z_BUF_ERROR;
    const int code = CompressBytes(bytes, level);
    if (code != Z_OK)
        return code;
    QByteArray head;
    ByteWriter(head).I32(static_cast<int32_t>(length));
    return WriteWholeFile(target, {head, bytes}) ? Z_OK : Z_ERRNO;
}

int UncompressFile(const QString &source, const QString &target)
{
    QByteArray bytes;
    if (!ReadWholeFile(source, bytes))
        return Z_ERRNO;
    ByteCursor cursor(bytes);
    const int32_t length = cursor.I32();
    if (!cursor.ok())
        return Z_DATA_ERROR;
    bytes.remove(0, 4);
    const int code = UncompressBytes(bytes, length);
    if (code != Z_OK)
        return code;
    return WriteWholeFile(target, {bytes}) ? Z_OK : Z_ERRNO;
}

QString CompressionErrorText(int code)
{
    switch (code) {
    case Z_OK:
        return QStringLiteral("no error");
    case Z_ERRNO:
        return QStringLiteral("file error");
    case Z_DATA_ERROR:
        return QStringLiteral("compressed data damaged or of the wrong length");
    case Z_MEM_ERROR:
        return QStringLiteral("out of memory");
    case Z_BUF_ERROR:
        return QStringLiteral("expanded data longer than its stored length");
    case Z_STREAM_ERROR:
        return QStringLiteral("bad compression level");
    default:
        return QStringLiteral("zlib error %1").arg(code);
    }
}

} // namespace tamso
