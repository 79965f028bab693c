// MIDI timing and cost, each beside its obvious alternative in the same run:
//  1. the timer thread's lateness at 1 ms against two bare clock_nanosleep loops to
//     absolute deadlines (median, p99, maximum, missed periods), all running at once
//     so that all see the same machine; the loops against each other show how closely
//     the machine can compare;
//  2. the player on the real timer for a dense song: its position after the run against
//     the ideal one, and its processor share (the processor time inside its calls);
//  3. the built-in synthesizer's cost for that song against FluidSynth's own file
//     renderer on the same song and soundfont (the renderer's start-up taken off), both
//     pinned to one processor;
//  4. event-to-sound timing through the synthesizer: note-ons sent from a timer event
//     at known times, their onsets found in the captured output.
// Options: --seconds S for each timer measurement (default 15), --long for 60, --part N
// to run only part N.
#include <dirent.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/clocks.h"
#include "platform/dsound/dsound.h"
#include "platform/midi/midi.h"
#include "platform/mm/timer_event.h"
#include "platform/testing/clock.h"
#include "platform/testing/sound.h"
#include "platform/testing/timers.h"
#include "sdk/sound/midi_output.h"
#include "sdk/sound/midi_player.h"
#include "tests/sound/smf_builder.h"

namespace {

using vorn::bench::ClockSeconds;
using vorn::bench::NowNs;
using vorn::test::SmfFile;
using vorn::test::Track;

constexpr std::int64_t kNsPerMs = 1000000;
constexpr int kRate = 44100;
constexpr std::uint16_t kDivision = 960;  // at the default tempo, 1.92 ticks per ms
const char* const kSoundFonts[] = {"/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                   "/usr/share/sounds/sf2/TimGM6mb.sf2"};

void SleepMs(int ms) {
    const timespec pause{ms / 1000, (ms % 1000) * kNsPerMs};
    nanosleep(&pause, nullptr);
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

// ---- 1. timer lateness ---------------------------------------------------------------------

// Lateness of each call after the deadline it was due at (start + (n + 1) ms), in ns.
struct Lateness {
    std::vector<std::int64_t> ns;
    std::atomic<std::size_t> count{0};
    std::int64_t startNs = 0;

    // Processor time of the calling thread at its first and latest call (seconds).
    double firstCpu = -1, lastCpu = 0;

    explicit Lateness(int ms) : ns(static_cast<std::size_t>(ms) + 1000) {}
    void Record() {
        lastCpu = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        if (firstCpu < 0) firstCpu = lastCpu;
        const std::size_t i = count.load(std::memory_order_relaxed);
        if (i >= ns.size()) return;
        ns[i] = NowNs() - (startNs + static_cast<std::int64_t>(i + 1) * kNsPerMs);
        count.store(i + 1, std::memory_order_release);
    }
    std::vector<std::int64_t> Taken() const {
        return {ns.begin(), ns.begin() + static_cast<std::ptrdiff_t>(count.load())};
    }
};

void OnTimerEvent(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    reinterpret_cast<Lateness*>(user)->Record();
}

// The timer thread's processor share with a callback that does nothing but measure
// (negative: part 1 has not run).
double g_bareTimerShare = -1;

// The reference: a thread sleeping to absolute deadlines with clock_nanosleep, with the
// timer thread's timer slack, until it has made `ms` calls.
void ReferenceLoop(Lateness& log, int ms) {
    prctl(PR_SET_TIMERSLACK, 1000UL);
    for (int i = 0; i < ms; ++i) {
        const std::int64_t deadline = log.startNs + static_cast<std::int64_t>(i + 1) * kNsPerMs;
        const timespec at{static_cast<time_t>(deadline / 1000000000), deadline % 1000000000};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        log.Record();
    }
}

// The timer and two reference loops run at the same time, their grids a third of a
// period apart: a stall of the machine (they last up to tens of milliseconds here) then
// lands on all three, and none wakes while another does. Run one after the other, the
// side a stall happened to hit would lose by its whole catch-up. The two loops are the
// same code: how far apart they end up is how closely this machine can compare.
struct SideBySide {
    std::vector<std::int64_t> timer, loopA, loopB;
    double timerShare = 0, loopShare = 0;
};

SideBySide RunSideBySide(int ms) {
    Lateness timerLog(ms), loopALog(ms), loopBLog(ms);
    timerLog.startNs = NowNs();
    loopALog.startNs = timerLog.startNs + kNsPerMs / 3;
    loopBLog.startNs = timerLog.startNs + 2 * kNsPerMs / 3;
    const UINT id =
        timeSetEvent(1, 1, OnTimerEvent, reinterpret_cast<DWORD_PTR>(&timerLog), TIME_PERIODIC);
    if (id == 0) return {};
    std::thread loopA([&] { ReferenceLoop(loopALog, ms); });
    std::thread loopB([&] { ReferenceLoop(loopBLog, ms); });
    loopA.join();
    loopB.join();
    timeKillEvent(id);
    auto share = [ms](const Lateness& log) { return (log.lastCpu - log.firstCpu) / (ms / 1000.0); };
    return {timerLog.Taken(), loopALog.Taken(), loopBLog.Taken(), share(timerLog), share(loopALog)};
}

struct Spread {
    double median = 0, p99 = 0, max = 0;  // microseconds
    std::size_t missed = 0;               // calls a whole period or more late
    std::size_t calls = 0;
};

Spread SpreadOf(std::vector<std::int64_t> ns) {
    Spread s;
    s.calls = ns.size();
    if (ns.empty()) return s;
    std::sort(ns.begin(), ns.end());
    auto at = [&](double q) {
        return static_cast<double>(ns[static_cast<std::size_t>(q * (ns.size() - 1))]) / 1000;
    };
    s.median = at(0.5);
    s.p99 = at(0.99);
    s.max = static_cast<double>(ns.back()) / 1000;
    s.missed =
        static_cast<std::size_t>(ns.end() - std::lower_bound(ns.begin(), ns.end(), kNsPerMs));
    return s;
}

void MeasureTimer(int seconds) {
    // The timer thread is started by the first event: started here, so that the measured
    // grid does not begin late by a thread's start.
    RunSideBySide(20);
    const SideBySide run = RunSideBySide(seconds * 1000);
    g_bareTimerShare = run.timerShare;
    std::vector<std::int64_t> loops = run.loopA;
    loops.insert(loops.end(), run.loopB.begin(), run.loopB.end());
    const Spread t = SpreadOf(run.timer), a = SpreadOf(run.loopA), b = SpreadOf(run.loopB),
                 r = SpreadOf(loops);
    std::printf("1. timer lateness at 1 ms over %d s, side by side (us)\n", seconds);
    std::printf("   %-24s %9s %9s %9s %8s %8s\n", "", "median", "p99", "max", "missed", "calls");
    auto row = [](const char* name, const Spread& s) {
        std::printf("   %-24s %9.1f %9.1f %9.1f %8zu %8zu\n", name, s.median, s.p99, s.max,
                    s.missed, s.calls);
    };
    row("timer thread", t);
    row("clock_nanosleep loop A", a);
    row("clock_nanosleep loop B", b);
    const double medianRatio = t.median / r.median, p99Ratio = t.p99 / r.p99;
    std::printf("   timer/loops: median %.2fx, p99 %.2fx   goal <= 1.10x: %s\n", medianRatio,
                p99Ratio, Verdict(medianRatio <= 1.1 && p99Ratio <= 1.1));
    std::printf(
        "   the same loop twice, B/A: median %.2fx, p99 %.2fx (how closely this machine "
        "compares)\n",
        b.median / a.median, b.p99 / a.p99);
    std::printf(
        "   the timer thread alone (an empty callback) takes %.3f %% of a core, a loop "
        "%.3f %%\n",
        100 * run.timerShare, 100 * run.loopShare);
}

// ---- the dense song ------------------------------------------------------------------------

// Eight melodic channels playing four-note chords in sixteenth notes, a bass line and a
// drum part, for `seconds` at the default tempo (500000 us a beat); the average number
// of notes held at once goes to *held.
std::vector<std::uint8_t> DenseSong(int seconds, double* held) {
    constexpr std::uint32_t kStep = kDivision / 4;  // a sixteenth
    const std::uint32_t steps = static_cast<std::uint32_t>(seconds) * 8;
    std::vector<Track> tracks;
    double heldTicks = 0;
    for (int channel = 0; channel < 10; ++channel) {
        Track track;
        const auto status = static_cast<std::uint8_t>(channel);
        track.Event(0, {static_cast<std::uint8_t>(0xC0 | status),
                        static_cast<std::uint8_t>(channel * 11 % 96)});
        std::uint32_t rest = 0;
        for (std::uint32_t step = 0; step < steps; ++step) {
            if (channel == 8) {  // a bass line, one held note a beat
                if (step % 4 != 0) continue;
            }
            const int notes = channel == 9 ? 2 : channel == 8 ? 1 : 4;
            const std::uint32_t length = channel == 8 ? kStep * 4 - 10 : kStep - 10;
            for (int n = 0; n < notes; ++n) {
                const auto note = static_cast<std::uint8_t>(
                    channel == 9 ? 35 + (step + n * 3) % 12 : 40 + channel * 3 + n * 4 + step % 7);
                track.Event(n == 0 ? rest : 0,
                            {static_cast<std::uint8_t>(0x90 | status), note,
                             static_cast<std::uint8_t>(70 + (step * 7 + n) % 50)});
                rest = 0;
            }
            for (int n = 0; n < notes; ++n) {
                const auto note = static_cast<std::uint8_t>(
                    channel == 9 ? 35 + (step + n * 3) % 12 : 40 + channel * 3 + n * 4 + step % 7);
                track.Event(n == 0 ? length : 0,
                            {static_cast<std::uint8_t>(0x80 | status), note, 0});
            }
            heldTicks += static_cast<double>(notes) * length;
            rest = (channel == 8 ? kStep * 4 : kStep) - length;
        }
        track.End(rest);
        tracks.push_back(track);
    }
    // A controller on the last channel every two ticks (about every millisecond), so
    // that the song position moves in steps of two ticks.
    Track controls;
    for (std::uint32_t tick = 0; tick < steps * kStep; tick += 2)
        controls.Event(tick == 0 ? 0 : 2, {0xBF, 1, static_cast<std::uint8_t>(tick / 2 % 128)});
    tracks.push_back(controls.End());
    if (held) *held = heldTicks / (static_cast<double>(steps) * kStep);
    Track tempo;
    tempo.Tempo(0, 500000).End();
    // SmfFile takes its tracks as a list: join them by hand in a format 1 file.
    std::vector<std::uint8_t> file = SmfFile(1, kDivision, {tempo});
    file[11] = static_cast<std::uint8_t>(1 + tracks.size());
    for (const Track& track : tracks) {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        vorn::test::AppendBig(file, static_cast<std::uint32_t>(track.Body().size()), 4);
        file.insert(file.end(), track.Body().begin(), track.Body().end());
    }
    return file;
}

// A sound device on the chosen output, at 44.1 kHz 16-bit stereo.
struct SoundDevice {
    LPDIRECTSOUND device = nullptr;
    LPDIRECTSOUNDBUFFER primary = nullptr;
    explicit SoundDevice(vorn::testing::AudioOutput output) {
        CoInitialize(nullptr);
        vorn::testing::UseAudioOutput(output);
        CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound,
                         reinterpret_cast<LPVOID*>(&device));
        if (!device) return;
        device->Initialize(nullptr);
        device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY);
        DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
        device->CreateSoundBuffer(&desc, &primary, nullptr);
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
        if (primary) primary->SetFormat(&format);
        vorn::testing::TakeCapturedAudio();
    }
    ~SoundDevice() {
        if (primary) primary->Release();
        if (device) device->Release();
        vorn::testing::TakeCapturedAudio();
        vorn::testing::UseAudioOutput(vorn::testing::AudioOutput::kProgramOptions);
        CoUninitialize();
    }
};

// ---- 2. the player on the real timer -------------------------------------------------------

// The player, with the processor time of the thread its calls run on: in all, and
// inside its own calls (what waking the thread costs is the timer's, measured in part 1).
class TimedPlayer : public CMIDIPlayer {
public:
    void OnTimer() override {
        const double start = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        CMIDIPlayer::OnTimer();
        const double now = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        inside.store(inside.load(std::memory_order_relaxed) + (now - start),
                     std::memory_order_relaxed);
        if (firstCpu.load() < 0) firstCpu = start;
        lastCpu = now;
    }
    std::atomic<double> firstCpu{-1}, lastCpu{0}, inside{0};
};

void MeasurePlayer(int seconds) {
    SoundDevice sound(vorn::testing::AudioOutput::kNull);
    const auto song = DenseSong(seconds + 10, nullptr);
    TimedPlayer player;
    if (player.LoadSong(song.data(), static_cast<DWORD>(song.size())) != 0) {
        std::printf("2. the dense song did not load\n");
        return;
    }
    // Play opens the synthesizer (a soundfont load) before it starts the song's clock.
    if (player.Play() != 0) {
        std::printf("2. the player did not start\n");
        return;
    }
    const std::int64_t start = NowNs();
    // The synthesizer renders here, on the main thread, as an audio callback would. The
    // song's lag behind the time since the start is sampled in the run's second second
    // and in its last one: the lag itself holds the timer's lateness and the steps the
    // position moves in; its change between the two is the drift.
    const std::int64_t runNs = static_cast<std::int64_t>(seconds) * 1000 * kNsPerMs;
    std::vector<double> early, late;
    for (std::int64_t now = NowNs(); now - start < runNs; now = NowNs()) {
        const double songMs = static_cast<double>(player.GetSongTick()) * 500.0 / kDivision;
        const double elapsedMs = static_cast<double>(NowNs() - start) / kNsPerMs;
        if (elapsedMs >= 1000 && elapsedMs < 2000) early.push_back(elapsedMs - songMs);
        if (runNs / kNsPerMs - elapsedMs < 1000) late.push_back(elapsedMs - songMs);
        vorn::testing::PumpAudio();
        SleepMs(7);
    }
    const double cpu = player.lastCpu.load() - player.firstCpu.load();
    const double own = player.inside.load();
    const double elapsedMs = static_cast<double>(NowNs() - start) / kNsPerMs;
    player.Pause();
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double earlyLag = median(early), lateLag = median(late);
    const double drift = lateLag - earlyLag;
    const double share = 100 * cpu / (elapsedMs / 1000);
    const double ownShare = 100 * own / (elapsedMs / 1000);
    std::printf("2. the player on the real timer, a dense song (%zu events) for %d s\n",
                static_cast<std::size_t>(player.GetEventCount()), seconds);
    std::printf(
        "   song behind the clock (median): %.2f ms at 1-2 s, %.2f ms in the last second "
        "(position steps are %.2f ms)\n",
        earlyLag, lateLag, 1000.0 / kDivision);
    std::printf("   drift %+.2f ms   goal within 1 ms: %s\n", drift,
                Verdict(std::fabs(drift) <= 1.0));
    std::printf("   the player's own calls take %.3f %% of a core   goal < 1 %%: %s\n", ownShare,
                Verdict(ownShare < 1.0));
    std::printf("   the timer thread in all takes %.3f %%, its waking included", share);
    if (g_bareTimerShare >= 0)
        std::printf(" (with an empty callback %.3f %%, part 1)", 100 * g_bareTimerShare);
    std::printf("\n");
}

// ---- 3. the synthesizer's cost against FluidSynth's file renderer --------------------------

// Processor seconds (user + system) of a child process run to its end; -1 on failure.
double ChildCpu(const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Our synthesizer rendering the song on the virtual clock: processor seconds of the
// rendering (mix and synthesizer) for the song's length.
double OursCpu(const std::vector<std::uint8_t>& song, int ms, const std::string& soundFont) {
    vorn::testing::UseVirtualClock(1000);
    double cpu = -1;
    {
        SoundDevice sound(vorn::testing::AudioOutput::kNull);
        CMIDIOutput::SetSoundFont(soundFont.c_str());
        {
            CMIDIPlayer player;
            if (player.LoadSong(song.data(), static_cast<DWORD>(song.size())) == 0 &&
                player.Play() == 0) {
                // Only the rendering counts: stepping the virtual clock hands each
                // millisecond to the timer thread and back, a cost of the test clock that
                // a real timer does not have (part 2 measures the player on one).
                cpu = 0;
                for (int i = 0; i < ms; i += 10) {
                    vorn::testing::StepTimers(10);
                    const double start = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
                    vorn::testing::PumpAudio();
                    cpu += ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
                }
            }
        }
        CMIDIOutput::SetSoundFont(nullptr);
    }
    vorn::testing::UseRealClock();
    return cpu;
}

// Pins every thread of this process to one processor (children forked from then on
// inherit it) and back to all of them. Our side hands each 10 ms between the main
// thread and the timer thread, and the scheduler moving the rendering between cores on
// those hand-offs costs it cold caches that the renderer, one thread rendering straight
// through, never pays: pinned, both sides pay for synthesis alone.
void PinProcess(bool pin) {
    static cpu_set_t all;
    static bool saved = false;
    if (!saved) {
        saved = sched_getaffinity(0, sizeof all, &all) == 0;
        if (!saved) return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return;
    while (const dirent* task = readdir(tasks)) {
        const int tid = std::atoi(task->d_name);
        if (tid > 0) sched_setaffinity(tid, sizeof(cpu_set_t), pin ? &one : &all);
    }
    closedir(tasks);
}

void MeasureSynth() {
    std::string soundFont;
    for (const char* path : kSoundFonts)
        if (soundFont.empty() && access(path, R_OK) == 0) soundFont = path;
    if (soundFont.empty() || access("/usr/bin/fluidsynth", X_OK) != 0) {
        std::printf("3. no soundfont or no fluidsynth program: skipped\n");
        return;
    }
    constexpr int kSeconds = 20;
    double held = 0;
    const auto song = DenseSong(kSeconds, &held);
    const auto tiny = SmfFile(0, kDivision, {Track().Event(0, {0x90, 60, 1}).End(10)});
    char folder[] = "/tmp/bench_midi.XXXXXX";
    if (!mkdtemp(folder)) return;
    const std::string songPath = std::string(folder) + "/song.mid";
    const std::string tinyPath = std::string(folder) + "/tiny.mid";
    const std::string wavPath = std::string(folder) + "/out.wav";
    for (const auto& [path, bytes] : {std::pair{songPath, &song}, std::pair{tinyPath, &tiny}}) {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) return;
        std::fwrite(bytes->data(), 1, bytes->size(), out);
        std::fclose(out);
    }
    auto renderer = [&](const std::string& midi) {
        return ChildCpu(
            {"/usr/bin/fluidsynth", "-ni", "-r", "44100", "-F", wavPath, soundFont, midi});
    };
    // Best of three each, the renderer's start-up (its soundfont load) taken off, both
    // pinned to one processor; ours once more unpinned, for what the hand-offs cost.
    const double unpinned = OursCpu(song, kSeconds * 1000, soundFont);
    PinProcess(true);
    double theirs = 1e9, startUp = 1e9, ours = 1e9;
    for (int i = 0; i < 3; ++i) {
        theirs = std::min(theirs, renderer(songPath));
        startUp = std::min(startUp, renderer(tinyPath));
        ours = std::min(ours, OursCpu(song, kSeconds * 1000, soundFont));
    }
    PinProcess(false);
    theirs -= startUp;
    std::remove(songPath.c_str());
    std::remove(tinyPath.c_str());
    std::remove(wavPath.c_str());
    rmdir(folder);
    const double perVoiceOurs = ours / kSeconds / held * 1e6;
    const double perVoiceTheirs = theirs / kSeconds / held * 1e6;
    std::printf("3. synthesizer cost, %d s of the dense song (%.1f notes held on average), %s\n",
                kSeconds, held, soundFont.c_str());
    std::printf(
        "   both pinned to one processor: ours (mix included) %.3f s, FluidSynth's renderer "
        "%.3f s (start-up %.3f s taken off)\n",
        ours, theirs, startUp);
    std::printf(
        "   ours not pinned: %.3f s (the rendering moved between cores on each hand-off "
        "to the timer thread)\n",
        unpinned);
    std::printf(
        "   per held note and second of sound: ours %.1f us, renderer %.1f us: %.2fx   "
        "goal within 1.10x: %s\n",
        perVoiceOurs, perVoiceTheirs, ours / theirs, Verdict(ours / theirs <= 1.1));
}

// ---- 4. event-to-sound timing through the synthesizer --------------------------------------

struct NoteSender {
    HMIDIOUT out = nullptr;
    std::atomic<int> calls{0};
    std::vector<std::int64_t> sentNs;  // sized before the timer starts
    std::atomic<std::size_t> sent{0};
    static constexpr int kEvery = 97;  // ms between notes, out of step with the pulls
};

void SendNotes(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    auto* sender = reinterpret_cast<NoteSender*>(user);
    const int call = sender->calls.fetch_add(1) + 1;
    if (call % NoteSender::kEvery == 0) {
        const std::size_t i = sender->sent.load();
        if (i >= sender->sentNs.size()) return;
        sender->sentNs[i] = NowNs();
        midiOutShortMsg(sender->out, 0x7F6090);  // organ, C7 at full velocity
        sender->sent.store(i + 1);
    } else if (call % NoteSender::kEvery == 40) {
        midiOutShortMsg(sender->out, 0x0078B0);  // all sound off: no release tail
    }
}

void MeasureEventTiming(int seconds) {
    SoundDevice sound(vorn::testing::AudioOutput::kCapture);
    NoteSender sender;
    if (midiOutOpen(&sender.out, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        std::printf("4. the synthesizer did not open\n");
        return;
    }
    // An organ without reverb or chorus: each note starts at once, and stops dead.
    for (DWORD message : {0x10C0u, 0x005BB0u, 0x005DB0u}) midiOutShortMsg(sender.out, message);
    sender.sentNs.resize(static_cast<std::size_t>(seconds) * 1000 / NoteSender::kEvery + 2);
    // Frame 0 of what is captured from here on is due now; pulled every 5 ms, as an
    // audio device with 5 ms periods would.
    vorn::testing::PumpAudio();
    vorn::testing::TakeCapturedAudio();
    const std::int64_t captureStart = NowNs();
    const UINT id =
        timeSetEvent(1, 1, SendNotes, reinterpret_cast<DWORD_PTR>(&sender), TIME_PERIODIC);
    std::vector<std::int16_t> left;
    const std::int64_t end = captureStart + static_cast<std::int64_t>(seconds) * 1000 * kNsPerMs;
    while (NowNs() < end) {
        SleepMs(5);
        vorn::testing::PumpAudio();
        const auto audio = vorn::testing::TakeCapturedAudio();
        for (std::size_t f = 0; f < audio.Frames(); ++f)
            left.push_back(static_cast<std::int16_t>(audio.Sample(f, 0)));
    }
    timeKillEvent(id);
    midiOutClose(sender.out);

    // Each note's onset: the first sample a fifth of the way from the floor before it to
    // its peak, searched from 5 ms before it was sent; its offset from the send time in ms.
    std::vector<double> offsets;
    const std::size_t notes = sender.sent.load();
    for (std::size_t i = 0; i < notes; ++i) {
        const double sentMs = static_cast<double>(sender.sentNs[i] - captureStart) / kNsPerMs;
        const auto from = static_cast<std::ptrdiff_t>((sentMs - 20) * kRate / 1000);
        const auto to = static_cast<std::ptrdiff_t>((sentMs + 60) * kRate / 1000);
        if (from < 0 || to > static_cast<std::ptrdiff_t>(left.size())) continue;
        int peak = 0;
        for (auto f = from; f < to; ++f) peak = std::max(peak, std::abs(int{left[f]}));
        if (peak < 1000) continue;
        // What sounds before the note (the capture's floor) is not its onset.
        const auto quiet = from + static_cast<std::ptrdiff_t>(15 * kRate / 1000);
        int floor = 0;
        for (auto f = from; f < quiet; ++f) floor = std::max(floor, std::abs(int{left[f]}));
        if (peak < 4 * floor) continue;
        auto f = quiet;
        while (std::abs(int{left[f]}) < floor + (peak - floor) / 5) ++f;
        offsets.push_back(static_cast<double>(f) * 1000 / kRate - sentMs);
    }
    if (offsets.empty()) {
        std::printf("4. no note onsets found\n");
        return;
    }
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::vector<double> errors;
    for (double offset : offsets) errors.push_back(std::fabs(offset - median));
    std::sort(errors.begin(), errors.end());
    const double p99 = errors[static_cast<std::size_t>(0.99 * (errors.size() - 1))];
    std::printf(
        "4. event to sound through the synthesizer, %zu of %zu notes found, pulls every "
        "5 ms\n",
        offsets.size(), notes);
    std::printf(
        "   latency median %.2f ms (onset detection included); error around it: median "
        "%.2f ms, p99 %.2f ms, max %.2f ms   goal p99 < 1.5 ms: %s\n",
        median, errors[errors.size() / 2], p99, errors.back(), Verdict(p99 < 1.5));
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // nothing buffered is copied into children
    int seconds = 15;
    int part = 0;  // all of them
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--long") == 0) {
            seconds = 60;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--part") == 0 && i + 1 < argc) {
            part = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--seconds S | --long] [--part 1-4]\n", argv[0]);
            return 2;
        }
    }
    if (part == 0 || part == 1) MeasureTimer(seconds);
    if (part == 0 || part == 2) MeasurePlayer(seconds);
    if (part == 0 || part == 3) MeasureSynth();
    if (part == 0 || part == 4) MeasureEventTiming(std::min(seconds, 15));
    return 0;
}
