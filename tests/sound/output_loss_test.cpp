// The host taking the sound output away (its device unplugged): every buffer is lost,
// the output opens again in the format the game chose, and restored buffers are heard.
// The host's device events are queued through the testing controls and handled where
// messages are pumped, as the host's own are.
#include <functional>

#include "platform/dsound/sound_objects.h"
#include "platform/host/audio_sink.h"
#include "platform/host/host.h"
#include "platform/windows.h"

#include "sound_output_fixture.h"
#include "support/audio_files.h"

namespace sound_test {
namespace {

using vorn::testing::AudioOutput;
using vorn::testing::UseAudioOutput;

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// A 16-bit mono buffer's bytes whose samples count up from 1.
std::vector<std::uint8_t> Ramp(int frames) { return Bytes16(vorn::test::RampSamples(frames)); }

class OutputLossTest : public SoundOutputTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(vorn::host::EnsureVideo());  // the event queue
        SoundOutputTest::SetUp();
    }

    // A looping ramp at the output's rate, playing.
    LPDIRECTSOUNDBUFFER PlayRamp() {
        LPDIRECTSOUNDBUFFER buffer = MakeBuffer(PcmFormat(22050, 1, 16), Ramp(22050));
        if (buffer) {
            EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        }
        return buffer;
    }

    // Restores a lost buffer the way a game does: Restore, write its samples, play from
    // the start.
    static void RestoreAndPlay(LPDIRECTSOUNDBUFFER buffer) {
        ASSERT_EQ(buffer->Restore(), DS_OK);
        Write(buffer, Ramp(22050));
        ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    }

    static void ExpectRamp(const vorn::testing::CapturedAudio& out, int frames) {
        EXPECT_EQ(out.rate, 22050);
        EXPECT_EQ(out.channels, 1);
        EXPECT_EQ(out.bits, 16);
        ASSERT_GE(out.Frames(), static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) ASSERT_EQ(out.Sample(i, 0), i + 1) << i;
    }
};

TEST_F(OutputLossTest, ARemovedOutputOpensAgainInItsFormatAndRestoredBuffersPlay) {
    SetOutput(22050, 1, 16);
    LPDIRECTSOUNDBUFFER buffer = PlayRamp();
    ASSERT_NE(buffer, nullptr);
    ExpectRamp(Run(10), 220);

    // Another device's removal leaves the output alone.
    auto* device = dynamic_cast<vorn::platform::DirectSound*>(m_device);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(vorn::host::QueueAudioDeviceRemoval(device->OutputDeviceId() - 1));
    PumpMessages();
    EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);

    ASSERT_TRUE(vorn::testing::SimulateAudioDeviceRemoval());
    PumpMessages();
    EXPECT_EQ(Status(buffer), DWORD{DSBSTATUS_BUFFERLOST});
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    // The output runs again at once, silent until the game restores its buffers.
    vorn::testing::CapturedAudio out = Run(10);
    EXPECT_EQ(out.rate, 22050);
    EXPECT_EQ(out.Frames(), 220u);
    for (std::size_t i = 0; i < out.Frames(); ++i) ASSERT_EQ(out.Sample(i, 0), 0) << i;

    RestoreAndPlay(buffer);
    ExpectRamp(Run(10), 220);
    WAVEFORMATEX format{};
    ASSERT_EQ(m_primary->GetFormat(&format, sizeof format, nullptr), DS_OK);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.wBitsPerSample, 16);
}

// With no device to open when the old one goes, nothing is made until one can be
// opened: when the host reports a device added, or when the game makes a buffer a
// second or more after the last try (sooner, it is not tried: restoring many buffers
// tries once).
TEST_F(OutputLossTest, AnOutputThatCannotOpenIsTriedAgainLater) {
    struct Case {
        const char* comeback;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a device is added",
         [] {
             ASSERT_TRUE(vorn::testing::SimulateAudioDeviceArrival());
             PumpMessages();
         }},
        {"a buffer is made a second later",
         [this] {
             vorn::testing::AdvanceClock(1000);
             MakeBuffer(PcmFormat(22050, 1, 16), Ramp(100));
         }},
    };
    SetOutput(22050, 1, 16);
    LPDIRECTSOUNDBUFFER buffer = PlayRamp();
    ASSERT_NE(buffer, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comeback);
        Run(10);
        UseAudioOutput(AudioOutput::kNoDevice);
        ASSERT_TRUE(vorn::testing::SimulateAudioDeviceRemoval());
        PumpMessages();
        EXPECT_EQ(Run(100).Frames(), 0u);
        UseAudioOutput(AudioOutput::kCapture);
        // Within the second: restoring and making buffers does not try again.
        vorn::testing::AdvanceClock(500);
        EXPECT_EQ(buffer->Restore(), DS_OK);
        MakeBuffer(PcmFormat(22050, 1, 16), Ramp(100));
        EXPECT_EQ(Run(100).Frames(), 0u);

        c.act();
        RestoreAndPlay(buffer);
        ExpectRamp(Run(10), 220);
    }
}

// The host's own device: its removal event, naming the device by the host's id, closes
// it; the default device opens again and its audio thread mixes the restored buffer.
TEST(SoundDevice, TheHostDeviceOpensAgainAfterItsRemoval) {
    ASSERT_TRUE(vorn::host::EnsureVideo());
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    UseAudioOutput(AudioOutput::kDevice);
    LPDIRECTSOUND device = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound,
                               reinterpret_cast<LPVOID*>(&device)),
              S_OK);
    const auto finish = [&device] {
        device->Release();
        UseAudioOutput(AudioOutput::kProgramOptions);
        CoUninitialize();
    };
    if (device->Initialize(nullptr) != DS_OK) {
        finish();
        GTEST_SKIP() << "no host audio device (SDL_AUDIODRIVER=dummy gives one)";
    }
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    WAVEFORMATEX format = PcmFormat(22050, 1, 16);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), 0, 22050 * 2, 0, &format};
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    // Whether the audio thread moves the buffer's play position within two seconds.
    const auto mixed = [buffer] {
        DWORD first = 0, now = 0;
        buffer->GetCurrentPosition(&first, nullptr);
        for (int i = 0; i < 200; ++i) {
            Sleep(10);
            buffer->GetCurrentPosition(&now, nullptr);
            if (now != first) return true;
        }
        return false;
    };
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_TRUE(mixed());

    ASSERT_TRUE(vorn::testing::SimulateAudioDeviceRemoval());
    PumpMessages();
    DWORD status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, DWORD{DSBSTATUS_BUFFERLOST});
    EXPECT_FALSE(mixed());
    ASSERT_EQ(buffer->Restore(), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_TRUE(mixed());

    buffer->Release();
    finish();
}

}  // namespace
}  // namespace sound_test
