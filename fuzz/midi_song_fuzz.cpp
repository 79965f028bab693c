// Fuzzes the Standard MIDI File loader: any input is either refused with nothing loaded,
// or gives a song whose entries the player can walk without reading outside it (every
// system-exclusive index names a block, every tempo has its second entry, every block
// lies inside the song's data).
#include <cstdint>
#include <cstdlib>

#include "sound/midi_song.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CMIDISong song;
    const int result = song.Load(data, size);
    if (result != MIDISONG_OK) {
        if (song.IsLoaded() || song.m_dwEventCount != 0 || song.m_wDivision != 0) std::abort();
        return 0;
    }
    if (song.m_wDivision == 0 || song.m_dwEventCount < 2) std::abort();
    for (DWORD i = 0; i < song.m_dwEventCount; ++i) {
        const DWORD message = song.m_pEvents[i].dwMessage;
        const DWORD status = message & 0xFF;
        if (status == 0xF0 && (message >> 8 & 0xFFFF) >= song.m_dwSysExCount) std::abort();
        if (status == 0xFF) {
            if (i + 1 >= song.m_dwEventCount) std::abort();
            const DWORD tempo =
                (message >> 8 & 0xFFFF) | (song.m_pEvents[i + 1].dwMessage >> 8 & 0xFFFF) << 16;
            if (tempo == 0) std::abort();
            ++i;
        }
    }
    for (DWORD i = 0; i < song.m_dwSysExCount; ++i) {
        const MIDIHDR& header = song.m_pSysEx[i];
        volatile std::uint8_t sum = 0;
        for (DWORD b = 0; b < header.dwBufferLength; ++b)
            sum = sum + static_cast<std::uint8_t>(header.lpData[b]);
        if (header.lpData[0] != '\xF0' && header.lpData[0] != '\xF7') std::abort();
    }
    return 0;
}
