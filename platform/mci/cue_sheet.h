// Cue sheets: the text that describes a disc image as files and the tracks in them.
// Internal to the platform layer.
//
// Read as rips write them: keywords in any letter case, file names quoted or not, one
// file for the whole disc or one per track, INDEX 00 pregaps held in the files, PREGAP
// and POSTGAP silence that is not, BINARY (little-endian), MOTOROLA (big-endian) and
// WAVE files. Lines that describe the disc without placing anything (REM, TITLE,
// PERFORMER, FLAGS, ISRC, CATALOG, ...) are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mci/disc_layout.h"

namespace vorn::platform {

struct CueFile {
    std::string name;  // as written: relative to the sheet's folder, or absolute
    enum class Kind { Binary, Motorola, Wave } kind = Kind::Binary;
};

struct CueTrack {
    int number = 0;
    int file = 0;  // index into CueSheet::files
    bool audio = true;
    std::uint32_t sectorBytes = kAudioSectorBytes;
    std::uint32_t pregap = 0;             // PREGAP: silent sectors before it, not in the file
    std::uint32_t postgap = 0;            // POSTGAP: silent sectors after it, not in the file
    std::optional<std::uint32_t> index0;  // INDEX 00 within its file, in sectors
    std::uint32_t index1 = 0;             // INDEX 01 within its file, in sectors
};

struct CueSheet {
    std::vector<CueFile> files;
    std::vector<CueTrack> tracks;
};

// Parses a sheet. On a malformed one returns nothing and says why in *error (when
// given): a track outside a FILE, a track without INDEX 01, numbers that do not rise,
// times out of range, an unknown track mode.
std::optional<CueSheet> ParseCueSheet(std::string_view text, std::string* error = nullptr);

// Where each file's audio begins and how many bytes it holds from there (for a WAVE
// file, its data chunk).
struct CueFileExtent {
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
};

// Lays the sheet's tracks out on a disc, given each file's extent. Nothing (and why)
// when an index lies past the end of its file or behind the one before it.
std::optional<DiscLayout> LayOutCueSheet(const CueSheet& sheet,
                                         const std::vector<CueFileExtent>& files,
                                         std::string* error = nullptr);

}  // namespace vorn::platform
