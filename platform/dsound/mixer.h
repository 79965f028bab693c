// The mixer behind the sound buffers: voices (one per buffer) read from shared sample
// stores, resampled by an exact rate ratio, scaled by their gains and summed in floats,
// then written in the output format. Internal to the platform layer.
//
// Threads: voices are added, changed and removed on the main thread; Render runs on the
// host's audio thread. They share each voice's controls through atomics and the voice
// table through atomic slots; a removed voice is freed only once no Render that may
// have seen it is still running. Render allocates nothing and takes no lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/host/audio_sink.h"

namespace vorn::platform {

// The samples of a buffer, shared by its duplicates; counted on the main thread.
struct SampleStore {
    std::vector<std::uint8_t> bytes;
    int owners = 1;
};

enum class Interpolation { kLinear, kCubic };

// One buffer's playing state.
struct Voice {
    // Fixed at creation.
    const std::uint8_t* data = nullptr;
    std::uint32_t frames = 0;
    int channels = 1;  // 1 or 2
    int bits = 16;     // 8 or 16

    // Written by the main thread, read by Render.
    std::atomic<bool> playing{false};
    std::atomic<bool> looping{false};
    std::atomic<float> gainLeft{1.0f};
    std::atomic<float> gainRight{1.0f};
    std::atomic<std::uint32_t> frequency{44100};
    std::atomic<std::int64_t> seek{-1};  // a frame to move to, or -1

    // Written by Render (and by the main thread while the voice is in no table).
    std::atomic<std::uint32_t> position{0};  // in frames
    std::uint64_t fraction = 0;  // the part of a frame past position, in 1/output rate
};

// Gains of a volume and a pan in hundredths of a decibel (-10000 and below: silence).
float GainOfAttenuation(long hundredthsOfDb);
void PanGains(long volume, long pan, float& left, float& right);

class Mixer {
public:
    static constexpr int kMaxVoices = 2048;

    Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The output format; changed only while no Render runs.
    void SetFormat(const host::AudioFormat& format) { m_format = format; }
    const host::AudioFormat& Format() const { return m_format; }
    void SetInterpolation(Interpolation interpolation) { m_interpolation = interpolation; }

    // Main thread. False when the table is full.
    bool Add(Voice* voice);
    // Main thread. `threaded`: a Render may be running on another thread; waits until
    // none that may have seen the voice is.
    void Remove(Voice* voice, bool threaded);

    // Makes `frames` frames of output at `out`.
    void Render(std::uint8_t* out, int frames);
    static void RenderSource(void* mixer, std::uint8_t* out, int frames) {
        static_cast<Mixer*>(mixer)->Render(out, frames);
    }

private:
    static constexpr int kChunkFrames = 512;

    void MixVoice(Voice& voice, float* accumulator, int frames);

    host::AudioFormat m_format;
    Interpolation m_interpolation = Interpolation::kLinear;
    std::atomic<Voice*> m_slots[kMaxVoices];
    std::atomic<int> m_slotsInUse{0};  // slots from 0 to this may hold voices
    std::atomic<std::uint32_t> m_renders{0};  // odd while a Render runs
    alignas(64) float m_accumulator[kChunkFrames * 2];
};

}  // namespace vorn::platform
