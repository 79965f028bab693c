// The jukebox sample, run headless with --audio in its demo and an input script for its
// joystick and MIDI keyboard: the recording holds the song, the two effects and the CD
// in the demo's order, with silence where each was paused; what it last showed names the
// held joystick keys, the sounding notes and each device's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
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
    // Under ThreadSanitizer: FluidSynth loads the soundfont on OpenMP threads, whose
    // library is not instrumented, so the program passes over what it reports there.
    const std::string suppressions = out.file("tsan.supp");
    vorn::test::WriteHostFile(suppressions, "called_from_lib:libgomp.so.1\n");
    const char* tsanBefore = std::getenv("TSAN_OPTIONS");  // invalid after setenv: copied
    const std::string tsan = tsanBefore ? tsanBefore : "";
    const std::string tsanOptions =
        (tsan.empty() ? tsan : tsan + ":") + "suppressions=" + suppressions;
    ASSERT_EQ(setenv("TSAN_OPTIONS", tsanOptions.c_str(), 1), 0);
    const std::string path = out.file("demo.wav");
    const auto run =
        vorn::test::RunChild({kFolder + "/jukebox", "--headless", "--audio", path, "demo"}, "/");
    unsetenv("VORN_INPUT_SCRIPT");
    if (tsan.empty())
        unsetenv("TSAN_OPTIONS");
    else
        setenv("TSAN_OPTIONS", tsan.c_str(), 1);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // Started from another folder, it still found its data beside itself.
    const std::string& shown = run.out;
    EXPECT_NE(shown.find("MIDI SONG  song.mid  paused"), std::string::npos) << shown;
    EXPECT_NE(shown.find("CD AUDIO  disc open, 3 tracks"), std::string::npos) << shown;
    EXPECT_NE(shown.find("track 2  paused"), std::string::npos) << shown;
    EXPECT_NE(shown.find("joystick held: UP RIGHT B2\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("notes: C4 sustain\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("keyboard held: C\n"), std::string::npos) << shown;

    // A slow machine (or a sanitizer) may cut the song and the CD into several pieces,
    // so the stretches are told apart by what they hold: the beep is the one quarter of
    // a second of a 660 Hz square wave.
    const auto segments = vorn::test::SoundSegments(vorn::test::ReadHostFile(path));
    auto length = [](const vorn::test::SoundSegment& s) { return s.end - s.start; };
    const auto beep = std::find_if(segments.begin(), segments.end(), [&](const auto& s) {
        return std::abs(length(s) - 0.25) < 0.04 && std::abs(s.crossings - 165) < 25;
    });
    ASSERT_NE(beep, segments.end()) << "no beep among " << segments.size() << " stretches";
    // Before it the song, which fades in and plays for two seconds, then pauses.
    double song = 0;
    for (auto it = segments.begin(); it != beep; ++it) song += length(*it);
    EXPECT_GT(song, 1.0);
    ASSERT_NE(beep, segments.begin());
    EXPECT_GT(beep->start - std::prev(beep)->end, 0.3) << "the song did not pause";
    // The chime half a second (or, on a busy machine, longer) after the beep.
    ASSERT_GE(segments.end() - beep, 3) << "the chime and the CD";
    const auto chime = std::next(beep);
    EXPECT_GT(chime->start - beep->start, 0.45);
    EXPECT_GT(length(*chime), 0.3);
    // Then the CD: a second of track 1 and a second of track 2 (more where frames came
    // late), then paused.
    double cd = 0;
    for (auto it = std::next(chime); it != segments.end(); ++it) cd += length(*it);
    EXPECT_GT(cd, 1.7);
}

}  // namespace
