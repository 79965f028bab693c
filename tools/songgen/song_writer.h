// The jukebox's background song, written as a Standard MIDI File (format 1): a tempo
// track and four instrument tracks (a melody, a bass line, held chords and drums) over
// an intro bar and a four-bar phrase that the game loops.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::songgen {

inline constexpr int kDivision = 480;             // ticks per quarter note
inline constexpr int kBarTicks = 4 * kDivision;   // 4/4 time
inline constexpr int kBars = 5;                   // the intro and the phrase
inline constexpr int kLoopStartTick = kBarTicks;  // the phrase starts at the second bar
inline constexpr std::uint32_t kTempo = 500000;   // microseconds per quarter note (120 bpm)

// The channels of the four instrument tracks (the drums on the General MIDI drum
// channel, 10, which is 9 counted from 0).
inline constexpr int kMelodyChannel = 0;
inline constexpr int kBassChannel = 1;
inline constexpr int kChordChannel = 2;
inline constexpr int kDrumChannel = 9;

// The whole file's bytes.
std::vector<std::uint8_t> WriteSong();

// Writes the song to a file; false when the file cannot be written.
bool WriteSongFile(const std::string& path);

}  // namespace vorn::songgen
