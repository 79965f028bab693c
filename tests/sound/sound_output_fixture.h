// A sound device object on the capture sink and the virtual clock: tests play buffers,
// move the clock and read back exactly what the output made.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/testing/testing.h"

namespace sound_test {

inline WAVEFORMATEX PcmFormat(DWORD rate, WORD channels, WORD bits) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Samples as bytes of the given width (16-bit values little-endian; 8-bit ones are
// taken as unsigned bytes already).
inline std::vector<std::uint8_t> Bytes16(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// A sine of the frequency, `frames` long, at the rate, amplitude 0.5.
inline std::vector<std::int16_t> Sine(double hz, int rate, int frames) {
    std::vector<std::int16_t> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(16384 * std::sin(2 * M_PI * hz * i / rate));
    return samples;
}

// Sign changes from negative to non-negative in one channel of the capture.
inline int RisingCrossings(const vorn::testing::CapturedAudio& audio, int channel) {
    int count = 0;
    for (std::size_t i = 1; i < audio.Frames(); ++i)
        if (audio.Sample(i - 1, channel) < 0 && audio.Sample(i, channel) >= 0) ++count;
    return count;
}

class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        vorn::testing::UseVirtualClock(1000);
        vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kCapture);
        ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound,
                                   reinterpret_cast<LPVOID*>(&m_device)),
                  S_OK);
        ASSERT_EQ(m_device->Initialize(nullptr), DS_OK);
        ASSERT_EQ(m_device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        vorn::testing::TakeCapturedAudio();
    }

    void TearDown() override {
        for (LPDIRECTSOUNDBUFFER buffer : m_buffers) buffer->Release();
        if (m_primary) m_primary->Release();
        if (m_device) m_device->Release();
        vorn::testing::TakeCapturedAudio();
        vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kProgramOptions);
        vorn::testing::UseRealClock();
        vorn::testing::ClearFaults();
        CoUninitialize();
    }

    // The output's format, through the primary buffer.
    void SetOutput(DWORD rate, WORD channels, WORD bits) {
        if (!m_primary) {
            DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
            ASSERT_EQ(m_device->CreateSoundBuffer(&desc, &m_primary, nullptr), DS_OK);
        }
        const WAVEFORMATEX format = PcmFormat(rate, channels, bits);
        ASSERT_EQ(m_primary->SetFormat(&format), DS_OK);
        vorn::testing::TakeCapturedAudio();
    }

    // A buffer holding the bytes, with every control; the fixture releases it.
    LPDIRECTSOUNDBUFFER MakeBuffer(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& bytes) {
        WAVEFORMATEX copy = format;
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC),
                          DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY,
                          static_cast<DWORD>(bytes.size()), 0, &copy};
        LPDIRECTSOUNDBUFFER buffer = nullptr;
        EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (!buffer) return nullptr;
        Write(buffer, bytes);
        m_buffers.push_back(buffer);
        return buffer;
    }

    static void Write(LPDIRECTSOUNDBUFFER buffer, const std::vector<std::uint8_t>& bytes) {
        LPVOID first = nullptr;
        DWORD firstBytes = 0;
        ASSERT_EQ(buffer->Lock(0, static_cast<DWORD>(bytes.size()), &first, &firstBytes, nullptr,
                               nullptr, 0),
                  DS_OK);
        std::memcpy(first, bytes.data(), firstBytes);
        ASSERT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), DS_OK);
    }

    // Moves the clock and returns what the output made meanwhile.
    static vorn::testing::CapturedAudio Run(DWORD ms) {
        vorn::testing::AdvanceClock(ms);
        vorn::testing::PumpAudio();
        return vorn::testing::TakeCapturedAudio();
    }

    static DWORD Status(LPDIRECTSOUNDBUFFER buffer) {
        DWORD status = 0;
        EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
        return status;
    }

    static DWORD PlayPosition(LPDIRECTSOUNDBUFFER buffer) {
        DWORD play = 0;
        EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
        return play;
    }

    LPDIRECTSOUND m_device = nullptr;
    LPDIRECTSOUNDBUFFER m_primary = nullptr;
    std::vector<LPDIRECTSOUNDBUFFER> m_buffers;
};

}  // namespace sound_test
