// CSound playing: once and looped, Stop rewinding, nested pauses, restore of lost
// buffers, and the controls, heard through the capture sink.
#include <cmath>

#include "platform/host/host.h"

#include "sound_effect_fixture.h"
#include "support/audio_files.h"

namespace sound_test {
namespace {

// 16-bit mono samples counting up from 1, so a frame's value tells its position.
std::string Ramp(int frames) { return Samples16(vorn::test::RampSamples(frames)); }

// Output at 22050 Hz, 16 bits, mono (code 0b0110), and a ramp sound at that rate.
class SoundPlayTest : public SoundEffectTest {
protected:
    void SetUp() override {
        SoundEffectTest::SetUp();
        StartDevice(6);
        WriteFile("ramp.wav", PcmWave(1, 22050, 16, Ramp(2205)));  // 100 ms
        ASSERT_EQ(m_sound.LoadWaveFile("ramp.wav"), 0);
    }
    void TearDown() override {
        m_sound.Release();
        SoundEffectTest::TearDown();
    }
    CSound m_sound;
};

TEST_F(SoundPlayTest, PlayRunsOnceAndPlayLoopWraps) {
    ASSERT_EQ(m_sound.Play(), 0);
    EXPECT_TRUE(m_sound.IsPlay());
    auto out = Run(150);
    for (int i = 0; i < 2205; ++i) ASSERT_EQ(out.Sample(i, 0), i + 1);
    EXPECT_EQ(out.Sample(2205, 0), 0);
    EXPECT_FALSE(m_sound.IsPlay());

    ASSERT_EQ(m_sound.PlayLoop(), 0);
    EXPECT_TRUE(m_sound.IsLoop());
    out = Run(150);
    for (int i = 0; i < 3307; ++i) ASSERT_EQ(out.Sample(i, 0), i % 2205 + 1);
    EXPECT_TRUE(m_sound.IsPlay());
}

TEST_F(SoundPlayTest, StopRewindsAndPauseKeepsThePosition) {
    ASSERT_EQ(m_sound.Play(), 0);
    Run(20);  // 441 frames
    ASSERT_EQ(m_sound.Pause(), 0);
    EXPECT_EQ(m_sound.GetPauseCount(), 1);
    EXPECT_EQ(PlayPosition(m_sound), 441u * 2);
    // Stop while paused does not rewind: the sound is not playing.
    ASSERT_EQ(m_sound.Stop(), 0);
    EXPECT_EQ(PlayPosition(m_sound), 441u * 2);
    EXPECT_EQ(Run(20).Sample(10, 0), 0);
    ASSERT_EQ(m_sound.Resume(), 0);
    auto out = Run(10);
    EXPECT_EQ(out.Sample(0, 0), 442);

    ASSERT_EQ(m_sound.Stop(), 0);
    EXPECT_EQ(PlayPosition(m_sound), 0u);
    EXPECT_FALSE(m_sound.IsPlay());
}

TEST_F(SoundPlayTest, PausesNestAndAStoppedSoundStaysSilent) {
    // A sound that was not playing: Pause does nothing and Resume then neither.
    EXPECT_EQ(m_sound.Pause(), 0);
    EXPECT_EQ(m_sound.GetPauseCount(), 0);
    EXPECT_EQ(m_sound.Resume(), 0);
    EXPECT_FALSE(m_sound.IsPlay());

    ASSERT_EQ(m_sound.PlayLoop(), 0);
    Run(10);
    m_sound.Pause();
    m_sound.Pause();
    EXPECT_EQ(m_sound.GetPauseCount(), 2);
    m_sound.Resume();
    EXPECT_FALSE(m_sound.IsPlay());
    m_sound.Resume();
    EXPECT_TRUE(m_sound.IsPlay());
    EXPECT_EQ(Status(m_sound), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

// The frame's pause of every sound and its resume, around a sound the game paused
// itself and one that was lost meanwhile: the lost one is reloaded first (the device's
// hook runs before the frame's), so it starts again from the beginning, once.
TEST_F(SoundPlayTest, PauseAllAndResumeAllKeepTheGamesOwnPauses) {
    CSound paused, lost;
    ASSERT_EQ(paused.LoadWaveFile("ramp.wav"), 0);
    ASSERT_EQ(lost.LoadWaveFile("ramp.wav"), 0);
    m_sound.PlayLoop();
    paused.PlayLoop();
    lost.PlayLoop();
    Run(10);
    paused.Pause();

    CSound::PauseAll();
    EXPECT_FALSE(m_sound.IsPlay());
    EXPECT_EQ(paused.GetPauseCount(), 2);
    vorn::testing::LoseSoundBuffer(lost.GetBuffer());
    m_device.OnMessage(nullptr, WM_ACTIVATEAPP, 1, 0);  // the device's hook: restore
    EXPECT_EQ(Status(lost), 0u);
    CSound::ResumeAll();

    EXPECT_EQ(Status(m_sound), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    EXPECT_FALSE(paused.IsPlay());
    EXPECT_EQ(paused.GetPauseCount(), 1);
    EXPECT_EQ(Status(lost), DSBSTATUS_PLAYING);
    EXPECT_EQ(PlayPosition(lost), 0u);
    EXPECT_EQ(lost.GetFileName(), "ramp.wav");
}

// The output's device is unplugged while a sound loops: the sound is lost, the device's
// hook reloads it on the next activation, and played again it is heard from its
// beginning in the output's format (22050 Hz mono), through the output opened again.
TEST_F(SoundPlayTest, SoundsAreHeardAgainAfterTheOutputDeviceIsRemoved) {
    ASSERT_TRUE(vorn::host::EnsureVideo());  // the event queue
    m_sound.PlayLoop();
    Run(10);
    ASSERT_TRUE(vorn::testing::SimulateAudioDeviceRemoval());
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(Status(m_sound), DWORD{DSBSTATUS_BUFFERLOST});
    m_device.OnMessage(nullptr, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(Status(m_sound), 0u);
    ASSERT_EQ(m_sound.Play(), 0);
    const auto out = Run(50);
    EXPECT_EQ(out.rate, 22050);
    EXPECT_EQ(out.channels, 1);
    ASSERT_GE(out.Frames(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(out.Sample(i, 0), i + 1) << i;
}

TEST_F(SoundPlayTest, RestoreReloadsOnlyALostBuffer) {
    LPDIRECTSOUNDBUFFER before = m_sound.GetBuffer();
    EXPECT_EQ(m_sound.Restore(), 0);
    EXPECT_EQ(m_sound.GetBuffer(), before);
    vorn::testing::LoseSoundBuffer(before);
    EXPECT_EQ(m_sound.Restore(), 0);
    EXPECT_EQ(m_sound.GetFileName(), "ramp.wav");
    EXPECT_EQ(Status(m_sound), 0u);
    // A lost sound started by the game is reloaded before it plays.
    vorn::testing::LoseSoundBuffer(m_sound.GetBuffer());
    EXPECT_EQ(m_sound.Play(), 0);
    EXPECT_EQ(Run(5).Sample(0, 0), 1);
}

TEST_F(SoundPlayTest, VolumePanAndFrequencyFollowTheirControls) {
    // A mono output shows the mean of both sides.
    ASSERT_EQ(m_sound.SetVolume(-600), 0);
    m_sound.PlayLoop();
    auto out = Run(10);
    EXPECT_NEAR(out.Sample(99, 0), 100 * std::pow(10.0, -0.3), 1.0);
    ASSERT_EQ(m_sound.SetVolume(0), 0);
    ASSERT_EQ(m_sound.SetPan(DSBPAN_RIGHT), 0);
    out = Run(10);
    EXPECT_NEAR(out.Sample(0, 0), (221 + 1) / 2.0, 1.0);
    ASSERT_EQ(m_sound.SetPan(0), 0);
    ASSERT_EQ(m_sound.SetVolume(-20000), 0);  // clamped to silence
    EXPECT_EQ(Run(10).Sample(5, 0), 0);
    ASSERT_EQ(m_sound.SetVolume(0), 0);

    // Twice the base frequency: every other sample.
    ASSERT_EQ(m_sound.SetFrequency(2.0), 0);
    m_sound.PlayLoop();
    out = Run(10);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(out.Sample(i, 0), 2 * i + 1);
    DWORD frequency = 0;
    ASSERT_EQ(m_sound.GetBuffer()->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);
    EXPECT_EQ(m_sound.SetFrequency(0.0), 1);
}

// Two sounds of one file play at once from the shared samples.
TEST_F(SoundPlayTest, SharingSoundsPlayAtOnce) {
    CSound other;
    ASSERT_EQ(other.LoadWaveFile("ramp.wav"), 0);
    m_sound.Play();
    Run(10);  // 220 frames
    other.Play();
    const auto out = Run(10);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(out.Sample(i, 0), (220 + i + 1) + (i + 1)) << i;
}

}  // namespace
}  // namespace sound_test
