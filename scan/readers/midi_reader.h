// Playing time of Standard MIDI Files (.mid, and .rmi, a MIDI file wrapped in
// a RIFF "RMID" form).  The time comes from the tempo map: every track is
// walked for its last event and for tempo changes, and ticks are turned into
// seconds segment by segment between tempo changes.
#pragma once

#include <QString>

#include <optional>
#include <string_view>

class QIODevice;

namespace tamso {

// True when the bytes start like a Standard MIDI File or an RMID form.
bool LooksLikeMidi(std::string_view head);

// Seconds of the longest track; empty when the file is not a readable MIDI
// file.  A track cut short counts up to where it ends.
std::optional<double> MidiDurationSeconds(std::string_view bytes);
std::optional<double> MidiDurationSeconds(QIODevice &file);

} // namespace tamso
