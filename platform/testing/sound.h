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
    std::size_t Frames() const { return channels && bits ? bytes.size() / (channels * bits / 8) : 0; }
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

}  // namespace vorn::testing

namespace vorn::platform {
// The tests' choice of sink, read when a sink is made.
testing::AudioOutput ChosenAudioOutput();
// Receives what the capture sink makes while it records for the tests.
void RecordCapturedAudio(int rate, int channels, int bits, const std::uint8_t* bytes,
                         std::size_t count);
}  // namespace vorn::platform
