// Baseline JPEG encoder for thumbnails, written as a JFIF 1.01 file.
//
// The picture is sampled once (colour conversion, forward DCT and
// quantisation block by block into 16-bit arrays); saving then builds
// Huffman tables optimised for the picture's own symbol statistics and
// assembles the whole file in one growing buffer, written with one write.
//
// Typical use: SetQuality, SampleImage, SaveFile.  Quality and sampling
// factors apply at SampleImage; the file always carries the tables and
// factors the picture was sampled with.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace tamso {

class cJPG {
public:
    cJPG();

    // 1 to 100; other values are ignored.  Recomputes both quantisation tables.
    void SetQuality(int quality);
    int Quality() const { return m_quality; }

    // Sampling factors (horizontal, vertical) of the three components, 1 to
    // 4 each; the last four all zero makes a grey picture of one component.
    // Returns false with LastError() "Invalid Sampling Value" and leaves the
    // factors unchanged when a value is out of range.
    bool SetSamplingFrequencies(int h1, int v1, int h2, int v2, int h3, int v3);

    // Text of the first comment segment, at most 65533 bytes as UTF-8.
    // Returns false with LastError() "Illegal Comment Length" for a longer
    // text and keeps the comment as it was.
    bool SetComment(const QString &comment);
    const QString &Comment() const { return m_comment; }

    // Samples the rectangle (left, top, width, height) of image; 0 when
    // sampled, 1 when there is nothing to sample (a null image or an empty
    // or oversized rectangle).  Parts of the rectangle outside the image
    // are black.
    int SampleImage(const QImage &image, int width, int height, int left = 0, int top = 0);

    // 0 written, 1 empty name, 2 a file of that name exists (it is never
    // replaced), 3 nothing sampled or the file could not be written.
    int SaveFile(const QString &name);

    // The file's bytes; empty when nothing was sampled.
    QByteArray Encode();

    const QString &LastError() const { return m_lastError; }

    // Quantisation table (0 luminance, 1 chrominance) in zigzag order.
    const std::array<uint16_t, 64> &QuantTable(int table) const { return m_quant[table & 1]; }

    // The fixed second comment that every file carries.
    static const char *FixedComment();

    // A Huffman table: BITS (codes of each length 1 to 16), HUFFVAL, and per
    // symbol its code and code length.
    struct HuffmanTable {
        std::array<uint8_t, 16> bits{};
        std::vector<uint8_t> values;
        std::array<uint16_t, 256> code{};
        std::array<uint8_t, 256> length{};
    };
    // Code lengths from symbol counts (at most 16 bits, no code of all 1
    // bits), then canonical codes; false for a table that cannot be coded.
    static void BuildOptimalTable(const std::array<uint32_t, 257> &counts, HuffmanTable &table);
    static bool BuildHuffmanCodes(HuffmanTable &table, int highestSymbol);

private:
    struct Factors {
        int h = 1;
        int v = 1;
    };
    struct Component {
        int id = 1;
        int h = 1;
        int v = 1;
        int table = 0;           // quantisation and Huffman table number
        int blocksPerLine = 0;   // of the padded sample area
        int blockLines = 0;
        std::vector<int16_t> coefficients; // 64 per block, zigzag order
    };
    struct Scan {
        std::vector<int> components;
    };

    void PrepareQuantTable(int table);
    std::vector<Scan> GroupScans() const;
    template <typename Visit>
    void WalkScan(const Scan &scan, Visit visit) const;
    uint64_t GatherStatistics();

    int m_quality = 0;
    QString m_comment;
    QString m_lastError;
    std::array<std::array<uint16_t, 64>, 2> m_quant{};
    std::array<std::array<float, 64>, 2> m_divisors{};
    std::array<Factors, 3> m_factors{};
    int m_componentCount = 3;

    // What SampleImage produced; SaveFile writes exactly this.
    int m_width = 0;
    int m_height = 0;
    int m_hMax = 1;
    int m_vMax = 1;
    std::vector<Component> m_components;
    std::array<std::array<uint16_t, 64>, 2> m_sampledQuant{};
    std::array<HuffmanTable, 2> m_dc;
    std::array<HuffmanTable, 2> m_ac;
};

} // namespace tamso
