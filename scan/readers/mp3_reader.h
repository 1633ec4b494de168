// MPEG audio timing and ID3 tags of MP3 files.
//
// GetMP3Info finds the first MPEG audio frame (after a leading ID3v2 tag) and
// works out the playing time from it and from a Xing, Info or VBRI header;
// ReadID3v1 and ReadID3v2 give the twelve text fields of the tags.  The file
// is read in small chunks, never whole: a scanned disc may hold a 4 GB file
// named .mp3, and one damaged file must cost a missing detail, never the scan.
//
// Each entry point comes in two forms: by path (what the scan calls) and over
// an open QIODevice (files and in-memory buffers alike, for tests and fuzzing).
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

class QIODevice;

namespace tamso {

struct Mp3Info {
    QString versionLayer;     // "version 1 layer 3", "version 2.5 layer 2", ...
    bool crcProtected = false;
    int32_t bitrate = 0;      // kbit/s; 0 when it cannot be known
    int32_t sampleRate = 0;   // Hz
    bool variableBitrate = false;
    QString channelMode;      // "Stereo", "Joint stereo", "Dual channel", "Mono"
    bool copyright = false;
    bool original = false;
    bool emphasis = false;
    int32_t duration = 0;     // whole seconds; 0 when it cannot be known
    int32_t id3v1State = -1;  // -1 none, 0 ID3v1, 1 ID3v1.1
    int32_t id3v2Version = -1; // -1 none, else the tag's major version
    int64_t fileSize = 0;     // bytes
};

struct Id3Tag {
    QString artist;
    QString album;
    QString title;
    QString year;
    QString genre;
    QString comment;
    QString track;
    QString encodedBy;
    QString url;
    QString copyright;
    QString composer;
    QString originalArtist;
};

// What the scan keeps of an MP3 file: the playing time as hours, minutes and
// seconds text and the three tag fields it shows.  valid is false when no
// MPEG audio frame was found (the scan then stores nothing).
struct Mp3Details {
    bool valid = false;
    QString duration;
    QString title;
    QString artist;
    QString album;
};

// True when an MPEG audio frame header with a valid version and layer was
// found; info is filled as far as the file allows (untouched for a file of
// three bytes or less, or one that cannot be opened).
bool GetMP3Info(const QString &path, Mp3Info &info);
bool GetMP3Info(QIODevice &file, Mp3Info &info);

// True when the file's last 128 bytes are an ID3v1 tag; tag untouched otherwise.
bool ReadID3v1(const QString &path, Id3Tag &tag);
bool ReadID3v1(QIODevice &file, Id3Tag &tag);

// True when an ID3v2 tag (versions 2 to 4) was found at the start of the file
// or, failing that, appended at its end (found through its footer).
bool ReadID3v2(const QString &path, Id3Tag &tag);
bool ReadID3v2(QIODevice &file, Id3Tag &tag);

// The scan's use of the above: timing, then ID3v1 and only without it ID3v2.
Mp3Details ReadMp3Details(const QString &path);
Mp3Details ReadMp3Details(QIODevice &file);

// Length of the ID3v2 tag at offset (header, body and footer), 0 when the
// bytes there are not "ID3".
uint64_t GetID3v2TagSize(QIODevice &file, uint64_t offset);

// Parses the tag at offset into tag; returns the offset of the next tag named
// by a SEEK frame, or -1.
int64_t ParseID3v2Tag(QIODevice &file, uint64_t offset, Id3Tag &tag);

// Text of a text ("T..."), comment, user URL or SEEK frame; empty otherwise.
QString DecodeFrameText(std::string_view data, std::string_view id);

// ID3 text in encoding 0 (ISO-8859-1, read as Windows-1252, its superset),
// 1 (UTF-16 with either byte-order mark), 2 (UTF-16 big-endian) or 3 (UTF-8).
// CR is dropped and LF becomes CR LF, as the catalog keeps line breaks.
QString DecodeTagText(std::string_view bytes, int encoding, bool stopAtNul);

// Big-endian 32-bit value, 7 bits a byte when syncsafe is asked and no byte
// has its top bit set (writers that ignore syncsafe sizes are common).
uint32_t ReadBigEndianInt(const unsigned char *bytes, bool syncsafe);

bool IsFrameId(std::string_view fourBytes);

// Undoes unsynchronisation in place (drops the 0x00 after each 0xFF) and
// returns the number of bytes dropped.
std::size_t RemoveUnsync(char *bytes, std::size_t length);

QString GetGenreName(int number);
QString ParseGenreText(const QString &text);
void ClearTag(Id3Tag &tag);

} // namespace tamso
