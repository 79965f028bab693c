// soundboard: sound effects on keys. Z plays a wave file, X an MP3 file, C starts or
// stops a looped hum; Left and Right pan the hum, Up and Down change its pitch; Escape
// ends. Started with "demo" it presses Z at frame 10 and X at frame 40 by itself and
// ends at frame 90, so that a headless run with --audio records both.
#include <cstdio>
#include <cstring>

#include "vornsdk.h"

namespace {

CSound* g_pBeep = nullptr;   // beep.wav
CSound* g_pChime = nullptr;  // chime.mp3
CSound* g_pHum = nullptr;    // beep.wav again: shares the beep's samples
bool g_bDemo = false;
int g_nFrame = 0;
LONG g_lPan = 0;
double g_dPitch = 0.5;

void DrawStatus() {
    CDirectDraw* display = GetDirectDraw();
    display->Clear();
    HDC dc;
    if (display->BeginPaintSecondary(dc) != 0) return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    const char* lines[] = {"Z: wave   X: MP3   C: hum on/off", "Left/Right: pan   Up/Down: pitch",
                           "Escape: end"};
    for (int i = 0; i < 3; ++i)
        TextOutA(dc, 40, 60 + 30 * i, lines[i], static_cast<int>(std::strlen(lines[i])));
    char status[96];
    std::snprintf(status, sizeof status, "beep %s  chime %s  hum %s  pan %ld  pitch %.2f",
                  g_pBeep->IsPlay() ? "on" : "-", g_pChime->IsPlay() ? "on" : "-",
                  g_pHum->IsPlay() ? "on" : "-", static_cast<long>(g_lPan), g_dPitch);
    SetTextColor(dc, RGB(255, 255, 0));
    TextOutA(dc, 40, 180, status, static_cast<int>(std::strlen(status)));
    display->EndPaintSecondary();
}

void ReadKeys() {
    CKeyInput* keys = GetKeyInput();
    const bool beep = g_bDemo ? g_nFrame == 10 : keys->Update() == 0 && keys->IsPush(DIK_Z);
    const bool chime = g_bDemo ? g_nFrame == 40 : keys->IsPush(DIK_X);
    if (beep) g_pBeep->Play();
    if (chime) g_pChime->Play();
    if (g_bDemo) {
        if (g_nFrame == 90) GetGameFrame()->Quit();
        return;
    }
    if (keys->IsPush(DIK_ESCAPE)) GetGameFrame()->Quit();
    if (keys->IsPush(DIK_C)) {
        if (g_pHum->IsPlay())
            g_pHum->Stop();
        else
            g_pHum->PlayLoop();
    }
    if (keys->IsPress(DIK_LEFT) && g_lPan > DSBPAN_LEFT) g_lPan -= 100;
    if (keys->IsPress(DIK_RIGHT) && g_lPan < DSBPAN_RIGHT) g_lPan += 100;
    if (keys->IsPress(DIK_UP) && g_dPitch < 2.0) g_dPitch += 0.01;
    if (keys->IsPress(DIK_DOWN) && g_dPitch > 0.25) g_dPitch -= 0.01;
    g_pHum->SetPan(g_lPan);
    g_pHum->SetFrequency(g_dPitch);
}

void SoundboardCallBack(int event) {
    switch (event) {
        case EVENT_INIT:
            g_pBeep = new CSound;
            g_pChime = new CSound;
            g_pHum = new CSound;
            // A sound that does not load stays silent; the log tells why.
            g_pBeep->LoadWaveFile("beep.wav");
            g_pChime->LoadWaveFile("chime.mp3");
            g_pHum->LoadWaveFile("beep.wav");
            g_pHum->SetVolume(-1200);
            break;
        case EVENT_FRAME:
            ReadKeys();
            DrawStatus();
            ++g_nFrame;
            break;
        case EVENT_END:
            delete g_pHum;
            delete g_pChime;
            delete g_pBeep;
            g_pBeep = g_pChime = g_pHum = nullptr;
            break;
    }
}

}  // namespace

void SetupGame() {
    g_bDemo = std::strcmp(GetGameFrame()->GetCommandLine(), "demo") == 0;
    CErrorLog::m_bEnabled = true;
    GetDirectDraw()->SetDisplay(1, 640, 480, 16);
    GetFPSTimer()->SetFPS(60);
    GetDirectSound()->SetPrimaryFormat(15);  // 44100 Hz, 16 bits, stereo
    GetGameFrame()->SetCaption("soundboard");
    GetGameFrame()->SetCallBack(SoundboardCallBack);
}
