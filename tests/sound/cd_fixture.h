// A window that receives the CD audio device's notifications, the virtual clock that
// times its plays, and the generated disc image in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "discgen/disc_image.h"
#include "frame/window_hook.h"
#include "platform/host/host.h"
#include "platform/mci/cd_audio.h"
#include "platform/mci/mci.h"
#include "platform/testing/testing.h"
#include "platform/windows.h"
#include "support/test_support.h"

namespace vorn::test {

class CdTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vorn::host::EnsureVideo());
        static bool registered = false;
        if (!registered) {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = GameWndProc;
            windowClass.lpszClassName = "vorn-cd-test";
            ASSERT_NE(RegisterClassA(&windowClass), 0);
            registered = true;
        }
        m_window = CreateWindowExA(0, "vorn-cd-test", "cd", WS_POPUP, 0, 0, 64, 64, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        m_image = discgen::WriteDiscImage(m_dir.path(), "tones", discgen::Layout::OneBin, &m_disc);
        vorn::testing::UseVirtualClock(10000);
        Pump();
        m_notes.clear();
    }

    void TearDown() override {
        vorn::testing::ClearFaults();
        vorn::platform::SetCdAudioPulled(false);
        vorn::testing::UseRealClock();
        DestroyWindow(m_window);
    }

    // Moves the clock and lets the message loop run: notifications are recorded (their
    // wParam) and dispatched to the window's hooks.
    void Advance(DWORD ms) {
        vorn::testing::AdvanceClock(ms);
        Pump();
    }
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == MM_MCINOTIFY) m_notes.push_back(msg.wParam);
            DispatchMessageA(&msg);
        }
    }

    // The milliseconds a number of sectors lasts, rounded up.
    static DWORD Ms(std::uint32_t sectors) { return (sectors * 1000 + 74) / 75; }

    static DWORD Tmsf(int track, std::uint32_t sectors) {
        return MCI_MAKE_TMSF(track, sectors / 4500, sectors / 75 % 60, sectors % 75);
    }
    static DWORD Msf(std::uint32_t sectors) {
        return MCI_MAKE_MSF(sectors / 4500, sectors / 75 % 60, sectors % 75);
    }

    TempDir m_dir;
    std::string m_image;
    discgen::ExpectedDisc m_disc;
    HWND m_window = nullptr;
    std::vector<WPARAM> m_notes;
};

}  // namespace vorn::test
