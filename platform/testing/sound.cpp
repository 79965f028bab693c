// The sound output's testing controls: the chosen sink and the capture's recording.
#include "platform/testing/sound.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<vorn::testing::AudioOutput> g_output{vorn::testing::AudioOutput::kProgramOptions};
vorn::testing::CapturedAudio g_captured;  // main thread: the capture sink runs there

}  // namespace

namespace vorn::testing {

void UseAudioOutput(AudioOutput output) { g_output = output; }

int CapturedAudio::Sample(std::size_t frame, int channel) const {
    const std::size_t index = frame * static_cast<std::size_t>(channels) + channel;
    if (bits == 8) return (static_cast<int>(bytes[index]) - 128) * 256;
    std::int16_t value;
    std::memcpy(&value, &bytes[index * 2], sizeof value);
    return value;
}

CapturedAudio TakeCapturedAudio() {
    CapturedAudio taken = std::move(g_captured);
    g_captured = CapturedAudio{};
    return taken;
}

}  // namespace vorn::testing

namespace vorn::platform {

testing::AudioOutput ChosenAudioOutput() { return g_output; }

void RecordCapturedAudio(int rate, int channels, int bits, const std::uint8_t* bytes,
                         std::size_t count) {
    if (g_captured.rate != rate || g_captured.channels != channels || g_captured.bits != bits) {
        // Another format starts the recording anew.
        g_captured = testing::CapturedAudio{rate, channels, bits, {}};
    }
    g_captured.bytes.insert(g_captured.bytes.end(), bytes, bytes + count);
}

}  // namespace vorn::platform
