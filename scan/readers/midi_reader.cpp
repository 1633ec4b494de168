#include "scan/readers/midi_reader.h"

#include "common/byte_cursor.h"

#include <QIODevice>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// Format notes.
//
// A Standard MIDI File is a "MThd" chunk (format, track count, division) and
// "MTrk" chunks of events, all numbers big-endian.  Each event starts with a
// variable-length delta time (7 bits a byte, top bit = more follows).  A
// status byte may be left out and the previous channel status applies
// ("running status"); meta events and SysEx between do not end it.  Meta event FF 51 sets the tempo in microseconds per quarter
// note (default 500,000); FF 2F ends the track.  The division is ticks per
// quarter note, or with its top bit set SMPTE frames per second (negated, in
// the high byte) and ticks per frame.

namespace tamso {

namespace {

// MIDI files are small; anything larger is not one worth timing.
constexpr qint64 kMaxMidiBytes = 32 << 20;

struct TempoChange {
    uint64_t tick;
    uint32_t microsPerQuarter;
};

bool ReadVarLen(ByteCursor &in, uint64_t &value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = in.U8();
        if (!in.ok())
            return false;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false; // more than four bytes is not a MIDI number
}

// Walks one track; returns the tick of its last event read.
uint64_t WalkTrack(std::string_view track, std::vector<TempoChange> &tempos)
{
    ByteCursor in(track);
    uint64_t tick = 0;
    uint8_t status = 0;
    while (in.remaining() > 0) {
        uint64_t delta = 0;
        if (!ReadVarLen(in, delta))
            break;
        const uint8_t first = in.U8();
        if (!in.ok())
            break;
        uint8_t type = first;
        if (first & 0x80) {
            // Meta events, SysEx and the system messages leave the running
            // status of the channel messages as it was: files rely on it.
            if (first < 0xF0)
                status = first;
        } else {
            if (!status)
                break;
            type = status;
        }
        if (type == 0xFF) {
            const uint8_t metaType = in.U8();
            uint64_t length = 0;
            if (!in.ok() || !ReadVarLen(in, length) || !in.CanRead(length))
                break;
            const std::string_view data = in.Bytes(static_cast<std::size_t>(length));
            tick += delta;
            if (metaType == 0x51 && length == 3) {
                const auto *b = reinterpret_cast<const unsigned char *>(data.data());
                const uint32_t tempo = (uint32_t(b[0]) << 16) | (uint32_t(b[1]) << 8) | b[2];
                if (tempo > 0)
                    tempos.push_back({tick, tempo});
            }
            if (metaType == 0x2F)
                break;
            continue;
        }
        if (type == 0xF0 || type == 0xF7) {
            uint64_t length = 0;
            if (!ReadVarLen(in, length) || !in.Skip(static_cast<std::size_t>(std::min<uint64_t>(length, SIZE_MAX))))
                break;
            tick += delta;
            continue;
        }
        if (type > 0xF0) {
            // System common and real-time messages do not belong in a file;
            // players step over them (with the data bytes their kind has)
            // and so does the timing.
            const std::size_t systemData = type == 0xF2 ? 2 : (type == 0xF1 || type == 0xF3) ? 1 : 0;
            if (!in.Skip(systemData))
                break;
            tick += delta;
            continue;
        }
        const std::size_t dataBytes = ((type & 0xF0) == 0xC0 || (type & 0xF0) == 0xD0) ? 1 : 2;
        const std::size_t consumed = (first & 0x80) ? 0 : 1; // running status: first was data
        if (!in.Skip(dataBytes - consumed))
            break;
        tick += delta;
    }
    return tick;
}

std::optional<double> SmfDuration(std::string_view bytes)
{
    ByteCursor in(bytes);
    if (in.Bytes(4) != "MThd")
        return std::nullopt;
    const uint32_t headerLength = in.U32BE();
    if (!in.ok() || headerLength < 6 || !in.CanRead(headerLength))
        return std::nullopt;
    in.U16BE(); // format: tracks of format 2 are timed alike
    in.U16BE(); // track count: every MTrk present is read
    const uint16_t division = in.U16BE();
    in.Skip(headerLength - 6);
    if (!in.ok() || division == 0)
        return std::nullopt;

    std::vector<TempoChange> tempos;
    uint64_t lastTick = 0;
    bool anyTrack = false;
    while (in.CanRead(8)) {
        const std::string_view id = in.Bytes(4);
        const uint32_t length = in.U32BE();
        const std::size_t available = std::min<std::size_t>(length, in.remaining());
        const std::string_view body = in.Bytes(available);
        if (id == "MTrk") {
            anyTrack = true;
            lastTick = std::max(lastTick, WalkTrack(body, tempos));
        }
    }
    if (!anyTrack)
        return std::nullopt;

    if (division & 0x8000) {
        int fps = -static_cast<int8_t>(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        const double framesPerSecond = fps == 29 ? 29.97 : fps;
        if (fps <= 0 || ticksPerFrame == 0)
            return std::nullopt;
        return double(lastTick) / (framesPerSecond * ticksPerFrame);
    }
    std::stable_sort(tempos.begin(), tempos.end(), [](const TempoChange &a, const TempoChange &b) { return a.tick < b.tick; });
    double seconds = 0;
    uint64_t tick = 0;
    uint32_t tempo = 500000;
    for (const TempoChange &change : tempos) {
        if (change.tick >= lastTick)
            break;
        seconds += double(change.tick - tick) * tempo / 1e6 / division;
        tick = change.tick;
        tempo = change.microsPerQuarter;
    }
    seconds += double(lastTick - tick) * tempo / 1e6 / division;
    return seconds;
}

} // namespace

bool LooksLikeMidi(std::string_view head)
{
    if (head.substr(0, 4) == "MThd")
        return true;
    return head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "RMID";
}

std::optional<double> MidiDurationSeconds(std::string_view bytes)
{
    if (bytes.substr(0, 4) != "RIFF")
        return SmfDuration(bytes);
    ByteCursor in(bytes);
    in.Skip(8);
    if (in.Bytes(4) != "RMID")
        return std::nullopt;
    while (in.CanRead(8)) {
        const std::string_view id = in.Bytes(4);
        const uint32_t length = in.U32();
        const std::string_view body = in.Bytes(std::min<std::size_t>(length, in.remaining()));
        if (id == "data")
            return SmfDuration(body);
        if (length & 1)
            in.Skip(1);
    }
    return std::nullopt;
}

std::optional<double> MidiDurationSeconds(QIODevice &file)
{
    if (file.size() > kMaxMidiBytes)
        return std::nullopt;
    if (!file.seek(0))
        return std::nullopt;
    const QByteArray bytes = file.read(kMaxMidiBytes);
    return MidiDurationSeconds(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace tamso
