// The input script: a test's way into a whole program's joystick and MIDI keyboard.
// Internal to the platform layer.
//
// With the environment variable VORN_INPUT_SCRIPT naming a file, the program attaches
// a virtual joystick (SDL's, read like a real one) and replaces the host's MIDI input
// ports by one simulated keyboard when its video starts, before the game's devices are
// initialised. It then follows the file as it grows, like `tail -f`: a test may write
// the whole script first or append lines while the program runs. One command a line:
//
//   joystick X Y BUTTONS   stick position, 0..65535 on each axis (32768 is centred),
//                          and the held buttons as a bit mask (1 the first button)
//   midi STATUS DATA1 DATA2  one short message from the keyboard, bytes in hex
//                          ("midi 90 3C 64" strikes middle C, "midi 80 3C 00" lifts it);
//                          it waits until the game has opened the keyboard, and the
//                          lines after it wait with it
//   wait SECONDS           the lines after it apply that much later
//
// Empty lines and lines beginning with '#' are skipped; a malformed line is reported
// on standard error and skipped.
#pragma once

#include "platform/base/types.h"

namespace vorn::host {

// Reads VORN_INPUT_SCRIPT and attaches the scripted devices; once, when the video starts.
void StartInputScript();

// Applies the lines that are due; the event pump calls it on the main thread.
void FollowInputScript();

// The scripted devices, made by the testing controls (platform/testing), which own the
// virtual joystick and the simulated MIDI input devices.
bool AttachScriptedDevices();  // false when they cannot be made
void SetScriptedJoystick(unsigned x, unsigned y, unsigned buttons);
bool SendScriptedMidi(DWORD message);  // false while no handle is open on the keyboard

}  // namespace vorn::host
