// Picture size and playing time of video and audio files.
//
// FFmpeg's demuxers read the container headers; nothing is decoded or played.
// Standard MIDI files, which FFmpeg cannot read, go to our own small reader.
// A file that cannot be read gives empty texts: the scan stores them as they
// are and goes on.
#pragma once

#include <QString>

namespace tamso {

struct MediaDetails {
    QString width;    // decimal, empty when the file has no picture
    QString height;
    QString duration; // FormatSeconds text, empty when unknown
};

struct MediaInfo {
    QString size;     // width " x " height, or empty
    QString duration; // hours:minutes:seconds, or empty
};

// True when the file could be opened as media with at least one stream that
// can be decoded; details are untouched otherwise.
bool GetVideoInfo(const QString &path, MediaDetails &details);

// Never fails: a file that is not media gives two empty texts.
MediaInfo GetMediaInfo(const QString &path);

// "hh:mm:ss", each part at least two digits, hours as many as needed; the
// seconds are rounded to the nearest whole number, halves to even.  A value
// that is not a time (NaN, infinite, negative, absurdly large) gives "".
QString FormatSeconds(double seconds);
QString FormatMilliseconds(double milliseconds);

} // namespace tamso
