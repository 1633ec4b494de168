// Title, artist, album and playing time of 1,000 MP3 files: our reader
// against TagLib on the same files (warm page cache for both).  The files
// are made once from one encoded clip with ffmpeg, each with its own
// ID3v2.3 tag and every second one with an ID3v1 tag as well.  The two
// are compared on wall time, their repetitions interleaved (ratio_reporter.h).
#include "scan/readers/mp3_reader.h"

#include "ratio_reporter.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <taglib/mpegfile.h>
#include <taglib/tag.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kFiles = 1000;

// Spreads the low 28 bits of v over four bytes, seven bits each and highest first, as ID3v2 stores
// the size of a tag. 604 = 4 * 128 + 92 becomes 0, 0, 4, 92. Higher bits are dropped.
QByteArray Syncsafe(uint32_t v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (21 - 7 * i)) & 0x7F);
    return out;
}

// Unlike the tag size, the size of an ID3v2.3 frame is a plain big-endian number. It counts the
// encoding byte (0, Latin-1) put before the text but not the ten header bytes: "Title number 0"
// has 14 characters, a size field of 15 and takes 25 bytes.
QByteArray Frame(const char *id, const QByteArray &text)
{
    const QByteArray data = QByteArray(1, '\0') + text;
    QByteArray out(id, 4);
    const uint32_t n = uint32_t(data.size());
    out += char(n >> 24);
    out += char(n >> 16);
    out += char(n >> 8);
    out += char(n);
    return out + QByteArray(2, '\0') + data;
}

struct Corpus {
    QTemporaryDir dir;
    std::vector<QString> paths;
    // Set as the last step of the constructor. An early return leaves it false with paths perhaps
    // partly filled, so test it before using paths.
    bool ok = false;

    Corpus()
    {
        const QString clip = dir.filePath("clip.mp3");
        QProcess ffmpeg;
        // The two ID3 options keep ffmpeg from writing tags of its own, so the readers meet just
        // the tags added below.
        ffmpeg.start("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-ac", "2", "-c:a",
                                "libmp3lame", "-b:a", "128k", "-id3v2_version", "0", "-write_id3v1", "0", clip});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            return;
        QFile in(clip);
        if (!in.open(QIODevice::ReadOnly))
            return;
        const QByteArray audio = in.readAll();
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray n = QByteArray::number(i);
            QByteArray frames = Frame("TIT2", "Title number " + n) + Frame("TPE1", "Artist " + n) + Frame("TALB", "Album " + n)
                                + Frame("TYER", "2005") + Frame("TCON", "(17)") + QByteArray(512, '\0');
            // The length 6 is given because the literal holds zero bytes. The tag size covers the
            // frames and their 512 bytes of padding but not this ten-byte header.
            QByteArray file = QByteArray("ID3\x03\0\0", 6) + Syncsafe(uint32_t(frames.size())) + frames + audio;
            if (i % 2) {
                QByteArray v1(128, '\0');
                v1.replace(0, 3, "TAG");
                // Nine characters and five digits fill the 14 replaced bytes exactly ("V1 title
                // 00001"), so the block stays at the 128 bytes an ID3v1 tag must have.
                v1.replace(3, 14, "V1 title " + n.rightJustified(5, '0'));
                file += v1;
            }
            const QString path = dir.filePath(QString("f%1.mp3").arg(i, 4, 10, QLatin1Char('0')));
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
                return;
            paths.push_back(path);
        }
        ok = true;
    }
};

// The first call makes the files, ahead of the caller's timed loop, and both benchmarks share
// them. A failed attempt is not repeated.
Corpus &Files()
{
    static Corpus corpus;
    return corpus;
}

void Ours(benchmark::State &state)
{
    Corpus &corpus = Files();
    if (!corpus.ok) {
        state.SkipWithError("could not make the MP3 files (ffmpeg missing?)");
        return;
    }
    int64_t seconds = 0;
    for (auto _ : state) {
        for (const QString &path : corpus.paths) {
            const tamso::Mp3Details details = tamso::ReadMp3Details(path);
            benchmark::DoNotOptimize(details.title.size() + details.artist.size() + details.album.size());
            // Adds the size of the duration value, not a playing time; the sum just keeps the
            // result in use.
            seconds += details.duration.size();
        }
    }
    benchmark::DoNotOptimize(seconds);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void TagLibReader(benchmark::State &state)
{
    Corpus &corpus = Files();
    if (!corpus.ok) {
        state.SkipWithError("could not make the MP3 files (ffmpeg missing?)");
        return;
    }
    // Names are encoded before the timed loop, so the conversion is not charged to TagLib.
    std::vector<QByteArray> names;
    for (const QString &path : corpus.paths)
        names.push_back(QFile::encodeName(path));
    int64_t seconds = 0;
    for (auto _ : state) {
        for (const QByteArray &name : names) {
            TagLib::MPEG::File file(name.constData(), true, TagLib::AudioProperties::Fast);
            // The tag belongs to file and must not be used after it.
            const TagLib::Tag *tag = file.tag();
            benchmark::DoNotOptimize(tag->title().size() + tag->artist().size() + tag->album().size());
            if (file.audioProperties())
                seconds += file.audioProperties()->lengthInSeconds();
        }
    }
    benchmark::DoNotOptimize(seconds);
    state.SetItemsProcessed(state.iterations() * kFiles);
}

} // namespace

// The part before the slash must be the same in both names, as the ratio report pairs them by it.
BENCHMARK(Ours)->Name("1000_mp3s/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(TagLibReader)->Name("1000_mp3s/taglib")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return tamso::bench::RunWithRatios(argc, argv); }
