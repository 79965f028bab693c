// Fuzzes the cue sheet reader and the layout of its tracks: the input is a sheet,
// laid out over files of a few sizes. A layout that is accepted must cover the disc
// from 0 to its lead-out without gaps, with tracks rising inside it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/mci/cue_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::platform;
    const auto sheet = ParseCueSheet(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!sheet) return 0;
    for (std::uint64_t bytes :
         {std::uint64_t{0}, std::uint64_t{2352 * 75}, std::uint64_t{2352} * 75 * 60 * 80}) {
        std::vector<CueFileExtent> extents(sheet->files.size(), CueFileExtent{16, bytes});
        const auto disc = LayOutCueSheet(*sheet, extents);
        if (!disc) continue;
        std::uint32_t at = 0;
        for (const DiscSegment& segment : disc->segments) {
            if (segment.start != at || segment.length == 0) std::abort();
            at += segment.length;
        }
        if (at != disc->leadout || disc->tracks.empty()) std::abort();
        std::uint32_t previous = 0;
        for (const DiscTrack& track : disc->tracks) {
            if (track.start < previous || track.length == 0 ||
                track.start + track.length > disc->leadout)
                std::abort();
            previous = track.start;
        }
    }
    return 0;
}
