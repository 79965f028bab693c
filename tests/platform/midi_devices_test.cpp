// MIDI output and input devices through the testing controls: the recording output
// device and simulated input devices.
#include "platform/midi/midi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/testing/midi.h"
#include "platform/testing/testing.h"

using vorn::testing::RecordedMidi;

namespace {

// Each test gets a recording output device and two simulated input devices. TearDown turns
// recording off, passes -1 for the inputs and clears faults, so no setting and no FailNext left
// armed reaches the next test.
class MidiDevices : public ::testing::Test {
protected:
    void SetUp() override {
        vorn::testing::RecordMidiOutput(true);
        vorn::testing::SetSimulatedMidiInputs(2);
    }
    void TearDown() override {
        vorn::testing::RecordMidiOutput(false);
        vorn::testing::SetSimulatedMidiInputs(-1);
        vorn::testing::ClearFaults();
    }
};

// Shared by the test thread and the thread that runs the callback, so every counter is atomic.
// opener records the thread that built the log, which is the test thread.
struct InputLog {
    std::thread::id opener = std::this_thread::get_id();
    std::atomic<int> opens{0}, closes{0}, data{0};
    std::atomic<DWORD> last{0};
    std::atomic<bool> dataOnOpener{false};
};

// Input callback. instance is the InputLog pointer given to midiInOpen. It counts open and close
// messages, and for data it keeps the last message and notes whether it arrived on the test's own
// thread.
void LogInput(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    auto* log = reinterpret_cast<InputLog*>(instance);
    if (message == MIM_OPEN) ++log->opens;
    if (message == MIM_CLOSE) ++log->closes;
    if (message != MIM_DATA) return;
    if (std::this_thread::get_id() == log->opener) log->dataOnOpener = true;
    log->last = static_cast<DWORD>(param1);
    ++log->data;
}

}  // namespace

TEST_F(MidiDevices, ShortMessagesGoOutAtTheirLength) {
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    struct Case {
        DWORD sent;
        MMRESULT result;
        DWORD recorded;
    };
    // The low byte is the status, and it sets how many bytes are kept. C3 is a program change, so
    // 0xAA0512C3 is recorded as 0x12C3. 0x3C is below 0x80 and so is a data byte. F0 must go
    // through midiOutLongMsg.
    const Case cases[] = {
        {0x7F3C90, MMSYSERR_NOERROR, 0x7F3C90},  // note on: three bytes
        {0xAA0512C3, MMSYSERR_NOERROR, 0x12C3},  // program change: two; the rest ignored
        {0x1234F8, MMSYSERR_NOERROR, 0xF8},      // timing clock: one
        {0x7F3C, MMSYSERR_INVALPARAM, 0},        // a data byte is no status
        {0x0000F0, MMSYSERR_INVALPARAM, 0},      // system exclusive goes as a long message
    };
    // Refused messages are not recorded, so only the first three cases reach the recording.
    for (const Case& c : cases)
        EXPECT_EQ(midiOutShortMsg(out, c.sent), c.result) << std::hex << c.sent;
    const auto recorded = vorn::testing::RecordedMidiOutput();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].message, cases[0].recorded);
    EXPECT_EQ(recorded[1].message, cases[1].recorded);
    EXPECT_EQ(recorded[2].message, cases[2].recorded);

    EXPECT_EQ(midiOutReset(out), MMSYSERR_NOERROR);
    EXPECT_EQ(vorn::testing::RecordedMidiOutput().back().kind, RecordedMidi::Kind::Reset);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    // Once closed, the handle is refused for sends and for a second close.
    EXPECT_EQ(midiOutShortMsg(out, 0x7F3C90), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiOutClose(out), MMSYSERR_INVALHANDLE);

    // A handle whose slot is reused stays closed.
    HMIDIOUT again = nullptr;
    ASSERT_EQ(midiOutOpen(&again, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    // The new handle differs from the closed one, and the old one stays refused while the new one
    // is open.
    EXPECT_NE(again, out);
    EXPECT_EQ(midiOutShortMsg(out, 0x7F3C90), MMSYSERR_INVALHANDLE);
    midiOutClose(again);
}

TEST_F(MidiDevices, SystemExclusiveNeedsAPreparedHeader) {
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    char block[] = {'\xF0', '\x7E', '\x7F', '\x09', '\x01', '\xF7'};
    MIDIHDR header{};
    header.lpData = block;
    header.dwBufferLength = sizeof block;
    // A long message needs a prepared header. A header size that is not sizeof header is refused.
    EXPECT_EQ(midiOutLongMsg(out, &header, sizeof header), MIDIERR_UNPREPARED);
    EXPECT_EQ(midiOutPrepareHeader(out, &header, 32), MMSYSERR_INVALPARAM);
    ASSERT_EQ(midiOutPrepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutLongMsg(out, &header, sizeof header), MMSYSERR_NOERROR);
    // The send finishes within the call, so MHDR_DONE is already set when it returns.
    EXPECT_TRUE(header.dwFlags & MHDR_DONE);
    EXPECT_EQ(midiOutUnprepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_FALSE(header.dwFlags & MHDR_PREPARED);
    const auto recorded = vorn::testing::RecordedMidiOutput();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].kind, RecordedMidi::Kind::Long);
    EXPECT_EQ(recorded[0].bytes, std::vector<BYTE>(block, block + sizeof block));
    // The buffer's first byte must be F0 or F7. With 0x90 the send is refused even though the
    // header is prepared.
    block[0] = '\x90';  // neither F0 nor F7
    midiOutPrepareHeader(out, &header, sizeof header);
    EXPECT_EQ(midiOutLongMsg(out, &header, sizeof header), MMSYSERR_INVALPARAM);
    midiOutClose(out);
}

TEST_F(MidiDevices, OpenRefusals) {
    // out starts non-null so the test can show that a refused open writes nullptr back.
    HMIDIOUT out = reinterpret_cast<HMIDIOUT>(1);
    EXPECT_EQ(midiOutOpen(nullptr, 0, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
    // Output accepts no callback function, so CALLBACK_FUNCTION is a bad flag.
    EXPECT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_FUNCTION), MMSYSERR_INVALFLAG);
    EXPECT_EQ(out, nullptr);
    // Device ids run from 0 to midiOutGetNumDevs()-1, so the count itself is one past the last.
    EXPECT_EQ(midiOutOpen(&out, midiOutGetNumDevs(), 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    // FailNext makes only the next midiOutOpen fail, and it fails as if there were no device.
    vorn::testing::FailNext("midiOutOpen");
    EXPECT_EQ(midiOutOpen(&out, 0, 0, 0, CALLBACK_NULL), MIDIERR_NODEVICE);
    EXPECT_EQ(out, nullptr);

    MIDIOUTCAPSA caps{};
    // The mapper id is accepted for caps: a software synth with all 16 channels in the mask.
    ASSERT_EQ(midiOutGetDevCapsA(MIDI_MAPPER, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.wTechnology, MOD_SWSYNTH);
    EXPECT_EQ(caps.wChannelMask, 0xFFFF);
    EXPECT_EQ(midiOutGetDevCapsA(midiOutGetNumDevs(), &caps, sizeof caps), MMSYSERR_BADDEVICEID);

    HMIDIIN in = nullptr;
    // With two simulated inputs the ids are 0 and 1, so 2 is out of range. A CALLBACK_FUNCTION
    // open with a null callback is a bad parameter.
    EXPECT_EQ(midiInOpen(&in, 2, reinterpret_cast<DWORD_PTR>(LogInput), 0, CALLBACK_FUNCTION),
              MMSYSERR_BADDEVICEID);
    EXPECT_EQ(midiInOpen(&in, 0, 0, 0, CALLBACK_FUNCTION), MMSYSERR_INVALPARAM);
    vorn::testing::FailNext("midiInOpen");
    EXPECT_EQ(midiInOpen(&in, 0, reinterpret_cast<DWORD_PTR>(LogInput), 0, CALLBACK_FUNCTION),
              MIDIERR_NODEVICE);
    EXPECT_EQ(in, nullptr);
}

TEST_F(MidiDevices, InputDeliversOnItsOwnThreadBetweenStartAndStop) {
    InputLog log;
    HMIDIIN in = nullptr;
    ASSERT_EQ(midiInGetNumDevs(), 2u);
    ASSERT_EQ(midiInOpen(&in, 1, reinterpret_cast<DWORD_PTR>(LogInput),
                         reinterpret_cast<DWORD_PTR>(&log), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    // MIM_OPEN is delivered before midiInOpen returns.
    EXPECT_EQ(log.opens, 1);
    EXPECT_FALSE(vorn::testing::SendSimulatedMidiInput(0, 0x643C90));  // nobody listens on 0
    // Device 1 has a listener, so the send is accepted, but nothing is delivered before
    // midiInStart.
    EXPECT_TRUE(vorn::testing::SendSimulatedMidiInput(1, 0x643C90));
    EXPECT_EQ(log.data, 0);  // not started
    ASSERT_EQ(midiInStart(in), MMSYSERR_NOERROR);
    EXPECT_TRUE(vorn::testing::SendSimulatedMidiInput(1, 0x643C93));
    // Data is delivered before SendSimulatedMidiInput returns, yet on another thread than the
    // test's.
    EXPECT_EQ(log.data, 1);
    EXPECT_EQ(log.last, 0x643C93u);
    EXPECT_FALSE(log.dataOnOpener);
    ASSERT_EQ(midiInStop(in), MMSYSERR_NOERROR);
    // After midiInStop, input is accepted but not delivered, so the count stays at 1.
    vorn::testing::SendSimulatedMidiInput(1, 0x003C80);
    EXPECT_EQ(log.data, 1);
    EXPECT_EQ(midiInReset(in), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInClose(in), MMSYSERR_NOERROR);
    EXPECT_EQ(log.closes, 1);
    // Once closed, device 1 has no listener again, and the handle is refused.
    EXPECT_FALSE(vorn::testing::SendSimulatedMidiInput(1, 0x643C90));
    EXPECT_EQ(midiInStart(in), MMSYSERR_INVALHANDLE);
}
