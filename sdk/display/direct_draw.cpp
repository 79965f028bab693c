// The display device's life cycle, its mode settings, surface restoration and its
// handling of the game window's messages.
#include "sdk/display/direct_draw.h"

#include "platform/gdi/gdi.h"
#include "sdk/display/plane.h"
#include "sdk/frame/com_startup.h"
#include "sdk/frame/error_log.h"

// The display object, secondary, clipper and screen size are process-wide values, so constructing
// a device resets them for every user. InitializeCOM here is paired with UninitializeCOM in the
// destructor.
CDirectDraw::CDirectDraw() {
    m_lpDirectDraw = nullptr;
    lpSecondary = nullptr;
    m_lpClipper = nullptr;
    m_nScreenWidth = 640;
    m_nScreenHeight = 480;
    InitializeCOM();
}

CDirectDraw::~CDirectDraw() {
    // The capture plane is owned and deleted here. The cursor is shown again if it was hidden, and
    // the display object is released if Terminate did not already do so.
    delete m_lpCapturePlane;
    ShowCursorIfChanged(true);
    if (m_lpDirectDraw) {
        m_lpDirectDraw->Release();
        m_lpDirectDraw = nullptr;
    }
    UninitializeCOM();
}

// The mode and size in effect at this call shape the window, so a SetDisplay made beforehand takes
// effect here.
HWND CDirectDraw::CreateWindow(HINSTANCE instance, const std::string& caption) {
    return m_GameWindow.CreateWindow(instance, caption, m_nDisplayMode, m_nScreenWidth,
                                     m_nScreenHeight);
}

int CDirectDraw::Initialize(HWND window, HINSTANCE /*instance*/) {
    m_hWnd = window;
    // On failure the pointer is set back to null so that Terminate and the destructor skip
    // Release.
    if (FAILED(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw,
                                reinterpret_cast<LPVOID*>(&m_lpDirectDraw)))) {
        m_lpDirectDraw = nullptr;
        CErrorLog::Report("CDirectDraw::InitializeでCoCreateInstanceに失敗");
        return 1;
    }
    m_lpDirectDraw->Initialize(GetDisplayDriverArgument());
    // When no mode can be set this returns before AddHook, so the window hook is added only once
    // the surfaces exist.
    if (ChangeDisplay() != 0) return 1;
    AddHook(window);
    SetFillPixel(m_GameWindow.GetBackgroundFill());
    return 0;
}

int CDirectDraw::Terminate() {
    // The hook is removed first. Planes are released before the secondary and primary, and the
    // display object comes last, after its cooperative level and display mode are restored. A
    // second call finds everything null and does nothing.
    RemoveHook();
    CPlane::ReleaseAll();
    ReleaseSecondary();
    ReleasePrimaryClipperAndPalette();
    if (m_lpDirectDraw) {
        if (FAILED(m_lpDirectDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL)))
            CErrorLog::Report("DDraw:終了処理でSetCooperativeLevelに失敗");
        if (FAILED(m_lpDirectDraw->RestoreDisplayMode()))
            CErrorLog::Report("DDraw:終了処理でディスプレーモード復帰失敗..");
        m_lpDirectDraw->Release();
        m_lpDirectDraw = nullptr;
    }
    return 0;
}

int CDirectDraw::SetDisplay(int mode, int width, int height, int bits) {
    m_nDisplayMode = mode;
    if (width) m_nScreenWidth = width;
    if (height) m_nScreenHeight = height;
    if (bits) m_nFullScreenBits = bits;
    // m_lpPrimary stays null until the first mode is set, so before Initialize the values are only
    // stored.
    return m_lpPrimary ? ChangeDisplay() : 0;
}

void CDirectDraw::SetSystemMemory(bool on) {
    // An unchanged setting returns early and does not rebuild the surfaces.
    if (on == m_bSystemMemory) return;
    m_bSystemMemory = on;
    if (m_lpPrimary) ChangeDisplay();
}

int CDirectDraw::RestoreSurface() {
    // Only DDERR_SURFACELOST counts as lost; any other result of IsLost leaves the surface alone.
    bool primaryLost = m_lpPrimary && m_lpPrimary->IsLost() == DDERR_SURFACELOST;
    bool secondaryLost = lpSecondary && lpSecondary->IsLost() == DDERR_SURFACELOST;
    if (!primaryLost && !secondaryLost) return 0;
    if (m_lpPrimary) {
        // If the primary cannot be restored, or the secondary is missing or cannot be restored,
        // every surface is rebuilt instead, and the rebuild's result is returned. Planes are
        // restored only after both surfaces have come back.
        if (FAILED(m_lpPrimary->Restore())) return ChangeDisplay();
        if (!lpSecondary || FAILED(lpSecondary->Restore())) {
            CErrorLog::Report("RestoreSurface lpSecondaryがLostしてまっせー");
            return ChangeDisplay();
        }
    }
    CPlane::RestoreAll();
    return 0;
}

void CDirectDraw::ShowCursorIfChanged(bool show) {
    // Each change calls ShowCursor once, so the system's display count never moves twice in the
    // same direction.
    if (show == m_bCursorShown) return;
    ShowCursor(show);
    m_bCursorShown = show;
}

void CDirectDraw::FlipToGDI() {
    if (m_nDisplayMode == 0 && m_bFlipping && m_lpDirectDraw) m_lpDirectDraw->FlipToGDISurface();
}

// A fill colour given as RGB is matched again whenever the surfaces or the palette may
// have changed under it.
void CDirectDraw::ReapplyFillColor() {
    // When no RGB colour is remembered (CLR_INVALID), the current pixel value is kept as it is.
    if (m_rgbFillColor != CLR_INVALID) SetFillColor(m_rgbFillColor);
}

LRESULT CDirectDraw::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    // Messages for other windows are ignored, and every path returns 0.
    if (window != m_hWnd) return 0;
    switch (message) {
        case WM_PAINT:
            ShowFrame();
            break;
        case WM_ACTIVATEAPP:
            // A nonzero wParam means the application is being activated. Surfaces lost while it
            // was inactive are restored, and the fill colour is matched again against their
            // format.
            if (wParam) {
                RestoreSurface();
                ReapplyFillColor();
            }
            break;
        case WM_SETCURSOR:
            if (m_nDisplayMode == 0) SetCursor(nullptr);
            break;
        case WM_QUERYNEWPALETTE: {
            // Only window mode with an 8-bit display palette reattaches it when the window regains
            // palette focus.
            if (!m_lpPrimary || !m_lpPaletteMain || m_nDisplayMode != 1) break;
            HRESULT hr = m_lpPrimary->SetPalette(m_lpPaletteMain);
            // A lost primary is restored once and SetPalette is tried again; if the restore fails
            // the message is dropped.
            if (hr == DDERR_SURFACELOST) {
                if (FAILED(m_lpPrimary->Restore())) break;
                hr = m_lpPrimary->SetPalette(m_lpPaletteMain);
            }
            if (FAILED(hr)) {
                CErrorLog::Report("DirectDraw::OnQueryNewPaletteでSetPaletteに失敗");
                break;
            }
            // After reattaching, the display palette is recomputed, the fill colour is matched
            // again because pixel values depend on the palette, and planes that depend on the
            // palette are restored.
            RefreshPalette();
            ReapplyFillColor();
            CPlane::RestoreAllPaletteDependent();
            break;
        }
        default:
            break;
    }
    return 0;
}
