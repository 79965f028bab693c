// The joystick device: thresholds at a third and two thirds of each axis.
#include "sdk/input/joystick_input.h"

#include "platform/joystick/joystick.h"

int CJoystickInput::Initialize(HWND, HINSTANCE) {
    Terminate();
    m_nButtons = 2;
    // Cleared before any check, so every early return leaves Update returning 1 until a later
    // Initialize succeeds.
    m_bAvailable = false;
    if (joyGetNumDevs() == 0) return 1;

    JOYCAPSA caps{};
    if (joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps) == JOYERR_NOERROR)
        m_uJoystickId = JOYSTICKID1;
    else if (joyGetDevCapsA(JOYSTICKID2, &caps, sizeof caps) == JOYERR_NOERROR)
        m_uJoystickId = JOYSTICKID2;
    else
        return 2;

    // Unsigned 32-bit sums of 16-bit ranges: no overflow.
    m_uLeft = (2 * caps.wXmin + caps.wXmax) / 3;
    // With a range of 0 to 65535, left is 65535 / 3 = 21845 and right is 131070 / 3 = 43690, so x
    // in 21845..43690 presses neither direction.
    m_uRight = (caps.wXmin + 2 * caps.wXmax) / 3;
    m_uUp = (2 * caps.wYmin + caps.wYmax) / 3;
    m_uDown = (caps.wYmin + 2 * caps.wYmax) / 3;

    JOYINFO info{};
    // The first position read only checks that the chosen id answers; if it fails, the joystick
    // stays unavailable.
    if (joyGetPos(m_uJoystickId, &info) != JOYERR_NOERROR) return 2;
    m_bAvailable = true;
    return 0;
}

int CJoystickInput::Update() {
    if (!m_bAvailable) return 1;
    std::uint8_t* keys = FlipSnapshot();
    JOYINFO info{};
    if (joyGetPos(m_uJoystickId, &info) != JOYERR_NOERROR) return 2;
    const UINT x = info.wXpos & 0xFFFF;
    const UINT y = info.wYpos & 0xFFFF;
    // Each direction byte is 0 or 1, which the base press and push tests read as up or held.
    keys[KEY_UP] = y < m_uUp;
    keys[KEY_DOWN] = y > m_uDown;
    keys[KEY_LEFT] = x < m_uLeft;
    keys[KEY_RIGHT] = x > m_uRight;
    // Bit i of wButtons sets KEY_BUTTON1 + i.
    for (int i = 0; i < m_nButtons; ++i) keys[KEY_BUTTON1 + i] = (info.wButtons >> i) & 1;
    return 0;
}
