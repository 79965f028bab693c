// The jukebox's song as vorn_songgen writes it: read back by python3-mido, which nobody
// here wrote, it is a well-formed format 1 file whose every note ends, whose held chords
// leave no silent moment (the demo's recording is cut into pieces at silences), and
// which the SDK's song loader takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "songgen/song_writer.h"
#include "sound/midi_song.h"
#include "support/test_support.h"

namespace {

using namespace vorn::songgen;

// Loads WriteSong's bytes with the SDK's CMIDISong, then, when python3 with mido is present, has a
// script read the file written by WriteSongFile and print one line of facts that sscanf takes
// apart.
TEST(SongGen, TheSongReadsBackWithEveryNoteEndedAndNoSilence) {
    const std::string file = [] {
        const auto bytes = WriteSong();
        return std::string(bytes.begin(), bytes.end());
    }();
    CMIDISong song;
    EXPECT_EQ(song.Load(reinterpret_cast<const BYTE*>(file.data()), file.size()), MIDISONG_OK);
    EXPECT_EQ(song.m_wDivision, kDivision);

    // The loader checks above have already run when this skips.
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-mido is not installed";
    vorn::test::TempDir dir;
    ASSERT_TRUE(WriteSongFile(dir.file("song.mid")));
    // The script follows each (channel, note) from its note-on to its release, a note-off or a
    // note-on of velocity 0. A second strike, a release with nothing sounding, and a note still
    // sounding at the end each count as unended. Ticks covered by chord-channel notes go into a
    // set, and silent counts the ticks up to the longest track that none covers.
    vorn::test::WriteHostFile(dir.file("read.py"), R"PY(
import sys, mido
mid = mido.MidiFile(sys.argv[1])
sounding = {}            # (channel, note) -> held since
held_chord_ticks = set() # ticks at which the chord channel holds a note
unended = 0
channels = set()
for track in mid.tracks:
    tick = 0
    for m in track:
        tick += m.time
        if m.type == 'note_on' and m.velocity > 0:
            channels.add(m.channel)
            if (m.channel, m.note) in sounding: unended += 1
            sounding[(m.channel, m.note)] = tick
        elif m.type in ('note_off', 'note_on'):
            start = sounding.pop((m.channel, m.note), None)
            if start is None: unended += 1
            elif m.channel == int(sys.argv[2]): held_chord_ticks.update(range(start, tick))
length = max(sum(m.time for m in t) for t in mid.tracks)
silent = sum(1 for t in range(length) if t not in held_chord_ticks)
print(mid.type, len(mid.tracks), mid.ticks_per_beat, length, unended + len(sounding), silent,
      ",".join(str(c) for c in sorted(channels)))
)PY");
    // The chord channel goes in as argv[2], the channel whose held notes the script tracks.
    const std::string command = "/usr/bin/python3 " + dir.file("read.py") + " " +
                                dir.file("song.mid") + " " + std::to_string(kChordChannel);
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    // Checked before the read result, so a script that failed fails the test here.
    ASSERT_EQ(pclose(pipe), 0);
    ASSERT_TRUE(read);
    int type = 0, tracks = 0, division = 0, length = 0, unended = 0, silent = 0;
    char channels[64] = {};
    // %63s keeps the channel list inside the 64-byte buffer; all seven fields must parse.
    ASSERT_EQ(std::sscanf(line, "%d %d %d %d %d %d %63s", &type, &tracks, &division, &length,
                          &unended, &silent, channels),
              7)
        << line;
    EXPECT_EQ(type, 1);
    EXPECT_EQ(tracks, 5);
    EXPECT_EQ(division, kDivision);
    // 5 bars of 1920 ticks give 9600, the tick at which every track chunk ends.
    EXPECT_EQ(length, kBars * kBarTicks);
    EXPECT_EQ(unended, 0) << "notes struck twice or never released";
    EXPECT_EQ(silent, 0) << "ticks with no chord held";
    // The tempo track sends no channel messages, so only the four instrument channels appear.
    EXPECT_STREQ(channels, "0,1,2,9");
}

}  // namespace
