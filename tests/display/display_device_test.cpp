// The display device's modes and surfaces: window and full screen, the fallbacks when
// the display refuses a step, the rebuilds of SetDisplay, SetSystemMemory and a lost
// surface, and the message of every failure.
#include "display_fixture.h"
#include "frame/com_startup.h"
#include "frame/error_log.h"

using vorn::testing::ClearFaults;
using vorn::testing::FailAlways;
using vorn::testing::FailNext;
using vorn::testing::InjectFault;

namespace {

// When a whole display change fails, this message comes last, right after the message of the step
// that failed.
constexpr char kChangeFailed[] = "BeginChangeDisplay～EndChangeDisplayに失敗";

}  // namespace

TEST_F(DisplayTest, OpensAWindowOnA32BitDesktop) {
    // The requested depth of 16 is not used in a window: the secondary takes the desktop's 32
    // bits, and there is no palette.
    ASSERT_EQ(Open(1, 640, 480, 16), 0);
    EXPECT_EQ(display.GetDisplayMode(), 1);
    EXPECT_EQ(display.GetCurrentDisplayBits(), 32);
    EXPECT_FALSE(display.IsFlipping());
    EXPECT_NE(m_lpClipper, nullptr);
    EXPECT_EQ(display.GetDisplayPalette(), nullptr);
    DDSURFACEDESC secondary = DescriptionOf(lpSecondary);
    EXPECT_EQ(secondary.dwWidth, 640u);
    EXPECT_EQ(secondary.dwHeight, 480u);
    EXPECT_EQ(secondary.ddpfPixelFormat.dwRGBBitCount, 32u);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(DisplayTest, SetDisplayBeforeInitializeOnlyRecordsThenOpensFullScreenWithAFlipChain) {
    // SetDisplay before Initialize returns 0 but makes no surfaces. The later Open uses the
    // recorded full-screen mode, with a palette for 8 bits, a back buffer and a popup style.
    EXPECT_EQ(display.SetDisplay(0, 640, 480, 8), 0);
    EXPECT_EQ(display.GetPrimary(), nullptr);
    EXPECT_EQ(lpSecondary, nullptr);
    ASSERT_EQ(Open(0, 640, 480, 8), 0);
    EXPECT_EQ(display.GetDisplayMode(), 0);
    EXPECT_EQ(display.GetCurrentDisplayBits(), 8);
    EXPECT_EQ(GetDisplayBits(), 8);
    EXPECT_TRUE(display.IsFlipping());
    EXPECT_EQ(m_lpClipper, nullptr);
    EXPECT_NE(display.GetDisplayPalette(), nullptr);
    EXPECT_EQ(DescriptionOf(lpSecondary).ddsCaps.dwCaps & DDSCAPS_BACKBUFFER, DDSCAPS_BACKBUFFER);
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & static_cast<LONG>(WS_POPUP),
              static_cast<LONG>(WS_POPUP));
    EXPECT_TRUE(Reports().empty());
}

// A refused full-screen step falls back to a window of the same size; steps that only
// cost the flip chain keep full screen.
TEST_F(DisplayTest, FullScreenFallbacks) {
    // Each case holds the operation that fails, the message it reports, and the mode and flipping
    // state that must follow.
    struct Case {
        const char* operation;
        const char* message;
        int modeAfter;
        bool flippingAfter;
    } cases[] = {
        {"IDirectDraw::SetCooperativeLevel",
         "DirectDrawのSetCooperativeLevelにDDSC_EXCLUSIVEで失敗", 1, false},
        {"IDirectDraw::SetDisplayMode", "DirectDrawのSetDisplayModeに失敗", 1, false},
        {"IDirectDraw::CreateSurface", "DirectDrawのCreateSurfaceに失敗", 0, false},
        {"IDirectDrawSurface::GetAttachedSurface", "DirectDrawのGetAttachedSurfaceに失敗", 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // A marker report, so that the last message left by the previous case cannot satisfy this
        // case's check.
        CErrorLog::Report("-");
        // Each case starts from a window. On the first pass nothing is initialised yet, so this
        // only records the mode.
        display.SetDisplay(1, 640, 480, 0);
        ASSERT_EQ(display.GetDisplayMode(), 1);
        FailNext(c.operation);
        // Open is used only on the first pass, while there is no primary; later passes switch with
        // SetDisplay.
        ASSERT_EQ(
            display.GetPrimary() ? display.SetDisplay(0, 640, 480, 16) : Open(0, 640, 480, 16), 0);
        ClearFaults();
        EXPECT_EQ(CErrorLog::GetLastMessage(), c.message);
        // A refused cooperative level or display mode falls back to a window. A failed surface
        // step keeps full screen without a flip chain.
        EXPECT_EQ(display.GetDisplayMode(), c.modeAfter);
        EXPECT_EQ(display.IsFlipping(), c.flippingAfter);
        // Every case ends with a secondary of the requested width.
        EXPECT_NE(lpSecondary, nullptr);
        EXPECT_EQ(DescriptionOf(lpSecondary).dwWidth, 640u);
    }
}

TEST_F(DisplayTest, FailuresOfTheWindowModeEndTheChange) {
    struct Case {
        const char* operation;
        int fromCall;
        const char* message;
    } cases[] = {
        {"IDirectDraw::SetCooperativeLevel", 1,
         "DirectDrawのSetCooperativeLevelにDDSC_NORMALで失敗"},
        {"IDirectDraw::CreateSurface", 1, "DirectDrawのCreateSurfaceに失敗"},
        {"IDirectDraw::CreateSurface", 2, "DirectDrawのCreateSurfaceに失敗"},
        {"IDirectDraw::CreateClipper", 1, "DirectDrawClipper構築失敗"},
        {"IDirectDrawClipper::SetHWnd", 1, "DirectDrawClipperにhWNDをセットできない"},
        {"IDirectDrawSurface::SetClipper", 1, "DirectDrawのSetClipperに失敗"},
    };
    ASSERT_EQ(Open(1, 640, 480, 0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation + std::string(" call ") + std::to_string(c.fromCall));
        // The first cooperative level of a change is Begin's; the attempt's is the second.
        int call = c.fromCall + (std::string(c.operation) == "IDirectDraw::SetCooperativeLevel");
        ClearFaults();
        InjectFault({c.operation, nullptr, call, 1});
        // With one window-mode step refused, the change as a whole returns 1.
        EXPECT_EQ(display.ChangeDisplay(), 1);
        ClearFaults();
        std::vector<std::string> reports = Reports();
        ASSERT_GE(reports.size(), 2u);
        // The step's message comes second to last, followed by the change failure message.
        EXPECT_EQ(reports[reports.size() - 2], c.message);
        EXPECT_EQ(reports.back(), kChangeFailed);
        // Nothing of the failed attempt is left; the next change starts afresh.
        EXPECT_EQ(display.GetPrimary(), nullptr);
        EXPECT_EQ(lpSecondary, nullptr);
        EXPECT_EQ(m_lpClipper, nullptr);
        // With no surfaces Present does nothing, and a change with no faults then succeeds.
        display.Present();
        EXPECT_EQ(display.ChangeDisplay(), 0);
    }
}

TEST_F(DisplayTest, WhenFullScreenAndWindowBothFailInitializeFails) {
    // Both the exclusive level for full screen and the normal level of the window fallback are
    // refused, so Open fails.
    FailAlways("IDirectDraw::SetCooperativeLevel");
    EXPECT_EQ(Open(0, 640, 480, 8), 1);
    EXPECT_TRUE(Reported("DirectDrawのSetCooperativeLevelにDDSC_EXCLUSIVEで失敗"));
    EXPECT_TRUE(Reported("DirectDrawのSetCooperativeLevelにDDSC_NORMALで失敗"));
    EXPECT_EQ(CErrorLog::GetLastMessage(), kChangeFailed);
    EXPECT_EQ(display.GetPrimary(), nullptr);
    // Without surfaces SetDisplay only records, and Present does nothing.
    ClearFaults();
    EXPECT_EQ(display.SetDisplay(1, 0, 0, 0), 0);
    display.Present();
    EXPECT_EQ(lpSecondary, nullptr);
}

TEST_F(DisplayTest, DisplayObjectNotCreated) {
    // When the DirectDraw object cannot be created, Open returns 1 and no object is kept.
    FailNext("CoCreateInstance");
    EXPECT_EQ(Open(1, 640, 480, 0), 1);
    EXPECT_EQ(CErrorLog::GetLastMessage(), "CDirectDraw::InitializeでCoCreateInstanceに失敗");
    EXPECT_EQ(m_lpDirectDraw, nullptr);
}

TEST_F(DisplayTest, LevelAndModeFailuresWhileLeavingAModeGoOn) {
    ASSERT_EQ(Open(0, 640, 480, 16), 0);
    FailNext("IDirectDraw::SetCooperativeLevel");
    FailNext("IDirectDraw::RestoreDisplayMode");
    // When leaving full screen, failures of the level and of the mode restore are reported, but
    // the switch still returns 0 and ends in a window.
    EXPECT_EQ(display.SetDisplay(1, 0, 0, 0), 0);
    EXPECT_EQ(display.GetDisplayMode(), 1);
    EXPECT_TRUE(Reported("ChangeDisplayModeでSetCooperativeLevelに失敗.."));
    EXPECT_TRUE(Reported("ChangeDisplayModeでRestoreDisplayModeに失敗.."));

    FailNext("IDirectDraw::SetCooperativeLevel");
    FailNext("IDirectDraw::RestoreDisplayMode");
    // Terminate reports both failures, still drops the object, and a second Terminate returns 0.
    EXPECT_EQ(display.Terminate(), 0);
    EXPECT_TRUE(Reported("DDraw:終了処理でSetCooperativeLevelに失敗"));
    EXPECT_EQ(CErrorLog::GetLastMessage(), "DDraw:終了処理でディスプレーモード復帰失敗..");
    EXPECT_EQ(m_lpDirectDraw, nullptr);
    EXPECT_EQ(display.Terminate(), 0);
}

TEST_F(DisplayTest, SetSystemMemoryWaitsBeforeInitializeAndRebuildsAfter) {
    // Before Initialize the setting is only recorded, with no report, and the surfaces are made in
    // system memory at Open.
    display.SetSystemMemory(true);
    EXPECT_TRUE(Reports().empty());
    ASSERT_EQ(Open(1, 640, 480, 0), 0);
    EXPECT_TRUE(display.IsSystemMemory());
    EXPECT_NE(DescriptionOf(lpSecondary).ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, 0u);

    const int surfacesMade = vorn::testing::CallCount("IDirectDraw::CreateSurface");
    display.SetSystemMemory(false);
    // A changed setting rebuilds both surfaces with two CreateSurface calls; the same setting
    // again makes none.
    EXPECT_EQ(vorn::testing::CallCount("IDirectDraw::CreateSurface"), surfacesMade + 2);
    display.SetSystemMemory(false);
    EXPECT_EQ(vorn::testing::CallCount("IDirectDraw::CreateSurface"), surfacesMade + 2);
    EXPECT_TRUE(Reports().empty());
}

// Maximising the window (the frame calls SetDisplay(0, 0, 0, 0)) keeps size and depth;
// going back to a window from a flip chain releases the back buffer only with the
// primary.
TEST_F(DisplayTest, SwitchesBetweenWindowAndFullScreenKeepingSizeAndDepth) {
    ASSERT_EQ(Open(1, 320, 240, 16), 0);
    // SetDisplay(0, 0, 0, 0) keeps the 320 by 240 size and 16 bits in full screen.
    ASSERT_EQ(display.SetDisplay(0, 0, 0, 0), 0);
    EXPECT_EQ(display.GetDisplayMode(), 0);
    EXPECT_TRUE(display.IsFlipping());
    EXPECT_EQ(display.GetCurrentDisplayBits(), 16);
    EXPECT_EQ(m_nScreenWidth, 320);
    EXPECT_EQ(m_nScreenHeight, 240);
    ASSERT_EQ(display.SetDisplay(1, 0, 0, 0), 0);
    EXPECT_EQ(display.GetDisplayMode(), 1);
    // Back in a window the depth is the desktop's 32 bits again, and the window style returns to
    // the game window's stored style.
    EXPECT_EQ(display.GetCurrentDisplayBits(), 32);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)),
              display.GetGameWindow().m_dwStyle);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(DisplayTest, ActivationRestoresLostSurfacesOrRebuildsThem) {
    ASSERT_EQ(Open(1, 640, 480, 0), 0);
    const int surfacesMade = vorn::testing::CallCount("IDirectDraw::CreateSurface");
    vorn::testing::LoseAllSurfaces();
    // On activation, surfaces that can be restored are restored without making new ones.
    SendMessageA(window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(lpSecondary->IsLost(), DD_OK);
    EXPECT_EQ(vorn::testing::CallCount("IDirectDraw::CreateSurface"), surfacesMade);

    vorn::testing::LoseAllSurfaces();
    // When the secondary's Restore always fails, the failure is reported and both surfaces are
    // made anew with two CreateSurface calls.
    FailAlways("IDirectDrawSurface::Restore", lpSecondary);
    SendMessageA(window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(Reported("RestoreSurface lpSecondaryがLostしてまっせー"));
    EXPECT_EQ(vorn::testing::CallCount("IDirectDraw::CreateSurface"), surfacesMade + 2);
    EXPECT_EQ(lpSecondary->IsLost(), DD_OK);
    EXPECT_EQ(display.RestoreSurface(), 0);
}

TEST_F(DisplayTest, AnRGBFillColourIsMatchedAgainOnActivation) {
    ASSERT_EQ(Open(1, 640, 480, 0), 0);
    EXPECT_EQ(display.GetFillColor(), 0u);  // the window's black background
    // SetFillColor returns the matched pixel value. At 32 bits, red matches 0xFF0000.
    EXPECT_EQ(display.SetFillColor(RGB(0, 0, 0)), 0u);
    EXPECT_EQ(display.SetFillColor(RGB(255, 0, 0)), 0xFF0000u);
    display.SetDisplay(0, 0, 0, 16);
    SendMessageA(window, WM_ACTIVATEAPP, 1, 0);
    // Activation at 16 bits matches the same red again, giving 0xF800.
    EXPECT_EQ(display.GetFillColor(), 0xF800u);
    // A raw pixel value set with SetFillPixel is kept as is on activation.
    display.SetFillPixel(0x1234);
    SendMessageA(window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(display.GetFillColor(), 0x1234u);
}

TEST_F(DisplayTest, CursorShowsInAWindowAndHidesInFullScreenOneStepAtATime) {
    ASSERT_EQ(Open(0, 640, 480, 8), 0);
    // ShowCursor returns the new display count, so subtracting one reads the count, and the
    // ShowCursor(FALSE) that follows undoes the probe.
    const int hidden = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    display.ShowCursorIfChanged(true);
    display.ShowCursorIfChanged(true);
    // Two requests to show raise the count by one only.
    EXPECT_EQ(ShowCursor(TRUE) - 1, hidden + 1);
    ShowCursor(FALSE);
}

TEST(DisplayCOM, AFailedStartIsReportedAndNotCounted) {
    FailNext("CoInitialize");
    // A failed start is reported, returns 1 and is not counted. The next start calls CoInitialize
    // once, and the start after it does not call it again.
    EXPECT_EQ(InitializeCOM(), 1);
    EXPECT_EQ(CErrorLog::GetLastMessage(), "CoInitializeに失敗...");
    ClearFaults();
    EXPECT_EQ(InitializeCOM(), 0);
    EXPECT_EQ(InitializeCOM(), 0);
    EXPECT_EQ(vorn::testing::CallCount("CoInitialize"), 1);
    UninitializeCOM();
    UninitializeCOM();
    UninitializeCOM();  // one more than started does nothing
}
