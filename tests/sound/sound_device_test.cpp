// CDirectSound: every result and message of Initialize, the primary format, and what
// Terminate does to the sounds.
#include "sound_effect_fixture.h"

namespace sound_test {
namespace {

// Reported before each step, so a last message equal to it shows the step reported nothing.
constexpr char kUnchanged[] = "(no message)";

// One Initialize scenario. `codeAfter` is the primary format code expected after Initialize, which
// can differ from `code`.
struct DeviceCase {
    const char* name;
    int code;                                  // primary format code
    std::vector<vorn::testing::Fault> faults;  // faults before Initialize
    vorn::testing::AudioOutput output;
    int result;
    const char* message;  // the last message afterwards
    int codeAfter;
    bool published;  // the current sound device is the device
};

// The table shows that failing the priority level or the primary buffer still returns 0 with the
// code reset to 7. SetCooperativeLevel failing on every call returns 4 with no device left.
TEST_F(SoundEffectTest, InitializeReportsEachFailedStepOnce) {
    using vorn::testing::AudioOutput;
    using vorn::testing::Fault;
    using vorn::testing::kAlways;
    const DeviceCase cases[] = {
        {"ready", 7, {}, AudioOutput::kCapture, 0, kUnchanged, 7, true},
        {"no object",
         7,
         {Fault{"CoCreateInstance"}},
         AudioOutput::kCapture,
         2,
         "CDirectSound objectの作成に失敗",
         7,
         false},
        {"no output", 7, {}, AudioOutput::kNoDevice, 3, "CDirectSound::Initializeに失敗", 7, false},
        {"device refused",
         10,
         {Fault{"IDirectSound::Initialize"}},
         AudioOutput::kCapture,
         3,
         "CDirectSound::Initializeに失敗",
         10,
         false},
        {"no priority",
         10,
         {Fault{"IDirectSound::SetCooperativeLevel"}},
         AudioOutput::kCapture,
         0,
         "CDirectSoundの初期化エラー。SetCooperativeLevelで優先協調レベルに変更失敗",
         7,
         true},
        {"no primary",
         10,
         {Fault{"IDirectSound::CreateSoundBuffer"}},
         AudioOutput::kCapture,
         0,
         "CDirectSoundの初期化エラー。CreateSoundBufferでプライマリバッファを作れなかった",
         7,
         true},
        {"no level",
         7,
         {Fault{"IDirectSound::SetCooperativeLevel", nullptr, 1, kAlways}},
         AudioOutput::kCapture,
         4,
         "CDirectSoundの初期化エラー。SetCooperativeLevelの失敗",
         7,
         false},
        {"format kept", 10, {}, AudioOutput::kCapture, 0, kUnchanged, 10, true},
    };
    // The order matters: faults are injected only after SetPrimaryFormat so they hit Initialize
    // alone. They are cleared before the checks so they cannot reach Terminate or the next case.
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.name);
        vorn::testing::UseAudioOutput(c.output);
        CErrorLog::Report(kUnchanged);
        ASSERT_EQ(m_device.SetPrimaryFormat(c.code), 0);
        for (const auto& fault : c.faults) vorn::testing::InjectFault(fault);
        EXPECT_EQ(m_device.Initialize(nullptr, nullptr), c.result);
        vorn::testing::ClearFaults();
        EXPECT_EQ(CErrorLog::GetLastMessage(), c.message);
        EXPECT_EQ(m_device.GetPrimaryFormat(), c.codeAfter);
        EXPECT_EQ(CDirectSound::GetCurrentDevice() != nullptr, c.published);
        if (c.published) {
            EXPECT_EQ(CDirectSound::GetCurrentDevice(), m_device.GetDevice());
        }
        // Result 3 keeps the object until Terminate; 4 releases everything.
        EXPECT_EQ(m_device.GetDevice() != nullptr, c.published || c.result == 3);
        // After every case, Terminate returns 0 and clears both the published device and the
        // object, so each case starts from nothing.
        EXPECT_EQ(m_device.Terminate(), 0);
        EXPECT_EQ(CDirectSound::GetCurrentDevice(), nullptr);
        EXPECT_EQ(m_device.GetDevice(), nullptr);
    }
    // Codes 16 and -1, outside those the table uses, are refused with 1.
    EXPECT_EQ(m_device.SetPrimaryFormat(16), 1);
    EXPECT_EQ(m_device.SetPrimaryFormat(-1), 1);
}

// (Outside the fixture: its device holds the component library.)
TEST(SoundDevice, TheComponentLibraryFailingGivesOne) {
    // The fault is armed before construction and cleared right after, so only a CoInitialize made
    // while the device is constructed can take it. Initialize then returns 1 with its message.
    vorn::testing::FailNext("CoInitialize");
    CDirectSound device;
    vorn::testing::ClearFaults();
    CErrorLog::Report(kUnchanged);
    EXPECT_EQ(device.Initialize(nullptr, nullptr), 1);
    EXPECT_EQ(CErrorLog::GetLastMessage(), "CDirectSound::CoInitializeに失敗");
    EXPECT_EQ(CDirectSound::GetCurrentDevice(), nullptr);
}

// Code 10 (binary 1010): 33075 Hz, 16 bits, mono; the output runs in it.
TEST_F(SoundEffectTest, ThePrimaryFormatCodeSetsTheOutput) {
    // Block align is 1 channel × 2 bytes = 2, and the average rate is 33075 × 2 = 66150 bytes per
    // second.
    const WAVEFORMATEX format = CDirectSound::PrimaryFormatOf(10);
    EXPECT_EQ(format.nSamplesPerSec, 33075u);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nBlockAlign, 2);
    EXPECT_EQ(format.nAvgBytesPerSec, 66150u);
    StartDevice(10);
    const auto out = Run(100);
    EXPECT_EQ(out.rate, 33075);
    EXPECT_EQ(out.channels, 1);
    EXPECT_EQ(out.bits, 16);
    // Run(100) here gives 3307 frames, as Run(10) at 22050 Hz gives 220 elsewhere: 33075 × 100 /
    // 1000 = 3307.5, with the half frame dropped.
    EXPECT_EQ(out.Frames(), 3307u);
}

// Without a device every sound operation does nothing and succeeds.
TEST_F(SoundEffectTest, WithoutADeviceSoundsStaySilent) {
    // With no device Initialize returns 3. The sound loaded afterwards gets no buffer, and each
    // call on it still returns 0 without reporting a message.
    vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kNoDevice);
    EXPECT_EQ(m_device.Initialize(nullptr, nullptr), 3);
    WriteFile("a.wav", PcmWave(1, 11025, 8, std::string(100, '\x90')));
    CSound sound;
    CErrorLog::Report(kUnchanged);
    EXPECT_EQ(sound.LoadWaveFile("a.wav"), 0);
    EXPECT_EQ(sound.GetBuffer(), nullptr);
    EXPECT_EQ(sound.Play(), 0);
    EXPECT_EQ(sound.SetVolume(-100), 0);
    EXPECT_FALSE(sound.IsPlay());
    EXPECT_EQ(CErrorLog::GetLastMessage(), kUnchanged);
}

// A second Initialize starts from nothing: every sound's buffer goes and its name is
// forgotten, so it must be loaded again.
TEST_F(SoundEffectTest, ASecondInitializeReleasesEverySound) {
    StartDevice();
    WriteFile("a.wav", PcmWave(1, 11025, 8, std::string(100, '\x90')));
    CSound sound;
    ASSERT_EQ(sound.LoadWaveFile("a.wav"), 0);
    // Here Initialize runs a second time, after a successful StartDevice, and clears the loaded
    // sound's buffer and file name.
    ASSERT_EQ(m_device.Initialize(nullptr, nullptr), 0);
    EXPECT_EQ(sound.GetBuffer(), nullptr);
    EXPECT_EQ(sound.GetFileName(), "");
}

}  // namespace
}  // namespace sound_test
