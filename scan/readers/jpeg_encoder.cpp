#include "scan/readers/jpeg_encoder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Format notes.
//
// File: SOI, APP0 "JFIF" 1.01 (no density, no thumbnail), the comments, one
// DQT per quantisation table, SOF0 (baseline, 8-bit), one DHT per Huffman
// table, the scans, EOI.  Segment lengths are big-endian and count themselves.
//
// Quality scales the two standard tables (luminance and chrominance, given
// here in row order) like the usual encoders do, except that every rounding
// takes halves to the even neighbour: quality 50 therefore does not give the
// standard tables back exactly.
//
// Scans: components are grouped while their blocks per MCU add up to at most
// 10 and at most three share a scan.  In an interleaved scan every MCU holds
// v rows of h blocks of each component; blocks that fall outside a
// component's sample area at the right and bottom edges are dummy blocks
// (DC difference 0, end of block at once), as decoders expect them.

namespace tamso {

namespace {

// Zigzag index of each position, row by row.
constexpr std::array<uint8_t, 64> kZigzag = {
    0,  1,  5,  6,  14, 15, 27, 28, 2,  4,  7,  13, 16, 26, 29, 42, 3,  8,  12, 17, 25, 30,
    41, 43, 9,  11, 18, 24, 31, 40, 44, 53, 10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38,
    46, 51, 55, 60, 21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63};

constexpr std::array<uint16_t, 64> kLuminanceBase = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24, 40,  57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

constexpr std::array<uint16_t, 64> kChrominanceBase = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// f(k) = 1 / (2 sqrt(2) s(k)), s(0) = 1, s(k) = sqrt(2) cos(k pi / 16): undoes
// the scaling of the forward DCT below.
const std::array<double, 8> &DctFactors()
{
    static const std::array<double, 8> factors = [] {
        std::array<double, 8> f{};
        const double pi = 3.14159265358979323846;
        for (int k = 0; k < 8; ++k) {
            const double s = k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * pi / 16.0);
            f[k] = 1.0 / (2.0 * std::sqrt(2.0) * s);
        }
        return f;
    }();
    return factors;
}

constexpr char kFixedComment[] = "Thumbnail made by Tamsorin";

// Arai-Agui-Nakajima scaled forward DCT in single precision: columns first,
// then rows.  Outputs are scaled by 8 s(u) s(v).
inline void Dct1D(float *d, int stride)
{
    float *p0 = d, *p1 = d + stride, *p2 = d + 2 * stride, *p3 = d + 3 * stride;
    float *p4 = d + 4 * stride, *p5 = d + 5 * stride, *p6 = d + 6 * stride, *p7 = d + 7 * stride;
    const float tmp0 = *p0 + *p7, tmp7 = *p0 - *p7;
    const float tmp1 = *p1 + *p6, tmp6 = *p1 - *p6;
    const float tmp2 = *p2 + *p5, tmp5 = *p2 - *p5;
    const float tmp3 = *p3 + *p4, tmp4 = *p3 - *p4;

    float tmp10 = tmp0 + tmp3;
    const float tmp13 = tmp0 - tmp3;
    float tmp11 = tmp1 + tmp2;
    float tmp12 = tmp1 - tmp2;
    *p0 = tmp10 + tmp11;
    *p4 = tmp10 - tmp11;
    const float z1 = (tmp12 + tmp13) * 0.707106781186548f;
    *p2 = tmp13 + z1;
    *p6 = tmp13 - z1;

    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    const float z5 = (tmp10 - tmp12) * 0.382683432365091f;
    const float z2 = 0.541196100146196f * tmp10 + z5;
    const float z4 = 1.30656296487638f * tmp12 + z5;
    const float z3 = tmp11 * 0.707106781186548f;
    const float z11 = tmp7 + z3;
    const float z13 = tmp7 - z3;
    *p5 = z13 + z2;
    *p3 = z13 - z2;
    *p1 = z11 + z4;
    *p7 = z11 - z4;
}

void ForwardDct(float *block)
{
    for (int c = 0; c < 8; ++c)
        Dct1D(block + c, 8);
    for (int r = 0; r < 8; ++r)
        Dct1D(block + 8 * r, 1);
}

// divisors are in natural order here; the result goes out in zigzag order.
// Rounding is to the nearest with halves to even (the processor's default
// mode, which both paths use).
void QuantizeBlock(const float *block, const float *divisors, int16_t *out)
{
#if defined(__SSE2__)
    alignas(16) int16_t natural[64];
    for (int i = 0; i < 64; i += 8) {
        const __m128i lo = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(block + i), _mm_loadu_ps(divisors + i)));
        const __m128i hi = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(block + i + 4), _mm_loadu_ps(divisors + i + 4)));
        _mm_store_si128(reinterpret_cast<__m128i *>(natural + i), _mm_packs_epi32(lo, hi));
    }
    for (int i = 0; i < 64; ++i)
        out[kZigzag[i]] = natural[i];
#else
    for (int i = 0; i < 64; ++i) {
        const long q = std::lrintf(block[i] * divisors[i]);
        out[kZigzag[i]] = static_cast<int16_t>(std::clamp<long>(q, -32768, 32767));
    }
#endif
}

int Category(int value)
{
    return std::bit_width(static_cast<unsigned>(value < 0 ? -value : value));
}

// Bits go out most significant first; a 0xFF byte is followed by a stuffed 0.
class BitWriter {
public:
    explicit BitWriter(QByteArray &out) : m_out(out) {}

    ~BitWriter() { Drain(); }

    void Put(uint32_t value, int count)
    {
        m_acc = (m_acc << count) | (value & ((1u << count) - 1));
        m_bits += count;
        while (m_bits >= 8) {
            m_bits -= 8;
            const auto byte = static_cast<char>((m_acc >> m_bits) & 0xFF);
            m_buffer[m_used++] = byte;
            if (byte == static_cast<char>(0xFF))
                m_buffer[m_used++] = '\0';
            if (m_used >= sizeof m_buffer - 2)
                Drain();
        }
    }
    // Fills a partial byte with 1 bits.
    void Flush()
    {
        if (m_bits > 0)
            Put(0x7F, 8 - m_bits);
        m_acc = 0;
        m_bits = 0;
        Drain();
    }

private:
    // Bytes go to the output a few thousand at a time.
    void Drain()
    {
        m_out.append(m_buffer, static_cast<qsizetype>(m_used));
        m_used = 0;
    }

    QByteArray &m_out;
    uint64_t m_acc = 0;
    int m_bits = 0;
    char m_buffer[4096];
    std::size_t m_used = 0;
};

void PutMarker(QByteArray &out, uint8_t marker)
{
    out.append(static_cast<char>(0xFF));
    out.append(static_cast<char>(marker));
}

void Put16(QByteArray &out, unsigned value)
{
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

void PutComment(QByteArray &out, const QByteArray &text)
{
    if (text.isEmpty())
        return;
    PutMarker(out, 0xFE);
    Put16(out, static_cast<unsigned>(text.size() + 2));
    out.append(text);
}

constexpr float kWeights[3][4] = {
    {0.299f, 0.587f, 0.114f, -128.0f},
    {-0.16874f, -0.33126f, 0.5f, 0.0f},
    {0.5f, -0.41869f, -0.08131f, 0.0f},
};

// One line of a component's samples: x from 0 to cw - 1 of sample row sy.
// A subsampled component takes the mean colour of each box of pixels it
// covers.  Decoders put sample i over pixels fx i .. fx i + fx - 1, so with
// whole-number ratios the boxes follow that grid (the last column and row
// repeated where the picture ends inside a box); other ratios, which few
// decoders read, share the picture out evenly.  Colour conversion is linear,
// so converting the mean colour equals the mean of the converted samples.
void SampleLine(const QImage &rgb, const float *weights, int cw, int ch, int fx, int fy, int sy, float *__restrict out)
{
    const int width = rgb.width();
    const int height = rgb.height();
    // Local copies: the compiler may then keep them in registers and
    // vectorise the loops, as out cannot alias them.
    const float w[4] = {weights[0], weights[1], weights[2], weights[3]};
    if (cw == width && ch == height) {
        const auto *__restrict line = reinterpret_cast<const QRgb *>(rgb.constScanLine(sy));
        for (int x = 0; x < cw; ++x) {
            const QRgb p = line[x];
            out[x] = w[0] * float(int((p >> 16) & 0xFF)) + w[1] * float(int((p >> 8) & 0xFF)) + w[2] * float(int(p & 0xFF)) + w[3];
        }
        return;
    }
    int y0, y1;
    if (fy > 0) {
        y0 = sy * fy;
        y1 = y0 + fy;
    } else {
        y0 = int(int64_t(sy) * height / ch);
        y1 = std::max(y0 + 1, int((int64_t(sy + 1) * height + ch - 1) / ch));
    }
    // Sample lines are at most 4 pixels tall (sampling factors are 1 to 4),
    // except for uneven ratios, which may cover a few more.
    std::vector<const QRgb *> rows;
    for (int yy = y0; yy < y1; ++yy)
        rows.push_back(reinterpret_cast<const QRgb *>(rgb.constScanLine(std::min(yy, height - 1))));
    const int n = y1 - y0;
    if (fx == 2 && fy == 2) { // the usual case, without per-pixel bounds
        const QRgb *a = rows[0];
        const QRgb *b = rows[1];
        const int whole = std::min(cw, width / 2);
        for (int x = 0; x < whole; ++x) {
            const QRgb p = a[2 * x], q = a[2 * x + 1], r = b[2 * x], t = b[2 * x + 1];
            const int sr = qRed(p) + qRed(q) + qRed(r) + qRed(t);
            const int sg = qGreen(p) + qGreen(q) + qGreen(r) + qGreen(t);
            const int sb = qBlue(p) + qBlue(q) + qBlue(r) + qBlue(t);
            out[x] = (w[0] * float(sr) + w[1] * float(sg) + w[2] * float(sb)) * 0.25f + w[3];
        }
        if (whole < cw) {
            const QRgb p = a[width - 1], r = b[width - 1];
            out[whole] = (w[0] * float(qRed(p) + qRed(r)) + w[1] * float(qGreen(p) + qGreen(r)) + w[2] * float(qBlue(p) + qBlue(r)))
                             * 0.5f + w[3];
        }
        return;
    }
    for (int x = 0; x < cw; ++x) {
        int x0, x1;
        if (fx > 0) {
            x0 = x * fx;
            x1 = x0 + fx;
        } else {
            x0 = int(int64_t(x) * width / cw);
            x1 = std::max(x0 + 1, int((int64_t(x + 1) * width + cw - 1) / cw));
        }
        int r = 0, g = 0, b = 0;
        for (int k = 0; k < n; ++k) {
            const QRgb *line = rows[k];
            for (int xx = x0; xx < x1; ++xx) {
                const QRgb p = line[std::min(xx, width - 1)];
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
        }
        const float count = float(n * (x1 - x0));
        out[x] = (w[0] * float(r) + w[1] * float(g) + w[2] * float(b)) / count + w[3];
    }
}

// Bit k set when AC coefficient k (zigzag order, 1 to 63) is not zero: the
// coders then visit only the coefficients that produce symbols.
uint64_t NonZeroMask(const int16_t *block)
{
#if defined(__SSE2__)
    uint64_t mask = 0;
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 64; i += 16) {
        const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(block + i)), zero);
        const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(block + i + 8)), zero);
        const auto zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
        mask |= uint64_t(~zeros & 0xFFFFu) << i;
    }
    return mask & ~uint64_t(1);
#else
    uint64_t mask = 0;
    for (int k = 1; k < 64; ++k)
        mask |= uint64_t(block[k] != 0) << k;
    return mask;
#endif
}

} // namespace

const char *cJPG::FixedComment() { return kFixedComment; }

cJPG::cJPG()
{
    SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    SetQuality(75);
}

void cJPG::SetQuality(int quality)
{
    if (quality < 1 || quality > 100)
        return;
    m_quality = quality;
    const double scale = quality < 50 ? std::nearbyint(5000.0 / quality) : 200.0 - 2.0 * quality;
    const std::array<uint16_t, 64> *bases[2] = {&kLuminanceBase, &kChrominanceBase};
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 64; ++i) {
            const double entry = std::nearbyint((scale * (*bases[t])[i] + 50.0) / 100.0);
            m_quant[t][kZigzag[i]] = static_cast<uint16_t>(std::clamp(entry, 1.0, 255.0));
        }
        PrepareQuantTable(t);
    }
}

void cJPG::PrepareQuantTable(int table)
{
    const std::array<double, 8> &f = DctFactors();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int z = kZigzag[r * 8 + c];
            m_divisors[table][z] = static_cast<float>(f[r] * f[c] / m_quant[table][z]);
        }
}

bool cJPG::SetSamplingFrequencies(int h1, int v1, int h2, int v2, int h3, int v3)
{
    auto valid = [](int f) { return f >= 1 && f <= 4; };
    if (!valid(h1) || !valid(v1)) {
        m_lastError = QStringLiteral("Invalid Sampling Value");
        return false;
    }
    if (h2 == 0 && v2 == 0 && h3 == 0 && v3 == 0) {
        m_componentCount = 1;
        m_factors[0] = {1, 1};
        return true;
    }
    if (!valid(h2) || !valid(v2) || !valid(h3) || !valid(v3)) {
        m_lastError = QStringLiteral("Invalid Sampling Value");
        return false;
    }
    m_componentCount = 3;
    m_factors = {Factors{h1, v1}, Factors{h2, v2}, Factors{h3, v3}};
    return true;
}

bool cJPG::SetComment(const QString &comment)
{
    if (comment.toUtf8().size() > 65533) {
        m_lastError = QStringLiteral("Illegal Comment Length");
        return false;
    }
    m_comment = comment;
    return true;
}

int cJPG::SampleImage(const QImage &image, int width, int height, int left, int top)
{
    // The frame header holds 16-bit sizes.
    if (image.isNull() || width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return 1;
    const QRect area(left, top, width, height);
    QImage rgb = area == image.rect() ? image : image.copy(area);
    if (rgb.isNull())
        return 1;
    if (rgb.format() != QImage::Format_RGB32 && rgb.format() != QImage::Format_ARGB32)
        rgb = rgb.convertToFormat(QImage::Format_RGB32);

    m_width = width;
    m_height = height;
    m_hMax = m_vMax = 1;
    for (int i = 0; i < m_componentCount; ++i) {
        m_hMax = std::max(m_hMax, m_factors[i].h);
        m_vMax = std::max(m_vMax, m_factors[i].v);
    }
    m_sampledQuant = m_quant;
    m_components.clear();
    m_components.resize(m_componentCount);

    // Sampled one block row (8 sample lines) at a time: the picture is
    // never held as a whole in floating point.
    std::vector<float> lines;
    alignas(16) float block[64];
    for (int i = 0; i < m_componentCount; ++i) {
        Component &comp = m_components[i];
        comp.id = i + 1;
        comp.h = m_factors[i].h;
        comp.v = m_factors[i].v;
        comp.table = i == 0 ? 0 : 1;
        const int cw = int((int64_t(width) * comp.h + m_hMax - 1) / m_hMax);
        const int ch = int((int64_t(height) * comp.v + m_vMax - 1) / m_vMax);
        const int pw = (cw + 7) / 8 * 8;
        const int ph = (ch + 7) / 8 * 8;
        comp.blocksPerLine = pw / 8;
        comp.blockLines = ph / 8;
        const int fx = m_hMax % comp.h == 0 ? m_hMax / comp.h : 0;
        const int fy = m_vMax % comp.v == 0 ? m_vMax / comp.v : 0;
        const float *weights = kWeights[m_componentCount == 1 ? 0 : i];
        std::array<float, 64> divisors; // natural order, as blocks come out of the DCT
        for (int k = 0; k < 64; ++k)
            divisors[k] = m_divisors[comp.table][kZigzag[k]];

        comp.coefficients.resize(std::size_t(comp.blocksPerLine) * comp.blockLines * 64);
        int16_t *out = comp.coefficients.data();
        lines.resize(std::size_t(pw) * 8);
        for (int by = 0; by < comp.blockLines; ++by) {
            // Lines below the picture repeat its last line; columns right of
            // it repeat its last column.
            for (int r = 0; r < 8; ++r) {
                float *line = lines.data() + std::size_t(r) * pw;
                const int sy = by * 8 + r;
                if (sy < ch) {
                    SampleLine(rgb, weights, cw, ch, fx, fy, sy, line);
                    std::fill(line + cw, line + pw, line[cw - 1]);
                } else {
                    std::copy(line - pw, line, line);
                }
            }
            for (int bx = 0; bx < comp.blocksPerLine; ++bx) {
                for (int r = 0; r < 8; ++r) {
                    const float *src = lines.data() + std::size_t(r) * pw + bx * 8;
                    std::copy(src, src + 8, block + r * 8);
                }
                ForwardDct(block);
                QuantizeBlock(block, divisors.data(), out);
                out += 64;
            }
        }
    }
    return 0;
}

std::vector<cJPG::Scan> cJPG::GroupScans() const
{
    std::vector<Scan> scans;
    Scan current;
    int sum = 0;
    for (int i = 0; i < int(m_components.size()); ++i) {
        const int blocks = m_components[i].h * m_components[i].v;
        if (!current.components.empty() && sum + blocks > 10) {
            scans.push_back(current);
            current = {};
            sum = 0;
        }
        current.components.push_back(i);
        sum += blocks;
        if (current.components.size() == 3) {
            scans.push_back(current);
            current = {};
            sum = 0;
        }
    }
    if (!current.components.empty())
        scans.push_back(current);
    return scans;
}

// Calls visit(component index, block or nullptr for a dummy block) in the
// order the scan's data is written.
template <typename Visit>
void cJPG::WalkScan(const Scan &scan, Visit visit) const
{
    if (scan.components.size() == 1) {
        const int c = scan.components[0];
        const Component &comp = m_components[c];
        const std::size_t blocks = comp.coefficients.size() / 64;
        for (std::size_t b = 0; b < blocks; ++b)
            visit(c, comp.coefficients.data() + b * 64);
        return;
    }
    const int mcuColumns = (m_width + 8 * m_hMax - 1) / (8 * m_hMax);
    const int mcuRows = (m_height + 8 * m_vMax - 1) / (8 * m_vMax);
    for (int my = 0; my < mcuRows; ++my)
        for (int mx = 0; mx < mcuColumns; ++mx)
            for (int c : scan.components) {
                const Component &comp = m_components[c];
                for (int by = 0; by < comp.v; ++by)
                    for (int bx = 0; bx < comp.h; ++bx) {
                        const int row = my * comp.v + by;
                        const int col = mx * comp.h + bx;
                        if (row >= comp.blockLines || col >= comp.blocksPerLine)
                            visit(c, nullptr);
                        else
                            visit(c, comp.coefficients.data() + (std::size_t(row) * comp.blocksPerLine + col) * 64);
                    }
            }
}

uint64_t cJPG::GatherStatistics()
{
    std::array<std::array<uint32_t, 257>, 2> dcCounts{};
    std::array<std::array<uint32_t, 257>, 2> acCounts{};
    std::array<bool, 2> used{};
    for (const Scan &scan : GroupScans()) {
        std::array<int, 3> predictor{};
        WalkScan(scan, [&](int c, const int16_t *block) {
            const int t = m_components[c].table;
            used[t] = true;
            if (!block) {
                ++dcCounts[t][0];
                ++acCounts[t][0];
                return;
            }
            ++dcCounts[t][Category(block[0] - predictor[c])];
            predictor[c] = block[0];
            int last = 0; // zigzag index of the previous non-zero value
            for (uint64_t mask = NonZeroMask(block); mask; mask &= mask - 1) {
                const int k = std::countr_zero(mask);
                int run = k - last - 1;
                acCounts[t][0xF0] += run >> 4;
                run &= 15;
                ++acCounts[t][(run << 4) | Category(block[k])];
                last = k;
            }
            if (last < 63)
                ++acCounts[t][0];
        });
    }
    uint64_t bits = 0;
    for (int t = 0; t < 2; ++t) {
        if (!used[t])
            continue;
        BuildOptimalTable(dcCounts[t], m_dc[t]);
        BuildHuffmanCodes(m_dc[t], 11);
        BuildOptimalTable(acCounts[t], m_ac[t]);
        BuildHuffmanCodes(m_ac[t], 255);
        for (int s = 0; s < 256; ++s) {
            bits += uint64_t(dcCounts[t][s]) * (m_dc[t].length[s] + s);
            bits += uint64_t(acCounts[t][s]) * (m_ac[t].length[s] + (s & 15));
        }
    }
    return (bits + 7) / 8;
}

void cJPG::BuildOptimalTable(const std::array<uint32_t, 257> &counts, HuffmanTable &table)
{
    // Code lengths by repeatedly joining the two least frequent entries; the
    // reserved symbol 256 keeps any code from being all 1 bits.
    std::array<uint64_t, 257> freq{};
    std::copy(counts.begin(), counts.end(), freq.begin());
    freq[256] = 1;
    std::array<int, 257> codeSize{};
    std::array<int, 257> others;
    others.fill(-1);
    // Only symbols that occur take part; scanning them in symbol order with
    // "<=" makes the higher symbol the less frequent one among equals.
    std::vector<int> active;
    for (int i = 0; i <= 256; ++i)
        if (freq[i])
            active.push_back(i);
    for (;;) {
        int c1 = -1, c2 = -1;
        uint64_t v = UINT64_MAX;
        for (int i : active)
            if (freq[i] && freq[i] <= v) {
                v = freq[i];
                c1 = i;
            }
        v = UINT64_MAX;
        for (int i : active)
            if (freq[i] && freq[i] <= v && i != c1) {
                v = freq[i];
                c2 = i;
            }
        if (c2 < 0)
            break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        ++codeSize[c1];
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codeSize[c1];
        }
        others[c1] = c2;
        ++codeSize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codeSize[c2];
        }
    }
    std::array<int, 258> bits{};
    int longest = 0;
    for (int i = 0; i <= 256; ++i)
        if (codeSize[i]) {
            ++bits[codeSize[i]];
            longest = std::max(longest, codeSize[i]);
        }
    // No code may be longer than 16 bits: two codes of the longest length
    // become one a bit shorter, and a shorter code splits to make room.
    for (int i = longest; i > 16; --i) {
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0)
                --j;
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    }
    int i = 16;
    while (bits[i] == 0)
        --i;
    bits[i] -= 1; // drop the reserved symbol's code
    for (int len = 1; len <= 16; ++len)
        table.bits[len - 1] = static_cast<uint8_t>(bits[len]);
    table.values.clear();
    for (int len = 1; len <= longest; ++len)
        for (int s = 0; s < 256; ++s)
            if (codeSize[s] == len)
                table.values.push_back(static_cast<uint8_t>(s));
}

bool cJPG::BuildHuffmanCodes(HuffmanTable &table, int highestSymbol)
{
    table.code.fill(0);
    table.length.fill(0);
    std::array<bool, 256> seen{};
    std::size_t total = 0;
    for (uint8_t b : table.bits)
        total += b;
    if (total == 0 || total > 256 || total > table.values.size())
        return false;
    uint32_t code = 0;
    std::size_t k = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int n = 0; n < table.bits[len - 1]; ++n, ++k) {
            const uint8_t symbol = table.values[k];
            if (symbol > highestSymbol || seen[symbol])
                return false;
            seen[symbol] = true;
            table.code[symbol] = static_cast<uint16_t>(code);
            table.length[symbol] = static_cast<uint8_t>(len);
            ++code;
        }
        if (code > (1u << len))
            return false; // codes of this length do not fit
        code <<= 1;
    }
    table.values.resize(total);
    return true;
}

QByteArray cJPG::Encode()
{
    if (m_components.empty())
        return {};
    const uint64_t estimate = GatherStatistics();
    const QByteArray comment = m_comment.toUtf8();
    QByteArray out;
    // Stuffed bytes are not in the estimate; the buffer grows if it must.
    out.reserve(static_cast<qsizetype>(std::llround(1.3 * double(estimate) + 1000 + comment.size())));

    PutMarker(out, 0xD8);
    PutMarker(out, 0xE0);
    Put16(out, 16);
    out.append("JFIF", 5); // with its NUL
    out.append('\x01').append('\x01'); // version 1.01
    out.append('\0');                  // no density unit
    Put16(out, 1);
    Put16(out, 1);
    out.append('\0').append('\0');     // no thumbnail
    PutComment(out, comment);
    PutComment(out, QByteArray(kFixedComment));

    const bool colour = m_components.size() > 1;
    for (int t = 0; t < (colour ? 2 : 1); ++t) {
        PutMarker(out, 0xDB);
        Put16(out, 67);
        out.append(static_cast<char>(t));
        for (uint16_t q : m_sampledQuant[t])
            out.append(static_cast<char>(q));
    }

    PutMarker(out, 0xC0);
    Put16(out, static_cast<unsigned>(8 + 3 * m_components.size()));
    out.append('\x08');
    Put16(out, static_cast<unsigned>(m_height));
    Put16(out, static_cast<unsigned>(m_width));
    out.append(static_cast<char>(m_components.size()));
    for (const Component &comp : m_components) {
        out.append(static_cast<char>(comp.id));
        out.append(static_cast<char>(comp.h * 16 + comp.v));
        out.append(static_cast<char>(comp.table));
    }

    auto putTable = [&out](const HuffmanTable &table, int number) {
        PutMarker(out, 0xC4);
        Put16(out, static_cast<unsigned>(2 + 1 + 16 + table.values.size()));
        out.append(static_cast<char>(number));
        for (uint8_t b : table.bits)
            out.append(static_cast<char>(b));
        out.append(reinterpret_cast<const char *>(table.values.data()), static_cast<qsizetype>(table.values.size()));
    };
    putTable(m_dc[0], 0);
    putTable(m_ac[0], 16);
    if (colour) {
        putTable(m_dc[1], 1);
        putTable(m_ac[1], 17);
    }

    for (const Scan &scan : GroupScans()) {
        PutMarker(out, 0xDA);
        Put16(out, static_cast<unsigned>(6 + 2 * scan.components.size()));
        out.append(static_cast<char>(scan.components.size()));
        for (int c : scan.components) {
            out.append(static_cast<char>(m_components[c].id));
            out.append(static_cast<char>(m_components[c].table * 16 + m_components[c].table));
        }
        out.append('\0').append('\x3F').append('\0');

        BitWriter bits(out);
        std::array<int, 3> predictor{};
        WalkScan(scan, [&](int c, const int16_t *block) {
            const HuffmanTable &dc = m_dc[m_components[c].table];
            const HuffmanTable &ac = m_ac[m_components[c].table];
            if (!block) {
                bits.Put(dc.code[0], dc.length[0]);
                bits.Put(ac.code[0], ac.length[0]);
                return;
            }
            const int diff = block[0] - predictor[c];
            predictor[c] = block[0];
            const int size = Category(diff);
            // A code and its extra bits go out together (at most 16 + 11 bits).
            const uint32_t extra = static_cast<uint32_t>(diff < 0 ? diff - 1 : diff) & ((1u << size) - 1);
            bits.Put((uint32_t(dc.code[size]) << size) | extra, dc.length[size] + size);
            int last = 0;
            for (uint64_t mask = NonZeroMask(block); mask; mask &= mask - 1) {
                const int k = std::countr_zero(mask);
                const int value = block[k];
                int run = k - last - 1;
                last = k;
                while (run >= 16) {
                    bits.Put(ac.code[0xF0], ac.length[0xF0]);
                    run -= 16;
                }
                const int s = Category(value);
                const int symbol = (run << 4) | s;
                const uint32_t acExtra = static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << s) - 1);
                bits.Put((uint32_t(ac.code[symbol]) << s) | acExtra, ac.length[symbol] + s);
            }
            if (last < 63)
                bits.Put(ac.code[0], ac.length[0]);
        });
        bits.Flush();
    }
    PutMarker(out, 0xD9);
    return out;
}

int cJPG::SaveFile(const QString &name)
{
    if (name.isEmpty())
        return 1;
    if (QFile::exists(name) || QFileInfo(name).isSymLink())
        return 2;
    const QByteArray bytes = Encode();
    if (bytes.isEmpty())
        return 3;
    QFile file(name);
    // NewOnly: a file that appeared meanwhile is still never replaced.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFile::exists(name) ? 2 : 3;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        file.remove(); // our own half-written file, never someone else's
        return 3;
    }
    file.close();
    return 0;
}

} // namespace tamso
