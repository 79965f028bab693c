// CMIDIOutput: one open MIDI output device, sending short messages and
// system-exclusive blocks. The MIDI player holds one; it is called from the player's
// timer thread and from the main thread, in the order the player keeps.
#pragma once

#include "platform/midi/midi.h"

class CMIDIOutput {
public:
    CMIDIOutput() = default;
    ~CMIDIOutput() { Close(); }
    CMIDIOutput(const CMIDIOutput&) = delete;
    CMIDIOutput& operator=(const CMIDIOutput&) = delete;

    // Opens device `device` (MIDI_MAPPER, -1, for the default). 1 on success or when
    // that device is already open, 0 on failure (the output is then closed). Another
    // open device is closed first.
    int Open(UINT device);

    // Resets and closes the device. 1 when one was open, else 0.
    int Close();

    // Sends a packed short message. 1 on success, 0 on failure or when closed.
    int ShortMsg(DWORD message);

    // Sends a system-exclusive block: prepare, send, unprepare in one call. 1 on
    // success, 0 on failure or when closed.
    int LongMsg(MIDIHDR* header);

    bool IsOpen() const { return m_hMidiOut != nullptr; }

    // Names the SoundFont 2 file the built-in synthesizer (device 0 and MIDI_MAPPER)
    // plays with, for this and every later open (a relative name is taken against the
    // base folder, as for every data file); null or "" for the default again. The
    // file is loaded at once: a synthesizer already sounding switches to it (notes that
    // sound stop; channels start from their defaults). 1 on success; 0 when the file
    // cannot be read or is not a soundfont, reported to the error log (the soundfont in
    // use stays).
    static int SetSoundFont(const char* fileName);

private:
    HMIDIOUT m_hMidiOut = nullptr;  // null while closed
    UINT m_uDevice = 0;             // the id last passed to Open
};
