/*
 * Works out playing time, bitrate and tag texts of MPEG audio files by reading small pieces of a
 * device at absolute offsets. GetMP3Info steps over a leading ID3v2 tag, looks for the first frame
 * sync, and takes the time from a Xing, Info or VBRI header or else from the bitrate and the file
 * size. The tag readers share one path: ParseTag walks the frames, StoreFrame picks the field, and
 * DecodeFrameText and DecodeTagText turn bytes into text. ReadMp3Details joins both halves and
 * asks for tags only when a frame was found. Path overloads open the file through WithFile and
 * call the device versions; no state is kept between calls except the genre table.
 */
#include "scan/readers/mp3_reader.h"

#include "scan/readers/media_info.h"
#include "platform/text_codec.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// Format notes.
//
// MPEG audio frame header, 4 bytes: 11 sync bits, version (2 bits: 0 MPEG-2.5,
// 1 reserved, 2 MPEG-2, 3 MPEG-1), layer (2 bits: 1 III, 2 II, 3 I, 0
// reserved), protection bit (0 = CRC follows), bitrate index (4 bits),
// sample-rate index (2 bits), padding, private, channel mode (2 bits),
// mode extension, copyright, original, emphasis (2 bits).
//
// A Xing or Info header sits in the first frame right after the side
// information; a VBRI header at a fixed 32 bytes after the header.  Both give
// the number of frames and the number of stream bytes.
//
// ID3v2 sizes are "syncsafe" (7 bits a byte) from version 2.4 on and in the
// tag header of every version; many writers got that wrong, so a size with a
// top bit set is taken as a plain number, and a 2.4 frame size that does not
// land on the next frame id is tried again as a plain number.
//
// Every size in a tag comes from the file: all sizes are unsigned 64-bit here,
// bounded by the bytes that remain, and every loop moves forward.

namespace tamso {

namespace {

// A tag body is read into memory whole (unsynchronisation works over all of
// it); beyond this it is cut, so that a damaged size on a huge file cannot ask
// for gigabytes.  Real tags with large cover pictures stay well below.
constexpr uint64_t kMaxTagBytes = 64u << 20;
// The frame search reads the file in chunks: a small first one, as the
// first frame normally follows the tag at once, then larger ones.
constexpr std::size_t kFirstSearchChunk = 4 * 1024;
constexpr std::size_t kSearchChunk = 64 * 1024;

// Bitrates in kbit/s, indexed by the four-bit field of the frame header. Index 0 (free format) and
// index 15 (not allowed) both hold 0, which GetMP3Info takes as unknown.
constexpr std::array<int, 16> kBitrateV1L1 = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
constexpr std::array<int, 16> kBitrateV1L2 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr std::array<int, 16> kBitrateV1L3 = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr std::array<int, 16> kBitrateV2L1 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
// Shared by layers II and III of both MPEG-2 and MPEG-2.5.
constexpr std::array<int, 16> kBitrateV2L23 = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
// MPEG-1 rates in Hz; GetMP3Info halves them for MPEG-2 and quarters them for MPEG-2.5, so 44100
// becomes 22050 or 11025. The reserved index gives 0, which must be tested before dividing by it.
constexpr std::array<int, 4> kSampleRates = {44100, 48000, 32000, 0};
constexpr std::array<const char *, 4> kChannelModes = {"Stereo", "Joint stereo", "Dual channel", "Mono"};

// The position in this list is the genre number stored in files, counted from 0, so 17 is Rock and
// 147 is SynthPop. Entries must not be reordered, removed or respelled with a '#', which is the
// separator.
const char *const kGenreText =
    "Blues#Classic Rock#Country#Dance#Disco#Funk#Grunge#Hip-Hop#Jazz#Metal#"
    "New Age#Oldies#Other#Pop#R&B#Rap#Reggae#Rock#Techno#Industrial#"
    "Alternative#Ska#Death Metal#Pranks#Soundtrack#Euro-Techno#Ambient#Trip-Hop#Vocal#Jazz+Funk#"
    "Fusion#Trance#Classical#Instrumental#Acid#House#Game#Sound Clip#Gospel#Noise#"
    "Alt. Rock#Bass#Soul#Punk#Space#Meditative#Instrumental Pop#Instrumental Rock#Ethnic#Gothic#"
    "Darkwave#Techno-Industrial#Electronic#Pop-Folk#Eurodance#Dream#Southern Rock#Comedy#Cult#Gangsta#"
    "Top 40#Christian Rap#Pop/Funk#Jungle#Native American#Cabaret#New Wave#Psychadelic#Rave#Showtunes#"
    "Trailer#Lo-Fi#Tribal#Acid Punk#Acid Jazz#Polka#Retro#Musical#Rock & Roll#Hard Rock#"
    "Folk#Folk-Rock#National Folk#Swing#Fast Fusion#Bebob#Latin#Revival#Celtic#Bluegrass#"
    "Avantgarde#Gothic Rock#Progressive Rock#Psychedelic Rock#Symphonic Rock#Slow Rock#Big Band#Chorus#Easy Listening#Acoustic#"
    "Humour#Speech#Chanson#Opera#Chamber Music#Sonata#Symphony#Booty Bass#Primus#Porn Groove#"
    "Satire#Slow Jam#Club#Tango#Samba#Folklore#Ballad#Power Ballad#Rhythmic Soul#Freestyle#"
    "Duet#Punk Rock#Drum Solo#A capella#Euro-House#Dance Hall#Goa#Drum & Bass#Club-House#Hardcore#"
    "Terror#Indie#BritPop#Negerpunk#Polsk Punk#Beat#Christian Gangsta#Heavy Metal#Black Metal#Crossover#"
    "Contemporary C#Christian Rock#Merengue#Salsa#Thrash Metal#Anime#JPop#SynthPop";

const QStringList &GenreTable()
{
    // Split once, on the first call; later calls share the same list.
    static const QStringList table = QString::fromLatin1(kGenreText).split(QLatin1Char('#'));
    return table;
}

// Reads up to n bytes at pos; returns the number read (0 on any failure).
std::size_t ReadAt(QIODevice &file, uint64_t pos, char *buf, std::size_t n)
{
    const qint64 size = file.size();
    // Seeking on each call makes reads independent of where an earlier one left the device. The
    // range test comes first, so the cast to a signed offset cannot overflow.
    if (size < 0 || pos >= static_cast<uint64_t>(size) || !file.seek(static_cast<qint64>(pos)))
        return 0;
    std::size_t got = 0;
    // A device may hand over less than was asked for, so reading goes on until the buffer is full
    // or nothing more comes. The count can still be short at the end of the file, which is why
    // callers compare it with the length they need.
    while (got < n) {
        const qint64 r = file.read(buf + got, static_cast<qint64>(n - got));
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

uint64_t FileSize(QIODevice &file)
{
    const qint64 size = file.size();
    // An empty device and a negative size both become 0, so callers can do unsigned arithmetic
    // after a single minimum-size test.
    return size > 0 ? static_cast<uint64_t>(size) : 0;
}

// Round to nearest, halves to even, into a 32-bit field; values that cannot
// be a time or rate (NaN, infinite, out of range) give 0.
int32_t RoundToInt32(double value)
{
    if (!std::isfinite(value))
        return 0;
    // nearbyint follows the current rounding mode, by default nearest with halves to even: 2.5
    // gives 2 and 3.5 gives 4. The range is tested on the rounded value, as casting a double that
    // does not fit is undefined.
    const double r = std::nearbyint(value);
    if (r < 0 || r > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(r);
}

// Plain char may be signed; without this view a byte such as 0xFF would be extended to a negative
// number in the shifts and comparisons.
const unsigned char *U(const char *p) { return reinterpret_cast<const unsigned char *>(p); }

// The caller must have made sure that four bytes are there.
uint32_t BigEndian32(const char *p)
{
    const unsigned char *b = U(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

QString FixLineBreaks(QString text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    // Carriage returns go first, so that an existing CR LF pair comes out as one CR LF and does
    // not gain a second CR.
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// Cuts single-byte text before decoding; text without a NUL is used to its end, since a terminator
// is optional.
std::string_view UpToNul(std::string_view bytes, bool stopAtNul)
{
    if (!stopAtNul)
        return bytes;
    const std::size_t nul = bytes.find('\0');
    return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

QString DecodeUtf16(std::string_view bytes, bool bigEndian, bool stopAtNul)
{
    QString text;
    // An odd byte at the end is dropped by the division. Units are copied one by one, and
    // surrogate pairs survive because QString holds UTF-16 too.
    const std::size_t units = bytes.size() / 2;
    text.reserve(static_cast<qsizetype>(units));
    for (std::size_t i = 0; i < units; ++i) {
        const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
        const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
        const char16_t unit = static_cast<char16_t>((hi << 8) | lo);
        if (unit == 0 && stopAtNul)
            break;
        text.append(QChar(unit));
    }
    return text;
}

// Where the text after an ID3 description starts: past its terminator, one
// NUL for single-byte encodings, two NULs on an even offset for UTF-16.
std::size_t SkipDescription(std::string_view bytes, int encoding)
{
    if (encoding == 1 || encoding == 2) {
        // Stepping by two keeps to whole characters. In little-endian 41 00 00 00 the pair at
        // offset 1 is also two NULs, but it straddles the letter and the terminator; the match at
        // offset 2 gives the right start, 4.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (bytes[i] == '\0' && bytes[i + 1] == '\0')
                return i + 2;
        // Without a terminator the whole rest counts as description, and the text after it is
        // empty.
        return bytes.size();
    }
    const std::size_t nul = bytes.find('\0');
    return nul == std::string_view::npos ? bytes.size() : nul + 1;
}

// Both offsets are inclusive positions in the 128-byte block: 3 to 32 is the 30-byte title. The
// field ends at the first NUL or at its full width, and is then trimmed of spaces at both ends.
QString Id3v1Field(const char *block, std::size_t from, std::size_t to)
{
    QString text = DecodeTagText(std::string_view(block + from, to - from + 1), 0, true);
    // Only spaces are padding here; other characters belong to the text.
    qsizetype begin = 0, end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// Points into the given tag, so the result is valid only as long as that tag; null means the frame
// has no field here and is ignored.
QString *FieldOf(Id3Tag &tag, std::string_view id)
{
    struct Map {
        const char *a;
        const char *b;
        QString Id3Tag::*field;
    };
    // Pairs the three-letter id of version 2.2 with the four-letter id of later versions. Pointers
    // to members keep the table independent of any one tag, so a single static copy serves all
    // calls.
    static const Map kMap[] = {
        {"TP1", "TPE1", &Id3Tag::artist},        {"TAL", "TALB", &Id3Tag::album},
        {"TT2", "TIT2", &Id3Tag::title},         {"TRK", "TRCK", &Id3Tag::track},
        {"TYE", "TYER", &Id3Tag::year},          {"TCO", "TCON", &Id3Tag::genre},
        {"COM", "COMM", &Id3Tag::comment},       {"TEN", "TENC", &Id3Tag::encodedBy},
        {"WXX", "WXXX", &Id3Tag::url},           {"TCR", "TCOP", &Id3Tag::copyright},
        {"TOA", "TOPE", &Id3Tag::originalArtist}, {"TCM", "TCOM", &Id3Tag::composer},
    };
    if (id == "COM ")
        return &tag.comment;
    for (const Map &m : kMap)
        if (id == m.a || id == m.b)
            return &(tag.*(m.field));
    return nullptr;
}

// What ParseTag found: next is the absolute offset named by a SEEK frame, -1 when there is none;
// version stays 0 when the header was not accepted, and the tag is then untouched.
struct ParseResult {
    int64_t next = -1;
    int version = 0;
};

// Stores one frame's text in its field; SEEK sets the next tag's offset.
void StoreFrame(Id3Tag &tag, std::string_view id, std::string_view data, uint64_t seekBase, ParseResult &result)
{
    if (id == "SEEK") {
        if (data.size() >= 4) {
            const uint64_t next = seekBase + BigEndian32(data.data());
            // The offset is handed on as a signed number with -1 for none, so a sum beyond the
            // signed range is dropped.
            if (next <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                result.next = static_cast<int64_t>(next);
        }
        return;
    }
    if (id == "TDRC") {
        // A TDRC time stamp begins with the year, so 2004-05-17 is stored as 2004.
        tag.year = DecodeFrameText(data, id).left(4);
        return;
    }
    QString *field = FieldOf(tag, id);
    if (!field)
        return;
    // A later frame with the same id replaces the text of an earlier one. Only genre texts go
    // through the number lookup.
    const QString text = DecodeFrameText(data, id);
    *field = (id == "TCO" || id == "TCON") ? ParseGenreText(text) : text;
}

// Parses one tag whose header starts at offset. The "ID3" mark is not tested here; the caller has
// to know that a tag begins there.
ParseResult ParseTag(QIODevice &file, uint64_t offset, Id3Tag &tag)
{
    ParseResult result;
    char header[10];
    if (ReadAt(file, offset, header, 10) != 10)
        return result;
    const int version = static_cast<unsigned char>(header[3]);
    // Nothing is cleared before this test, so an unknown version leaves the fields of an earlier
    // tag as they were.
    if (version < 2 || version > 4)
        return result;
    result.version = version;
    const auto flags = static_cast<unsigned char>(header[5]);
    const bool unsync = flags & 0x80;
    const bool extended = (flags & 0x40) && version >= 3;
    uint64_t tagLength = ReadBigEndianInt(U(header + 6), true);
    uint64_t footerLength = 0;
    if ((flags & 0x10) && version == 4) {
        footerLength = 10;
        // The header's size leaves out the footer. Adding it here puts seekBase behind the footer,
        // and the footer is taken off again before the 2.4 frames are walked.
        tagLength += 10;
    }
    // A SEEK offset counts from the end of this tag as its header says,
    // whatever part of it the file really holds.
    const uint64_t seekBase = offset + 10 + tagLength;

    const uint64_t size = FileSize(file);
    const uint64_t available = size > offset + 10 ? size - offset - 10 : 0;
    // Takes the smallest of the stated size, what the file holds and the memory limit. From here
    // on only the bytes really read count, so a cut tag still gives its leading frames.
    const uint64_t toRead = std::min({tagLength, available, kMaxTagBytes});
    std::vector<char> body(static_cast<std::size_t>(toRead));
    const std::size_t got = toRead ? ReadAt(file, offset + 10, body.data(), body.size()) : 0;
    uint64_t length = got;
    // Versions 2.2 and 2.3 apply unsynchronisation to the whole tag, so the zeros must go before
    // any size inside it is used. Version 2.4 does it frame by frame, with sizes that still count
    // the added zeros, and is undone in the frame loop.
    if ((version == 2 || version == 3) && unsync)
        length -= RemoveUnsync(body.data(), static_cast<std::size_t>(length));

    uint64_t p = 0;
    bool update = false;
    if (extended && length >= 6) {
        if (version == 3) {
            // In 2.3 the extended header's size leaves out its own four bytes: 6 means the frames
            // start at 10. In 2.4 the size covers the whole extended header, so it is the start
            // itself. A start beyond the body simply ends the frame loop at once.
            p = uint64_t(BigEndian32(body.data())) + 4;
        } else {
            p = ReadBigEndianInt(U(body.data()), true);
            update = static_cast<unsigned char>(body[5]) & 0x40;
        }
    }
    // A 2.4 tag marked as an update only replaces the fields it carries; this matters when a SEEK
    // leads from one tag to the next.
    if (!update)
        ClearTag(tag);

    const char *data = body.data();
    if (version == 2) {
        // Version 2.2 frame headers are six bytes: a three-letter id and a three-byte size, with
        // no flags.
        while (p + 6 <= length) {
            const std::string_view id(data + p, 3);
            const uint64_t s = (uint64_t(U(data + p)[3]) << 16) | (uint64_t(U(data + p)[4]) << 8) | U(data + p)[5];
            p += 6;
            // Zero bytes in place of an id are the padding after the last frame. The size is
            // compared with what remains rather than added to p, and the walk stops at a frame
            // that would run past the end.
            if (id == std::string_view("\0\0\0", 3) || s > length - p)
                break;
            StoreFrame(tag, id, std::string_view(data + p, s), seekBase, result);
            p += s;
        }
        return result;
    }

    const uint64_t end = length > footerLength ? length - footerLength : 0;
    std::vector<char> frame;
    while (p + 10 <= end) {
        const std::string_view id(data + p, 4);
        uint64_t s = ReadBigEndianInt(U(data + p + 4), version == 4);
        const auto formatFlags = static_cast<unsigned char>(data[p + 9]);
        p += 10;
        if (id == std::string_view("\0\0\0\0", 4) || s > end - p)
            break;
        // Checks the size by what follows the frame. Bytes 00 00 01 00 read as syncsafe give 128;
        // if no id or padding starts there, the plain reading 256 is used instead. The size field
        // is six bytes back because p already stands behind the ten-byte header. With fewer than
        // four bytes left there is nothing to test, and the first reading stands. For 2.3 both
        // readings are the same.
        if (end - p - s >= 4 && !IsFrameId(std::string_view(data + p + s, 4))) {
            s = BigEndian32(data + p - 6);
            if (s > end - p)
                break;
        }
        std::string_view payload(data + p, s);
        bool skipText = false;
        if (version == 3) {
            // Compressed or encrypted frames cannot be read as text. A grouped frame has one extra
            // byte before its content.
            if (formatFlags & 0xC0)
                skipText = true;
            else if ((formatFlags & 0x20) && !payload.empty())
                payload.remove_prefix(1);
        } else {
            if (formatFlags & 0x0C) {
                skipText = true;
            } else {
                // Bytes ahead of the text in 2.4: one for the group and four for the data length
                // indicator. They are removed after the unsynchronisation is undone.
                std::size_t prefix = ((formatFlags & 0x40) ? 1 : 0) + ((formatFlags & 0x01) ? 4 : 0);
                if ((formatFlags & 0x02) || unsync) {
                    // Works on a copy, as RemoveUnsync writes in place and the body must keep its
                    // layout for the frames that follow. The view points into that buffer, which
                    // therefore lives outside the loop.
                    frame.assign(payload.begin(), payload.end());
                    const std::size_t kept = frame.size() - RemoveUnsync(frame.data(), frame.size());
                    payload = std::string_view(frame.data(), kept);
                }
                payload.remove_prefix(std::min(prefix, payload.size()));
            }
        }
        // An unreadable frame empties its field, so that in an update tag the old text does not
        // pass for the new one.
        if (!skipText)
            StoreFrame(tag, id, payload, seekBase, result);
        else if (QString *field = FieldOf(tag, id))
            field->clear();
        // Moves by the size in the file, not by the payload length, which may have shrunk above.
        p += s;
    }
    return result;
}

// Opens the file for the length of one call; fn must not keep the device. If it cannot be opened,
// the result is a default value: false, or details that are not valid.
template <typename Fn>
auto WithFile(const QString &path, Fn fn) -> decltype(fn(std::declval<QIODevice &>()))
{
    QFile file(path);
    // Unbuffered: the readers ask for a few small chunks at scattered places,
    // and a buffered device would read ahead 16 KB at each of them.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return fn(file);
}

} // namespace

uint32_t ReadBigEndianInt(const unsigned char *b, bool syncsafe)
{
    // Syncsafe bytes 00 00 02 01 give 2 * 128 + 1 = 257, where the plain reading gives 513. A top
    // bit in any of the four bytes rules syncsafe out and selects the plain reading.
    if (syncsafe && !((b[0] | b[1] | b[2] | b[3]) & 0x80))
        return (uint32_t(b[0]) << 21) | (uint32_t(b[1]) << 14) | (uint32_t(b[2]) << 7) | b[3];
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

bool IsFrameId(std::string_view id)
{
    if (id.size() != 4)
        return false;
    // NUL is accepted because the last frame may be followed by padding; without it the size check
    // in ParseTag would reject correct sizes.
    return std::all_of(id.begin(), id.end(), [](char c) { return c == 0 || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Drops the zero that was put after each FF byte: FF 00 E0 becomes FF E0 and the result is 1, the
// number of bytes removed. It works in place, since the write position cannot pass the read
// position. Only one zero goes per FF, so FF 00 00 keeps its second zero.
std::size_t RemoveUnsync(char *bytes, std::size_t length)
{
    std::size_t out = 0;
    for (std::size_t in = 0; in < length; ++in) {
        bytes[out++] = bytes[in];
        if (static_cast<unsigned char>(bytes[in]) == 0xFF && in + 1 < length && bytes[in + 1] == 0)
            ++in;
    }
    return length - out;
}

QString GetGenreName(int number)
{
    const QStringList &table = GenreTable();
    if (number < 0 || number >= table.size())
        return {};
    return table.at(number);
}

// Resolves a genre number in parentheses: "(17)" and "(17)Rock" both give Rock. Text without
// parentheses, or with words inside them as in "Rock (live)", comes back unchanged. A number
// outside 0 to 147 gives an empty text.
QString ParseGenreText(const QString &text)
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close < open)
        return text;
    const QString inner = text.mid(open + 1, close - open - 1);
    if (inner == QLatin1String("RX"))
        return QStringLiteral("Remix");
    if (inner == QLatin1String("CR"))
        return QStringLiteral("Cover");
    bool numeric = false;
    const qlonglong number = inner.trimmed().toLongLong(&numeric);
    if (!numeric)
        return text;
    return (number >= 0 && number <= 147) ? GetGenreName(static_cast<int>(number)) : QString();
}

void ClearTag(Id3Tag &tag) { tag = Id3Tag{}; }

// Encoding is the ID3 byte: 1 is UTF-16 with a byte order mark, 2 is big-endian UTF-16. 0 and
// unknown values are read as Windows-1252, so a damaged byte still gives some text.
QString DecodeTagText(std::string_view bytes, int encoding, bool stopAtNul)
{
    QString text;
    switch (encoding) {
    case 1:
        if (bytes.size() >= 2 && U(bytes.data())[0] == 0xFE && U(bytes.data())[1] == 0xFF)
            text = DecodeUtf16(bytes.substr(2), true, stopAtNul);
        else if (bytes.size() >= 2 && U(bytes.data())[0] == 0xFF && U(bytes.data())[1] == 0xFE)
            text = DecodeUtf16(bytes.substr(2), false, stopAtNul);
        else // no mark: the order Windows writers used
            text = DecodeUtf16(bytes, false, stopAtNul);
        break;
    case 2:
        text = DecodeUtf16(bytes, true, stopAtNul);
        // This encoding should have no mark, but a leading one is dropped so that it does not show
        // up as an invisible first character.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        break;
    case 3:
        text = DecodeRecordText(UpToNul(bytes, stopAtNul));
        break;
    default:
        text = DecodeWindows1252(UpToNul(bytes, stopAtNul));
        break;
    }
    return FixLineBreaks(std::move(text));
}

QString DecodeFrameText(std::string_view data, std::string_view id)
{
    if (data.empty())
        return {};
    // StoreFrame handles SEEK before it gets here, so this branch serves direct callers, who get
    // the offset as a decimal number.
    if (id == "SEEK")
        return data.size() >= 4 ? QString::number(BigEndian32(data.data())) : QString();
    const int encoding = static_cast<unsigned char>(data[0]);
    if (!id.empty() && id[0] == 'T')
        return DecodeTagText(data.substr(1), encoding, true);
    if (id == "COMM" || id == "COM " || id == "COM") {
        // A comment starts with the encoding byte and a three-letter language, then a description
        // and the text. Only the text is returned.
        if (data.size() < 4)
            return {};
        const std::string_view described = data.substr(4);
        return DecodeTagText(described.substr(SkipDescription(described, encoding)), encoding, true);
    }
    if (id == "WXXX" || id == "WXX") {
        const std::string_view described = data.substr(1);
        // The description uses the frame's encoding, but the address after it is always
        // single-byte text, hence the fixed 0.
        return DecodeTagText(described.substr(SkipDescription(described, encoding)), 0, true);
    }
    return {};
}

// Length of the whole tag with its header, and its footer if there is one; 0 when no tag starts at
// offset. A stated size of 257 gives 267, or 277 with a footer.
uint64_t GetID3v2TagSize(QIODevice &file, uint64_t offset)
{
    char header[10];
    if (ReadAt(file, offset, header, 10) != 10 || std::memcmp(header, "ID3", 3) != 0)
        return 0;
    uint64_t size = 10 + uint64_t(ReadBigEndianInt(U(header + 6), true));
    if (static_cast<unsigned char>(header[3]) > 3 && (header[5] & 0x10))
        size += 10;
    return size;
}

int64_t ParseID3v2Tag(QIODevice &file, uint64_t offset, Id3Tag &tag) { return ParseTag(file, offset, tag).next; }

bool GetMP3Info(QIODevice &file, Mp3Info &info)
{
    const uint64_t size = FileSize(file);
    // Fewer than four bytes cannot hold a frame header. Info is left untouched in this case.
    if (size <= 3)
        return false;
    const uint64_t start = GetID3v2TagSize(file, 0);

    // The first position whose two bytes carry the eleven sync bits, with
    // four bytes of header left in the file.
    uint64_t framePos = 0;
    bool synced = false;
    std::unique_ptr<char[]> chunk(new char[kSearchChunk]);
    std::size_t chunkSize = kFirstSearchChunk;
    for (uint64_t pos = start; pos + 4 <= size && !synced;) {
        const std::size_t got = ReadAt(file, pos, chunk.get(), chunkSize);
        if (got < 2)
            break;
        const uint64_t lastStart = size - 4; // positions beyond cannot hold a header
        // Keeps i + 1 inside the chunk and the whole four-byte header inside the file. The loop
        // condition guarantees pos <= lastStart, so the subtraction cannot wrap.
        const std::size_t limit = static_cast<std::size_t>(std::min<uint64_t>(got - 1, lastStart - pos + 1));
        for (std::size_t i = 0; i < limit; ++i) {
            const void *ff = std::memchr(chunk.get() + i, 0xFF, limit - i);
            if (!ff)
                break;
            i = static_cast<std::size_t>(static_cast<const char *>(ff) - chunk.get());
            // Values from 224 up have the top three bits set; with the 0xFF before them these make
            // the eleven sync bits.
            if (static_cast<unsigned char>(chunk.get()[i + 1]) > 223) {
                framePos = pos + i;
                synced = true;
                break;
            }
        }
        // ReadAt comes back short only at the end of the file or on a failed read, so there is
        // nothing more to search.
        if (got < chunkSize)
            break;
        // With 4096 bytes read at 0, the next read starts at 4095, so a pair split between two
        // chunks is still seen.
        pos += got - 1; // the last byte may start a sync pair
        chunkSize = kSearchChunk;
    }

    bool found = false;
    unsigned char h[4];
    if (synced && ReadAt(file, framePos, reinterpret_cast<char *>(h), 4) == 4) {
        const int versionBits = (h[1] >> 3) & 3;
        const int layerBits = (h[1] >> 1) & 3;
        // Reserved values mean this is not a usable header. Then the stream fields stay as the
        // caller passed them, but the tag states and file size below are still filled in.
        if (versionBits != 1 && layerBits != 0) {
            found = true;
            const bool mpeg1 = versionBits == 3;
            const int layer = 4 - layerBits;
            info.versionLayer = QStringLiteral("version %1 layer %2")
                                    .arg(mpeg1 ? QStringLiteral("1") : versionBits == 2 ? QStringLiteral("2") : QStringLiteral("2.5"))
                                    .arg(layer);
            const int samplesPerFrame = layer == 1 ? 384 : (layer == 2 || mpeg1) ? 1152 : 576;
            int sampleRate = kSampleRates[(h[2] >> 2) & 3];
            if (versionBits == 2)
                sampleRate /= 2;
            else if (versionBits == 0)
                sampleRate /= 4;
            info.sampleRate = sampleRate;
            info.crcProtected = !(h[1] & 1);
            const int mode = (h[3] >> 6) & 3;
            info.channelMode = QString::fromLatin1(kChannelModes[mode]);
            info.copyright = h[3] & 0x08;
            info.original = h[3] & 0x04;
            info.emphasis = (h[3] & 0x03) != 0;

            uint32_t frames = 0;
            uint32_t streamBytes = 0;
            // The side information is shorter for mono and for the lower versions. In MPEG-1
            // stereo the Xing header thus starts 4 + 32 = 36 bytes into the frame.
            const int sideInfo = mpeg1 ? (mode == 3 ? 17 : 32) : (mode == 3 ? 9 : 17);
            char xing[16];
            // Layout: the mark, four flag bytes, the frame count at 8 and the byte count at 12.
            // Flag bit 0 says the frame count is present, bit 1 the byte count; without bit 0 the
            // header is not used.
            if (ReadAt(file, framePos + 4 + sideInfo, xing, 16) == 16
                && (std::memcmp(xing, "Xing", 4) == 0 || std::memcmp(xing, "Info", 4) == 0) && (xing[7] & 1)) {
                frames = BigEndian32(xing + 8);
                if (xing[7] & 2)
                    streamBytes = BigEndian32(xing + 12);
            }
            char vbri[18];
            if (ReadAt(file, framePos + 36, vbri, 18) == 18 && std::memcmp(vbri, "VBRI", 4) == 0) {
                streamBytes = BigEndian32(vbri + 10);
                frames = BigEndian32(vbri + 14);
            }

            // Both counts are needed; if either is 0 the bitrate of the first frame is used
            // instead.
            if (frames != 0 && streamBytes != 0) {
                info.variableBitrate = true;
                // A reserved sample-rate index leaves both unknown (0).
                if (sampleRate > 0) {
                    // Bytes per frame, divided by samples and multiplied by the rate, are bytes
                    // per second; 125 of them make one kbit/s. With 1000 frames, 417959 bytes,
                    // 1152 samples and 44100 Hz this gives 128 kbit/s, and the duration below is
                    // 26.12, stored as 26 seconds.
                    info.bitrate = RoundToInt32(double(streamBytes) / frames / samplesPerFrame / 125.0 * sampleRate);
                    info.duration = RoundToInt32(double(frames) / sampleRate * samplesPerFrame);
                } else {
                    info.bitrate = 0;
                    info.duration = 0;
                }
            } else {
                info.variableBitrate = false;
                const int index = h[2] >> 4;
                const std::array<int, 16> &table = mpeg1 ? (layer == 1 ? kBitrateV1L1 : layer == 2 ? kBitrateV1L2 : kBitrateV1L3)
                                                         : (layer == 1 ? kBitrateV2L1 : kBitrateV2L23);
                // At a constant 128 kbit/s a second takes 128 * 125 = 16000 bytes, so 4,800,000
                // bytes from the first frame to the end of the file last 300 seconds.
                info.bitrate = table[index];
                // Free format and the bad index give no bitrate, so no time.
                info.duration = info.bitrate > 0 ? RoundToInt32(double(size - framePos) / (info.bitrate * 125.0)) : 0;
            }
        }
    }

    // -1 means no ID3v1 tag, 0 the plain form and 1 the form with a track number, told by a zero
    // at byte 125 and a non-zero byte after it.
    info.id3v1State = -1;
    if (size >= 128) {
        char v1[128];
        if (ReadAt(file, size - 128, v1, 128) == 128 && std::memcmp(v1, "TAG", 3) == 0)
            info.id3v1State = (v1[125] == 0 && v1[126] != 0) ? 1 : 0;
    }
    char head[10];
    info.id3v2Version = (ReadAt(file, 0, head, 10) == 10 && std::memcmp(head, "ID3", 3) == 0) ? static_cast<unsigned char>(head[3]) : -1;
    info.fileSize = static_cast<int64_t>(size);
    return found;
}

bool GetMP3Info(const QString &path, Mp3Info &info)
{
    return WithFile(path, [&](QIODevice &f) { return GetMP3Info(f, info); });
}

// The tag is cleared only after the mark was found, so a false result leaves the caller's fields
// alone.
bool ReadID3v1(QIODevice &file, Id3Tag &tag)
{
    const uint64_t size = FileSize(file);
    char block[128];
    if (size < 128 || ReadAt(file, size - 128, block, 128) != 128 || std::memcmp(block, "TAG", 3) != 0)
        return false;
    ClearTag(tag);
    tag.title = Id3v1Field(block, 3, 32);
    tag.artist = Id3v1Field(block, 33, 62);
    tag.album = Id3v1Field(block, 63, 92);
    tag.year = Id3v1Field(block, 93, 96);
    // With a track number the comment gives up its last two bytes, the zero and the number, and is
    // 28 bytes long instead of 30.
    if (block[125] == 0 && block[126] != 0) {
        tag.comment = Id3v1Field(block, 97, 124);
        tag.track = QString::number(static_cast<unsigned char>(block[126]));
    } else {
        tag.comment = Id3v1Field(block, 97, 126);
    }
    tag.genre = GetGenreName(static_cast<unsigned char>(block[127]));
    return true;
}

bool ReadID3v1(const QString &path, Id3Tag &tag)
{
    return WithFile(path, [&](QIODevice &f) { return ReadID3v1(f, tag); });
}

// Follows tags from the start of the file along their SEEK frames. Only when none is accepted
// there does it look for a tag at the end, found through its footer.
bool ReadID3v2(QIODevice &file, Id3Tag &tag)
{
    bool found = false;
    uint64_t offset = 0;
    for (;;) {
        char magic[3];
        if (ReadAt(file, offset, magic, 3) != 3 || std::memcmp(magic, "ID3", 3) != 0)
            break;
        const ParseResult r = ParseTag(file, offset, tag);
        if (r.version >= 2 && r.version <= 4)
            found = true;
        // A SEEK that does not move forward would read the same tag again.
        if (r.next < 0 || static_cast<uint64_t>(r.next) <= offset)
            break;
        offset = static_cast<uint64_t>(r.next);
    }
    if (found)
        return true;

    const uint64_t size = FileSize(file);
    // An appended tag ends with a ten-byte footer, either at the very end or just before a
    // 128-byte ID3v1 tag, hence 10 and 138.
    uint64_t position = size >= 10 ? size - 10 : 0;
    char magic[3];
    if (size >= 128 && ReadAt(file, size - 128, magic, 3) == 3 && std::memcmp(magic, "TAG", 3) == 0)
        position = size >= 138 ? size - 138 : 0;
    char footer[10];
    if (ReadAt(file, position, footer, 10) == 10 && std::memcmp(footer, "3DI", 3) == 0) {
        // The footer repeats the header's size, which covers neither of the two. With the footer
        // at 5000 and a size of 1000, the header is at 5000 - 1010 = 3990.
        const uint64_t back = uint64_t(ReadBigEndianInt(U(footer + 6), true)) + 10;
        if (back <= position) {
            ParseTag(file, position - back, tag);
            found = true;
        }
    }
    return found;
}

bool ReadID3v2(const QString &path, Id3Tag &tag)
{
    return WithFile(path, [&](QIODevice &f) { return ReadID3v2(f, tag); });
}

// Details stay invalid and empty when no audio frame is found, even if the file has tags.
Mp3Details ReadMp3Details(QIODevice &file)
{
    Mp3Details details;
    Mp3Info info;
    if (!GetMP3Info(file, info))
        return details;
    details.valid = true;
    // The duration is in whole seconds; multiplying as a double avoids overflowing the 32-bit
    // field.
    details.duration = FormatMilliseconds(info.duration * 1000.0);
    Id3Tag tag;
    // ID3v1 takes precedence: when it is present, ID3v2 is not read at all and nothing is merged
    // from it. Without either tag the texts stay empty, but the details are still valid.
    if (ReadID3v1(file, tag) || ReadID3v2(file, tag)) {
        details.title = tag.title;
        details.artist = tag.artist;
        details.album = tag.album;
    }
    return details;
}

Mp3Details ReadMp3Details(const QString &path)
{
    return WithFile(path, [&](QIODevice &f) { return ReadMp3Details(f); });
}

} // namespace tamso
