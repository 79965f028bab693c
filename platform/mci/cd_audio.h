// The CD audio device's side towards the sound output and the message pump. Internal
// to the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorn::platform {

// Main thread, from the message pump: keeps the buffer of coming audio filled, moves a
// play that the clock times, and posts the notification of a play heard to its end.
// Cheap when no CD audio device is open.
void PollCdAudio();

// Whether a sound output pulls the audio. While none does, a play's position follows
// the clock; from the next play on after this is set, it follows what was pulled.
// Main thread.
void SetCdAudioPulled(bool pulled);

// Any thread, one at a time (the sound output's): fills `frames` interleaved stereo
// 16-bit frames at 44100 Hz with the disc's audio of the play under way, silence when
// nothing plays or the buffer ran dry. Allocates nothing and takes no lock.
void PullCdAudio(std::int16_t* samples, std::size_t frames);

}  // namespace vorn::platform
