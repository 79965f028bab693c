// What the joystick service shares with its testing controls. Internal to the platform
// layer.
#pragma once

namespace vorn::platform {

// Starts SDL's joystick and game controller support once. False when the host has
// none.
bool EnsureJoysticks();

}  // namespace vorn::platform
