// A sound's life, the sound registry, and playing, pausing and the controls.
#include "sdk/sound/sound.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sdk/frame/error_log.h"

namespace {

// In order of construction; never owns its members. Made on first use and never
// destroyed, so sounds in static storage may leave it at exit in any order.
std::vector<CSound*>& Registry() {
    static auto* sounds = new std::vector<CSound*>;
    return *sounds;
}

// A copy, so that an operation that adds or removes sounds cannot upset the walk.
template <class Operation>
void ForEachSound(Operation operation) {
    // Registry() returns a reference to the live vector. Initialising this copy from it is what
    // leaves the walk unaffected by later changes.
    const std::vector<CSound*> sounds = Registry();
    for (CSound* sound : sounds) {
        // Each sound is looked up again, so one destroyed by an earlier operation is skipped
        // rather than touched.
        const auto& live = Registry();
        if (std::find(live.begin(), live.end(), sound) != live.end()) operation(*sound);
    }
}

}  // namespace

const std::vector<CSound*>& CSound::AllSounds() { return Registry(); }

CSound::CSound() { Registry().push_back(this); }

CSound::~CSound() {
    // The buffer goes first. Erasing then removes every registry entry equal to this pointer.
    Release();
    auto& sounds = Registry();
    sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
}

int CSound::Release() {
    if (!m_lpBuffer) return 0;
    if (IsPlay()) m_lpBuffer->Stop();
    m_lpBuffer->Release();
    m_lpBuffer = nullptr;
    // Forgetting the name also ends sharing: LoadWaveFile only duplicates a sound whose name
    // matches.
    m_strFileName.clear();
    return 0;
}

int CSound::Restore() {
    // A sound with no file name skips the lost check and goes straight to the reload, which does
    // nothing for an empty name and returns 0.
    if (!m_strFileName.empty()) {
        if (!m_lpBuffer) return 1;
        DWORD dwStatus = 0;
        if (SUCCEEDED(m_lpBuffer->GetStatus(&dwStatus)) && !(dwStatus & DSBSTATUS_BUFFERLOST))
            return 0;
    }
    // A copy, because Release clears m_strFileName before the reload reads the name.
    const std::string strFileName = m_strFileName;
    Release();
    return LoadWaveFile(strFileName);
}

bool CSound::IsPlay() {
    if (!m_lpBuffer) return false;
    DWORD dwStatus = 0;
    return SUCCEEDED(m_lpBuffer->GetStatus(&dwStatus)) && (dwStatus & DSBSTATUS_PLAYING);
}

int CSound::Stop() {
    if (IsPlay()) {
        m_lpBuffer->Stop();
        m_lpBuffer->SetCurrentPosition(0);
    }
    return 0;
}

int CSound::Pause() {
    // An already paused sound nests one level deeper. A playing one starts at 1. For example,
    // Pause on a playing sound gives 1, Pause again gives 2, and the second Resume plays it on.
    if (m_nPauseCount != 0) m_nPauseCount += m_nPauseCount > 0 ? 1 : -1;
    if (IsPlay()) {
        m_nPauseCount = 1;
        m_lpBuffer->Stop();
    }
    return 0;
}

int CSound::Resume() {
    if (m_nPauseCount == 0) return 0;
    --m_nPauseCount;
    // The buffer kept its position when it was stopped, so play continues from there, looped as
    // Start last chose.
    if (m_nPauseCount == 0 && m_lpBuffer) m_lpBuffer->Play(0, 0, m_bLoop ? DSBPLAY_LOOPING : 0);
    return 0;
}

int CSound::Play() { return Start(0); }

int CSound::PlayLoop() { return Start(DSBPLAY_LOOPING); }

int CSound::Start(DWORD dwFlags) {
    if (!m_lpBuffer) return 0;
    DWORD dwStatus = 0;
    // A buffer lost while the application was away is reloaded first.
    if (SUCCEEDED(m_lpBuffer->GetStatus(&dwStatus)) && (dwStatus & DSBSTATUS_BUFFERLOST)) {
        // The reload may fail or leave no buffer, and either ends the start.
        if (Restore() != 0 || !m_lpBuffer) return 1;
    }
    m_nPauseCount = 0;
    m_bLoop = (dwFlags & DSBPLAY_LOOPING) != 0;
    // Stopping and rewinding makes a sound that is already playing start over from its beginning.
    m_lpBuffer->Stop();
    m_lpBuffer->SetCurrentPosition(0);
    if (FAILED(m_lpBuffer->Play(0, 0, dwFlags))) {
        CErrorLog::Report("CSound::PlayのPlay()に失敗");
        return 1;
    }
    return 0;
}

int CSound::SetVolume(LONG lVolume) {
    if (!m_lpBuffer) return 0;
    if (FAILED(m_lpBuffer->SetVolume(std::clamp<LONG>(lVolume, DSBVOLUME_MIN, DSBVOLUME_MAX)))) {
        CErrorLog::Report("CSound::SetVolumeに失敗");
        return 1;
    }
    return 0;
}

int CSound::SetPan(LONG lPan) {
    if (!m_lpBuffer) return 0;
    if (FAILED(m_lpBuffer->SetPan(std::clamp<LONG>(lPan, DSBPAN_LEFT, DSBPAN_RIGHT)))) {
        CErrorLog::Report("CSound::SetPanに失敗");
        return 1;
    }
    return 0;
}

int CSound::SetFrequency(double dRate) {
    if (!m_lpBuffer) return 0;
    // The test !(dRate > 0) also turns away NaN, which would pass a plain dRate <= 0 check.
    if (m_dwBaseFrequency == 0 || !(dRate > 0)) return 1;
    // For example, a base of 22050 Hz at rate 2.0 gives 44100 Hz. The result is rounded before
    // clamping to the device limits.
    const double dHz = std::clamp(std::round(m_dwBaseFrequency * dRate),
                                  static_cast<double>(DSBFREQUENCY_MIN),
                                  static_cast<double>(DSBFREQUENCY_MAX));
    if (FAILED(m_lpBuffer->SetFrequency(static_cast<DWORD>(dHz)))) {
        CErrorLog::Report("CSound::SetFrequencyに失敗");
        return 1;
    }
    return 0;
}

void CSound::ReleaseAll() {
    ForEachSound([](CSound& sound) { sound.Release(); });
}

void CSound::RestoreAll() {
    ForEachSound([](CSound& sound) { sound.Restore(); });
}

void CSound::PauseAll() {
    ForEachSound([](CSound& sound) { sound.Pause(); });
}

void CSound::ResumeAll() {
    ForEachSound([](CSound& sound) { sound.Resume(); });
}
