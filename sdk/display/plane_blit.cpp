// Plane blits onto the secondary surface: clipped to the screen here, then one fast
// copy of the platform, which neither clips nor stretches.
#include "display/blit_clip.h"
#include "display/display_state.h"
#include "display/plane.h"

int CPlane::ClippedBltFast(int x, int y, RECT source, DWORD flags) {
    if (lpSecondary == nullptr || m_lpSurface == nullptr) return -1;
    ClippedBlit clipped;
    if (!ClipBlit(x, y, source, RECT{0, 0, m_nScreenWidth, m_nScreenHeight}, &clipped)) return 0;
    return lpSecondary->BltFast(static_cast<DWORD>(clipped.x), static_cast<DWORD>(clipped.y),
                                m_lpSurface, &clipped.source, flags);
}

int CPlane::BltTrans(int x, int y, RECT source) {
    return ClippedBltFast(x, y, source, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

int CPlane::BltNoKey(int x, int y, RECT source) {
    return ClippedBltFast(x, y, source, DDBLTFAST_WAIT);
}

int CPlane::Blt(int x, int y) { return BltNoKey(x, y, RECT{0, 0, m_nWidth, m_nHeight}); }
