// The one millisecond clock behind the tick count and the multimedia time. Internal
// to the platform layer.
#pragma once

#include "platform/base/types.h"

namespace vorn::platform {

// Milliseconds of the host's monotonic clock (or of the virtual clock while tests use
// it), wrapping modulo 2^32.
DWORD MillisecondClock();

// Microseconds of the same clock, for timelines that must not jitter by a millisecond
// (the audio sinks' sample clock, MIDI stamps). On the virtual clock: its milliseconds
// times 1000. Does not wrap in practice; compare differences.
std::uint64_t MicrosecondClock();

}  // namespace vorn::platform
