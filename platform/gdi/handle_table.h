// Handles of GDI objects: each live object is listed under a handle of the layer's one
// scheme (platform/base/handle_values.h), so stale or foreign handles are refused.
// Freed objects are kept for reuse, since programs make a device context and a font
// every frame; a reused object gets a new handle. Main thread only. Internal to the
// platform layer.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/base/handle_values.h"

namespace vorn::platform {

template <class T>
class HandleTable {
public:
    ~HandleTable() {
        for (const Entry& entry : m_live) delete entry.object;
    }

    // A new object holding the value, and its handle.
    void* Add(const T& value) {
        T* object;
        if (m_free.empty()) {
            object = new T(value);
        } else {
            object = m_free.back().release();
            m_free.pop_back();
            *object = value;
        }
        void* handle = NewHandle<void*>();
        m_live.push_back({handle, object});
        return handle;
    }

    // The object of a handle, or null when it is not one of ours or was removed.
    T* Find(const void* handle) const {
        auto it = std::find_if(m_live.begin(), m_live.end(),
                               [handle](const Entry& entry) { return entry.handle == handle; });
        return it == m_live.end() ? nullptr : it->object;
    }

    // Removes the handle for good; its object waits for reuse.
    void Remove(const void* handle) {
        auto it = std::find_if(m_live.begin(), m_live.end(),
                               [handle](const Entry& entry) { return entry.handle == handle; });
        if (it == m_live.end()) return;
        m_free.emplace_back(it->object);
        m_live.erase(it);
    }

    template <class Visit>
    void ForEach(Visit visit) const {
        for (const Entry& entry : m_live) visit(*entry.object);
    }

private:
    struct Entry {
        const void* handle;
        T* object;
    };
    std::vector<Entry> m_live;  // few at a time
    std::vector<std::unique_ptr<T>> m_free;
};

}  // namespace vorn::platform
