// The multimedia timer base.
#include "sound/multimedia_timer.h"

#include "timing/time_source.h"

CMultimediaTimer::CMultimediaTimer() : m_uResolution(BeginTimerPeriod()) {}

CMultimediaTimer::~CMultimediaTimer() {
    Kill();
    EndTimerPeriod();
}

UINT CMultimediaTimer::Set(UINT period, LPTIMECALLBACK callback, DWORD_PTR user) {
    Kill();
    if (!callback) {
        callback = Dispatch;
        user = reinterpret_cast<DWORD_PTR>(this);
    }
    // The id is stored before the first call can compare against it only when the
    // period is longer than this store takes, which any period of 1 ms or more is; a
    // first call that still came early would be dropped, not misdirected.
    const UINT id = timeSetEvent(period, m_uResolution, callback, user, TIME_PERIODIC);
    m_uTimerID.store(id);
    return id;
}

int CMultimediaTimer::Kill() {
    // Taken whole, so that two threads killing at once kill the event once.
    if (const UINT id = m_uTimerID.exchange(0)) timeKillEvent(id);
    return 1;
}

void CMultimediaTimer::Dispatch(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* timer = reinterpret_cast<CMultimediaTimer*>(user);
    if (id == timer->m_uTimerID.load()) timer->OnTimer();
}
