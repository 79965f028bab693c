// Testing control of the multimedia timer events on the virtual clock (see
// platform/mm/timer_steps.h).
#pragma once

#include "platform/mm/timer_steps.h"

namespace vorn::testing {

using platform::RunningTimerEvents;
using platform::StepTimers;

}  // namespace vorn::testing
