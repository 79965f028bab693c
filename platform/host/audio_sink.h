// The host's audio output: where the mixed stream goes. Internal to the platform layer.
//
// Three sinks, one chosen when an output is made: the host's audio device (its callback
// pulls the stream from the mixer on the host's audio thread), the null sink (the
// stream is made and dropped) and the capture sink (the stream is written to a WAV
// file, --audio FILE.wav). Headless programs without --audio get the null sink. The
// null and capture sinks consume the stream at its real rate, measured on the
// multimedia clock (the virtual clock in tests): Pull makes, on the calling thread, the
// frames due since the last Pull, so positions move with time as on a device.
#pragma once

#include <cstdint>
#include <memory>

namespace vorn::host {

struct AudioFormat {
    int rate = 44100;   // frames per second
    int channels = 2;   // 1 or 2, interleaved
    int bits = 16;      // 8 (unsigned) or 16 (signed, native order)
    int FrameBytes() const { return channels * bits / 8; }
    bool operator==(const AudioFormat&) const = default;
};

// Fills `frames` frames of the sink's format at `out`. Called on the host's audio
// thread by the device sink and on the pulling thread by the others; it must not
// allocate or block.
using AudioSource = void (*)(void* context, std::uint8_t* out, int frames);

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Starts the stream in the format, with about `periodFrames` frames per pull of the
    // device. False when the host has no output to open (the sink stays closed).
    virtual bool Open(const AudioFormat& format, int periodFrames, AudioSource source,
                      void* context) = 0;
    // The null and capture sinks: makes the frames due since the last pull (at most a
    // few seconds' worth; a longer gap is skipped). The device sink: nothing.
    virtual void Pull() = 0;
    // Stops the stream; after it the source is no longer called. Safe when closed.
    virtual void Close() = 0;
    // Whether the source runs on a thread of its own (the device sink).
    virtual bool Threaded() const = 0;
};

enum class AudioSinkKind { kDevice, kNull, kCapture };

// The sink the program's options choose (or the tests' choice, see testing/sound.h).
std::unique_ptr<AudioSink> MakeAudioSink();

// A host audio device went away: every sound buffer is lost. Set by the event pump.
void AudioDeviceLost();

}  // namespace vorn::host
