// MPEG audio frame headers (ISO/IEC 11172-3 and 13818-3 tables).
#include "sound/mpeg_header.h"

namespace {

constexpr int kBitrates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // lower, I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // lower, II-III
};
// Rows follow the version: 1, then 2, then 25. The column is bits 2 and 3 of header byte 2.
constexpr int kRates[3][4] = {
    {44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}, {11025, 12000, 8000, 0}};

// The sync is eleven set bits: all of the first byte and the top three bits of the second.
bool HasSync(const BYTE* p) { return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0; }

DWORD FrameBytes(const MpegFrameHeader& h) {
    if (h.bitrateKbps == 0 || h.rate == 0 || h.layer == 0) return 0;
    if (h.layer == 1) return (12u * h.bitrateKbps * 1000 / h.rate + h.padding) * 4;
    // Layer III below MPEG-1 has half the samples per frame, so half the slots. At MPEG-1 layer
    // III, 128 kbps and 44100 Hz with padding, 144*128000/44100 is 417, plus 1 gives 418.
    const DWORD slots = h.layer == 3 && h.version != 1 ? 72 : 144;
    return slots * h.bitrateKbps * 1000 / h.rate + h.padding;
}

DWORD FrameSamples(const MpegFrameHeader& h) {
    if (h.layer == 1) return 384;
    return h.layer == 2 || h.version == 1 ? 1152 : 576;
}

}  // namespace

MpegFrameHeader ReadMpegFrameHeader(const BYTE* p) {
    MpegFrameHeader h;
    // Layer bits 1 and 2 of byte 1 count down: code 3 is layer 1, code 1 is layer 3, and code 0
    // (reserved) gives 0.
    const int layerCode = (p[1] >> 1) & 3;
    h.layer = layerCode == 0 ? 0 : 4 - layerCode;
    // Bit 3 set: MPEG-1. Clear: the lower rates, halved once more when bit 4 is clear too.
    h.version = (p[1] & 0x08) ? 1 : (p[1] & 0x10) ? 2 : 25;
    if (h.layer != 0) {
        const int table = h.version == 1 ? h.layer - 1 : h.layer == 1 ? 3 : 4;
        h.bitrateKbps = kBitrates[table][p[2] >> 4];
    }
    h.rate = kRates[h.version == 1 ? 0 : h.version == 2 ? 1 : 2][(p[2] >> 2) & 3];
    h.padding = (p[2] >> 1) & 1;
    // Channel mode 3, in the top two bits of byte 3, is the only single-channel mode.
    h.channels = (p[3] >> 6) == 3 ? 1 : 2;
    return h;
}

MpegFrameWalk WalkMpegFrames(const BYTE* data, DWORD size) {
    MpegFrameWalk walk;
    DWORD& samples = walk.samples;
    DWORD& at = walk.bytes;
    // The header is read only when all four bytes lie inside. Because each step keeps at <= size,
    // size - at cannot wrap.
    while (size - at >= 4 && HasSync(data + at)) {
        const MpegFrameHeader h = ReadMpegFrameHeader(data + at);
        const DWORD bytes = FrameBytes(h);
        // A zero length (free format or a reserved index) would never advance, so it ends the
        // walk, as does a frame cut off by the end of the data.
        if (bytes < 4 || bytes > size - at) break;
        samples += FrameSamples(h);
        at += bytes;
    }
    return walk;
}
