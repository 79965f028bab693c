// Testing controls of the sound output: which sink a sound device opens, what the
// capture sink recorded, making the frames due on the (virtual) clock, and lost buffers.
#pragma once

#include <cstdint>
#include <vector>

struct IDirectSoundBuffer;

namespace vorn::testing {

enum class AudioOutput {
    kProgramOptions,  // as the host options choose (the default)
    kCapture,         // the capture sink, recorded in memory (CapturedAudio)
    kNull,            // the null sink
    kDevice,          // the host's audio device
    kNoDevice,        // as on a machine without one: opening the output fails
};
// Chooses the sink that sound devices open from now on.
void UseAudioOutput(AudioOutput output);

// What the capture sink has made since it was opened or last taken: interleaved
// frames in its format (8-bit unsigned or 16-bit signed samples).
struct CapturedAudio {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<std::uint8_t> bytes;
    std::size_t Frames() const {
        return channels && bits ? bytes.size() / (channels * bits / 8) : 0;
    }
    // Sample `channel` of frame `frame`, as a signed 16-bit value (8-bit samples scaled).
    int Sample(std::size_t frame, int channel) const;
};
CapturedAudio TakeCapturedAudio();

// Makes the null or capture sink of the open sound device consume the frames due on
// the clock now (operations on sound buffers do the same first).
void PumpAudio();

// Marks one buffer, or every buffer of the open sound device, lost.
void LoseSoundBuffer(IDirectSoundBuffer* buffer);
void LoseAllSoundBuffers();

// The output device of the open sound device is unplugged, or a device is plugged in:
// the host's event is queued and handled where messages are pumped, as the host's own
// (the null and capture sinks count as devices here). False when no output is open or
// no event queue runs yet (nothing made a window).
bool SimulateAudioDeviceRemoval();
bool SimulateAudioDeviceArrival();

}  // namespace vorn::testing
