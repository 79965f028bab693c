// MPEG audio frame headers: reading one, the length of its frame, and rebuilding the
// header of a first frame whose four header bytes are missing. Internal to the
// platform layer.
#pragma once

#include <array>
#include <optional>

#include "platform/base/types.h"

namespace vorn::platform::acm {

struct MpegHeader {
    int version = 1;      // 1, 2 or 25 (MPEG-2.5)
    int layer = 3;        // 1 to 3
    int bitrateKbps = 0;  // 0: free format
    int rate = 0;         // Hz
    int padding = 0;      // one slot more
    int bytes[4] = {};    // the header as read (for the fields copied to a rebuilt one)
};

// The header at p (four bytes), or nothing when they are no valid frame header
// (no sync, reserved version, layer, bit rate or rate).
std::optional<MpegHeader> ReadMpegHeader(const BYTE* p);

// Bytes of the frame the header begins (0 for free format).
int MpegFrameBytes(const MpegHeader& header);

// What a stream's format record says about its first frame.
struct MpegFirstFrame {
    int rate = 0;
    int channels = 0;
    int bitrateKbps = 0;
};

// Whether data (the bytes of a stream) starts with a whole frame: a header whose
// frame ends at the data's end or at another header of the same stream.
bool StartsWithWholeFrame(const BYTE* data, DWORD size);

// The four header bytes that belong before data when data starts right after a first
// frame's header: the version, layer and other fields from the next frame, the bit
// rate and rate from the record, and the padding bit whose frame length lands on that
// next frame (or on the data's end). Nothing when no such header fits.
std::optional<std::array<BYTE, 4>> RebuildFirstHeader(const MpegFirstFrame& first, const BYTE* data,
                                                      DWORD size);

}  // namespace vorn::platform::acm
