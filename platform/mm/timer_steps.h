// The timer thread's controls for tests (used through platform/testing/timers.h).
#pragma once

#include "platform/base/types.h"

namespace vorn::platform {

// Advances the virtual clock one millisecond at a time, `ms` times; after each step
// the timer thread runs every event that has come due, and the call returns only when
// it has. So a 1 ms periodic event runs exactly once per step. Needs the virtual clock.
void StepTimers(DWORD ms);

// How many timer events are running now.
int RunningTimerEvents();

}  // namespace vorn::platform
