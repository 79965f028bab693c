// The three audio sinks and the choice between them.
#include "platform/host/audio_sink.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/kernel/millisecond_clock.h"

namespace vorn::host {
namespace {

// Longest stretch of audio a clocked sink makes up in one pull; at 44100 Hz that is 441000 frames.
constexpr int kMaxCatchUpSeconds = 10;

std::atomic<AudioSinkChoice> g_choice{AudioSinkChoice::kProgramOptions};
// Loaded once per block a capture sink makes, so a new recorder takes effect from the next block;
// null means none.
std::atomic<CaptureRecorder> g_recorder{nullptr};

class ClockedSink;
// Only the most recently opened clocked sink; PullAudioSink advances it.
ClockedSink* g_openClockedSink = nullptr;           // main thread: pulled by the event pump too
// Decremented before use, so the first sink gets 0xFFFFFFFF and the next 0xFFFFFFFE; a closed sink
// reports 0 instead.
std::atomic<std::uint32_t> g_lastClockedSinkId{0};  // ids count down from the top
constexpr int kScratchFrames = 1024;

// Low byte first: PutLe(at, 0x1234, 2) stores 0x34 then 0x12.
void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A WAV file written as the stream is made; the sizes are filled in at the end.
class WaveWriter {
public:
    // Writes a header with zero sizes at once so the samples start at byte 44; End rewrites it
    // with the real sizes.
    bool Begin(const std::string& path, const AudioFormat& format) {
        m_file = std::fopen(path.c_str(), "wb");
        if (!m_file) {
            std::fprintf(stderr, "audio: cannot write %s\n", path.c_str());
            return false;
        }
        m_format = format;
        m_dataBytes = 0;
        std::uint8_t header[44] = {};
        FillHeader(header);
        std::fwrite(header, 1, sizeof header, m_file);
        return true;
    }
    void Write(const std::uint8_t* bytes, std::size_t count) {
        if (!m_file) return;
        std::fwrite(bytes, 1, count, m_file);
        // Counted for the header's two size fields.
        m_dataBytes += static_cast<std::uint32_t>(count);
    }
    void End() {
        if (!m_file) return;
        std::uint8_t header[44] = {};
        FillHeader(header);
        // Rewinds to overwrite the placeholder header before closing.
        std::fseek(m_file, 0, SEEK_SET);
        std::fwrite(header, 1, sizeof header, m_file);
        std::fclose(m_file);
        m_file = nullptr;
    }

private:
    void FillHeader(std::uint8_t* h) const {
        const int frameBytes = m_format.FrameBytes();
        const auto tag = [](std::uint8_t* at, const char(&text)[5]) { std::copy_n(text, 4, at); };
        tag(h, "RIFF");
        // The RIFF size excludes the first 8 bytes: the 36 header bytes after them plus the data.
        PutLe(h + 4, 36 + m_dataBytes, 4);
        tag(h + 8, "WAVE");
        tag(h + 12, "fmt ");
        PutLe(h + 16, 16, 4);
        // A 16-byte fmt chunk with format tag 1, uncompressed PCM.
        PutLe(h + 20, 1, 2);
        PutLe(h + 22, static_cast<std::uint32_t>(m_format.channels), 2);
        PutLe(h + 24, static_cast<std::uint32_t>(m_format.rate), 4);
        // Byte rate and block align: 44100 Hz stereo 16-bit has 4-byte frames, giving 176400 bytes
        // per second.
        PutLe(h + 28, static_cast<std::uint32_t>(m_format.rate * frameBytes), 4);
        PutLe(h + 32, static_cast<std::uint32_t>(frameBytes), 2);
        PutLe(h + 34, static_cast<std::uint32_t>(m_format.bits), 2);
        tag(h + 36, "data");
        PutLe(h + 40, m_dataBytes, 4);
    }

    std::FILE* m_file = nullptr;
    AudioFormat m_format;
    std::uint32_t m_dataBytes = 0;
};

// The null and capture sinks: the stream is made on the pulling thread, as much of it
// as the clock says is due.
class ClockedSink final : public AudioSink {
public:
    ClockedSink(std::string path, bool recordForTests)
        : m_path(std::move(path)), m_recordForTests(recordForTests), m_id(--g_lastClockedSinkId) {}
    ~ClockedSink() override { Close(); }

    // Opening first closes, finishing any file of the previous stream; the period size is unused
    // because frames are made on demand.
    bool Open(const AudioFormat& format, int, AudioSource source, void* context) override {
        Close();
        m_format = format;
        m_source = source;
        m_context = context;
        // Room for 1024 frames: 4096 bytes for 16-bit stereo.
        m_scratch.assign(static_cast<std::size_t>(kScratchFrames) * format.FrameBytes(), 0);
        if (!m_path.empty()) m_writer.Begin(m_path, format);
        // The clock starts at open, so the first pull makes only what has fallen due since then.
        m_lastUs = platform::MicrosecondClock();
        m_elapsedUs = 0;
        m_made = 0;
        m_open = true;
        g_openClockedSink = this;
        return true;
    }

    void Pull() override {
        if (!m_open) return;
        // Microseconds, so that what is due does not jitter by a millisecond's frames.
        const std::uint64_t now = platform::MicrosecondClock();
        const std::uint64_t step = now - m_lastUs;
        m_lastUs = now;
        // A clock that went back (tests switching clocks) moves nothing.
        if (step < kLongestStepUs) m_elapsedUs += step;
        // Due frames come from the total elapsed time rather than a sum over steps, so rounding
        // never accumulates: 1500000 µs at 22050 Hz gives 33075.
        const std::uint64_t due =
            m_elapsedUs * static_cast<std::uint64_t>(m_format.rate) / 1000000u;
        std::uint64_t pending = due > m_made ? due - m_made : 0;
        const std::uint64_t most = static_cast<std::uint64_t>(kMaxCatchUpSeconds) * m_format.rate;
        // Example: a 30 s stall at 44100 Hz leaves 1323000 pending; m_made skips 882000 and only
        // the last 441000 are made.
        if (pending > most) {
            m_made += pending - most;  // a stall this long is skipped, not made up
            pending = most;
        }
        const int frameBytes = m_format.FrameBytes();
        // Blocks of at most 1024 frames: 2500 pending gives 1024, 1024 and 452.
        while (pending > 0) {
            const int n = static_cast<int>(std::min<std::uint64_t>(pending, kScratchFrames));
            m_source(m_context, m_scratch.data(), n);
            const std::size_t bytes = static_cast<std::size_t>(n) * frameBytes;
            m_writer.Write(m_scratch.data(), bytes);
            if (m_recordForTests) {
                if (CaptureRecorder recorder = g_recorder.load())
                    recorder(m_format, m_scratch.data(), bytes);
            }
            pending -= static_cast<std::uint64_t>(n);
            m_made += static_cast<std::uint64_t>(n);
        }
    }

    void Close() override {
        if (!m_open) return;
        // A final pull makes the frames due up to now, so the file ends in step with the clock
        // before its sizes are written.
        Pull();
        m_writer.End();
        m_open = false;
        // Cleared only when this sink is the registered one, so closing an older sink leaves a
        // newer open one being pulled.
        if (g_openClockedSink == this) g_openClockedSink = nullptr;
    }

    bool Threaded() const override { return false; }
    std::uint32_t DeviceId() const override { return m_open ? m_id : 0; }

private:
    std::string m_path;
    bool m_recordForTests;
    std::uint32_t m_id;
    bool m_open = false;
    AudioFormat m_format;
    AudioSource m_source = nullptr;
    void* m_context = nullptr;
    std::vector<std::uint8_t> m_scratch;
    WaveWriter m_writer;
    static constexpr std::uint64_t kLongestStepUs = std::uint64_t{1} << 40;  // 12 days
    std::uint64_t m_lastUs = 0;
    std::uint64_t m_elapsedUs = 0;
    std::uint64_t m_made = 0;
};

// The host's audio device: its callback pulls the stream on the host's audio thread.
class DeviceSink final : public AudioSink {
public:
    ~DeviceSink() override { Close(); }

    bool Open(const AudioFormat& format, int periodFrames, AudioSource source,
              void* context) override {
        Close();
        // The audio subsystem is initialised on the first open that finds it down.
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "audio: %s\n", SDL_GetError());
            return false;
        }
        // Source and context are stored before the device opens, since the callback reads them
        // once the device starts.
        m_source = source;
        m_context = context;
        SDL_AudioSpec want{};
        want.freq = format.rate;
        // 16-bit streams are requested as signed native-endian samples, any other width as
        // unsigned 8-bit.
        want.format = format.bits == 16 ? AUDIO_S16SYS : AUDIO_U8;
        want.channels = static_cast<Uint8>(format.channels);
        // The period in frames sets the size of each callback's buffer.
        want.samples = static_cast<Uint16>(periodFrames);
        want.callback = &DeviceSink::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // SDL converts when the device wants another format.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0) {
            std::fprintf(stderr, "audio: %s\n", SDL_GetError());
            return false;
        }
        m_frameBytes = format.FrameBytes();
        // Unpausing starts the callbacks on the host's audio thread.
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void Pull() override {}

    void Close() override {
        if (m_device == 0) return;
        SDL_CloseAudioDevice(m_device);  // waits for a running callback
        m_device = 0;
    }

    bool Threaded() const override { return true; }
    std::uint32_t DeviceId() const override { return m_device; }

private:
    static void Callback(void* self, Uint8* stream, int length) {
        auto* sink = static_cast<DeviceSink*>(self);
        // SDL passes a byte count and the source wants frames: 4096 bytes of 4-byte frames is
        // 1024.
        sink->m_source(sink->m_context, stream, length / sink->m_frameBytes);
    }

    SDL_AudioDeviceID m_device = 0;
    AudioSource m_source = nullptr;
    void* m_context = nullptr;
    int m_frameBytes = 4;
};

// What a machine without an audio device gives.
class MissingSink final : public AudioSink {
public:
    // Open always fails, so callers see a machine with no audio device.
    bool Open(const AudioFormat&, int, AudioSource, void*) override { return false; }
    void Pull() override {}
    void Close() override {}
    bool Threaded() const override { return false; }
    std::uint32_t DeviceId() const override { return 0; }
};

}  // namespace

void ChooseAudioSink(AudioSinkChoice choice) { g_choice = choice; }

void PullAudioSink() {
    if (g_openClockedSink) g_openClockedSink->Pull();
}

void SetCaptureRecorder(CaptureRecorder recorder) { g_recorder = recorder; }

namespace {

// Pushes a synthetic output-device event onto SDL's queue, as a real device change would; false
// when the events subsystem is not running or the push is refused.
bool QueueOutputDeviceEvent(Uint32 type, std::uint32_t which) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
    SDL_Event event{};
    event.type = type;
    event.adevice.which = which;
    event.adevice.iscapture = 0;
    return SDL_PushEvent(&event) == 1;
}

}  // namespace

bool QueueAudioDeviceRemoval(std::uint32_t id) {
    return QueueOutputDeviceEvent(SDL_AUDIODEVICEREMOVED, id);
}

// Arrival events carry index 0.
bool QueueAudioDeviceArrival() { return QueueOutputDeviceEvent(SDL_AUDIODEVICEADDED, 0); }

// An explicit choice wins; otherwise the program's options pick: an audio path records the stream
// to that WAV file, a headless run pulls it by the clock with no file, and anything else uses the
// host's audio device.
std::unique_ptr<AudioSink> MakeAudioSink() {
    switch (g_choice.load()) {
        case AudioSinkChoice::kCapture:
            return std::make_unique<ClockedSink>(std::string(), true);
        case AudioSinkChoice::kNull:
            return std::make_unique<ClockedSink>(std::string(), false);
        case AudioSinkChoice::kDevice:
            return std::make_unique<DeviceSink>();
        case AudioSinkChoice::kNoDevice:
            return std::make_unique<MissingSink>();
        case AudioSinkChoice::kProgramOptions:
            break;
    }
    const Options& options = GetOptions();
    if (!options.audio.empty()) return std::make_unique<ClockedSink>(options.audio, false);
    if (options.headless) return std::make_unique<ClockedSink>(std::string(), false);
    return std::make_unique<DeviceSink>();
}

}  // namespace vorn::host
