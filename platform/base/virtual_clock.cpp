// The virtual clock and the timer-capability override.
#include "platform/base/virtual_clock.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// Every field is read and written only under lock, so hooks and controls can run on different
// threads.
struct ClockState {
    std::mutex lock;  // the clock is read from the sound and timer threads too
    // Unsigned 32-bit milliseconds, so advancing past 2^32 wraps to small values.
    DWORD now = 0;
    DWORD readStep = 0;
    DWORD oversleep = 0;
    // 0 means no oversleep, a positive count is used up one sleep at a time, and a negative value
    // (kAlways) applies to every sleep.
    int oversleepTimes = 0;
    std::vector<DWORD> sleeps;
    bool fixedLocalTime = false;
    SYSTEMTIME localTime{};
    bool capsOverridden = false;
    UINT minPeriod = 0;
    UINT maxPeriod = 0;
    // Kept in begin order with duplicates. Beginning period 1 twice leaves two entries, and each
    // end removes one.
    std::vector<UINT> periods;
};

ClockState& State() {
    static ClockState* state = new ClockState;  // read by static objects at exit too
    return *state;
}

// Checked without the lock, so that the host clock stays a cheap read.
std::atomic<bool> g_virtual{false};

}  // namespace

namespace vorn::platform {

void UseVirtualClock(DWORD startMs) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.now = startMs;
    state.readStep = 0;
    state.oversleep = 0;
    state.oversleepTimes = 0;
    state.sleeps.clear();
    // The fixed local time and the timer-capability override are left as they were; switching the
    // clock resets only the counter and the sleep settings.
    g_virtual = true;
}

void UseRealClock() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.fixedLocalTime = false;
    // The counter and the record of sleeps are kept, so VirtualTime and SleepCalls still report
    // the last virtual values.
    g_virtual = false;
}

void AdvanceClock(DWORD ms) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.now += ms;
}

DWORD VirtualTime() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return state.now;
}

void SetClockReadStep(DWORD stepMs) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.readStep = stepMs;
}

void SetOversleep(DWORD extraMs, int times) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.oversleep = extraMs;
    state.oversleepTimes = times;
}

std::vector<DWORD> SleepCalls() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return state.sleeps;
}

void FixLocalTime(const SYSTEMTIME& time) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.localTime = time;
    state.fixedLocalTime = true;
}

void SetTimerCaps(UINT minPeriod, UINT maxPeriod) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.minPeriod = minPeriod;
    state.maxPeriod = maxPeriod;
    state.capsOverridden = true;
}

void ResetTimerCaps() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.capsOverridden = false;
}

std::vector<UINT> ActiveTimerPeriods() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return state.periods;
}

bool ReadVirtualClock(DWORD& now) {
    if (!g_virtual.load(std::memory_order_relaxed)) return false;
    auto& state = State();
    std::lock_guard guard(state.lock);
    now = state.now;
    // The reader gets the value from before the step. With now at 100 and a step of 5, successive
    // reads return 100, 105 and 110.
    state.now += state.readStep;
    return true;
}

bool SleepOnVirtualClock(DWORD ms) {
    if (!g_virtual.load(std::memory_order_relaxed)) return false;
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.sleeps.push_back(ms);
    state.now += ms;
    // Sleeping 10 with SetOversleep(3, 2) moves the clock by 13, then 13, then 10 from the third
    // sleep on.
    if (state.oversleepTimes != 0) {
        state.now += state.oversleep;
        if (state.oversleepTimes > 0) --state.oversleepTimes;
    }
    return true;
}

bool VirtualLocalTime(SYSTEMTIME& time) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // This does not depend on the virtual clock being on; a fixed time holds until UseRealClock.
    if (state.fixedLocalTime) time = state.localTime;
    return state.fixedLocalTime;
}

bool TimerCapsOverride(UINT& minPeriod, UINT& maxPeriod) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // When no override is set, the outputs are left untouched and the caller asks the host.
    if (state.capsOverridden) {
        minPeriod = state.minPeriod;
        maxPeriod = state.maxPeriod;
    }
    return state.capsOverridden;
}

void AddTimerPeriod(UINT period) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.periods.push_back(period);
}

bool RemoveTimerPeriod(UINT period) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    // Only the first equal entry is removed. Ending period 1 when the list is {1, 1} leaves {1}.
    auto it = std::find(state.periods.begin(), state.periods.end(), period);
    if (it == state.periods.end()) return false;
    state.periods.erase(it);
    return true;
}

bool AnyTimerPeriod() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return !state.periods.empty();
}

}  // namespace vorn::platform
