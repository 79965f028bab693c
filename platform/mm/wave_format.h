// The wave format record: how PCM and compressed audio describe their samples.
#pragma once

#include "platform/base/types.h"

#define WAVE_FORMAT_PCM 1

#pragma pack(push, 2)
// 18 bytes, as stored in a wave file's "fmt " chunk (cbSize is absent from the 16-byte
// PCM form). nBlockAlign is the bytes of one frame (all channels of one sample).
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;  // bytes of format-specific data that follow the record
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;
