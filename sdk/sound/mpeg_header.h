// The header of an MPEG audio frame as the MP3 loader reads it, and the walk over a
// stream's frames that counts its samples.
#pragma once

#include "platform/base/types.h"

struct MpegFrameHeader {
    int layer = 0;        // 1 to 3; 0 for the reserved layer code
    int version = 1;      // 1, 2 or 25 (MPEG-2.5)
    int bitrateKbps = 0;  // 0 for free format and the forbidden index
    int rate = 0;         // Hz; 0 for the reserved index
    int channels = 2;     // 1 for single channel, else 2
    int padding = 0;
};

// Reads the four header bytes at p. The frame sync is not checked here.
MpegFrameHeader ReadMpegFrameHeader(const BYTE* p);

// The frames that follow one another from data on, as far as each begins with a frame
// sync and lies wholly inside the size bytes.
struct MpegFrameWalk {
    DWORD samples = 0;  // per channel, as the headers state them
    DWORD bytes = 0;    // from data to the end of the last frame
};
MpegFrameWalk WalkMpegFrames(const BYTE* data, DWORD size);
