// Run-length streams: pairs of bytes that are a run (a count and the colour, or the two
// alternating colours of 4-bit bitmaps) or, after a zero count, an escape: end of line,
// end of bitmap, a delta (right and up), or an absolute run of single pixels padded to
// an even number of bytes.
#include "platform/gdi/dib_rle.h"

#include <algorithm>
#include <vector>

namespace vorn::platform {
namespace {

constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

class RowBuilder {
public:
    RowBuilder(const DibLayout& layout, RleRows& rows) : m_layout(layout), m_rows(rows) {
        // One call at a time on the main thread; the rows keep their memory between calls.
        m_indexes.assign(static_cast<std::size_t>(layout.width), 0);
        m_set.assign(static_cast<std::size_t>(layout.width), 0);
    }

    void Put(std::uint8_t index) {
        if (m_x < m_layout.width && m_y < m_layout.height) {
            m_indexes[static_cast<std::size_t>(m_x)] = index;
            m_set[static_cast<std::size_t>(m_x)] = 1;
            m_dirty = true;
        }
        ++m_x;
    }

    // Moves to column x of the row dy rows up; false when that leaves the bitmap.
    bool MoveTo(long dx, long dy) {
        if (dy != 0) Flush();
        m_x = std::min<long>(m_x, m_layout.width) + dx;
        m_y += dy;
        return m_x <= m_layout.width && m_y <= m_layout.height;
    }
    void NextLine() {
        Flush();
        m_x = 0;
        ++m_y;
    }
    bool AllRowsDone() const { return m_y >= m_layout.height; }

    void Flush() {
        if (!m_dirty) return;
        m_rows.Row(m_y, m_indexes.data(), m_set.data());
        std::fill(m_set.begin(), m_set.end(), 0);
        m_dirty = false;
    }

private:
    const DibLayout& m_layout;
    RleRows& m_rows;
    static inline std::vector<std::uint8_t> m_indexes;
    static inline std::vector<std::uint8_t> m_set;
    long m_x = 0;
    long m_y = 0;
    bool m_dirty = false;
};

}  // namespace

bool DecodeRle(const DibLayout& layout, const std::uint8_t* data, std::size_t size, RleRows& rows) {
    const bool fourBits = layout.bitCount == 4;
    // The n-th pixel of the bytes of an absolute run; the n-th of a run is the n-th of
    // its colour byte repeated.
    auto pixel = [fourBits](const std::uint8_t* bytes, int n) -> std::uint8_t {
        if (!fourBits) return bytes[n];
        const std::uint8_t b = bytes[n / 2];
        return n % 2 ? b & 0x0F : b >> 4;
    };
    RowBuilder builder(layout, rows);
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t count = data[at];
        const std::uint8_t code = data[at + 1];
        at += 2;
        if (count != 0) {  // a run: one colour, or two that alternate
            for (int n = 0; n < count; ++n) builder.Put(pixel(&code, fourBits ? n % 2 : 0));
            continue;
        }
        if (code == kEndOfLine) {
            builder.NextLine();
        } else if (code == kEndOfBitmap) {
            builder.Flush();
            return true;
        } else if (code == kDelta) {
            if (at + 2 > size || !builder.MoveTo(data[at], data[at + 1])) {
                builder.Flush();
                return false;
            }
            at += 2;
        } else {
            const std::size_t bytes = fourBits ? (code + 1u) / 2 : code;
            if (at + bytes > size) break;
            for (int n = 0; n < code; ++n) builder.Put(pixel(data + at, n));
            at += (bytes + 1) & ~static_cast<std::size_t>(1);
        }
    }
    // Out of data: fine once every row has ended.
    builder.Flush();
    return builder.AllRowsDone();
}

}  // namespace vorn::platform
