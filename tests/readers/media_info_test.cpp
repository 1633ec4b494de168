/*
 * Checks the code that turns a media file into a picture size and a duration text. Small builders
 * assemble MIDI files byte by byte, and a table of them goes through MidiDurationSeconds in memory
 * before one is written to disk and read with GetMediaInfo. Other tests encode short clips with
 * ffmpeg, or write files that hold no media and expect empty texts. The tables keep the expected
 * answer next to each input, and a trace names the row that failed.
 */
#include "scan/readers/media_info.h"
#include "scan/readers/midi_reader.h"
#include "tests/test_bytes.h"

#include "tool_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tamso;

namespace {

using tamso::test::B;
using tamso::test::BE32;
using tamso::test::LE32;

// Format and track count get one byte each, so they must stay below 256; division is split high
// byte first. Header(0, 1, 96) ends in 00 00 00 01 00 60.
QByteArray Header(int format, int tracks, int division)
{
    return QByteArray("MThd") + BE32(6) + B({0, format, 0, tracks, (division >> 8) & 0xFF, division & 0xFF});
}
// The length comes from the events and so always fits them; rows that need a wrong length write
// the MTrk chunk by hand.
QByteArray Track(const QByteArray &events) { return QByteArray("MTrk") + BE32(uint32_t(events.size())) + events; }
// Microseconds per quarter note in 24 bits: 500000 becomes 07 A1 20. No delta time is included, so
// the caller must put one before it.
QByteArray Tempo(int micros) { return B({0xFF, 0x51, 3, (micros >> 16) & 0xFF, (micros >> 8) & 0xFF, micros & 0xFF}); }
// Brings its own zero delta time, unlike Tempo, so it can follow an event directly.
const QByteArray kEnd = B({0x00, 0xFF, 0x2F, 0x00});

// Variable-length delta time.
QByteArray Delta(uint32_t ticks)
{
    // The last byte is the one without the high bit, so it is made first and higher groups of
    // seven bits go in front. 960 gives 0x40, then 960 >> 7 = 7 puts 0x87 before it: 87 40. Zero
    // still yields one byte.
    QByteArray out(1, char(ticks & 0x7F));
    while (ticks >>= 7)
        out.prepend(char(0x80 | (ticks & 0x7F)));
    return out;
}

std::optional<double> Duration(const QByteArray &bytes)
{
    return MidiDurationSeconds(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace

TEST(MediaInfo, TimeTexts)
{
    // Halves round to the even second: 59.5 becomes 60 and carries into the minutes, while 58.5
    // stays 58. Hours may pass 99. Values that are not a number, negative, infinite or too large
    // give an empty text.
    const std::pair<double, const char *> rows[] = {
        {3725.5, "01:02:06"}, {59.5, "00:01:00"}, {58.5, "00:00:58"}, {0, "00:00:00"}, {90.4, "00:01:30"},
        {360000, "100:00:00"}, {std::nan(""), ""}, {-1, ""}, {std::numeric_limits<double>::infinity(), ""},
        {1e300, ""},
    };
    for (const auto &[seconds, text] : rows)
        EXPECT_EQ(FormatSeconds(seconds), text) << seconds;
    EXPECT_EQ(FormatMilliseconds(62500), "00:01:02");
    EXPECT_EQ(FormatMilliseconds(-0.0), "00:00:00");
}

TEST(MediaInfo, MidiDurations)
{
    // With 96 ticks to a quarter note, 96 * 120 ticks at half a second per quarter come to 60 s.
    const QByteArray notes = Delta(0) + B({0x90, 60, 100}) + Delta(96 * 120) + B({0x80, 60, 0});
    // Running status: the second and third note-ons leave out the status byte.
    const QByteArray running = Delta(0) + B({0x90, 60, 100}) + Delta(960) + B({62, 100}) + Delta(960) + B({60, 0}) + Delta(0)
                               + B({0xC0, 5}) + Delta(0) + B({0xF0, 2, 0x7E, 0xF7});
    struct Row {
        const char *name;
        QByteArray file;
        // Empty means that no duration can be given, which differs from 0: a track that breaks at
        // its first event still gives 0.
        std::optional<double> seconds;
    };
    // Damage inside a track ends it but keeps the time counted so far, so the overlong delta and
    // the meta length of 127 still give 60. A header with no tracks, division 0 or too few bytes
    // gives no value. In the tempo change row, 48 quarters at 0.5 s and 48 at 1 s make 24 + 48 =
    // 72, the end event's delta time included. In format 1 the first track's tempo governs the
    // second: 120 * 0.25 s = 30.
    const Row rows[] = {
        // 120 quarter notes at the default 120 beats a minute.
        {"format 0, default tempo", Header(0, 1, 96) + Track(notes + kEnd), 60},
        {"tempo change half way",
         Header(0, 1, 96) + Track(Delta(0) + Tempo(500000) + Delta(96 * 48) + Tempo(1000000) + Delta(96 * 48) + B({0xFF, 0x2F, 0})),
         72},
        {"format 1, tempo map in the first track",
         Header(1, 2, 96) + Track(Delta(0) + Tempo(250000) + kEnd) + Track(notes + kEnd), 30},
        {"running status and sysex", Header(0, 1, 96) + Track(running + kEnd), 10},
        // Meta events and SysEx between notes leave the running status alone.
        {"running status after a meta event",
         Header(0, 1, 96) + Track(Delta(0) + B({0x90, 60, 100}) + Delta(0) + B({0xFF, 0x01, 1, 'a'}) + Delta(960)
                                  + B({60, 0}) + kEnd),
         5},
        {"running status after SysEx",
         Header(0, 1, 96) + Track(Delta(0) + B({0x90, 60, 100}) + Delta(0) + B({0xF0, 1, 0xF7}) + Delta(1920)
                                  + B({60, 0}) + kEnd),
         10},
        // Status bytes that do not belong in a file are stepped over.
        {"illegal status bytes before the notes",
         Header(0, 1, 96) + Track(Delta(0) + B({0xF4}) + Delta(0) + B({0xF9}) + Delta(0) + B({0xF2, 1, 2}) + notes + kEnd),
         60},
        // Every system message a player steps over, each with its data bytes,
        // then notes that lean on running status.
        {"every system message before running status",
         Header(0, 1, 96)
             + Track(Delta(0) + B({0xF1, 0x7F}) + Delta(0) + B({0xF2, 0x7F, 0x7F}) + Delta(0) + B({0xF3, 0x7F})
                     + Delta(0) + B({0xF4}) + Delta(0) + B({0xF5}) + Delta(0) + B({0xF6}) + Delta(0) + B({0xF8})
                     + Delta(0) + B({0xF9}) + Delta(0) + B({0xFA}) + Delta(0) + B({0xFB}) + Delta(0) + B({0xFC})
                     + Delta(0) + B({0xFD}) + Delta(0) + B({0xFE}) + Delta(0) + B({0x90, 60, 100}) + Delta(96 * 8)
                     + B({60, 0}) + kEnd),
         4},
        // 25 frames of 40 ticks: 1000 ticks a second.
        {"SMPTE division", Header(0, 1, ((256 - 25) << 8) | 40) + Track(Delta(5000) + B({0x90, 60, 0}) + kEnd), 5},
        {"RMID form", QByteArray("RIFF") + LE32(100) + "RMID" + "data" + LE32(50) + Header(0, 1, 96) + Track(notes + kEnd), 60},
        {"track cut short", Header(0, 1, 96) + QByteArray("MTrk") + BE32(1000) + notes, 60},
        {"other chunk skipped", Header(0, 1, 96) + QByteArray("XFIH") + BE32(3) + "abc" + Track(notes + kEnd), 60},
        {"five-byte delta ends the track", Header(0, 1, 96) + Track(notes + B({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1})), 60},
        {"meta length past the end", Header(0, 1, 96) + Track(notes + B({0, 0xFF, 0x01, 0x7F, 'a'})), 60},
        {"data byte without a status", Header(0, 1, 96) + Track(B({0, 60, 100}) + notes), 0},
        {"no tracks", Header(0, 0, 96), std::nullopt},
        {"division 0", Header(0, 1, 0) + Track(notes + kEnd), std::nullopt},
        {"short header", QByteArray("MThd") + BE32(2) + B({0, 0}), std::nullopt},
        {"not MIDI", "RIFF....WAVE", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<double> seconds = Duration(row.file);
        // A mismatch must stop the test here, because *row.seconds is read below after a check of
        // seconds alone.
        ASSERT_EQ(seconds.has_value(), row.seconds.has_value());
        if (seconds) {
            EXPECT_NEAR(*seconds, *row.seconds, 1e-9);
        }
    }

    QTemporaryDir dir;
    const QString path = dir.filePath("song.mid");
    ASSERT_TRUE(test::WriteBytes(path, Header(0, 1, 96) + Track(notes + kEnd)));
    const MediaInfo info = GetMediaInfo(path);
    EXPECT_EQ(info.size, "");
    EXPECT_EQ(info.duration, "00:01:00");
    // Division 0 allows no duration, so the text must be empty rather than 00:00:00.
    ASSERT_TRUE(test::WriteBytes(path, Header(0, 1, 0)));
    EXPECT_EQ(GetMediaInfo(path).duration, "");
}

TEST(MediaInfo, FilesMadeByFfmpeg)
{
    TAMSO_REQUIRE_TOOL("ffmpeg");
    QTemporaryDir dir;
    struct Row {
        const char *file;
        QStringList args;
        QString size, duration;
    };
    // Ends in -i, so the first argument of each row is the input; the sound rows use it too.
    const QStringList video = {"-f", "lavfi", "-i"};
    // At 5 frames a second the first clip has 452 frames, fewer than its keyframe interval of 600.
    // The e.mp3 row maps one PNG frame as an attached picture, so a picture stream exists and the
    // size must still be empty.
    const Row rows[] = {
        {"a.mp4", video + QStringList{"testsrc=size=640x480:rate=5:duration=90.4", "-c:v", "mpeg4", "-g", "600"}, "640 x 480", "00:01:30"},
        {"b.mkv", video + QStringList{"testsrc=size=320x240:rate=5:duration=10", "-c:v", "mpeg4"}, "320 x 240", "00:00:10"},
        {"c.avi", video + QStringList{"testsrc=size=160x120:rate=5:duration=5", "-c:v", "mpeg4"}, "160 x 120", "00:00:05"},
        {"d.wav", video + QStringList{"anullsrc=r=8000:cl=mono", "-t", "180"}, "", "00:03:00"},
        // A cover picture does not make an audio file a video.
        {"e.mp3", video + QStringList{"sine=duration=3", "-f", "lavfi", "-i", "color=size=64x64:duration=1", "-map", "0:a",
                                      "-map", "1:v", "-frames:v", "1", "-c:v", "png", "-disposition:v", "attached_pic"},
         "", "00:00:03"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = dir.filePath(row.file);
        ASSERT_TRUE(test::RunTool("ffmpeg", QStringList{"-v", "error"} + row.args + QStringList{path}));
        const MediaInfo info = GetMediaInfo(path);
        EXPECT_EQ(info.size, row.size);
        EXPECT_EQ(info.duration, row.duration);
    }
}

TEST(MediaInfo, FilesThatAreNotMedia)
{
    QTemporaryDir dir;
    QByteArray noise(20000, '\0');
    // Repeatable filler: the values start 13, 151, 38 and stay below 251, so 0xFF never occurs.
    // The largest product is below 2^31 and cannot overflow an int.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    const std::pair<const char *, QByteArray> rows[] = {
        {"noise.avi", noise},
        {"text.mpg", "hello, this is not a video\n"},
        {"empty.mkv", ""},
        {"ffconcat.mp4", "ffconcat version 1.0\nfile 'http://127.0.0.1:9/x.mp4'\n"},
    };
    for (const auto &[name, bytes] : rows) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        ASSERT_TRUE(test::WriteBytes(path, bytes));
        const MediaInfo info = GetMediaInfo(path);
        EXPECT_EQ(info.size, "");
        EXPECT_EQ(info.duration, "");
        MediaDetails details;
        // The preset value shows that a failed call leaves the caller's details alone.
        details.width = "keep";
        EXPECT_FALSE(GetVideoInfo(path, details));
        EXPECT_EQ(details.width, "keep");
    }
    EXPECT_EQ(GetMediaInfo(dir.filePath("missing.avi")).duration, "");
    // A sound header that announces no samples at all: no time, not 00:00:00.
    ASSERT_TRUE(test::WriteBytes(dir.filePath("nothing.snd"),
                                 QByteArray::fromHex("2e736e6400000018000000000000000300001f4000000001")));
    EXPECT_EQ(GetMediaInfo(dir.filePath("nothing.snd")).duration, "");
    EXPECT_EQ(GetMediaInfo(dir.filePath("nothing.snd")).size, "");
    // A name that reads like a protocol is still a file name.
    ASSERT_TRUE(test::WriteBytes(dir.filePath("data:x.avi"), "x"));
    EXPECT_EQ(GetMediaInfo(dir.filePath("data:x.avi")).duration, "");
}
