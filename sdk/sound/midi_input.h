// CMIDIInput: every MIDI input device of the machine (up to 8) as one key device.
//
// Key codes 0-127 hold the velocity of the last note-on of that note number on any
// channel (0 after its note-off or a note-on of velocity 0); 253, 254 and 255 hold the
// soft (control change 67), sostenuto (66) and sustain (64) pedals; the rest are 0. The
// devices' callbacks write a process-wide table on their own threads; Update copies it
// into the latest snapshot on the main thread.
#pragma once

#include "frame/device.h"
#include "input/key_input.h"
#include "platform/midi/midi.h"

class CMIDIInput : public CKeyInput, public CDevice {
public:
    static constexpr int kMaxDevices = 8;
    static constexpr int kSoftPedalKey = 253;
    static constexpr int kSostenutoPedalKey = 254;
    static constexpr int kSustainPedalKey = 255;

    CMIDIInput() = default;
    ~CMIDIInput() override { CMIDIInput::Terminate(); }

    // Closes the devices of an earlier call, clears the table, then opens and starts
    // input devices 0 to 7 (those that fail to open are passed over). Always 0.
    int Initialize(HWND window, HINSTANCE instance) override;

    // Stops, resets and closes the open devices. 0.
    int Terminate() override;

    // Copies the table into a new snapshot. 1 when not initialised (nothing copied),
    // else 0.
    int Update() override;

    bool IsOpen() const { return m_bOpen; }
    int GetDeviceCount() const { return m_nDeviceCount; }

private:
    static void InputProc(HMIDIIN device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                          DWORD_PTR param2);

    bool m_bOpen = false;
    HMIDIIN m_hMidiIn[kMaxDevices] = {};  // in device-id order; null where opening failed
    int m_nDeviceCount = 0;               // what midiInGetNumDevs returned
};

// The frame's MIDI input; defined with the frame.
CMIDIInput* GetMIDIInput();
