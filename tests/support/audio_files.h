// Sound files for tests, written and decoded by tools nobody here wrote (sox, lame),
// and the means to compare decoded samples with theirs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mm/wave_format.h"

namespace vorn::test {

// Runs a tool to its end; fails the test (and returns false) when it does not exit 0.
bool RunTool(const std::vector<std::string>& argv);

// A wave file read whole: its format record and data chunk, in place in its bytes.
struct WaveFile {
    std::string bytes;
    std::size_t formatAt = 0, formatBytes = 0;
    std::size_t dataAt = 0, dataBytes = 0;
    bool ok = false;  // both chunks found

    WAVEFORMATEX* format() { return reinterpret_cast<WAVEFORMATEX*>(bytes.data() + formatAt); }
    BYTE* data() { return reinterpret_cast<BYTE*>(bytes.data() + dataAt); }
};
WaveFile ReadWave(const std::string& path);

// The 16-bit samples of a 16-bit PCM wave file (interleaved).
std::vector<std::int16_t> ReadPcm16(const std::string& path);
std::vector<std::int16_t> Samples16(const BYTE* bytes, std::size_t count);

// Mono samples counting up from 1, so that a frame's value tells its position.
std::vector<std::int16_t> RampSamples(int frames);

// A test signal written by sox: two tones gliding over the band and some noise, at
// the rate and channels given, 16-bit PCM.
bool WriteTestSignal(const std::string& path, int rate, int channels, double seconds);

// How two decodings of one sound agree: ours is searched for the place where the
// reference lines up best (its first sample at ours[offset], in frames, offsets from
// -maxShift to maxShift), then compared there sample by sample.
struct Agreement {
    long offset = 0;
    int maxDifference = 0;           // largest |ours - reference| over the overlap
    double rmsDifference = 0;        // root mean square of the differences
    double rmsReference = 0;         // of the reference
    std::size_t comparedFrames = 0;  // frames of the reference inside ours
};
Agreement Compare(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference,
                  int channels, long maxShift);

// Stretches of sound in a recording (a 44.1 kHz 16-bit stereo WAV file's bytes, as the
// capture sink writes them), separated by at least 50 ms in which the left channel
// stays within +-64.
struct SoundSegment {
    double start, end;  // seconds
    int crossings;      // rising zero crossings of the left channel
};
std::vector<SoundSegment> SoundSegments(const std::string& wave);

}  // namespace vorn::test
