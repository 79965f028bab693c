// frame_probe: a game whose behaviour is chosen by the first word of its command line
// (a scenario; a second word is its argument). It prints one line per thing the frame
// does to it, for the frame tests to compare.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/midi.h"
#include "platform/testing/testing.h"
#include "vornsdk.h"

namespace {

std::string g_scenario;
std::string g_argument;
int g_frames = 0;
long g_presentedAtQuit = 0;
int g_queries = 0;
std::thread g_waker;
// pause: a timer the game lets run and one it paused itself.
CTimer* g_runningTimer = nullptr;
CTimer* g_gamePausedTimer = nullptr;
// devicesteps: trace the pause and resume steps from now on.
bool g_watchingSteps = false;

void Trace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

CGameFrame& Frame() { return *GetGameFrame(); }

// soundpause: a looped sound, one the game paused itself, and one whose buffer is lost
// while the application is away. soundrecord: one sound played at the first frame.
CSound* g_looped = nullptr;
CSound* g_gamePausedSound = nullptr;
CSound* g_lostSound = nullptr;

// A 44100 Hz 16-bit mono wave whose samples count up from 1.
void WriteRampWave(const char* name, int frames) {
    std::string bytes = "RIFF";
    auto put = [&bytes](unsigned value, int count) {
        for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    };
    put(36 + 2 * frames, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(2 * frames, 4);
    for (int i = 0; i < frames; ++i) put(static_cast<unsigned>(i + 1), 2);
    if (std::FILE* file = std::fopen(name, "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

void TraceSounds(const char* when) {
    Trace("%s: playing %d %d %d pauses %d %d %d", when, g_looped->IsPlay(),
          g_gamePausedSound->IsPlay(), g_lostSound->IsPlay(), g_looped->GetPauseCount(),
          g_gamePausedSound->GetPauseCount(), g_lostSound->GetPauseCount());
}

long Presented() { return vorn::testing::PresentedFrames(); }

// devicesteps: every device in use while the application is deactivated and activated
// again; the frame's device steps are traced with what each device shows after its
// action. With the argument "gamepaused" the game has paused its sound, song, CD track
// and timer itself first. nodevices: a machine without sound, MIDI, CD or joystick.
long g_presentedAtDeactivation = 0;
std::size_t g_midiSeen = 0;  // recorded MIDI messages already looked at

// A format 0 song of one channel: a note every beat for 40 beats (20 s at the default
// tempo); no controller messages of its own.
std::vector<BYTE> LongSong() {
    std::vector<BYTE> track;
    for (int beat = 0; beat < 40; ++beat) {
        const BYTE note = static_cast<BYTE>(60 + beat % 12);
        track.insert(track.end(), {0x00, 0x90, note, 0x40, 0x83, 0x60, 0x80, note, 0x00});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<BYTE> song = {'M', 'T', 'h', 'd',  0,    0,   0,   6,   0,
                              0,   0,   1,   0x01, 0xE0, 'M', 'T', 'r', 'k'};
    const auto size = static_cast<std::uint32_t>(track.size());
    for (int shift = 24; shift >= 0; shift -= 8) song.push_back(static_cast<BYTE>(size >> shift));
    song.insert(song.end(), track.begin(), track.end());
    return song;
}

// What the CD device itself says it is doing.
const char* CdMode() {
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_MODE;
    if (mciSendCommand(GetCDDA()->GetDeviceID(), MCI_STATUS, MCI_STATUS_ITEM,
                       reinterpret_cast<DWORD_PTR>(&status)) != 0)
        return "none";
    switch (status.dwReturn) {
        case MCI_MODE_PLAY:
            return "play";
        case MCI_MODE_STOP:
            return "stop";
        default:
            return "other";
    }
}

// The MIDI messages the player sent since the last look that silence (volume 0) or
// reset (all sound off) a channel.
std::pair<int, int> NewMutesAndResets() {
    const auto recorded = vorn::testing::RecordedMidiOutput();
    int mutes = 0, resets = 0;
    for (std::size_t i = g_midiSeen; i < recorded.size(); ++i) {
        const DWORD message = recorded[i].message;
        if (recorded[i].kind != vorn::testing::RecordedMidi::Kind::Short ||
            (message & 0xF0) != 0xB0)
            continue;
        const DWORD control = (message >> 8) & 0x7F, value = (message >> 16) & 0x7F;
        if (control == 7 && value == 0) ++mutes;
        if (control == 120) ++resets;
    }
    g_midiSeen = recorded.size();
    return {mutes, resets};
}

// The devices that start and terminate, as the game sees them through the accessors.
std::string StartedDevices() {
    char text[160];
    std::snprintf(text, sizeof text, "sound %d joystick %d midi in %d/%d",
                  CDirectSound::GetCurrentDevice() != nullptr, GetJoyStick()->IsAvailable(),
                  GetMIDIInput()->IsOpen(), GetMIDIInput()->GetDeviceCount());
    return text;
}

// What is playing and how often each thing is paused.
std::string PlayingDevices() {
    const auto [mutes, resets] = NewMutesAndResets();
    char text[200];
    std::snprintf(
        text, sizeof text, "sound %d/%d midi %d/%d mutes %d resets %d cd %s/%d timer %d screen %ld",
        g_looped->IsPlay(), g_looped->GetPauseCount(), GetMIDIPlayer()->IsPlaying(),
        GetMIDIPlayer()->GetPauseCount(), mutes, resets, CdMode(), GetCDDA()->GetPauseCount(),
        g_runningTimer->IsPaused(), Presented() - g_presentedAtDeactivation);
    return text;
}

void ObserveDeviceStep(const char* step, const char* device) {
    const std::string name = step;
    if (name == "start" || name == "terminate") {
        Trace("%s %s: %s", step, device, StartedDevices().c_str());
    } else if (g_watchingSteps) {
        Trace("%s %s: %s", step, device, PlayingDevices().c_str());
    }
}

// Traces the application's activation as the frame sees it (asked after the frame,
// which registers first), and activates the application when the waker thread asks.
class ActivationProbe : public CWindowHook {
public:
    static constexpr UINT kActivate = WM_USER + 1;
    static constexpr UINT kDeactivate = WM_USER + 2;

    LRESULT OnMessage(HWND, UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_ACTIVATEAPP &&
            (g_scenario == "devicesteps" || g_scenario == "nodevices")) {
            // Activated again at once; the frame has run its steps before this hook.
            if (wParam == 0) {
                Trace("deactivated");
                vorn::testing::SimulateActivation();
            } else {
                Trace("activated");
                g_watchingSteps = false;
                if (g_scenario == "devicesteps") Frame().Quit();
            }
        } else if (message == WM_ACTIVATEAPP && g_looped) {
            if (wParam == 0) {
                TraceSounds("deactivated");
                vorn::testing::LoseSoundBuffer(g_lostSound->GetBuffer());
                vorn::testing::SimulateActivation();
            } else {
                TraceSounds("activated");
                DWORD play = 1;
                g_lostSound->GetBuffer()->GetCurrentPosition(&play, nullptr);
                // Before the loss it had played for half a second.
                Trace("reloaded looped %d %d from the start %d", g_looped->IsLoop(),
                      g_lostSound->IsLoop(), play < 44100);
            }
        } else if (message == WM_ACTIVATEAPP) {
            Trace("activateapp %d paused %d", static_cast<int>(wParam), Frame().IsPaused());
            if (g_runningTimer)
                Trace("timers paused %d %d", g_runningTimer->IsPaused(),
                      g_gamePausedTimer->IsPaused());
            if (GetCDDA()->IsOpen())
                Trace("cd playing %d pauses %d", GetCDDA()->IsPlay(), GetCDDA()->GetPauseCount());
        } else if (message == kDeactivate) {
            g_watchingSteps = true;
            g_presentedAtDeactivation = Presented();
            Trace("before: %s", PlayingDevices().c_str());
            vorn::testing::SimulateDeactivation();
            return 1;
        } else if (message == kActivate) {
            Trace("activate");
            vorn::testing::SimulateActivation();
            return 1;
        }
        return 0;
    }
} g_probe;

// protocol: the first callback installs the second during its EVENT_INIT; the second
// quits on its third frame.
void Second(int event) {
    if (event == EVENT_INIT) {
        Trace("second init");
    } else if (event == EVENT_FRAME) {
        Trace("second frame %d presented %ld", ++g_frames, Presented());
        if (g_frames == 3) {
            g_presentedAtQuit = Presented();
            Frame().Quit();
        }
    } else if (event == EVENT_END) {
        Trace("second end presented since quit %ld", Presented() - g_presentedAtQuit);
    }
}

void First(int event) {
    if (event == EVENT_INIT) {
        Trace("first init");
        Frame().SetCallBack(Second);
    } else {
        Trace(event == EVENT_END ? "first end" : "first frame");
    }
}

// queryclose: the first close is refused, the second accepted.
int QueryClose() {
    Trace("query %d", ++g_queries);
    return g_queries == 1;
}

void QueryCallBack(int event) {
    if (event == EVENT_FRAME) {
        Trace("frame %d quitting %d visible %d", ++g_frames, Frame().IsQuitting(),
              IsWindowVisible(Frame().GetHWnd()));
        if (g_frames == 2 || g_frames == 4) Frame().Quit();
    } else if (event == EVENT_END) {
        Trace("end");
    }
}

void SoundPauseCallBack(int event) {
    if (event == EVENT_INIT) {
        g_probe.AddHook(Frame().GetHWnd());
        WriteRampWave("ramp.wav", 44100);
        g_looped = new CSound;
        g_gamePausedSound = new CSound;
        g_lostSound = new CSound;
        for (CSound* sound : {g_looped, g_gamePausedSound, g_lostSound}) {
            sound->LoadWaveFile("ramp.wav");
            sound->PlayLoop();
        }
        g_gamePausedSound->Pause();
    } else if (event == EVENT_FRAME) {
        if (++g_frames == 30) {
            vorn::testing::SimulateDeactivation();
        } else if (g_frames > 30) {
            Frame().Quit();
        }
    }
}

void SoundRecordCallBack(int event) {
    if (event == EVENT_INIT) {
        WriteRampWave("ramp.wav", 4410);
        g_looped = nullptr;
        static CSound sound;
        sound.LoadWaveFile("ramp.wav");
        sound.Play();
    } else if (event == EVENT_FRAME && ++g_frames == 10) {
        Frame().Quit();
    }
}

void DeviceStepsCallBack(int event) {
    if (event == EVENT_INIT) {
        g_probe.AddHook(Frame().GetHWnd());
        WriteRampWave("ramp.wav", 44100);
        g_looped = new CSound;
        g_looped->LoadWaveFile("ramp.wav");
        g_looped->PlayLoop();
        g_runningTimer = new CTimer;
        const std::vector<BYTE> song = LongSong();
        if (GetMIDIPlayer()->LoadSong(song.data(), static_cast<DWORD>(song.size())) != 0 ||
            GetMIDIPlayer()->Play() != 0)
            Trace("no song");
        // To the disc's end (4.5 s): still playing when the application is deactivated.
        if (GetCDDA()->Open(VORN_CD_IMAGE) != 0 || GetCDDA()->PlayToEnd(1) != 0) Trace("no cd");
        if (g_argument == "gamepaused") {
            g_looped->Pause();
            GetMIDIPlayer()->Pause();
            GetCDDA()->Pause();
            g_runningTimer->Pause();
        }
    } else if (event == EVENT_FRAME && ++g_frames == 3) {
        // Deactivated once this frame has been presented.
        PostMessageA(Frame().GetHWnd(), ActivationProbe::kDeactivate, 0, 0);
    } else if (event == EVENT_END) {
        Trace("end: %s", PlayingDevices().c_str());
    }
}

// nodevices: the game uses each device as usual; none of them is there.
void NoDevicesCallBack(int event) {
    if (event == EVENT_INIT) {
        g_probe.AddHook(Frame().GetHWnd());
        WriteRampWave("ramp.wav", 441);
        static CSound sound;
        const int loaded = sound.LoadWaveFile("ramp.wav");
        const int played = sound.Play();
        Trace("sound load %d play %d playing %d", loaded, played, sound.IsPlay());
        const std::vector<BYTE> song = LongSong();
        CMIDIPlayer* player = GetMIDIPlayer();
        const int songLoaded = player->LoadSong(song.data(), static_cast<DWORD>(song.size()));
        Trace("song load %d play %d", songLoaded, player->Play());
        const int opened = GetCDDA()->Open();
        Trace("cd open %d play %d", opened, GetCDDA()->Play(1));
    } else if (event == EVENT_FRAME) {
        ++g_frames;
        Trace("frame %d joystick update %d pressed %d midi in update %d pressed %d", g_frames,
              GetJoyStick()->Update(), GetJoyStick()->IsPress(0), GetMIDIInput()->Update(),
              GetMIDIInput()->IsPress(60));
        if (g_frames == 1) vorn::testing::SimulateDeactivation();
        if (g_frames == 2) Frame().Quit();
    }
}

// pause: deactivated on the second frame while the CD plays; a thread asks for
// activation a moment later.
void PauseCallBack(int event) {
    if (event == EVENT_INIT) {
        g_probe.AddHook(Frame().GetHWnd());
        g_runningTimer = new CTimer;
        g_gamePausedTimer = new CTimer;
        g_gamePausedTimer->Pause();
        if (GetCDDA()->Open(VORN_CD_IMAGE) != 0 || GetCDDA()->Play(1) != 0) Trace("no cd");
    } else if (event == EVENT_FRAME) {
        Trace("frame %d presented %ld", ++g_frames, Presented());
        if (g_frames == 2) {
            Trace("deactivate");
            vorn::testing::SimulateDeactivation();
            g_waker = std::thread([window = Frame().GetHWnd()] {
                Sleep(300);
                PostMessageA(window, ActivationProbe::kActivate, 0, 0);
            });
        }
        if (g_frames == 4) Frame().Quit();
    } else if (event == EVENT_END) {
        if (g_waker.joinable()) g_waker.join();
        delete g_runningTimer;
        delete g_gamePausedTimer;
        g_runningTimer = g_gamePausedTimer = nullptr;
        Trace("end");
    }
}

// instance: hides its window and goes inactive, then waits for a second copy to bring
// it back.
void InstanceCallBack(int event) {
    if (event == EVENT_INIT) {
        g_probe.AddHook(Frame().GetHWnd());
    } else if (event == EVENT_FRAME) {
        ++g_frames;
        if (g_frames == 1) {
            ShowWindow(Frame().GetHWnd(), SW_HIDE);
            vorn::testing::SimulateDeactivation();
            Trace("ready");
        } else {
            Trace("resumed visible %d", IsWindowVisible(Frame().GetHWnd()));
            Frame().Quit();
        }
    }
}

// counting: counts frames until the host closes the window (--frames, --seconds).
void CountingCallBack(int event) {
    if (event == EVENT_FRAME) ++g_frames;
    if (event == EVENT_END) Trace("end after %d frames", g_frames);
}

// display: the window is maximised on the first frame (the display goes full screen at
// the current size and depth), a message box is shown on the second.
int CursorCount() {
    const int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

void DisplayCallBack(int event) {
    if (event != EVENT_FRAME) return;
    CDirectDraw* display = GetDirectDraw();
    Trace("frame %d mode %d bits %d flipping %d cursor %d", ++g_frames, display->GetDisplayMode(),
          display->GetCurrentDisplayBits(), display->IsFlipping(), CursorCount());
    if (g_frames == 1) SendMessageA(Frame().GetHWnd(), WM_SIZE, SIZE_MAXIMIZED, 0);
    if (g_frames == 2) {
        Frame().MsgBox("probe", "dialog");
        Trace("after dialog cursor %d", CursorCount());
        Frame().Quit();
    }
}

}  // namespace

void SetupGame() {
    const std::string line = Frame().GetCommandLine();
    const auto space = line.find(' ');
    g_scenario = line.substr(0, space);
    if (space != std::string::npos) g_argument = line.substr(space + 1);
    // Only the single-instance scenario may meet another copy of this program.
    Frame().m_bMultiInstance = g_scenario != "instance";
    GetFPSTimer()->SetFPS(60);
    Frame().SetCaption(("frame_probe " + g_scenario + " " + g_argument).c_str());

    if (g_scenario == "protocol") {
        Frame().SetCallBack(First);
    } else if (g_scenario == "queryclose") {
        Frame().m_lpfnQueryClose = QueryClose;
        Frame().SetCallBack(QueryCallBack);
    } else if (g_scenario == "pause") {
        Frame().SetCallBack(PauseCallBack);
    } else if (g_scenario == "soundpause") {
        Frame().SetCallBack(SoundPauseCallBack);
    } else if (g_scenario == "soundrecord") {
        Frame().SetCallBack(SoundRecordCallBack);
    } else if (g_scenario == "devicesteps") {
        vorn::testing::RecordMidiOutput(true);
        vorn::testing::SetSimulatedMidiInputs(1);
        if (vorn::testing::AttachJoystick() < 0) Trace("no joystick");
        CGameFrame::SetDeviceStepObserver(ObserveDeviceStep);
        Frame().SetCallBack(DeviceStepsCallBack);
    } else if (g_scenario == "nodevices") {
        CErrorLog::m_bEnabled = true;
        vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kNoDevice);
        for (const char* operation : {"midiOutGetNumDevs", "midiInGetNumDevs", "fluid_synth",
                                      "joyGetNumDevs", "mciSendCommand"})
            vorn::testing::FailAlways(operation);
        CGameFrame::SetDeviceStepObserver(ObserveDeviceStep);
        Frame().SetCallBack(NoDevicesCallBack);
    } else if (g_scenario == "instance") {
        Frame().SetCallBack(InstanceCallBack);
    } else if (g_scenario == "counting") {
        Frame().SetCallBack(CountingCallBack);
    } else if (g_scenario == "nocallback") {
        // No callback: frames are still paced and presented until --frames closes.
    } else if (g_scenario == "setupquit") {
        Trace("setup");
        Frame().Quit();
    } else if (g_scenario == "display") {
        GetDirectDraw()->SetDisplay(1, 320, 240, 16);
        Frame().SetCallBack(DisplayCallBack);
    } else if (g_scenario == "displayfail") {
        vorn::testing::FailAlways("IDirectDraw::SetCooperativeLevel");
        Frame().SetCallBack(CountingCallBack);
    } else if (g_scenario == "registerfail" || g_scenario == "createfail") {
        CErrorLog::m_bEnabled = true;
        vorn::testing::FailNext(g_scenario == "registerfail" ? "RegisterClassA"
                                                             : "CreateWindowExA");
        Frame().SetCallBack(CountingCallBack);
    } else {
        Trace("unknown scenario %s", g_scenario.c_str());
        Frame().Quit();
    }
}
