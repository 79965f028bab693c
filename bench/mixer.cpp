// The mixer against SDL_mixer (which plays every sound at the output's rate, converted
// at load) and OpenAL Soft's loopback device (with pitch), mixing 1, 16, 64 and 255
// looping voices of mixed formats and frequencies into 44.1 kHz 16-bit stereo. Each is
// timed on its mixing thread's processor clock; the cost of an empty mix is taken off,
// so what is printed is the cost of one voice for one output frame. The machines are
// shared, so every count is measured in several rounds (all mixers in each, in turn)
// and each mixer's best round counts: other load only ever adds time. Also: linear
// against cubic interpolation (speed, and the error of a resampled sine), and the heap
// allocations of a mix and of Play/Stop/SetVolume.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/support/clocks.h"
#include "platform/dsound/dsound.h"
#include "platform/dsound/mixer.h"
#include "platform/testing/sound.h"
#include "sdk/files/path.h"
#include "sdk/sound/direct_sound.h"
#include "sdk/sound/sound.h"

// ---- heap allocations of this program's C++ code --------------------------------------
namespace {

using vorn::bench::ClockSeconds;
// Counts calls to the replaced operator new below. Readers take the difference of two loads around
// a stretch of work, so relaxed ordering is enough.
std::atomic<unsigned long> g_allocations{0};
}  // namespace
// Replaces the global allocator so that every scalar allocation is counted. A zero-size request
// asks malloc for 1 byte, because malloc(0) may return null, which would wrongly throw. On failure
// it throws std::bad_alloc, as operator new must.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
// The array form goes through the scalar form, so each array allocation is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
// Memory from operator new comes from malloc, so every delete form uses std::free; the sized forms
// ignore the size.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace {

using vorn::platform::Interpolation;
using vorn::platform::Mixer;
using vorn::platform::Voice;

constexpr int kOutputRate = 44100;
// Frames per Render or render call. It is also the buffer size SDL_mixer is opened with, so all
// three mixers work in periods of the same length.
constexpr int kPeriod = 1024;
// Each NsPerFrame call runs for at least this much thread CPU time. SDL_mixer is watched for twice
// this in wall time.
constexpr double kMeasureSeconds = 0.25;
constexpr int kRounds = 3;
// 255 is the most any row uses: Ours builds 255 voices and OpenAl generates 255 sources up front.
const int kVoiceCounts[] = {1, 16, 64, 255};

// The sounds: each format at a playing frequency of its own (SDL_mixer ignores that).
struct Kind {
    // `rate` is the rate the samples are made at, and `frequency` is the rate they are played at.
    // For example, {22050, 1, 16, 23000} plays 22050 Hz data at 23000 Hz, about 4.3% fast.
    int rate, channels, bits, frequency;
};
const Kind kKinds[] = {{44100, 2, 16, 44100}, {22050, 1, 16, 23000}, {11025, 1, 8, 11025},
                       {32000, 2, 16, 30000}, {22050, 2, 8, 22050},  {44100, 1, 16, 41000}};
constexpr int kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

// Makes one second of a sine at 0.4 of full scale, at 200 + 37*index + 50*channel Hz. For example,
// kind 1 is mono at 237 Hz, and kind 3's right channel is at 361 Hz. 16-bit samples are signed in
// native byte order; 8-bit samples are unsigned around 128. Kind 0 takes 44100*2*2 = 176400 bytes.
std::vector<std::uint8_t> MakeSound(const Kind& kind, int index) {
    const int frames = kind.rate;  // one second
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(frames) * kind.channels * kind.bits /
                                    8);
    std::size_t at = 0;
    for (int i = 0; i < frames; ++i) {
        for (int ch = 0; ch < kind.channels; ++ch) {
            const double value =
                0.4 * std::sin(2 * M_PI * (200.0 + 37 * index + 50 * ch) * i / kind.rate);
            if (kind.bits == 16) {
                const auto sample = static_cast<std::int16_t>(value * 32767);
                std::memcpy(&bytes[at], &sample, 2);
                at += 2;
            } else {
                bytes[at++] = static_cast<std::uint8_t>(128 + value * 127);
            }
        }
    }
    return bytes;
}

// Built once, on first use, and kept for the whole run. Ours' voices and the calls that load
// sounds read from these vectors, so they must not change after that.
std::vector<std::vector<std::uint8_t>>& Sounds() {
    static std::vector<std::vector<std::uint8_t>> sounds = [] {
        std::vector<std::vector<std::uint8_t>> made;
        for (int k = 0; k < kKindCount; ++k) made.push_back(MakeSound(kKinds[k], k));
        return made;
    }();
    return sounds;
}

// Runs `mix` (one period per call) for a while; processor ns per output frame.
template <class Mix>
double NsPerFrame(Mix mix) {
    // Three untimed periods first, so the first timed period does not carry the cost of warming
    // up.
    for (int i = 0; i < 3; ++i) mix();
    long periods = 0;
    const double start = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
    double now = start;
    // The clock is read once per 8 periods, which keeps the cost of reading it small against the
    // mixing.
    while (now - start < kMeasureSeconds) {
        for (int i = 0; i < 8; ++i) mix();
        periods += 8;
        now = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
    }
    // For example, 0.25 s over 800 periods gives 0.25e9 / (800*1024), about 305 ns per output
    // frame.
    return (now - start) * 1e9 / (static_cast<double>(periods) * kPeriod);
}

// ---- ours ---------------------------------------------------------------------------
class Ours {
public:
    // Registers all 255 looping voices once; Play only switches them on and off. The voices live
    // in unique_ptrs, so the addresses handed to the mixer stay put as m_voices grows.
    explicit Ours(Interpolation interpolation) {
        m_mixer.SetFormat({kOutputRate, 2, 16});
        m_mixer.SetInterpolation(interpolation);
        for (int i = 0; i < 255; ++i) {
            auto voice = std::make_unique<Voice>();
            const Kind& kind = kKinds[i % kKindCount];
            const auto& sound = Sounds()[i % kKindCount];
            voice->data = sound.data();
            // Frames are bytes over the bytes per frame. Kind 3 gives 128000 / (2*16/8) = 32000.
            voice->frames =
                static_cast<std::uint32_t>(sound.size() / (kind.channels * kind.bits / 8));
            voice->channels = kind.channels;
            voice->bits = kind.bits;
            voice->frequency = static_cast<std::uint32_t>(kind.frequency);
            voice->looping = true;
            float left, right;
            // The pans cycle over seven positions, from -1500 to 1500 in steps of 500.
            vorn::platform::PanGains(-300, (i % 7 - 3) * 500, left, right);
            voice->gainLeft = left;
            voice->gainRight = right;
            m_mixer.Add(voice.get());
            m_voices.push_back(std::move(voice));
        }
    }
    void Play(int count) {
        // The first `count` voices play and the rest are silent; a count of 0 gives the empty mix
        // that main takes off.
        for (int i = 0; i < 255; ++i) m_voices[i]->playing = i < count;
    }
    void Mix() { m_mixer.Render(m_out.data(), kPeriod); }
    Mixer& GetMixer() { return m_mixer; }

private:
    Mixer m_mixer;
    std::vector<std::unique_ptr<Voice>> m_voices;
    // One period of 16-bit stereo: 4 bytes per frame.
    std::vector<std::uint8_t> m_out = std::vector<std::uint8_t>(kPeriod * 4);
};

// ---- SDL_mixer: its mixing runs on SDL's audio thread (the disk driver writing to
// /dev/null as fast as it can); the post-mix hook reads that thread's clock. ---------
std::atomic<double> g_sdlSeconds{0};
std::atomic<long> g_sdlFrames{0};

// Called on SDL's audio thread after each mix. It stamps that thread's CPU clock and adds the
// frames just mixed: `length` is in bytes, 4 per 16-bit stereo frame.
void CountSdlMix(void*, Uint8*, int length) {
    g_sdlSeconds.store(ClockSeconds(CLOCK_THREAD_CPUTIME_ID));
    g_sdlFrames.fetch_add(length / 4);
}

// Wraps the samples in a minimal 44-byte PCM wave file so that SDL_mixer can load them. `put`
// writes values low byte first. The RIFF size is 36 plus the data size; the byte rate is rate
// times block, e.g. 22050*2 = 44100 for kind 1.
std::string WaveBytes(const Kind& kind, const std::vector<std::uint8_t>& data) {
    auto put = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
    };
    const int block = kind.channels * kind.bits / 8;
    std::string out = "RIFF";
    put(out, static_cast<std::uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    // The size of the fmt chunk (16), then format tag 1, plain PCM.
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, kind.channels, 2);
    put(out, kind.rate, 4);
    put(out, kind.rate * block, 4);
    put(out, block, 2);
    put(out, kind.bits, 2);
    out += "data";
    put(out, static_cast<std::uint32_t>(data.size()), 4);
    out.append(reinterpret_cast<const char*>(data.data()), data.size());
    return out;
}

class SdlMixer {
public:
    // The environment has to be set before SDL_Init, when the audio driver is chosen. A delay of 0
    // keeps the disk driver mixing without pause.
    bool Open() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        if (SDL_Init(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(kOutputRate, AUDIO_S16SYS, 2, kPeriod) != 0) return false;
        Mix_AllocateChannels(255);
        for (int k = 0; k < kKindCount; ++k) {
            const std::string wave = WaveBytes(kKinds[k], Sounds()[k]);
            m_chunks.push_back(
                Mix_LoadWAV_RW(SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size())), 1));
            if (!m_chunks.back()) return false;
        }
        Mix_SetPostMix(CountSdlMix, nullptr);
        return true;
    }
    // Restarts exactly `count` looping channels at volume 90 of 128. It waits 50 ms so that the
    // new set is being mixed, then reads the counters across 0.5 s of wall time. It returns 0 if
    // nothing was mixed; main's keepBest ignores that.
    double Measure(int count) {
        Mix_HaltChannel(-1);
        for (int i = 0; i < count; ++i) {
            Mix_PlayChannel(i, m_chunks[i % kKindCount], -1);
            Mix_Volume(i, 90);
        }
        SDL_Delay(50);
        const double seconds0 = g_sdlSeconds.load();
        const long frames0 = g_sdlFrames.load();
        SDL_Delay(static_cast<Uint32>(kMeasureSeconds * 1000 * 2));
        // Both stamps are the thread clock after a mix, so their difference is the CPU time of the
        // mixes between them.
        const double seconds = g_sdlSeconds.load() - seconds0;
        const long frames = g_sdlFrames.load() - frames0;
        return frames > 0 ? seconds * 1e9 / static_cast<double>(frames) : 0;
    }
    void Close() {
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : m_chunks) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    std::vector<Mix_Chunk*> m_chunks;
};

// ---- OpenAL Soft's loopback device ---------------------------------------------------
class OpenAl {
public:
    // Both loopback functions are looked up by name. The attributes ask for 44.1 kHz 16-bit stereo
    // and room for 255 sources of each channel count, so alGenSources(255) can succeed.
    bool Open() {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        m_render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!open || !m_render) return false;
        m_device = open(nullptr);
        if (!m_device) return false;
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_SHORT_SOFT,
                                     ALC_FREQUENCY,
                                     kOutputRate,
                                     ALC_MONO_SOURCES,
                                     255,
                                     ALC_STEREO_SOURCES,
                                     255,
                                     0};
        m_context = alcCreateContext(m_device, attributes);
        if (!m_context || !alcMakeContextCurrent(m_context)) return false;
        alGenBuffers(kKindCount, m_buffers);
        for (int k = 0; k < kKindCount; ++k) {
            const Kind& kind = kKinds[k];
            const ALenum format = kind.channels == 2
                                      ? (kind.bits == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                                      : (kind.bits == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
            alBufferData(m_buffers[k], format, Sounds()[k].data(),
                         static_cast<ALsizei>(Sounds()[k].size()), kind.rate);
        }
        alGenSources(255, m_sources);
        // OpenAL keeps the first error until it is read, so one check covers the buffer and source
        // calls above.
        return alGetError() == AL_NO_ERROR;
    }
    void Play(int count) {
        alSourceStopv(255, m_sources);
        for (int i = 0; i < count; ++i) {
            const Kind& kind = kKinds[i % kKindCount];
            // All sources were stopped just above, so their buffers can be rebound.
            alSourcei(m_sources[i], AL_BUFFER, static_cast<ALint>(m_buffers[i % kKindCount]));
            alSourcei(m_sources[i], AL_LOOPING, AL_TRUE);
            alSourcei(m_sources[i], AL_SOURCE_RELATIVE, AL_TRUE);
            // Pitch carries the playing frequency. For example, 23000/22050 is about 1.043.
            alSourcef(m_sources[i], AL_PITCH, static_cast<float>(kind.frequency) / kind.rate);
            alSourcef(m_sources[i], AL_GAIN, 0.7f);
            alSourcePlay(m_sources[i]);
        }
    }
    // Renders one period into m_out, 2 shorts per frame.
    void Mix() { m_render(m_device, m_out.data(), kPeriod); }
    void Close() {
        alDeleteSources(255, m_sources);
        alDeleteBuffers(kKindCount, m_buffers);
        // The context is made non-current before it is destroyed.
        alcMakeContextCurrent(nullptr);
        if (m_context) alcDestroyContext(m_context);
        if (m_device) alcCloseDevice(m_device);
    }

private:
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    LPALCRENDERSAMPLESSOFT m_render = nullptr;
    ALuint m_buffers[kKindCount] = {};
    ALuint m_sources[255] = {};
    std::vector<std::int16_t> m_out = std::vector<std::int16_t>(kPeriod * 2);
};

// The error of a 3 kHz sine at 22050 Hz resampled to 44100 Hz, in dB below the signal.
double ResamplingErrorDb(Interpolation interpolation) {
    Mixer mixer;
    mixer.SetFormat({kOutputRate, 2, 16});
    mixer.SetInterpolation(interpolation);
    // One second of a 3 kHz sine at 22050 Hz with amplitude 16000. 22050 frames at 22050 Hz last
    // 44100 output frames, so the 40000 frames rendered stay inside this non-looping sound.
    const int frames = 22050;
    std::vector<std::int16_t> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 3000.0 * i / 22050));
    Voice voice;
    voice.data = reinterpret_cast<const std::uint8_t*>(samples.data());
    voice.frames = frames;
    voice.channels = 1;
    voice.bits = 16;
    voice.frequency = 22050;
    voice.playing = true;
    mixer.Add(&voice);
    std::vector<std::int16_t> out(2 * 40000);
    mixer.Render(reinterpret_cast<std::uint8_t*>(out.data()), 40000);
    double error = 0, signal = 0;
    // The first 100 frames are skipped, leaving out the interpolator's start. Only the left
    // channel is compared with the ideal sine at the output rate. A result of -30 dB means the
    // error has 1/1000 of the signal's power.
    for (int i = 100; i < 40000; ++i) {
        const double ideal = 16000 * std::sin(2 * M_PI * 3000.0 * i / 44100);
        error += (out[2 * i] - ideal) * (out[2 * i] - ideal);
        signal += ideal * ideal;
    }
    return 10 * std::log10(error / signal);
}

// Allocations of 1000 mixes of 255 voices, and of 1000 Play/SetVolume/Stop through the
// buffer and through a CSound.
void CountAllocations(Ours& ours) {
    // All 255 voices play, so each counted mix does the most work.
    ours.Play(255);
    unsigned long before = g_allocations.load();
    for (int i = 0; i < 1000; ++i) ours.Mix();
    std::printf("heap allocations: %lu in 1000 mixes of 255 voices", g_allocations.load() - before);

    vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kNull);
    // mkdtemp fills in the Xs in place, so the name must be a writable array.
    char folder[] = "/tmp/bench_mixer_XXXXXX";
    if (!mkdtemp(folder)) return;
    const std::string wave = WaveBytes(kKinds[1], Sounds()[1]);
    const std::string path = std::string(folder) + "/effect.wav";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(wave.data(), 1, wave.size(), file);
        std::fclose(file);
    }
    // The file was just written into this folder, and below it is loaded by its relative name
    // after this base is set.
    SetBaseFolder((std::string(folder) + "/").c_str());
    {
        CDirectSound device;
        CSound sound;
        if (device.Initialize(nullptr, nullptr) == 0 && sound.LoadWaveFile("effect.wav") == 0) {
            LPDIRECTSOUNDBUFFER buffer = sound.GetBuffer();
            before = g_allocations.load();
            for (int i = 0; i < 1000; ++i) {
                buffer->Play(0, 0, DSBPLAY_LOOPING);
                // The volume changes on each pass, from 0 down to -999.
                buffer->SetVolume(-(i % 1000));
                buffer->Stop();
            }
            const unsigned long direct = g_allocations.load() - before;
            before = g_allocations.load();
            for (int i = 0; i < 1000; ++i) {
                sound.Play();
                sound.SetVolume(-(i % 1000));
                sound.Stop();
            }
            std::printf(", %lu in 1000 buffer Play/SetVolume/Stop, %lu in 1000 CSound ones\n",
                        direct, g_allocations.load() - before);
        } else {
            std::printf("\n(no sound device for the control counts)\n");
        }
        device.Terminate();
    }
    // The file goes first, because rmdir only removes an empty folder.
    std::remove(path.c_str());
    rmdir(folder);
}

}  // namespace

int main() {
    Ours linear(Interpolation::kLinear);
    Ours cubic(Interpolation::kCubic);
    SdlMixer sdl;
    // Each comparison mixer is optional. Its columns stay 0 when it fails to open.
    const bool haveSdl = sdl.Open();
    OpenAl openAl;
    const bool haveAl = openAl.Open();
    if (!haveSdl) std::printf("SDL_mixer: %s\n", SDL_GetError());
    if (!haveAl) std::printf("OpenAL Soft loopback device unavailable\n");

    struct Row {
        double linear, cubic, sdl, al;
    };
    // Measures every available mixer at one voice count, in turn, on this thread. SDL_mixer's time
    // is read from its own thread.
    auto measure = [&](int count) {
        Row row{};
        linear.Play(count);
        row.linear = NsPerFrame([&] { linear.Mix(); });
        cubic.Play(count);
        row.cubic = NsPerFrame([&] { cubic.Mix(); });
        if (haveSdl) row.sdl = sdl.Measure(count);
        if (haveAl) {
            openAl.Play(count);
            row.al = NsPerFrame([&] { openAl.Mix(); });
        }
        return row;
    };
    // Each mixer's best of the rounds for no voices and for each count.
    constexpr int kCounts = sizeof(kVoiceCounts) / sizeof(kVoiceCounts[0]);
    // best[0] holds the empty mix; best[i] holds kVoiceCounts[i - 1].
    Row best[kCounts + 1] = {};
    const auto keepBest = [](double& kept, double measured) {
        // The smallest positive time is kept, since other load only adds time. Zeros, from a mixer
        // that is missing or mixed nothing, never replace a kept value.
        if (measured > 0 && (kept <= 0 || measured < kept)) kept = measured;
    };
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i <= kCounts; ++i) {
            const Row row = measure(i == 0 ? 0 : kVoiceCounts[i - 1]);
            keepBest(best[i].linear, row.linear);
            keepBest(best[i].cubic, row.cubic);
            keepBest(best[i].sdl, row.sdl);
            keepBest(best[i].al, row.al);
        }
    }
    const Row& empty = best[0];
    std::printf(
        "mixing into %d Hz 16-bit stereo; ns per voice per output frame (empty mix "
        "taken off: ours %.1f, SDL_mixer %.1f, OpenAL %.1f ns per frame)\n",
        kOutputRate, empty.linear, empty.sdl, empty.al);
    std::printf("%6s %10s %10s %10s %10s %12s %14s %14s\n", "voices", "linear", "cubic",
                "SDL_mixer", "OpenAL", "ours' share", "SDL_mixer/ours", "OpenAL/ours");
    for (int i = 1; i <= kCounts; ++i) {
        const int count = kVoiceCounts[i - 1];
        const Row& row = best[i];
        // Per-voice cost with the empty mix taken off. For example, 500 ns per frame at 16 voices
        // over an empty 20 ns gives 30 ns.
        const double ours = (row.linear - empty.linear) / count;
        const double cubicVoice = (row.cubic - empty.cubic) / count;
        const double sdlVoice = (row.sdl - empty.sdl) / count;
        const double alVoice = (row.al - empty.al) / count;
        // The share is ns per frame times 44100 frames per second, over 1e9 ns, as a percent. For
        // example, 200 ns gives 0.88% of one processor.
        std::printf("%6d %10.2f %10.2f %10.2f %10.2f %11.2f%% %13.2fx %13.2fx\n", count, ours,
                    cubicVoice, sdlVoice, alVoice, row.linear * kOutputRate / 1e7, sdlVoice / ours,
                    alVoice / ours);
    }
    std::printf("resampling error of a 3 kHz sine from 22050 Hz: linear %.1f dB, cubic %.1f dB\n",
                ResamplingErrorDb(Interpolation::kLinear),
                ResamplingErrorDb(Interpolation::kCubic));
    // Uses `linear`, whose mixer and voices are still set up from the rows above.
    CountAllocations(linear);
    if (haveAl) openAl.Close();
    if (haveSdl) sdl.Close();
    return 0;
}
