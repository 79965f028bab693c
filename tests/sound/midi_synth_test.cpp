// The built-in synthesizer behind the MIDI mapper: a song played by the MIDI player is
// rendered into the sound device's mix and comes out of the capture sink.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/midi.h"
#include "platform/testing/timers.h"
#include "smf_builder.h"
#include "sound/midi_player.h"
#include "sound_output_fixture.h"

using vorn::test::SmfFile;
using vorn::test::Track;

#if defined(__SANITIZE_THREAD__)
// FluidSynth loads a soundfont's samples on OpenMP threads; their library is not built
// for ThreadSanitizer, which then cannot see how those threads hand the samples over.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libgomp.so.1\n"; }
#endif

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
