// The devices of the host's input script: a virtual joystick and one simulated MIDI
// input device, made with the testing controls.
#include "platform/host/input_script.h"
#include "platform/testing/joystick.h"
#include "platform/testing/midi.h"

namespace {

int g_joystick = -1;

}  // namespace

namespace vorn::host {

bool AttachScriptedDevices() {
    vorn::testing::SetSimulatedMidiInputs(1);
    g_joystick = vorn::testing::AttachJoystick();
    return g_joystick >= 0;
}

void SetScriptedJoystick(unsigned x, unsigned y, unsigned buttons) {
    vorn::testing::SetJoystickPosition(g_joystick, x, y);
    vorn::testing::SetJoystickButtons(g_joystick, buttons);
}

bool SendScriptedMidi(DWORD message) { return vorn::testing::SendSimulatedMidiInput(0, message); }

}  // namespace vorn::host
