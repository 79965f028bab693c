// Small audio disc images for the samples and the tests: three short tracks of tones,
// written as a cue sheet with its BIN files in the layouts that rips come in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::discgen {

inline constexpr std::uint32_t kSectorFrames = 588;  // stereo samples per sector

// How the image is written.
enum class Layout {
    OneBin,       // one BIN for the whole disc, INDEX 01 of each track in it
    BinPerTrack,  // one BIN per track, each track at 00:00:00 of its own file
    Pregaps,      // one BIN per track; track 2's file begins with a second of pregap
                  // (INDEX 00), track 3 has a two-second PREGAP that no file holds
    LowerCase,    // one BIN, keywords in lower case, the file named unquoted and in
                  // another letter case than on disk
    Toc,          // a .toc sheet over one big-endian BIN
};

// What the disc must read as: each track's start and length in sectors from the first
// track's start, and the whole disc's audio (interleaved stereo 16-bit samples from
// the first track's start to the end, silence in the gaps).
struct ExpectedDisc {
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> lengths;
    std::uint32_t leadout = 0;
    std::vector<std::int16_t> samples;
};

// The tones: track n (1..3) is a sine of its own pitch, lasting kTrackSectors[n - 1]
// sectors, a different pitch on the right channel so the channels tell apart.
inline constexpr std::uint32_t kTrackSectors[3] = {150, 113, 75};  // 2 s, about 1.5 s, 1 s
std::vector<std::int16_t> TrackTone(int track);

// Writes `<folder>/<name>.cue` (or .toc) and its BIN files; returns the sheet's path.
std::string WriteDiscImage(const std::string& folder, const std::string& name, Layout layout,
                           ExpectedDisc* expected = nullptr);

}  // namespace vorn::discgen
