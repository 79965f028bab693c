// Drawing device-independent bitmaps into device contexts, reading no byte past the
// rows (or the compressed stream) handed in.
#include <algorithm>
#include <vector>

#include "platform/base/faults.h"
#include "platform/gdi/dib_rle.h"
#include "platform/gdi/dib_rows.h"
#include "platform/gdi/draw_target.h"

namespace vorn::platform {
namespace {

// Where the stored rows of one call land: the band of scans and columns drawn and the
// target's clip.
class RowPlacer {
public:
    RowPlacer(const DrawTarget& target, const DibLayout& layout, int x, int y, long sourceX,
              long sourceY, long height, long firstScan, long endScan, long firstColumn,
              long endColumn)
        : m_target(target),
          m_layout(layout),
          m_y(y),
          m_sourceY(sourceY),
          m_height(height),
          m_firstScan(firstScan),
          m_endScan(endScan),
          m_firstColumn(firstColumn),
          m_endColumn(endColumn),
          m_shift(static_cast<long>(x) + target.origin.x - sourceX) {
        m_cache.Reset();
    }

    // The columns [left, right) of a scan that land inside the clip; false for none.
    bool Columns(long scan, long* left, long* right, long* destY) const {
        if (scan < m_firstScan || scan >= m_endScan) return false;
        const long row = m_layout.bottomUp ? m_sourceY + m_height - 1 - scan : scan - m_sourceY;
        *destY = m_y + row + m_target.origin.y;
        if (*destY < m_target.clip.top || *destY >= m_target.clip.bottom) return false;
        *left = std::max(m_firstColumn, m_target.clip.left - m_shift);
        *right = std::min(m_endColumn, m_target.clip.right - m_shift);
        return *left < *right;
    }

    // Draws colours of columns [left, left + count) of a row.
    void Draw(const std::uint32_t* colors, long left, int count, long destY) {
        RowFromXrgb(m_target.format, colors, count, *m_target.palette, m_cache,
                    m_target.At(static_cast<int>(left + m_shift), static_cast<int>(destY)));
    }

private:
    const DrawTarget& m_target;
    const DibLayout& m_layout;
    long m_y, m_sourceY, m_height, m_firstScan, m_endScan, m_firstColumn, m_endColumn, m_shift;
    static inline NearestCache m_cache;  // large; one call at a time on the main thread
};

// Colour buffer of at least `count` entries, kept between calls.
std::uint32_t* Colors(std::size_t count) {
    static std::vector<std::uint32_t> colors;
    if (colors.size() < count) colors.resize(count);
    return colors.data();
}

// Draws the pixels a run-length stream sets, each span of them at once.
class RleDrawer final : public RleRows {
public:
    RleDrawer(const DibLayout& layout, RowPlacer& placer) : m_layout(layout), m_placer(placer) {}

    void Row(long scan, const std::uint8_t* indexes, const std::uint8_t* set) override {
        long left = 0, right = 0, destY = 0;
        if (!m_placer.Columns(scan, &left, &right, &destY)) return;
        std::uint32_t* colors = Colors(static_cast<std::size_t>(right - left));
        for (long start = left; start < right;) {
            if (!set[start]) {
                ++start;
                continue;
            }
            long end = start;
            for (; end < right && set[end]; ++end)
                colors[end - start] = m_layout.colors[indexes[end]];
            m_placer.Draw(colors, start, static_cast<int>(end - start), destY);
            start = end;
        }
    }

private:
    const DibLayout& m_layout;
    RowPlacer& m_placer;
};

}  // namespace
}  // namespace vorn::platform

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT colorUse) {
    using namespace vorn::platform;
    if (ShouldFail("SetDIBitsToDevice", dc)) return 0;
    const DeviceContext* context = DeviceContextOf(dc);
    DrawTarget t;
    if (!context || !bits || !info || lines == 0 || !TargetOf(*context, &t)) return 0;
    static DibLayout layout;  // large (a colour table); one call at a time on the main thread
    if (!ReadDibLayout(*info, colorUse, *t.palette, &layout)) return 0;

    // Scans are stored rows counted from the first in memory (the bottom row of a
    // bottom-up bitmap); `bits` holds scans [startScan, startScan + lines).
    const long firstScan = std::max<long>({static_cast<long>(startScan), sourceY, 0});
    const long endScan = std::min<long>(
        {static_cast<long>(startScan) + lines, static_cast<long>(sourceY) + height, layout.height});
    if (firstScan >= endScan) return 0;
    const long firstColumn = std::max<long>(sourceX, 0);
    const long endColumn = std::min<long>(static_cast<long>(sourceX) + width, layout.width);
    RowPlacer placer(t, layout, x, y, sourceX, sourceY, height, firstScan, endScan, firstColumn,
                     endColumn);
    const auto* data = static_cast<const std::uint8_t*>(bits);

    if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4) {
        // A stream always describes the whole bitmap, from its bottom row.
        RleDrawer drawer(layout, placer);
        if (!DecodeRle(layout, data, layout.compressedBytes, drawer)) return 0;
        return static_cast<int>(endScan - firstScan);
    }
    const DibRowReader read = DibRowReaderFor(layout.bitCount);
    for (long scan = firstScan; scan < endScan; ++scan) {
        long left = 0, right = 0, destY = 0;
        if (!placer.Columns(scan, &left, &right, &destY)) continue;
        const int count = static_cast<int>(right - left);
        std::uint32_t* colors = Colors(static_cast<std::size_t>(count));
        read(layout, data + (scan - startScan) * layout.stride, static_cast<int>(left), count,
             colors);
        placer.Draw(colors, left, count, destY);
    }
    return static_cast<int>(endScan - firstScan);
}
