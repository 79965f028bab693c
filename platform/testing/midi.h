// Testing controls of the MIDI devices: a recording output device and simulated input
// devices.
#pragma once

#include <vector>

#include "platform/midi/midi.h"

namespace vorn::testing {

struct RecordedMidi {
    enum class Kind { Short, Long, Reset };
    DWORD timeMs = 0;  // timeGetTime when it was sent
    Kind kind = Kind::Short;
    DWORD message = 0;        // a short message, packed
    std::vector<BYTE> bytes;  // a long message's bytes
};

// While on, output device 0 and MIDI_MAPPER open a device that records what is sent
// to it instead of the built-in synthesizer. Switching on clears the record.
void RecordMidiOutput(bool on);
std::vector<RecordedMidi> RecordedMidiOutput();
void ClearRecordedMidiOutput();

// Replaces the host's input ports by `count` simulated input devices (-1: back to the
// host's). Each open simulated device delivers on a thread of its own.
void SetSimulatedMidiInputs(int count);

// Delivers one short message from simulated input device `device` to every handle
// open on it, and returns when the device's thread has handed it over. False when no
// handle is open on that device.
bool SendSimulatedMidiInput(UINT device, DWORD message);

}  // namespace vorn::testing
