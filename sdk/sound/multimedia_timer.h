// CMultimediaTimer: a periodic multimedia timer event owned by an object, whose calls
// arrive at the object's OnTimer on the system's timer thread.
#pragma once

#include <atomic>

#include "platform/mm/timer_event.h"

class CMultimediaTimer {
public:
    // Takes the timer resolution from BeginTimerPeriod.
    CMultimediaTimer();
    // Kills the event (no call runs after that) and ends the timer period.
    virtual ~CMultimediaTimer();
    CMultimediaTimer(const CMultimediaTimer&) = delete;
    CMultimediaTimer& operator=(const CMultimediaTimer&) = delete;

    // Kills a running event and starts a periodic one of `period` ms. Without a
    // callback, the calls go to OnTimer. Returns the event id, 0 on failure.
    UINT Set(UINT period, LPTIMECALLBACK callback = nullptr, DWORD_PTR user = 0);

    // Kills the running event, if any. Returns 1.
    int Kill();

    // Called on the timer thread for each call of the current event.
    virtual void OnTimer() {}

    UINT GetTimerID() const { return m_uTimerID.load(); }

protected:
    // Calls OnTimer of the timer object `user`, unless the firing event is no longer
    // the object's current one (a late call of a killed event is dropped).
    static void Dispatch(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

    std::atomic<UINT> m_uTimerID{0};  // 0 = none; read and written by both threads
    UINT m_uResolution = 1;
};
