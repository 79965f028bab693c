// The registry of this process's windows (see window_registry.h).
#include "platform/host/window_registry.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/handle_values.h"
#include "platform/host/host.h"

namespace vorn::host {
namespace {

// One mutex guards both the map and the captions kept in its records. The map owns each record, so
// a pointer from FindWindowRecord stays valid only until RemoveWindow erases that handle.
struct Registry {
    std::mutex lock;
    std::map<HWND, std::unique_ptr<WindowRecord>> windows;  // handles grow: oldest first
};

Registry& TheRegistry() {
    static auto* registry = new Registry;  // outlives every static object
    return *registry;
}

}  // namespace

HWND NewHandle() { return platform::NewHandle<HWND>(); }

void AddWindow(std::unique_ptr<WindowRecord> record) {
    auto& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const HWND handle = record->handle;
    // A record already stored under the same handle is replaced, and the old one is destroyed here
    // while the lock is held.
    registry.windows[handle] = std::move(record);
}

WindowRecord* FindWindowRecord(HWND window) {
    auto& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    auto it = registry.windows.find(window);
    return it == registry.windows.end() ? nullptr : it->second.get();
}

void RemoveWindow(HWND window) {
    // Declared before the guard, so the removed record is destroyed after the guard has released
    // the mutex; its destructor runs without the registry locked.
    std::unique_ptr<WindowRecord> removed;
    auto& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    auto it = registry.windows.find(window);
    if (it == registry.windows.end()) return;
    removed = std::move(it->second);
    registry.windows.erase(it);
}

// Takes the registry lock because FindLocalWindow compares captions while holding it.
void SetCaption(WindowRecord& record, std::string caption) {
    std::lock_guard guard(TheRegistry().lock);
    record.caption = std::move(caption);
}

// A null className or caption matches any value. The map is ordered by handle, so among several
// matches the lowest handle wins: two windows with the same caption give the one with the smaller
// handle.
HWND FindLocalWindow(const char* className, const char* caption) {
    auto& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    for (const auto& [handle, record] : registry.windows) {
        if (caption && record->caption != caption) continue;
        if (className && record->className != className) continue;
        return handle;
    }
    return nullptr;
}

std::vector<HWND> AllWindows() {
    auto& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::vector<HWND> all;
    for (const auto& entry : registry.windows) all.push_back(entry.first);
    return all;
}

SDL_Window* SdlWindowOf(HWND window) {
    // Null both for an unknown handle and for a record that has no SDL window.
    const WindowRecord* record = FindWindowRecord(window);
    return record ? record->sdl : nullptr;
}

// A linear scan that asks SDL for the id of each record's window, skipping records without one;
// null when no record matches.
HWND WindowOfSdlId(std::uint32_t windowId) {
    auto& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    for (const auto& [handle, record] : registry.windows)
        if (record->sdl && SDL_GetWindowID(record->sdl) == windowId) return handle;
    return nullptr;
}

}  // namespace vorn::host
