// The layout of an audio disc: its tracks and where each of its sectors comes from.
// Internal to the platform layer.
//
// Addresses are logical block addresses: sector 0 is the start of the first track's
// playable data, 75 sectors a second, 588 stereo 16-bit samples (2352 bytes) a sector.
// The time address (minutes, seconds, frames) of a sector is its block address plus
// the two-second lead-in, 150.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::platform {

inline constexpr std::uint32_t kSectorsPerSecond = 75;
inline constexpr std::uint32_t kLeadInSectors = 150;
inline constexpr std::uint32_t kSamplesPerSector = 588;  // stereo sample frames
inline constexpr std::uint32_t kAudioSectorBytes = 2352;

struct DiscTrack {
    int number = 0;            // 1..99
    std::uint32_t start = 0;   // block address of its INDEX 01
    std::uint32_t length = 0;  // sectors up to the next track's start or the disc's end
    bool audio = true;
};

// A run of sectors that come from one place: a stretch of a file, or silence.
struct DiscSegment {
    std::uint32_t start = 0;                        // block address of its first sector
    std::uint32_t length = 0;                       // sectors
    int file = -1;                                  // index into the image's files; -1 for silence
    std::uint64_t offset = 0;                       // byte offset of its first sector in the file
    std::uint32_t sectorBytes = kAudioSectorBytes;  // stride between sectors in the file
    bool audio = true;                              // audio samples (data sectors read as silence)
    bool bigEndian = false;                         // samples stored most significant byte first
};

struct DiscLayout {
    std::vector<DiscTrack> tracks;      // in disc order, numbers rising
    std::vector<DiscSegment> segments;  // in disc order, covering 0..leadout without gaps
    std::uint32_t leadout = 0;          // block address just past the last sector
};

}  // namespace vorn::platform
