// jukebox: every sound and input device of the frame on one screen. Sound effects from
// a wave file and an MP3 file (one of them looped) with volume, pan and frequency; the
// background song, which starts with a fade-in and loops from its second bar; CD audio
// from the disc image next to the program (or the one --cd names); the joystick's six
// keys and the notes of the MIDI keyboards. The keys are listed on the screen.
//
// Started with "demo" it plays a fixed programme by itself and ends, so that a headless
// run with --audio records each device in turn, and prints what the screen showed last:
//   0 s  the song fades in     2 s  the song pauses      3 s  the wave effect
//   3.5 s  the MP3 effect      4.5 s  CD track 1         5.5 s  CD track 2
//   6.5 s  the CD pauses       7 s  the end
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "device_panel.h"
#include "vornsdk.h"

namespace {

constexpr int kFramesPerSecond = 60;
constexpr std::uint64_t kSongLoopStart = 1920;  // the second bar: the intro plays once
constexpr int kSongFadeInMs = 1500;
constexpr int kSongFadeOutMs = 2000;
constexpr LONG kVolumeStep = 300;
constexpr LONG kPanStep = 1000;
constexpr double kFrequencyStep = 0.1;

CSound* g_pWave = nullptr;  // beep.wav
CSound* g_pMp3 = nullptr;   // chime.mp3
CSound* g_pLoop = nullptr;  // chime.mp3 again, looped: shares the chime's samples
CDevicePanel g_Panel;
JukeboxState g_State;
bool g_bDemo = false;
int g_nFrame = 0;

void ApplyEffectSettings() {
    for (CSound* sound : {g_pWave, g_pMp3, g_pLoop}) {
        sound->SetVolume(g_State.volume);
        sound->SetPan(g_State.pan);
        sound->SetFrequency(g_State.frequency);
    }
}

// --- What the keys do ---

void StartSong() {
    CMIDIPlayer* player = GetMIDIPlayer();
    player->SetLoop(g_State.songLoop, kSongLoopStart);
    if (player->Play() == 0) {
        player->FadeIn(kSongFadeInMs);  // from 90 below the song's own volumes
        g_State.songFade = JukeboxState::Fade::In;
    }
}

void PauseOrResumeSong() {
    CMIDIPlayer* player = GetMIDIPlayer();
    g_State.songFade = JukeboxState::Fade::None;
    if (player->GetPauseCount() > 0)
        player->Resume();
    else if (player->IsPlaying())
        player->Pause();
}

void FadeOutSong() {
    if (!GetMIDIPlayer()->IsPlaying()) return;
    GetMIDIPlayer()->FadeOut(kSongFadeOutMs);  // pauses the song at its end
    g_State.songFade = JukeboxState::Fade::Out;
}

void ToggleSongLoop() {
    g_State.songLoop = !g_State.songLoop;
    GetMIDIPlayer()->SetLoop(g_State.songLoop, kSongLoopStart);
}

void PlayOrStopCd() {
    CCDDA* cd = GetCDDA();
    if (cd->IsPlay() || cd->GetPauseCount() > 0)
        cd->Stop();
    else
        cd->Play(g_State.cdTrack);
}

void PauseOrResumeCd() {
    CCDDA* cd = GetCDDA();
    if (cd->GetPauseCount() > 0)
        cd->Resume();
    else if (cd->IsPlay())
        cd->Pause();
}

// Steps to the next or previous track (wrapping around the disc) and plays it, as a CD
// player's track buttons do.
void StepCdTrack(int step) {
    CCDDA* cd = GetCDDA();
    const int count = cd->GetTrackCount();
    if (count == 0) return;
    g_State.cdTrack = (g_State.cdTrack - 1 + step + count) % count + 1;
    cd->Play(g_State.cdTrack);
}

void ChangeEffects(LONG volume, LONG pan, double frequency) {
    g_State.volume = std::clamp<LONG>(g_State.volume + volume, -3000, 0);
    g_State.pan = std::clamp<LONG>(g_State.pan + pan, DSBPAN_LEFT, DSBPAN_RIGHT);
    g_State.frequency = std::clamp(g_State.frequency + frequency, 0.5, 2.0);
    ApplyEffectSettings();
}

void ReadKeys() {
    CKeyInput* keys = GetKeyInput();
    if (keys->Update() != 0) return;
    if (keys->IsPush(DIK_ESCAPE)) GetGameFrame()->Quit();
    if (keys->IsPush(DIK_Z)) g_pWave->Play();
    if (keys->IsPush(DIK_X)) g_pMp3->Play();
    if (keys->IsPush(DIK_C)) {
        if (g_pLoop->IsPlay())
            g_pLoop->Stop();
        else
            g_pLoop->PlayLoop();
    }
    if (keys->IsPush(DIK_UP)) ChangeEffects(kVolumeStep, 0, 0);
    if (keys->IsPush(DIK_DOWN)) ChangeEffects(-kVolumeStep, 0, 0);
    if (keys->IsPush(DIK_LEFT)) ChangeEffects(0, -kPanStep, 0);
    if (keys->IsPush(DIK_RIGHT)) ChangeEffects(0, kPanStep, 0);
    if (keys->IsPush(DIK_Q)) ChangeEffects(0, 0, -kFrequencyStep);
    if (keys->IsPush(DIK_W)) ChangeEffects(0, 0, kFrequencyStep);
    if (keys->IsPush(DIK_M)) StartSong();
    if (keys->IsPush(DIK_P)) PauseOrResumeSong();
    if (keys->IsPush(DIK_F)) FadeOutSong();
    if (keys->IsPush(DIK_L)) ToggleSongLoop();
    if (keys->IsPush(DIK_D)) PlayOrStopCd();
    if (keys->IsPush(DIK_E)) PauseOrResumeCd();
    if (keys->IsPush(DIK_COMMA)) StepCdTrack(-1);
    if (keys->IsPush(DIK_PERIOD)) StepCdTrack(1);
    if (keys->IsPush(DIK_R)) GetCDDA()->SetLoop(!GetCDDA()->GetLoop());
}

// The demo's programme, by frame.
void RunDemo() {
    switch (g_nFrame) {
        case 2 * kFramesPerSecond:
            PauseOrResumeSong();
            break;
        case 3 * kFramesPerSecond:
            g_pWave->Play();
            break;
        case 3 * kFramesPerSecond + kFramesPerSecond / 2:
            g_pMp3->Play();
            break;
        case 4 * kFramesPerSecond + kFramesPerSecond / 2:
            PlayOrStopCd();
            break;
        case 5 * kFramesPerSecond + kFramesPerSecond / 2:
            StepCdTrack(1);
            break;
        case 6 * kFramesPerSecond + kFramesPerSecond / 2:
            PauseOrResumeCd();
            break;
        case 7 * kFramesPerSecond:
            std::printf("%s", g_Panel.Describe().c_str());
            std::fflush(stdout);
            GetGameFrame()->Quit();
            break;
        default:
            break;
    }
}

void Start() {
    g_pWave = new CSound;
    g_pMp3 = new CSound;
    g_pLoop = new CSound;
    g_State.effects[0] = {"Z", "beep.wav", g_pWave};
    g_State.effects[1] = {"X", "chime.mp3", g_pMp3};
    g_State.effects[2] = {"C", "chime.mp3 loop", g_pLoop};
    // A file that does not load leaves its sound silent; the log tells why.
    g_pWave->LoadWaveFile("beep.wav");
    g_pMp3->LoadWaveFile("chime.mp3");
    g_pLoop->LoadWaveFile("chime.mp3");
    ApplyEffectSettings();

    g_State.songLoaded = GetMIDIPlayer()->LoadFile("song.mid") == 0;
    StartSong();

    // The disc image beside the program, unless the user named one with --cd. Repeat is
    // on, so that a track plays until it is stopped.
    GetCDDA()->Open(MakeFullPath("tones.cue").c_str());
    GetCDDA()->SetLoop(true);

    g_Panel.Show();
}

void End() {
    g_Panel.Hide();
    GetMIDIPlayer()->ClearSong();
    GetCDDA()->Close();
    delete g_pLoop;
    delete g_pMp3;
    delete g_pWave;
    g_pWave = g_pMp3 = g_pLoop = nullptr;
}

void JukeboxCallBack(int event) {
    switch (event) {
        case EVENT_INIT:
            Start();
            break;
        case EVENT_FRAME:
            GetDirectDraw()->Clear();
            GetJoyStick()->Update();
            GetMIDIInput()->Update();
            if (g_bDemo)
                RunDemo();
            else
                ReadKeys();
            if (GetMIDIPlayer()->GetPauseCount() > 0 && g_State.songFade == JukeboxState::Fade::Out)
                g_State.songFade = JukeboxState::Fade::None;  // the fade has paused the song
            g_Panel.Refresh(g_State);
            ++g_nFrame;
            break;
        case EVENT_END:
            End();
            break;
    }
}

}  // namespace

void SetupGame() {
    g_bDemo = std::strcmp(GetGameFrame()->GetCommandLine(), "demo") == 0;
    CErrorLog::m_bEnabled = true;
    // Data files are looked up beside the program, wherever it was started from.
    char program[MAX_PATH] = {};
    if (GetModuleFileNameA(nullptr, program, MAX_PATH) != 0) {
        std::string folder = program;
        if (GetParentPath(folder) == 0) SetBaseFolder(folder.c_str());
    }
    GetDirectDraw()->SetDisplay(1, 640, 480, 16);
    GetFPSTimer()->SetFPS(kFramesPerSecond);
    GetDirectSound()->SetPrimaryFormat(15);  // 44100 Hz, 16 bits, stereo
    GetGameFrame()->SetCaption("jukebox");
    GetGameFrame()->SetCallBack(JukeboxCallBack);
}
