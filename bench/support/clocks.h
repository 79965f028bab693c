// The clock reads the benchmarks time their work with.
#pragma once

#include <time.h>

#include <cstdint>

namespace vorn::bench {

// Nanoseconds of `clock`: CLOCK_MONOTONIC for elapsed time, a CPU-time clock
// (CLOCK_THREAD_CPUTIME_ID, CLOCK_PROCESS_CPUTIME_ID) for work done.
inline std::int64_t ClockNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

inline double ClockSeconds(clockid_t clock) { return static_cast<double>(ClockNs(clock)) * 1e-9; }

inline std::int64_t NowNs() { return ClockNs(CLOCK_MONOTONIC); }

}  // namespace vorn::bench
