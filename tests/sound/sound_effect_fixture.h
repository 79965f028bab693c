// A sound device on the capture sink and the virtual clock, a base folder for the files
// a test writes, and wave files built byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/path.h"
#include "frame/error_log.h"
#include "platform/testing/testing.h"
#include "sound/direct_sound.h"
#include "sound/sound.h"
#include "support/test_support.h"

namespace sound_test {

// Appends the lowest `bytes` bytes of value, least significant first, and drops the higher bits;
// PutLe(out, 0x1234, 2) appends 0x34 then 0x12.
inline void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// Builds a chunk from exactly four characters of id, the body size as a 32-bit little-endian
// value, the body, and a zero pad byte when the size is odd. The size field leaves out the pad, so
// a 3-byte body gives size 3 and 12 bytes in all.
inline std::string Chunk(const char* id, const std::string& body) {
    std::string out(id, 4);
    PutLe(out, static_cast<std::uint32_t>(body.size()), 4);
    out += body;
    if (body.size() % 2) out.push_back('\0');
    return out;
}

// Writes the 16-byte fmt body: tag, channels, rate, bytes per second, block align and bits. A
// negative blockAlign is derived as channels*bits/8, so stereo 16-bit at 22050 Hz gives 4 and
// 88200. Passing it explicitly lets a test write headers that disagree with themselves.
inline std::string FormatBody(int tag, int channels, int rate, int bits, int blockAlign = -1) {
    if (blockAlign < 0) blockAlign = channels * bits / 8;
    std::string body;
    PutLe(body, tag, 2);
    PutLe(body, channels, 2);
    PutLe(body, rate, 4);
    PutLe(body, rate * blockAlign, 4);
    PutLe(body, blockAlign, 2);
    PutLe(body, bits, 2);
    return body;
}

// The RIFF size counts "WAVE" as well, so it is 4 plus the length of the chunks.
inline std::string Riff(const std::string& chunks) {
    return Chunk("RIFF", "WAVE" + chunks);
}

// A PCM wave file of the given sample bytes.
inline std::string PcmWave(int channels, int rate, int bits, const std::string& samples) {
    // Tag 1 is PCM, and the fmt chunk always comes before the data chunk.
    return Riff(Chunk("fmt ", FormatBody(1, channels, rate, bits)) + Chunk("data", samples));
}

// Takes each sample's two bytes in host order, which is the file's order on a little-endian host.
inline std::string Samples16(const std::vector<std::int16_t>& samples) {
    return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

class SoundEffectTest : public ::testing::Test {
protected:
    // The trailing slash lets plain names such as "sound.wav" resolve inside the temporary folder.
    // The clock and the capture sink are chosen before any device starts.
    void SetUp() override {
        SetBaseFolder((m_folder.path() + "/").c_str());
        vorn::testing::UseVirtualClock(1000);
        vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kCapture);
    }

    // Faults are cleared first so that Terminate cannot hit one. The captured audio is then
    // drained, and the output and clock go back in the reverse order of SetUp.
    void TearDown() override {
        vorn::testing::ClearFaults();
        m_device.Terminate();
        vorn::testing::TakeCapturedAudio();
        vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kProgramOptions);
        vorn::testing::UseRealClock();
    }

    // The device with an output in the format code, recording from now on.
    void StartDevice(int code = CDirectSound::kSystemFormat) {
        // The captured audio is drained after Initialize, so a test's first Run sees only what
        // plays afterwards. ASSERT_EQ here returns from this helper only, not from the calling
        // test.
        m_device.SetPrimaryFormat(code);
        ASSERT_EQ(m_device.Initialize(nullptr, nullptr), 0);
        vorn::testing::TakeCapturedAudio();
    }

    void WriteFile(const std::string& name, const std::string& bytes) {
        vorn::test::WriteHostFile(m_folder.file(name), bytes);
    }

    // Each call takes what was captured, so successive calls return separate stretches of output.
    static vorn::testing::CapturedAudio Run(DWORD ms) {
        vorn::testing::AdvanceClock(ms);
        vorn::testing::PumpAudio();
        return vorn::testing::TakeCapturedAudio();
    }

    // The bytes a sound's buffer holds.
    static std::string BufferBytes(CSound& sound) {
        // DSBLOCK_ENTIREBUFFER ignores the offset and size and returns the whole buffer as one
        // region. The copy is made before Unlock.
        LPVOID first = nullptr;
        DWORD bytes = 0;
        EXPECT_EQ(sound.GetBuffer()->Lock(0, 0, &first, &bytes, nullptr, nullptr,
                                          DSBLOCK_ENTIREBUFFER),
                  DS_OK);
        std::string copy(static_cast<const char*>(first), bytes);
        sound.GetBuffer()->Unlock(first, bytes, nullptr, 0);
        return copy;
    }

    static DWORD Status(CSound& sound) {
        DWORD status = 0;
        EXPECT_EQ(sound.GetBuffer()->GetStatus(&status), DS_OK);
        return status;
    }

    // Returns the play cursor in bytes, not frames: 441 frames of 16-bit mono read as 882.
    static DWORD PlayPosition(CSound& sound) {
        DWORD play = 0;
        EXPECT_EQ(sound.GetBuffer()->GetCurrentPosition(&play, nullptr), DS_OK);
        return play;
    }

    // Declared before the device, so it is destroyed after it.
    vorn::test::TempDir m_folder;
    CDirectSound m_device;
};

}  // namespace sound_test
