// The MIDI player on the virtual clock with the recording output device: tick targets,
// tempo changes, falling behind, fades, nested pauses, loops and the end of a song.
#include "sound/midi_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "platform/testing/midi.h"
#include "platform/testing/testing.h"
#include "platform/testing/timers.h"
#include "smf_builder.h"

using vorn::test::Bytes;
using vorn::test::SmfFile;
using vorn::test::Track;
using vorn::testing::RecordedMidi;
using vorn::testing::StepTimers;

namespace {

// The virtual clock starts here, in milliseconds. No message is recorded at time 0, so TimeOf can
// use 0 for "not recorded".
constexpr DWORD kStart = 100000;

// Packs a short message as midiOutShortMsg takes it: status in the low byte, then the two data
// bytes. For example, Msg(0xBF, 7, 11) is 0x0B07BF.
DWORD Msg(int status, int data1, int data2 = 0) {
    return static_cast<DWORD>(status | data1 << 8 | data2 << 16);
}

// SetUp switches to the virtual clock and the recorded output before the player exists. TearDown
// destroys the player while both are still in place, then restores them and clears injected
// faults.
class MidiPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        vorn::testing::UseVirtualClock(kStart);
        vorn::testing::RecordMidiOutput(true);
        player = std::make_unique<CMIDIPlayer>();
    }
    void TearDown() override {
        player.reset();
        vorn::testing::RecordMidiOutput(false);
        vorn::testing::UseRealClock();
        vorn::testing::ClearFaults();
    }
    // Loads from memory; LoadSong returns 0 on success.
    void Load(const Bytes& file) {
        ASSERT_EQ(player->LoadSong(file.data(), static_cast<DWORD>(file.size())), 0);
    }

    // The short messages recorded from index `from` on.
    static std::vector<RecordedMidi> Shorts(std::size_t from = 0) {
        // Starting at an index taken earlier from Recorded() limits the list to what was sent
        // since then.
        auto all = vorn::testing::RecordedMidiOutput();
        std::vector<RecordedMidi> shorts;
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].kind == RecordedMidi::Kind::Short) shorts.push_back(all[i]);
        return shorts;
    }
    static std::size_t Recorded() { return vorn::testing::RecordedMidiOutput().size(); }
    // When the message was first recorded, or 0.
    static DWORD TimeOf(DWORD message) {
        for (const auto& r : Shorts())
            if (r.message == message) return r.timeMs;
        return 0;
    }
    // `match` is a plain function pointer, so only lambdas without captures can be passed.
    static int CountWhere(const std::vector<RecordedMidi>& records, bool (*match)(DWORD)) {
        return static_cast<int>(
            std::count_if(records.begin(), records.end(),
                          [&](const RecordedMidi& r) { return match(r.message); }));
    }

    // Held by pointer so TearDown can destroy it before the clock and the recorder are switched
    // back.
    std::unique_ptr<CMIDIPlayer> player;
};

// A song that is still playing long after the tests look.
Track LongSong() { return Track().Event(0, {0x90, 60, 100}).Event(300000, {0x80, 60, 0}).End(); }

}  // namespace

// At 480 ticks per quarter and 120 beats per minute, one second is 960 ticks. An offset of 60
// gives 1440, 1.5 times as many, and the 100-second case shows the ratio stays exact.
TEST_F(MidiPlayer, TargetTicksFollowTheClockAndTheTempoOffset) {
    struct Case {
        int tempoOffset;
        DWORD ms;
        DWORD target;
    };
    for (const Case c : {Case{0, 1000, 960}, Case{60, 1000, 1440}, Case{60, 100000, 144000}}) {
        // The song is loaded again on each pass, on the same player.
        Load(SmfFile(0, 480, {LongSong()}));
        player->SetTempoOffset(c.tempoOffset);
        ASSERT_EQ(player->Play(), 0);
        // The first call handles tick 0, whose tempo restarts the clock.
        StepTimers(1 + c.ms);
        EXPECT_EQ(player->GetTargetTick(), c.target) << c.tempoOffset << " " << c.ms;
        EXPECT_TRUE(player->IsPlaying());
    }
}

TEST_F(MidiPlayer, EntriesOfOneTickGoOutTogetherAndTempoChangesRestartTheClock) {
    // Deltas: notes 60 and 64 at tick 0, note 67 and the tempo change at 480, and note 72 at 960.
    Load(SmfFile(0, 480,
                 {Track()
                      .Event(0, {0x90, 60, 100})
                      .Event(0, {0x90, 64, 100})
                      .Event(480, {0x90, 67, 100})
                      .Tempo(0, 250000)  // twice as fast from tick 480 on
                      .Event(480, {0x90, 72, 100})
                      .Event(480, {0x80, 72, 0})
                      .End()}));
    ASSERT_EQ(player->Play(), 0);
    StepTimers(1000);
    // ASSERT because TimeOf gives 0 for a message never sent, which would make the differences
    // below meaningless.
    const DWORD first = TimeOf(Msg(0x90, 60, 100));
    ASSERT_NE(first, 0u);
    EXPECT_EQ(TimeOf(Msg(0x90, 64, 100)), first);
    // 480 ticks at 120 beats per minute, then 480 at 240.
    EXPECT_EQ(TimeOf(Msg(0x90, 67, 100)) - first, 500u);
    EXPECT_EQ(TimeOf(Msg(0x90, 72, 100)) - TimeOf(Msg(0x90, 67, 100)), 250u);
    // GetTempo reports the microseconds per quarter of the last tempo event.
    EXPECT_EQ(player->GetTempo(), 250000u);
}

TEST_F(MidiPlayer, FallingBehindDropsNoteOnsButNothingElse) {
    // 96 ticks per millisecond; the player processes at most 10.
    Track song;
    song.Tempo(0, 10000).Event(0, {0x90, 40, 100});
    // Each pass is 5 ticks later: a note-on, a modulation carrying the pass number, a note-off and
    // a note-on of velocity 0. The 100 passes reach tick 500.
    for (int i = 0; i < 100; ++i)
        song.Event(5, {0x90, 60, 100})
            .Event(0, {0xB0, 1, static_cast<BYTE>(i)})
            .Event(0, {0x80, 60, 0})
            .Event(0, {0x90, 61, 0});
    Load(SmfFile(0, 960, {song.End()}));
    ASSERT_EQ(player->Play(), 0);
    StepTimers(20);
    const auto shorts = Shorts();
    // The velocity-0 note-ons on key 61 also match this mask, so they are dropped like the others.
    EXPECT_EQ(CountWhere(shorts, [](DWORD m) { return (m & 0xF0) == 0x90; }), 1);  // tick 0's only
    // The first timer call comes 1 ms after Play, and tick 0 is sent then.
    EXPECT_EQ(TimeOf(Msg(0x90, 40, 100)), kStart + 1);
    const int modulations = CountWhere(shorts, [](DWORD m) { return (m & 0xFFFF) == 0x01B0; });
    // More than 10 controllers in 20 ms shows that the events past the limit are not dropped.
    EXPECT_GT(modulations, 10);
    // One note-off of key 60, on any channel, is kept for each modulation sent.
    EXPECT_EQ(CountWhere(shorts, [](DWORD m) { return (m & 0xFFF0) == 0x3C80; }), modulations);
}

TEST_F(MidiPlayer, FadeOutLowersTheVolumesThenPausesAndResumeRestoresThem) {
    Load(SmfFile(0, 480, {LongSong()}));
    ASSERT_EQ(player->Play(), 0);
    StepTimers(10);
    // A 1000 ms fade: the offset falls linearly, to -45 halfway and -90 at its end.
    player->FadeOut(1000);
    StepTimers(500);
    EXPECT_NEAR(player->GetFadeOffset(), -45.0f, 0.05f);
    // Marks where the second half of the fade begins in the recording.
    const std::size_t before = Recorded();
    StepTimers(500);
    EXPECT_NEAR(player->GetFadeOffset(), -90.0f, 0.05f);
    EXPECT_TRUE(player->IsPlaying());
    // The volumes sent in that half; the last one is on channel status 0xBF, the last channel
    // written.
    auto volumes = Shorts(before);
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.back().message, Msg(0xBF, 7, 100 - 89));  // truncation toward zero
    // One more step after the fade ends pauses the player, with channel volume 0.
    StepTimers(1);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetPauseCount(), 1);
    EXPECT_EQ(Shorts().back().message, Msg(0xBF, 7, 0));
    EXPECT_EQ(player->Resume(), 0);
    // Resume restores volume 100, which is sent while the song sets none.
    EXPECT_EQ(Shorts().back().message, Msg(0xBF, 7, 100));
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(MidiPlayer, NestedPausesStaySilentAndTheLastResumeSendsTheChannelStateAgain) {
    Load(SmfFile(0, 480,
                 {Track()
                      .Event(0, {0xC2, 5})
                      .Event(0, {0xB2, 0, 1})
                      .Event(0, {0xB2, 10, 30})
                      .Event(0, {0xB2, 91, 50})
                      .Event(0, {0xB2, 93, 20})
                      .Event(0, {0xB2, 7, 80})
                      .Event(0, {0x92, 60, 100})
                      .Event(300000, {0x82, 60, 0})
                      .End()}));
    ASSERT_EQ(player->Play(), 0);
    StepTimers(20);
    EXPECT_TRUE(player->IsNoteOn(2, 60));
    // The first pause silences the note and sets channel volumes to 0.
    EXPECT_EQ(player->Pause(), 0);
    EXPECT_FALSE(player->IsNoteOn(2, 60));
    EXPECT_EQ(Shorts().back().message, Msg(0xBF, 7, 0));
    // A second pause only raises the count.
    player->Pause();
    EXPECT_EQ(player->GetPauseCount(), 2);
    const std::size_t paused = Recorded();
    // One resume of two leaves the player paused: 50 ms of timer steps record nothing.
    EXPECT_EQ(player->Resume(), 0);
    StepTimers(50);
    EXPECT_EQ(Recorded(), paused);
    EXPECT_EQ(player->Resume(), 0);
    EXPECT_EQ(player->Resume(), 1);  // not paused any more

    // On the last resume, each step goes over all 16 channels before the next: all sound off
    // (controller 120), program, bank (0), pan (10), reverb (91), chorus (93), then volume (7).
    // Channel 2 gets the song's values and the others get 0, 0, 64, 40, 0 and 100. The held note
    // is not sent again.
    std::vector<DWORD> expected;
    for (int c = 0; c < 16; ++c) expected.push_back(Msg(0xB0 | c, 120, 0));
    auto channel = [](int c, int mine, int other) { return c == 2 ? mine : other; };
    for (int c = 0; c < 16; ++c) expected.push_back(Msg(0xC0 | c, channel(c, 5, 0)));
    for (int c = 0; c < 16; ++c) expected.push_back(Msg(0xB0 | c, 0, channel(c, 1, 0)));
    for (int c = 0; c < 16; ++c) expected.push_back(Msg(0xB0 | c, 10, channel(c, 30, 64)));
    for (int c = 0; c < 16; ++c) expected.push_back(Msg(0xB0 | c, 91, channel(c, 50, 40)));
    for (int c = 0; c < 16; ++c) expected.push_back(Msg(0xB0 | c, 93, channel(c, 20, 0)));
    for (int c = 0; c < 16; ++c) expected.push_back(Msg(0xB0 | c, 7, channel(c, 80, 100)));
    std::vector<DWORD> sent;
    for (const auto& r : Shorts(paused)) sent.push_back(r.message);
    EXPECT_EQ(sent, expected);
}

TEST_F(MidiPlayer, LoopFromTheBeginningSendsTheEndStateFirst) {
    // Program 3 and the note come at tick 0; the note-off and program 9 come at tick 96, the
    // song's end.
    Load(SmfFile(0, 96,
                 {Track()
                      .Event(0, {0xC0, 3})
                      .Event(0, {0x90, 60, 100})
                      .Event(96, {0x80, 60, 0})
                      .Event(0, {0xC0, 9})
                      .End()}));
    ASSERT_EQ(player->Play(), 0);
    StepTimers(600);  // 96 ticks are 500 ms
    const auto shorts = Shorts();
    auto at = [&](DWORD message, std::size_t from) {
        for (std::size_t i = from; i < shorts.size(); ++i)
            if (shorts[i].message == message) return i;
        return shorts.size();
    };
    // The searches run from the first note: to the end's program change, to the second note, and
    // from the end to the reset.
    const std::size_t firstNote = at(Msg(0x90, 60, 100), 0);
    const std::size_t end = at(Msg(0xC0, 9), firstNote);
    const std::size_t secondNote = at(Msg(0x90, 60, 100), firstNote + 1);
    ASSERT_LT(secondNote, shorts.size());
    const std::size_t restart = at(Msg(0xB0, 120, 0), end);
    EXPECT_LT(restart, secondNote);
    // The 16 all-sound-off messages come first, so restart + 16 is channel 0's program change,
    // sent with the value the song ended on.
    EXPECT_EQ(shorts[restart + 16].message, Msg(0xC0, 9));  // the program the song ended with
    // Tick 0's program change is replayed just before the second note.
    EXPECT_EQ(shorts[secondNote - 1].message, Msg(0xC0, 3));
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(MidiPlayer, LoopFromALoopStartResendsSystemExclusiveButNoShortMessage) {
    // Sysex blocks come at ticks 0 and 48, note 60 at 0, note 62 at 96 and its note-off at 144.
    Load(SmfFile(0, 96,
                 {Track()
                      .Event(0, {0xF0, 0x02, 0x01, 0xF7})
                      .Event(0, {0x90, 60, 100})
                      .Event(48, {0xF0, 0x02, 0x02, 0xF7})
                      .Event(48, {0x90, 62, 100})  // the loop start, tick 96
                      .Event(48, {0x80, 62, 0})
                      .End()}));
    // The loop restarts at tick 96, past the first note and both blocks.
    player->SetLoop(true, 96);
    ASSERT_EQ(player->Play(), 0);
    StepTimers(1200);
    const auto all = vorn::testing::RecordedMidiOutput();
    auto index = [&](auto match, std::size_t from) {
        for (std::size_t i = from; i < all.size(); ++i)
            if (match(all[i])) return i;
        return all.size();
    };
    auto isShort = [](DWORD m) {
        return [m](const RecordedMidi& r) {
            return r.kind == RecordedMidi::Kind::Short && r.message == m;
        };
    };
    // Msg(0x80, 62) has velocity 0: the note-off at 144 that ends the first pass.
    const std::size_t firstEnd = index(isShort(Msg(0x80, 62)), 0);
    ASSERT_LT(firstEnd, all.size());
    // The silent run to the loop start: both blocks again, nothing else.
    ASSERT_LT(firstEnd + 2, all.size());
    EXPECT_EQ(all[firstEnd + 1].kind, RecordedMidi::Kind::Long);
    // The recorded block is F0 followed by its data; the length byte after F0 in the file, 0x02
    // here, is not sent.
    EXPECT_EQ(all[firstEnd + 1].bytes, (std::vector<BYTE>{0xF0, 0x01, 0xF7}));
    EXPECT_EQ(all[firstEnd + 2].bytes, (std::vector<BYTE>{0xF0, 0x02, 0xF7}));
    // The blocks come before the reset of channel 0 that starts the second pass.
    EXPECT_EQ(all[firstEnd + 3].message, Msg(0xB0, 120, 0));
    // The note at the loop start sounds on every pass; the one before it never again.
    const std::size_t replayed = index(isShort(Msg(0x90, 62, 100)), firstEnd);
    EXPECT_LT(replayed, all.size());
    EXPECT_EQ(index(isShort(Msg(0x90, 60, 100)), firstEnd), all.size());
    // The replayed note is released again too.
    EXPECT_LT(index(isShort(Msg(0x80, 62)), replayed), all.size());
}

TEST_F(MidiPlayer, WithoutLoopTheEndPausesAndAResumePausesAgain) {
    // The note-off at tick 10 ends the song about 10.4 ms in: 10 ticks × 500 ms / 480.
    Load(SmfFile(0, 480, {Track().Event(0, {0x90, 60, 100}).Event(10, {0x80, 60, 0}).End()}));
    player->SetLoop(false);
    ASSERT_EQ(player->Play(), 0);
    StepTimers(30);
    EXPECT_FALSE(player->IsPlaying());
    // Reaching the end pauses the player, counted once, with the position past the last event.
    EXPECT_EQ(player->GetPauseCount(), 1);
    EXPECT_EQ(player->GetPosition(), player->GetEventCount());
    // A resume at the end plays for one step, then pauses again; the count stays 1.
    EXPECT_EQ(player->Resume(), 0);
    EXPECT_TRUE(player->IsPlaying());
    StepTimers(1);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetPauseCount(), 1);
    // No timer event is left running after the end.
    EXPECT_EQ(vorn::testing::RunningTimerEvents(), 0);
}

TEST_F(MidiPlayer, OffsetsApplyAndNotesTransposedOutOfRangeAreNotSent) {
    Load(SmfFile(0, 480,
                 {Track()
                      .Event(0, {0x90, 120, 100})
                      .Event(0, {0x90, 60, 100})
                      .Event(0, {0xB0, 7, 100})
                      .Event(0, {0xB0, 10, 100})
                      .Event(10, {0x80, 120, 0})
                      .Event(300000, {0x80, 60, 0})
                      .End()}));
    // Transpose 10 moves 60 to 70 and 120 to 130, past 127. Velocity 140, volume 70 and pan 140
    // follow from the offsets.
    player->SetTranspose(10);
    player->SetVelocityOffset(40);
    player->SetVolumeOffset(-30);
    player->SetPanOffset(40);
    ASSERT_EQ(player->Play(), 0);
    StepTimers(30);
    const auto shorts = Shorts();
    // Velocity 100 + 40 is sent as 127.
    EXPECT_EQ(TimeOf(Msg(0x90, 70, 127)), kStart + 1);  // velocity clamped
    // (m & 0xEF) == 0x80 matches both note-on and note-off on channel 0. No such message for a key
    // of 118 or higher goes out, so neither 130's note-on nor its note-off at tick 10 is sent.
    EXPECT_EQ(CountWhere(shorts,
                         [](DWORD m) { return (m & 0xEF) == 0x80 && (m >> 8 & 0xFF) >= 128 - 10; }),
              0);
    // 130 - 128 = 2: the note is not kept wrapped into the 7-bit range either.
    EXPECT_FALSE(player->IsNoteOn(0, 130 - 128));
    EXPECT_TRUE(player->IsNoteOn(0, 70));
    EXPECT_NE(TimeOf(Msg(0xB0, 7, 70)), 0u);
    // Pan 100 + 40 is sent as 127.
    EXPECT_NE(TimeOf(Msg(0xB0, 10, 127)), 0u);
}

TEST_F(MidiPlayer, RefusedSongsAndAFailingTimerLeaveThePlayerSilent) {
    EXPECT_EQ(player->Start(), 1);  // no song
    const Bytes notSmf = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    // A RIFF header is not a standard MIDI file, so the song is refused and nothing is loaded.
    EXPECT_EQ(player->LoadSong(notSmf.data(), static_cast<DWORD>(notSmf.size())), MIDISONG_NOT_SMF);
    EXPECT_FALSE(player->IsLoaded());
    EXPECT_EQ(player->Play(), 1);
    EXPECT_EQ(player->LoadFile("no such song.mid"), 1);
    Load(SmfFile(0, 480, {LongSong()}));
    // Every timeSetEvent call fails, so Play cannot start its timer and returns 1.
    vorn::testing::FailAlways("timeSetEvent");
    EXPECT_EQ(player->Play(), 1);
    EXPECT_FALSE(player->IsPlaying());
    StepTimers(10);
    // No note-on is sent in 10 ms of timer steps.
    EXPECT_EQ(CountWhere(Shorts(), [](DWORD m) { return (m & 0xF0) == 0x90; }), 0);
    vorn::testing::ClearFaults();
    // From here on, the output device cannot open.
    vorn::testing::FailAlways("midiOutOpen");
    player->SetDevice(0);  // another device: the open one closes first
    const std::size_t before = Recorded();
    EXPECT_EQ(player->Play(), 0);  // plays to a closed output, silently
    StepTimers(10);
    EXPECT_EQ(Shorts(before).size(), 0u);
}

TEST_F(MidiPlayer, StartStampDelaysTheSongByFiftyMilliseconds) {
    Load(SmfFile(0, 480, {LongSong()}));
    // The stamp delays the start: nothing is sent by 49 ms, and the first note comes at exactly
    // kStart + 50.
    player->SetStartStamp();
    ASSERT_EQ(player->Play(), 0);
    StepTimers(49);
    EXPECT_EQ(TimeOf(Msg(0x90, 60, 100)), 0u);
    StepTimers(2);
    EXPECT_EQ(TimeOf(Msg(0x90, 60, 100)), kStart + 50);
}

// A Pause on the main thread while the timer thread keeps restarting a short looping
// song: once Pause returns nothing more is sent, whatever the timer thread was doing.
TEST_F(MidiPlayer, PauseWinsOverALoopRestartOnTheTimerThread) {
    // Notes one tick long make the song loop at once, so the timer thread restarts it on almost
    // every step.
    Load(SmfFile(0, 480, {Track().Event(0, {0x90, 60, 100}).Event(1, {0x80, 60, 0}).End()}));
    ASSERT_EQ(player->Play(), 0);
    std::atomic<bool> done{false};
    std::atomic<int> steps{0};
    // Steps the virtual clock 1 ms at a time on its own thread, counting the steps, until `done`
    // is set.
    std::thread clock([&] {
        while (!done) {
            StepTimers(1);
            ++steps;
        }
    });
    for (int round = 0; round < 40; ++round) {
        player->Pause();
        const std::size_t paused = Recorded();
        // Waiting three more steps after Pause gives the timer thread time to send anything it
        // still would.
        const int from = steps;
        while (steps < from + 3) std::this_thread::yield();
        ASSERT_EQ(Recorded(), paused) << "round " << round;
        ASSERT_FALSE(player->IsPlaying());
        player->Resume();
        // After Resume, the wait is 0 to 4 steps (round % 5), so the next Pause lands at different
        // points of the loop.
        const int resumed = steps;
        while (steps < resumed + (round % 5)) std::this_thread::yield();
    }
    // The clock thread is stopped and joined before TearDown destroys the player.
    done = true;
    clock.join();
}
