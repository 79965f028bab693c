// Sound files for tests, from sox and lame.
#include "support/audio_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "support/child_process.h"
#include "support/test_support.h"

namespace vorn::test {

// Runs a tool and records a test failure with the command line and its stderr when it exits
// nonzero. A name without a slash is looked up in PATH, or in "/usr/bin:/bin" when PATH is unset.
// The first folder where the file is executable wins; if none is, the bare name goes to RunChild.
// argv must not be empty.
bool RunTool(const std::vector<std::string>& argv) {
    // Tools are looked up on the PATH.
    std::vector<std::string> command = argv;
    if (command[0].find('/') == std::string::npos) {
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "/usr/bin:/bin";
        // The `<=` also tries an empty last entry after a trailing colon. PATH "/a:/b" tries
        // "/a/sox", then "/b/sox", and at = size + 1 ends the loop.
        for (std::size_t at = 0; at <= folders.size();) {
            std::size_t end = folders.find(':', at);
            if (end == std::string::npos) end = folders.size();
            const std::string candidate = folders.substr(at, end - at) + "/" + argv[0];
            if (access(candidate.c_str(), X_OK) == 0) {
                command[0] = candidate;
                break;
            }
            at = end + 1;
        }
    }
    const ChildResult result = RunChild(command);
    std::string line;
    // The message shows the command as it was given, before the PATH lookup.
    for (const auto& a : argv) line += a + " ";
    EXPECT_EQ(result.exitCode, 0) << line << "\n" << result.err;
    return result.exitCode == 0;
}

namespace {
// Reads 4 bytes little-endian starting at `at`, from the highest byte down; bytes 10 00 00 00 give
// 16. The caller must make sure at + 4 does not pass the end.
std::uint32_t Le32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}
}  // namespace

// Walks the chunks after the 12-byte header and records where fmt and data start. Each size is
// clamped to what the file holds. The walk steps over the pad byte of an odd size. A later chunk
// with the same id replaces an earlier one. ok is true only when both chunks were found; the bytes
// are kept either way.
WaveFile ReadWave(const std::string& path) {
    WaveFile wave;
    wave.bytes = ReadHostFile(path);
    const std::string& b = wave.bytes;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return wave;
    bool format = false, data = false;
    // A chunk that claims to run past the end moves `at` beyond the file and ends the walk.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = Le32(b, at + 4);
        const std::size_t body = at + 8;
        const std::size_t present = std::min<std::size_t>(size, b.size() - body);
        if (b.compare(at, 4, "fmt ") == 0) {
            wave.formatAt = body;
            wave.formatBytes = present;
            format = true;
        } else if (b.compare(at, 4, "data") == 0) {
            wave.dataAt = body;
            wave.dataBytes = present;
            data = true;
        }
        at = body + size + (size & 1);
    }
    wave.ok = format && data;
    return wave;
}

// Counts up from 1, so each frame's value tells its position.
std::vector<std::int16_t> RampSamples(int frames) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i + 1);
    return samples;
}

std::vector<std::int16_t> Samples16(const BYTE* bytes, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    // A count of 0 never touches bytes.
    if (count) std::memcpy(samples.data(), bytes, count * 2);
    return samples;
}

std::vector<std::int16_t> ReadPcm16(const std::string& path) {
    WaveFile wave = ReadWave(path);
    EXPECT_TRUE(wave.ok) << path;
    if (!wave.ok) return {};
    EXPECT_EQ(wave.format()->wBitsPerSample, 16) << path;
    // When the file is not 16-bit, the failure is recorded but the data is still read as 16-bit
    // samples.
    return Samples16(wave.data(), wave.dataBytes / 2);
}

bool WriteTestSignal(const std::string& path, int rate, int channels, double seconds) {
    const std::string length = std::to_string(seconds);
    // -D turns off dithering. The tone is two sine sweeps (200 to 3000 Hz and 1500 to 300 Hz)
    // mixed with pink noise, lowered by 4 dB, at 16 bits.
    return RunTool({"sox",
                    "-D",
                    "-n",
                    "-r",
                    std::to_string(rate),
                    "-c",
                    std::to_string(channels),
                    "-b",
                    "16",
                    path,
                    "synth",
                    length,
                    "sine",
                    "200-3000",
                    "sine",
                    "1500-300",
                    "synth",
                    length,
                    "pinknoise",
                    "mix",
                    "gain",
                    "-4"});
}

// First tries every offset from -maxShift to maxShift on a probe of at most 4096 frames a quarter
// of the way into the reference, and keeps the offset with the least squared error (the first one
// on ties). Then it compares every overlapping frame at that offset. For 11025 reference frames
// the probe starts at 2756 and is 4096 frames long.
Agreement Compare(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference,
                  int channels, long maxShift) {
    const long oursFrames = static_cast<long>(ours.size()) / channels;
    const long refFrames = static_cast<long>(reference.size()) / channels;
    // The offset where the two agree best on a stretch from the reference's middle.
    const long probeAt = refFrames / 4;
    const long probeFrames = std::min<long>(4096, refFrames / 2);
    Agreement best;
    double bestError = INFINITY;
    for (long offset = -maxShift; offset <= maxShift; ++offset) {
        // Offsets that would read outside ours are skipped; if all are skipped, best keeps its
        // initial offset.
        if (probeAt + offset < 0 || probeAt + offset + probeFrames > oursFrames) continue;
        double error = 0;
        for (long f = 0; f < probeFrames * channels; ++f) {
            const double d =
                ours[(probeAt + offset) * channels + f] - reference[probeAt * channels + f];
            error += d * d;
        }
        if (error < bestError) {
            bestError = error;
            best.offset = offset;
        }
    }
    double diff2 = 0, ref2 = 0;
    // f starts where f + offset is at least 0 and stops at the end of either side.
    for (long f = std::max<long>(0, -best.offset); f < refFrames; ++f) {
        const long o = f + best.offset;
        if (o >= oursFrames) break;
        for (int c = 0; c < channels; ++c) {
            const int r = reference[f * channels + c];
            const int d = ours[o * channels + c] - r;
            best.maxDifference = std::max(best.maxDifference, std::abs(d));
            diff2 += double(d) * d;
            ref2 += double(r) * r;
        }
        ++best.comparedFrames;
    }
    // n is at least 1, so an empty comparison gives zero RMS values rather than a division by
    // zero.
    const double n = std::max<double>(1, double(best.comparedFrames) * channels);
    best.rmsDifference = std::sqrt(diff2 / n);
    best.rmsReference = std::sqrt(ref2 / n);
    return best;
}

// Reads the file as a 44-byte header followed by 4-byte frames at 44100 Hz, and looks only at the
// first sample of each frame. A frame is loud when its magnitude is above 64. A stretch opens on a
// loud frame after more than 2205 quiet ones and is reported when 2205 quiet frames follow it,
// ending at its last loud frame. A stretch still loud at the end of the file is not reported.
std::vector<SoundSegment> SoundSegments(const std::string& wave) {
    constexpr std::size_t kQuietFrames = 2205;  // 50 ms
    const std::size_t frames = wave.size() < 44 ? 0 : (wave.size() - 44) / 4;
    auto left = [&wave](std::size_t frame) {
        std::int16_t value;
        std::memcpy(&value, wave.data() + 44 + 4 * frame, 2);
        return static_cast<int>(value);
    };
    std::vector<SoundSegment> segments;
    // quiet starts far above the threshold, so the first loud frame opens a stretch.
    std::size_t quiet = 1 << 20, begin = 0;
    int crossings = 0;
    for (std::size_t i = 1; i < frames; ++i) {
        const bool loud = std::abs(left(i)) > 64;
        if (loud) {
            if (quiet > kQuietFrames) {
                begin = i;
                crossings = 0;
            }
            quiet = 0;
        } else {
            ++quiet;
        }
        // The count restarts when a stretch opens and also includes crossings in its quiet tail.
        if (left(i - 1) < 0 && left(i) >= 0) ++crossings;
        if (quiet == kQuietFrames && i > kQuietFrames)
            segments.push_back({begin / 44100.0, (i - kQuietFrames) / 44100.0, crossings});
    }
    return segments;
}

}  // namespace vorn::test
