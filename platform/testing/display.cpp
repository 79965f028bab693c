// Testing controls of the display services (see display.h).
#include "platform/testing/display.h"

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/present.h"
#include "platform/ddraw/screen.h"
#include "platform/host/display_host.h"

namespace vorn::testing {

// DesktopFormat holds bits first, while the host mode takes width, height and bits in that order.
void SetDesktopFormat(const DesktopFormat& format) {
    host::ChooseDesktopMode({format.width, format.height, format.bits});
}

void LoseAllSurfaces() { platform::Screen::Get().LoseAll(); }

// A null image returns false without copying anything.
bool LastPresentedImage(HWND window, PresentedImage* image) {
    return image && platform::CopyShownImage(window, image->width, image->height, image->pixels);
}

// Both outputs are nulled first. If a step after DirectDrawCreate fails, *display stays set and is
// the caller's to release.
HRESULT OpenOffscreenDisplay(int bits, int width, int height, IDirectDraw** display,
                             IDirectDrawSurface** secondary) {
    *display = nullptr;
    *secondary = nullptr;
    SetDesktopFormat({bits, width, height});
    // Emulation only, so the display needs no hardware.
    HRESULT result = DirectDrawCreate(DDCREATE_EMULATIONONLY, display, nullptr);
    if (result != DD_OK) return result;
    result = (*display)->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    if (result != DD_OK) return result;
    DDSURFACEDESC desc = {};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // A plain offscreen surface the size of the desktop just chosen.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    return (*display)->CreateSurface(&desc, secondary, nullptr);
}

}  // namespace vorn::testing
