// The cue sheet reader: sheets it refuses, and how gaps, indexes and sector sizes place
// the tracks and the bytes of their files.
#include <gtest/gtest.h>

#include "platform/mci/cue_sheet.h"

namespace vorn::test {
namespace {

using platform::CueFileExtent;
using platform::LayOutCueSheet;
using platform::ParseCueSheet;

TEST(CueSheetTest, MalformedSheetsAreRefused) {
    const char* sheets[] = {
        "",
        "REM nothing but remarks\n",
        "TRACK 01 AUDIO\nINDEX 01 00:00:00\n",  // no FILE
        "FILE a.bin BINARY\nTRACK 01 AUDIO\n",  // no INDEX 01
        "FILE a.bin BINARY\nTRACK 01 AUDIO\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n",
        "FILE a.bin BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\nTRACK 01 AUDIO\nINDEX 01 00:01:00\n",
        "FILE a.bin BINARY\nTRACK 00 AUDIO\nINDEX 01 00:00:00\n",
        "FILE a.bin BINARY\nTRACK 100 AUDIO\nINDEX 01 00:00:00\n",
        "FILE a.bin BINARY\nTRACK 01 VIDEO\nINDEX 01 00:00:00\n",
        "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:60:00\n",
        "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:75\n",
        "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 0:0\n",
        "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 -1:00:00\n",
        "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:02:00\nINDEX 01 00:01:00\n",
        "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 02 00:00:00\nINDEX 01 00:00:00\n",
        "INDEX 01 00:00:00\n",
        "FILE\n",
    };
    for (const char* text : sheets) {
        std::string error;
        EXPECT_FALSE(ParseCueSheet(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(CueSheetTest, GapsAndSectorSizesPlaceTracksAndBytes) {
    // A data track of 2048-byte sectors, then audio with a pregap held in the file
    // (INDEX 00), a PREGAP and a POSTGAP that no file holds, and a second file.
    const auto sheet = ParseCueSheet(
        "\xEF\xBB\xBF"
        "CATALOG 0000000000000\r\n"
        "FILE \"disc one.bin\" BINARY\r\n"
        "  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n    POSTGAP 00:00:10\r\n"
        "  track 02 audio\r\n    pregap 00:00:05\r\n    index 00 00:00:20\r\n    index 01 "
        "00:00:30\r\n"
        "    INDEX 02 00:00:40\r\n"
        "FILE \"two.bin\" MOTOROLA\r\n"
        "  TRACK 03 AUDIO\r\n    FLAGS DCP\r\n    INDEX 01 00:00:00\r\n");
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->files.size(), 2u);
    EXPECT_EQ(sheet->files[0].name, "disc one.bin");
    const std::vector<CueFileExtent> extents = {{0, 20 * 2048 + 50 * 2352}, {44, 100 * 2352 + 7}};
    std::string error;
    const auto disc = LayOutCueSheet(*sheet, extents, &error);
    ASSERT_TRUE(disc) << error;
    // Track 1: 20 sectors of data, 10 of postgap, 5 of pregap, then the 10 sectors of
    // track 2's pregap in the file before its INDEX 01.
    ASSERT_EQ(disc->tracks.size(), 3u);
    EXPECT_EQ(disc->tracks[0].start, 0u);
    EXPECT_FALSE(disc->tracks[0].audio);
    EXPECT_EQ(disc->tracks[1].start, 20u + 10 + 5 + 10);
    EXPECT_EQ(disc->tracks[2].start, 20u + 10 + 5 + 50);
    EXPECT_EQ(disc->leadout, 20u + 10 + 5 + 50 + 100);
    EXPECT_EQ(disc->tracks[0].length, 45u);
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, int, std::uint64_t, bool>> segments =
        {
            // start, length, file, offset, big-endian
            {0, 20, 0, 0, false},          {20, 10, -1, 0, false}, {30, 5, -1, 0, false},
            {35, 50, 0, 20 * 2048, false}, {85, 100, 1, 44, true},
        };
    ASSERT_EQ(disc->segments.size(), segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& s = disc->segments[i];
        EXPECT_EQ(std::make_tuple(s.start, s.length, s.file, s.offset, s.bigEndian), segments[i])
            << i;
    }
}

TEST(CueSheetTest, IndexesTheFilesDoNotHoldAreRefused) {
    const auto sheet = ParseCueSheet(
        "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 "
        "00:01:00\n");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(LayOutCueSheet(*sheet, {{0, 76 * 2352}}));
    EXPECT_FALSE(LayOutCueSheet(*sheet, {{0, 75 * 2352}}));  // track 2 would be empty
    EXPECT_FALSE(LayOutCueSheet(*sheet, {{0, 10 * 2352}}));
    EXPECT_FALSE(LayOutCueSheet(*sheet, {}));
    // A track that begins before the INDEX 01 of the one before it in the same file.
    const auto behind = ParseCueSheet(
        "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\n"
        "INDEX 01 00:01:00\nTRACK 02 AUDIO\nINDEX 01 00:00:30\n");
    ASSERT_TRUE(behind);
    EXPECT_FALSE(LayOutCueSheet(*behind, {{0, 300 * 2352}}));
}

}  // namespace
}  // namespace vorn::test
