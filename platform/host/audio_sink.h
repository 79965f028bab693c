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

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorn::host {

struct AudioFormat {
    int rate = 44100;  // frames per second
    int channels = 2;  // 1 or 2, interleaved
    int bits = 16;     // 8 (unsigned) or 16 (signed, native order)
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
    // The id by which the host's device events name this output while it is open, else
    // 0. The null and capture sinks take ids of their own, from the top of the range
    // (the host numbers its open devices from 1), so that tests can take their output
    // away as the host takes a device's.
    virtual std::uint32_t DeviceId() const = 0;
};

// Which sink MakeAudioSink makes: the one the program's options choose (--audio FILE:
// capture to that file; --headless: null; else the device), or one a test chose.
enum class AudioSinkChoice { kProgramOptions, kCapture, kNull, kDevice, kNoDevice };
void ChooseAudioSink(AudioSinkChoice choice);

// Receives the stream of capture sinks made by the kCapture choice (tests record it).
using CaptureRecorder = void (*)(const AudioFormat& format, const std::uint8_t* bytes,
                                 std::size_t count);
void SetCaptureRecorder(CaptureRecorder recorder);

// A new sink of the current choice (kNoDevice: one that never opens).
std::unique_ptr<AudioSink> MakeAudioSink();

// Makes the frames due of an open null or capture sink: the event pump calls it, so that
// a recording keeps up with time even while no sound is touched.
void PullAudioSink();

// The host's output device events, passed on by the event pump on the main thread. When
// the output of the sound device is removed, every sound buffer is lost and the output
// is opened again at once, in the same format, on whatever device the host offers now;
// when none opens, it is tried again when the host reports a device added, and when the
// game next makes a buffer (as it does restoring lost ones), at most once a second.
void AudioDeviceRemoved(std::uint32_t id);
void AudioDeviceAdded();

// Queue the host's events for the removal of the output device with the id, and for an
// output device added, exactly as the host queues them when a device is unplugged or
// plugged in (tests). False without an event queue.
bool QueueAudioDeviceRemoval(std::uint32_t id);
bool QueueAudioDeviceArrival();

}  // namespace vorn::host
