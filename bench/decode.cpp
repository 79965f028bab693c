// Load-time decoding of a 3-minute sound: an MP3 and an IMA ADPCM wave file through
// the converter (CAcm over the audio compression manager), against mpg123's and
// libsndfile's own decoding of the same bytes in memory, in the same run. The files
// are written at start by sox and lame (they take a while to encode).
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/acm.h"
#include "support/measuring_reporter.h"

namespace {

// The encoded files stay in memory for the whole run. The three offsets come from walking the
// wave's chunks: the two "At" fields point just past the 8-byte headers of the "fmt " and "data"
// chunks, and zero means that chunk was not found.
struct Sources {
    std::vector<BYTE> mp3;
    std::vector<BYTE> wave;  // IMA ADPCM
    std::size_t waveFormatAt = 0, waveDataAt = 0, waveDataBytes = 0;
};
Sources g_sources;

// If the file cannot be opened, the two stream iterators compare equal at once and the result is
// an empty vector.
std::vector<BYTE> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes a unique folder, then synthesizes 180 s of 44.1 kHz 16-bit stereo, encodes it as 192 kbps
// MP3 and as IMA ADPCM, and reads both into memory. The folder is removed whether or not the
// commands succeeded.
bool MakeSources() {
    char folder[] = "/tmp/vorn-bench-decode-XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string dir = folder;
    const std::string make =
        "sox -D -n -r 44100 -c 2 -b 16 " + dir +
        "/source.wav synth 180 sine 200-3000 sine 1500-300 synth 180 pinknoise mix gain -4 && "
        "lame --quiet -b 192 " +
        dir + "/source.wav " + dir +
        "/sound.mp3 && "
        "sox -D " +
        dir + "/source.wav -e ima-adpcm " + dir + "/sound.wav";
    // The shell chain is joined by &&, so it stops at the first failing command, and any failure
    // gives a nonzero status.
    const bool made = std::system(make.c_str()) == 0;
    if (made) {
        g_sources.mp3 = ReadFile(dir + "/sound.mp3");
        g_sources.wave = ReadFile(dir + "/sound.wav");
    }
    std::filesystem::remove_all(dir);
    if (!made) return false;
    // The chunks of the wave file (a plain walk: the file is our own).
    const std::vector<BYTE>& w = g_sources.wave;
    // The walk starts at 12, past the RIFF header. Each chunk is an 8-byte id and size, then a
    // body padded to even length, and the loop stops when fewer than 8 bytes remain.
    for (std::size_t at = 12; at + 8 <= w.size();) {
        DWORD size;
        std::memcpy(&size, &w[at + 4], 4);
        if (std::memcmp(&w[at], "fmt ", 4) == 0) g_sources.waveFormatAt = at + 8;
        if (std::memcmp(&w[at], "data", 4) == 0) {
            g_sources.waveDataAt = at + 8;
            // The cap keeps a declared size larger than the remaining bytes from reaching past the
            // vector's end.
            g_sources.waveDataBytes = std::min<std::size_t>(size, w.size() - at - 8);
        }
        // For example, a chunk at 36 of size 4 moves to 48, and one of size 5 moves to 50 because
        // of its pad byte.
        at += 8 + size + (size & 1);
    }
    return g_sources.waveFormatAt && g_sources.waveDataAt;
}

// Each iteration builds a fresh CAcm, opens it on the input, allocates the size it reports and
// converts, so opening and allocation are timed too. The MP3 is passed whole; the wave passes its
// format header and data region separately.
void ThroughConverter(benchmark::State& state, bool mp3) {
    std::vector<BYTE>& file = mp3 ? g_sources.mp3 : g_sources.wave;
    std::size_t decoded = 0;
    for (auto _ : state) {
        CAcm acm;
        const int opened =
            mp3 ? acm.Open(file.data(), static_cast<DWORD>(file.size()))
                : acm.Open(reinterpret_cast<LPWAVEFORMATEX>(&file[g_sources.waveFormatAt]),
                           &file[g_sources.waveDataAt],
                           static_cast<DWORD>(g_sources.waveDataBytes));
        if (opened != 0) {
            state.SkipWithError("the converter did not open");
            return;
        }
        // decoded keeps the last iteration's output size, which SetBytesProcessed scales by the
        // iteration count.
        std::vector<BYTE> pcm(acm.GetDestSize());
        if (acm.Convert(pcm.data()) != 0) state.SkipWithError("the conversion failed");
        decoded = pcm.size();
        // DoNotOptimize keeps the decoded buffer from being treated as unused.
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * decoded));
}

// mpg123 as its documentation shows it: a feed handle, the whole file fed, the
// samples read out into a buffer that grows.
void Mpg123Itself(benchmark::State& state) {
    // mpg123_init runs once, before any handle is made.
    mpg123_init();
    std::size_t decoded = 0;
    for (auto _ : state) {
        mpg123_handle* handle = mpg123_new(nullptr, nullptr);
        mpg123_param(handle, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
        // All input is fed before any read, so the loop below only decodes.
        mpg123_open_feed(handle);
        mpg123_feed(handle, g_sources.mp3.data(), g_sources.mp3.size());
        std::vector<BYTE> pcm(1 << 20);
        std::size_t used = 0;
        for (;;) {
            // This keeps at least 64 KiB free for every read. For example, with 1,048,576 bytes
            // and 1,000,000 used, 48,576 are free, so the buffer doubles to 2,097,152.
            if (pcm.size() - used < 65536) pcm.resize(pcm.size() * 2);
            std::size_t done = 0;
            const int result = mpg123_read(handle, pcm.data() + used, pcm.size() - used, &done);
            used += done;
            // In feed mode, reading ends on the first result other than OK or NEW_FORMAT, normally
            // MPG123_NEED_MORE once the fed bytes run out. Bytes from that final call are already
            // counted.
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
        }
        mpg123_delete(handle);
        decoded = used;
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * decoded));
}

// libsndfile as its documentation shows it: the file's bytes through virtual I/O,
// read as 16-bit samples into a buffer of the frame count it reports.
struct Memory {
    // bytes points at g_sources.wave; at is the position that all the callbacks share.
    const std::vector<BYTE>* bytes;
    sf_count_t at = 0;
};
sf_count_t Length(void* m) {
    return static_cast<sf_count_t>(static_cast<Memory*>(m)->bytes->size());
}
sf_count_t Tell(void* m) { return static_cast<Memory*>(m)->at; }
sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
// The new position is clamped to the file. For example, on 1000 bytes, SEEK_END with -8 gives 992,
// and any seek beyond the end gives 1000.
sf_count_t Seek(sf_count_t offset, int whence, void* m) {
    Memory& memory = *static_cast<Memory*>(m);
    const sf_count_t base = whence == SEEK_CUR ? memory.at : whence == SEEK_END ? Length(m) : 0;
    return memory.at = std::clamp<sf_count_t>(base + offset, 0, Length(m));
}
// Read copies at most what remains, so at the end it returns 0.
sf_count_t Read(void* out, sf_count_t count, void* m) {
    Memory& memory = *static_cast<Memory*>(m);
    const sf_count_t n = std::min(count, Length(m) - memory.at);
    std::memcpy(out, memory.bytes->data() + memory.at, static_cast<std::size_t>(n));
    memory.at += n;
    return n;
}

void SndfileItself(benchmark::State& state) {
    // The callbacks must appear in the field order of SF_VIRTUAL_IO: length, seek, read, write,
    // tell.
    SF_VIRTUAL_IO io = {&Length, &Seek, &Read, &Write, &Tell};
    std::size_t decoded = 0;
    for (auto _ : state) {
        // A fresh Memory makes each open start at position 0.
        Memory memory{&g_sources.wave};
        SF_INFO info{};
        SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &memory);
        if (!sound) {
            state.SkipWithError("libsndfile did not open the file");
            return;
        }
        std::vector<short> pcm(static_cast<std::size_t>(info.frames) * info.channels);
        // decoded counts the frames actually read, times channels, times 2 bytes a sample.
        decoded = static_cast<std::size_t>(sf_readf_short(sound, pcm.data(), info.frames)) *
                  info.channels * 2;
        sf_close(sound);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * decoded));
}

}  // namespace

// Each benchmark runs for at least 2 seconds; a ratio below compares the first pair, and another
// the second.
BENCHMARK_CAPTURE(ThroughConverter, Mp3, true)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Mpg123Itself)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_CAPTURE(ThroughConverter, ImaAdpcm, false)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(SndfileItself)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv) {
    // Initialize runs first so that benchmark flags are parsed before the slow encoding.
    benchmark::Initialize(&argc, argv);
    std::printf("encoding a 3-minute sound with lame and sox...\n");
    if (!MakeSources()) {
        std::fprintf(stderr, "sox and lame are needed to make the sounds\n");
        return 1;
    }
    MeasuringReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Processor time: both sides run on this thread, and the machine may be busy.
    auto find = [&](const std::string& prefix) -> const Measured* {
        // The first run whose name begins with the prefix is taken; the trailing slash in each
        // prefix keeps apart names that share a stem.
        for (const auto& [name, measured] : reporter.All())
            if (name.rfind(prefix, 0) == 0) return &measured;
        return nullptr;
    };
    auto ratio = [&](const char* what, const std::string& ours, const std::string& theirs) {
        const Measured* a = find(ours);
        const Measured* b = find(theirs);
        // A ratio is printed only when both runs were found and the denominator is nonzero; for
        // example, 0.55 s against 0.50 s prints 1.10x.
        if (a && b && b->cpuSeconds > 0)
            std::printf("%s: %.2fx the processor time (goal: at most 1.10x)\n", what,
                        a->cpuSeconds / b->cpuSeconds);
    };
    ratio("3-minute MP3, CAcm / mpg123 itself", "ThroughConverter/Mp3/", "Mpg123Itself/");
    ratio("3-minute IMA ADPCM, CAcm / libsndfile itself", "ThroughConverter/ImaAdpcm/",
          "SndfileItself/");
    benchmark::Shutdown();
    return 0;
}
