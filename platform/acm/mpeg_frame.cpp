// MPEG audio frame headers.
#include "platform/acm/mpeg_frame.h"

namespace vorn::platform::acm {
namespace {

// kbit/s by index 0..14, for MPEG-1 layers I-III and the lower rates' layer I and II/III.
constexpr int kBitrates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
// Rows are MPEG-1, MPEG-2 and MPEG-2.5; the column is the header's two-bit rate index, so index 1
// in the MPEG-2 row gives 24000 Hz.
constexpr int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

const int* BitrateTable(int version, int layer) {
    if (version == 1) return kBitrates[layer - 1];
    return kBitrates[layer == 1 ? 3 : 4];
}

// No rate appears in two rows, so a rate alone names its version: 44100 gives 1, 16000 gives 2,
// 8000 gives 25, and a rate in no row gives 0.
int VersionOfRate(int rate) {
    for (int v = 0; v < 3; ++v)
        for (int r : kRates[v])
            if (r == rate) return v == 0 ? 1 : v == 1 ? 2 : 25;
    return 0;
}

// Any version other than 1 or 2 reads the MPEG-2.5 row; -1 when the rate is not in the chosen row.
int RateIndex(int version, int rate) {
    const int row = version == 1 ? 0 : version == 2 ? 1 : 2;
    for (int i = 0; i < 3; ++i)
        if (kRates[row][i] == rate) return i;
    return -1;
}

// The search starts at index 1, so free format (0 kbit/s) never matches; for example, 128 kbit/s
// at MPEG-1 layer III gives index 9, and a rate missing from the table gives -1.
int MpegBitrateIndex(int version, int layer, int kbps) {
    const int* table = BitrateTable(version, layer);
    for (int i = 1; i < 15; ++i)
        if (table[i] == kbps) return i;
    return -1;
}

// Bit rate and padding may change from frame to frame, so only the fields that stay fixed in a
// stream are compared.
bool SameStream(const MpegHeader& a, const MpegHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.rate == b.rate;
}

}  // namespace

// Reads p[0] to p[3] without a length check, so the caller must have four bytes there; the sync is
// the first byte all ones and the top three bits of the second.
std::optional<MpegHeader> ReadMpegHeader(const BYTE* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
    const int versionBits = (p[1] >> 3) & 3;
    const int layerBits = (p[1] >> 1) & 3;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    MpegHeader h;
    // Version bits 3, 2 and 0 map to MPEG-1, MPEG-2 and MPEG-2.5; 1 was refused above.
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    // Layer bits 3, 2 and 1 map to layers I, II and III.
    h.layer = 4 - layerBits;
    h.bitrateKbps = BitrateTable(h.version, h.layer)[bitrateIndex];
    h.rate = kRates[h.version == 1 ? 0 : h.version == 2 ? 1 : 2][rateIndex];
    h.padding = (p[2] >> 1) & 1;
    for (int i = 0; i < 4; ++i) h.bytes[i] = p[i];
    return h;
}

int MpegFrameBytes(const MpegHeader& h) {
    if (h.bitrateKbps == 0) return 0;
    if (h.layer == 1) return (12 * h.bitrateKbps * 1000 / h.rate + h.padding) * 4;
    const int slotsPerBit = h.layer == 3 && h.version != 1 ? 72 : 144;
    return slotsPerBit * h.bitrateKbps * 1000 / h.rate + h.padding;
}

// bytes < 4 also rejects free format (length 0). Fewer than four bytes after the frame leave no
// room for a header to confirm it, so the result is false.
bool StartsWithWholeFrame(const BYTE* data, DWORD size) {
    if (size < 4) return false;
    const auto first = ReadMpegHeader(data);
    if (!first) return false;
    const DWORD bytes = static_cast<DWORD>(MpegFrameBytes(*first));
    if (bytes < 4 || bytes > size) return false;
    if (bytes == size) return true;
    if (size - bytes < 4) return false;
    const auto next = ReadMpegHeader(data + bytes);
    return next && SameStream(*first, *next);
}

std::optional<std::array<BYTE, 4>> RebuildFirstHeader(const MpegFirstFrame& first, const BYTE* data,
                                                      DWORD size) {
    // The record names no layer or version, so the version is inferred from the rate; an unknown
    // rate or free format cannot give a frame length.
    const int version = VersionOfRate(first.rate);
    if (version == 0 || first.bitrateKbps == 0) return std::nullopt;
    const int rateIndex = RateIndex(version, first.rate);
    // Layer III first: the record is the layer III record, and a frame that ends at the
    // data's end tells no layer.
    for (int layer : {3, 2, 1}) {
        // A layer whose table lacks the record's bit rate cannot be the one.
        const int bitrateIndex = MpegBitrateIndex(version, layer, first.bitrateKbps);
        if (bitrateIndex < 0) continue;
        for (int padding : {0, 1}) {
            MpegHeader h;
            h.version = version;
            h.layer = layer;
            h.bitrateKbps = first.bitrateKbps;
            h.rate = first.rate;
            h.padding = padding;
            // The data begins four bytes into the frame, so the next header sits at the frame
            // length minus four: a 417-byte frame puts it at data + 413.
            const DWORD after = static_cast<DWORD>(MpegFrameBytes(h)) - 4;
            std::optional<MpegHeader> next;
            // The sum is taken in 64 bits so that it cannot wrap. When a header fits in the data
            // it must belong to the same stream; otherwise the frame must end exactly at the
            // data's end.
            if (std::uint64_t{after} + 4 <= size) {
                next = ReadMpegHeader(data + after);
                if (!next || !SameStream(h, *next)) continue;
            } else if (after != size) {
                continue;
            }
            // The fields the record does not keep come from the next frame; a lone frame
            // gets the channel mode from the record and no error protection.
            const int versionBits = version == 1 ? 3 : version == 2 ? 2 : 0;
            // The second byte holds the sync bits, the version and layer bits, and the protection
            // bit set to 1, which means no CRC follows.
            BYTE b1 = static_cast<BYTE>(0xE0 | (versionBits << 3) | ((4 - layer) << 1) | 1);
            // The top two bits of the fourth byte are the channel mode; both set mean a single
            // channel.
            BYTE b3 = first.channels == 1 ? 0xC0 : 0x00;
            BYTE privateBit = 0;
            if (next) {
                // Only the protection bit, the whole fourth byte and the private bit are taken
                // from the next frame; the bit rate, rate and padding stay the record's.
                b1 = static_cast<BYTE>((b1 & ~1) | (next->bytes[1] & 1));
                b3 = static_cast<BYTE>(next->bytes[3]);
                privateBit = next->bytes[2] & 1;
            }
            // Third byte: the bit rate index, the rate index, the padding bit and the private bit.
            const BYTE b2 = static_cast<BYTE>((bitrateIndex << 4) | (rateIndex << 2) |
                                              (padding << 1) | privateBit);
            return std::array<BYTE, 4>{0xFF, b1, b2, b3};
        }
    }
    // No layer and padding pair landed on a header of the same stream or on the data's end.
    return std::nullopt;
}

}  // namespace vorn::platform::acm
