// Bitmap descriptions copied out of untrusted memory.
#include "display/dib_info.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Copies what exists of `count` bytes at `offset` of a block of `available` bytes.
void CopyBounded(void* to, const BYTE* from, std::size_t available, std::size_t offset,
                 std::size_t count) {
    // When offset is at or past the end nothing is copied and the target keeps its zeroed bytes;
    // otherwise count is cut to what remains, e.g. available 50, offset 40, count 1024 copies 10
    // bytes.
    if (offset >= available) return;
    std::memcpy(to, from + offset, std::min(count, available - offset));
}

// The 12-byte header of OS/2 bitmaps: 16-bit width, height, planes and bit count, then
// a colour table of 3-byte entries (blue, green, red).
constexpr std::size_t kCoreHeaderBytes = 12;

// Reads a little-endian 16-bit value byte by byte, so the pointer needs no alignment; callers must
// make sure two bytes exist there.
WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

void ReadCoreInfo(const BYTE* info, std::size_t available, DibInfo* out) {
    BITMAPINFOHEADER& h = out->header;
    h.biWidth = Word(info + 4);
    h.biHeight = Word(info + 6);
    h.biPlanes = Word(info + 8);
    h.biBitCount = Word(info + 10);
    h.biCompression = BI_RGB;
    // The loop stops at the first entry that would run past available, and later entries stay
    // zero: available 30 holds entries 0 to 5 (12 + 6 × 3 = 30).
    for (std::size_t i = 0; i < 256; ++i) {
        const std::size_t at = kCoreHeaderBytes + 3 * i;
        if (at + 3 > available) break;
        out->colors[i] = {info[at], info[at + 1], info[at + 2], 0};
    }
}

}  // namespace

bool ReadDibInfo(const BYTE* info, std::size_t available, DibInfo* out) {
    std::memset(out, 0, sizeof *out);
    // A core header is recognised by its 32-bit size field reading 12 (low word 12, high word 0);
    // it is tested first because 12 bytes are too few for the 40-byte check below.
    if (info != nullptr && available >= kCoreHeaderBytes && Word(info) == kCoreHeaderBytes &&
        Word(info + 2) == 0) {
        ReadCoreInfo(info, available, out);
        out->header.biSize = sizeof(BITMAPINFOHEADER);
        return true;
    }
    if (info == nullptr || available < sizeof(BITMAPINFOHEADER)) return false;
    std::memcpy(&out->header, info, sizeof(BITMAPINFOHEADER));
    // Bitfield masks are taken right after 40 bytes. Otherwise the table starts after the stated
    // header size, but never before byte 40, so header bytes are never read as colours.
    const std::size_t tableOffset =
        out->header.biCompression == BI_BITFIELDS
            ? sizeof(BITMAPINFOHEADER)
            : std::max<std::size_t>(out->header.biSize, sizeof(BITMAPINFOHEADER));
    CopyBounded(out->colors, info, available, tableOffset, sizeof out->colors);
    // Made 40 because the record's table sits right after a 40-byte header, whatever length the
    // source stated.
    out->header.biSize = sizeof(BITMAPINFOHEADER);
    return true;
}

UINT RowsToDraw(DibInfo* info, std::size_t bytes) {
    BITMAPINFOHEADER& header = info->header;
    // A negative height, as in a top-down bitmap, counts by its size; the value is widened before
    // abs is taken.
    const std::size_t height =
        static_cast<std::size_t>(std::abs(static_cast<long long>(header.biHeight)));
    if (header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4) {
        // A run-length stream is not measured in rows, so only its stated size is limited: a
        // missing or too large biSizeImage becomes the byte count, capped at UINT32_MAX.
        if (header.biSizeImage == 0 || header.biSizeImage > bytes)
            header.biSizeImage = static_cast<DWORD>(std::min<std::size_t>(bytes, UINT32_MAX));
        return bytes != 0 ? static_cast<UINT>(std::min<std::size_t>(height, UINT32_MAX)) : 0;
    }
    // These checks also keep stride at 4 or more, so the division below never divides by zero.
    if (header.biWidth <= 0 || header.biBitCount == 0 || header.biBitCount > 32) return 0;
    // Rows are padded to whole 4-byte words: width 10 at 24 bits gives (240 + 31) / 32 × 4 = 32
    // bytes; then 100 bytes hold 3 rows, whatever the height.
    const std::size_t stride =
        (static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    return static_cast<UINT>(std::min(bytes / stride, height));
}
