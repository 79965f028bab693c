// The frame's whole life, run in child processes of the probe program (the frame is one
// object per process): the callback protocol through the real message loop, closing,
// pausing, start-up failures, the single-instance check and the host options.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/test_support.h"

namespace {

using vorn::test::Child;
using vorn::test::ChildResult;
using vorn::test::RunChild;
using vorn::test::Utf8;

const std::string kProbe = VORN_BINARY_DIR "/tests/programs/frame_probe";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

ChildResult Probe(std::vector<std::string> words, const std::string& folder = "") {
    words.insert(words.begin(), {kProbe, "--headless"});
    return RunChild(words, folder);
}

TEST(FrameRun, CallbackProtocolInitOnceEndOnceAndNothingAfterQuit) {
    const ChildResult run = Probe({"protocol"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                  "first init",
                                  "first end",
                                  "second init",
                                  "second frame 1 presented 0",
                                  "second frame 2 presented 1",
                                  "second frame 3 presented 2",
                                  "second end presented since quit 0",
                              }));
}

TEST(FrameRun, QueryCloseCancelsOneCloseAndTheFramesGoOn) {
    const ChildResult run = Probe({"queryclose"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                  "frame 1 quitting 0 visible 1",
                                  "frame 2 quitting 0 visible 1",
                                  "query 1",
                                  "frame 3 quitting 0 visible 1",
                                  "frame 4 quitting 0 visible 1",
                                  "query 2",
                                  "end",
                              }));
}

TEST(FrameRun, DeactivationPausesWithoutFramesUntilActivation) {
    const ChildResult run = Probe({"pause"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                  "frame 1 presented 0",
                                  "frame 2 presented 1",
                                  "deactivate",
                                  "activateapp 0 paused 1",
                                  "timers paused 1 1",
                                  "cd playing 0 pauses 1",
                                  "activate",
                                  "activateapp 1 paused 0",
                                  // a timer the game paused itself stays paused
                                  "timers paused 0 1",
                                  "cd playing 1 pauses 0",
                                  // the pause screen was shown once in between
                                  "frame 3 presented 3",
                                  "frame 4 presented 4",
                                  "end",
                              }));
}

// Sounds pause with the application and continue after it; a buffer lost meanwhile is
// reloaded by the sound device's hook before the frame resumes the sounds, so it starts
// again from the beginning, without looping. A sound the game paused stays paused.
TEST(FrameRun, DeactivationPausesSoundsAndLostOnesReloadFirst) {
    vorn::test::TempDir folder;
    const ChildResult run = Probe({"soundpause"}, folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                  "deactivated: playing 0 0 0 pauses 1 2 1",
                                  "activated: playing 1 0 1 pauses 0 1 0",
                                  "reloaded looped 1 0 from the start 1",
                              }));
}

// The frame's device steps, traced from the probe after each device's action with what
// the devices show: a sound's playing flag and pause count, the MIDI player's and the
// channels it silenced (volume 0) or reset (all sound off) on the recording MIDI output,
// the CD device's own mode and CCDDA's pause count, a timer, and the frames presented
// since the deactivation (the pause screen). Each pause and each resume happens exactly
// once, where its step puts it.
const std::vector<std::string> kStartTrace = {
    "start display: sound 0 joystick 0 midi in 0/0",
    "start keyboard: sound 0 joystick 0 midi in 0/0",
    "start CD audio: sound 0 joystick 0 midi in 0/0",
    "start sound device: sound 1 joystick 0 midi in 0/0",
    "start joystick: sound 1 joystick 1 midi in 0/0",
    "start MIDI input: sound 1 joystick 1 midi in 1/1",
    "start MIDI player: sound 1 joystick 1 midi in 1/1",
};

// The lines of `lines` from the first that starts with `first` up to the one that
// starts with `last`, both included (empty when either is missing).
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& first,
                                 const std::string& last) {
    const auto starts = [](const std::string& prefix) {
        return [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; };
    };
    const auto begin = std::find_if(lines.begin(), lines.end(), starts(first));
    const auto end = std::find_if(begin, lines.end(), starts(last));
    if (end == lines.end()) return {};
    return {begin, end + 1};
}

TEST(FrameRun, DeviceStepsRunOnceEachInTheirOrders) {
    vorn::test::TempDir folder;
    const ChildResult run = Probe({"devicesteps"}, folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(run.out);
    EXPECT_EQ(Section(lines, "start display", "start MIDI player"), kStartTrace) << run.out;
    EXPECT_EQ(
        Section(lines, "before", "end"),
        (std::vector<std::string>{
            "before: sound 1/0 midi 1/0 mutes 0 resets 16 cd play/0 timer 0 screen 0",
            "pause sound effects: sound 0/1 midi 1/0 mutes 0 resets 0 cd play/0 timer 0 screen 0",
            "pause MIDI player: sound 0/1 midi 0/1 mutes 16 resets 0 cd play/0 timer 0 screen 0",
            "pause CD audio: sound 0/1 midi 0/1 mutes 0 resets 0 cd stop/1 timer 0 screen 0",
            "pause timers: sound 0/1 midi 0/1 mutes 0 resets 0 cd stop/1 timer 1 screen 0",
            "pause display: sound 0/1 midi 0/1 mutes 0 resets 0 cd stop/1 timer 1 screen 1",
            "deactivated",
            "resume CD audio: sound 0/1 midi 0/1 mutes 0 resets 0 cd play/0 timer 1 screen 1",
            "resume sound effects: sound 1/0 midi 0/1 mutes 0 resets 0 cd play/0 timer 1 screen 1",
            "resume MIDI player: sound 1/0 midi 1/0 mutes 0 resets 16 cd play/0 timer 1 screen 1",
            "resume timers: sound 1/0 midi 1/0 mutes 0 resets 0 cd play/0 timer 0 screen 1",
            "activated",
            "end: sound 1/0 midi 1/0 mutes 0 resets 0 cd play/0 timer 0 screen 1",
        }))
        << run.out;
    // Terminated in the reverse order of their start (the sound device releases the
    // sounds; the joystick keeps nothing open).
    EXPECT_EQ(Section(lines, "terminate MIDI player", "terminate display"),
              (std::vector<std::string>{
                  "terminate MIDI player: sound 1 joystick 1 midi in 1/1",
                  "terminate MIDI input: sound 1 joystick 1 midi in 0/1",
                  "terminate joystick: sound 1 joystick 1 midi in 0/1",
                  "terminate sound device: sound 0 joystick 1 midi in 0/1",
                  "terminate CD audio: sound 0 joystick 1 midi in 0/1",
                  "terminate keyboard: sound 0 joystick 1 midi in 0/1",
                  "terminate display: sound 0 joystick 1 midi in 0/1",
              }))
        << run.out;
}

// A sound, song, CD track and timer that the game paused itself count the frame's pause
// on top of its own and stay paused after the frame's resume: nothing starts, nothing
// is sent to the MIDI output.
TEST(FrameRun, WhatTheGamePausedStaysPausedAcrossDeactivation) {
    vorn::test::TempDir folder;
    const ChildResult run = Probe({"devicesteps", "gamepaused"}, folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        Section(Lines(run.out), "before", "end"),
        (std::vector<std::string>{
            "before: sound 0/1 midi 0/1 mutes 16 resets 16 cd stop/1 timer 1 screen 0",
            "pause sound effects: sound 0/2 midi 0/1 mutes 0 resets 0 cd stop/1 timer 1 screen 0",
            "pause MIDI player: sound 0/2 midi 0/2 mutes 0 resets 0 cd stop/1 timer 1 screen 0",
            "pause CD audio: sound 0/2 midi 0/2 mutes 0 resets 0 cd stop/2 timer 1 screen 0",
            "pause timers: sound 0/2 midi 0/2 mutes 0 resets 0 cd stop/2 timer 1 screen 0",
            "pause display: sound 0/2 midi 0/2 mutes 0 resets 0 cd stop/2 timer 1 screen 1",
            "deactivated",
            "resume CD audio: sound 0/2 midi 0/2 mutes 0 resets 0 cd stop/1 timer 1 screen 1",
            "resume sound effects: sound 0/1 midi 0/2 mutes 0 resets 0 cd stop/1 timer 1 screen 1",
            "resume MIDI player: sound 0/1 midi 0/1 mutes 0 resets 0 cd stop/1 timer 1 screen 1",
            "resume timers: sound 0/1 midi 0/1 mutes 0 resets 0 cd stop/1 timer 1 screen 1",
            "activated",
            "end: sound 0/1 midi 0/1 mutes 0 resets 0 cd stop/1 timer 1 screen 1",
        }))
        << run.out;
}

// No sound device, MIDI port, synthesizer, CD or joystick: start-up goes on past each
// of them without a dialog, the game's calls do nothing (or fail with their codes) and
// the program runs and closes normally. The error log holds the sound device's failure
// from start-up, then what the game's own CD calls report.
TEST(FrameRun, StartUpWithoutOptionalDevicesRunsSilently) {
    vorn::test::TempDir folder;
    const ChildResult run = Probe({"nodevices"}, folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                  "start display: sound 0 joystick 0 midi in 0/0",
                                  "start keyboard: sound 0 joystick 0 midi in 0/0",
                                  "start CD audio: sound 0 joystick 0 midi in 0/0",
                                  "start sound device: sound 0 joystick 0 midi in 0/0",
                                  "start joystick: sound 0 joystick 0 midi in 0/0",
                                  "start MIDI input: sound 0 joystick 0 midi in 1/0",
                                  "start MIDI player: sound 0 joystick 0 midi in 1/0",
                                  "sound load 0 play 0 playing 0",
                                  "song load 0 play 0",
                                  "cd open 1 play 1",
                                  "frame 1 joystick update 1 pressed 0 midi in update 0 pressed 0",
                                  "deactivated",
                                  "activated",
                                  "frame 2 joystick update 1 pressed 0 midi in update 0 pressed 0",
                                  "terminate MIDI player: sound 0 joystick 0 midi in 1/0",
                                  "terminate MIDI input: sound 0 joystick 0 midi in 0/0",
                                  "terminate joystick: sound 0 joystick 0 midi in 0/0",
                                  "terminate sound device: sound 0 joystick 0 midi in 0/0",
                                  "terminate CD audio: sound 0 joystick 0 midi in 0/0",
                                  "terminate keyboard: sound 0 joystick 0 midi in 0/0",
                                  "terminate display: sound 0 joystick 0 midi in 0/0",
                              }));
    const auto log = Lines(vorn::test::ReadHostFile(folder.file("ErrorLog.txt")));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[0].find("CDirectSound::Initializeに失敗"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("CCDDA::OpenでMCI_OPENに失敗"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find("CCDDA::PlayDWが、Openされていないのに呼び出されました"),
              std::string::npos)
        << log[2];
}

// --audio records the program's whole sound output: the sound played at the first
// frame is in the file, sample for sample, in both channels.
TEST(FrameRun, AudioOptionRecordsTheSoundOutput) {
    vorn::test::TempDir folder;
    const std::string path = folder.file("out.wav");
    const ChildResult run = Probe({"--audio", path, "soundrecord"}, folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string wave = vorn::test::ReadHostFile(path);
    ASSERT_GT(wave.size(), 44u + 4 * 4410);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(wave.substr(36, 4), "data");
    const auto word = [&wave](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(wave[at]) |
                                (static_cast<unsigned char>(wave[at + 1]) << 8));
    };
    EXPECT_EQ(word(22), 2);      // channels
    EXPECT_EQ(word(34), 16);     // bits
    EXPECT_EQ(word(24), 44100);  // low half of the rate
    EXPECT_EQ(word(40) + (word(42) << 16), static_cast<int>(wave.size() - 44));
    std::size_t start = 44;
    while (start + 4 <= wave.size() && word(start) == 0) start += 4;
    ASSERT_LT(start + 4 * 4410, wave.size() + 1);
    for (int i = 0; i < 4410; ++i) {
        ASSERT_EQ(word(start + 4 * i), i + 1) << i;
        ASSERT_EQ(word(start + 4 * i + 2), i + 1) << i;
    }
}

TEST(FrameRun, WithoutACallbackFramesArePacedAndPresentedUntilClosed) {
    const ChildResult run = Probe({"--frames", "5", "--report", "nocallback"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("report: 5 frames in ", 0), 0u) << run.out;
}

TEST(FrameRun, HostOptionsCloseTheWindowAfterFramesOrSeconds) {
    ChildResult run = Probe({"--frames", "3", "counting"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{"end after 3 frames"}));

    run = Probe({"--seconds", "0.5", "--report", "counting"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    int frames = 0, reported = 0;
    double seconds = 0, fps = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "end after %d frames", &frames), 1);
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "report: %d frames in %lf s, %lf fps", &reported,
                          &seconds, &fps),
              3)
        << lines[1];
    EXPECT_EQ(reported, frames);
    EXPECT_GE(seconds, 0.5);
    // Paced at 60 frames per second: at most 30 in half a second (start-up takes part
    // of it, more so on a busy machine).
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 31);
}

TEST(FrameRun, ScreenshotKeepsTheLastFrame) {
    vorn::test::TempDir folder;
    const ChildResult run =
        Probe({"--frames", "2", "--screenshot", folder.file("shot.png"), "counting"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string png = vorn::test::ReadHostFile(folder.file("shot.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(FrameRun, QuitDuringSetupEndsBeforeTheWindow) {
    const ChildResult run = Probe({"--report", "setupquit"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], "setup");
    EXPECT_EQ(lines[1].rfind("report: 0 frames in ", 0), 0u) << lines[1];
}

TEST(FrameRun, WindowFailuresAreLoggedAndShownThenTheProgramEnds) {
    struct Case {
        const char* scenario;
        const char* windowReport;
    };
    for (const Case& c : {Case{"registerfail", "CGameWindow::CreateWindow()のRegisterClass失敗"},
                          Case{"createfail", "CGameWindowでCreateWindowに失敗。"}}) {
        vorn::test::TempDir folder;
        const ChildResult run = Probe({c.scenario}, folder.path());
        EXPECT_EQ(run.exitCode, 1) << c.scenario;  // a failed start is a failure status
        EXPECT_EQ(run.out, "") << c.scenario;
        // Without a display the message box is written to standard error.
        EXPECT_NE(run.err.find(vorn::test::Utf8(u8"CreateWindowに失敗: 再起動すればなおるかも？")),
                  std::string::npos)
            << run.err;
        const auto log = Lines(vorn::test::ReadHostFile(folder.file("ErrorLog.txt")));
        ASSERT_EQ(log.size(), 2u) << c.scenario;
        EXPECT_NE(log[0].find(c.windowReport), std::string::npos) << log[0];
        EXPECT_NE(log[1].find("CGameFrame::CreateWindowに失敗"), std::string::npos) << log[1];
    }
}

TEST(FrameRun, ADisplayThatCannotStartIsShownInTwoDialogsThenTheProgramEnds) {
    const ChildResult run = Probe({"displayfail"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // The first dialog shows the display's last report.
    const std::string first =
        Utf8(u8"DirectDrawの初期化エラー: BeginChangeDisplay～EndChangeDisplayに失敗");
    const std::string second =
        Utf8(u8"問題発生: DirectX3以降が正常にセットアップされていないのでは？");
    const auto at = run.err.find(first);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_NE(run.err.find(second, at), std::string::npos) << run.err;
}

// The frame and the devices are static objects whose destructors run at exit, after
// the program entry: they must find the platform's state still there. Under
// AddressSanitizer with leak checking a program ends without a report, whether its
// display failed to start (the display device then releases what it made at exit) or
// it ran and closed normally.
TEST(FrameRun, ProgramsExitCleanlyUnderLeakChecking) {
    setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
    setenv("UBSAN_OPTIONS", "print_stacktrace=1", 1);
    for (const char* scenario : {"displayfail", "protocol"}) {
        const ChildResult run = Probe({scenario});
        EXPECT_EQ(run.exitCode, std::string(scenario) == "displayfail" ? 1 : 0) << scenario;
        for (const char* report : {"Sanitizer", "runtime error"})
            EXPECT_EQ(run.err.find(report), std::string::npos) << scenario << "\n" << run.err;
    }
}

TEST(FrameRun, MaximisingGoesFullScreenAndADialogShowsTheCursor) {
    const ChildResult run = Probe({"display"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                  "frame 1 mode 1 bits 32 flipping 0 cursor 0",
                                  "frame 2 mode 0 bits 16 flipping 1 cursor -1",
                                  "after dialog cursor 0",
                              }));
}

// A second copy of one program ends silently and brings the first copy's window
// forward: the first, hidden and inactive, comes back visible and active.
void ExpectSecondCopyDefersToTheFirst(const std::string& first, const std::string& second) {
    const std::string tag = std::to_string(getpid()) + "-" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Child running({first, "--headless", "instance", tag});
    ASSERT_EQ(running.ReadLine(), "ready");
    const ChildResult copy = RunChild({second, "--headless", "instance", tag});
    EXPECT_EQ(copy.exitCode, 0);
    EXPECT_EQ(copy.out, "");
    EXPECT_EQ(copy.err, "");
    EXPECT_EQ(running.ReadLine(), "activateapp 0 paused 1");
    EXPECT_EQ(running.ReadLine(), "activateapp 1 paused 0");
    EXPECT_EQ(running.ReadLine(), "resumed visible 1");
    const ChildResult end = running.Finish();
    EXPECT_EQ(end.exitCode, 0) << end.err;
}

TEST(FrameRun, ASecondCopyEndsSilentlyAndBringsTheFirstForward) {
    ExpectSecondCopyDefersToTheFirst(kProbe, kProbe);
}

TEST(FrameRun, CopiesWhosePathsDifferOnlyPast259BytesCountAsOneProgram) {
    vorn::test::TempDir folder;
    const std::string common =
        folder.path() + "/" + std::string(200, 'a') + "/" + std::string(120, 'b');
    const std::string first = common + "1/frame_probe";
    const std::string second = common + "2/frame_probe";
    for (const std::string& copy : {first, second}) {
        std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
        std::filesystem::copy_file(kProbe, copy);
    }
    ASSERT_GT(first.size(), 300u);
    ExpectSecondCopyDefersToTheFirst(first, second);
}

}  // namespace
