// Loading Standard MIDI Files into the song event list: hand-built files with their
// expected entries, the malformed ones, and files written by an independent tool.
#include "sound/midi_song.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "smf_builder.h"
#include "support/test_support.h"

using vorn::test::Bytes;
using vorn::test::SmfFile;
using vorn::test::Track;

namespace {

// The default tempo takes two entries: the first holds 0xFF in its low byte with the tempo's low
// 16 bits above it, and the second holds the remaining high bits shifted up by 8. For a tempo of
// 400000 (0x61A80), the entries are 0x1A80FF and 0x0600. Shift binds tighter than |, so no
// parentheses are needed around the shift.
constexpr DWORD kDefaultTempoLow = 0xFF | (kDefaultMIDITempo & 0xFFFF) << 8;
// The second entry of the pair, with the bits above the low 16, always arrives with delta 0 right
// after the first.
constexpr DWORD kDefaultTempoHigh = (kDefaultMIDITempo >> 16) << 8;

// Copies the m_dwEventCount loaded entries into a vector, so a whole event list can be compared
// with == and printed in one failure message.
std::vector<MIDISongEntry> Entries(const CMIDISong& song) {
    return {song.m_pEvents.get(), song.m_pEvents.get() + song.m_dwEventCount};
}

}  // namespace

// Beside the entry's own (global) type, where comparisons and printing find them.
bool operator==(const MIDISongEntry& a, const MIDISongEntry& b) {
    // Two entries are equal when their delta and packed message match. These are the only two
    // fields the expected lists spell out.
    return a.dwDelta == b.dwDelta && a.dwMessage == b.dwMessage;
}

// Lets gtest print a mismatched entry as {delta, 0xmessage}. std::dec puts the stream back so that
// later numbers are not shown in hex.
void PrintTo(const MIDISongEntry& e, std::ostream* out) {
    *out << "{" << e.dwDelta << ", 0x" << std::hex << e.dwMessage << std::dec << "}";
}

// Messages are packed low byte first: status, then the first data byte, then the second. For
// example, {0x90, 60, 100} becomes 0x643C90. Deltas count from the previous entry in the merged
// list, and meta events other than tempo add their delta to the next entry.
TEST(MidiSongLoad, HandBuiltFilesGiveTheirEntries) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<MIDISongEntry> entries;
    };
    // The default tempo pair opens the list unless a tempo event sits at tick 0, as in the second
    // case. In the first case the text event's 5 ticks join the note-off's 5, giving delta 10.
    const Case cases[] = {
        {"running status, and meta events between notes keep their deltas",
         SmfFile(0, 480,
                 {Track()
                      .Event(0, {0x90, 60, 100})
                      .Event(10, {62, 90})  // running status
                      .Event(5, {0xFF, 0x01, 0x02, 'h', 'i'})
                      .Event(5, {0x80, 60, 0})
                      .Event(0, {0xC2, 7})
                      .Event(3, {8})  // running status of a two-byte message
                      .End()}),
         {{0, kDefaultTempoLow},
          {0, kDefaultTempoHigh},
          {0, 0x643C90},
          {10, 0x5A3E90},
          {10, 0x003C80},
          {0, 0x07C2},
          {3, 0x08C2}}},
        {"tracks merge in time order, same tick in track order",
         SmfFile(1, 96,
                 {Track().Tempo(0, 400000).Event(96, {0xB0, 7, 90}).End(),
                  Track().Event(0, {0x91, 64, 80}).Event(96, {0x81, 64, 0}).End(),
                  Track().Event(48, {0x92, 67, 70}).End()}),
         {{0, 0xFF | (400000 & 0xFFFF) << 8},
          {0, (400000 >> 16) << 8},
          {0, 0x504091},
          {48, 0x464392},
          {48, 0x5A07B0},
          {0, 0x004081}}},
        {"system exclusive in both forms; a tempo later than tick 0 follows the default",
         SmfFile(0, 480,
                 {Track()
                      .Event(0, {0xF0, 0x03, 0x7E, 0x09, 0xF7})
                      .Event(20, {0xF7, 0x02, 0xF8, 0xFA})
                      .Tempo(20, 0)  // a tempo of 0 reads as the default
                      .End()}),
         {{0, kDefaultTempoLow},
          {0, kDefaultTempoHigh},
          {0, 0x00F0},
          {20, 0x01F0},
          {20, kDefaultTempoLow},
          {0, kDefaultTempoHigh}}},
    };
    // Each case gets a fresh song, so no entries carry over from the previous file.
    for (const Case& c : cases) {
        CMIDISong song;
        // An ASSERT inside the loop stops at the first file that fails to load, and the message
        // names that file.
        ASSERT_EQ(song.Load(c.file.data(), c.file.size()), MIDISONG_OK) << c.what;
        EXPECT_EQ(Entries(song), c.entries) << c.what;
    }

    // The third file is loaded again to look into the system exclusive store. Its entries 0x00F0
    // and 0x01F0 carry the store index above the F0 byte.
    CMIDISong song;
    const Bytes& sysex = cases[2].file;
    ASSERT_EQ(song.Load(sysex.data(), sysex.size()), MIDISONG_OK);
    // One store slot for each system exclusive event, in file order: the F0 form first, then the
    // F7 form.
    ASSERT_EQ(song.m_dwSysExCount, 2u);
    // Each stored block begins with its status byte. The file's length byte 0x03 counts only 7E 09
    // F7, yet the buffer holds four bytes.
    EXPECT_EQ(std::string(song.m_pSysEx[0].lpData, song.m_pSysEx[0].dwBufferLength),
              std::string("\xF0\x7E\x09\xF7", 4));
    EXPECT_EQ(std::string(song.m_pSysEx[1].lpData, song.m_pSysEx[1].dwBufferLength),
              std::string("\xF7\xF8\xFA", 3));
    // The division from the header is kept as it stands: 480 ticks per quarter here.
    EXPECT_EQ(song.m_wDivision, 480);
}

// The good file's bytes are laid out as follows: the header length at offset 4, the format at 8,
// the track count at 10, the division at 12, "MTrk" at 14, the track length at 18, and the first
// delta at 22. Then come 90 3C 64, and FF 2F 00 at 26 to 29, for 30 bytes in all.
TEST(MidiSongLoad, MalformedFilesAreRefusedAndLeaveNothing) {
    const Bytes good = SmfFile(0, 480, {Track().Event(0, {0x90, 60, 100}).End()});
    // Overwrites bytes in a copy of the good file. It never grows the file, so at plus the count
    // must stay within its 30 bytes.
    auto with = [&](std::size_t at, std::initializer_list<BYTE> bytes) {
        Bytes file = good;
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<long>(at));
        return file;
    };
    // The offsets of the track length field and of the first event's delta byte, as laid out
    // above.
    const std::size_t trackLength = 18, firstEvent = 22;
    struct Case {
        const char* what;
        Bytes file;
        int result;
    };
    // At offset 22, five FF-led delta bytes run past the four a quantity may take. Writing 0x7F at
    // offset 29 gives end-of-track a length beyond the track.
    const Case cases[] = {
        {"empty", {}, MIDISONG_NOT_SMF},
        {"a RIFF file", with(0, {'R', 'I', 'F', 'F'}), MIDISONG_NOT_SMF},
        {"header shorter than 6", with(4, {0, 0, 0, 5}), MIDISONG_NOT_SMF},
        {"header longer than the file", with(4, {0x7F, 0xFF, 0xFF, 0xFF}), MIDISONG_TRUNCATED},
        {"cut inside the track", Bytes(good.begin(), good.end() - 4), MIDISONG_TRUNCATED},
        {"cut before the track", Bytes(good.begin(), good.begin() + 14), MIDISONG_TRUNCATED},
        {"absurd track length", with(trackLength, {0xFF, 0xFF, 0xFF, 0xF0}), MIDISONG_TRUNCATED},
        {"zero division", with(12, {0, 0}), MIDISONG_BAD_DIVISION},
        {"time code division", with(12, {0xE7, 0x28}), MIDISONG_BAD_DIVISION},
        {"format 2", with(8, {0, 2}), MIDISONG_BAD_FORMAT},
        {"no tracks", with(10, {0, 0}), MIDISONG_BAD_FORMAT},
        {"more tracks declared than present", with(10, {0, 2}), MIDISONG_TRUNCATED},
        {"data byte without a status", with(firstEvent, {0, 60, 100}), MIDISONG_MALFORMED},
        {"quantity of five bytes", with(firstEvent, {0xFF, 0xFF, 0xFF, 0xFF}), MIDISONG_MALFORMED},
        {"status byte among the data", with(firstEvent, {0, 0x90, 0x90}), MIDISONG_MALFORMED},
        {"meta event longer than the track", with(firstEvent + 7, {0x7F}), MIDISONG_TRUNCATED},
        {"undefined status", with(firstEvent, {0, 0xF4, 0}), MIDISONG_MALFORMED},
    };
    // A valid song is loaded first, so each case shows that a refused load clears what was already
    // there, not merely that it fails on an empty song.
    for (const Case& c : cases) {
        CMIDISong song;
        // Division 96 differs from the malformed files' 480, so m_wDivision at 0 afterwards proves
        // a reset rather than a leftover value.
        const Bytes loaded = SmfFile(0, 96, {Track().Event(0, {0x90, 1, 1}).End()});
        ASSERT_EQ(song.Load(loaded.data(), loaded.size()), MIDISONG_OK);
        EXPECT_EQ(song.Load(c.file.data(), c.file.size()), c.result) << c.what;
        EXPECT_FALSE(song.IsLoaded()) << c.what;
        EXPECT_EQ(song.m_dwEventCount, 0u) << c.what;
        EXPECT_EQ(song.m_wDivision, 0) << c.what;
    }
}

// Files written by python3-mido, which nobody here wrote: the entries and the song's
// length in ticks come out as the tool counts them.
TEST(MidiSongLoad, FilesWrittenByAnIndependentTool) {
    // std::system returns nonzero when python3 or the mido import fails, and the test is then
    // skipped rather than failed.
    if (std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-mido is not installed";
    vorn::test::TempDir dir;
    const std::string script = dir.file("write.py");
    // The script seeds 7, so the two files are the same on every run. It prints each name with the
    // expected entry count and the length in ticks. The count adds tempos twice because each takes
    // two entries, and it leaves out the track name.
    vorn::test::WriteHostFile(script, R"PY(
import sys, random, mido
random.seed(7)
out = sys.argv[1]
for name, fmt, tracks in (("one.mid", 0, 1), ("many.mid", 1, 4)):
    mid = mido.MidiFile(type=fmt, ticks_per_beat=384)
    for t in range(tracks):
        track = mido.MidiTrack()
        mid.tracks.append(track)
        if t == 0:
            track.append(mido.MetaMessage('set_tempo', tempo=600000, time=0))
            track.append(mido.MetaMessage('track_name', name='x', time=0))
            track.append(mido.Message('sysex', data=[0x7E, 0x7F, 0x09, 0x01], time=0))
        for i in range(200):
            note = random.randint(30, 90)
            track.append(mido.Message('note_on', channel=t, note=note, velocity=90, time=random.randint(0, 50)))
            track.append(mido.Message('control_change', channel=t, control=11, value=i % 128, time=0))
            track.append(mido.Message('note_off', channel=t, note=note, velocity=0, time=random.randint(1, 50)))
            if t == 0 and i == 100:
                track.append(mido.MetaMessage('set_tempo', tempo=450000, time=7))
    mid.save(out + "/" + name)
    playable = sum(1 for tr in mid.tracks for m in tr if not m.is_meta or m.type == 'set_tempo')
    tempos = sum(1 for tr in mid.tracks for m in tr if m.type == 'set_tempo')
    ticks = max(sum(m.time for m in tr) for tr in mid.tracks)
    print(name, playable + tempos, ticks)
)PY");
    // The script's argv[1] is the directory that the files are saved into.
    const std::string command = "/usr/bin/python3 " + script + " " + dir.path();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose returns 0 only when the script exited with success. On failure, its output shows why.
    ASSERT_EQ(pclose(pipe), 0) << output;

    std::istringstream lines(output);
    std::string name;
    DWORD entries = 0;
    std::uint64_t ticks = 0;
    int files = 0;
    // Reads "name entries ticks" triples until the stream fails.
    while (lines >> name >> entries >> ticks) {
        ++files;
        const std::string data = vorn::test::ReadHostFile(dir.file(name));
        CMIDISong song;
        ASSERT_EQ(song.Load(reinterpret_cast<const BYTE*>(data.data()), data.size()), MIDISONG_OK)
            << name;
        EXPECT_EQ(song.m_wDivision, 384) << name;
        EXPECT_EQ(song.m_dwEventCount, entries) << name;
        // Each file has one system exclusive message, in its first track.
        EXPECT_EQ(song.m_dwSysExCount, 1u) << name;
        std::uint64_t sum = 0;
        // The sum of all deltas is the absolute tick of the last entry.
        for (DWORD i = 0; i < song.m_dwEventCount; ++i) sum += song.m_pEvents[i].dwDelta;
        // The last entry is the last playable event; the tool's length counts to the
        // end of the longest track, whose end-of-track event has no delta here.
        EXPECT_EQ(sum, ticks) << name;
    }
    // Two parsed lines are required, so empty or garbled script output cannot pass with no checks
    // made.
    EXPECT_EQ(files, 2);
}
