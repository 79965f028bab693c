// The jukebox's screen: text layers that show the state of every device, two rows of
// key names (the joystick's six keys, the MIDI keyboard's twelve notes) that light up
// while held, and the key help.
#pragma once

#include <string>

#include "vornsdk.h"

// What the program itself keeps about its devices; the rest is read from the devices.
struct JukeboxState {
    struct Effect {
        const char* key;   // the key that plays it
        const char* name;  // what it is
        CSound* sound;
    };
    Effect effects[3];
    LONG volume = -600;      // hundredths of a decibel, applied to every effect
    LONG pan = 0;            // -10000 (left) to 10000 (right)
    double frequency = 1.0;  // of each effect's own rate
    enum class Fade { None, In, Out } songFade = Fade::None;
    bool songLoaded = false;
    bool songLoop = true;
    int cdTrack = 1;
};

class CDevicePanel {
public:
    // Makes the layers and registers them (the display device must exist).
    void Show();
    // Unregisters and frees them.
    void Hide();
    // Sets the layers' texts from the devices and the program's state.
    void Refresh(const JukeboxState& state);
    // The status and the lit keys as plain lines (what the screen shows).
    std::string Describe() const;

private:
    CTextLayer* m_pTitle = nullptr;
    CTextLayer* m_pStatus = nullptr;
    CTextLayer* m_pKeysDim = nullptr;  // every key name
    CTextLayer* m_pKeysLit = nullptr;  // only those held, drawn over the dim ones
    CTextLayer* m_pHelp = nullptr;
};
