// The built-in synthesizer behind the MIDI mapper: a song played by the MIDI player is
// rendered into the sound device's mix and comes out of the capture sink.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/error_log.h"
#include "platform/host/host.h"
#include "platform/testing/midi.h"
#include "platform/testing/timers.h"
#include "sf2_builder.h"
#include "smf_builder.h"
#include "sound/midi_output.h"
#include "sound/midi_player.h"
#include "sound_output_fixture.h"
#include "support/test_support.h"

using vorn::test::SmfFile;
using vorn::test::Track;

namespace {

class MidiSynth : public sound_test::SoundOutputTest {
protected:
    // Moves the clock and the audio on together, a millisecond at a time.
    static void Run(int ms) {
        for (int i = 0; i < ms; ++i) {
            vorn::testing::StepTimers(1);
            vorn::testing::PumpAudio();
        }
    }
    // Root mean square of both channels between two times (ms after the capture began).
    static double Rms(const vorn::testing::CapturedAudio& audio, int fromMs, int toMs) {
        const std::size_t from = static_cast<std::size_t>(fromMs) * audio.rate / 1000;
        const std::size_t to =
            std::min(audio.Frames(), static_cast<std::size_t>(toMs) * audio.rate / 1000);
        double sum = 0;
        for (std::size_t f = from; f < to; ++f)
            for (int c = 0; c < audio.channels; ++c) sum += std::pow(audio.Sample(f, c), 2);
        return to > from ? std::sqrt(sum / static_cast<double>((to - from) * audio.channels)) : 0;
    }
    // The share of the left channel's energy between two times that lies at `hz`.
    static double ToneShare(const vorn::testing::CapturedAudio& audio, int fromMs, int toMs,
                            double hz) {
        const std::size_t from = static_cast<std::size_t>(fromMs) * audio.rate / 1000;
        const std::size_t to =
            std::min(audio.Frames(), static_cast<std::size_t>(toMs) * audio.rate / 1000);
        const double step = 2 * M_PI * hz / audio.rate;
        double re = 0, im = 0, energy = 0;
        for (std::size_t f = from; f < to; ++f) {
            const double x = audio.Sample(f, 0);
            re += x * std::cos(step * static_cast<double>(f));
            im += x * std::sin(step * static_cast<double>(f));
            energy += x * x;
        }
        const double n = static_cast<double>(to - from);
        return energy > 0 ? 2 * (re * re + im * im) / n / energy : 0;
    }
};

}  // namespace

TEST_F(MidiSynth, ASongSoundsWhereItsNotesAreAndIsSilentAfterPause) {
    CMIDIPlayer player;
    // An organ holds its notes at full strength: 200 ms of one note, 300 ms of rest, then
    // a note that lasts past the pause.
    const auto song = SmfFile(0, 480,
                              {Track()
                                   .Event(0, {0xC0, 16})
                                   .Event(0, {0x90, 60, 110})
                                   .Event(192, {0x80, 60, 0})
                                   .Event(288, {0x90, 64, 110})
                                   .Event(4800, {0x80, 64, 0})
                                   .End()});
    ASSERT_EQ(player.LoadSong(song.data(), static_cast<DWORD>(song.size())), 0);
    vorn::testing::TakeCapturedAudio();
    ASSERT_EQ(player.Play(), 0);
    Run(1000);
    player.Pause();
    Run(1000);
    const auto audio = vorn::testing::TakeCapturedAudio();
    ASSERT_GE(audio.Frames(), 44100u);

    const double first = Rms(audio, 30, 180);
    const double rest = Rms(audio, 380, 480);
    const double second = Rms(audio, 600, 950);
    // Pause sends every volume as 0 and no note-off: the dry sound stops at once, the
    // reverb of what sounded dies away.
    const double justPaused = Rms(audio, 1030, 1100);
    const double paused = Rms(audio, 1700, 2000);
    EXPECT_GT(first, 300.0);
    EXPECT_GT(second, 300.0);
    EXPECT_LT(rest, first / 20);
    EXPECT_LT(justPaused, second / 3);
    EXPECT_LT(paused, second / 500);
}

TEST_F(MidiSynth, TheSynthesizerNeedsTheSoundDevice) {
    m_device->Release();
    m_device = nullptr;
    HMIDIOUT out = nullptr;
    EXPECT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MIDIERR_NODEVICE);
    EXPECT_EQ(out, nullptr);
}

// A game's own soundfont: loaded at once and used by the open synthesizer from then on,
// and by later opens; a file that is no soundfont is refused and changes nothing.
TEST_F(MidiSynth, AGameNamedSoundFontIsTheOneThatSounds) {
    vorn::test::TempDir dir;
    const std::string sine = dir.file("sine.sf2");
    vorn::test::WriteHostFile(sine, vorn::test::SineSoundFont(1000, 60));
    vorn::test::WriteHostFile(dir.file("bad.sf2"), "RIFF\x04\0\0\0sfbk");
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    // How much of middle C at full velocity lies at 1000 Hz, where the sine font plays it.
    auto share = [&] {
        vorn::testing::TakeCapturedAudio();
        EXPECT_EQ(midiOutShortMsg(out, 0x7F3C90), MMSYSERR_NOERROR);
        Run(300);
        EXPECT_EQ(midiOutShortMsg(out, 0x003C80), MMSYSERR_NOERROR);
        Run(100);
        return ToneShare(vorn::testing::TakeCapturedAudio(), 50, 300, 1000);
    };
    EXPECT_LT(share(), 0.2) << "the installed soundfont";

    EXPECT_EQ(CMIDIOutput::SetSoundFont(sine.c_str()), 1);
    EXPECT_GT(share(), 0.9) << "the game's soundfont, switched to while open";

    for (const std::string& bad : {dir.file("bad.sf2"), dir.file("missing.sf2")}) {
        CErrorLog::Report("");
        EXPECT_EQ(CMIDIOutput::SetSoundFont(bad.c_str()), 0) << bad;
        EXPECT_NE(CErrorLog::GetLastMessage().find("CMIDIOutput::SetSoundFont"), std::string::npos);
    }
    EXPECT_GT(share(), 0.9) << "kept after a refused file";

    ASSERT_EQ(midiOutClose(out), MMSYSERR_NOERROR);
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    EXPECT_GT(share(), 0.9) << "loaded again by the next open";

    // The --soundfont option names the default in place of the installed one.
    vorn::host::GetOptions().soundFont = sine;
    EXPECT_EQ(CMIDIOutput::SetSoundFont(nullptr), 1);
    EXPECT_GT(share(), 0.9) << "the option's soundfont";
    vorn::host::GetOptions().soundFont.clear();
    EXPECT_EQ(CMIDIOutput::SetSoundFont(nullptr), 1);
    EXPECT_LT(share(), 0.2) << "the installed soundfont again";
    midiOutClose(out);
}

// A note sounds from the first of the synthesizer's 64-frame blocks that starts at or
// after the time it was sent, whatever the block's phase then: the audio is pulled every
// 5 ms, as by a device with 5 ms periods, and notes are sent between the pulls and at
// them.
TEST_F(MidiSynth, NotesSoundWithinABlockOfWhenTheyWereSent) {
    vorn::test::TempDir dir;
    const std::string sine = dir.file("sine.sf2");
    vorn::test::WriteHostFile(sine, vorn::test::SineSoundFont(1000, 60));
    ASSERT_EQ(CMIDIOutput::SetSoundFont(sine.c_str()), 1);
    HMIDIOUT out = nullptr;
    ASSERT_EQ(midiOutOpen(&out, MIDI_MAPPER, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    vorn::testing::PumpAudio();
    vorn::testing::TakeCapturedAudio();
    const DWORD start = timeGetTime();
    std::vector<int> sentMs;
    for (int ms = 1; ms <= 2000; ++ms) {
        vorn::testing::StepTimers(1);
        if (ms % 5 == 0) vorn::testing::PumpAudio();
        if (ms % 53 == 0) {  // out of step with the pulls and with the blocks
            sentMs.push_back(static_cast<int>(timeGetTime() - start));
            midiOutShortMsg(out, 0x7F3C90);
        } else if (ms % 53 == 20) {
            midiOutShortMsg(out, 0x003C80);
        }
    }
    const auto audio = vorn::testing::TakeCapturedAudio();
    ASSERT_GT(sentMs.size(), 30u);
    for (int sent : sentMs) {
        // The first sample that is not silent, searched from 5 ms before the note.
        const double due = sent * audio.rate / 1000.0;
        std::size_t f = static_cast<std::size_t>(due) - audio.rate / 200;
        while (f < audio.Frames() && std::abs(audio.Sample(f, 0)) < 8) ++f;
        ASSERT_LT(f, audio.Frames()) << "the note sent at " << sent << " ms";
        // The sine's first sample above the threshold may come a few frames in.
        EXPECT_GE(static_cast<double>(f), due) << "the note sent at " << sent << " ms";
        EXPECT_LE(static_cast<double>(f), due + 64 + 4) << "the note sent at " << sent << " ms";
    }
    midiOutClose(out);
    CMIDIOutput::SetSoundFont(nullptr);
}
