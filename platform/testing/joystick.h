// Testing controls of the joystick: virtual devices attached through SDL, so that the
// joystick service reads them exactly as it reads a real controller.
#pragma once

namespace vorn::testing {

// Attaches a virtual device: a plain joystick (two axes, four buttons) or a
// game controller that SDL maps (its left stick and A, B, X, Y buttons). It starts
// centred with no button held. Returns a handle for the calls below, or -1 when the
// host cannot make one.
int AttachJoystick(bool gameController = false);

// Sets the device's first two axes as positions 0..65535 (32768 is the centre).
void SetJoystickPosition(int joystick, unsigned x, unsigned y);

// Holds the buttons whose bits are set (bit 0 is the first button).
void SetJoystickButtons(int joystick, unsigned mask);

// Pulls the device out. DetachAllJoysticks pulls out every device attached here.
void DetachJoystick(int joystick);
void DetachAllJoysticks();

}  // namespace vorn::testing
