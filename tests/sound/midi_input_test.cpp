// MIDI input as a key device, fed by simulated input devices.
#include "sound/midi_input.h"

#include <gtest/gtest.h>

#include "platform/testing/midi.h"
#include "platform/testing/testing.h"

using vorn::testing::SendSimulatedMidiInput;

namespace {

class MidiInput : public ::testing::Test {
protected:
    void SetUp() override {
        vorn::testing::SetSimulatedMidiInputs(10);
        vorn::testing::ClearFaults();
    }
    void TearDown() override {
        input.Terminate();
        vorn::testing::SetSimulatedMidiInputs(-1);
        vorn::testing::ClearFaults();
    }
    CMIDIInput input;
};

}  // namespace

TEST_F(MidiInput, OpensAtMostEightDevicesAndPassesOverOnesThatFail) {
    EXPECT_EQ(input.Update(), 1);  // not initialised
    vorn::testing::Fault fault;
    fault.operation = "midiInOpen";
    fault.fromCall = 3;  // device 2
    vorn::testing::InjectFault(fault);
    ASSERT_EQ(input.Initialize(nullptr, nullptr), 0);
    EXPECT_EQ(input.GetDeviceCount(), 10);
    EXPECT_EQ(vorn::testing::CallCount("midiInOpen"), 8);
    for (UINT device = 0; device < 10; ++device)
        EXPECT_EQ(SendSimulatedMidiInput(device, 0x7F0090 | device << 8), device < 8 && device != 2)
            << device;
    ASSERT_EQ(input.Update(), 0);
    EXPECT_TRUE(input.IsPress(7));
    EXPECT_FALSE(input.IsPress(2));
    input.Terminate();
    EXPECT_FALSE(SendSimulatedMidiInput(0, 0x7F3C90));
    EXPECT_EQ(input.Update(), 1);
}

TEST_F(MidiInput, NotesAndPedalsFillTheKeyTable) {
    ASSERT_EQ(input.Initialize(nullptr, nullptr), 0);
    struct Step {
        UINT device;
        DWORD message;
        int key;
        int value;
    };
    const Step steps[] = {
        {0, 0x643C93, 60, 100},    // note on, channel 3
        {1, 0x203C99, 60, 32},     // another device, channel 10: the last note-on wins
        {0, 0x003C90, 60, 0},      // note on of velocity 0 releases
        {0, 0x504080, 64, 0},      // note off (of a note that was not on)
        {0, 0x6040B0, 255, 0x60},  // sustain
        {0, 0x7F42B5, 254, 127},   // sostenuto
        {0, 0x4043B0, 253, 64},    // soft
        {0, 0x0040B0, 255, 0},     // sustain up
        {0, 0x7F01B0, 1, 0},       // another controller: nothing
        {0, 0x7F30E0, 48, 0},      // pitch bend: nothing
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(SendSimulatedMidiInput(s.device, s.message));
        ASSERT_EQ(input.Update(), 0);
        EXPECT_EQ(input.GetKeyState()[s.key], s.value) << std::hex << s.message;
    }
    for (int key = 128; key < 253; ++key) EXPECT_EQ(input.GetKeyState()[key], 0);

    // Pushed for one update, then held.
    ASSERT_TRUE(SendSimulatedMidiInput(0, 0x643C93));
    input.Update();
    EXPECT_TRUE(input.IsPush(60));
    input.Update();
    EXPECT_TRUE(input.IsPress(60));
    EXPECT_FALSE(input.IsPush(60));

    // A new Initialize clears the table.
    ASSERT_EQ(input.Initialize(nullptr, nullptr), 0);
    input.Update();
    EXPECT_FALSE(input.IsPress(60));
}
