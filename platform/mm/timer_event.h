// Multimedia timer events: callbacks that the system calls periodically (or once) on
// its timer thread.
#pragma once

#include "platform/mm/mmsystem.h"

#define TIME_ONESHOT 0x0000u
#define TIME_PERIODIC 0x0001u

// The callback of a timer event: the event's id, a message (always 0), the user value
// given to timeSetEvent and two reserved values (0).
using LPTIMECALLBACK = void (*)(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

// Starts a timer event that calls `callback` with `user` after `delay` ms, and with
// TIME_PERIODIC every `delay` ms after that. Returns the event's id (never 0), or 0
// when the delay is outside the timer capabilities, there is no callback, or the timer
// thread cannot start. `resolution` is accepted and not needed: every event is kept to
// the millisecond.
//
// All events run on one timer thread, which sleeps to each event's absolute deadline.
// A periodic event's deadlines lie on its fixed grid (start + n * delay): a call that
// comes late does not move the following ones, and calls that fell behind run back to
// back until the event has caught up (after a stall of more than a second the grid is
// moved to now instead, so a stall never turns into a burst of a thousand calls).
// Callbacks may call timeSetEvent and timeKillEvent themselves, also for their own event.
//
// On the virtual clock (platform/testing/clock.h) the events run only when a test steps
// the clock with vorn::testing::StepTimers, deterministically in the order of their
// deadlines, and never on their own.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                      UINT flags);

// Stops the event. When it returns, the event's callback is not running on the timer
// thread and is never called again (called from the event's own callback, it returns
// at once and the current call is the last). TIMERR_NOERROR, or MMSYSERR_INVALPARAM
// for an id that is not running.
MMRESULT timeKillEvent(UINT id);
