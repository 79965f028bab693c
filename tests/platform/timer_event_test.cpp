// Multimedia timer events: deterministic runs on the virtual clock, the kill guarantee,
// and absolute deadlines on the host clock.
#include "platform/mm/timer_event.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/testing/testing.h"
#include "platform/testing/timers.h"

namespace {

struct Calls {
    std::atomic<int> count{0};
    std::atomic<bool> offMainThread{true};
    std::thread::id main = std::this_thread::get_id();
    std::vector<long long> timesNs;  // written by the timer thread only
    std::atomic<UINT> killOwnAfter{0};
};

long long NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void Count(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* calls = reinterpret_cast<Calls*>(user);
    if (std::this_thread::get_id() == calls->main) calls->offMainThread = false;
    const int n = ++calls->count;
    if (calls->killOwnAfter != 0 && n == static_cast<int>(calls->killOwnAfter.load())) {
        EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    }
}

void Stamp(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* calls = reinterpret_cast<Calls*>(user);
    calls->timesNs.push_back(NowNs());
    ++calls->count;
}

void SlowCall(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* calls = reinterpret_cast<Calls*>(user);
    ++calls->count;
    timespec pause{0, 30 * 1000000L};
    nanosleep(&pause, nullptr);
    calls->offMainThread = true;  // the call ended
}

class TimerEvents : public ::testing::Test {
protected:
    void TearDown() override {
        vorn::testing::UseRealClock();
        vorn::testing::ClearFaults();
    }
};

}  // namespace

TEST_F(TimerEvents, VirtualClockRunsDueEventsOncePerStepOnTheTimerThread) {
    vorn::testing::UseVirtualClock(0xFFFFFFF0u);  // the deadlines cross the counter's wrap
    Calls every1, every3, once, selfKill;
    selfKill.killOwnAfter = 2;
    const UINT a = timeSetEvent(1, 1, Count, reinterpret_cast<DWORD_PTR>(&every1), TIME_PERIODIC);
    const UINT b = timeSetEvent(3, 1, Count, reinterpret_cast<DWORD_PTR>(&every3), TIME_PERIODIC);
    const UINT c = timeSetEvent(5, 1, Count, reinterpret_cast<DWORD_PTR>(&once), TIME_ONESHOT);
    const UINT d = timeSetEvent(1, 1, Count, reinterpret_cast<DWORD_PTR>(&selfKill), TIME_PERIODIC);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    ASSERT_NE(d, 0u);
    vorn::testing::StepTimers(9);
    EXPECT_EQ(every1.count, 9);
    EXPECT_EQ(every3.count, 3);
    EXPECT_EQ(once.count, 1);
    EXPECT_EQ(selfKill.count, 2);
    // Time that passes without a step runs nothing; the next step catches up with every
    // deadline missed, back to back.
    vorn::testing::AdvanceClock(100);
    EXPECT_EQ(every1.count, 9);
    vorn::testing::StepTimers(1);
    EXPECT_EQ(every1.count, 9 + 101);
    EXPECT_EQ(every3.count, 3 + 33);
    EXPECT_TRUE(every1.offMainThread);
    EXPECT_EQ(timeKillEvent(c), MMSYSERR_INVALPARAM);  // a one-shot is gone after its call
    EXPECT_EQ(timeKillEvent(d), MMSYSERR_INVALPARAM);
    EXPECT_EQ(timeKillEvent(a), TIMERR_NOERROR);
    EXPECT_EQ(timeKillEvent(b), TIMERR_NOERROR);
    EXPECT_EQ(timeKillEvent(a), MMSYSERR_INVALPARAM);
    vorn::testing::StepTimers(5);
    EXPECT_EQ(every1.count, 110);
    EXPECT_EQ(vorn::testing::RunningTimerEvents(), 0);
}

TEST_F(TimerEvents, RefusedStartsReturnNoEvent) {
    Calls calls;
    EXPECT_EQ(timeSetEvent(1, 1, nullptr, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(0, 1, Count, reinterpret_cast<DWORD_PTR>(&calls), TIME_PERIODIC), 0u);
    vorn::testing::FailNext("timeSetEvent");
    EXPECT_EQ(timeSetEvent(1, 1, Count, reinterpret_cast<DWORD_PTR>(&calls), TIME_PERIODIC), 0u);
    EXPECT_EQ(timeKillEvent(0), MMSYSERR_INVALPARAM);
}

TEST_F(TimerEvents, KillWaitsForTheRunningCallAndNoCallFollows) {
    Calls calls;
    const UINT id =
        timeSetEvent(1, 1, SlowCall, reinterpret_cast<DWORD_PTR>(&calls), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    while (calls.count == 0) std::this_thread::yield();
    calls.offMainThread = false;  // set again by the call in progress when it ends
    ASSERT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    EXPECT_TRUE(calls.offMainThread);
    const int after = calls.count;
    timespec pause{0, 50 * 1000000L};
    nanosleep(&pause, nullptr);
    EXPECT_EQ(calls.count, after);
}

TEST_F(TimerEvents, PeriodicCallsKeepToAbsoluteDeadlines) {
    // Every call comes at or after its deadline on the fixed grid, and calls that come
    // late do not push the later ones: the n-th call is never early, and all of them
    // arrive.
    Calls calls;
    calls.timesNs.reserve(400);
    const long long start = NowNs();
    const UINT id = timeSetEvent(1, 1, Stamp, reinterpret_cast<DWORD_PTR>(&calls), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    const long long giveUp = start + 10'000'000'000LL;
    while (calls.count < 200 && NowNs() < giveUp) std::this_thread::yield();
    timeKillEvent(id);
    ASSERT_GE(calls.timesNs.size(), 200u);
    for (std::size_t n = 0; n < 200; ++n)
        EXPECT_GE(calls.timesNs[n] - start, static_cast<long long>(n + 1) * 1000000LL) << n;
}

TEST_F(TimerEvents, TheThreadSleepingTowardAFarDeadlineWakesForSoonerWork) {
    // The thread sleeps toward the only deadline it has, ten seconds away. An event set
    // after that for 5 ms runs in about that time, and a step of the virtual clock is
    // done at once: neither waits for the far deadline.
    Calls far, sooner, stepped;
    const UINT later =
        timeSetEvent(10000, 1, Count, reinterpret_cast<DWORD_PTR>(&far), TIME_ONESHOT);
    ASSERT_NE(later, 0u);
    timespec pause{0, 20 * 1000000L};
    nanosleep(&pause, nullptr);  // the thread is asleep by now
    const long long start = NowNs();
    ASSERT_NE(timeSetEvent(5, 1, Count, reinterpret_cast<DWORD_PTR>(&sooner), TIME_ONESHOT), 0u);
    while (sooner.count == 0 && NowNs() - start < 5'000'000'000LL) std::this_thread::yield();
    EXPECT_EQ(sooner.count, 1);

    vorn::testing::UseVirtualClock(1000);
    ASSERT_NE(timeSetEvent(1, 1, Count, reinterpret_cast<DWORD_PTR>(&stepped), TIME_ONESHOT), 0u);
    const long long stepStart = NowNs();
    vorn::testing::StepTimers(1);
    EXPECT_EQ(stepped.count, 1);
    EXPECT_LT(NowNs() - stepStart, 5'000'000'000LL);

    EXPECT_EQ(timeKillEvent(later), TIMERR_NOERROR);
    EXPECT_EQ(far.count, 0);
}
