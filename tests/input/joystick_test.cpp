// The joystick as six keys, fed by SDL's virtual joysticks through the platform's real
// joystick service: thresholds, directions, buttons over updates, which id is chosen,
// and each result code.
#include <gtest/gtest.h>

#include "platform/joystick/joystick.h"
#include "platform/testing/testing.h"
#include "sdk/input/joystick_input.h"

namespace vorn::test {
namespace {

class JoystickTest : public ::testing::Test {
protected:
    void TearDown() override {
        vorn::testing::DetachAllJoysticks();
        vorn::testing::ClearFaults();
    }

    int Attach(bool controller = false) {
        const int stick = vorn::testing::AttachJoystick(controller);
        EXPECT_GE(stick, 0);
        return stick;
    }

    // The four directions and two buttons of the latest snapshot, as "UDLRAB" letters
    // for those held and '.' for those not.
    std::string Held() const {
        std::string held = "......";
        const char* names = "UDLRAB";
        for (int key = 0; key < 6; ++key)
            if (m_joystick.IsPress(key)) held[key] = names[key];
        return held;
    }

    CJoystickInput m_joystick;
};

struct Position {
    unsigned x, y;
    const char* held;
};

// Both kinds of device SDL offers, a mapped game controller and a plain joystick, must
// read the same.
class JoystickKindTest : public JoystickTest, public ::testing::WithParamInterface<bool> {};

TEST_P(JoystickKindTest, AxesAreCutIntoThirds) {
    const int stick = Attach(GetParam());
    ASSERT_EQ(m_joystick.Initialize(nullptr, nullptr), 0);
    const Position positions[] = {
        {32768, 32768, "......"},  // centred
        {21844, 32768, "..L..."}, {21845, 32768, "......"}, {43691, 32768, "...R.."},
        {43690, 32768, "......"}, {32768, 21844, "U....."}, {32768, 21845, "......"},
        {32768, 43691, ".D...."}, {32768, 43690, "......"}, {0, 0, "U.L..."},
        {65535, 65535, ".D.R.."}, {0, 65535, ".DL..."},     {65535, 0, "U..R.."},
    };
    for (const Position& p : positions) {
        vorn::testing::SetJoystickPosition(stick, p.x, p.y);
        ASSERT_EQ(m_joystick.Update(), 0);
        EXPECT_EQ(Held(), p.held) << "x " << p.x << ", y " << p.y;
    }
}

TEST_P(JoystickKindTest, ButtonHeldOverTwoUpdatesIsPushedOnce) {
    const int stick = Attach(GetParam());
    ASSERT_EQ(m_joystick.Initialize(nullptr, nullptr), 0);
    vorn::testing::SetJoystickButtons(stick, 0b01);
    ASSERT_EQ(m_joystick.Update(), 0);
    EXPECT_TRUE(m_joystick.IsPress(CJoystickInput::KEY_BUTTON1));
    EXPECT_TRUE(m_joystick.IsPush(CJoystickInput::KEY_BUTTON1));
    ASSERT_EQ(m_joystick.Update(), 0);
    EXPECT_TRUE(m_joystick.IsPress(CJoystickInput::KEY_BUTTON1));
    EXPECT_FALSE(m_joystick.IsPush(CJoystickInput::KEY_BUTTON1));
    // The second button is its own key; a third one is not mapped.
    vorn::testing::SetJoystickButtons(stick, 0b110);
    ASSERT_EQ(m_joystick.Update(), 0);
    EXPECT_EQ(Held(), ".....B");
    EXPECT_TRUE(m_joystick.IsPush(CJoystickInput::KEY_BUTTON2));
    for (int key = 6; key < 256; ++key) ASSERT_EQ(m_joystick.GetKeyState()[key], 0) << key;
}

INSTANTIATE_TEST_SUITE_P(Devices, JoystickKindTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Controller" : "Joystick"; });

TEST_F(JoystickTest, OnlyTheSecondIdAttachedIsUsed) {
    const int first = Attach();
    const int second = Attach();
    ASSERT_EQ(joyGetNumDevs(), 16u);  // both take their ids
    vorn::testing::DetachJoystick(first);
    ASSERT_EQ(m_joystick.Initialize(nullptr, nullptr), 0);
    EXPECT_EQ(m_joystick.GetJoystickId(), JOYSTICKID2);
    vorn::testing::SetJoystickPosition(second, 0, 32768);
    ASSERT_EQ(m_joystick.Update(), 0);
    EXPECT_EQ(Held(), "..L...");
}

TEST_F(JoystickTest, ControllerPluggedInLaterIsSeenAtTheNextInitialize) {
    EXPECT_EQ(m_joystick.Initialize(nullptr, nullptr), 2);
    EXPECT_EQ(m_joystick.Update(), 1);
    const int stick = Attach(true);
    vorn::testing::SetJoystickPosition(stick, 65535, 32768);
    EXPECT_EQ(m_joystick.Update(), 1);
    EXPECT_FALSE(m_joystick.IsPress(CJoystickInput::KEY_RIGHT));
    ASSERT_EQ(m_joystick.Initialize(nullptr, nullptr), 0);
    ASSERT_EQ(m_joystick.Update(), 0);
    EXPECT_EQ(Held(), "...R..");
    // Pulled out: the poll fails and the snapshot from two updates before stays.
    vorn::testing::DetachJoystick(stick);
    EXPECT_EQ(m_joystick.Update(), 2);
    EXPECT_EQ(Held(), "......");
    EXPECT_EQ(m_joystick.Update(), 2);
    EXPECT_EQ(Held(), "...R..");
}

TEST_F(JoystickTest, FailuresGiveTheirResultCodes) {
    const int stick = Attach();
    vorn::testing::SetJoystickPosition(stick, 0, 0);

    vorn::testing::FailNext("joyGetNumDevs");
    EXPECT_EQ(m_joystick.Initialize(nullptr, nullptr), 1);
    EXPECT_EQ(m_joystick.Update(), 1);
    EXPECT_EQ(Held(), "......");  // no snapshot changed

    vorn::testing::FailAlways("joyGetDevCapsA");
    EXPECT_EQ(m_joystick.Initialize(nullptr, nullptr), 2);
    EXPECT_EQ(vorn::testing::CallCount("joyGetDevCapsA"), 2);  // ids 0 and 1 tried
    vorn::testing::ClearFaults();

    vorn::testing::FailNext("joyGetPos");
    EXPECT_EQ(m_joystick.Initialize(nullptr, nullptr), 2);
    EXPECT_EQ(m_joystick.Update(), 1);

    // The first id fails its capabilities: the second is tried, and nothing holds it.
    vorn::testing::FailNext("joyGetDevCapsA");
    EXPECT_EQ(m_joystick.Initialize(nullptr, nullptr), 2);

    ASSERT_EQ(m_joystick.Initialize(nullptr, nullptr), 0);
    ASSERT_EQ(m_joystick.Update(), 0);
    EXPECT_EQ(Held(), "U.L...");
    vorn::testing::SetJoystickPosition(stick, 65535, 65535);
    ASSERT_EQ(m_joystick.Update(), 0);
    vorn::testing::FailNext("joyGetPos");
    EXPECT_EQ(m_joystick.Update(), 2);
    EXPECT_EQ(Held(), "U.L...");  // stale: the snapshot from two updates before
    EXPECT_EQ(m_joystick.Terminate(), 0);
    EXPECT_EQ(m_joystick.Update(), 0);  // still available after Terminate
    EXPECT_EQ(Held(), ".D.R..");
}

TEST_F(JoystickTest, PlatformRefusesBadArguments) {
    JOYCAPSA caps{};
    JOYINFO info{};
    static_assert(sizeof(JOYCAPSA) == 404);
    ASSERT_EQ(joyGetNumDevs(), 16u);
    EXPECT_EQ(joyGetDevCapsA(0, &caps, 400), MMSYSERR_INVALPARAM);
    EXPECT_EQ(joyGetDevCapsA(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);
    EXPECT_EQ(joyGetDevCapsA(16, &caps, sizeof caps), JOYERR_PARMS);
    EXPECT_EQ(joyGetPos(16, &info), JOYERR_PARMS);
    EXPECT_EQ(joyGetPos(0, nullptr), MMSYSERR_INVALPARAM);
    EXPECT_EQ(joyGetPos(0, &info), JOYERR_UNPLUGGED);
    Attach();
    ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.wXmax, 65535u);
    EXPECT_EQ(caps.wNumButtons, 4u);
    ASSERT_EQ(joyGetPos(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.wXpos, 32768u);
    EXPECT_EQ(info.wButtons, 0u);
}

}  // namespace
}  // namespace vorn::test
