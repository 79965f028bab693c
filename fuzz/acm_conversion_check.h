// What both converter fuzz targets require of an opened conversion: a PCM destination
// format with a size, and a Convert that succeeds writing exactly into a buffer of that
// size (so that a write past it is caught).
#pragma once

#include <cstdlib>
#include <vector>

#include "sound/acm.h"

// Larger estimates are legitimate (a few bytes of low bit rate claim long sounds) but
// only cost the fuzzer time.
inline constexpr DWORD kLargestFuzzedDestination = 16u << 20;

inline void ConvertWholeOrAbort(CAcm& acm) {
    const WAVEFORMATEX* pcm = acm.GetDestFormat();
    if (!pcm || pcm->wFormatTag != WAVE_FORMAT_PCM || pcm->nBlockAlign == 0) std::abort();
    if (acm.GetDestSize() == 0) std::abort();
    if (acm.GetDestSize() > kLargestFuzzedDestination) return;
    std::vector<BYTE> dest(acm.GetDestSize(), 0x55);
    if (acm.Convert(dest.data()) != 0) std::abort();
}
