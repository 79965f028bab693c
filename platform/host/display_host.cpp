// The desktop's mode and full-screen windows on SDL.
#include "platform/host/display_host.h"

#include <SDL.h>

#include "platform/host/host.h"

namespace vorn::host {

namespace {
// Overrides set by ChooseDesktopMode. Width and height count only when both are positive, and bits
// only when nonzero, so this starting value leaves the host's size and 32 bits.
DesktopMode g_chosen{0, 0, 0};  // zeros: the host's
}

// Starts from 1024 x 768 x 32, takes display 0's size when video is up and reports a positive
// size, then applies a test's choice. Example: choosing {640, 0, 16} keeps the host's size but
// reports 16 bits.
DesktopMode GetDesktopMode() {
    DesktopMode mode{1024, 768, 32};
    SDL_DisplayMode display;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &display) == 0 &&
        display.w > 0 && display.h > 0) {
        mode.width = display.w;
        mode.height = display.h;
    }
    if (g_chosen.width > 0 && g_chosen.height > 0) {
        mode.width = g_chosen.width;
        mode.height = g_chosen.height;
    }
    if (g_chosen.bits) mode.bits = g_chosen.bits;
    return mode;
}

void SetWindowFullscreen(HWND window, bool fullscreen) {
    // A handle with no host window is ignored; full screen takes the desktop's size without
    // changing the display mode.
    if (SDL_Window* sdl = SdlWindowOf(window))
        SDL_SetWindowFullscreen(sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void ChooseDesktopMode(const DesktopMode& mode) { g_chosen = mode; }

}  // namespace vorn::host
