// The sound device: creation, the cooperative level and the primary format, and the
// restore of lost sound effects when the application becomes active.
#include "sdk/sound/direct_sound.h"

#include "sdk/frame/com_startup.h"
#include "sdk/frame/error_log.h"
#include "sdk/sound/sound.h"

namespace {

// Set by a successful Initialize and cleared by Terminate. It holds no reference of its own, so it
// is only valid while m_lpDirectSound is held.
LPDIRECTSOUND g_lpCurrentDevice = nullptr;  // not owned

}  // namespace

LPDIRECTSOUND CDirectSound::GetCurrentDevice() { return g_lpCurrentDevice; }

// Example: code 13 (binary 1101) gives stereo (bit 0), 8 bits (bit 1 clear) and rate index 3,
// which is 11025 × 4 = 44100 Hz. Block align is then 2 and nAvgBytesPerSec is 88200.
WAVEFORMATEX CDirectSound::PrimaryFormatOf(int nCode) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (nCode & 1) ? 2 : 1;
    format.wBitsPerSample = (nCode & 2) ? 16 : 8;
    format.nSamplesPerSec = 11025u * static_cast<DWORD>(((nCode >> 2) & 3) + 1);
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.cbSize = 0;
    return format;
}

// COM is started once per object. Initialize returns 1 for as long as that start failed.
CDirectSound::CDirectSound() { m_bCOMReady = InitializeCOM() == 0; }

CDirectSound::~CDirectSound() {
    // The frame terminates first; a device kept by a game past that is let go here.
    if (m_lpDirectSound) CDirectSound::Terminate();
    UninitializeCOM();
}

int CDirectSound::SetPrimaryFormat(int nCode) {
    // Out-of-range codes leave the stored code unchanged.
    if (nCode < 0 || nCode > 15) return 1;
    m_nPrimaryFormat = nCode;
    return 0;
}

int CDirectSound::Initialize(HWND window, HINSTANCE) {
    // Starting with Terminate releases a previous device and every sound effect's buffer before a
    // new device is made.
    Terminate();
    if (!m_bCOMReady) {
        CErrorLog::Report("CDirectSound::CoInitializeに失敗");
        return 1;
    }
    if (FAILED(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound,
                                reinterpret_cast<LPVOID*>(&m_lpDirectSound)))) {
        m_lpDirectSound = nullptr;
        CErrorLog::Report("CDirectSound objectの作成に失敗");
        return 2;
    }
    // On this failure the object stays in m_lpDirectSound without being published, and the next
    // Terminate releases it.
    if (FAILED(m_lpDirectSound->Initialize(nullptr))) {
        CErrorLog::Report("CDirectSound::Initializeに失敗");
        return 3;
    }

    // A chosen format needs the priority level and the primary buffer. If either fails, the code
    // becomes kSystemFormat and control falls through to the normal-level path below.
    if (m_nPrimaryFormat != kSystemFormat) {
        if (FAILED(m_lpDirectSound->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
            CErrorLog::Report(
                "CDirectSoundの初期化エラー。SetCooperativeLevelで優先協調レベルに変更失敗");
            m_nPrimaryFormat = kSystemFormat;
        } else {
            // The primary buffer is described with a size of 0 and no format, which is how
            // DirectSound requires a primary buffer to be described.
            DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
            if (FAILED(m_lpDirectSound->CreateSoundBuffer(&desc, &m_lpPrimary, nullptr))) {
                m_lpPrimary = nullptr;
                CErrorLog::Report(
                    "CDirectSoundの初期化エラー。CreateSoundBufferでプライマリバッファを作れなかっ"
                    "た");
                m_nPrimaryFormat = kSystemFormat;
            } else {
                const WAVEFORMATEX format = PrimaryFormatOf(m_nPrimaryFormat);
                m_lpPrimary->SetFormat(&format);  // the system keeps its own when refused
                AddHook(window);
                g_lpCurrentDevice = m_lpDirectSound;
                return 0;
            }
        }
    }

    // This path serves code 7 and both fallbacks above; when it fails, Terminate releases
    // everything, which leaves no current device.
    if (FAILED(m_lpDirectSound->SetCooperativeLevel(window, DSSCL_NORMAL))) {
        CErrorLog::Report("CDirectSoundの初期化エラー。SetCooperativeLevelの失敗");
        Terminate();
        return 4;
    }
    AddHook(window);
    g_lpCurrentDevice = m_lpDirectSound;
    return 0;
}

int CDirectSound::Terminate() {
    RemoveHook();
    // Sound effect buffers are released before the device that created them.
    CSound::ReleaseAll();
    if (m_lpPrimary) {
        m_lpPrimary->Release();
        m_lpPrimary = nullptr;
    }
    if (m_lpDirectSound) {
        m_lpDirectSound->SetCooperativeLevel(GetHookWindow(), DSSCL_NORMAL);
        m_lpDirectSound->Release();
        m_lpDirectSound = nullptr;
    }
    g_lpCurrentDevice = nullptr;
    return 0;
}

LRESULT CDirectSound::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
    // For WM_ACTIVATEAPP, a nonzero wParam means the application is being activated.
    if (message == WM_ACTIVATEAPP && window == GetHookWindow() && wParam != 0 && m_lpDirectSound)
        CSound::RestoreAll();
    return 0;
}
