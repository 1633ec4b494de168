#include "scan/readers/media_info.h"

#include "scan/readers/midi_reader.h"

#include <QFile>

#include <cmath>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace tamso {

namespace {

// Discs are slow: the headers of common containers sit in the first few
// hundred kilobytes, and a stream that needs more probing than this keeps
// the fields FFmpeg could fill from its headers.
constexpr int64_t kProbeBytes = 512 * 1024;
constexpr int64_t kAnalyzeMicroseconds = 1000000;

void QuietFfmpeg()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct FormatContextCloser {
    void operator()(AVFormatContext *ctx) const { avformat_close_input(&ctx); }
};

bool MidiInfo(const QString &path, MediaDetails &details, bool &isMidi)
{
    isMidi = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    if (!LooksLikeMidi(std::string_view(head.constData(), static_cast<std::size_t>(head.size()))))
        return false;
    isMidi = true;
    const std::optional<double> seconds = MidiDurationSeconds(file);
    if (!seconds)
        return false;
    details.duration = FormatSeconds(*seconds);
    return true;
}

} // namespace

QString FormatSeconds(double seconds)
{
    // Beyond this a double no longer holds whole seconds; no medium lasts so long.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e15)
        return {};
    const auto t = static_cast<int64_t>(std::nearbyint(seconds));
    const int64_t hours = t / 3600;
    const int64_t minutes = (t - hours * 3600) / 60;
    const int64_t secs = t - hours * 3600 - minutes * 60;
    return QStringLiteral("%1:%2:%3")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(secs, 2, 10, QLatin1Char('0'));
}

QString FormatMilliseconds(double milliseconds) { return FormatSeconds(milliseconds / 1000.0); }

bool GetVideoInfo(const QString &path, MediaDetails &details)
{
    bool isMidi = false;
    if (MidiInfo(path, details, isMidi) || isMidi)
        return isMidi && !details.duration.isEmpty();

    QuietFfmpeg();
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        return false;
    raw->probesize = kProbeBytes;
    raw->max_analyze_duration = kAnalyzeMicroseconds;
    // The name is a file on the disc, never a URL or protocol chain, and a
    // playlist on the disc must not make FFmpeg open anything but files.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = "file:" + QFile::encodeName(path);
    const int opened = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return false; // avformat_open_input frees the context on failure
    std::unique_ptr<AVFormatContext, FormatContextCloser> ctx(raw);
    // A file FFmpeg cannot probe has no fields to give.
    if (avformat_find_stream_info(ctx.get(), nullptr) < 0)
        return false;

    // Like a media framework that cannot render the file, give up when no
    // stream has a decoder.  A cover picture in an audio file is not a video.
    bool decodable = false;
    const AVStream *video = nullptr;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream *stream = ctx->streams[i];
        const AVCodecParameters *par = stream->codecpar;
        if (!avcodec_find_decoder(par->codec_id))
            continue;
        decodable = true;
        if (!video && par->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            && par->width > 0 && par->height > 0)
            video = stream;
    }
    if (!decodable)
        return false;

    if (video) {
        details.width = QString::number(video->codecpar->width);
        details.height = QString::number(video->codecpar->height);
    }
    // A duration of 0 is what a stream without any sample says: not known,
    // rather than a time of 00:00:00.
    double seconds = NAN;
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) {
        seconds = double(ctx->duration) / AV_TIME_BASE;
    } else {
        for (unsigned i = 0; i < ctx->nb_streams && std::isnan(seconds); ++i) {
            const AVStream *stream = ctx->streams[i];
            if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && stream->time_base.den > 0)
                seconds = double(stream->duration) * av_q2d(stream->time_base);
        }
    }
    details.duration = FormatSeconds(seconds);
    return true;
}

MediaInfo GetMediaInfo(const QString &path)
{
    MediaInfo info;
    MediaDetails details;
    if (!GetVideoInfo(path, details))
        return info;
    if (!details.width.isEmpty() && !details.height.isEmpty())
        info.size = details.width + QStringLiteral(" x ") + details.height;
    info.duration = details.duration;
    return info;
}

} // namespace tamso
