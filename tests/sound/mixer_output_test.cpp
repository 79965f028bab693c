// What the mixer makes, sample by sample, through the capture sink on the virtual clock.
#include <cstdlib>
#include <random>

#include "platform/windows.h"

#include "sound_output_fixture.h"

namespace sound_test {
namespace {

using vorn::testing::CapturedAudio;

// A PCM source layout: sample rate, channel count and bits per sample.
struct Layout {
    DWORD rate;
    WORD channels;
    WORD bits;
};

// Gives the same bytes for the same seed. Each draw keeps only its low 8 bits.
std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// The sample a buffer holds, as the 16-bit output writes it.
int Written(const std::vector<std::uint8_t>& bytes, const Layout& layout, std::size_t frame,
            int channel) {
    // Samples are interleaved, so the sample index is frame times channels plus the channel. A
    // 16-bit sample takes two bytes, so its byte offset is that index times 2.
    const std::size_t index = frame * layout.channels + channel;
    // 8-bit samples are unsigned around 128 and scaled by 256 to the 16-bit range. For example,
    // 200 becomes 18432, and 0 becomes -32768.
    if (layout.bits == 8) return (static_cast<int>(bytes[index]) - 128) * 256;
    std::int16_t value;
    std::memcpy(&value, &bytes[index * 2], 2);
    return value;
}

// Runs each test once for each Layout given at instantiation, on the SoundOutputTest fixture.
class PcmLayouts : public SoundOutputTest, public ::testing::WithParamInterface<Layout> {};

// At the output's own rate every sample comes out as written, in both channels of a
// stereo output (a mono sound in both).
TEST_P(PcmLayouts, ComeOutAsWrittenAtTheOutputRate) {
    const Layout layout = GetParam();
    // The output matches the source rate, so no resampling takes place. It is always stereo
    // 16-bit, so both 8-bit and mono sources are widened.
    SetOutput(layout.rate, 2, 16);
    const WAVEFORMATEX format = PcmFormat(layout.rate, layout.channels, layout.bits);
    // The sound lasts 100 ms, and Run(120) adds 20 ms in which only silence may come out.
    const std::size_t frames = layout.rate / 10;  // 100 ms
    const auto bytes = RandomBytes(frames * format.nBlockAlign, layout.rate + layout.bits);
    LPDIRECTSOUNDBUFFER buffer = MakeBuffer(format, bytes);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    const CapturedAudio out = Run(120);
    // At 11025 Hz this is 1323 frames, with the fraction of a frame dropped.
    ASSERT_EQ(out.Frames(), layout.rate * 120 / 1000);
    for (std::size_t i = 0; i < frames; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            // A mono source's single channel is expected in both output channels.
            const int expected = Written(bytes, layout, i, layout.channels == 2 ? ch : 0);
            ASSERT_EQ(out.Sample(i, ch), expected) << "frame " << i << " channel " << ch;
        }
    }
    for (std::size_t i = frames; i < out.Frames(); ++i) ASSERT_EQ(out.Sample(i, 0), 0);
    // A buffer played once stops at its end: the status is 0 and the play position is back at 0.
    EXPECT_EQ(Status(buffer), 0u);
    EXPECT_EQ(PlayPosition(buffer), 0u);
}

// The layouts cover 8 and 16 bits, mono and stereo, and rates from 11025 to 44100 Hz, including
// 33075 Hz.
INSTANTIATE_TEST_SUITE_P(Layouts, PcmLayouts,
                         ::testing::Values(Layout{11025, 1, 8}, Layout{11025, 2, 16},
                                           Layout{22050, 2, 8}, Layout{22050, 1, 16},
                                           Layout{33075, 1, 16}, Layout{44100, 2, 16}));

// A sound at a quarter of the output rate is stretched exactly: every fourth output
// frame is a sample, the frames between lie on the line to the next one, and after a
// second of output the sound is still in step.
TEST_F(SoundOutputTest, LowerRatesAreInterpolatedInStep) {
    // The output runs at four times the sound's rate, so each source sample falls exactly on every
    // fourth output frame.
    SetOutput(44100, 1, 16);
    const std::vector<std::int16_t> samples = Sine(100, 11025, 11025);
    LPDIRECTSOUNDBUFFER buffer = MakeBuffer(PcmFormat(11025, 1, 16), Bytes16(samples));
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    const CapturedAudio out = Run(1000);
    // The last sample is skipped because it has no next neighbour to interpolate towards. A second
    // of output is 44100 frames, which covers 4 × 11024.
    for (std::size_t k = 0; k + 1 < samples.size(); ++k) {
        ASSERT_EQ(out.Sample(4 * k, 0), samples[k]) << k;
        // Frame 4k+2 lies halfway to the next sample, within 1 to allow for rounding.
        ASSERT_NEAR(out.Sample(4 * k + 2, 0), (samples[k] + samples[k + 1]) / 2.0, 1.0) << k;
    }
}

// Every output frame of a voice played at another frequency lies on the line between
// the two samples around its exact position (output frame i reads at i * f / r frames),
// for each layout, at rates below and above the output's, looped past the end and
// played once to it. Random samples, so that a frame read from the wrong place shows.
TEST_F(SoundOutputTest, ResampledFramesLieBetweenTheirExactNeighbours) {
    struct Case {
        Layout layout;
        DWORD frequency;
        bool loop;
    };
    // With 1237 frames and 100 ms of output, the looped cases read past the end and wrap: for
    // example, 30011 Hz reads about 3001 frames. The once-played cases at 22050 and 41000 Hz reach
    // the end, while those at 11025, 9000 and 100 Hz do not.
    const Case cases[] = {
        {{11025, 1, 8}, 11025, false},  {{11025, 1, 8}, 30011, true},
        {{22050, 2, 16}, 30011, true},  {{22050, 2, 16}, 22050, false},
        {{44100, 1, 16}, 41000, false}, {{44100, 1, 16}, 100000, true},
        {{22050, 2, 8}, 23000, true},   {{22050, 2, 8}, 9000, false},
        {{8000, 2, 16}, 200000, true},  {{8000, 1, 16}, 100, false},
    };
    constexpr DWORD kRate = 44100;
    SetOutput(kRate, 2, 16);
    for (const Case& c : cases) {
        const Layout& layout = c.layout;
        const WAVEFORMATEX format = PcmFormat(layout.rate, layout.channels, layout.bits);
        const std::size_t frames = 1237;
        const auto bytes = RandomBytes(frames * format.nBlockAlign, c.frequency + layout.bits);
        LPDIRECTSOUNDBUFFER buffer = MakeBuffer(format, bytes);
        ASSERT_EQ(buffer->SetFrequency(c.frequency), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, c.loop ? DSBPLAY_LOOPING : 0), DS_OK);
        const CapturedAudio out = Run(100);
        ASSERT_EQ(buffer->Stop(), DS_OK);
        for (std::size_t i = 0; i < out.Frames(); ++i) {
            // The exact read position is i × f / kRate: at is its whole part and t its fraction.
            // For 30011 Hz at i = 3, the total is 90033, so at = 2 and t = 1833/44100.
            const std::uint64_t total = std::uint64_t{i} * c.frequency;
            std::size_t at = total / kRate;
            const double t = static_cast<double>(total % kRate) / kRate;
            // When looping, the position wraps to the buffer's start every 1237 frames.
            if (c.loop) at %= frames;
            for (int ch = 0; ch < 2; ++ch) {
                const int channel = layout.channels == 2 ? ch : 0;
                double expected = 0;
                if (at < frames) {
                    // The last frame's neighbour is frame 0 when looping. When played once, it is
                    // past the end and counts as 0, so the last step slopes to silence.
                    const std::size_t next = at + 1 < frames ? at + 1 : (c.loop ? 0 : frames);
                    const double a = Written(bytes, layout, at, channel);
                    const double b = next < frames ? Written(bytes, layout, next, channel) : 0;
                    expected = a + (b - a) * t;
                }
                // A tolerance of 1 allows for rounding of the interpolated value.
                ASSERT_NEAR(out.Sample(i, ch), expected, 1.0)
                    << layout.channels << " channels, " << layout.bits << " bits at " << c.frequency
                    << " Hz, frame " << i << " channel " << ch;
            }
        }
        // The case's buffer leaves m_buffers and is released, so the next case's buffer plays
        // alone.
        m_buffers.pop_back();
        buffer->Release();
    }
}

TEST_F(SoundOutputTest, LoopingWrapsAndPlainPlayStopsAtTheEnd) {
    SetOutput(22050, 1, 16);
    // The third argument is the sample count: 100 samples, wrapped by index in the check below.
    const std::vector<std::int16_t> samples = Sine(1000, 22050, 100);
    LPDIRECTSOUNDBUFFER looped = MakeBuffer(PcmFormat(22050, 1, 16), Bytes16(samples));
    ASSERT_EQ(looped->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // A looping play reports both the PLAYING and LOOPING flags.
    EXPECT_EQ(Status(looped), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    CapturedAudio out = Run(100);
    // 100 ms at 22050 Hz is 2205 frames, exactly 22.05 loops of the 100 samples.
    ASSERT_EQ(out.Frames(), 2205u);
    for (std::size_t i = 0; i < out.Frames(); ++i)
        ASSERT_EQ(out.Sample(i, 0), samples[i % 100]) << i;
    // Positions are in bytes: 2205 % 100 = 5 frames, and 2 bytes each gives 10.
    EXPECT_EQ(PlayPosition(looped), 2205u % 100 * 2);

    // Played once more without looping, it runs to its end and stops there.
    ASSERT_EQ(looped->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(looped), DSBSTATUS_PLAYING);
    // The output after the end must be silent, and the status clears to 0.
    out = Run(100);
    for (std::size_t i = 0; i < 95; ++i) ASSERT_EQ(out.Sample(i, 0), samples[5 + i]) << i;
    for (std::size_t i = 95; i < out.Frames(); ++i) ASSERT_EQ(out.Sample(i, 0), 0) << i;
    EXPECT_EQ(Status(looped), 0u);
}

// The source is stereo 16-bit, so a frame is 4 bytes. 100 ms at 22050 Hz is 2205 frames, or 8820
// bytes.
TEST_F(SoundOutputTest, StopKeepsThePositionAndPositionsFollowTheClock) {
    SetOutput(44100, 2, 16);
    LPDIRECTSOUNDBUFFER buffer =
        MakeBuffer(PcmFormat(22050, 2, 16), Bytes16(Sine(500, 22050, 2 * 22050)));
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // The position follows the virtual clock even when no audio is pulled.
    vorn::testing::AdvanceClock(100);
    EXPECT_EQ(PlayPosition(buffer), 2205u * 4);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    vorn::testing::AdvanceClock(100);
    // Stop freezes the position: another 100 ms changes nothing.
    EXPECT_EQ(PlayPosition(buffer), 2205u * 4);
    // The byte offset 16003 is rounded down to the frame boundary at 16000.
    ASSERT_EQ(buffer->SetCurrentPosition(4000 * 4 + 3), DS_OK);
    EXPECT_EQ(PlayPosition(buffer), 4000u * 4);
    // An offset equal to the buffer's 176400 bytes is out of range. Valid offsets lie below the
    // size.
    EXPECT_EQ(buffer->SetCurrentPosition(2 * 22050 * 4), DSERR_INVALIDPARAM);
}

// Volume and pan in hundredths of a decibel: a constant of 16384 comes out scaled by
// 10^(-attenuation/2000) on each side.
TEST_F(SoundOutputTest, VolumeAndPanFollowTheDecibelLaws) {
    SetOutput(44100, 2, 16);
    LPDIRECTSOUNDBUFFER buffer =
        MakeBuffer(PcmFormat(44100, 1, 16), Bytes16(std::vector<std::int16_t>(4410, 16384)));
    struct Case {
        LONG volume, pan;
    };
    // Pan attenuates the opposite side only. For example, with volume -300 and pan 300, the left
    // is about 16384 × 10^-0.3 ≈ 8211 and the right about 11599.
    const Case cases[] = {{0, 0},      {-600, 0},   {0, -1000},        {0, 2000},
                          {-300, 300}, {-10000, 0}, {0, DSBPAN_RIGHT}, {0, DSBPAN_LEFT}};
    for (const Case& c : cases) {
        ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const CapturedAudio out = Run(10);
        // Returns 16384 scaled by 10^(attenuation/2000), with -10000 or less giving silence. For
        // example, -600 gives about 8212.
        const auto law = [](LONG attenuation) {
            return attenuation <= -10000 ? 0.0 : 16384.0 * std::pow(10.0, attenuation / 2000.0);
        };
        // Two laws multiplied together carry 16384 twice, so the product is divided by 16384 once.
        const double left = law(c.volume) * (c.pan > 0 ? law(-c.pan) : 16384.0) / 16384.0;
        const double right = law(c.volume) * (c.pan < 0 ? law(c.pan) : 16384.0) / 16384.0;
        // Frame 200 lies well inside the 441 frames that 10 ms produces.
        EXPECT_NEAR(out.Sample(200, 0), left, 1.0) << c.volume << " " << c.pan;
        EXPECT_NEAR(out.Sample(200, 1), right, 1.0) << c.volume << " " << c.pan;
    }
    // Volume can only attenuate, so anything above 0 is refused, and pan stops at -10000.
    EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetPan(-10001), DSERR_INVALIDPARAM);
}

// A mono output carries the mean of both sides, in 8 bits here.
TEST_F(SoundOutputTest, MonoEightBitOutputMixesBothSides) {
    SetOutput(22050, 1, 8);
    std::vector<std::int16_t> frames;
    // Each stereo frame pairs 12800 on the left with -2560 on the right.
    for (int i = 0; i < 100; ++i) {
        frames.push_back(12800);
        frames.push_back(-2560);
    }
    LPDIRECTSOUNDBUFFER buffer = MakeBuffer(PcmFormat(22050, 2, 16), Bytes16(frames));
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const CapturedAudio out = Run(10);
    ASSERT_EQ(out.bits, 8);
    ASSERT_EQ(out.channels, 1);
    // The mean of the two sides is 5120, and 5120 / 256 = 20, so the unsigned 8-bit sample is 148.
    EXPECT_EQ(out.bytes[50], 128 + (12800 - 2560) / 2 / 256);
}

// Doubling the frequency doubles the pitch: twice the zero crossings in the same time.
TEST_F(SoundOutputTest, FrequencyShiftsThePitch) {
    SetOutput(44100, 1, 16);
    LPDIRECTSOUNDBUFFER buffer =
        MakeBuffer(PcmFormat(22050, 1, 16), Bytes16(Sine(441, 22050, 22050)));
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // At 22050 Hz on a 44100 Hz output, one second sounds the sine at its own 441 Hz.
    EXPECT_NEAR(RisingCrossings(Run(1000), 0), 441, 1);
    ASSERT_EQ(buffer->SetFrequency(44100), DS_OK);
    EXPECT_NEAR(RisingCrossings(Run(1000), 0), 882, 1);
    ASSERT_EQ(buffer->SetFrequency(22050 + 22050 / 100), DS_OK);  // 1 % higher
    // 22050 + 220 = 22270 Hz, and 441 × 22270 / 22050 ≈ 445.4 crossings.
    EXPECT_NEAR(RisingCrossings(Run(1000), 0), 445, 1);
    // DSBFREQUENCY_ORIGINAL returns the buffer to its format's own rate.
    ASSERT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    DWORD frequency = 0;
    ASSERT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
    // 99 Hz is refused as a frequency.
    EXPECT_EQ(buffer->SetFrequency(99), DSERR_INVALIDPARAM);
}

// A duplicate shares its original's samples: a later write to either is heard from
// both, and both play at once.
TEST_F(SoundOutputTest, DuplicatesPlayTogetherFromOneStore) {
    SetOutput(22050, 1, 16);
    LPDIRECTSOUNDBUFFER original =
        MakeBuffer(PcmFormat(22050, 1, 16), Bytes16(std::vector<std::int16_t>(2205, 0)));
    LPDIRECTSOUNDBUFFER duplicate = nullptr;
    ASSERT_EQ(m_device->DuplicateSoundBuffer(original, &duplicate), DS_OK);
    m_buffers.push_back(duplicate);
    const std::vector<std::int16_t> samples = Sine(300, 22050, 2205);
    Write(duplicate, Bytes16(samples));
    ASSERT_EQ(original->Play(0, 0, 0), DS_OK);
    // The original plays alone for 10 ms, which is 220 frames, and those frames are discarded.
    CapturedAudio out = Run(10);
    ASSERT_EQ(duplicate->Play(0, 0, 0), DS_OK);
    out.bytes.clear();
    const CapturedAudio together = Run(50);
    for (std::size_t i = 0; i < together.Frames(); ++i)
        ASSERT_EQ(together.Sample(i, 0), samples[220 + i] + samples[i]) << i;
    // Releasing the original leaves the duplicate's samples in place.
    m_buffers.erase(m_buffers.begin());
    // It leaves m_buffers first, so that list holds only the duplicate.
    original->Release();
    ASSERT_EQ(duplicate->SetCurrentPosition(0), DS_OK);
    const CapturedAudio alone = Run(10);
    for (std::size_t i = 0; i < alone.Frames(); ++i) ASSERT_EQ(alone.Sample(i, 0), samples[i]) << i;
}

TEST_F(SoundOutputTest, LostBuffersRefuseToPlayUntilRestored) {
    LPDIRECTSOUNDBUFFER buffer =
        MakeBuffer(PcmFormat(22050, 1, 8), std::vector<std::uint8_t>(2205, 200));
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Losing the buffers also ends the play that was started: the status becomes BUFFERLOST alone.
    vorn::testing::LoseAllSoundBuffers();
    EXPECT_EQ(Status(buffer), DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
    LPVOID first = nullptr;
    DWORD firstBytes = 0;
    EXPECT_EQ(buffer->Lock(0, 10, &first, &firstBytes, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    const CapturedAudio silent = Run(10);
    // A lost buffer adds nothing to the mix.
    for (std::size_t i = 0; i < silent.Frames(); ++i) ASSERT_EQ(silent.Sample(i, 0), 0);
    ASSERT_EQ(buffer->Restore(), DS_OK);
    // Restore clears the lost flag, but the looping play does not resume.
    EXPECT_EQ(Status(buffer), 0u);
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
}

TEST_F(SoundOutputTest, LockWrapsRoundTheEnd) {
    LPDIRECTSOUNDBUFFER buffer =
        MakeBuffer(PcmFormat(22050, 1, 16), std::vector<std::uint8_t>(100));
    LPVOID first = nullptr, second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // In a 100-byte buffer, 40 bytes from 80 split into 20 at the end and 20 from the start.
    ASSERT_EQ(buffer->Lock(80, 40, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 20u);
    EXPECT_EQ(secondBytes, 20u);
    // The second part starts at the buffer's beginning, 80 bytes before the first.
    EXPECT_EQ(static_cast<std::uint8_t*>(first) - static_cast<std::uint8_t*>(second), 80);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    // An offset equal to the size lies outside the buffer.
    EXPECT_EQ(buffer->Lock(100, 4, &first, &firstBytes, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    // Unlock refuses a pointer that Lock did not return.
    EXPECT_EQ(buffer->Unlock(&firstBytes, 4, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(SoundOutputTest, BuffersRefuseFormatsTheMixerCannotPlay) {
    struct Case {
        WAVEFORMATEX format;
        HRESULT expected;
    };
    WAVEFORMATEX zeroAlign = PcmFormat(22050, 2, 16);
    zeroAlign.nBlockAlign = 0;
    WAVEFORMATEX compressed = PcmFormat(22050, 1, 16);
    compressed.wFormatTag = 2;
    // Channel counts of 0 and 3, a zero rate, 24 bits, a zero block align and a non-PCM tag are
    // each refused.
    const Case cases[] = {{PcmFormat(22050, 0, 16), DSERR_BADFORMAT},
                          {PcmFormat(22050, 3, 16), DSERR_BADFORMAT},
                          {PcmFormat(0, 1, 16), DSERR_BADFORMAT},
                          {PcmFormat(22050, 1, 24), DSERR_BADFORMAT},
                          {zeroAlign, DSERR_BADFORMAT},
                          {compressed, DSERR_BADFORMAT}};
    for (const Case& c : cases) {
        WAVEFORMATEX format = c.format;
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 400, 0, &format};
        LPDIRECTSOUNDBUFFER buffer = nullptr;
        EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), c.expected);
        // A refused create leaves the out pointer null.
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST_F(SoundOutputTest, ThePrimaryFormatNeedsThePriorityLevel) {
    SetOutput(11025, 1, 8);
    WAVEFORMATEX format{};
    ASSERT_EQ(m_primary->GetFormat(&format, sizeof format, nullptr), DS_OK);
    // The primary buffer reports the format that SetOutput gave the mix.
    EXPECT_EQ(format.nSamplesPerSec, 11025u);
    EXPECT_EQ(format.nBlockAlign, 1);
    // 100 ms at 11025 Hz is 1102 frames, with the half frame dropped.
    EXPECT_EQ(Run(100).Frames(), 1102u);
    ASSERT_EQ(m_device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    const WAVEFORMATEX wanted = PcmFormat(44100, 2, 16);
    // After the level drops to normal, the primary format can no longer be changed.
    EXPECT_EQ(m_primary->SetFormat(&wanted), DSERR_PRIOLEVELNEEDED);
}

TEST(SoundDevice, OpeningFailsWithoutAnAudioDevice) {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // With no output device, Initialize fails and the device stays uninitialized for later calls.
    vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kNoDevice);
    LPDIRECTSOUND device = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound,
                               reinterpret_cast<LPVOID*>(&device)),
              S_OK);
    EXPECT_EQ(device->Initialize(nullptr), DSERR_NODRIVER);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_UNINITIALIZED);
    device->Release();
    // The output choice goes back to the program's options for the tests that follow.
    vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kProgramOptions);
    CoUninitialize();
}

// The host's audio thread mixes while the main thread plays, changes and releases
// buffers (run under ThreadSanitizer to check the handoff).
TEST(SoundDevice, TheAudioThreadMixesWhileTheMainThreadChangesVoices) {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kDevice);
    LPDIRECTSOUND device = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound,
                               reinterpret_cast<LPVOID*>(&device)),
              S_OK);
    // Without a host device, everything set up so far is undone before skipping.
    if (device->Initialize(nullptr) != DS_OK) {
        device->Release();
        vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kProgramOptions);
        CoUninitialize();
        GTEST_SKIP() << "no host audio device (SDL_AUDIODRIVER=dummy gives one)";
    }
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    WAVEFORMATEX format = PcmFormat(22050, 1, 16);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY, 22050, 0,
                      &format};
    const DWORD start = GetTickCount();
    int round = 0;
    // Runs for about 300 ms of real time. Rounds alternate between looping and once-played
    // buffers.
    while (GetTickCount() - start < 300) {
        LPDIRECTSOUNDBUFFER buffers[8] = {};
        for (auto& buffer : buffers) {
            ASSERT_EQ(device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
            buffer->Play(0, 0, round % 2 ? DSBPLAY_LOOPING : 0);
        }
        for (int i = 0; i < 50; ++i) {
            for (auto& buffer : buffers) {
                // Volume stays between 0 and -2999, and frequency between 11025 and 25725 Hz.
                // Results are not checked: the test asks only that the threads run through
                // together.
                buffer->SetVolume(-(i * 37 % 3000));
                buffer->SetFrequency(11025 + i * 300);
                DWORD status, play;
                buffer->GetStatus(&status);
                buffer->GetCurrentPosition(&play, nullptr);
            }
            Sleep(1);
        }
        // The buffers are released while the audio thread may still be mixing them.
        for (auto& buffer : buffers) buffer->Release();
        ++round;
    }
    device->Release();
    vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kProgramOptions);
    CoUninitialize();
}

}  // namespace
}  // namespace sound_test
