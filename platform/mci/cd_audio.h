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

// A play's audio is a voice of the mixer of the sound device that holds the output,
// and its position follows what that voice played. Without a sound device, or when
// it goes away, the position follows the clock.
//
// The sound device calls this as it closes, before its mixer goes.
void CdAudioOutputClosing(const void* device);

// For tests: the voice is consumed only by PullCdAudio, from the next play on (or by
// the mixer again, when switched off). Main thread.
void SetCdAudioPulled(bool pulled);
// Plays `frames` interleaved stereo 16-bit frames at 44100 Hz of the voice, as the
// mixer would, into `samples`.
void PullCdAudio(std::int16_t* samples, std::size_t frames);

}  // namespace vorn::platform
