// What stands behind a MIDI handle: an output device that takes messages, and an input
// source that delivers them to an open input handle. Internal to the platform layer.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/midi.h"
#include "platform/midi/midi_message.h"

namespace vorn::platform {

class MidiOutDevice {
public:
    virtual ~MidiOutDevice() = default;
    // One short message of `length` bytes (1 to 3); `packed` is the same message packed.
    virtual void Short(const BYTE* bytes, std::size_t length, DWORD packed) = 0;
    // One system-exclusive block as the caller gave it (F0 ... F7, or F7 and raw bytes).
    virtual void Long(const BYTE* bytes, std::size_t length) = 0;
    // Silences every channel; by default sustain off, all sound off and all notes off.
    virtual void Reset();
};

// An open input handle. Sources call Deliver from their own thread.
class MidiInHandle {
public:
    MidiInHandle(MIDIINPROC callback, DWORD_PTR instance)
        : m_callback(callback), m_instance(instance) {}
    void Deliver(DWORD message);
    void Start();
    // When it returns, no delivery is running (unless called from within one) or will
    // run until the next Start.
    void Stop();
    void Notify(UINT message);  // MIM_OPEN, MIM_CLOSE on the caller's thread
    HMIDIIN handle = nullptr;

private:
    MIDIINPROC m_callback;
    DWORD_PTR m_instance;
    std::atomic<bool> m_started{false};
    std::atomic<int> m_delivering{0};
    std::atomic<DWORD> m_startTime{0};
};

// A source of input messages for one handle, alive while the handle is open.
class MidiInSource {
public:
    virtual ~MidiInSource() = default;
};

// The host's MIDI ports (ALSA sequencer first, then JACK), by name.
std::vector<std::string> HostMidiOutPorts();
std::vector<std::string> HostMidiInPorts();
std::unique_ptr<MidiOutDevice> OpenHostMidiOut(unsigned index);
std::unique_ptr<MidiInSource> OpenHostMidiIn(unsigned index, MidiInHandle* handle);

// The built-in synthesizer; null when it cannot start.
std::unique_ptr<MidiOutDevice> OpenBuiltInSynth();

// Testing hooks: the recording output device while recording is on (else null); the
// simulated input devices while they replace the host's (count, else -1).
std::unique_ptr<MidiOutDevice> OpenRecordingMidiOut();
int SimulatedMidiInputCount();
std::unique_ptr<MidiInSource> OpenSimulatedMidiIn(unsigned index, MidiInHandle* handle);

}  // namespace vorn::platform
