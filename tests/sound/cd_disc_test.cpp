// Disc images as rips keep them: each layout reads as the disc it describes, its table
// of contents and its samples, through the reader the device uses.
#include <gtest/gtest.h>

#include <cstring>

#include "discgen/disc_image.h"
#include "platform/kernel/host_path.h"
#include "platform/mci/cue_sheet.h"
#include "platform/mci/disc.h"
#include "support/test_support.h"

namespace vorn::test {
namespace {

using discgen::Layout;
using platform::Disc;

struct LayoutCase {
    const char* name;
    Layout layout;
};

class DiscLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// WriteDiscImage writes a three-track disc in the chosen layout and fills `expected` with what it
// wrote. The disc is then opened through its sheet, so each layout's own parsing is what gets
// checked.
TEST_P(DiscLayoutTest, ReadsTheTracksAndSamplesItDescribes) {
    TempDir dir;
    discgen::ExpectedDisc expected;
    const std::string sheet =
        discgen::WriteDiscImage(dir.path(), "Disc", GetParam().layout, &expected);
    std::string error;
    const auto disc = platform::OpenDiscImage(sheet, &error);
    ASSERT_TRUE(disc) << error;
    const auto& layout = disc->Layout();
    // Every layout is written as three tracks, so anything else means the sheet was misread, and
    // the loop below relies on three.
    ASSERT_EQ(layout.tracks.size(), 3u);
    EXPECT_EQ(layout.leadout, expected.leadout);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(layout.tracks[t].number, t + 1);
        EXPECT_EQ(layout.tracks[t].start, expected.starts[t]) << "track " << t + 1;
        EXPECT_EQ(layout.tracks[t].length, expected.lengths[t]) << "track " << t + 1;
        EXPECT_TRUE(layout.tracks[t].audio);
    }
    // The whole disc, and a few sectors past its end that must read as silence.
    const std::uint32_t sectors = expected.leadout + 4;
    // The buffer starts filled with 1 rather than 0, so the sectors past the leadout pass only if
    // ReadAudio actually writes silence there, not if it leaves them untouched.
    std::vector<std::int16_t> samples(std::size_t(sectors) * discgen::kSectorFrames * 2, 1);
    ASSERT_TRUE(disc->ReadAudio(0, sectors, samples.data()));
    for (std::uint32_t s = 0; s < sectors; ++s) {
        const std::size_t at = std::size_t(s) * discgen::kSectorFrames * 2;
        const std::size_t n = discgen::kSectorFrames * 2;
        // memcmp takes bytes: n int16 samples are n * 2 bytes. Sectors from the leadout on are
        // compared against zero instead, because `expected.samples` holds only the disc itself.
        const bool same = s < expected.leadout
                              ? std::memcmp(&samples[at], &expected.samples[at], n * 2) == 0
                              : std::all_of(&samples[at], &samples[at] + n,
                                            [](std::int16_t v) { return v == 0; });
        ASSERT_TRUE(same) << "sector " << s;
    }
}

// The name generator returns each case's name, so a failure reports as
// Rips/DiscLayoutTest.ReadsTheTracksAndSamplesItDescribes/Pregaps rather than by index.
INSTANTIATE_TEST_SUITE_P(Rips, DiscLayoutTest,
                         ::testing::Values(LayoutCase{"OneBin", Layout::OneBin},
                                           LayoutCase{"BinPerTrack", Layout::BinPerTrack},
                                           LayoutCase{"Pregaps", Layout::Pregaps},
                                           LayoutCase{"LowerCase", Layout::LowerCase},
                                           LayoutCase{"Toc", Layout::Toc}),
                         [](const auto& info) { return info.param.name; });

// Opens an image found under VORN_BINARY_DIR without passing an error string, so this call must
// accept having nowhere to report.
TEST(DiscImageTest, TheBuildsImageOpens) {
    const auto disc = platform::OpenDiscImage(VORN_BINARY_DIR "/cdimage/tones.cue");
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->Layout().tracks.size(), 3u);
}

TEST(DiscImageTest, BrokenImagesAreRefused) {
    TempDir dir;
    // disc.bin really exists, so long.cue and wave.cue can fail only on their content. none.cue is
    // never written at all.
    discgen::WriteDiscImage(dir.path(), "disc", Layout::OneBin);
    // An index past the end of its file, and a file that is missing.
    WriteHostFile(dir.file("long.cue"),
                  "FILE disc.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"
                  "TRACK 02 AUDIO\nINDEX 01 40:00:00\n");
    WriteHostFile(dir.file("lost.cue"),
                  "FILE gone.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    // Names the binary file with the WAVE type, which must be refused rather than read as raw
    // samples.
    WriteHostFile(dir.file("wave.cue"), "FILE disc.bin WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    WriteHostFile(dir.file("noise.toc"), "not a table of contents");
    // Every broken image must both fail and leave a non-empty error message.
    for (const char* name : {"long.cue", "lost.cue", "wave.cue", "noise.toc", "none.cue"}) {
        std::string error;
        EXPECT_FALSE(platform::OpenDiscImage(dir.file(name), &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
}

}  // namespace
}  // namespace vorn::test
