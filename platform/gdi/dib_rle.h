// Run-length compressed device-independent bitmaps (BI_RLE8 and BI_RLE4) decoded
// row by row. Internal to the platform layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi/dib_rows.h"

namespace vorn::platform {

// Receives the rows of a stream as they are finished.
class RleRows {
public:
    // Stored row `scan` (0: the bottom row): the colour index of each of the bitmap's
    // pixels, and whether the stream set it (pixels it skipped are left as they are).
    virtual void Row(long scan, const std::uint8_t* indexes, const std::uint8_t* set) = 0;

protected:
    ~RleRows() = default;
};

// Decodes the `size` bytes of a stream for the layout (4 or 8 bits, bottom-up), handing
// every row that the stream sets pixels in to `rows`, bottom row first. Pixels of a
// run past the end of its row are dropped. False for a malformed stream: one that ends
// before its end-of-bitmap code while rows are left, an absolute run or a delta cut off
// by the end of the data, a delta that leaves the bitmap; the rows before the fault
// have been handed over.
bool DecodeRle(const DibLayout& layout, const std::uint8_t* data, std::size_t size, RleRows& rows);

}  // namespace vorn::platform
