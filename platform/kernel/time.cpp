// Sleeping, the tick count and the local time.
#include <sched.h>

#include <cerrno>
#include <ctime>

#include "platform/base/virtual_clock.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/millisecond_clock.h"

namespace vorn::platform {

// The host branch turns seconds and nanoseconds into microseconds: 3 s and 2,500,000 ns give
// 3,002,500.
std::uint64_t MicrosecondClock() {
    DWORD now;
    if (ReadVirtualClock(now)) return static_cast<std::uint64_t>(now) * 1000u;
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
}

// One clock read for both: on the virtual clock this gives its milliseconds back as they
// were set, wrap included.
DWORD MillisecondClock() { return static_cast<DWORD>(MicrosecondClock() / 1000u); }

}  // namespace vorn::platform

void Sleep(DWORD milliseconds) {
    // When the virtual clock takes the sleep, no host wait happens.
    if (vorn::platform::SleepOnVirtualClock(milliseconds)) return;
    // A zero wait only yields the rest of the time slice.
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // 2500 ms splits into 2 s and 500,000,000 ns.
    timespec rest{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupting signal writes the time left back into rest, so the loop sleeps only the
    // remainder.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &rest, &rest) == EINTR) {
    }
}

DWORD GetTickCount() { return vorn::platform::MillisecondClock(); }

void GetLocalTime(LPSYSTEMTIME time) {
    if (!time || vorn::platform::VirtualLocalTime(*time)) return;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    // tm counts years from 1900 and months from 0, so both are shifted to calendar values.
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    time->wSecond = static_cast<WORD>(local.tm_sec);
    // The milliseconds come from the same reading as the seconds, so the fields agree.
    time->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}
