// Clipping of a blit: a source rectangle placed at (x, y), cut to a bounding rectangle.
// Shared by every clipped blit of planes (plane_blit.cpp, blend_blit.cpp). The sums
// are taken in 64 bits, so no position or rectangle, INT_MIN and INT_MAX included,
// overflows; inline, since every sprite blit clips.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/base/types.h"

struct ClippedBlit {
    int x = 0;  // where the clipped source lands
    int y = 0;
    RECT source{};  // the part of the source that lands inside the bounds
};

// False when no pixel lands inside the bounds (also for an empty or inverted source).
// Otherwise the landing place lies inside the bounds and the clipped source inside the
// given one, so both fit in int.
inline bool ClipBlit(int x, int y, const RECT& source, const RECT& bounds, ClippedBlit* out) {
    const std::int64_t left = std::max<std::int64_t>(x, bounds.left);
    const std::int64_t top = std::max<std::int64_t>(y, bounds.top);
    const std::int64_t right = std::min<std::int64_t>(
        std::int64_t{x} + (std::int64_t{source.right} - source.left), bounds.right);
    const std::int64_t bottom = std::min<std::int64_t>(
        std::int64_t{y} + (std::int64_t{source.bottom} - source.top), bounds.bottom);
    if (right <= left || bottom <= top) return false;
    out->x = static_cast<int>(left);
    out->y = static_cast<int>(top);
    out->source.left = static_cast<LONG>(source.left + (left - x));
    out->source.top = static_cast<LONG>(source.top + (top - y));
    out->source.right = static_cast<LONG>(out->source.left + (right - left));
    out->source.bottom = static_cast<LONG>(out->source.top + (bottom - top));
    return true;
}
