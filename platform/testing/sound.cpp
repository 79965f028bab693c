// The sound output's testing controls: the sink's choice, the capture's recording, and
// the sound objects' catch-up and loss.
#include "platform/testing/sound.h"

#include <cstring>

#include "platform/dsound/sound_objects.h"
#include "platform/host/audio_sink.h"

namespace {

// Shared with Record and TakeCapturedAudio without a lock, so the capture sink and the test must
// both use it from the main thread.
vorn::testing::CapturedAudio g_captured;  // main thread: the capture sink runs there

// Appends raw sample bytes to the recording. A call with a different rate, channel count or bit
// depth first drops everything recorded so far, so the recording only ever holds one format.
void Record(const vorn::host::AudioFormat& format, const std::uint8_t* bytes, std::size_t count) {
    if (g_captured.rate != format.rate || g_captured.channels != format.channels ||
        g_captured.bits != format.bits) {
        // Another format starts the recording anew.
        g_captured = vorn::testing::CapturedAudio{format.rate, format.channels, format.bits, {}};
    }
    g_captured.bytes.insert(g_captured.bytes.end(), bytes, bytes + count);
}

}  // namespace

namespace vorn::testing {

void UseAudioOutput(AudioOutput output) {
    using host::AudioSinkChoice;
    host::SetCaptureRecorder(Record);
    switch (output) {
        case AudioOutput::kProgramOptions:
            host::ChooseAudioSink(AudioSinkChoice::kProgramOptions);
            break;
        case AudioOutput::kCapture:
            host::ChooseAudioSink(AudioSinkChoice::kCapture);
            break;
        case AudioOutput::kNull:
            host::ChooseAudioSink(AudioSinkChoice::kNull);
            break;
        case AudioOutput::kDevice:
            host::ChooseAudioSink(AudioSinkChoice::kDevice);
            break;
        case AudioOutput::kNoDevice:
            host::ChooseAudioSink(AudioSinkChoice::kNoDevice);
            break;
    }
}

// Frames are interleaved, so for stereo 16-bit audio, frame 3 channel 1 is sample index 7, read
// from bytes 14 and 15.
int CapturedAudio::Sample(std::size_t frame, int channel) const {
    const std::size_t index = frame * static_cast<std::size_t>(channels) + channel;
    // Centres unsigned 8-bit samples on zero and scales them to 16 bits, so 0 gives -32768, 128
    // gives 0 and 255 gives 32512.
    if (bits == 8) return (static_cast<int>(bytes[index]) - 128) * 256;
    std::int16_t value;
    // The copy reads the sample in host byte order and avoids a misaligned 16-bit load.
    std::memcpy(&value, &bytes[index * 2], sizeof value);
    return value;
}

CapturedAudio TakeCapturedAudio() {
    CapturedAudio taken = std::move(g_captured);
    // A moved-from vector is left in an unspecified state, so the recording is reset explicitly to
    // an empty one with no format.
    g_captured = CapturedAudio{};
    return taken;
}

void PumpAudio() {
    if (platform::DirectSound* device = platform::DirectSound::Holder()) device->CatchUp();
}

void LoseSoundBuffer(IDirectSoundBuffer* buffer) {
    if (auto* sound = dynamic_cast<platform::SoundBuffer*>(buffer)) {
        // Frames due on the clock are consumed before the buffer is marked lost, as every buffer
        // operation does first.
        sound->Device()->CatchUp();
        sound->Lose();
    }
}

void LoseAllSoundBuffers() {
    if (platform::DirectSound* device = platform::DirectSound::Holder()) {
        device->CatchUp();
        device->LoseAll();
    }
}

bool SimulateAudioDeviceRemoval() {
    platform::DirectSound* device = platform::DirectSound::Holder();
    // An id of 0 counts as no open output, so nothing is queued and false is returned.
    const std::uint32_t id = device ? device->OutputDeviceId() : 0;
    return id != 0 && host::QueueAudioDeviceRemoval(id);
}

bool SimulateAudioDeviceArrival() { return host::QueueAudioDeviceArrival(); }

}  // namespace vorn::testing
