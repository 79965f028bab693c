// Device contexts of windows and the screen, their capabilities and text settings.
#include "platform/base/faults.h"
#include "platform/ddraw/screen.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/draw_target.h"
#include "platform/gdi/gdi.h"

using vorn::platform::DeviceContext;

// A null window gives a context for the whole screen. Each call makes a separate handle with the
// default colours and mode of DeviceContext, and `ShouldFail` can make the call give null.
HDC GetDC(HWND window) {
    if (vorn::platform::ShouldFail("GetDC", window)) return nullptr;
    DeviceContext context;
    context.target = window ? DeviceContext::Target::kWindow : DeviceContext::Target::kScreen;
    context.window = window;
    return vorn::platform::NewDeviceContext(context);
}

int ReleaseDC(HWND window, HDC dc) {
    DeviceContext* context = vorn::platform::DeviceContextOf(dc);
    // A surface's context goes back through the surface.
    if (!context || context->target == DeviceContext::Target::kSurface) return 0;
    // The drawing is shown while the context still exists, because deleting the handle first would
    // leave nothing to show.
    vorn::platform::ShowDrawing(*context);
    vorn::platform::DeleteDeviceContext(dc);
    return 1;
}

// Every answer comes from the draw target, so an unknown handle, or one without a target, gives 0
// for any index.
int GetDeviceCaps(HDC dc, int index) {
    DeviceContext* context = vorn::platform::DeviceContextOf(dc);
    vorn::platform::DrawTarget target;
    if (!context || !vorn::platform::TargetOf(*context, &target)) return 0;
    const int bits = target.format.bits;
    switch (index) {
        case BITSPIXEL:
            return bits;
        case PLANES:
            return 1;
        case HORZRES:
            // The sizes are the clip's extent: a clip from 0 to 640 across gives 640.
            return target.clip.right - target.clip.left;
        case VERTRES:
            return target.clip.bottom - target.clip.top;
        case NUMCOLORS:
            // Only 8-bit targets report a palette, here and in the next two cases; other depths
            // give -1 or 0.
            return bits == 8 ? 20 : -1;
        case RASTERCAPS:  // NOLINT(bugprone-branch-clone): RC_PALETTE happens to be 256
            return bits == 8 ? RC_PALETTE : 0;
        case SIZEPALETTE:
            return bits == 8 ? 256 : 0;
        default:
            return 0;
    }
}

// Modes other than TRANSPARENT and OPAQUE give 0 and leave the context's mode unchanged; otherwise
// the old mode is returned.
int SetBkMode(HDC dc, int mode) {
    DeviceContext* context = vorn::platform::DeviceContextOf(dc);
    if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = context->backMode;
    context->backMode = mode;
    return previous;
}

namespace {
// Sets one colour of a device context and gives back the one it had.
COLORREF ReplaceColor(HDC dc, COLORREF DeviceContext::*field, COLORREF color) {
    // The member pointer picks the field, so the text colour and the background colour share this
    // code; an unknown handle gives CLR_INVALID.
    DeviceContext* context = vorn::platform::DeviceContextOf(dc);
    if (!context) return CLR_INVALID;
    const COLORREF previous = context->*field;
    context->*field = color;
    return previous;
}
}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) {
    return ReplaceColor(dc, &DeviceContext::textColor, color);
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    return ReplaceColor(dc, &DeviceContext::backColor, color);
}
