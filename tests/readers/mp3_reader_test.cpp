/*
 * Feeds hand-built MP3 headers and ID3 tags to the reader and compares what comes back. The
 * builders nest: text goes into a frame, frames into a tag, the tag before or after the audio
 * bytes, and the result is opened as an in-memory device. Besides correct input, the tables hold
 * reserved header values, sizes that reach past the file and a tag that points back to itself.
 * Fields preset with a marker must survive a read that finds nothing. The last test repeats the
 * checks on files made by ffmpeg and id3v2.
 */
#include "scan/readers/mp3_reader.h"

#include "tool_fixtures.h"
#include "tests/test_bytes.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tamso;

namespace {

using tamso::test::B;
using tamso::test::BE32;
using tamso::test::Syncsafe;

// Version 2.2 layout: a three-letter id and a plain 24-bit size, six bytes without flags. The size
// counts the data alone, so 256 bytes give 00 01 00.
QByteArray Frame2(const char *id, const QByteArray &data)
{
    const int n = int(data.size());
    return QByteArray(id, 3) + B({(n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF}) + data;
}
// Version 2.3 layout: the size is a plain 32-bit number that leaves out the ten header bytes.
// formatFlags is the second flag byte, where 0x80 marks compression and 0x20 a grouping byte.
QByteArray Frame3(const char *id, const QByteArray &data, int formatFlags = 0)
{
    return QByteArray(id, 4) + BE32(uint32_t(data.size())) + B({0, formatFlags}) + data;
}
// Version 2.4 layout: the size has seven bits per byte, so 128 is written 00 00 01 00. The flag
// bits differ from 2.3 too: 0x40 is the grouping byte and 0x01 the data length prefix.
QByteArray Frame4(const char *id, const QByteArray &data, int formatFlags = 0)
{
    return QByteArray(id, 4) + Syncsafe(uint32_t(data.size())) + B({0, formatFlags}) + data;
}
// The size covers the body only, not the ten header bytes or a footer, so a caller that sets flag
// 0x10 has to append the footer itself.
QByteArray Tag(int version, int flags, const QByteArray &body)
{
    return QByteArray("ID3") + B({version, 0, flags}) + Syncsafe(uint32_t(body.size())) + body;
}
QByteArray Text(const QByteArray &text, int encoding = 0) { return B({encoding}) + text; }

// byte125 and byte126 are the last two bytes of the 30-byte comment field. When the first is zero
// and the second is not, version 1.1 takes the second as the track number.
QByteArray Id3v1(const QByteArray &title, int byte125, int byte126, int genre)
{
    QByteArray block(128, '\0');
    block.replace(0, 3, "TAG");
    // Here and below the replaced length equals that of the new text, which keeps the block at 128
    // bytes. A title can have 30 bytes before it reaches the artist field at 33.
    block.replace(3, title.size(), title);
    block.replace(33, 6, "Artist");
    block.replace(63, 5, "Album");
    block.replace(93, 4, "1999");
    block.replace(97, 7, "Comment");
    block[125] = char(byte125);
    block[126] = char(byte126);
    block[127] = char(genre);
    return block;
}

// Keeps the bytes together with the device that reads them. buffer points at data, so data must be
// declared first: it is then built before the buffer and destroyed after it.
struct Bytes {
    QByteArray data;
    QBuffer buffer;
    explicit Bytes(QByteArray d) : data(std::move(d)), buffer(&data) { buffer.open(QIODevice::ReadOnly); }
};

// A new device for each call makes the read start at position 0, wherever an earlier read stopped.
bool Info(const QByteArray &bytes, Mp3Info &info)
{
    Bytes b(bytes);
    return GetMP3Info(b.buffer, info);
}
bool V1(const QByteArray &bytes, Id3Tag &tag)
{
    Bytes b(bytes);
    return ReadID3v1(b.buffer, tag);
}
bool V2(const QByteArray &bytes, Id3Tag &tag)
{
    Bytes b(bytes);
    return ReadID3v2(b.buffer, tag);
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no CRC, stereo.
const QByteArray kCbr128 = B({0xFF, 0xFB, 0x90, 0x00});

// total is the final length, not the number of zeros to add. A total below the present length adds
// nothing.
QByteArray Padded(QByteArray bytes, int total)
{
    bytes.append(QByteArray(total - int(bytes.size()), '\0'));
    return bytes;
}

// A first frame carrying a Xing header (MPEG-1 stereo: 32 bytes of side information).
QByteArray XingFile(uint32_t frames, uint32_t streamBytes, int flags = 3, int sampleRateBits = 0)
{
    // The marker sits at offset 4 + 32 = 36. Bit 0 of flags announces the frame count and bit 1
    // the byte count, yet both numbers are written whatever the flags say. sampleRateBits 3 turns
    // the third byte into 0x9C, a reserved sample rate.
    QByteArray f = B({0xFF, 0xFB, 0x90 | (sampleRateBits << 2), 0x00}) + QByteArray(32, '\0') + "Xing" + B({0, 0, 0, flags})
                   + BE32(frames) + BE32(streamBytes);
    // The real length is far from streamBytes, so the source of a duration shows: 4000 bytes at
    // 16000 a second round to 0 s, while 1000 frames give 26 s.
    return Padded(f, 4000);
}

} // namespace

TEST(Mp3Reader, FrameHeaderAndDuration)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        bool found;
        QString versionLayer;
        int bitrate;
        int sampleRate;
        bool vbr;
        int duration;
        QString channelMode;
    };
    // 2.4 tag with a footer: the frame search starts 10 bytes later still.
    const QByteArray v24Footer = QByteArray("ID3") + B({4, 0, 0x10}) + Syncsafe(20) + QByteArray(20, '\0') + QByteArray("3DI")
                                 + B({4, 0, 0x10}) + Syncsafe(20);
    const QByteArray mpeg2Mono = B({0xFF, 0xF3, 0x80, 0xC0}); // MPEG-2 L3 64 kbit/s 22050 Hz mono
    // Mono MPEG-2 has 9 bytes of side information, so Xing stands at 13 and its 16 bytes end at
    // 29; seven zeros bring VBRI to offset 36. Its 500 frames of 576 samples at 22050 Hz last
    // 13.06 s, and 100000 bytes over that time make 61 kbit/s. The Xing counts would give 26 s.
    const QByteArray xingAndVbri = Padded(mpeg2Mono + QByteArray(9, '\0') + "Xing" + B({0, 0, 0, 3}) + BE32(1000) + BE32(900000)
                                              + QByteArray(36 - 29, '\0') + "VBRI" + QByteArray(6, '\0') + BE32(100000) + BE32(500),
                                          2000);
    // With a constant bitrate the duration comes from the file length, with usable Xing counts
    // from the frames: 5000000 * 8 / 26.12 s is 1531 kbit/s. A first sync with a reserved version
    // or layer ends the search, even though a good header follows four bytes later. An unusable
    // bitrate or sample rate gives 0 and a duration of 0, so neither may be divided by. A sync
    // needs room for four header bytes: 60 + 4 fits a 64-byte file, 61 + 3 does not.
    const Row rows[] = {
        // 1,000,000 bytes from the frame at 16,000 bytes a second: 62.5 s, halves to even.
        {"cbr 128k", Padded(kCbr128, 1000000), true, "version 1 layer 3", 128, 44100, false, 62, "Stereo"},
        // A sync pair inside the tag must not count: the search starts after it.
        {"after v2.3 tag", Padded(Tag(3, 0, B({0xFF, 0xFB, 0x90, 0x00}) + QByteArray(16, '\0')) + kCbr128, 16030), true,
         "version 1 layer 3", 128, 44100, false, 1, "Stereo"},
        {"after v2.4 tag with footer", Padded(v24Footer + QByteArray(5, '\x11') + B({0xFF, 0xFA, 0x10, 0x00}), 64), true,
         "version 1 layer 3", 32, 44100, false, 0, "Stereo"},
        // 1000 frames of 1152 samples at 44100 Hz: 26.1 s.
        {"xing vbr", XingFile(1000, 5000000), true, "version 1 layer 3", 1531, 44100, true, 26, "Stereo"},
        {"xing without byte count is cbr", XingFile(1000, 5000000, 1), true, "version 1 layer 3", 128, 44100, false, 0,
         "Stereo"},
        {"vbri wins over xing", xingAndVbri, true, "version 2 layer 3", 61, 22050, true, 13, "Mono"},
        {"reserved version first", Padded(B({0xFF, 0xEB, 0x90, 0x00}) + kCbr128, 100), false, "", 0, 0, false, 0, ""},
        {"reserved layer first", Padded(B({0xFF, 0xF9, 0x90, 0x00}) + kCbr128, 100), false, "", 0, 0, false, 0, ""},
        {"free format bitrate", Padded(B({0xFF, 0xFB, 0x00, 0x00}), 5000), true, "version 1 layer 3", 0, 44100, false, 0,
         "Stereo"},
        {"bad bitrate index", Padded(B({0xFF, 0xFB, 0xF0, 0x00}), 5000), true, "version 1 layer 3", 0, 44100, false, 0,
         "Stereo"},
        {"reserved sample rate with xing", XingFile(1000, 5000000, 3, 3), true, "version 1 layer 3", 0, 0, true, 0, "Stereo"},
        {"zero frames in xing", XingFile(0, 5000000), true, "version 1 layer 3", 128, 44100, false, 0, "Stereo"},
        {"mpeg 2.5 layer 1", Padded(B({0xFF, 0xE7, 0x10, 0x80}), 64), true, "version 2.5 layer 1", 32, 11025, false, 0,
         "Dual channel"},
        {"layer 2 joint stereo", Padded(B({0xFF, 0xFD, 0x10, 0x40}), 64), true, "version 1 layer 2", 32, 44100, false, 0,
         "Joint stereo"},
        {"sync at the last place", QByteArray(60, '\0') + kCbr128, true, "version 1 layer 3", 128, 44100, false, 0, "Stereo"},
        {"sync too near the end", QByteArray(61, '\0') + B({0xFF, 0xFB, 0x90}), false, "", 0, 0, false, 0, ""},
        {"no sync in 200 kB", QByteArray(200000, '\x7F'), false, "", 0, 0, false, 0, ""},
        // A tag size of 256 MB on a small file: nothing to search, nothing allocated.
        {"huge tag size", Padded(QByteArray("ID3") + B({3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}) + kCbr128, 100), false, "", 0, 0,
         false, 0, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Mp3Info info;
        ASSERT_EQ(Info(row.bytes, info), row.found);
        // The size is filled in for these rows even when no frame is found, so it is checked
        // before the loop moves on.
        EXPECT_EQ(info.fileSize, row.bytes.size());
        if (!row.found)
            continue;
        EXPECT_EQ(info.versionLayer, row.versionLayer);
        EXPECT_EQ(info.bitrate, row.bitrate);
        EXPECT_EQ(info.sampleRate, row.sampleRate);
        EXPECT_EQ(info.variableBitrate, row.vbr);
        EXPECT_EQ(info.duration, row.duration);
        EXPECT_EQ(info.channelMode, row.channelMode);
    }
}

TEST(Mp3Reader, HeaderFlagsAndTagStates)
{
    Mp3Info info;
    // protection bit 0 (CRC), copyright, original, emphasis 01; ID3v1.1 tag at the end.
    const QByteArray bytes = Tag(3, 0, QByteArray(10, '\0')) + B({0xFF, 0xFA, 0x90, 0x0D}) + QByteArray(200, '\0')
                             + Id3v1("T", 0, 7, 17);
    ASSERT_TRUE(Info(bytes, info));
    EXPECT_TRUE(info.crcProtected);
    EXPECT_TRUE(info.copyright);
    EXPECT_TRUE(info.original);
    EXPECT_TRUE(info.emphasis);
    // 1 stands for a version 1.1 tag with a track, 0 for plain version 1 and -1 for no tag. Byte
    // 125 is 0 and byte 126 is 7 here, which makes it 1.
    EXPECT_EQ(info.id3v1State, 1);
    EXPECT_EQ(info.id3v2Version, 3);

    Mp3Info plain;
    // The 'x' in byte 125 makes the 7 after it part of the comment, so the tag counts as plain
    // version 1.
    ASSERT_TRUE(Info(kCbr128 + QByteArray(200, '\0') + Id3v1("T", 'x', 7, 17), plain));
    EXPECT_FALSE(plain.crcProtected || plain.copyright || plain.original || plain.emphasis);
    EXPECT_EQ(plain.id3v1State, 0);
    EXPECT_EQ(plain.id3v2Version, -1);

    // The tag states are read even when no frame is found.
    Mp3Info none;
    EXPECT_FALSE(Info(QByteArray(300, '\0'), none));
    EXPECT_EQ(none.id3v1State, -1);

    Mp3Info untouched;
    untouched.bitrate = 99;
    // Three bytes cannot hold a frame header, and then not even the file size is written, unlike a
    // longer input without a frame.
    EXPECT_FALSE(Info(B({0xFF, 0xFB, 0x90}), untouched));
    EXPECT_EQ(untouched.bitrate, 99);
    EXPECT_EQ(untouched.fileSize, 0);
}

TEST(Mp3Reader, Id3v1Fields)
{
    struct Row {
        const char *name;
        QByteArray block;
        QString title, comment, track, genre;
    };
    // In Windows-1252, E9 is an e with an acute accent and 80 the euro sign. The blanks at the end
    // must be trimmed, while the one between the two characters stays.
    QByteArray latin = Id3v1("Caf\xE9 \x80  ", 0, 0, 255);
    // Genre 148 is the first past the table, as 147 still has a name in GenreTexts. Names are
    // compared just as the table spells them, including Psychadelic and the shortened Contemporary
    // C.
    const Row rows[] = {
        {"v1.1 with track", Id3v1("  Title  ", 0, 7, 17), "Title", "Comment", "7", "Rock"},
        {"byte 125 set: 30-byte comment, no track", Id3v1("Title", 'x', 7, 67), "Title", "Comment", "", "Psychadelic"},
        {"both zero: plain v1", Id3v1("Title", 0, 0, 140), "Title", "Comment", "", "Contemporary C"},
        {"Windows-1252 text, no genre", latin, QString::fromUtf8("Caf\u00e9 \u20ac"), "Comment", "", ""},
        {"genre past the table", Id3v1("Title", 0, 0, 148), "Title", "Comment", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Id3Tag tag;
        // The 50 bytes in front show that the tag is looked for in the last 128 bytes, not at the
        // start.
        ASSERT_TRUE(V1(QByteArray(50, 'x') + row.block, tag));
        EXPECT_EQ(tag.title, row.title);
        EXPECT_EQ(tag.artist, "Artist");
        EXPECT_EQ(tag.album, "Album");
        EXPECT_EQ(tag.year, "1999");
        // With byte 125 set, the field ends in 'x' and a 7, so only its first 7 characters are the
        // same in all rows.
        EXPECT_EQ(tag.comment.left(7), row.comment);
        EXPECT_EQ(tag.track, row.track);
        EXPECT_EQ(tag.genre, row.genre);
    }
    QByteArray full = Id3v1("T", 'x', 'y', 0);
    full.replace(97, 30, QByteArray(30, 'c'));
    Id3Tag tag;
    ASSERT_TRUE(V1(full, tag));
    EXPECT_EQ(tag.comment.size(), 30);
    // The zero splits the last two bytes off the comment: 28 characters remain, and the 'c' in
    // byte 126 becomes track 99.
    full[125] = 0;
    ASSERT_TRUE(V1(full, tag));
    EXPECT_EQ(tag.comment.size(), 28);
    EXPECT_EQ(tag.track, "99");

    Id3Tag untouched;
    untouched.title = "keep";
    EXPECT_FALSE(V1(Id3v1("T", 0, 0, 0).mid(1), untouched));     // 127 bytes
    EXPECT_FALSE(V1(QByteArray(500, 'x'), untouched));             // no "TAG"
    EXPECT_EQ(untouched.title, "keep");
}

TEST(Mp3Reader, TextEncodings)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        int encoding;
        QString text;
    };
    // Encoding 0 is read as Windows-1252, 1 is UTF-16 with a byte order mark, 2 is big-endian
    // UTF-16 without one and 3 is UTF-8. The surrogate row holds D83D DCB5, which together make
    // the one character U+1F4B5. Text ends at the first terminator, a zero byte or in UTF-16 a
    // zero pair. A CR LF already present is not doubled. A literal with a zero inside needs its
    // length spelled out, such as the 7 for two values of three letters.
    const Row rows[] = {
        {"latin-1 / 1252", B({'C', 'a', 'f', 0xE9, 0x80}), 0, QString::fromUtf8("Caf\u00e9\u20ac")},
        {"utf-16 little-endian mark", B({0xFF, 0xFE, 'A', 0}), 1, "A"},
        {"utf-16 big-endian mark", B({0xFE, 0xFF, 0, 'A'}), 1, "A"},
        {"utf-16 beyond latin", B({0xFE, 0xFF, 0x04, 0x1F, 0x04, 0x40, 0, 0, 0, 'x'}), 1, QString::fromUtf8("\u041f\u0440")},
        {"utf-16 surrogate pair", B({0xFF, 0xFE, 0x3D, 0xD8, 0xB5, 0xDC}), 1, QString::fromUtf8("\U0001F4B5")},
        {"utf-16be", B({0, 'A', 0x00, 0xE9}), 2, QString::fromUtf8("A\u00e9")},
        {"utf-8", QByteArray("\xC3\x9C" "ber \xE6\x97\xA5"), 3, QString::fromUtf8("\u00dcber \u65e5")},
        {"invalid utf-8 falls back to 1252", B({'a', 0xE9}), 3, QString::fromUtf8("a\u00e9")},
        {"first of two values", QByteArray("One\0Two", 7), 0, "One"},
        {"first of two utf-16 values", B({0xFF, 0xFE, 'A', 0, 0, 0, 0xFF, 0xFE, 'B', 0}), 1, "A"},
        {"line breaks become CR LF", QByteArray("a\r\nb\nc"), 0, "a\r\nb\r\nc"},
        {"odd utf-16 byte dropped", B({0xFF, 0xFE, 'A', 0, 'B'}), 1, "A"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The view is built from pointer and size, so zero bytes inside a row reach the decoder.
        EXPECT_EQ(DecodeTagText(std::string_view(row.bytes.constData(), size_t(row.bytes.size())), row.encoding, true),
                  row.text);
    }
}

TEST(Mp3Reader, FrameTextKinds)
{
    struct Row {
        const char *name;
        const char *id;
        QByteArray data;
        QString text;
    };
    // A comment is an encoding byte, three language letters, a description up to its terminator,
    // then the text. Without a terminator no text is left, and two letters are too few for the
    // language. In a user URL the encoding applies to the description only; the address stays
    // single-byte. SEEK holds a 32-bit number that comes back in decimal: 00 00 12 34 is 4660, and
    // fewer than four bytes give nothing.
    const Row rows[] = {
        {"text frame", "TIT2", Text("Song"), "Song"},
        {"comment with description", "COMM", Text(QByteArray("eng" "desc\0" "Nice", 12)), "Nice"},
        {"utf-16 comment, description with its own mark", "COMM",
         B({1, 'e', 'n', 'g', 0xFF, 0xFE, 'd', 0, 0, 0, 0xFE, 0xFF, 0, 'N', 0, 'o'}), "No"},
        // The terminator must sit on an even offset: "\x00\x41\x00\x00" is 'A' then the end.
        {"utf-16be comment", "COMM", B({2, 'e', 'n', 'g', 0, 'A', 0, 0, 0, 'B'}), "B"},
        {"comment without terminator", "COMM", Text("engdesc"), ""},
        {"short comment frame", "COM", Text("en"), ""},
        {"user url is single-byte", "WXXX", B({1, 0xFF, 0xFE, 'x', 0, 0, 0}) + "http://a.b/", "http://a.b/"},
        {"seek value", "SEEK", BE32(4660), "4660"},
        {"short seek", "SEEK", B({1, 2}), ""},
        {"other frames give nothing", "APIC", Text("image/png"), ""},
        {"empty frame", "TIT2", QByteArray(), ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecodeFrameText(std::string_view(row.data.constData(), size_t(row.data.size())), row.id), row.text);
    }
}

TEST(Mp3Reader, GenreTexts)
{
    // A number in parentheses wins over the text after it, and (200) lies past the table, so it
    // gives nothing. RX and CR are codes with names of their own. Text that does not fit the
    // pattern, such as (abc)x or the unclosed (17, comes back unchanged.
    const std::pair<QString, QString> rows[] = {
        {"(17)", "Rock"},      {"(17)Rock", "Rock"}, {"(17)Anything", "Rock"}, {"(RX)", "Remix"}, {"(CR)", "Cover"},
        {"Jazz", "Jazz"},      {"(200)", ""},        {"(147)", "SynthPop"},   {"(abc)x", "(abc)x"},
        {")17(", ")17("},      {"(17", "(17"},       {"", ""},
    };
    for (const auto &[text, genre] : rows)
        EXPECT_EQ(ParseGenreText(text), genre) << text.toStdString();
    EXPECT_EQ(GetGenreName(0), "Blues");
    EXPECT_EQ(GetGenreName(255), "");
}

TEST(Mp3Reader, Id3v2Tags)
{
    struct Row {
        const char *name;
        QByteArray file;
        bool found;
        QString title, artist, album, year, genre, comment;
    };
    // The comment has an empty description, so its terminator directly follows the language
    // letters. The 20 zeros at the end are padding and must not be taken for a frame.
    const QByteArray v23 = Tag(3, 0,
                               Frame3("TIT2", Text("Title")) + Frame3("TPE1", Text("Artist")) + Frame3("TALB", Text("Album"))
                                   + Frame3("TYER", Text("1999")) + Frame3("TCON", Text("(17)"))
                                   + Frame3("COMM", Text(QByteArray("eng\0Hi", 6))) + QByteArray(20, '\0'));
    // The literal is split after 9C because the next letters, b and e, are hex digits and would
    // join the escape. Of the date in TDRC only the first four characters become the year.
    const QByteArray v24 = Tag(4, 0,
                               Frame4("TIT2", Text(QByteArray("\xC3\x9C" "ber"), 3))
                                   + Frame4("TPE1", B({1, 0xFE, 0xFF, 0, 'A', 0, 'b'})) + Frame4("TDRC", Text("2005-06-07"))
                                   + Frame4("TCON", Text("Jazz")));
    // A zero where a frame id should stand ends the frames, so TAL after the padding is not read
    // and the album stays empty.
    const QByteArray v22 = Tag(2, 0, Frame2("TT2", Text("Old")) + Frame2("TP1", Text("Timer")) + Frame2("COM", Text(QByteArray("eng\0c", 5)))
                                         + QByteArray(6, '\0') + Frame2("TAL", Text("after padding")));
    // A 2.4 frame whose size was written plainly: 0x00000100 read syncsafe is
    // 128, where no frame id follows; read plainly it is 256.
    const QByteArray plainSized = Tag(4, 0,
                                      QByteArray("TIT2") + BE32(256) + B({0, 0}) + Text(QByteArray(255, 'p'))
                                          + Frame4("TPE1", Text("Next")));
    // Unsynchronised 2.3 tag: the writer put a 00 after each FF of the
    // finished frames, whose sizes still count the bytes without it.
    QByteArray unsyncBody = Frame3("TIT2", Text(B({'a', 0xFF, 'b'}))) + Frame3("TPE1", Text("x"));
    // Because the frames are built first, the title frame still says 4 bytes but now takes 5.
    // Following that size over the raw bytes would land one byte before TPE1, so the zero has to
    // be removed first. Tag runs later and counts the longer body.
    unsyncBody.replace(QByteArray("\xFF", 1), B({0xFF, 0x00}));
    const QByteArray unsync = Tag(3, 0x80, unsyncBody);
    // Extended header (2.3): 4-byte size 6, then 6 bytes.
    const QByteArray extended = Tag(3, 0x40, BE32(6) + QByteArray(6, '\0') + Frame3("TIT2", Text("Ext")));
    // The compressed title gives no text, but its size is still used to step over it, so the
    // artist behind it is read.
    const QByteArray compressed = Tag(3, 0, Frame3("TIT2", Text("zzz"), 0x80) + Frame3("TPE1", Text("plain")));
    // Flag 0x41 announces two prefixes: one grouping byte, here 7, and a four-byte length, here 4.
    // Both must come off before the encoding byte and the text can be read.
    const QByteArray grouped4 = Tag(4, 0, Frame4("TIT2", B({7}) + BE32(4) + Text("Grp"), 0x41));
    // With 1000 other bytes in front, the tag has to be found from its 3DI footer, just before the
    // 128-byte ID3v1 block. The footer repeats the size from the tag header: ten bytes of frame
    // header and five of text make 15.
    const QByteArray appended = QByteArray(1000, 'a') + Tag(4, 0x10, Frame4("TIT2", Text("Tail"))).append(
                                    QByteArray("3DI") + B({4, 0, 0x10}) + Syncsafe(15))
                                + Id3v1("v1", 0, 0, 0);
    const Row rows[] = {
        {"v2.3", v23, true, "Title", "Artist", "Album", "1999", "Rock", "Hi"},
        {"v2.4 encodings, year of TDRC", v24, true, QString::fromUtf8("\u00dcber"), "Ab", "", "2005", "Jazz", ""},
        {"v2.2 ids, padding ends frames", v22, true, "Old", "Timer", "", "", "", "c"},
        {"v2.4 plain frame size", plainSized, true, QString(255, 'p'), "Next", "", "", "", ""},
        {"unsynchronisation", unsync, true, QString::fromUtf8("a\u00ffb"), "x", "", "", "", ""},
        {"extended header", extended, true, "Ext", "", "", "", "", ""},
        {"compressed frame gives nothing", compressed, true, "", "plain", "", "", "", ""},
        {"grouping and data length bytes", grouped4, true, "Grp", "", "", "", "", ""},
        {"appended 2.4 tag before ID3v1", appended, true, "Tail", "", "", "", "", ""},
        {"size 0 counts as found", Tag(3, 0, QByteArray()), true, "", "", "", "", "", ""},
        {"version 5 is not read", Tag(5, 0, Frame3("TIT2", Text("no"))), false, "keep", "", "", "", "", ""},
        {"no tag", QByteArray(300, 'x'), false, "keep", "", "", "", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Id3Tag tag;
        // A tag that is found replaces or clears this marker, even when it holds no title; a file
        // without a readable tag leaves it.
        tag.title = "keep";
        ASSERT_EQ(V2(row.file, tag), row.found);
        EXPECT_EQ(tag.title, row.title);
        EXPECT_EQ(tag.artist, row.artist);
        EXPECT_EQ(tag.album, row.album);
        EXPECT_EQ(tag.year, row.year);
        EXPECT_EQ(tag.genre, row.genre);
        EXPECT_EQ(tag.comment, row.comment);
    }
}

TEST(Mp3Reader, SeekFramesChainTagsAndNeverLoop)
{
    // The first tag names a second one 5 bytes after its end; that one is an
    // update tag (2.4 extended header, flag 0x40) and keeps the first's title.
    const QByteArray second = Tag(4, 0x40, Syncsafe(6) + B({1, 0x40}) + Frame4("TPE1", Text("Second")));
    const QByteArray first = Tag(4, 0, Frame4("TIT2", Text("First")) + Frame4("SEEK", BE32(5)));
    Id3Tag tag;
    ASSERT_TRUE(V2(first + QByteArray(5, '\0') + second, tag));
    EXPECT_EQ(tag.title, "First");
    EXPECT_EQ(tag.artist, "Second");

    // A SEEK back to the tag itself cannot move forward: one pass, no hang.
    Bytes self(Tag(4, 0, Frame4("TIT2", Text("Loop")) + QByteArray("SEEK") + Syncsafe(4) + B({0, 0}) + BE32(0xFFFFFFFF)));
    Id3Tag once;
    EXPECT_TRUE(ReadID3v2(self.buffer, once));
    EXPECT_EQ(once.title, "Loop");
}

TEST(Mp3Reader, DamagedTagsGiveWhatTheyHold)
{
    struct Row {
        const char *name;
        QByteArray file;
        QString title;
    };
    // An empty frame must still move the reader on by its ten header bytes, or the first TXXX
    // would never be passed. A flag can promise more than the frame holds: 0x41 needs five prefix
    // bytes where only two exist, so the title is empty. A tag size of 0xFFFFFFFF has high bits
    // set and so cannot be syncsafe; like the size of 100000, it is limited by what the file
    // holds.
    const Row rows[] = {
        // Frame sizes that would run past the tag (or wrap if read signed) end the frames.
        {"frame size 0xFFFFFFFF", Tag(3, 0, Frame3("TIT2", Text("ok")) + QByteArray("TPE1") + BE32(0xFFFFFFFF) + B({0, 0, 'x'})), "ok"},
        {"frame size 0x80000000", Tag(3, 0, Frame3("TIT2", Text("ok")) + QByteArray("TPE1") + BE32(0x80000000) + B({0, 0})), "ok"},
        {"v2.2 frame past the end", Tag(2, 0, Frame2("TT2", Text("ok")) + QByteArray("TP1") + B({0xFF, 0xFF, 0xFF, 0})), "ok"},
        // A tag that claims more than the file holds: the frames present still count.
        {"tag size past the end", QByteArray("ID3") + B({3, 0, 0}) + Syncsafe(100000) + Frame3("TIT2", Text("cut")), "cut"},
        {"plain tag size 0xFFFFFFFF", QByteArray("ID3") + B({3, 0, 0}) + BE32(0xFFFFFFFF) + Frame3("TIT2", Text("big")), "big"},
        {"zero-size frames advance", Tag(3, 0, Frame3("TXXX", "") + Frame3("TXXX", "") + Frame3("TIT2", Text("z"))), "z"},
        {"extended header larger than the tag", Tag(3, 0x40, BE32(0xFFFFFFF0) + QByteArray(6, '\0') + Frame3("TIT2", Text("e"))), ""},
        {"grouping byte on an empty frame", Tag(3, 0, Frame3("TIT2", "", 0x20)), ""},
        {"data length prefix longer than the frame", Tag(4, 0, Frame4("TIT2", B({0, 1}), 0x41)), ""},
        {"truncated header", QByteArray("ID3\x03"), ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Id3Tag tag;
        V2(row.file, tag);
        EXPECT_EQ(tag.title, row.title);
        Mp3Info info;
        Info(row.file, info); // must not crash or hang either
    }
}

TEST(Mp3Reader, UtilityRoutines)
{
    const unsigned char safe[] = {0x00, 0x00, 0x02, 0x01};
    const unsigned char unsafe[] = {0x00, 0x00, 0x02, 0x81};
    // Seven bits per byte give (2 << 7) + 1 = 0x101, a plain reading 0x201. The last byte of
    // unsafe, 0x81, has its high bit set, so the number is read plainly even when syncsafe is
    // asked for.
    EXPECT_EQ(ReadBigEndianInt(safe, true), 0x101u);
    EXPECT_EQ(ReadBigEndianInt(safe, false), 0x201u);
    EXPECT_EQ(ReadBigEndianInt(unsafe, true), 0x281u);
    EXPECT_TRUE(IsFrameId(std::string_view("TIT2")));
    // A three-letter 2.2 id is filled up to four characters with a zero; the explicit length keeps
    // that zero in the view.
    EXPECT_TRUE(IsFrameId(std::string_view("COM\0", 4)));
    EXPECT_FALSE(IsFrameId(std::string_view("tit2")));
    EXPECT_FALSE(IsFrameId(std::string_view("TI 2")));

    struct Row {
        QByteArray in;
        QByteArray out;
    };
    const Row rows[] = {
        {B({0xFF, 0x00, 0xE0}), B({0xFF, 0xE0})},
        {B({0xFF, 0x00}), B({0xFF})},          // a pair at the very end
        {B({0xFF, 0x00, 0x00}), B({0xFF, 0x00})}, // only one 00 goes
        {B({0x00, 0xFF}), B({0x00, 0xFF})},
    };
    for (const Row &row : rows) {
        QByteArray buf = row.in;
        // The bytes move up in place and the count of removed ones is returned, while buf keeps
        // its old size, so the leftover tail is cut before comparing. FF 00 E0 returns 1 and
        // leaves two bytes.
        const std::size_t removed = RemoveUnsync(buf.data(), std::size_t(buf.size()));
        EXPECT_EQ(buf.left(buf.size() - qsizetype(removed)), row.out);
    }
}

// Files made by real encoders and taggers.
TEST(Mp3Reader, EncodedFiles)
{
    TAMSO_REQUIRE_TOOL("ffmpeg");
    TAMSO_REQUIRE_TOOL("id3v2");
    QTemporaryDir dir;
    const QString cbr = dir.filePath("cbr.mp3");
    const QString vbr = dir.filePath("vbr.mp3");
    const QString v1 = dir.filePath("v1.mp3");
    // Shared input for the three encodings: ten seconds of a stereo tone. The options for the
    // output and its path are appended for each file.
    const QStringList sine = {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=10:sample_rate=44100", "-ac", "2"};
    ASSERT_TRUE(test::RunTool("ffmpeg", sine + QStringList{"-c:a", "libmp3lame", "-b:a", "128k", "-id3v2_version", "3",
                                                           "-metadata", "title=Cbr Title", "-metadata", "artist=Cbr Artist",
                                                           "-metadata", "album=Cbr Album", cbr}));
    ASSERT_TRUE(test::RunTool("ffmpeg", sine + QStringList{"-c:a", "libmp3lame", "-q:a", "4", "-id3v2_version", "4", "-metadata",
                                                           QString::fromUtf8("title=\u00dcber \u65e5"), "-metadata", "genre=Jazz", vbr}));
    // Without a Xing header, bitrate and duration have to come from the frame header and the file
    // length.
    ASSERT_TRUE(test::RunTool("ffmpeg", sine + QStringList{"-c:a", "libmp3lame", "-b:a", "64k", "-write_xing", "0",
                                                           "-id3v2_version", "0", v1}));
    // Changes the finished file in place, so it must come after the encoding. Option -1 writes a
    // version 1 tag only, and the track number makes it version 1.1, hence the expected state 1.
    ASSERT_TRUE(test::RunTool("id3v2", {"-1", "-t", "V1 Title", "-a", "V1 Artist", "-A", "V1 Album", "-T", "7", "-g", "17", v1}));

    struct Row {
        QString path;
        bool vbr;
        int bitrate;
        int duration;
        int id3v1;
        int id3v2;
        QString title, artist, album, durationText;
    };
    // A bitrate of -1 is not compared, because the average of a quality-based encoding depends on
    // the encoder. In the two tag columns -1 is a real expectation: no such tag.
    const Row rows[] = {
        // An Info header counts like Xing: the counts come from it.
        {cbr, true, 128, 10, -1, 3, "Cbr Title", "Cbr Artist", "Cbr Album", "00:00:10"},
        {vbr, true, -1, 10, -1, 4, QString::fromUtf8("\u00dcber \u65e5"), "", "", "00:00:10"},
        {v1, false, 64, 10, 1, -1, "V1 Title", "V1 Artist", "V1 Album", "00:00:10"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        Mp3Info info;
        ASSERT_TRUE(GetMP3Info(row.path, info));
        EXPECT_EQ(info.versionLayer, "version 1 layer 3");
        EXPECT_EQ(info.sampleRate, 44100);
        EXPECT_EQ(info.variableBitrate, row.vbr);
        if (row.bitrate >= 0) {
            EXPECT_EQ(info.bitrate, row.bitrate);
        }
        EXPECT_EQ(info.duration, row.duration);
        EXPECT_EQ(info.id3v1State, row.id3v1);
        EXPECT_EQ(info.id3v2Version, row.id3v2);
        // The texts must come from whichever tag a file has: v1.mp3 has only an ID3v1 tag, the
        // other two only an ID3v2 tag.
        const Mp3Details details = ReadMp3Details(row.path);
        EXPECT_TRUE(details.valid);
        EXPECT_EQ(details.title, row.title);
        EXPECT_EQ(details.artist, row.artist);
        EXPECT_EQ(details.album, row.album);
        EXPECT_EQ(details.duration, row.durationText);
    }
    Id3Tag tag;
    ASSERT_TRUE(ReadID3v1(v1, tag));
    EXPECT_EQ(tag.track, "7");
    EXPECT_EQ(tag.genre, "Rock");
    // The tag filled by the ID3v1 read is passed in again, so Jazz also shows that the earlier
    // Rock was replaced.
    ASSERT_TRUE(ReadID3v2(vbr, tag));
    EXPECT_EQ(tag.genre, "Jazz");

    EXPECT_FALSE(ReadMp3Details(dir.filePath("missing.mp3")).valid);
}
