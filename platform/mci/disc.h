// An audio disc as the CD audio device plays it: a drive's disc read through libcdio,
// or a disc image. Internal to the platform layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/mci/disc_layout.h"

namespace vorn::platform {

class Disc {
public:
    virtual ~Disc() = default;

    // The table of contents. Never empty.
    const DiscLayout& Layout() const { return m_layout; }

    // Reads `count` sectors from block address `lba` as interleaved stereo 16-bit samples
    // in host order (588 sample frames a sector). Sectors of data tracks, gaps and those
    // past the disc's end read as silence. False when the source cannot be read (the
    // samples are then silence too).
    virtual bool ReadAudio(std::uint32_t lba, std::uint32_t count, std::int16_t* samples) = 0;

protected:
    DiscLayout m_layout;
};

// Opens a disc image by its host path: a cue sheet through our own reader, any other
// image (.toc, .nrg, a device node) through libcdio. Null, with the reason, when it is
// not a readable disc with at least one track.
std::unique_ptr<Disc> OpenDiscImage(const std::string& hostPath, std::string* error = nullptr);

// The first drive that holds a disc with audio tracks, or null.
std::unique_ptr<Disc> OpenFirstAudioDrive();

}  // namespace vorn::platform
