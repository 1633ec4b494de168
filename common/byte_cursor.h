// Bounds-checked reading and writing of little-endian records.
//
// Every reader of outside input takes its fields through ByteCursor.  A read
// past the end fails, and the failure sticks: later reads return zero or an
// empty view, and ok() stays false, so a parser can read a whole record and
// check once, or check before any allocation with CanRead/FitsCount.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tamso {

class ByteCursor {
public:
    ByteCursor() = default;
    ByteCursor(const void *data, std::size_t size)
        : m_data(static_cast<const unsigned char *>(data)), m_size(size) {}
    explicit ByteCursor(std::string_view bytes) : ByteCursor(bytes.data(), bytes.size()) {}
    explicit ByteCursor(const QByteArray &bytes) : ByteCursor(bytes.constData(), static_cast<std::size_t>(bytes.size())) {}

    bool ok() const { return m_ok; }
    std::size_t position() const { return m_pos; }
    std::size_t size() const { return m_size; }
    std::size_t remaining() const { return m_ok ? m_size - m_pos : 0; }

    // Marks the cursor failed (for a format check that is not a bound).
    void Fail() { m_ok = false; }

    bool CanRead(std::size_t n) const { return m_ok && n <= m_size - m_pos; }

    // True when count elements of at least minBytes each can still follow;
    // the multiplication cannot overflow.
    bool FitsCount(uint64_t count, std::size_t minBytes) const
    {
        if (!m_ok)
            return false;
        if (minBytes == 0)
            return true;
        return count <= remaining() / minBytes;
    }

    bool Skip(std::size_t n)
    {
        if (!CanRead(n)) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }

    bool Seek(std::size_t pos)
    {
        if (!m_ok || pos > m_size) {
            m_ok = false;
            return false;
        }
        m_pos = pos;
        return true;
    }

    std::string_view Bytes(std::size_t n)
    {
        if (!CanRead(n)) {
            m_ok = false;
            return {};
        }
        std::string_view view(reinterpret_cast<const char *>(m_data + m_pos), n);
        m_pos += n;
        return view;
    }

    uint8_t U8() { return ReadLE<uint8_t>(); }
    uint16_t U16() { return ReadLE<uint16_t>(); }
    uint32_t U32() { return ReadLE<uint32_t>(); }
    uint64_t U64() { return ReadLE<uint64_t>(); }
    int16_t I16() { return static_cast<int16_t>(ReadLE<uint16_t>()); }
    int32_t I32() { return static_cast<int32_t>(ReadLE<uint32_t>()); }
    int64_t I64() { return static_cast<int64_t>(ReadLE<uint64_t>()); }
    double F64()
    {
        const uint64_t bits = ReadLE<uint64_t>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    uint16_t U16BE() { return ReadBE<uint16_t>(); }
    uint32_t U32BE() { return ReadBE<uint32_t>(); }

private:
    template <typename T>
    T ReadLE()
    {
        if (!CanRead(sizeof(T))) {
            m_ok = false;
            return 0;
        }
        T value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<T>(static_cast<T>(m_data[m_pos + i]) << (8 * i));
        m_pos += sizeof(T);
        return value;
    }

    template <typename T>
    T ReadBE()
    {
        if (!CanRead(sizeof(T))) {
            m_ok = false;
            return 0;
        }
        T value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            value = static_cast<T>((value << 8) | m_data[m_pos + i]);
        m_pos += sizeof(T);
        return value;
    }

    const unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// Appends little-endian fields to a byte array.
class ByteWriter {
public:
    explicit ByteWriter(QByteArray &out) : m_out(out) {}

    void U8(uint8_t v) { m_out.append(static_cast<char>(v)); }
    void U16(uint16_t v) { WriteLE(v); }
    void U32(uint32_t v) { WriteLE(v); }
    void U64(uint64_t v) { WriteLE(v); }
    void I16(int16_t v) { WriteLE(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { WriteLE(static_cast<uint32_t>(v)); }
    void I64(int64_t v) { WriteLE(static_cast<uint64_t>(v)); }
    void F64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        WriteLE(bits);
    }
    void Bytes(std::string_view bytes) { m_out.append(bytes.data(), static_cast<qsizetype>(bytes.size())); }
    void Bytes(const QByteArray &bytes) { m_out.append(bytes); }

    // The array written to, for callers that append in bulk.
    QByteArray &Target() { return m_out; }

private:
    template <typename T>
    void WriteLE(T v)
    {
        // Written in place: a catalog body is millions of these small
        // fields, and QByteArray::append goes through its general insert.
        const qsizetype at = m_out.size();
        m_out.resize(at + static_cast<qsizetype>(sizeof(T)));
        char *out = m_out.data() + at;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

    QByteArray &m_out;
};

} // namespace tamso
