// The one scheme for handles of objects that can be closed (windows, kernel objects,
// modules, device contexts, fonts): each handle is a fresh value from one process-wide
// counter, never an address and never reused, so a closed handle is refused for the
// rest of the run instead of naming a newer object, and a handle of one kind never
// names an object of another. Safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace vorn::platform {

// Small multiples of four from 0x1000 up, far from any address: a handle is never
// mistaken for a pointer.
inline std::uintptr_t NewHandleValue() {
    static std::atomic<std::uintptr_t> next{0x1000};
    return next.fetch_add(4, std::memory_order_relaxed);
}

template <class Handle>
Handle NewHandle() {
    return reinterpret_cast<Handle>(NewHandleValue());
}

}  // namespace vorn::platform
