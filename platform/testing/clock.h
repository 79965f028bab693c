// The virtual clock for tests (see platform/base/virtual_clock.h): the tick count, the
// multimedia time, Sleep and the local time on a clock the test drives, and the timer
// capabilities the multimedia timer reports.
#pragma once

#include "platform/base/virtual_clock.h"

namespace vorn::testing {

using platform::ActiveTimerPeriods;
using platform::AdvanceClock;
using platform::FixLocalTime;
using platform::ResetTimerCaps;
using platform::SetClockReadStep;
using platform::SetOversleep;
using platform::SetTimerCaps;
using platform::SleepCalls;
using platform::UseRealClock;
using platform::UseVirtualClock;
using platform::VirtualTime;

}  // namespace vorn::testing
