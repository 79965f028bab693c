// A game built outside vornSDK's source tree: a blue screen with a line of text, until
// the frame is closed.
#include <cstring>

#include "vornsdk.h"

// The source is UTF-8; the package has its string literals compiled to Shift-JIS, in
// which this character takes two bytes (three in UTF-8).
static_assert(sizeof("あ") == 3, "string literals are not compiled to Shift-JIS");

namespace {

void OnEvent(int event) {
    CDirectDraw* display = GetDirectDraw();
    if (event == EVENT_INIT) display->SetFillColor(RGB(0, 0, 160));
    if (event != EVENT_FRAME) return;
    display->Clear();
    HDC dc;
    if (display->BeginPaintSecondary(dc) != 0) return;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 0));
    const char text[] = "はじめてのゲーム";
    TextOutA(dc, 20, 20, text, static_cast<int>(std::strlen(text)));
    display->EndPaintSecondary();
}

}  // namespace

void SetupGame() {
    GetDirectDraw()->SetDisplay(1, 320, 240, 16);
    GetFPSTimer()->SetFPS(60);
    GetGameFrame()->SetCaption("はじめてのゲーム");
    GetGameFrame()->SetCallBack(OnEvent);
}
