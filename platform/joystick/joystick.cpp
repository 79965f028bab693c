// The multimedia joystick over SDL's joystick and game controller API.
#include "platform/joystick/joystick.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/base/faults.h"
#include "platform/joystick/joystick_internal.h"
#include "platform/text/sjis.h"

namespace {

// An id is an index 0..15 into Table::slots, not an SDL device index.
constexpr UINT kJoystickIds = 16;
constexpr UINT kAxisMax = 65535;
// The value reported for a missing X or Y axis.
constexpr UINT kCentre = 32768;

// SDL's axis value (-32768..32767) as a position 0..65535.
UINT AxisPosition(Sint16 value) { return static_cast<UINT>(value + 32768); }

// A slot is free when joystick is null; its instance is then -1. When controller is set, joystick
// is the controller's own underlying joystick and is not closed separately.
struct Slot {
    SDL_JoystickID instance = -1;
    SDL_Joystick* joystick = nullptr;
    SDL_GameController* controller = nullptr;  // when SDL knows a mapping for the device
};

// tried and ready record EnsureJoysticks' single attempt, so a failed start is not retried.
struct Table {
    bool tried = false;
    bool ready = false;
    std::array<Slot, kJoystickIds> slots;
};

Table& GetTable() {
    static Table table;
    return table;
}

// When there is a controller, only the controller is closed, since the joystick belongs to it.
// Resetting the slot frees the id for RefreshIds.
void Close(Slot& slot) {
    if (slot.controller)
        SDL_GameControllerClose(slot.controller);
    else if (slot.joystick)
        SDL_JoystickClose(slot.joystick);
    slot = Slot{};
}

// Forgets devices pulled out and gives each new device the lowest free id.
void RefreshIds() {
    Table& table = GetTable();
    SDL_JoystickUpdate();  // also detects devices plugged in or pulled out
    for (Slot& slot : table.slots)
        if (slot.joystick && !SDL_JoystickGetAttached(slot.joystick)) Close(slot);
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
        const bool known = std::any_of(table.slots.begin(), table.slots.end(),
                                       [&](const Slot& s) { return s.instance == instance; });
        // A device already in a slot keeps its id. A negative instance, which SDL returns for an
        // index it cannot identify, is skipped.
        if (instance < 0 || known) continue;
        // Takes the lowest free slot: with ids 0 and 2 held, a new device takes 1.
        auto free = std::find_if(table.slots.begin(), table.slots.end(),
                                 [](const Slot& s) { return s.joystick == nullptr; });
        // Once all sixteen ids are taken, further devices wait until one is freed.
        if (free == table.slots.end()) break;
        Slot slot;
        // A device SDL has a mapping for is opened as a controller and its joystick borrowed. If
        // that open fails, the device is opened as a plain joystick.
        if (SDL_IsGameController(index)) {
            slot.controller = SDL_GameControllerOpen(index);
            if (slot.controller) slot.joystick = SDL_GameControllerGetJoystick(slot.controller);
        }
        if (!slot.joystick) slot.joystick = SDL_JoystickOpen(index);
        // A device that cannot be opened leaves the slot free and is tried again on the next
        // refresh.
        if (!slot.joystick) continue;
        slot.instance = instance;
        *free = slot;
    }
}

// The slot behind an id, or the failure to report for it.
MMRESULT Lookup(UINT_PTR id, Slot*& slot) {
    // The order of the checks sets which failure is reported: no driver first, then a bad id, then
    // no device.
    if (!vorn::platform::EnsureJoysticks()) return MMSYSERR_NODRIVER;
    if (id >= kJoystickIds) return JOYERR_PARMS;
    slot = &GetTable().slots[id];
    // A device pulled out since the last refresh still holds its slot, so attachment is checked
    // again here.
    if (!slot->joystick || !SDL_JoystickGetAttached(slot->joystick)) return JOYERR_UNPLUGGED;
    return JOYERR_NOERROR;
}

// A pressed direction of a pad or hat moves the position to that end of the axis.
void ApplyDirections(bool left, bool right, bool up, bool down, JOYINFO& info) {
    // Only when exactly one direction of a pair is held. Left alone gives wXpos 0; left and right
    // together keep the axis value that was read.
    if (left != right) info.wXpos = left ? 0 : kAxisMax;
    if (up != down) info.wYpos = up ? 0 : kAxisMax;
}

void ReadController(SDL_GameController* pad, JOYINFO& info) {
    // A centred stick reading 0 gives 32768; full left at -32768 gives 0; full right at 32767
    // gives 65535.
    info.wXpos = AxisPosition(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
    info.wYpos = AxisPosition(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    // The triggers rest at 0 and press towards 32767.
    info.wZpos = static_cast<UINT>(
        std::max<int>(0, SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) * 2);
    // Applied after the stick is read, so a held pad direction overrides the stick.
    ApplyDirections(SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                    SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                    SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP),
                    SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN), info);
    // Bits 0..3 follow A, B, X and Y, which makes them JOY_BUTTON1..4.
    const SDL_GameControllerButton buttons[] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
    for (UINT i = 0; i < 4; ++i)
        if (SDL_GameControllerGetButton(pad, buttons[i])) info.wButtons |= 1u << i;
}

void ReadJoystick(SDL_Joystick* stick, JOYINFO& info) {
    const int axes = SDL_JoystickNumAxes(stick);
    // A missing X or Y axis reports centre; a missing Z axis reports 0.
    info.wXpos = axes > 0 ? AxisPosition(SDL_JoystickGetAxis(stick, 0)) : kCentre;
    info.wYpos = axes > 1 ? AxisPosition(SDL_JoystickGetAxis(stick, 1)) : kCentre;
    info.wZpos = axes > 2 ? AxisPosition(SDL_JoystickGetAxis(stick, 2)) : 0;
    if (SDL_JoystickNumHats(stick) > 0) {
        const Uint8 hat = SDL_JoystickGetHat(stick, 0);
        ApplyDirections(hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT, hat & SDL_HAT_UP,
                        hat & SDL_HAT_DOWN, info);
    }
    // Only the first four buttons map to JOY_BUTTON1..4; higher buttons are ignored.
    const int buttons = std::min(SDL_JoystickNumButtons(stick), 4);
    for (int i = 0; i < buttons; ++i)
        if (SDL_JoystickGetButton(stick, i)) info.wButtons |= 1u << i;
}

}  // namespace

namespace vorn::platform {

bool EnsureJoysticks() {
    Table& table = GetTable();
    // The start is attempted once per process; later calls return the cached result.
    if (table.tried) return table.ready;
    table.tried = true;
    // Positions are polled whether or not a window has the focus: the game decides what
    // an inactive window does with them.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // On failure, tried stays true and ready stays false, so every later call reports no support.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
    // Polled, never delivered as events: nothing would read them from the queue.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    table.ready = true;
    return true;
}

}  // namespace vorn::platform

// Returns 16 whenever support started, however many devices are attached; returns 0 on an injected
// failure or without support.
UINT joyGetNumDevs() {
    if (vorn::platform::ShouldFail("joyGetNumDevs")) return 0;
    if (!vorn::platform::EnsureJoysticks()) return 0;
    RefreshIds();
    return kJoystickIds;
}

MMRESULT joyGetDevCapsA(UINT_PTR id, LPJOYCAPSA caps, UINT size) {
    std::int64_t result = MMSYSERR_NODRIVER;
    // result goes to ShouldFail with MMSYSERR_NODRIVER as its starting value and is returned as is
    // when a failure is injected.
    if (vorn::platform::ShouldFail("joyGetDevCapsA", nullptr, &result))
        return static_cast<MMRESULT>(result);
    if (!caps || size != sizeof(JOYCAPSA)) return MMSYSERR_INVALPARAM;
    // Refreshes first, so a device plugged in since the last call is found under its new id.
    // Without support, Lookup still reports MMSYSERR_NODRIVER.
    if (vorn::platform::EnsureJoysticks()) RefreshIds();
    Slot* slot = nullptr;
    if (const MMRESULT failure = Lookup(id, slot); failure != JOYERR_NOERROR) return failure;
    // Zeroing covers the fields left at 0: wMid, the minimums, wCaps, szRegKey and szOEMVxD.
    std::memset(caps, 0, sizeof(*caps));
    caps->wPid = SDL_JoystickGetProduct(slot->joystick);
    const char* name = slot->controller ? SDL_GameControllerName(slot->controller)
                                        : SDL_JoystickName(slot->joystick);
    const std::string sjis = vorn::platform::Utf8ToSjis(name ? name : "");
    // strncpy copies at most 31 bytes, and the memset has already zeroed the last byte, so the
    // name always ends in a NUL.
    std::strncpy(caps->szPname, sjis.c_str(), sizeof(caps->szPname) - 1);
    caps->wXmax = caps->wYmax = caps->wZmax = kAxisMax;
    caps->wRmax = caps->wUmax = caps->wVmax = kAxisMax;
    caps->wNumButtons = static_cast<UINT>(std::max(0, SDL_JoystickNumButtons(slot->joystick)));
    // Clamped to the 6 axes given in wMaxAxes.
    caps->wNumAxes = static_cast<UINT>(std::clamp(SDL_JoystickNumAxes(slot->joystick), 0, 6));
    caps->wPeriodMin = 10;
    caps->wPeriodMax = 1000;
    caps->wMaxAxes = 6;
    caps->wMaxButtons = 32;
    return JOYERR_NOERROR;
}

MMRESULT joyGetPos(UINT id, LPJOYINFO info) {
    std::int64_t result = JOYERR_UNPLUGGED;
    if (vorn::platform::ShouldFail("joyGetPos", nullptr, &result))
        return static_cast<MMRESULT>(result);
    if (!info) return MMSYSERR_INVALPARAM;
    // joyGetPos does not refresh the ids: a newly plugged-in device is not seen until
    // joyGetNumDevs or joyGetDevCapsA runs.
    if (vorn::platform::EnsureJoysticks()) SDL_JoystickUpdate();  // the newest state
    Slot* slot = nullptr;
    if (const MMRESULT failure = Lookup(id, slot); failure != JOYERR_NOERROR) return failure;
    // Read into a zeroed local, so wButtons starts empty and *info is written only on success.
    JOYINFO read{};
    if (slot->controller)
        ReadController(slot->controller, read);
    else
        ReadJoystick(slot->joystick, read);
    *info = read;
    return JOYERR_NOERROR;
}
