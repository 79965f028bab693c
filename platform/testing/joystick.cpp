// Virtual joysticks for tests.
#include "platform/testing/joystick.h"

#include <SDL.h>

#include <map>

#include "platform/joystick/joystick_internal.h"

namespace {

constexpr int kButtons = 4;
constexpr int kControllerAxes = SDL_CONTROLLER_AXIS_MAX;
constexpr int kControllerButtons = SDL_CONTROLLER_BUTTON_MAX;

// The devices attached here, by instance id, each with the reference that writes it.
std::map<int, SDL_Joystick*>& Attached() {
    static std::map<int, SDL_Joystick*> attached;
    return attached;
}

SDL_Joystick* Find(int joystick) {
    auto it = Attached().find(joystick);
    return it == Attached().end() ? nullptr : it->second;
}

// Maps 0..65535 onto the SDL axis range -32768..32767. For example, 0 gives -32768, 32768 gives 0,
// and 70000 is first cut to 65535 and gives 32767.
Sint16 AxisValue(unsigned position) {
    if (position > 65535) position = 65535;
    return static_cast<Sint16>(static_cast<int>(position) - 32768);
}

}  // namespace

namespace vorn::testing {

int AttachJoystick(bool gameController) {
    if (!vorn::platform::EnsureJoysticks()) return -1;
    // A game controller gets SDL's full set of standard axes and buttons. A plain joystick gets
    // two axes and kButtons buttons.
    const int index = gameController
                          ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                      kControllerAxes, kControllerButtons, 0)
                          : SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, kButtons, 0);
    if (index < 0) return -1;
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    if (!stick) return -1;
    // The returned handle is SDL's instance id, which stays the same while device indices shift.
    const int id = SDL_JoystickInstanceID(stick);
    // The open joystick is kept because the virtual axis and button setters work on it.
    Attached()[id] = stick;
    SetJoystickPosition(id, 32768, 32768);
    return id;
}

void SetJoystickPosition(int joystick, unsigned x, unsigned y) {
    if (SDL_Joystick* stick = Find(joystick)) {
        SDL_JoystickSetVirtualAxis(stick, 0, AxisValue(x));
        SDL_JoystickSetVirtualAxis(stick, 1, AxisValue(y));
    }
}

void SetJoystickButtons(int joystick, unsigned mask) {
    SDL_Joystick* stick = Find(joystick);
    if (!stick) return;
    const int buttons = SDL_JoystickNumButtons(stick);
    // Bits past the device's button count, or past bit 31, are ignored, and every button without a
    // set bit is released.
    for (int i = 0; i < buttons && i < 32; ++i)
        SDL_JoystickSetVirtualButton(stick, i, (mask >> i) & 1 ? SDL_PRESSED : SDL_RELEASED);
}

void DetachJoystick(int joystick) {
    SDL_Joystick* stick = Find(joystick);
    if (!stick) return;
    // Detaching takes a device index, so the indices are searched for the instance id, starting
    // from the last one.
    for (int index = SDL_NumJoysticks() - 1; index >= 0; --index)
        if (SDL_JoystickGetDeviceInstanceID(index) == joystick) SDL_JoystickDetachVirtual(index);
    SDL_JoystickClose(stick);
    Attached().erase(joystick);
}

// Each DetachJoystick erases its entry, so the loop ends once the map is empty.
void DetachAllJoysticks() {
    while (!Attached().empty()) DetachJoystick(Attached().begin()->first);
}

}  // namespace vorn::testing
