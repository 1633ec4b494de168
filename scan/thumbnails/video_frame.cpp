/*
 * Takes one frame from a video, near a tenth of its length, and returns it scaled to fit a box.
 * GrabVideoFrame opens the container, picks the video stream, sets up a decoder, seeks, and feeds
 * packets until a frame comes out, which ToImage scales and converts. Any failure on the way gives
 * a null image. The FFmpeg objects are held in unique_ptrs with the small deleters below, so every
 * early return frees what was made so far.
 */
#include "scan/thumbnails/video_frame.h"

#include "scan/thumbnails/picture_fit.h"

#include <QFile>

#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace tamso {

namespace {

// A damaged file must not keep the scan reading: stop after this many
// packets without a picture.
constexpr int kMostPackets = 2000;

// This FFmpeg call, like those for the codec, frame and packet, takes the address of a pointer and
// sets it to null; here that is the deleter's own copy.
struct FormatCloser {
    void operator()(AVFormatContext *ctx) const { avformat_close_input(&ctx); }
};
struct CodecCloser {
    void operator()(AVCodecContext *ctx) const { avcodec_free_context(&ctx); }
};
struct FrameFreer {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
    void operator()(SwsContext *ctx) const { sws_freeContext(ctx); }
};

QImage ToImage(const AVFrame *frame, AVRational sampleAspect, QSize box)
{
    int shownWidth = frame->width;
    // Pixels need not be square: 720 x 576 with an aspect of 16:15 is shown 768 wide and so fits
    // 96 x 96 as 96 x 72, where the raw size would give 96 x 77. An unknown aspect has a zero in
    // it and leaves the width alone.
    if (sampleAspect.num > 0 && sampleAspect.den > 0 && sampleAspect.num != sampleAspect.den)
        shownWidth = static_cast<int>(av_rescale(frame->width, sampleAspect.num, sampleAspect.den));
    const QRect target = FittedRect(QSize(shownWidth, frame->height), box, true);
    if (target.isEmpty())
        return {};
    // Scales and converts in one pass. On a little-endian machine BGRA is the byte order of
    // Format_RGB32, so the scaler can write straight into the image's memory.
    std::unique_ptr<SwsContext, ScalerFreer> scaler(
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), target.width(),
                       target.height(), AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    QImage image(target.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // BGRA is packed into a single plane, so the other three stay empty.
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
        return {};
    return image;
}

} // namespace

QImage GrabVideoFrame(const QString &path, QSize box)
{
    // The log level belongs to the whole process, so it is set once, even with several threads
    // calling.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    const QByteArray name = QFile::encodeName(path);
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, name.constData(), nullptr, nullptr) < 0)
        return {};
    // Owned only from here on: when opening fails, FFmpeg leaves no context to close.
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return {};
    const AVCodec *codec = nullptr;
    const int streamIndex = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (streamIndex < 0 || !codec)
        return {};
    AVStream *stream = format->streams[streamIndex];
    // A cover picture attached to an audio file is not a video.
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return {};
    std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return {};
    // Has to be set before avcodec_open2 to take effect.
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};

    // The duration is in microseconds, the unit a seek with stream -1 expects: 60 seconds give
    // 6,000,000. Seeking backward lands on a key frame at or before that point. With an unknown
    // duration or a failed seek, decoding simply goes on from where the file stands.
    if (format->duration > 0) {
        const int64_t at = format->duration / 10;
        if (av_seek_frame(format.get(), -1, at, AVSEEK_FLAG_BACKWARD) >= 0)
            avcodec_flush_buffers(decoder.get());
    }

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!packet || !frame)
        return {};
    const AVRational sampleAspect = stream->sample_aspect_ratio.num ? stream->sample_aspect_ratio
                                                                    : decoder->sample_aspect_ratio;
    bool draining = false;
    for (int packets = 0; packets < kMostPackets;) {
        // A frame is asked for before each packet is sent; EAGAIN means the decoder needs more
        // input, and any other error ends the search.
        const int got = avcodec_receive_frame(decoder.get(), frame.get());
        if (got == 0)
            return ToImage(frame.get(), sampleAspect, box);
        if (got != AVERROR(EAGAIN) || draining)
            return {};
        if (av_read_frame(format.get(), packet.get()) < 0) {
            draining = true;
            // A null packet marks the end of the stream, so the decoder gives out the frames it
            // was still holding back. This lets a very short video yield a picture.
            avcodec_send_packet(decoder.get(), nullptr);
            continue;
        }
        if (packet->stream_index == streamIndex) {
            ++packets;
            avcodec_send_packet(decoder.get(), packet.get());
        }
        // Each packet read holds a reference to its data, which must be dropped for packets of
        // other streams too.
        av_packet_unref(packet.get());
    }
    return {};
}

} // namespace tamso
