// The frame's device steps: what the frame does with its devices at start-up, on
// deactivation and activation, and at the close, from one table that states the order of
// every step; plus the display's own steps (once per frame, before a message box, on
// maximising). The display device makes the game window; it and the keyboard must
// start, or the program ends.
#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>
#include <utility>

#include "frame/error_log.h"
#include "frame/game_frame.h"
#include "sound/sound.h"
#include "timing/timer.h"

namespace {

constexpr char kDirectXHint[] = "DirectX3以降が正常にセットアップされていないのでは？";

// What one device step does with one device, and the device's place in that step: a
// step runs its actions by ascending place. Place 0: the device takes no part.
template <typename Action>
struct Step {
    Action action = nullptr;
    int place = 0;
};
using StartAction = bool (*)(CGameFrame& frame);  // false ends the program
using StepAction = void (*)(CGameFrame& frame);

struct FrameDevice {
    const char* name = "";
    Step<StartAction> start = {};
    Step<StepAction> pause = {};
    Step<StepAction> resume = {};
    Step<StepAction> terminate = {};
};

// A device the program cannot run without: its failure is shown, and ends start-up.
bool StartRequired(CDevice& device, CGameFrame& frame, const char* failureTitle) {
    if (device.Initialize(frame.GetHWnd(), frame.GetHInstance()) == 0) return true;
    frame.MsgBox(failureTitle, CErrorLog::GetLastMessage());
    frame.MsgBox("問題発生", kDirectXHint);
    return false;
}

// A device the program runs without: its Initialize result is ignored.
template <auto Device>
bool StartOptional(CGameFrame& frame) {
    (frame.*Device)()->Initialize(frame.GetHWnd(), frame.GetHInstance());
    return true;
}

template <auto Device>
void Terminate(CGameFrame& frame) {
    (frame.*Device)()->Terminate();
}

bool StartDisplay(CGameFrame& frame) {
    return StartRequired(*frame.GetDirectDraw(), frame, "DirectDrawの初期化エラー");
}

bool StartKeyboard(CGameFrame& frame) {
    return StartRequired(*frame.GetKeyInput(), frame, "DirectInputの初期化エラー");
}

void ShowPauseScreen(CGameFrame& frame) { frame.GetDirectDraw()->ShowPauseScreen(); }

// The table holds plain functions: the address of a template's instance is not a
// constant that a sanitizer build can compare with null.
bool StartCDAudio(CGameFrame& frame) { return StartOptional<&CGameFrame::GetCDDA>(frame); }

bool StartJoystick(CGameFrame& frame) { return StartOptional<&CGameFrame::GetJoyStick>(frame); }

void TerminateDisplay(CGameFrame& frame) { Terminate<&CGameFrame::GetDirectDraw>(frame); }

void TerminateKeyboard(CGameFrame& frame) { Terminate<&CGameFrame::GetKeyInput>(frame); }

void TerminateCDAudio(CGameFrame& frame) { Terminate<&CGameFrame::GetCDDA>(frame); }

void TerminateJoystick(CGameFrame& frame) { Terminate<&CGameFrame::GetJoyStick>(frame); }

void PauseCDAudio(CGameFrame& frame) { frame.GetCDDA()->Pause(); }

void ResumeCDAudio(CGameFrame& frame) { frame.GetCDDA()->Resume(); }

bool StartSound(CGameFrame& frame) { return StartOptional<&CGameFrame::GetDirectSound>(frame); }

void TerminateSound(CGameFrame& frame) { Terminate<&CGameFrame::GetDirectSound>(frame); }

void PauseSounds(CGameFrame&) { CSound::PauseAll(); }

void ResumeSounds(CGameFrame&) { CSound::ResumeAll(); }

bool StartMIDIInput(CGameFrame& frame) { return StartOptional<&CGameFrame::GetMIDIInput>(frame); }

bool StartMIDIPlayer(CGameFrame& frame) { return StartOptional<&CGameFrame::GetMIDIPlayer>(frame); }

void TerminateMIDIInput(CGameFrame& frame) { Terminate<&CGameFrame::GetMIDIInput>(frame); }

void TerminateMIDIPlayer(CGameFrame& frame) { Terminate<&CGameFrame::GetMIDIPlayer>(frame); }

void PauseMIDIPlayer(CGameFrame& frame) { frame.GetMIDIPlayer()->Pause(); }

void ResumeMIDIPlayer(CGameFrame& frame) { frame.GetMIDIPlayer()->Resume(); }

void PauseTimers(CGameFrame&) { CTimer::PauseAll(); }

void ResumeTimers(CGameFrame&) { CTimer::ResumeAll(); }

// The frame's devices, one entry each, and their places in the four steps:
//
//   start      display 10, keyboard 20, CD audio 30, sound device 40, joystick 50,
//              MIDI input 60, MIDI player 70 (after the game window is made)
//   pause      sound effects 10, MIDI player 20, CD audio 30, timers 40, then the
//              display's pause screen 50
//   resume     CD audio 10, sound effects 20, MIDI player 30, timers 40
//   terminate  MIDI player 10, MIDI input 20, joystick 30, sound device 40, CD audio 50,
//              keyboard 60, display 70
//
// To add a device: make it a member of CGameFrame (declared in its place among the
// devices, with an accessor), write its actions above (StartOptional and Terminate serve
// a device whose Initialize result is ignored), and add one entry here with the places
// listed above. Each step's places must differ.
constexpr FrameDevice kFrameDevices[] = {
    {.name = "display",
     .start = {StartDisplay, 10},
     .pause = {ShowPauseScreen, 50},
     .terminate = {TerminateDisplay, 70}},
    {.name = "keyboard", .start = {StartKeyboard, 20}, .terminate = {TerminateKeyboard, 60}},
    {.name = "CD audio",
     .start = {StartCDAudio, 30},
     .pause = {PauseCDAudio, 30},
     .resume = {ResumeCDAudio, 10},
     .terminate = {TerminateCDAudio, 50}},
    {.name = "sound device", .start = {StartSound, 40}, .terminate = {TerminateSound, 40}},
    {.name = "sound effects", .pause = {PauseSounds, 10}, .resume = {ResumeSounds, 20}},
    {.name = "joystick", .start = {StartJoystick, 50}, .terminate = {TerminateJoystick, 30}},
    {.name = "MIDI input", .start = {StartMIDIInput, 60}, .terminate = {TerminateMIDIInput, 20}},
    {.name = "MIDI player",
     .start = {StartMIDIPlayer, 70},
     .pause = {PauseMIDIPlayer, 20},
     .resume = {ResumeMIDIPlayer, 30},
     .terminate = {TerminateMIDIPlayer, 10}},
    {.name = "timers", .pause = {PauseTimers, 40}, .resume = {ResumeTimers, 40}},
};

constexpr std::size_t kDeviceCount = std::size(kFrameDevices);

// The devices that take part in a step, in the step's order.
template <typename Action>
constexpr auto InStepOrder(Step<Action> FrameDevice::*step) {
    std::array<const FrameDevice*, kDeviceCount> order{};
    std::size_t count = 0;
    for (const FrameDevice& device : kFrameDevices)
        if ((device.*step).place != 0) order[count++] = &device;
    std::sort(order.begin(), order.begin() + count,
              [step](const FrameDevice* a, const FrameDevice* b) {
                  return (a->*step).place < (b->*step).place;
              });
    return std::pair{order, count};
}

template <typename Action>
constexpr bool PlacesDiffer(Step<Action> FrameDevice::*step) {
    const auto [order, count] = InStepOrder(step);
    for (std::size_t i = 1; i < count; ++i)
        if ((order[i - 1]->*step).place == (order[i]->*step).place) return false;
    return true;
}
static_assert(PlacesDiffer(&FrameDevice::start) && PlacesDiffer(&FrameDevice::pause) &&
                  PlacesDiffer(&FrameDevice::resume) && PlacesDiffer(&FrameDevice::terminate),
              "two devices share a place in a device step");

CGameFrame::DeviceStepObserver g_stepObserver = nullptr;

// Runs a step's actions in order, telling the observer after each; a start action that
// fails stops the step.
template <auto Member>
bool RunStep(CGameFrame& frame, const char* stepName) {
    static constexpr auto kOrder = InStepOrder(Member);
    for (std::size_t i = 0; i < kOrder.second; ++i) {
        const FrameDevice& device = *kOrder.first[i];
        const auto action = (device.*Member).action;
        bool succeeded = true;
        if constexpr (std::is_same_v<decltype(action), const StartAction>) {
            succeeded = action(frame);
        } else {
            action(frame);
        }
        if (g_stepObserver) g_stepObserver(stepName, device.name);
        if (!succeeded) return false;
    }
    return true;
}

}  // namespace

bool CGameFrame::StartDevices() {
    m_hWnd = m_DirectDraw.CreateWindow(m_hInstance, m_strCaption);
    if (!m_hWnd) {
        CErrorLog::Report("CGameFrame::CreateWindowに失敗");
        MsgBox("CreateWindowに失敗", "再起動すればなおるかも？");
        return false;
    }
    return RunStep<&FrameDevice::start>(*this, "start");
}

void CGameFrame::PauseDevices() { RunStep<&FrameDevice::pause>(*this, "pause"); }

void CGameFrame::ResumeDevices() { RunStep<&FrameDevice::resume>(*this, "resume"); }

void CGameFrame::TerminateDevices() { RunStep<&FrameDevice::terminate>(*this, "terminate"); }

void CGameFrame::SetDeviceStepObserver(DeviceStepObserver observer) { g_stepObserver = observer; }

void CGameFrame::Present() { m_DirectDraw.Present(); }

void CGameFrame::PrepareDialog() {
    m_DirectDraw.FlipToGDI();
    m_DirectDraw.ShowCursorIfChanged(true);
}

void CGameFrame::Maximize() { m_DirectDraw.SetDisplay(0, 0, 0, 0); }
