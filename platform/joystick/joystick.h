// The multimedia joystick: up to sixteen joystick ids, each a position on three axes
// and a mask of buttons, polled by the caller.
//
// On the host the ids are the game controllers and joysticks that SDL sees. A device
// keeps the id it was given while it stays attached; a device plugged in later takes
// the lowest free id when joyGetNumDevs or joyGetDevCapsA is next called, so one that
// was already running keeps its id when another one is pulled out.
#pragma once

#include "platform/base/types.h"
#include "platform/mm/mmsystem.h"

#define MMSYSERR_BADDEVICEID 2u
#define MMSYSERR_NODRIVER 6u
#define JOYERR_NOERROR 0u
#define JOYERR_PARMS 165u
#define JOYERR_UNPLUGGED 167u

#define JOYSTICKID1 0u
#define JOYSTICKID2 1u

#define JOY_BUTTON1 0x0001u
#define JOY_BUTTON2 0x0002u
#define JOY_BUTTON3 0x0004u
#define JOY_BUTTON4 0x0008u

// The capabilities of one joystick: 404 bytes.
struct JOYCAPSA {
    WORD wMid;          // maker id: 0 on the host
    WORD wPid;          // product id from the device, when it has one
    CHAR szPname[32];   // the device's name (Shift-JIS, cut to fit, 0-terminated)
    UINT wXmin, wXmax;  // range of wXpos: 0..65535
    UINT wYmin, wYmax;  // range of wYpos: 0..65535
    UINT wZmin, wZmax;  // range of wZpos: 0..65535
    UINT wNumButtons;   // buttons the device has
    UINT wPeriodMin;    // finest polling period in ms (with joySetCapture): 10
    UINT wPeriodMax;    // coarsest polling period in ms: 1000
    UINT wRmin, wRmax;  // ranges of further axes: 0..65535
    UINT wUmin, wUmax;
    UINT wVmin, wVmax;
    UINT wCaps;          // JOYCAPS_ flags: 0
    UINT wMaxAxes;       // axes the driver supports: 6
    UINT wNumAxes;       // axes the device has
    UINT wMaxButtons;    // buttons the driver supports: 32
    CHAR szRegKey[32];   // empty
    CHAR szOEMVxD[260];  // empty
};
using LPJOYCAPSA = JOYCAPSA*;

// The position of one joystick.
struct JOYINFO {
    UINT wXpos;     // 0 (left) .. 65535 (right); centred near 32768
    UINT wYpos;     // 0 (up) .. 65535 (down)
    UINT wZpos;     // third axis, 0 when the device has none
    UINT wButtons;  // JOY_BUTTON1..4: the first four buttons held
};
using LPJOYINFO = JOYINFO*;

// How many joystick ids the driver supports: 16, whether or not anything is attached;
// 0 when the host has no joystick support. Also brings devices plugged in since the
// last call into the table of ids.
UINT joyGetNumDevs();

// Fills the capabilities of a joystick id. JOYERR_NOERROR; MMSYSERR_INVALPARAM for a
// null record or a size other than sizeof(JOYCAPSA) (404); JOYERR_PARMS for an id of 16
// or more; JOYERR_UNPLUGGED when no device holds the id; MMSYSERR_NODRIVER without
// joystick support.
MMRESULT joyGetDevCapsA(UINT_PTR id, LPJOYCAPSA caps, UINT size);

// Reads the position and buttons of a joystick id now. For a game controller the left
// stick (or the direction pad, which wins when held) and the A, B, X, Y buttons; for
// another joystick its first two axes (or its first hat) and first four buttons. The
// same results as joyGetDevCapsA, with MMSYSERR_INVALPARAM for a null record; a device
// pulled out gives JOYERR_UNPLUGGED.
MMRESULT joyGetPos(UINT id, LPJOYINFO info);
