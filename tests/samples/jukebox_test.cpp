// The jukebox sample, run headless with --audio in its demo and an input script for its
// joystick and MIDI keyboard: the recording holds the song, the two effects and the CD
// in the demo's order, with silence where each was paused; what it last showed names the
// held joystick keys, the sounding notes and each device's state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/audio_files.h"
#include "support/child_process.h"
#include "support/test_support.h"

namespace {

const std::string kFolder = VORN_BINARY_DIR "/samples/jukebox";

TEST(Jukebox, HeadlessDemoRecordsEveryDeviceAndShowsTheScriptedInput) {
    if (vorn::test::ReadHostFile(kFolder + "/chime.mp3").empty())
        GTEST_SKIP() << "the sample's sounds were not made (sox and lame are needed)";
    vorn::test::TempDir out;
    const std::string script = out.file("input.script");
    vorn::test::WriteHostFile(script,
                              "# up and right with the second button, a note and the pedal\n"
                              "joystick 65535 0 2\n"
                              "midi 90 3C 64\n"
                              "midi B0 40 7F\n");
    ASSERT_EQ(setenv("VORN_INPUT_SCRIPT", script.c_str(), 1), 0);
    const std::string path = out.file("demo.wav");
    const auto run =
        vorn::test::RunChild({kFolder + "/jukebox", "--headless", "--audio", path, "demo"}, "/");
    unsetenv("VORN_INPUT_SCRIPT");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Started from another folder, it still found its data beside itself.
    const std::string& shown = run.out;
    EXPECT_NE(shown.find("MIDI SONG  song.mid  paused"), std::string::npos) << shown;
    EXPECT_NE(shown.find("CD AUDIO  disc open, 3 tracks"), std::string::npos) << shown;
    EXPECT_NE(shown.find("track 2  paused"), std::string::npos) << shown;
    EXPECT_NE(shown.find("joystick held: UP RIGHT B2\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("notes: C4 sustain\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("keyboard held: C\n"), std::string::npos) << shown;

    const auto segments = vorn::test::SoundSegments(vorn::test::ReadHostFile(path));
    ASSERT_EQ(segments.size(), 4u) << "song, beep, chime, CD";
    // The song fades in and pauses at two seconds; a second of silence follows.
    EXPECT_GT(segments[0].end - segments[0].start, 1.0);
    EXPECT_GT(segments[1].start - segments[0].end, 0.3);
    // The beep: a quarter of a second of a 660 Hz square wave.
    EXPECT_NEAR(segments[1].end - segments[1].start, 0.25, 0.03);
    EXPECT_NEAR(segments[1].crossings, 165, 25);
    // The chime half a second later (longer on a busy machine).
    EXPECT_GT(segments[2].start - segments[1].start, 0.45);
    EXPECT_LT(segments[2].start - segments[1].start, 1.5);
    // The CD: a second of track 1 and a second of track 2, played without a gap, then
    // paused.
    EXPECT_GT(segments[3].end - segments[3].start, 1.7);
}

}  // namespace
