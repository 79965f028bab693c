// CDirectSound: the program's sound device. It opens the sound output for the game
// window, optionally gives the output a chosen PCM format, and publishes the device
// as the current sound device through which every sound effect (CSound) makes its
// buffers. A missing or failing device never stops the program: sound effects then
// do nothing and report success.
#pragma once

#include "platform/dsound/dsound.h"
#include "platform/windows.h"
#include "sdk/frame/device.h"
#include "sdk/frame/window_hook.h"

class CDirectSound : public CDevice, public CWindowHook {
public:
    // The primary format code that leaves the output's format to the system.
    static constexpr int kSystemFormat = 7;

    CDirectSound();
    ~CDirectSound() override;

    // Creates and opens the device for the window. Starts with Terminate. Returns
    //   0 ready (also when the chosen format could not be applied: the code is then 7);
    //   1 the component library did not start ("CDirectSound::CoInitializeに失敗");
    //   2 no device object ("CDirectSound objectの作成に失敗");
    //   3 no output to open ("CDirectSound::Initializeに失敗"; the object is kept until
    //     Terminate, but not published);
    //   4 the normal cooperative level was refused (everything released).
    // Every failure and fallback is reported to the error log once.
    int Initialize(HWND window, HINSTANCE instance) override;

    // Releases every sound effect's buffer, the primary buffer and the device; clears
    // the current sound device. Always 0; safe to repeat.
    int Terminate() override;

    // On the application's activation, has every sound effect restore a lost buffer.
    // Always 0: the message goes on to the other hooks.
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The primary format code for the next Initialize: bit 0 stereo, bit 1 16 bits,
    // bits 2-3 the rate 11025 x (index + 1) Hz; 7 leaves the format to the system
    // (44100 Hz, 16 bits, stereo here). 0, or 1 (code unchanged) outside 0 to 15.
    int SetPrimaryFormat(int nCode);
    int GetPrimaryFormat() const { return m_nPrimaryFormat; }

    LPDIRECTSOUND GetDevice() const { return m_lpDirectSound; }

    // The device that sound effects use: set by a successful Initialize, cleared by
    // Terminate; null without one.
    static LPDIRECTSOUND GetCurrentDevice();

    // The PCM record a primary format code stands for.
    static WAVEFORMATEX PrimaryFormatOf(int nCode);

private:
    bool m_bCOMReady = false;
    LPDIRECTSOUND m_lpDirectSound = nullptr;
    LPDIRECTSOUNDBUFFER m_lpPrimary = nullptr;
    int m_nPrimaryFormat = kSystemFormat;
};
