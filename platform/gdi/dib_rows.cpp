// Header checks and row readers of device-independent bitmaps, one per bit count.
#include "platform/gdi/dib_rows.h"

#include <cstring>

namespace vorn::platform {

namespace {

// Applies to the width and to the height in either direction, which keeps the stride's arithmetic
// and the row counts small.
constexpr int kLargestSide = 65536;

// Going through memcpy allows an address that is not 4-byte aligned; the value is in host byte
// order.
std::uint32_t Load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The shift is the mask's lowest set bit and the width is the run of set bits above it: 0x03E0
// gives shift 5 and width 5. A zero mask gives 0 and 0, which Channel reads as an empty channel.
void SetMasks(DibLayout* layout, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    const std::uint32_t masks[3] = {red, green, blue};
    for (int i = 0; i < 3; ++i) {
        layout->masks[i] = masks[i];
        int shift = 0, width = 0;
        if (masks[i]) {
            while (!((masks[i] >> shift) & 1)) ++shift;
            while (width + shift < 32 && ((masks[i] >> (shift + width)) & 1)) ++width;
        }
        layout->shifts[i] = shift;
        layout->widths[i] = width;
    }
}

// A channel of `width` bits scaled to 8 bits.
std::uint32_t Channel(std::uint32_t value, const DibLayout& l, int i) {
    if (!l.widths[i]) return 0;
    std::uint32_t c = (value & l.masks[i]) >> l.shifts[i];
    const int w = l.widths[i];
    // Wide channels keep their top 8 bits: a 10-bit 0x3FF becomes 0xFF.
    if (w >= 8) return c >> (w - 8);
    // Repeat the bits downwards so that full scale stays full scale.
    std::uint32_t out = 0;
    // For width 5 and c = 0x1F, the first pass gives 0xF8 and the second gives c >> 2 = 0x07, so
    // the result is 0xFF. For c = 0x10 the result is 0x84.
    for (int filled = 0; filled < 8; filled += w)
        out |= (filled + w <= 8) ? c << (8 - filled - w) : c >> (filled + w - 8);
    return out & 0xFF;
}

// The leftmost pixel sits in a byte's high bits. At 4 bits, column 3 is byte 1 with shift 0, its
// low nibble. Indexes stay below 1 << kBits, inside the colour table.
template <int kBits>
void ReadIndexed(const DibLayout& l, const std::uint8_t* row, int x, int count,
                 std::uint32_t* out) {
    constexpr int kPerByte = 8 / kBits;
    constexpr unsigned kMask = (1u << kBits) - 1;
    for (int i = 0; i < count; ++i) {
        const int column = x + i;
        const unsigned shift = (kPerByte - 1 - column % kPerByte) * kBits;
        out[i] = l.colors[(row[column / kPerByte] >> shift) & kMask];
    }
}

void ReadMasked16(const DibLayout& l, const std::uint8_t* row, int x, int count,
                  std::uint32_t* out) {
    for (int i = 0; i < count; ++i) {
        // Each pixel is two little-endian bytes, split by the masks (by default 5 bits each for
        // red, green and blue).
        const std::uint32_t v = row[2 * (x + i)] | (row[2 * (x + i) + 1] << 8);
        out[i] = (Channel(v, l, 0) << 16) | (Channel(v, l, 1) << 8) | Channel(v, l, 2);
    }
}

void Read24(const DibLayout&, const std::uint8_t* row, int x, int count, std::uint32_t* out) {
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = row + 3 * (x + i);
        // Pixels are stored blue, green, red and put together as 0x00RRGGBB.
        out[i] = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    }
}

void ReadMasked32(const DibLayout& l, const std::uint8_t* row, int x, int count,
                  std::uint32_t* out) {
    if (l.masks[0] == 0xFF0000 && l.masks[1] == 0xFF00 && l.masks[2] == 0xFF) {
        // The usual layout (every decoded picture is drawn in it) is already 0x00RRGGBB.
        for (int i = 0; i < count; ++i) out[i] = Load32(row + 4 * (x + i)) & 0xFFFFFF;
        return;
    }
    for (int i = 0; i < count; ++i) {
        const std::uint32_t v = Load32(row + 4 * (x + i));
        out[i] = (Channel(v, l, 0) << 16) | (Channel(v, l, 1) << 8) | Channel(v, l, 2);
    }
}

struct Reader {
    int bitCount;
    DibRowReader read;
};
// A bit count missing from this table gives a null reader, which ReadDibLayout rejects.
constexpr Reader kReaders[] = {
    {1, ReadIndexed<1>}, {4, ReadIndexed<4>}, {8, ReadIndexed<8>},
    {16, ReadMasked16},  {24, Read24},        {32, ReadMasked32},
};

}  // namespace

DibRowReader DibRowReaderFor(int bitCount) {
    for (const Reader& reader : kReaders)
        if (reader.bitCount == bitCount) return reader.read;
    return nullptr;
}

bool ReadDibLayout(const BITMAPINFO& info, UINT colorUse, const XrgbPalette& dcPalette,
                   DibLayout* layout) {
    const BITMAPINFOHEADER& h = info.bmiHeader;
    *layout = DibLayout{};
    // A negative height marks a top-down bitmap, so only the height's magnitude is limited.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biWidth > kLargestSide || h.biHeight > kLargestSide || h.biHeight < -kLargestSide ||
        !DibRowReaderFor(h.biBitCount))
        return false;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    const bool runLength = (h.biCompression == BI_RLE8 && h.biBitCount == 8) ||
                           (h.biCompression == BI_RLE4 && h.biBitCount == 4);
    // A stream's length comes only from biSizeImage, and its rows run from the bottom, so top-down
    // or unsized streams are refused.
    if (runLength && (h.biHeight < 0 || h.biSizeImage == 0)) return false;
    // What passes here is BI_RGB at any listed bit count, RLE8 at 8 bits, RLE4 at 4 bits, or
    // BI_BITFIELDS at 16 or 32 bits.
    if (h.biCompression != BI_RGB && !runLength &&
        !(bitfields && (h.biBitCount == 16 || h.biBitCount == 32)))
        return false;
    layout->compression = h.biCompression;
    layout->compressedBytes = runLength ? h.biSizeImage : 0;
    layout->width = h.biWidth;
    layout->height = h.biHeight > 0 ? h.biHeight : -h.biHeight;
    layout->bottomUp = h.biHeight > 0;
    layout->bitCount = h.biBitCount;
    // Rows are padded to 4 bytes: a width of 3 at 24 bits is 72 bits, giving (72 + 31) / 32 * 4 =
    // 12 bytes.
    layout->stride = ((static_cast<long>(h.biWidth) * h.biBitCount + 31) / 32) * 4;

    // The colour table follows the header's own size, so a larger header's extra fields are
    // skipped.
    const std::uint8_t* after = reinterpret_cast<const std::uint8_t*>(&info) + h.biSize;
    if (h.biBitCount <= 8) {
        const int most = 1 << h.biBitCount;
        // A biClrUsed of 0, or one at least the maximum, reads the full table. At 8 bits, 16 reads
        // 16 entries and the rest stay black from the reset above.
        const int count = h.biClrUsed && h.biClrUsed < static_cast<DWORD>(most)
                              ? static_cast<int>(h.biClrUsed)
                              : most;
        for (int i = 0; i < count; ++i) {
            if (colorUse == DIB_PAL_COLORS) {
                // Each entry is a 16-bit little-endian index into the context's palette, and only
                // its low byte is used: 300 selects entry 44.
                const int index = after[2 * i] | (after[2 * i + 1] << 8);
                layout->colors[i] = dcPalette[index & 0xFF];
            } else {
                const std::uint8_t* q = after + 4 * i;  // blue, green, red, reserved
                layout->colors[i] = (std::uint32_t(q[2]) << 16) | (std::uint32_t(q[1]) << 8) | q[0];
            }
        }
    } else if (bitfields) {
        // The masks follow a plain header and lie inside the larger ones.
        const std::uint8_t* masks =
            reinterpret_cast<const std::uint8_t*>(&info) + sizeof(BITMAPINFOHEADER);
        SetMasks(layout, Load32(masks), Load32(masks + 4), Load32(masks + 8));
    } else if (h.biBitCount == 16) {
        // For 16-bit BI_RGB the masks are 5 bits each for red, green and blue.
        SetMasks(layout, 0x7C00, 0x03E0, 0x001F);
    } else {
        // These are 24- and 32-bit BI_RGB; Read24 ignores the masks, and ReadMasked32 takes its
        // fast path with them.
        SetMasks(layout, 0xFF0000, 0xFF00, 0xFF);
    }
    return true;
}

}  // namespace vorn::platform
