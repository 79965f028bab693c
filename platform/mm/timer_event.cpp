// Multimedia timer events on one timer thread.
//
// The thread keeps a small fixed table of events and sleeps until the earliest
// deadline. It runs a callback with the table unlocked, so callbacks may start and kill
// events; timeKillEvent from another thread waits while the event's callback runs, which
// is what lets an owner free what the callback uses as soon as the kill returns.
#include "platform/mm/timer_event.h"

#include <linux/futex.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <time.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/base/faults.h"
#include "platform/base/virtual_clock.h"
#include "platform/mm/timer_steps.h"

namespace {

constexpr int kMaxEvents = 32;
constexpr std::int64_t kNsPerMs = 1000000;
// A periodic event that has fallen further behind than this skips ahead instead of
// catching up call by call.
constexpr std::int64_t kLongestCatchUpNs = 1000 * kNsPerMs;
constexpr unsigned long kTimerSlackNs = 1000;

struct Event {
    UINT id = 0;  // 0: a free slot
    bool periodic = false;
    bool onVirtualClock = false;
    LPTIMECALLBACK callback = nullptr;
    DWORD_PTR user = 0;
    UINT period = 0;
    std::int64_t deadlineNs = 0;  // on the host clock
    DWORD deadlineMs = 0;         // on the virtual clock
};

struct TimerThread {
    std::mutex lock;
    std::condition_variable changed;  // a callback returned or a step finished
    Event events[kMaxEvents];
    UINT lastId = 0;
    UINT runningId = 0;  // the event whose callback runs now
    std::thread::id threadId;
    bool started = false;
    std::uint64_t stepsRequested = 0;
    std::uint64_t stepsDone = 0;
    // Counts the changes to the table and the step requests; the thread sleeps on it as
    // a futex, so that waking at a deadline costs no more than a plain sleep does.
    std::atomic<std::uint32_t> changes{0};
};

// Tells the timer thread that the table or the step request changed. Called with the
// lock held.
void WakeTimerThread(TimerThread& timers) {
    timers.changes.fetch_add(1, std::memory_order_relaxed);
    syscall(SYS_futex, &timers.changes, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Sleeps until the count of changes moves from `seen` or, given a deadline, until the
// host clock reaches it; may also return early for no reason.
void SleepUntil(TimerThread& timers, std::uint32_t seen, const std::int64_t* deadlineNs) {
    timespec at{};
    if (deadlineNs) at = {static_cast<time_t>(*deadlineNs / 1000000000), *deadlineNs % 1000000000};
    syscall(SYS_futex, &timers.changes, FUTEX_WAIT_BITSET_PRIVATE, seen, deadlineNs ? &at : nullptr,
            nullptr, FUTEX_BITSET_MATCH_ANY);
}

TimerThread& Timers() {
    static TimerThread* timers = new TimerThread;  // events may be killed at exit
    return *timers;
}

// The monotonic clock that the deadlines and the sleeps count on, read directly (<chrono>
// itself cannot be compiled with the Shift-JIS execution character set).
std::int64_t HostNowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool Due(DWORD deadline, DWORD now) { return static_cast<std::int32_t>(now - deadline) >= 0; }

// Runs one event's callback with the table unlocked; the caller has found it due.
void RunEvent(TimerThread& timers, std::unique_lock<std::mutex>& guard, Event& event,
              std::int64_t hostNowNs) {
    const Event call = event;
    if (!event.periodic) {
        event.id = 0;
    } else if (event.onVirtualClock) {
        event.deadlineMs += event.period;
    } else {
        event.deadlineNs += static_cast<std::int64_t>(event.period) * kNsPerMs;
        if (hostNowNs - event.deadlineNs > kLongestCatchUpNs)
            event.deadlineNs = hostNowNs + static_cast<std::int64_t>(event.period) * kNsPerMs;
    }
    timers.runningId = call.id;
    guard.unlock();
    call.callback(call.id, 0, call.user, 0, 0);
    guard.lock();
    timers.runningId = 0;
    timers.changed.notify_all();
}

// Runs every virtual-clock event that is due at `now`, earliest deadline first.
void RunDueVirtualEvents(TimerThread& timers, std::unique_lock<std::mutex>& guard, DWORD now) {
    for (;;) {
        Event* next = nullptr;
        for (auto& event : timers.events) {
            if (event.id == 0 || !event.onVirtualClock || !Due(event.deadlineMs, now)) continue;
            if (!next || static_cast<std::int32_t>(event.deadlineMs - next->deadlineMs) < 0)
                next = &event;
        }
        if (!next) return;
        RunEvent(timers, guard, *next, 0);
    }
}

// The host-clock event due first; null when there is none.
Event* EarliestHostEvent(TimerThread& timers) {
    Event* next = nullptr;
    for (auto& event : timers.events) {
        if (event.id == 0 || event.onVirtualClock) continue;
        if (!next || event.deadlineNs < next->deadlineNs) next = &event;
    }
    return next;
}

void TimerThreadMain() {
    prctl(PR_SET_TIMERSLACK, kTimerSlackNs, 0, 0, 0);
    auto& timers = Timers();
    std::unique_lock guard(timers.lock);
    for (;;) {
        if (timers.stepsRequested != timers.stepsDone) {
            const std::uint64_t target = timers.stepsRequested;
            RunDueVirtualEvents(timers, guard, vorn::platform::VirtualTime());
            timers.stepsDone = target;
            timers.changed.notify_all();
            continue;
        }
        Event* next = EarliestHostEvent(timers);
        std::int64_t now = next ? HostNowNs() : 0;
        if (!next || now < next->deadlineNs) {
            // Woken at the deadline with nothing changed, the event slept for is run
            // straight away: the table, cold after a sleep, is not searched again.
            const std::uint32_t seen = timers.changes.load(std::memory_order_relaxed);
            const std::int64_t deadline = next ? next->deadlineNs : 0;
            guard.unlock();
            SleepUntil(timers, seen, next ? &deadline : nullptr);
            guard.lock();
            if (!next || timers.changes.load(std::memory_order_relaxed) != seen) continue;
            now = HostNowNs();
            if (now < deadline) continue;
        }
        RunEvent(timers, guard, *next, now);
    }
}

void EnsureThread(TimerThread& timers) {
    if (timers.started) return;
    std::thread thread(TimerThreadMain);
    timers.threadId = thread.get_id();
    thread.detach();  // lives as long as the process; its state is never destroyed
    timers.started = true;
}

bool InCapabilities(UINT delay) {
    UINT minPeriod = 1, maxPeriod = 1000000;
    vorn::platform::TimerCapsOverride(minPeriod, maxPeriod);
    return delay >= minPeriod && delay <= maxPeriod;
}

}  // namespace

MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user,
                      UINT flags) {
    if (vorn::platform::ShouldFail("timeSetEvent")) return 0;
    if (!callback || !InCapabilities(delay)) return 0;
    // The period counts from the call, not from when the table's lock was free.
    const std::int64_t calledNs = HostNowNs();
    DWORD virtualNow = 0;
    const bool onVirtualClock = vorn::platform::ReadVirtualClock(virtualNow);
    auto& timers = Timers();
    std::lock_guard guard(timers.lock);
    Event* slot = nullptr;
    for (auto& event : timers.events)
        if (event.id == 0) {
            slot = &event;
            break;
        }
    if (!slot) return 0;
    try {
        EnsureThread(timers);
    } catch (...) {
        return 0;
    }
    // Ids count up and skip 0 and any id still running.
    for (;;) {
        if (++timers.lastId == 0) continue;
        bool taken = false;
        for (const auto& event : timers.events) taken = taken || event.id == timers.lastId;
        if (!taken) break;
    }
    slot->id = timers.lastId;
    slot->periodic = (flags & TIME_PERIODIC) != 0;
    slot->onVirtualClock = onVirtualClock;
    slot->callback = callback;
    slot->user = user;
    slot->period = delay;
    slot->deadlineNs = calledNs + static_cast<std::int64_t>(delay) * kNsPerMs;
    slot->deadlineMs = virtualNow + delay;
    WakeTimerThread(timers);
    return slot->id;
}

MMRESULT timeKillEvent(UINT id) {
    auto& timers = Timers();
    std::unique_lock guard(timers.lock);
    if (id == 0) return MMSYSERR_INVALPARAM;
    Event* slot = nullptr;
    for (auto& event : timers.events)
        if (event.id == id) slot = &event;
    if (!slot) {
        // A one-shot event is out of the table while its callback runs.
        if (timers.runningId != id) return MMSYSERR_INVALPARAM;
    } else {
        slot->id = 0;
        WakeTimerThread(timers);
    }
    if (std::this_thread::get_id() != timers.threadId)
        timers.changed.wait(guard, [&] { return timers.runningId != id; });
    return TIMERR_NOERROR;
}

namespace vorn::platform {

void StepTimers(DWORD ms) {
    auto& timers = Timers();
    for (DWORD i = 0; i < ms; ++i) {
        AdvanceClock(1);
        std::unique_lock guard(timers.lock);
        EnsureThread(timers);
        const std::uint64_t target = ++timers.stepsRequested;
        WakeTimerThread(timers);
        timers.changed.wait(guard, [&] { return timers.stepsDone >= target; });
    }
}

int RunningTimerEvents() {
    auto& timers = Timers();
    std::lock_guard guard(timers.lock);
    int count = 0;
    for (const auto& event : timers.events) count += event.id != 0 ? 1 : 0;
    return count;
}

}  // namespace vorn::platform
