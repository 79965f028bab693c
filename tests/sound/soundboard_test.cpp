// The soundboard sample, run headless with --audio in its demo: the recording holds the
// wave effect and then the MP3 one, each where the demo played it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/child_process.h"
#include "support/test_support.h"

namespace {

const std::string kFolder = VORN_BINARY_DIR "/samples/soundboard";

TEST(Soundboard, HeadlessDemoRecordsBothEffectsWhereTheyWerePlayed) {
    if (vorn::test::ReadHostFile(kFolder + "/chime.mp3").empty())
        GTEST_SKIP() << "the sample's sounds were not made (sox and lame are needed)";
    vorn::test::TempDir out;
    const std::string path = out.file("demo.wav");
    const auto run = vorn::test::RunChild(
        {kFolder + "/soundboard", "--headless", "--audio", path, "demo"}, kFolder);
    ASSERT_EQ(run.exitCode, 0);
    const std::string wave = vorn::test::ReadHostFile(path);
    ASSERT_GT(wave.size(), 44u);
    const auto segments = vorn::test::SoundSegments(wave);
    ASSERT_EQ(segments.size(), 2u);
    // The beep: a quarter of a second of a 660 Hz square wave, from frame 10.
    EXPECT_NEAR(segments[0].end - segments[0].start, 0.25, 0.03);
    EXPECT_NEAR(segments[0].crossings, 165, 25);
    // The chime, 30 frames later: half a second at 60 frames per second, seconds when a
    // sanitizer or a busy machine slows the frame loop down.
    EXPECT_GT(segments[1].start - segments[0].start, 0.45);
    EXPECT_LT(segments[1].start - segments[0].start, 6.0);
    EXPECT_GT(segments[1].end - segments[1].start, 0.3);
}

}  // namespace
