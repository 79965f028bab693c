// The built-in General MIDI synthesizer behind output device 0 and MIDI_MAPPER:
// FluidSynth, rendered by the sound device's mixer on the audio thread.
//
// Senders never touch the synthesizer. Each message goes into a bounded lock-free queue
// stamped with the sample clock: the frame the audio thread will have reached when the
// message is due, estimated from where the last render began plus the time since and
// one render's length of latency, timed in microseconds. The audio thread renders in
// pieces that end where FluidSynth's own 64-frame blocks end and applies, before each
// block, the messages whose stamp it has reached, so a message sounds from the first
// block at or after its place in time (up to 1.45 ms late at 44100 Hz), not at the
// start of the next audio period. One synthesizer is
// shared by every open handle; it is made by the first open and freed with the last close.
#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/faults.h"
#include "platform/dsound/sound_objects.h"
#include "platform/host/host.h"
#include "platform/kernel/host_path.h"
#include "platform/kernel/millisecond_clock.h"
#include "platform/midi/midi_devices.h"

namespace vorn::platform {
namespace {

constexpr int kPieceFrames = 64;
constexpr std::size_t kQueueSlots = 4096;  // a power of two
constexpr std::size_t kInlineBytes = 64;   // longer system-exclusive blocks are dropped

const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",  // the bigger one, when installed
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

// A bounded multi-producer, single-consumer queue: each slot's sequence number says
// whether it is free for the producer of a ticket or full for the consumer.
struct Message {
    std::uint64_t stamp = 0;
    std::uint8_t length = 0;
    std::uint8_t bytes[kInlineBytes] = {};
};

class MessageQueue {
public:
    MessageQueue() {
        for (std::size_t i = 0; i < kQueueSlots; ++i)
            m_slots[i].sequence.store(i, std::memory_order_relaxed);
    }
    bool Push(const Message& message) {
        std::size_t ticket = m_tail.load(std::memory_order_relaxed);
        for (;;) {
            Slot& slot = m_slots[ticket & (kQueueSlots - 1)];
            const std::size_t sequence = slot.sequence.load(std::memory_order_acquire);
            const auto diff = static_cast<std::ptrdiff_t>(sequence - ticket);
            if (diff == 0) {
                if (m_tail.compare_exchange_weak(ticket, ticket + 1, std::memory_order_relaxed)) {
                    slot.message = message;
                    slot.sequence.store(ticket + 1, std::memory_order_release);
                    return true;
                }
            } else if (diff < 0) {
                return false;  // full: the audio thread has stopped taking messages
            } else {
                ticket = m_tail.load(std::memory_order_relaxed);
            }
        }
    }
    // The next message, when it is complete; null otherwise.
    const Message* Front() {
        Slot& slot = m_slots[m_head & (kQueueSlots - 1)];
        if (slot.sequence.load(std::memory_order_acquire) != m_head + 1) return nullptr;
        return &slot.message;
    }
    void Pop() {
        Slot& slot = m_slots[m_head & (kQueueSlots - 1)];
        slot.sequence.store(m_head + kQueueSlots, std::memory_order_release);
        ++m_head;
    }

private:
    struct Slot {
        std::atomic<std::size_t> sequence{0};
        Message message;
    };
    Slot m_slots[kQueueSlots];
    alignas(64) std::atomic<std::size_t> m_tail{0};
    alignas(64) std::size_t m_head = 0;  // the audio thread's alone
};

void Silent(int, const char*, void*) {}

std::mutex g_lock;  // guards the shared synthesizer's making and freeing and the named soundfont
class Synthesizer;
Synthesizer* g_synth = nullptr;

// One FluidSynth instance with its soundfont loaded.
struct Engine {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    int rate = 0;
    int blockPhase = 0;  // frames rendered into the synthesizer's current 64-frame block
    Engine() = default;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

// The soundfont a game named (a host path; empty: none), guarded by g_lock.
std::string g_namedFont;

// The files to try, best first: the game's own, the --soundfont option's, the installed
// General MIDI ones.
std::vector<std::string> SoundFontCandidates() {
    std::vector<std::string> files;
    if (!g_namedFont.empty()) files.push_back(g_namedFont);
    const std::string& option = host::GetOptions().soundFont;
    if (!option.empty()) files.push_back(option);
    for (const char* path : kSoundFonts) files.emplace_back(path);
    return files;
}

// Makes a synthesizer at the rate with the first of the files that loads; null when
// none does.
std::unique_ptr<Engine> MakeEngine(int rate, const std::vector<std::string>& files) {
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG, FLUID_ERR})
            fluid_set_log_function(level, Silent, nullptr);
    });
    auto engine = std::make_unique<Engine>();
    engine->settings = new_fluid_settings();
    if (!engine->settings) return nullptr;
    fluid_settings_setnum(engine->settings, "synth.sample-rate", rate);
    // Only the audio thread calls it once it plays.
    fluid_settings_setint(engine->settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(engine->settings, "synth.cpu-cores", 1);
    fluid_settings_setint(engine->settings, "synth.polyphony", 256);
    engine->synth = new_fluid_synth(engine->settings);
    if (!engine->synth) return nullptr;
    for (const std::string& path : files) {
        if (access(path.c_str(), R_OK) != 0) continue;
        if (fluid_synth_sfload(engine->synth, path.c_str(), 1) != FLUID_FAILED) {
            engine->rate = rate;
            return engine;
        }
    }
    return nullptr;
}

class Synthesizer final : public MixSource {
public:
    ~Synthesizer() {
        delete m_pending.load();
        delete m_retired.load();
    }

    // Makes the synthesizer at the rate with the first soundfont that loads.
    bool Start(int rate) {
        m_engine = MakeEngine(rate, SoundFontCandidates());
        m_rate = rate;
        return m_engine != nullptr;
    }

    // Hands a synthesizer with another soundfont to the audio thread, which takes it up
    // before its next piece. Called with g_lock held.
    void Replace(std::unique_ptr<Engine> engine) {
        delete m_pending.exchange(engine.release());  // one never taken up
        delete m_retired.exchange(nullptr);           // one the audio thread gave back
    }
    int Rate() const { return m_rate.load(std::memory_order_relaxed); }

    void Queue(const BYTE* bytes, std::size_t length) {
        if (length == 0 || length > kInlineBytes) return;
        Message message;
        message.stamp = Stamp();
        message.length = static_cast<std::uint8_t>(length);
        std::memcpy(message.bytes, bytes, length);
        m_queue.Push(message);
    }

    void MixInto(float* stereo, int frames, int rate) override {
        TakeUpReplacement();
        fluid_synth_t* synth = m_engine->synth;
        if (rate != m_engine->rate) {
            // Deprecated in favour of a new synthesizer made at the rate, which would load
            // the soundfont again here on the audio thread; the call still works in 2.x.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            fluid_synth_set_sample_rate(synth, static_cast<float>(rate));
#pragma GCC diagnostic pop
            m_engine->rate = rate;
            m_rate.store(rate, std::memory_order_relaxed);
        }
        std::uint64_t clock = m_rendered.load(std::memory_order_relaxed);
        m_renderStartUs.store(MicrosecondClock(), std::memory_order_relaxed);
        m_renderStartFrame.store(clock, std::memory_order_relaxed);
        m_renderLength.store(static_cast<std::uint32_t>(frames), std::memory_order_relaxed);
        float left[kPieceFrames], right[kPieceFrames];
        for (int done = 0; done < frames;) {
            // Pieces end where the synthesizer's own blocks end: a note applied before a
            // piece then starts with its first frame, not somewhere inside a block.
            const int n = std::min(kPieceFrames - m_engine->blockPhase, frames - done);
            // What is applied now sounds from the next block's start (this piece's, when
            // it begins a block): a message is applied before the first block that starts
            // at or after its stamp, so it sounds up to a block late, never early.
            const int phase = m_engine->blockPhase;
            const std::uint64_t blockStart =
                clock + static_cast<std::uint64_t>(phase == 0 ? 0 : kPieceFrames - phase);
            while (const Message* message = m_queue.Front()) {
                if (message->stamp > blockStart) break;
                Apply(*message);
                m_queue.Pop();
            }
            fluid_synth_write_float(synth, n, left, 0, 1, right, 0, 1);
            for (int i = 0; i < n; ++i) {
                stereo[2 * (done + i)] += left[i];
                stereo[2 * (done + i) + 1] += right[i];
            }
            m_engine->blockPhase = (m_engine->blockPhase + n) % kPieceFrames;
            done += n;
            clock += static_cast<std::uint64_t>(n);
        }
        m_rendered.store(clock, std::memory_order_relaxed);
    }

    int users = 0;
    Mixer* mixer = nullptr;

private:
    // Switches to a replacement the main thread handed over, once the one replaced
    // before has been given back and freed: freeing is not the audio thread's work.
    void TakeUpReplacement() {
        if (m_retired.load(std::memory_order_acquire) || !m_pending.load(std::memory_order_relaxed))
            return;
        Engine* next = m_pending.exchange(nullptr, std::memory_order_acq_rel);
        if (!next) return;
        m_retired.store(m_engine.release(), std::memory_order_release);
        m_engine.reset(next);
    }

    // The frame at which a message sent now is due.
    std::uint64_t Stamp() const {
        const std::uint32_t length = m_renderLength.load(std::memory_order_relaxed);
        if (length == 0) return 0;  // nothing rendered yet: due at once
        const std::uint64_t start = m_renderStartFrame.load(std::memory_order_relaxed);
        const std::uint64_t startUs = m_renderStartUs.load(std::memory_order_relaxed);
        const std::uint64_t now = MicrosecondClock();
        const std::uint64_t since = now > startUs ? now - startUs : 0;  // a render began just now
        const std::uint64_t ahead = std::min<std::uint64_t>(since, 1000000u) *
                                    static_cast<std::uint64_t>(Rate()) / 1000000u;
        return start + ahead + length;
    }

    void Apply(const Message& message) {
        fluid_synth_t* synth = m_engine->synth;
        const std::uint8_t* b = message.bytes;
        if (b[0] == 0xF0 || b[0] == 0xF7) {
            // FluidSynth takes the block without its framing bytes.
            int length = message.length - 1;
            if (b[0] == 0xF0 && length > 0 && b[length] == 0xF7) --length;
            if (length > 0)
                fluid_synth_sysex(synth, reinterpret_cast<const char*>(b + 1), length, nullptr,
                                  nullptr, nullptr, 0);
            return;
        }
        const int channel = b[0] & 0x0F;
        switch (b[0] & 0xF0) {
            case 0x80:
                fluid_synth_noteoff(synth, channel, b[1]);
                break;
            case 0x90:
                if (b[2] == 0)
                    fluid_synth_noteoff(synth, channel, b[1]);
                else
                    fluid_synth_noteon(synth, channel, b[1], b[2]);
                break;
            case 0xA0:
                fluid_synth_key_pressure(synth, channel, b[1], b[2]);
                break;
            case 0xB0:
                fluid_synth_cc(synth, channel, b[1], b[2]);
                break;
            case 0xC0:
                fluid_synth_program_change(synth, channel, b[1]);
                break;
            case 0xD0:
                fluid_synth_channel_pressure(synth, channel, b[1]);
                break;
            case 0xE0:
                fluid_synth_pitch_bend(synth, channel, b[1] | b[2] << 7);
                break;
            default:
                if (b[0] == 0xFF) fluid_synth_system_reset(synth);
                break;
        }
    }

    std::unique_ptr<Engine> m_engine;         // the audio thread's once the synthesizer plays
    std::atomic<Engine*> m_pending{nullptr};  // a replacement not yet taken up
    std::atomic<Engine*> m_retired{nullptr};  // the one it replaced, to be freed
    std::atomic<int> m_rate{44100};
    MessageQueue m_queue;
    std::atomic<std::uint64_t> m_rendered{0};
    std::atomic<std::uint64_t> m_renderStartFrame{0};
    std::atomic<std::uint64_t> m_renderStartUs{0};
    std::atomic<std::uint32_t> m_renderLength{0};
};

// One open handle on the shared synthesizer.
class SynthHandle final : public MidiOutDevice {
public:
    explicit SynthHandle(Synthesizer* synth) : m_synth(synth) {}
    ~SynthHandle() override {
        std::lock_guard guard(g_lock);
        if (--m_synth->users > 0) return;
        // Out of the mix before it is freed, if the sound device that plays it is still there.
        DirectSound* holder = DirectSound::Holder();
        if (holder && &holder->GetMixer() == m_synth->mixer &&
            holder->GetMixer().Source() == m_synth)
            holder->GetMixer().SetSource(nullptr);
        delete m_synth;
        g_synth = nullptr;
    }
    void Short(const BYTE* bytes, std::size_t length, DWORD) override {
        m_synth->Queue(bytes, length);
    }
    void Long(const BYTE* bytes, std::size_t length) override { m_synth->Queue(bytes, length); }

private:
    Synthesizer* m_synth;
};

}  // namespace

std::unique_ptr<MidiOutDevice> OpenBuiltInSynth() {
    if (ShouldFail("fluid_synth")) return nullptr;
    std::lock_guard guard(g_lock);
    if (!g_synth) {
        // The synthesizer sounds through the sound device: without one it has no output.
        DirectSound* holder = DirectSound::Holder();
        if (!holder || holder->GetMixer().Source()) return nullptr;
        auto synth = std::make_unique<Synthesizer>();
        if (!synth->Start(holder->OutputFormat().rate)) return nullptr;
        synth->mixer = &holder->GetMixer();
        holder->GetMixer().SetSource(synth.get());
        g_synth = synth.release();
    }
    ++g_synth->users;
    return std::make_unique<SynthHandle>(g_synth);
}

MMRESULT SetSynthSoundFont(LPCSTR fileName) {
    const std::string path = fileName && *fileName ? HostPath(fileName) : std::string();
    std::lock_guard guard(g_lock);
    const std::string before = std::exchange(g_namedFont, path);
    if (!g_synth && path.empty()) return MMSYSERR_NOERROR;
    // Loaded now, so that a file that cannot be played is refused here and not at an open.
    std::unique_ptr<Engine> engine = path.empty()
                                         ? MakeEngine(g_synth->Rate(), SoundFontCandidates())
                                         : MakeEngine(g_synth ? g_synth->Rate() : 44100, {path});
    if (!engine) {
        g_namedFont = before;
        return MMSYSERR_INVALPARAM;
    }
    if (g_synth) g_synth->Replace(std::move(engine));
    return MMSYSERR_NOERROR;
}

}  // namespace vorn::platform
