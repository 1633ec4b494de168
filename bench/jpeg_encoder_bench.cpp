// JPEG encoding at quality 75 with 2 x 2 luminance sampling: our encoder
// against libjpeg-turbo, in memory, for a 96 x 96 thumbnail and a 1024 x 768
// picture.  Ours always builds optimised Huffman tables, so libjpeg-turbo is
// timed both with its standard tables and with optimise_coding.
#include "scan/readers/jpeg_encoder.h"

#include "ratio_reporter.h"

#include <QImage>
#include <QRandomGenerator>

#include <cstdio>
#include <jpeglib.h>

namespace {

// Passed to both encoders, so that their times and byte counts compare like with like.
constexpr int kQuality = 75;

// Smooth colour, edges and some grain: photo-like content.
QImage Picture(int w, int h)
{
    QRandomGenerator random(7);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // From -8 to 8, and added alike to all three channels, so it changes brightness rather
            // than colour.
            const int grain = int(random.bounded(17)) - 8;
            // A checkerboard of 12 by 9 cells. At width 96 a cell is 8 pixels wide: x = 0, y = 0
            // sums to 0 and gives -30, x = 8 sums to 1 and gives 30.
            const int edge = ((x * 12 / w + y * 9 / h) % 2) ? 30 : -30;
            const int r = std::clamp(40 + x * 170 / w + edge + grain, 0, 255);
            // The clamp matters here: in the top row green can reach 30 - 30 - 8 = -8, which qRgb
            // would wrap to a bright value.
            const int g = std::clamp(30 + y * 180 / h + edge + grain, 0, 255);
            const int b = std::clamp(120 + edge + grain, 0, 255);
            image.setPixel(x, y, qRgb(r, g, b));
        }
    return image;
}

// Expects Format_RGB888, three bytes a pixel in the order JCS_RGB names. Returns just the length
// of the JPEG.
std::size_t EncodeLibjpeg(const QImage &rgb888, bool optimise)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // Must be set before jpeg_create_compress, which may already report through it. The standard
    // handler exits the process on a fatal error, so no call below returns a failure to check.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0 the library allocates the output itself; both variables hold
    // their final values after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(rgb888.width());
    cinfo.image_height = JDIMENSION(rgb888.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and resets quality and Huffman settings, so those
    // follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    cinfo.optimize_coding = optimise ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb888.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_destroy_compress does not release the output buffer; it belongs to the caller.
    free(buffer);
    return size;
}

// The picture is made before the loop and not timed. A new encoder for each pass matches
// EncodeLibjpeg, which also creates and destroys its state each time.
void Ours(benchmark::State &state)
{
    const QImage image = Picture(int(state.range(0)), int(state.range(1)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        tamso::cJPG jpg;
        jpg.SetQuality(kQuality);
        jpg.SampleImage(image, image.width(), image.height());
        bytes = std::size_t(jpg.Encode().size());
    }
    state.counters["bytes"] = double(bytes);
}

void Libjpeg(benchmark::State &state, bool optimise)
{
    // The RGB conversion belongs to the input, not to the encoder's time.
    const QImage image = Picture(int(state.range(0)), int(state.range(1))).convertToFormat(QImage::Format_RGB888);
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = EncodeLibjpeg(image, optimise);
    state.counters["bytes"] = double(bytes);
}

void LibjpegStandard(benchmark::State &state) { Libjpeg(state, false); }
void LibjpegOptimised(benchmark::State &state) { Libjpeg(state, true); }

} // namespace

// The two Args arrive as state.range(0), the width, and state.range(1), the height.
BENCHMARK(Ours)->Name("96x96/ours")->Args({96, 96})->Unit(benchmark::kMicrosecond);
BENCHMARK(LibjpegStandard)->Name("96x96/libjpeg-turbo")->Args({96, 96})->Unit(benchmark::kMicrosecond);
BENCHMARK(LibjpegOptimised)->Name("96x96/libjpeg-turbo-optimised")->Args({96, 96})->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours)->Name("1024x768/ours")->Args({1024, 768})->Unit(benchmark::kMillisecond);
BENCHMARK(LibjpegStandard)->Name("1024x768/libjpeg-turbo")->Args({1024, 768})->Unit(benchmark::kMillisecond);
BENCHMARK(LibjpegOptimised)->Name("1024x768/libjpeg-turbo-optimised")->Args({1024, 768})->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return tamso::bench::RunWithRatios(argc, argv); }
