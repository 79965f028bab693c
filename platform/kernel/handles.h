// The kernel's handle table: every object that CloseHandle can close (files, mutexes)
// derives from KernelObject and is handed out under a handle of the layer's one scheme
// (platform/base/handle_values.h). The table knows which handles are live, so a stale
// or made-up handle is refused instead of followed, also after the handle's value would
// have been reused. Safe from any thread. Internal to the platform layer.
#pragma once

#include <memory>

#include "platform/base/types.h"

namespace vorn::platform {

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Releases the host resource; false when the host reported an error (the object is
    // released either way).
    virtual bool Close() { return true; }
};

// Takes ownership of the object and returns its handle.
HANDLE AddHandle(std::unique_ptr<KernelObject> object);

// The live object behind a handle (when it is of type T), else null. The reference
// keeps the object alive for the call that holds it, even when another thread closes
// the handle meanwhile.
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> FindHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(FindHandle(handle));
}

// Removes the handle from the table for good and closes its object: at once, or, while
// a call on another thread still holds the object, when that call ends (the close then
// counts as done). False for an unknown handle or when the object's Close reported an
// error.
bool RemoveHandle(HANDLE handle);

}  // namespace vorn::platform
