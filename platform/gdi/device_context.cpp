// Device context handles.
#include "platform/gdi/device_context.h"

#include "platform/gdi/handle_table.h"

namespace vorn::platform {

namespace {
// The table is made on first use, so a handle can be made or looked up from any other static
// object's initialiser.
HandleTable<DeviceContext>& Contexts() {
    static auto* contexts = new HandleTable<DeviceContext>;  // outlives every static object
    return *contexts;
}
}  // namespace

HDC NewDeviceContext(const DeviceContext& context) {
    return static_cast<HDC>(Contexts().Add(context));
}

DeviceContext* DeviceContextOf(HDC dc) { return Contexts().Find(dc); }

void DeleteDeviceContext(HDC dc) { Contexts().Remove(dc); }

// `data` goes to `visit` unchanged, so a plain function pointer can still carry the caller's
// state.
void ForEachDeviceContext(void (*visit)(DeviceContext&, void*), void* data) {
    Contexts().ForEach([&](DeviceContext& context) { visit(context, data); });
}

}  // namespace vorn::platform
