// The joystick: the first attached game controller read as six keys of a key device,
// the four directions of its stick and its first two buttons.
#pragma once

#include "platform/windows.h"
#include "sdk/frame/device.h"
#include "sdk/input/key_input.h"

class CJoystickInput : public CKeyInput, public CDevice {
public:
    // Key codes of the snapshot; every other byte stays 0.
    enum {
        KEY_UP = 0,
        KEY_DOWN = 1,
        KEY_LEFT = 2,
        KEY_RIGHT = 3,
        KEY_BUTTON1 = 4,
        KEY_BUTTON2 = 5
    };

    // Polls the joystick chosen by Initialize. 0 when a snapshot was taken; 1 when no
    // joystick is available (nothing changes); 2 when the position cannot be read (the
    // latest snapshot is then the one from two updates before).
    int Update() override;

    // Chooses joystick id 0, else id 1, and cuts each axis of its range into thirds:
    // the outer thirds press a direction, the middle one is the dead zone. 0 when the
    // joystick is ready; 1 when the platform reports no joysticks; 2 when neither id can
    // be read. Nothing is reported to the error log: a missing joystick is normal. A
    // controller plugged in later is seen from the next Initialize on.
    int Initialize(HWND window, HINSTANCE instance) override;

    // Nothing to release: always 0, and the joystick stays available.
    int Terminate() override { return 0; }

    bool IsAvailable() const { return m_bAvailable; }
    UINT GetJoystickId() const { return m_uJoystickId; }

private:
    bool m_bAvailable = false;
    UINT m_uJoystickId = 0;
    int m_nButtons = 0;
    UINT m_uLeft = 0;   // x below it presses left
    UINT m_uRight = 0;  // x above it presses right
    UINT m_uUp = 0;     // y below it presses up
    UINT m_uDown = 0;   // y above it presses down
};

// The frame's joystick; defined with the frame.
CJoystickInput* GetJoyStick();
