// The song event list the MIDI player plays, and its loading from a Standard MIDI File.
//
// A song is the events of all tracks merged into one time-ordered list of 8-byte
// entries: a delta in ticks and a short message packed as status + data1 * 256 +
// data2 * 65536. Two statuses have forms of their own:
//   0xF0  system exclusive: data1 + data2 * 256 is an index into the system-exclusive
//         table, whose headers carry the whole block (F0 ... F7, or F7 and raw bytes);
//   0xFF  a tempo change: data1 + data2 * 256 is the low half of the new tempo in
//         microseconds per quarter note; the same bytes of the entry after it are the
//         high half. The two entries form one event; both deltas count.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/midi/midi.h"

struct MIDISongEntry {
    DWORD dwDelta;    // ticks since the previous entry
    DWORD dwMessage;  // the packed message
};
static_assert(sizeof(MIDISongEntry) == 8);

// What loading a Standard MIDI File returns.
enum MIDISongResult {
    MIDISONG_OK = 0,
    MIDISONG_NOT_SMF = 2,       // no "MThd" header of at least 6 bytes
    MIDISONG_TRUNCATED = 3,     // a chunk or an event runs past the end of the file
    MIDISONG_MALFORMED = 4,     // an impossible length or quantity, a data byte without a status
    MIDISONG_BAD_DIVISION = 5,  // a division of 0, or time code division (not ticks per quarter)
    MIDISONG_BAD_FORMAT = 6,    // a format other than 0 or 1, or no track
    MIDISONG_TOO_LARGE = 7,     // more system-exclusive blocks than the table indexes
};

// The tempo of a song before its first tempo event.
inline constexpr DWORD kDefaultMIDITempo = 500000;

class CMIDISong {
public:
    CMIDISong() = default;
    ~CMIDISong() { Clear(); }
    CMIDISong(const CMIDISong&) = delete;
    CMIDISong& operator=(const CMIDISong&) = delete;

    // Builds the event list from a Standard MIDI File (format 0 or 1) in memory: the
    // tracks merged in time order, events at the same tick in track order and then in
    // their order in the track; running status; meta events other than the tempo
    // dropped (their deltas kept); system exclusive in both forms. A song that does not
    // set its tempo at tick 0 begins with a tempo pair of the default tempo, so that a
    // loop back to the beginning plays at the song's first tempo again. A tempo of 0 is
    // read as the default. Any result but MIDISONG_OK leaves the song empty.
    int Load(const BYTE* data, std::size_t size);

    // Frees everything; the song is empty (division 0, no events, position 0).
    void Clear();

    bool IsLoaded() const { return m_pEvents != nullptr; }

    WORD m_wDivision = 0;                        // ticks per quarter note
    std::unique_ptr<BYTE[]> m_pData;             // the system-exclusive bytes
    DWORD m_dwEventCount = 0;                    // entries in m_pEvents
    std::unique_ptr<MIDISongEntry[]> m_pEvents;  // the merged list; null when empty
    std::unique_ptr<MIDIHDR[]> m_pSysEx;         // one header per system-exclusive block
    DWORD m_dwSysExCount = 0;                    // headers in m_pSysEx
    // Where playback stands; kept by the player's timer thread and readable from others.
    std::atomic<DWORD> m_dwPosition{0};          // index of the next entry to process
    std::atomic<std::uint64_t> m_qwSongTick{0};  // tick of the last processed entry
};
